// Typed registry data read from command-line text.
#include "TypedValue.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>

#include "tlmwin/registry.h"
#include "tlmwin/unicode.h"

namespace tlm::host {
namespace {

struct TypeEntry {
  const char* name;
  DWORD type;
};

// Every registry type; the two little-endian aliases are read, never written.
constexpr TypeEntry kTypes[] = {
    {"REG_NONE", REG_NONE},
    {"REG_SZ", REG_SZ},
    {"REG_EXPAND_SZ", REG_EXPAND_SZ},
    {"REG_BINARY", REG_BINARY},
    {"REG_DWORD", REG_DWORD},
    {"REG_DWORD_BIG_ENDIAN", REG_DWORD_BIG_ENDIAN},
    {"REG_LINK", REG_LINK},
    {"REG_MULTI_SZ", REG_MULTI_SZ},
    {"REG_RESOURCE_LIST", REG_RESOURCE_LIST},
    {"REG_FULL_RESOURCE_DESCRIPTOR", REG_FULL_RESOURCE_DESCRIPTOR},
    {"REG_RESOURCE_REQUIREMENTS_LIST", REG_RESOURCE_REQUIREMENTS_LIST},
    {"REG_QWORD", REG_QWORD},
    {"REG_DWORD_LITTLE_ENDIAN", REG_DWORD},
    {"REG_QWORD_LITTLE_ENDIAN", REG_QWORD},
};

std::vector<BYTE> BytesOf(std::u16string_view text) {
  std::vector<BYTE> data(text.size() * 2);
  if (!data.empty()) std::memcpy(data.data(), text.data(), data.size());
  return data;
}

InvalidValue Invalid(DWORD type, const std::string& why) {
  return InvalidValue("Invalid data for " + RegistryTypeName(type) + ": " + why + ".");
}

// A number in decimal, or in hex after "0x"; no sign, nothing after the digits, at most `max`.
std::uint64_t ParseNumber(DWORD type, const std::string& text, std::uint64_t max) {
  bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const unsigned base = hex ? 16 : 10;
  std::uint64_t number = 0;
  for (std::size_t i = hex ? 2 : 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    int digit = std::isdigit(c) ? c - '0' : hex && std::isxdigit(c) ? std::tolower(c) - 'a' + 10 : -1;
    if (digit < 0) throw Invalid(type, "\"" + text + "\" is not a number");
    if (number > (max - static_cast<std::uint64_t>(digit)) / base)
      throw Invalid(type, "\"" + text + "\" does not fit");
    number = number * base + static_cast<std::uint64_t>(digit);
  }
  return number;
}

std::vector<BYTE> ParseHex(DWORD type, const std::string& text) {
  if (text.size() % 2) throw Invalid(type, "an odd number of hex digits");
  std::vector<BYTE> data;
  data.reserve(text.size() / 2);
  auto value = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10; };
  for (std::size_t i = 0; i < text.size(); i += 2) {
    if (!std::isxdigit(static_cast<unsigned char>(text[i])) || !std::isxdigit(static_cast<unsigned char>(text[i + 1])))
      throw Invalid(type, "\"" + text + "\" is not hex digits");
    data.push_back(static_cast<BYTE>(value(text[i]) * 16 + value(text[i + 1])));
  }
  return data;
}

std::vector<BYTE> ParseMultiString(const std::string& text) {
  std::u16string joined = tlm::platform::Utf8ToUtf16(text), data;
  std::size_t start = 0;
  while (start < joined.size()) {
    std::size_t end = joined.find(u"\\0", start);
    if (end == std::u16string::npos) end = joined.size();
    if (end == start) throw Invalid(REG_MULTI_SZ, "empty strings are not allowed");
    data.append(joined, start, end - start);
    data += u'\0';
    start = end + 2;
  }
  data += u'\0';
  return BytesOf(data);
}

}  // namespace

std::optional<DWORD> RegistryTypeByName(std::string_view name) {
  std::string upper(name);
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const TypeEntry& entry : kTypes)
    if (upper == entry.name) return entry.type;
  return std::nullopt;
}

std::string RegistryTypeName(DWORD type) {
  for (const TypeEntry& entry : kTypes)
    if (entry.type == type) return entry.name;
  return "REG_UNKNOWN";
}

std::vector<BYTE> ParseTypedValue(DWORD type, const std::string& text) {
  switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
    case REG_LINK: {
      std::u16string value = tlm::platform::Utf8ToUtf16(text);
      value += u'\0';
      return BytesOf(value);
    }
    case REG_MULTI_SZ:
      return ParseMultiString(text);
    case REG_DWORD:
    case REG_DWORD_BIG_ENDIAN:
    case REG_QWORD: {
      std::uint64_t number = ParseNumber(type, text, type == REG_QWORD ? UINT64_MAX : UINT32_MAX);
      std::vector<BYTE> data(type == REG_QWORD ? 8 : 4);
      for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<BYTE>(number >> (8 * i));
      if (type == REG_DWORD_BIG_ENDIAN) std::reverse(data.begin(), data.end());
      return data;
    }
    default:
      return ParseHex(type, text);
  }
}

}  // namespace tlm::host
