// CsvFormat: decoding CSV files with byte offsets, records and values as CSV writers and the
// editor's earlier files write them, and quoting for writing.
#include "CsvFormat.h"

#include "tlmwin/text.h"

namespace faxbook::csv {
namespace {

using View = std::u16string_view;
constexpr std::size_t kNone = View::npos;

// The UTF-8 byte-order mark some writers put before the first record; it is no part of a value.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool StartsAt(View text, std::size_t i, View what) { return !what.empty() && text.substr(i, what.size()) == what; }

// A file of CR LF records may also end them in LF alone, as most programs here write them.
bool EndsInLineFeedToo(Delimiters const& d) { return d.record == u"\r\n" && d.field.find(u'\n') == kNone; }

bool HasByteOrderMark(std::string_view bytes) { return bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark; }

void Add(DecodedText& d, char16_t c, std::size_t at, bool invalid) {
  d.text.push_back(c);
  d.offset.push_back(at);
  d.bad.push_back(invalid);
}

// A value that begins with double quotes at `i`: how it reads and where it ends (just after its
// closing quote, kNone when it has none; the value is then the rest of the text).
struct Quoted {
  std::u16string value;
  std::size_t end = kNone;
};

// A CSV writer's value (an odd run of leading quotes, or an even run right before a delimiter or
// the end) is quoted with doubled inner quotes. Any other run of leading quotes comes from files
// of earlier versions: the quotes are dropped and the value ends at the next quote.
Quoted ReadQuoted(View text, std::size_t i, Delimiters const& d) {
  std::size_t k = 0;
  while (i + k < text.size() && text[i + k] == u'"') ++k;
  std::size_t after = i + k;
  Quoted q;
  if (k % 2 == 0) {
    if (after == text.size() || StartsAt(text, after, d.field) || RecordDelimiterAt(text, after, d) > 0) {
      q.value.assign((k - 2) / 2, u'"');
      q.end = after;
      return q;
    }
    std::size_t close = text.find(u'"', after);
    q.value = text.substr(after, close == kNone ? kNone : close - after);
    q.end = close == kNone ? kNone : close + 1;
    return q;
  }
  q.value.assign((k - 1) / 2, u'"');
  for (std::size_t j = after; j < text.size(); ++j) {
    if (text[j] != u'"') {
      q.value.push_back(text[j]);
    } else if (j + 1 < text.size() && text[j + 1] == u'"') {
      q.value.push_back(u'"');
      ++j;
    } else {
      q.end = j + 1;
      return q;
    }
  }
  return q;
}

}  // namespace

DecodedText DecodeUtf8(std::string_view bytes) {
  DecodedText d;
  std::size_t i = HasByteOrderMark(bytes) ? kByteOrderMark.size() : 0;
  auto const* b = reinterpret_cast<unsigned char const*>(bytes.data());
  std::size_t n = bytes.size();
  while (i < n) {
    unsigned c = b[i];
    std::size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    char32_t code = length == 1 ? c : length == 2 ? (c & 0x1F) : length == 3 ? (c & 0x0F) : (c & 0x07);
    bool ok = length > 0 && i + length <= n;
    for (std::size_t k = 1; ok && k < length; ++k) {
      ok = (b[i + k] & 0xC0) == 0x80;
      code = (code << 6) | (b[i + k] & 0x3F);
    }
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    ok = ok && code >= kLeast[length] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
    if (!ok) {
      Add(d, u'\xFFFD', i, true);
      ++i;
      continue;
    }
    if (code >= 0x10000) {
      Add(d, static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)), i, false);
      Add(d, static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)), i, false);
    } else {
      Add(d, static_cast<char16_t>(code), i, false);
    }
    i += length;
  }
  d.offset.push_back(n);
  return d;
}

DecodedText DecodeAnsi(std::string_view bytes) {
  UINT page = GetACP();
  // An ANSI code page that is UTF-8 reads the file as UTF-8 does.
  if (page == CP_UTF8) return DecodeUtf8(bytes);
  DecodedText d;
  std::size_t n = bytes.size();
  for (std::size_t i = 0; i < n;) {
    auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) {  // every ANSI code page keeps ASCII
      Add(d, c, i, false);
      ++i;
      continue;
    }
    WCHAR out[2] = {};
    int length = 1;
    int got = MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, bytes.data() + i, 1, out, 2);
    if (got != 1 && i + 1 < n) {
      length = 2;
      got = MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, bytes.data() + i, 2, out, 2);
    }
    if (got == 1) {
      Add(d, out[0], i, false);
      i += static_cast<std::size_t>(length);
    } else {
      Add(d, u'\xFFFD', i, true);
      ++i;
    }
  }
  d.offset.push_back(n);
  return d;
}

std::size_t RecordDelimiterAt(View text, std::size_t i, Delimiters const& d) {
  if (StartsAt(text, i, d.record)) return d.record.size();
  if (EndsInLineFeedToo(d) && i < text.size() && text[i] == u'\n') return 1;
  return 0;
}

std::size_t FindRecordEnd(View text, std::size_t begin, Delimiters const& d, int fields) {
  bool equal = d.field == d.record;
  int seen = 0;
  bool fieldStart = true;
  std::size_t i = begin;
  while (i < text.size()) {
    if (fieldStart && text[i] == u'"') {
      Quoted q = ReadQuoted(text, i, d);
      if (q.end == kNone) return kNone;
      i = q.end;
      fieldStart = false;
      continue;
    }
    fieldStart = false;
    if (equal) {
      if (i > begin && StartsAt(text, i, d.record)) {
        if (++seen == fields) return i;
        i += d.record.size();
        fieldStart = true;
        continue;
      }
    } else if (RecordDelimiterAt(text, i, d) > 0) {
      return i;
    } else if (StartsAt(text, i, d.field)) {
      i += d.field.size();
      fieldStart = true;
      continue;
    }
    ++i;
  }
  return kNone;
}

std::vector<Value> SplitRecord(View rest, Delimiters const& d, int fields) {
  std::vector<Value> values;
  bool open = true;  // the values so far all ended
  for (int i = 0; i < fields; ++i) {
    Value v;
    if (!open) {
      v.ended = false;
    } else if (!rest.empty() && rest[0] == u'"') {
      Quoted q = ReadQuoted(rest, 0, d);
      v.text = std::move(q.value);
      if (q.end == kNone) {
        v.ended = false;
      } else {
        // What follows the closing quote up to the field delimiter is not part of any value.
        std::size_t next = d.field.empty() ? kNone : rest.find(d.field, q.end);
        rest = next == kNone ? View() : rest.substr(next + d.field.size());
      }
    } else {
      std::size_t next = d.field.empty() ? kNone : rest.find(d.field);
      if (next == kNone) {
        v.ended = false;
        v.text = rest;
      } else {
        v.text = rest.substr(0, next);
        rest = rest.substr(next + d.field.size());
      }
    }
    if (!v.ended) {
      open = false;
      rest = View();
    }
    values.push_back(std::move(v));
  }
  return values;
}

std::u16string QuoteValue(View v, Delimiters const& d) {
  // Any character of a delimiter, not only a whole one: with a delimiter such as "##" a value
  // ending in '#' would otherwise run into the delimiter after it.
  bool quote = v.find_first_of(d.field) != kNone || v.find_first_of(d.record) != kNone ||
               v.find_first_of(u"\"\r\n") != kNone;
  if (!quote) return std::u16string(v);
  std::u16string out = u"\"";
  for (char16_t c : v) {
    out.push_back(c);
    if (c == u'"') out.push_back(u'"');
  }
  out.push_back(u'"');
  return out;
}

}  // namespace faxbook::csv
