// tlmhost reg: query, add, delete and export keys of the emulated registry, in the manner of reg.exe.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Command.h"
#include "tlmwin/errors.h"
#include "tlmwin/registry.h"
#include "tlmwin/unicode.h"

namespace tlm::host {
namespace {

using tlm::platform::Utf16ToUtf8;
using tlm::platform::Utf8ToUtf16;

// A failure of the command: the text after "ERROR: ".
struct RegFailure {
  std::string message;
};

const char* const kMissing = "The system was unable to find the registry key or value.";

// The message of a registry error code.
std::string MessageOf(LSTATUS status) {
  switch (status) {
    case ERROR_FILE_NOT_FOUND: return kMissing;
    case ERROR_ACCESS_DENIED: return "Access is denied.";
    case ERROR_INVALID_PARAMETER: return "The parameter is incorrect.";
    case ERROR_BAD_PATHNAME: return "Invalid key name.";
    case ERROR_BADDB: return "The configuration registry database is corrupt.";
    case ERROR_REGISTRY_IO_FAILED: return "An I/O operation initiated by the registry failed unrecoverably.";
    case ERROR_KEY_DELETED: return "Illegal operation attempted on a registry key that has been marked for deletion.";
    case ERROR_CHILD_MUST_BE_VOLATILE: return "Cannot create a stable subkey under a volatile parent key.";
    case ERROR_BUSY: return "The registry is in use by other processes; try again.";
    case ERROR_NOT_ENOUGH_MEMORY: return "Not enough memory is available to process this command.";
    default: return "The registry answered error " + std::to_string(status) + ".";
  }
}

void Check(LSTATUS status) {
  if (status != ERROR_SUCCESS) throw RegFailure{MessageOf(status)};
}

RegFailure Syntax(std::string_view usage) {
  return RegFailure{"Invalid syntax.\nusage: tlmhost reg " + std::string(usage)};
}

// An open key, closed at the end of its scope.
class OpenKey {
 public:
  struct Create {};
  OpenKey(HKEY parent, const std::u16string& path, REGSAM access) {
    Check(RegOpenKeyExW(parent, path.c_str(), 0, access, &key_));
  }
  /// Opens the key, creating it and the keys above it where missing.
  OpenKey(Create, HKEY parent, const std::u16string& path) {
    Check(RegCreateKeyExW(parent, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key_,
                          nullptr));
  }
  ~OpenKey() { RegCloseKey(key_); }
  OpenKey(const OpenKey&) = delete;
  OpenKey& operator=(const OpenKey&) = delete;
  HKEY Get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

// KEY as given on the command line: a root (short or long name) and a path below it.
struct KeyArg {
  HKEY root;
  std::string rootName;  // the long name, as reg.exe prints it
  std::u16string path;   // empty for the root itself

