// The registry editor's .reg format: the writer of tlmhost reg export and the reader of reg import.
#include "RegFile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "ShownText.h"
#include "tlmwin/registry.h"
#include "tlmwin/unicode.h"

namespace tlm::host {
namespace {

constexpr std::u16string_view kHeader = u"Windows Registry Editor Version 5.00";
constexpr std::u16string_view kOldHeader = u"REGEDIT4";
// The longest key name (one part of a path) and value name the registry keeps.
constexpr std::size_t kMaxKeyName = 255;
constexpr std::size_t kMaxValueName = 16383;

std::u16string Quoted(std::u16string_view text) {
  std::u16string quoted = u"\"";
  for (char16_t c : text) {
    if (c == u'\\' || c == u'"') quoted += u'\\';
    quoted += c;
  }
  return quoted + u"\"";
}

// A string that a quoted text shows whole: even length, one terminator at the end, none before,
// and no line end inside (a line end would end the value's line).
bool IsPlainString(const std::vector<BYTE>& data) {
  if (data.size() < 2 || data.size() % 2) return false;
  std::u16string text = TextOf(data);
  return text.find(u'\0') == text.size() - 1 && text.find_first_of(u"\r\n") == std::u16string::npos;
}

// hex:01,02 or hex(N):01,02, wrapped as the editor wraps: lines up to 80 columns, ending in a
// backslash, continued after two spaces.
std::u16string HexLines(const RegValue& value, std::size_t column) {
  char prefix[24];
  if (value.type == REG_BINARY) {
    std::snprintf(prefix, sizeof prefix, "hex:");
  } else {
    std::snprintf(prefix, sizeof prefix, "hex(%x):", static_cast<unsigned>(value.type));
  }
  std::u16string out = tlm::platform::Utf8ToUtf16(prefix);
  column += out.size();
  static const char16_t kDigits[] = u"0123456789abcdef";
  for (std::size_t i = 0; i < value.data.size(); ++i) {
    std::u16string item = {kDigits[value.data[i] >> 4], kDigits[value.data[i] & 15]};
    if (i + 1 < value.data.size()) item += u',';
    if (column + item.size() > 78) {
      out += u"\\\r\n  ";
      column = 2;
    }
    out += item;
    column += item.size();
  }
  return out;
}

// ---- reading ----

// The line (counted from 1) that the byte or code unit at `offset` of `units` lies on.
template <class Unit>
std::size_t LineAt(const Unit* units, std::size_t offset) {
  std::size_t line = 1;
  for (std::size_t i = 0; i < offset; ++i) line += units[i] == Unit('\n');
  return line;
}

// The file's text: UTF-16LE after its byte-order mark, else UTF-8. Text that is neither well-formed
// UTF-16 (a surrogate without its pair) nor UTF-8 is refused with its line, rather than read
// as U+FFFD, which would make different names one.
std::u16string DecodeText(const std::vector<BYTE>& bytes) {
  if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
    std::u16string text((bytes.size() - 2) / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i)
      text[i] = static_cast<char16_t>(bytes[2 + 2 * i] | (bytes[3 + 2 * i] << 8));
    for (std::size_t i = 0; i < text.size(); ++i) {
      bool high = text[i] >= 0xD800 && text[i] <= 0xDBFF, low = text[i] >= 0xDC00 && text[i] <= 0xDFFF;
      if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        ++i;
      } else if (high || low) {
        throw RegFileError("line " + std::to_string(LineAt(text.data(), i)) + ": text that is not valid UTF-16");
      }
    }
    return text;
  }
  std::size_t skip = bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF ? 3 : 0;
  std::string_view text(reinterpret_cast<const char*>(bytes.data()) + skip, bytes.size() - skip);
  if (auto bad = InvalidUtf8At(text))
    throw RegFileError("line " + std::to_string(LineAt(text.data(), *bad)) + ": text that is not valid UTF-8");
  return tlm::platform::Utf8ToUtf16(text);
}

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t'; }

