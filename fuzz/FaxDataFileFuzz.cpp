// Fuzz target of the fax data file's reader: the input is a file's text; the numbers and structs
// a recipient import asks for are read, what was read is written back and read again to the same
// answers, and the recipients removed as a write removes them are gone.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "FaxDataFile.h"

namespace {

/// The answers an import reads from a document.
std::string Answers(FaxDataFile const& file) {
  std::string answers;
  for (char const* key : {"Version", "Recipients"})
    answers += std::to_string(file.GetNumber("General", key, -7)) + ";";
  long long const size = file.GetNumber("Cover Sheet Note", "Size", 0);
  if (size > 0 && size <= 4096) {
    std::string note(static_cast<std::size_t>(size), '\0');
    answers += file.GetStruct("Cover Sheet Note", "Text", note.data(), note.size()) ? note : "-";
  }
  for (int i = 1; i <= 4; ++i) {
    unsigned char record[504];
    bool const read = file.GetStruct("Recipients", "Recipient_" + std::to_string(i), record, sizeof record);
    answers += read ? std::string(reinterpret_cast<char const*>(record), sizeof record) : "-";
  }
  return answers;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  FaxDataFile file;
  file.Parse(std::string_view(reinterpret_cast<char const*>(data), size));
  std::string const first = Answers(file);
  FaxDataFile again;
  again.Parse(file.Serialize());
  if (Answers(again) != first) std::abort();
  // A write drops the recipients of the one before: after the removals none is read, and what
  // else the document answered stays.
  again.RemoveSection("Recipients");
  again.RemoveKey("General", "Recipients");
  FaxDataFile removed;
  removed.Parse(again.Serialize());
  if (removed.GetNumber("General", "Recipients", -7) != -7) std::abort();
  unsigned char record[504];
  if (removed.GetStruct("Recipients", "Recipient_1", record, sizeof record)) std::abort();
  if (removed.GetNumber("General", "Version", -7) != file.GetNumber("General", "Version", -7)) std::abort();
  return 0;
}