  std::string Display() const { return path.empty() ? rootName : rootName + "\\" + Utf16ToUtf8(path); }
};

KeyArg ParseKey(const std::string& text) {
  struct Root {
    const char* shortName;
    const char* longName;
    HKEY key;
  };
  static const Root kRoots[] = {
      {"HKLM", "HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE}, {"HKCU", "HKEY_CURRENT_USER", HKEY_CURRENT_USER},
      {"HKCR", "HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},   {"HKU", "HKEY_USERS", HKEY_USERS},
      {"HKCC", "HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG},
  };
  std::u16string key = Utf8ToUtf16(text);
  std::size_t slash = key.find(u'\\');
  std::u16string_view head = std::u16string_view(key).substr(0, slash);
  std::u16string path = slash == std::u16string::npos ? std::u16string() : key.substr(slash + 1);
  while (!path.empty() && path.back() == u'\\') path.pop_back();
  for (const Root& root : kRoots) {
    if (tlm::platform::EqualsNoCase(head, Utf8ToUtf16(root.shortName)) ||
        tlm::platform::EqualsNoCase(head, Utf8ToUtf16(root.longName)))
      return KeyArg{root.key, root.longName, path};
  }
  throw RegFailure{"Invalid key name."};
}

// The switches of a reg operation ("/v NAME", "/ve", "/f" ...; "-" works as "/"), and the other
// arguments in their order.
class Switches {
 public:
  Switches(const Args& args, std::initializer_list<std::string_view> flags,
           std::initializer_list<std::string_view> withValue, std::string_view usage)
      : usage_(usage) {
    for (std::size_t i = 0; i < args.size(); ++i) {
      const std::string& arg = args[i];
      // Only the operation's own switches count as switches: a file path may begin with "/".
      std::string name = arg.size() >= 2 && (arg[0] == '/' || arg[0] == '-') ? Lower(arg.substr(1)) : std::string();
      if (Contains(flags, name)) {
        if (Has(name)) throw Syntax(usage_);
        flags_.push_back(name);
      } else if (Contains(withValue, name)) {
        if (i + 1 >= args.size() || values_.count(name)) throw Syntax(usage_);
        values_[name] = args[++i];
      } else {
        positional_.push_back(arg);
      }
    }
  }
  bool Has(std::string_view flag) const { return Count(flags_, flag) > 0; }
  std::optional<std::string> Value(std::string_view name) const {
    auto it = values_.find(std::string(name));
    return it == values_.end() ? std::nullopt : std::optional<std::string>(it->second);
  }
  const std::vector<std::string>& Positional() const { return positional_; }

 private:
  static std::string Lower(std::string text) {
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  }
  static bool Contains(std::initializer_list<std::string_view> list, std::string_view name) {
    for (auto item : list)
      if (item == name) return true;
    return false;
  }
  static std::size_t Count(const std::vector<std::string>& list, std::string_view name) {
    std::size_t n = 0;
    for (const auto& item : list) n += item == name;
    return n;
  }

  std::string usage_;
  std::vector<std::string> flags_;
  std::map<std::string, std::string> values_;
  std::vector<std::string> positional_;
};

// The value a command works on: /v NAME, /ve (the default value), or none.
std::optional<std::u16string> ValueSwitch(const Switches& switches, std::string_view usage) {
  auto name = switches.Value("v");
  if (name && switches.Has("ve")) throw Syntax(usage);
  if (name) return Utf8ToUtf16(*name);
  if (switches.Has("ve")) return std::u16string();
  return std::nullopt;
}

// Asks the person at the terminal; without one the answer is no.
bool Confirm(const std::string& question, std::ostream& out) {
  if (!isatty(STDIN_FILENO)) return false;
  out << question << " (Yes/No)? " << std::flush;
  std::string answer;
  if (!std::getline(std::cin, answer)) return false;
  return !answer.empty() && (answer[0] == 'y' || answer[0] == 'Y');
}

// ---- values as text ----

struct RegValue {
  std::u16string name;
  DWORD type;
  std::vector<BYTE> data;
};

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

std::string TypeName(DWORD type) {
  switch (type) {
    case REG_NONE: return "REG_NONE";
    case REG_SZ: return "REG_SZ";
    case REG_EXPAND_SZ: return "REG_EXPAND_SZ";
    case REG_BINARY: return "REG_BINARY";
    case REG_DWORD: return "REG_DWORD";
    case REG_DWORD_BIG_ENDIAN: return "REG_DWORD_BIG_ENDIAN";
    case REG_LINK: return "REG_LINK";
    case REG_MULTI_SZ: return "REG_MULTI_SZ";
    case REG_RESOURCE_LIST: return "REG_RESOURCE_LIST";
    case REG_FULL_RESOURCE_DESCRIPTOR: return "REG_FULL_RESOURCE_DESCRIPTOR";
    case REG_RESOURCE_REQUIREMENTS_LIST: return "REG_RESOURCE_REQUIREMENTS_LIST";
    case REG_QWORD: return "REG_QWORD";
    default: return "REG_UNKNOWN";
  }
}

std::string Hex(std::uint64_t number) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(number));
  return text;
}

std::string HexBytes(const std::vector<BYTE>& data) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (BYTE b : data) {
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

std::uint64_t LittleEndian(const std::vector<BYTE>& data) {
  std::uint64_t number = 0;
  for (std::size_t i = data.size(); i-- > 0;) number = (number << 8) | data[i];
  return number;
}

// The data of a value as reg query shows it.
std::string DataText(const RegValue& value) {
  std::u16string text = TextOf(value.data);
  switch (value.type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
    case REG_LINK:
      return Utf16ToUtf8(std::u16string_view(text.c_str()));
    case REG_MULTI_SZ: {
      std::string joined;
      for (std::size_t start = 0; start < text.size() && text[start];) {
        std::size_t end = text.find(u'\0', start);
        if (end == std::u16string::npos) end = text.size();
        if (!joined.empty()) joined += "\\0";
        joined += Utf16ToUtf8(std::u16string_view(text).substr(start, end - start));
        start = end + 1;
      }
      return joined;
    }
    case REG_DWORD:
    case REG_QWORD:
      if (value.data.size() == (value.type == REG_DWORD ? 4u : 8u)) return Hex(LittleEndian(value.data));
      return HexBytes(value.data);
    case REG_DWORD_BIG_ENDIAN:
      if (value.data.size() == 4)
        return Hex((DWORD{value.data[0]} << 24) | (DWORD{value.data[1]} << 16) | (DWORD{value.data[2]} << 8) |
                   value.data[3]);
      return HexBytes(value.data);
    default:
      return HexBytes(value.data);
  }
}

std::string ValueLine(const RegValue& value) {
  std::string name = value.name.empty() ? "(Default)" : Utf16ToUtf8(value.name);
  return "    " + name + "    " + TypeName(value.type) + "    " + DataText(value) + "\n";
}

// ---- reading keys ----

std::vector<RegValue> ValuesOf(HKEY key) {
  std::vector<RegValue> values;
  for (DWORD index = 0;;) {
    DWORD maxName = 0, maxData = 0;
    Check(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &maxName, &maxData,
                           nullptr, nullptr));
    std::u16string name(maxName + 1, u'\0');
    std::vector<BYTE> data(maxData);
    DWORD nameSize = maxName + 1, dataSize = maxData, type = 0;
    LSTATUS status =
        RegEnumValueW(key, index, name.data(), &nameSize, nullptr, &type, data.data(), &dataSize);
    if (status == ERROR_NO_MORE_ITEMS) return values;
    if (status == ERROR_MORE_DATA) continue;  // grown meanwhile: measure again
    Check(status);
    name.resize(nameSize);
    data.resize(dataSize);
    values.push_back({std::move(name), type, std::move(data)});
    ++index;
  }
}

std::vector<std::u16string> SubkeysOf(HKEY key) {
  std::vector<std::u16string> names;
  for (DWORD index = 0;; ++index) {
    WCHAR name[256];
    DWORD size = 256;
    LSTATUS status = RegEnumKeyExW(key, index, name, &size, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) return names;
    Check(status);
    names.emplace_back(name, size);
  }
}

std::optional<RegValue> FindValue(HKEY key, const std::u16string& name) {
  DWORD type = 0, size = 0;
  for (;;) {
    LSTATUS status = RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size);
    if (status == ERROR_FILE_NOT_FOUND) return std::nullopt;
    Check(status);
    std::vector<BYTE> data(size);
    status = RegQueryValueExW(key, name.c_str(), nullptr, &type, data.data(), &size);
    if (status == ERROR_MORE_DATA) continue;
    if (status == ERROR_FILE_NOT_FOUND) return std::nullopt;
    Check(status);
    data.resize(size);
    return RegValue{name, type, std::move(data)};
  }
}

// ---- reg query ----

constexpr std::string_view kQueryUsage = "query KEY [/v NAME | /ve] [/s]";

void QueryTree(HKEY key, const std::string& path, std::ostream& out) {
  out << path << "\n";
  auto values = ValuesOf(key);
  for (const auto& value : values) out << ValueLine(value);
  if (!values.empty()) out << "\n";
  for (const auto& name : SubkeysOf(key)) {
    OpenKey subkey(key, name, KEY_READ);
    QueryTree(subkey.Get(), path + "\\" + Utf16ToUtf8(name), out);
  }
}

// Prints every key of the tree that has value `name`; answers how many do.
int SearchValue(HKEY key, const std::string& path, const std::u16string& name, std::ostream& out) {
  int matches = 0;
  if (auto value = FindValue(key, name)) {
    out << path << "\n" << ValueLine(*value) << "\n";
    ++matches;
  }
  for (const auto& subname : SubkeysOf(key)) {
    OpenKey subkey(key, subname, KEY_READ);
    matches += SearchValue(subkey.Get(), path + "\\" + Utf16ToUtf8(subname), name, out);
  }
  return matches;
}

void Query(const Args& args, std::ostream& out) {
  Switches switches(args, {"ve", "s"}, {"v"}, kQueryUsage);
  if (switches.Positional().size() != 1) throw Syntax(kQueryUsage);
  KeyArg arg = ParseKey(switches.Positional()[0]);
  auto valueName = ValueSwitch(switches, kQueryUsage);
  OpenKey key(arg.root, arg.path, KEY_READ);
  out << "\n";
  if (valueName && switches.Has("s")) {
    int matches = SearchValue(key.Get(), arg.Display(), *valueName, out);
    out << "End of search: " << matches << " match(es) found.\n";
    return;
  }
  if (valueName) {
    auto value = FindValue(key.Get(), *valueName);
    if (!value && !valueName->empty()) throw RegFailure{kMissing};
    out << arg.Display() << "\n";
    out << (value ? ValueLine(*value) : "    (Default)    REG_SZ    (value not set)\n") << "\n";
    return;
  }
  if (switches.Has("s")) {
    QueryTree(key.Get(), arg.Display(), out);
    return;
  }
  out << arg.Display() << "\n";
  auto values = ValuesOf(key.Get());
  for (const auto& value : values) out << ValueLine(value);
  if (!values.empty()) out << "\n";
  for (const auto& name : SubkeysOf(key.Get())) out << arg.Display() << "\\" << Utf16ToUtf8(name) << "\n";
}

// ---- reg add ----

constexpr std::string_view kAddUsage = "add KEY [/v NAME | /ve] [/t TYPE] [/d DATA] [/f]";

std::optional<DWORD> TypeByName(std::string name) {
  for (auto& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (DWORD type : {REG_NONE, REG_SZ, REG_EXPAND_SZ, REG_BINARY, REG_DWORD, REG_DWORD_BIG_ENDIAN, REG_MULTI_SZ,
                     REG_QWORD})
    if (TypeName(type) == name) return type;
  if (name == "REG_DWORD_LITTLE_ENDIAN") return REG_DWORD;
  return std::nullopt;
}

// A number given in decimal or as 0x hex, no larger than `max`.
std::uint64_t ParseNumber(const std::string& text, std::uint64_t max, const std::string& typeName) {
  bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  std::string digits = hex ? text.substr(2) : text;
  std::uint64_t number = 0;
  bool valid = !digits.empty() && digits.size() <= 20;
  for (char c : digits) {
    int digit = std::isdigit(static_cast<unsigned char>(c))   ? c - '0'
                : hex && std::isxdigit(static_cast<unsigned char>(c)) ? std::tolower(c) - 'a' + 10
                                                                      : -1;
    if (digit < 0 || number > (max - static_cast<std::uint64_t>(digit)) / (hex ? 16 : 10)) {
      valid = false;
      break;
    }
    number = number * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
  }
  if (!valid) throw RegFailure{"Invalid data for " + typeName + ": \"" + text + "\"."};
  return number;
}

std::vector<BYTE> ParseHex(const std::string& text) {
  if (text.size() % 2) throw RegFailure{"Invalid data for REG_BINARY: an odd number of hex digits."};
  std::vector<BYTE> data;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    if (!std::isxdigit(static_cast<unsigned char>(text[i])) || !std::isxdigit(static_cast<unsigned char>(text[i + 1])))
      throw RegFailure{"Invalid data for REG_BINARY: \"" + text + "\" is not hex digits."};
    data.push_back(static_cast<BYTE>(std::stoul(text.substr(i, 2), nullptr, 16)));
  }
  return data;
}

// Strings separated by the two characters "\0"; a trailing separator ends the list.
std::vector<BYTE> ParseMultiString(const std::string& text) {
  std::u16string joined = Utf8ToUtf16(text), data;
  std::size_t start = 0;
  while (start < joined.size()) {
    std::size_t end = joined.find(u"\\0", start);
    if (end == std::u16string::npos) end = joined.size();
    if (end == start) throw RegFailure{"Invalid data for REG_MULTI_SZ: empty strings are not allowed."};
    data += joined.substr(start, end - start);
    data += u'\0';
    start = end + 2;
  }
  data += u'\0';
  return BytesOf(data);
}

std::vector<BYTE> ParseData(DWORD type, const std::string& text) {
  switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ: {
      std::u16string value = Utf8ToUtf16(text);
      value += u'\0';
      return BytesOf(value);
    }
    case REG_MULTI_SZ:
      return ParseMultiString(text);
    case REG_DWORD:
    case REG_DWORD_BIG_ENDIAN:
    case REG_QWORD: {
      std::uint64_t number = text.empty() ? 0 : ParseNumber(text, type == REG_QWORD ? UINT64_MAX : UINT32_MAX,
                                                             TypeName(type));
      std::vector<BYTE> data(type == REG_QWORD ? 8 : 4);
      for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<BYTE>(number >> (8 * i));
      if (type == REG_DWORD_BIG_ENDIAN) std::reverse(data.begin(), data.end());
      return data;
    }
    default:
      return ParseHex(text);
  }
}

void Add(const Args& args, std::ostream& out) {
  Switches switches(args, {"ve", "f"}, {"v", "t", "d"}, kAddUsage);
  if (switches.Positional().size() != 1) throw Syntax(kAddUsage);
  KeyArg arg = ParseKey(switches.Positional()[0]);
  if (arg.path.empty()) throw RegFailure{"Invalid key name."};
  auto valueName = ValueSwitch(switches, kAddUsage);
  auto typeText = switches.Value("t");
  auto dataText = switches.Value("d");
  if (!valueName && (typeText || dataText)) valueName = std::u16string();  // data without a name: the default
  DWORD type = REG_SZ;
  if (typeText) {
    auto known = TypeByName(*typeText);
    if (!known) throw RegFailure{"Invalid type \"" + *typeText + "\"."};
    type = *known;
  }
  std::vector<BYTE> data = valueName ? ParseData(type, dataText.value_or("")) : std::vector<BYTE>();

  OpenKey key(OpenKey::Create{}, arg.root, arg.path);
  if (valueName) {
    std::string shown = valueName->empty() ? "(Default)" : Utf16ToUtf8(*valueName);
    if (!switches.Has("f") && FindValue(key.Get(), *valueName)) {
      if (!Confirm("Value " + shown + " exists, overwrite", out))
        throw RegFailure{"Value " + shown + " exists; add /f to overwrite it."};
    }
    Check(RegSetValueExW(key.Get(), valueName->c_str(), 0, type, data.data(), static_cast<DWORD>(data.size())));
  }
  out << "The operation completed successfully.\n";
}

// ---- reg delete ----

constexpr std::string_view kDeleteUsage = "delete KEY [/v NAME | /ve | /va] [/f]";

void Delete(const Args& args, std::ostream& out) {
  Switches switches(args, {"ve", "va", "f"}, {"v"}, kDeleteUsage);
  if (switches.Positional().size() != 1) throw Syntax(kDeleteUsage);
  KeyArg arg = ParseKey(switches.Positional()[0]);
  auto valueName = ValueSwitch(switches, kDeleteUsage);
  bool allValues = switches.Has("va");
  if (valueName && allValues) throw Syntax(kDeleteUsage);
  if (!valueName && !allValues && arg.path.empty()) throw RegFailure{"Invalid key name."};

  OpenKey key(arg.root, arg.path, KEY_ALL_ACCESS);
  if (valueName && !FindValue(key.Get(), *valueName)) throw RegFailure{kMissing};
  std::string question = valueName  ? "Delete the registry value " + (valueName->empty() ? "(Default)" : Utf16ToUtf8(*valueName))
                         : allValues ? "Delete all values under the registry key " + arg.Display()
                                     : "Permanently delete the registry key " + arg.Display();
  if (!switches.Has("f") && !Confirm(question, out)) throw RegFailure{"Nothing was deleted; add /f to delete without asking."};

  if (valueName) {
    Check(RegDeleteValueW(key.Get(), valueName->c_str()));
  } else if (allValues) {
    for (const auto& value : ValuesOf(key.Get())) Check(RegDeleteValueW(key.Get(), value.name.c_str()));
  } else {
    Check(SHDeleteKeyW(arg.root, arg.path.c_str()));
  }
  out << "The operation completed successfully.\n";
}

// ---- reg export ----

constexpr std::string_view kExportUsage = "export KEY FILE [/y]";

// The text of a .reg file, as the registry editor writes it.
class RegFileText {
 public:
  RegFileText() { text_ = u"Windows Registry Editor Version 5.00\r\n\r\n"; }
  void Key(const std::string& path) { text_ += u"[" + Utf8ToUtf16(path) + u"]\r\n"; }
  void AddValue(const RegValue& value) {
    std::u16string line = value.name.empty() ? u"@=" : Quoted(value.name) + u"=";
    if (value.type == REG_SZ && IsPlainString(value.data)) {
      std::u16string text = TextOf(value.data);
      text.pop_back();
      line += Quoted(text);
    } else if (value.type == REG_DWORD && value.data.size() == 4) {
      char digits[16];
      std::snprintf(digits, sizeof digits, "dword:%08x", static_cast<unsigned>(LittleEndian(value.data)));
      line += Utf8ToUtf16(digits);
    } else {
      line += HexLines(value, line.size());
    }
    text_ += line + u"\r\n";
  }
  void EndKey() { text_ += u"\r\n"; }
  /// The file's bytes: UTF-16LE after its byte-order mark.
  std::vector<BYTE> Bytes() const {
    std::vector<BYTE> bytes = {0xFF, 0xFE};
    for (char16_t c : text_) {
      bytes.push_back(static_cast<BYTE>(c & 0xFF));
      bytes.push_back(static_cast<BYTE>(c >> 8));
    }
    return bytes;
  }