std::u16string_view Trim(std::u16string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Reads the lines of a file in turn; a failure names the line.
class LineReader {
 public:
  explicit LineReader(const std::u16string& text) {
    // A line end ends a line; it does not begin an empty last one.
    for (std::size_t start = 0; start < text.size();) {
      std::size_t end = text.find(u'\n', start);
      if (end == std::u16string::npos) end = text.size();
      std::u16string line = text.substr(start, end - start);
      if (!line.empty() && line.back() == u'\r') line.pop_back();
      lines_.push_back(std::move(line));
      start = end + 1;
    }
  }
  bool Next(std::u16string_view& line) {
    if (index_ >= lines_.size()) return false;
    line = lines_[index_++];
    return true;
  }
  /// The number of the line read last.
  std::size_t Line() const { return index_; }
  [[noreturn]] void Fail(const std::string& why) const {
    throw RegFileError("line " + std::to_string(index_) + ": " + why);
  }

 private:
  std::vector<std::u16string> lines_;
  std::size_t index_ = 0;
};

// A quoted text at the start of `text`, its escapes undone; `text` moves past it.
std::u16string ReadQuoted(std::u16string_view& text, const LineReader& reader) {
  std::u16string out;
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (text[i] == u'"') {
      text.remove_prefix(i + 1);
      return out;
    }
    if (text[i] == u'\\' && i + 1 < text.size()) ++i;
    // A NUL would cut the name or text short where the registry reads it.
    if (text[i] == u'\0') reader.Fail("a NUL inside a quoted name or text");
    out += text[i];
  }
  reader.Fail("a quoted text does not end");
}

// The bytes of "01,ab,..." continued on the following lines after a trailing backslash.
std::vector<BYTE> ReadHexList(std::u16string_view text, LineReader& reader) {
  std::vector<BYTE> data;
  for (;;) {
    text = Trim(text);
    bool continued = !text.empty() && text.back() == u'\\';
    if (continued) text.remove_suffix(1);
    std::size_t i = 0;
    while (i < text.size()) {
      while (i < text.size() && IsSpace(text[i])) ++i;
      if (i == text.size()) break;
      int high = HexDigit(text[i]), low = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
      if (high < 0 || low < 0) reader.Fail("hex data must be pairs of hex digits separated by commas");
      data.push_back(static_cast<BYTE>(high * 16 + low));
      i += 2;
      while (i < text.size() && IsSpace(text[i])) ++i;
      if (i < text.size()) {
        if (text[i] != u',') reader.Fail("hex data must be pairs of hex digits separated by commas");
        ++i;
      }
    }
    if (!continued) return data;
    if (!reader.Next(text)) reader.Fail("the file ends inside hex data");
  }
}

// Refuses a key name that holds a NUL or a name longer than the registry keeps.
void CheckKeyName(std::u16string_view name, const LineReader& reader) {
  if (name.find(u'\0') != std::u16string_view::npos) reader.Fail("a NUL inside a key name");
  for (std::size_t start = 0; start <= name.size();) {
    std::size_t end = std::min(name.find(u'\\', start), name.size());
    if (end - start > kMaxKeyName)
      reader.Fail("a key name longer than " + std::to_string(kMaxKeyName) + " characters");
    start = end + 1;
  }
}

// The data after "=": "text", -, dword:, hex:, hex(N):.
void ReadData(std::u16string_view text, RegFileEntry& entry, LineReader& reader) {
  text = Trim(text);
  if (text == u"-") {
    entry.action = RegFileEntry::Action::DeleteValue;
    return;
  }
  entry.action = RegFileEntry::Action::SetValue;
  if (!text.empty() && text[0] == u'"') {
    std::u16string value = ReadQuoted(text, reader);
    if (!Trim(text).empty()) reader.Fail("text after the end of a quoted value");
    value += u'\0';
    entry.value.type = REG_SZ;
    entry.value.data = BytesOf(value);
    return;
  }
  if (text.substr(0, 6) == u"dword:") {
    std::u16string_view digits = text.substr(6);
    if (digits.empty() || digits.size() > 8) reader.Fail("dword: needs one to eight hex digits");
    DWORD number = 0;
    for (char16_t c : digits) {
      if (HexDigit(c) < 0) reader.Fail("dword: needs one to eight hex digits");
      number = number * 16 + static_cast<DWORD>(HexDigit(c));
    }
    entry.value.type = REG_DWORD;
    entry.value.data = {static_cast<BYTE>(number), static_cast<BYTE>(number >> 8), static_cast<BYTE>(number >> 16),
                        static_cast<BYTE>(number >> 24)};
    return;
  }
  if (text.substr(0, 4) == u"hex:") {
    entry.value.type = REG_BINARY;
    entry.value.data = ReadHexList(text.substr(4), reader);
    return;
  }
  if (text.substr(0, 4) == u"hex(") {
    std::size_t close = text.find(u"):");
    if (close == std::u16string_view::npos || close == 4 || close > 12) reader.Fail("hex(N): needs a hex type number");
    DWORD type = 0;
    for (char16_t c : text.substr(4, close - 4)) {
      if (HexDigit(c) < 0) reader.Fail("hex(N): needs a hex type number");
      type = type * 16 + static_cast<DWORD>(HexDigit(c));
    }
    entry.value.type = type;
    entry.value.data = ReadHexList(text.substr(close + 2), reader);
    return;
  }
  reader.Fail("the data is none of \"text\", -, dword:, hex: or hex(N):");
}

}  // namespace

