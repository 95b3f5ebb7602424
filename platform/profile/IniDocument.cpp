// The INI text model of the private-profile functions: reading lines, finding names without case,
// changing entries and writing the file back.
#include "profile/IniDocument.h"

#include <algorithm>

#include "tlmwin/unicode.h"

namespace tlm::platform::profile {

namespace {

constexpr std::string_view kBlanks = " \t\r\v\f";
constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool IsValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    std::size_t extra = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (c < 0x80) {
      extra = 0;
    } else if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      if (c == 0xE0) low = 0xA0;   // no overlong forms
      if (c == 0xED) high = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (text.size() - i - 1 < extra) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      unsigned char next = static_cast<unsigned char>(text[i + k]);
      if (k == 1 ? (next < low || next > high) : (next & 0xC0) != 0x80) return false;
    }
    i += extra + 1;
  }
  return true;
}

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool AsciiEqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  return true;
}

std::string_view Unquoted(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

}  // namespace

std::string_view TrimBlanks(std::string_view text) {
  std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  std::size_t last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

bool NamesEqual(std::string_view a, std::string_view b) {
  if (AsciiEqualNoCase(a, b)) return true;
  if (!IsValidUtf8(a) || !IsValidUtf8(b)) return false;
  return EqualsNoCase(Utf8ToUtf16(a), Utf8ToUtf16(b));
}

IniDocument::Line IniDocument::ParseLine(std::string_view text) {
  Line line;
  line.text = std::string(text);
  std::string_view trimmed = TrimBlanks(text);
  if (trimmed.empty()) return line;
  if (trimmed.front() == ';') {
    line.kind = Kind::Comment;
    return line;
  }
  std::size_t equals = trimmed.find('=');
  std::string_view key = equals == std::string_view::npos ? std::string_view{} : TrimBlanks(trimmed.substr(0, equals));
  if (key.empty()) {
    line.kind = Kind::Other;
    return line;
  }
  line.kind = Kind::Entry;
  line.key = std::string(key);
  line.value = std::string(TrimBlanks(trimmed.substr(equals + 1)));
  return line;
}

IniDocument IniDocument::Parse(std::string_view bytes) {
  IniDocument doc;
  if (bytes.substr(0, kBom.size()) == kBom) {
    doc.bom_ = std::string(kBom);
    bytes.remove_prefix(kBom.size());
  }
  doc.sections_.emplace_back();
  while (!bytes.empty()) {
    std::size_t end = bytes.find('\n');
    std::string_view text = bytes.substr(0, end);
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    std::string_view trimmed = TrimBlanks(text);
    if (!trimmed.empty() && trimmed.front() == '[') {
      Section section;
      section.named = true;
      section.header = std::string(text);
      std::string_view inner = trimmed.substr(1);
      section.name = std::string(TrimBlanks(inner.substr(0, inner.find(']'))));
      doc.sections_.push_back(std::move(section));
      continue;
    }
    doc.sections_.back().lines.push_back(ParseLine(text));
  }
  return doc;
}

std::string IniDocument::Serialize() const {
  std::string out = bom_;
  for (const Section& section : sections_) {
    if (section.named) out.append(section.header).append("\r\n");
    for (const Line& line : section.lines) out.append(line.text).append("\r\n");
  }
  return out;
}

IniDocument::Section* IniDocument::FindSection(std::string_view name) {
  name = TrimBlanks(name);
  for (Section& section : sections_)
    if (section.named && NamesEqual(section.name, name)) return &section;
  return nullptr;
}

const IniDocument::Section* IniDocument::FindSection(std::string_view name) const {
  return const_cast<IniDocument*>(this)->FindSection(name);
}

std::vector<std::string> IniDocument::SectionNames() const {
  std::vector<std::string> names;
  for (const Section& section : sections_)
    if (section.named) names.push_back(section.name);
  return names;
}

bool IniDocument::HasSection(std::string_view section) const { return FindSection(section) != nullptr; }

bool IniDocument::FindValue(std::string_view section, std::string_view key, std::string& out) const {
  const Section* found = FindSection(section);
  if (!found) return false;
  key = TrimBlanks(key);
  for (const Line& line : found->lines) {
    if (line.kind == Kind::Entry && NamesEqual(line.key, key)) {
      out = std::string(Unquoted(line.value));
      return true;
    }
  }
  return false;
}

std::vector<std::string> IniDocument::KeyNames(std::string_view section) const {
  std::vector<std::string> names;
  if (const Section* found = FindSection(section))
    for (const Line& line : found->lines)
      if (line.kind == Kind::Entry) names.push_back(line.key);
  return names;
}

std::vector<std::string> IniDocument::SectionLines(std::string_view section) const {
  std::vector<std::string> lines;
  if (const Section* found = FindSection(section)) {
    for (const Line& line : found->lines) {
      if (line.kind == Kind::Entry) lines.push_back(line.key + "=" + line.value);
      if (line.kind == Kind::Other) lines.emplace_back(TrimBlanks(line.text));
    }
  }
  return lines;
}

IniDocument::Section& IniDocument::FindOrAddSection(std::string_view name) {
  if (Section* found = FindSection(name)) return *found;
  Section added;
  added.named = true;
  added.name = std::string(TrimBlanks(name));
  added.header = "[" + added.name + "]";
  sections_.push_back(std::move(added));
  return sections_.back();
}

bool IniDocument::SetValue(std::string_view section, std::string_view key, std::string_view value) {
  key = TrimBlanks(key);
  Section* found = &FindOrAddSection(section);
  for (Line& line : found->lines) {
    if (line.kind != Kind::Entry || !NamesEqual(line.key, key)) continue;
    std::string text = line.key + "=" + std::string(value);
    if (text == line.text) return false;
    line = ParseLine(text);
    return true;
  }
  // A new key goes after the section's last line that is not blank, so that the blank lines
  // separating it from the next section stay where they are.
  auto last = std::find_if(found->lines.rbegin(), found->lines.rend(),
                           [](const Line& line) { return line.kind != Kind::Blank; });
  found->lines.insert(last.base(), ParseLine(std::string(key) + "=" + std::string(value)));
  return true;
}

bool IniDocument::DeleteKey(std::string_view section, std::string_view key) {
  Section* found = FindSection(section);
  if (!found) return false;
  key = TrimBlanks(key);
  auto removed = std::remove_if(found->lines.begin(), found->lines.end(), [&](const Line& line) {
    return line.kind == Kind::Entry && NamesEqual(line.key, key);
  });
  bool any = removed != found->lines.end();
  found->lines.erase(removed, found->lines.end());
  return any;
}

bool IniDocument::DeleteSection(std::string_view section) {
  section = TrimBlanks(section);
  auto removed = std::remove_if(sections_.begin() + 1, sections_.end(),
                                [&](const Section& s) { return NamesEqual(s.name, section); });
  bool any = removed != sections_.end();
  sections_.erase(removed, sections_.end());
  return any;
}

void IniDocument::ReplaceSection(std::string_view section, const std::vector<std::string>& lines) {
  Section* found = &FindOrAddSection(section);
  found->lines.clear();
  for (const std::string& text : lines) found->lines.push_back(ParseLine(text));
}

}  // namespace tlm::platform::profile
