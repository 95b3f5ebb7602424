// A small reader of printer INF files: sections, keys and the install section of a model.
#include "printui/InfDriver.h"

#include <fstream>
#include <map>
#include <sstream>

#include "tlmwin/unicode.h"

namespace tlm::platform::printui {
namespace {

using Section = std::vector<std::pair<std::u16string, std::u16string>>;

std::u16string Trim(std::u16string text) {
  const std::u16string blanks = u" \t\r";
  std::size_t b = text.find_first_not_of(blanks);
  if (b == std::u16string::npos) return {};
  std::size_t e = text.find_last_not_of(blanks);
  text = text.substr(b, e - b + 1);
  if (text.size() >= 2 && text.front() == u'"' && text.back() == u'"') text = text.substr(1, text.size() - 2);
  return text;
}

std::u16string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  std::stringstream buffer;
  buffer << in.rdbuf();
  std::string bytes = buffer.str();
  if (bytes.size() > (1u << 22)) return {};  // no printer INF is this large
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
    std::u16string text;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
      text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                           (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    return text;
  }
  if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) bytes = bytes.substr(3);
  return Utf8ToUtf16(bytes);
}

std::map<std::u16string, Section> Sections(const std::u16string& text) {
  std::map<std::u16string, Section> sections;
  Section* current = nullptr;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(u'\n', start);
    if (end == std::u16string::npos) end = text.size();
    std::u16string line = text.substr(start, end - start);
    start = end + 1;
    if (auto semicolon = line.find(u';'); semicolon != std::u16string::npos) line.resize(semicolon);
    line = Trim(line);
    if (line.empty()) continue;
    if (line.front() == u'[' && line.back() == u']') {
      current = &sections[Downcase(Trim(line.substr(1, line.size() - 2)))];
      continue;
    }
    if (!current) continue;
    std::size_t equals = line.find(u'=');
    if (equals == std::u16string::npos)
      current->push_back({Trim(line), u""});
    else
      current->push_back({Trim(line.substr(0, equals)), Trim(line.substr(equals + 1))});
  }
  return sections;
}

std::vector<std::u16string> SplitCommas(const std::u16string& value) {
  std::vector<std::u16string> items;
  std::size_t start = 0;
  while (start <= value.size()) {
    std::size_t comma = value.find(u',', start);
    if (comma == std::u16string::npos) comma = value.size();
    std::u16string item = Trim(value.substr(start, comma - start));
    if (!item.empty()) items.push_back(item);
    start = comma + 1;
  }
  return items;
}

// Only plain file names: a name with a folder part could reach outside the INF's folder.
bool IsPlainName(const std::u16string& name) {
  return !name.empty() && name != u"." && name != u".." && name.find_first_of(u"\\/:") == std::u16string::npos;
}

}  // namespace

std::optional<InfDriver> ReadInfDriver(const std::filesystem::path& inf, const std::u16string& model) {
  auto sections = Sections(ReadText(inf));
  std::u16string install;
  for (const auto& [name, entries] : sections) {
    for (const auto& [key, value] : entries) {
      if (EqualsNoCase(key, model) && !value.empty()) {
        auto parts = SplitCommas(value);
        if (!parts.empty()) install = parts.front();
      }
    }
    if (!install.empty()) break;
  }
  if (install.empty()) return std::nullopt;
  auto found = sections.find(Downcase(install));
  if (found == sections.end()) return std::nullopt;
  InfDriver driver;
  std::vector<std::u16string> copies;
  for (const auto& [key, value] : found->second) {
    if (EqualsNoCase(key, u"DriverFile")) driver.driverFile = value;
    else if (EqualsNoCase(key, u"DataFile")) driver.dataFile = value;
    else if (EqualsNoCase(key, u"ConfigFile")) driver.configFile = value;
    else if (EqualsNoCase(key, u"HelpFile")) driver.helpFile = value;
    else if (EqualsNoCase(key, u"CopyFiles"))
      for (const auto& item : SplitCommas(value)) {
        if (item.front() == u'@') {
          copies.push_back(item.substr(1));
          continue;
        }
        auto list = sections.find(Downcase(item));
        if (list == sections.end()) continue;
        for (const auto& entry : list->second) {
          auto fields = SplitCommas(entry.first);
          if (!fields.empty()) copies.push_back(fields.front());
        }
      }
  }
  for (const auto* main : {&driver.driverFile, &driver.dataFile, &driver.configFile})
    if (!IsPlainName(*main)) return std::nullopt;
  if (!driver.helpFile.empty() && !IsPlainName(driver.helpFile)) return std::nullopt;
  for (const auto& file : copies) {
    if (!IsPlainName(file)) return std::nullopt;
    bool main = EqualsNoCase(file, driver.driverFile) || EqualsNoCase(file, driver.dataFile) ||
                EqualsNoCase(file, driver.configFile) || EqualsNoCase(file, driver.helpFile);
    bool seen = false;
    for (const auto& d : driver.dependentFiles) seen = seen || EqualsNoCase(d, file);
    if (!main && !seen) driver.dependentFiles.push_back(file);
  }
  return driver;
}

}  // namespace tlm::platform::printui