std::u16string TextOf(const std::vector<BYTE>& data) {
  std::u16string text(data.size() / 2, u'\0');
  if (!text.empty()) std::memcpy(text.data(), data.data(), text.size() * 2);
  return text;
}

std::vector<BYTE> BytesOf(std::u16string_view text) {
  std::vector<BYTE> data(text.size() * 2);
  if (!data.empty()) std::memcpy(data.data(), text.data(), data.size());
  return data;
}

std::uint64_t LittleEndian(const std::vector<BYTE>& data) {
  std::uint64_t number = 0;
  for (std::size_t i = data.size(); i-- > 0;) number = (number << 8) | data[i];
  return number;
}

RegFileWriter::RegFileWriter() : text_(std::u16string(kHeader) + u"\r\n\r\n") {}

void RegFileWriter::Key(const std::u16string& path) { text_ += u"[" + path + u"]\r\n"; }

void RegFileWriter::AddValue(const RegValue& value) {
  std::u16string line = value.name.empty() ? u"@=" : Quoted(value.name) + u"=";
  if (value.type == REG_SZ && IsPlainString(value.data)) {
    std::u16string text = TextOf(value.data);
    text.pop_back();
    line += Quoted(text);
  } else if (value.type == REG_DWORD && value.data.size() == 4) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "dword:%08x", static_cast<unsigned>(LittleEndian(value.data)));
    line += tlm::platform::Utf8ToUtf16(digits);
  } else {
    line += HexLines(value, line.size());
  }
  text_ += line + u"\r\n";
}

void RegFileWriter::EndKey() { text_ += u"\r\n"; }

std::vector<BYTE> RegFileWriter::Bytes() const {
  std::vector<BYTE> bytes = {0xFF, 0xFE};
  bytes.reserve(2 + text_.size() * 2);
  for (char16_t c : text_) {
    bytes.push_back(static_cast<BYTE>(c & 0xFF));
    bytes.push_back(static_cast<BYTE>(c >> 8));
  }
  return bytes;
}

std::vector<RegFileEntry> ReadRegFile(const std::vector<BYTE>& bytes) {
  LineReader reader(DecodeText(bytes));
  std::u16string_view line;
  bool headed = false;
  while (!headed && reader.Next(line)) {
    line = Trim(line);
    if (line.empty()) continue;
    if (line != kHeader && line != kOldHeader) break;
    headed = true;
  }
  if (!headed) throw RegFileError("not a registry script");

  std::vector<RegFileEntry> entries;
  std::u16string key;  // the key the values below belong to; empty after a deleted one
  while (reader.Next(line)) {
    line = Trim(line);
    if (line.empty() || line[0] == u';') continue;
    if (line[0] == u'[') {
      if (line.back() != u']' || line.size() < 3) reader.Fail("a key name must be closed with ]");
      std::u16string name(line.substr(1, line.size() - 2));
      bool remove = name[0] == u'-';
      if (remove) name.erase(0, 1);
      if (name.empty()) reader.Fail("an empty key name");
      CheckKeyName(name, reader);
      entries.push_back(
          {remove ? RegFileEntry::Action::DeleteKey : RegFileEntry::Action::CreateKey, name, {}, reader.Line()});
      key = remove ? std::u16string() : name;
      continue;
    }
    if (line[0] != u'@' && line[0] != u'"') reader.Fail("neither a key nor a value");
    if (key.empty()) reader.Fail("a value outside a key");
    RegFileEntry entry{RegFileEntry::Action::SetValue, key, {u"", REG_NONE, {}}, reader.Line()};
    if (line[0] == u'@') {
      line.remove_prefix(1);
    } else {
      entry.value.name = ReadQuoted(line, reader);
      if (entry.value.name.size() > kMaxValueName)
        reader.Fail("a value name longer than " + std::to_string(kMaxValueName) + " characters");
    }
    line = Trim(line);
    if (line.empty() || line[0] != u'=') reader.Fail("a value name must be followed by =");
    ReadData(line.substr(1), entry, reader);
    entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace tlm::host
