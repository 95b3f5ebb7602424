// Fuzz target of the client job data reader: the input (UTF-16LE) is a job's parameter text.
// Every item is read, decoded and removed; a decoded text must survive its own encoding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ClientJobDataReaderWriter.h"

namespace {

// Opens the text-level parts of the reader to the fuzzer.
class Reader : public ClientJobDataReaderWriter {
 public:
  static void Run(std::vector<WCHAR> const& units) {
    CXString text = WithoutWhiteSpace(units.data());
    for (int item = 0; item < 24; ++item) {
      CXString value;
      if (FindValueInText(text, u'S', item, value)) {
        CXString decoded = RestoreCharsDisallowedInValues(value);
        CXString encoded = EncodeCharsDisallowedInValues(decoded);
        for (int i = 0; i < encoded.GetLength(); ++i)
          if (encoded[i] == u'=' || encoded[i] == u';' || encoded[i] == u' ') std::abort();
        if (RestoreCharsDisallowedInValues(encoded).Compare(decoded) != 0) std::abort();
      }
      if (FindValueInText(text, u'L', item, value)) ParseLong(value);
    }
    CXString remaining = text;
    for (int item = 0; item < 24; ++item) {
      int before = remaining.GetLength();
      if (RemoveEntryFromText(remaining, item) && remaining.GetLength() >= before) std::abort();
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<WCHAR> units(size / 2 + 1, 0);
  for (std::size_t i = 0; i + 1 < size; i += 2) units[i / 2] = static_cast<WCHAR>(data[i] | (data[i + 1] << 8));
  Reader::Run(units);
  return 0;
}
