// CsvFormat: the text of the editor's CSV files: decoding a file's bytes (UTF-8 or the ANSI code
// page) with each character's byte offset, finding where a record ends, splitting a record into
// its values, and quoting a value for writing. Quoted values follow RFC 4180 (inner quotes
// doubled); values that begin with an even run of quotes, as earlier files had, lose their
// leading quotes and end at the next quote.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace faxbook::csv {

/// A file's text; offset[i] is where character i begins in the file, offset[text.size()] the
/// file's size; bad[i] marks the characters that could not be decoded (each U+FFFD).
struct DecodedText {
  std::u16string text;
  std::vector<std::size_t> offset;
  std::vector<bool> bad;
};

/// UTF-8; a byte-order mark at the start is skipped (the text begins after it).
DecodedText DecodeUtf8(std::string_view bytes);
/// The system's ANSI code page (the host profile's), one character of one or two bytes at a time;
/// when that page is UTF-8, as DecodeUtf8.
DecodedText DecodeAnsi(std::string_view bytes);

/// The delimiters of a file (neither empty).
struct Delimiters {
  std::u16string_view field;
  std::u16string_view record;
};

/// The length of the record delimiter at `i`, 0 when none is there. With CR LF between records a
/// line feed alone ends a record too.
std::size_t RecordDelimiterAt(std::u16string_view text, std::size_t i, Delimiters const& d);

/// Where the record that starts at `begin` ends: the index of its record delimiter, npos when it
/// runs to the end. Delimiters inside quoted values do not count; with equal delimiters the
/// record ends at the `fields`-th delimiter, counted from its second character.
std::size_t FindRecordEnd(std::u16string_view text, std::size_t begin, Delimiters const& d, int fields);

/// One value of a record; `ended` is false for a value that ran to the record's end without a
/// field delimiter (or an unclosed quote), and for every value after it.
struct Value {
  std::u16string text;
  bool ended = true;
};
/// The first `fields` values of a record.
std::vector<Value> SplitRecord(std::u16string_view record, Delimiters const& d, int fields);

/// The value as a file holds it: between double quotes with inner ones doubled when it holds a
/// character of either delimiter, a double quote or a line break; else unchanged.
std::u16string QuoteValue(std::u16string_view value, Delimiters const& d);

}  // namespace faxbook::csv