 private:
  static std::u16string Quoted(std::u16string_view text) {
    std::u16string quoted = u"\"";
    for (char16_t c : text) {
      if (c == u'\\' || c == u'"') quoted += u'\\';
      quoted += c;
    }
    return quoted + u"\"";
  }
  // A string that a quoted text shows whole: even length, one terminator at the end, none before.
  static bool IsPlainString(const std::vector<BYTE>& data) {
    if (data.size() < 2 || data.size() % 2) return false;
    std::u16string text = TextOf(data);
    return text.find(u'\0') == text.size() - 1;
  }
  // hex:01,02 or hex(N):01,02, wrapped as the editor wraps: lines up to 80 columns, ending in a
  // backslash, continued after two spaces.
  static std::u16string HexLines(const RegValue& value, std::size_t column) {
    char prefix[16];
    if (value.type == REG_BINARY) {
      std::snprintf(prefix, sizeof prefix, "hex:");
    } else {
      std::snprintf(prefix, sizeof prefix, "hex(%x):", static_cast<unsigned>(value.type));
    }
    std::u16string out = Utf8ToUtf16(prefix);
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

  std::u16string text_;
};

void ExportTree(HKEY key, const std::string& path, RegFileText& file) {
  file.Key(path);
  for (const auto& value : ValuesOf(key)) file.AddValue(value);
  file.EndKey();
  for (const auto& name : SubkeysOf(key)) {
    OpenKey subkey(key, name, KEY_READ);
    ExportTree(subkey.Get(), path + "\\" + Utf16ToUtf8(name), file);
  }
}

// Writes `bytes` to `target` through a temporary file beside it, renamed into place when whole.
void WriteWhole(const std::filesystem::path& target, const std::vector<BYTE>& bytes) {
  std::string pattern = target.string() + ".XXXXXX";
  int fd = mkstemp(pattern.data());
  if (fd < 0) throw RegFailure{"Unable to write " + target.string() + ": " + std::strerror(errno) + "."};
  struct Cleanup {
    int fd;
    std::string path;
    bool done = false;
    ~Cleanup() {
      if (fd >= 0) close(fd);
      if (!done) unlink(path.c_str());
    }
  } cleanup{fd, pattern};
  std::size_t written = 0;
  while (written < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw RegFailure{"Unable to write " + target.string() + ": " + std::strerror(errno) + "."};
    written += static_cast<std::size_t>(n);
  }
  fchmod(fd, 0644);
  if (fsync(fd) != 0 || close(std::exchange(cleanup.fd, -1)) != 0 || rename(pattern.c_str(), target.c_str()) != 0)
    throw RegFailure{"Unable to write " + target.string() + ": " + std::strerror(errno) + "."};
  cleanup.done = true;
}

void Export(const Args& args, std::ostream& out) {
  Switches switches(args, {"y"}, {}, kExportUsage);
  if (switches.Positional().size() != 2) throw Syntax(kExportUsage);
  KeyArg arg = ParseKey(switches.Positional()[0]);
  std::filesystem::path file = switches.Positional()[1];
  OpenKey key(arg.root, arg.path, KEY_READ);
  std::error_code ec;
  if (!switches.Has("y") && std::filesystem::exists(file, ec) &&
      !Confirm("File " + file.string() + " already exists. Overwrite", out))
    throw RegFailure{"File " + file.string() + " already exists; add /y to overwrite it."};
  RegFileText text;
  ExportTree(key.Get(), arg.Display(), text);
  WriteWhole(file, text.Bytes());
  out << "The operation completed successfully.\n";
}

}  // namespace

int RunReg(const Args& args, std::ostream& out, std::ostream& err) {
  struct Operation {
    const char* name;
    void (*run)(const Args&, std::ostream&);
  };
  static const Operation kOperations[] = {{"query", Query}, {"add", Add}, {"delete", Delete}, {"export", Export}};
  try {
    if (args.empty()) throw Syntax("query|add|delete|export KEY [options]");
    for (const Operation& operation : kOperations) {
      if (!tlm::platform::EqualsNoCase(Utf8ToUtf16(args[0]), Utf8ToUtf16(operation.name))) continue;
      operation.run(Args(args.begin() + 1, args.end()), out);
      return 0;
    }
    throw Syntax("query|add|delete|export KEY [options]");
  } catch (const RegFailure& failure) {
    err << "ERROR: " << failure.message << "\n";
    return 1;
  }
}

}  // namespace tlm::host
