// Fuzz target of the client job data reader: the input (UTF-16LE) is a job's parameter text.
// Every item is read, decoded, encoded again and put back in front of the text; the encoding
// must carry any text without the format's own characters, and the entry must read and remove
// cleanly.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ClientJobDataReaderWriter.h"

namespace {

// Opens the text-level parts of the reader to the fuzzer.
class Reader : public ClientJobDataReaderWriter {
 public:
  static void Run(std::vector<WCHAR> const& units) {
    CXString text = WithoutWhiteSpace(units.data());
    // The raw units themselves, NUL and all, as a value.
    CheckValue(CXString(units.data(), static_cast<int>(units.size())), text, 3);
    std::vector<int> const items = ItemsNamed(text);
    for (int item : items) {
      CXString value;
      if (FindValueInText(text, u'S', item, value)) CheckValue(RestoreCharsDisallowedInValues(value), text, item);
      if (FindValueInText(text, u'L', item, value)) ParseLong(value);
    }
    CXString remaining = text;
    for (int item : items) {
      int before = remaining.GetLength();
      if (RemoveEntryFromText(remaining, item) && remaining.GetLength() >= before) std::abort();
    }
  }

 private:
  // The item numbers that keys of the text name ("S<n>=" or "L<n>=", at most eight, numbers
  // below 100000), and one that no entry has; the readers are asked only about these.
  static std::vector<int> ItemsNamed(CXString const& text) {
    std::vector<int> items{99999};
    int const length = text.GetLength();
    for (int i = 0; i + 2 < length && items.size() < 9; ++i) {
      if (text[i] != u'S' && text[i] != u'L') continue;
      int k = i + 1, number = 0;
      while (k < length && k - i <= 5 && text[k] >= u'0' && text[k] <= u'9') number = number * 10 + (text[k++] - u'0');
      if (k > i + 1 && k < length && text[k] == u'=') items.push_back(number);
    }
    return items;
  }

  // `decoded` survives its encoding, and an entry made of it in front of `text` reads back and
  // removes to leave `text` as it was.
  static void CheckValue(CXString const& decoded, CXString const& text, int item) {
    CXString const encoded = EncodeCharsDisallowedInValues(decoded);
    for (int i = 0; i < encoded.GetLength(); ++i)
      if (encoded[i] == 0 || encoded[i] == u'=' || encoded[i] == u';') std::abort();
    if (WithoutWhiteSpace(encoded).Compare(encoded) != 0) std::abort();
    if (RestoreCharsDisallowedInValues(encoded).Compare(decoded) != 0 ||
        RestoreCharsDisallowedInValues(encoded).GetLength() != decoded.GetLength())
      std::abort();
    std::string const digits = std::to_string(item);
    CXString entry = CXString(u"S") + CXString(std::u16string(digits.begin(), digits.end()).c_str()) + u"=" + encoded + u";";
    CXString list = entry + text;
    CXString found;
    if (!FindValueInText(list, u'S', item, found) || found.Compare(encoded) != 0) std::abort();
    if (!RemoveEntryFromText(list, item) || list.Compare(text) != 0) std::abort();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<WCHAR> units(size / 2 + 1, 0);
  for (std::size_t i = 0; i + 1 < size; i += 2) units[i / 2] = static_cast<WCHAR>(data[i] | (data[i + 1] << 8));
  Reader::Run(units);
  return 0;
}
