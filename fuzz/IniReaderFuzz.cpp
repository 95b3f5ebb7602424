// libFuzzer target of the INI reader of the private-profile functions: any bytes are read as an
// INI file, queried, changed and written back; the written text must read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "../platform/profile/IniDocument.h"

using tlm::platform::profile::IniDocument;

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  IniDocument doc = IniDocument::Parse(bytes);
  std::string text = doc.Serialize();
  IniDocument again = IniDocument::Parse(text);
  Check(again.Serialize() == text);
  const std::vector<std::string> sections = doc.SectionNames();
  Check(again.SectionNames() == sections);
  std::string value, other;
  for (const std::string& section : sections) {
    const std::vector<std::string> keys = doc.KeyNames(section);
    Check(again.KeyNames(section) == keys);
    for (const std::string& key : keys) {
      Check(doc.FindValue(section, key, value) == again.FindValue(section, key, other));
      Check(value == other);
    }
    doc.SectionLines(section);
  }
  // A change through the writer's path reads back as written and keeps the other sections.
  std::string section = sections.empty() ? std::string("s") : sections.front();
  if (section.find_first_of("\r\n]") == std::string::npos && !section.empty()) {
    doc.SetValue(section, "fuzzkey", "fuzzvalue");
    IniDocument changed = IniDocument::Parse(doc.Serialize());
    Check(changed.FindValue(section, "fuzzkey", value) && value == "fuzzvalue");
    Check(changed.DeleteKey(section, "fuzzkey"));
    Check(!changed.FindValue(section, "fuzzkey", value));
    changed.DeleteSection(section);
    Check(!changed.HasSection(section));
  }
  return 0;
}
