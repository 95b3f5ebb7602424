// Reading the version record of a file: sections of "name = value" lines.
#include "resources/VersionRecord.h"

#include <charconv>
#include <set>

#include "tlmwin/unicode.h"

namespace tlm::platform {
namespace {

std::string_view Trim(std::string_view text) {
  const char* blanks = " \t\r";
  std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

bool EqualsNoCaseAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// A decimal number, or a hexadecimal one after "0x", at most `limit`.
bool ParseNumber(std::string_view text, ULONGLONG limit, ULONGLONG& value) {
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  return ec == std::errc() && end == text.data() + text.size() && value <= limit;
}

// "a.b.c.d" (one to four parts, each 0 to 65535; missing parts are 0) as four 16-bit parts.
bool ParseVersion(std::string_view text, ULONGLONG& version) {
  version = 0;
  int parts = 0;
  while (true) {
    std::size_t dot = text.find('.');
    std::string_view part = text.substr(0, dot);
    ULONGLONG value = 0;
    if (part.empty() || part.find_first_not_of("0123456789") != std::string_view::npos ||
        !ParseNumber(part, 0xFFFF, value) || ++parts > 4)
      return false;
    version |= value << (16 * (4 - parts));
    if (dot == std::string_view::npos) return true;
    text.remove_prefix(dot + 1);
  }
}

bool SetFixed(VersionRecord& record, std::string_view name, std::string_view value) {
  ULONGLONG number = 0;
  if (EqualsNoCaseAscii(name, "FileVersion")) return ParseVersion(value, record.fileVersion);
  if (EqualsNoCaseAscii(name, "ProductVersion")) return ParseVersion(value, record.productVersion);
  DWORD* field = EqualsNoCaseAscii(name, "FileFlags")     ? &record.fileFlags
                 : EqualsNoCaseAscii(name, "FileOS")      ? &record.fileOS
                 : EqualsNoCaseAscii(name, "FileType")    ? &record.fileType
                 : EqualsNoCaseAscii(name, "FileSubtype") ? &record.fileSubtype
                                                          : nullptr;
  if (!field) return true;  // names of later records are left to their readers
  if (!ParseNumber(value, 0xFFFFFFFFu, number)) return false;
  *field = static_cast<DWORD>(number);
  return true;
}

bool SetTranslation(VersionRecord& record, std::string_view name, std::string_view value) {
  ULONGLONG number = 0;
  WORD* field = EqualsNoCaseAscii(name, "Language")   ? &record.language
                : EqualsNoCaseAscii(name, "CodePage") ? &record.codePage
                                                      : nullptr;
  if (!field) return true;
  if (!ParseNumber(value, 0xFFFF, number)) return false;
  *field = static_cast<WORD>(number);
  return true;
}

}  // namespace

bool VersionRecord::Parse(std::string_view text, VersionRecord& record) {
  record = VersionRecord();
  enum class Section { kNone, kFixed, kTranslation, kStrings, kOther } section = Section::kNone;
  std::set<std::string> seen;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = Trim(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.front() == '[') {
      if (line.back() != ']') return false;
      std::string_view name = Trim(line.substr(1, line.size() - 2));
      section = EqualsNoCaseAscii(name, "fixed")         ? Section::kFixed
                : EqualsNoCaseAscii(name, "translation") ? Section::kTranslation
                : EqualsNoCaseAscii(name, "strings")     ? Section::kStrings
                                                         : Section::kOther;
      continue;
    }
    std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || section == Section::kNone) return false;
    std::string_view name = Trim(line.substr(0, equals));
    std::string_view value = Trim(line.substr(equals + 1));
    if (name.empty()) return false;
    std::string id = std::to_string(static_cast<int>(section)) + ":";
    for (char c : name) id += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (!seen.insert(id).second) return false;
    bool ok = true;
    switch (section) {
      case Section::kFixed: ok = SetFixed(record, name, value); break;
      case Section::kTranslation: ok = SetTranslation(record, name, value); break;
      case Section::kStrings: record.strings.emplace_back(Utf8ToUtf16(name), Utf8ToUtf16(value)); break;
      default: break;
    }
    if (!ok) return false;
  }
  return true;
}

}  // namespace tlm::platform
