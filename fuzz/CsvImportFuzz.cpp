// libFuzzer target of the phonebook editor's CSV reading: any bytes are decoded as UTF-8 and in
// the ANSI code page and walked record by record with delimiters taken from the input; every
// record ends inside the text and the walk always moves on, and values quoted for writing read
// back as the same values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "../faxbook/core/CsvFormat.h"

namespace csv = faxbook::csv;

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// The records of a text, each split into `fields` values.
void Walk(csv::DecodedText const& decoded, csv::Delimiters const& d, int fields) {
  Check(decoded.offset.size() == decoded.text.size() + 1);
  for (std::size_t i = 1; i < decoded.offset.size(); ++i) Check(decoded.offset[i] > decoded.offset[i - 1] ||
                                                                 decoded.offset[i] == decoded.offset[i - 1]);
  std::u16string_view text = decoded.text;
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t end = csv::FindRecordEnd(text, begin, d, fields);
    std::size_t stop = end == std::u16string_view::npos ? text.size() : end;
    Check(stop >= begin && stop <= text.size());
    std::vector<csv::Value> values = csv::SplitRecord(text.substr(begin, stop - begin), d, fields);
    Check(static_cast<int>(values.size()) == fields);
    if (end == std::u16string_view::npos) break;
    begin = end + d.record.size();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  // The first bytes choose the delimiters and the field count; the rest is the file.
  static const std::u16string kChoices[] = {u",", u";", u"\t", u"\r\n", u"\r", u"\f", u"##", u"|", u"ab"};
  constexpr std::size_t kCount = sizeof kChoices / sizeof kChoices[0];
  csv::Delimiters d{kChoices[data[0] % kCount], kChoices[data[1] % kCount]};
  int fields = 2 + data[2] % 7;
  std::string_view bytes(reinterpret_cast<const char*>(data) + 3, size - 3);
  csv::DecodedText utf8 = csv::DecodeUtf8(bytes);
  Walk(utf8, d, fields);
  Walk(csv::DecodeAnsi(bytes), d, fields);

  // Values quoted and joined read back whole, when neither delimiter holds the other.
  if (d.field.find(d.record) != std::u16string::npos || d.record.find(d.field) != std::u16string::npos) return 0;
  std::vector<std::u16string> values;
  std::u16string_view rest = utf8.text;
  for (int i = 0; i < fields; ++i) {
    std::size_t cut = std::min<std::size_t>(rest.size(), rest.size() / static_cast<std::size_t>(fields - i) + 1);
    values.emplace_back(rest.substr(0, cut));
    rest.remove_prefix(cut);
  }
  // With equal delimiters a record's count of them starts at its second character, so an empty
  // first value is not a record the editor writes (names are never empty).
  if (d.field == d.record && values[0].empty()) return 0;
  std::u16string record;
  for (int i = 0; i < fields; ++i) record += (i ? std::u16string(d.field) : u"") + csv::QuoteValue(values[static_cast<std::size_t>(i)], d);
  std::u16string file = record + std::u16string(d.record) + u"next";
  std::size_t end = csv::FindRecordEnd(file, 0, d, fields);
  Check(end == record.size());
  std::vector<csv::Value> back = csv::SplitRecord(std::u16string_view(file).substr(0, end), d, fields);
  for (int i = 0; i < fields; ++i) Check(back[static_cast<std::size_t>(i)].text == values[static_cast<std::size_t>(i)]);
  return 0;
}
