// tlmhost reg: query, add, delete, export and import keys of the emulated registry, in the manner of reg.exe.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "Command.h"
#include "RegFile.h"
#include "ShownText.h"
#include "SystemMessage.h"
#include "TypedValue.h"
#include "UserFile.h"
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

// A request for an operation's usage ("/?"), answered on stdout.
struct UsageRequest {
  std::string usage;
};

const char* const kMissing = "The system was unable to find the specified registry key or value.";
// The deepest a key lies below its hive's root, as the registry bounds it.
constexpr std::ptrdiff_t kMaxKeyLevels = 512;

// The message of a registry error code: reg.exe's own texts where it has them, else the system's.
std::string MessageOf(LSTATUS status) {
  switch (status) {
    case ERROR_FILE_NOT_FOUND: return kMissing;
    case ERROR_BAD_PATHNAME: return "Invalid key name.";
    default: return SystemMessage(static_cast<DWORD>(status));
  }
}

void Check(LSTATUS status) {
  if (status != ERROR_SUCCESS) throw RegFailure{MessageOf(status)};
}

RegFailure Syntax(std::string_view usage) {
  return RegFailure{"Invalid syntax.\nusage: tlmhost reg " + std::string(usage)};
}

// KEY as given on the command line: a root (short or long name) and a path below it.
struct KeyArg {
  HKEY root;
  std::string rootName;  // the long name, as reg.exe prints it
  std::u16string path;   // empty for the root itself
  std::ptrdiff_t level;  // how deep the root lies below its hive's root

  std::string Display() const { return path.empty() ? rootName : rootName + "\\" + Utf16ToUtf8(path); }
  /// How deep the key lies below its hive's root.
  std::ptrdiff_t Levels() const {
    std::ptrdiff_t levels = level;
    for (std::size_t start = 0; !path.empty() && start <= path.size(); ++levels)
      start = std::min(path.find(u'\\', start), path.size()) + 1;
    return levels;
  }
};

// Checks the status of making `key`; a key the registry refused for lying too deep says so.
void CheckCreated(LSTATUS status, const KeyArg& key) {
  if (status == ERROR_INVALID_PARAMETER && key.Levels() > kMaxKeyLevels)
    throw RegFailure{MessageOf(status) + " The key is nested too deeply: a registry key may be at most " +
                     std::to_string(kMaxKeyLevels) + " levels deep."};
  Check(status);
}

// An open key, closed at the end of its scope.
class OpenKey {
 public:
  struct Create {};
  OpenKey(HKEY parent, const std::u16string& path, REGSAM access) {
    Check(RegOpenKeyExW(parent, path.c_str(), 0, access, &key_));
  }
  /// Opens the key, creating it and the keys above it where missing.
  OpenKey(Create, const KeyArg& key) {
    CheckCreated(RegCreateKeyExW(key.root, key.path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                 nullptr, &key_, nullptr),
                 key);
  }
  ~OpenKey() { RegCloseKey(key_); }
  OpenKey(const OpenKey&) = delete;
  OpenKey& operator=(const OpenKey&) = delete;
  HKEY Get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

KeyArg ParseKey(const std::string& text) {
  struct Root {
    const char* shortName;
    const char* longName;
    HKEY key;
    // HKCU is the root of the user's hive (HKU\<SID>), and each key below HKU a hive's root;
    // HKCR is HKLM\SOFTWARE\Classes, HKCC four keys below HKLM.
    std::ptrdiff_t level;
  };
  static const Root kRoots[] = {
      {"HKLM", "HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE, 0}, {"HKCU", "HKEY_CURRENT_USER", HKEY_CURRENT_USER, 0},
      {"HKCR", "HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT, 2},   {"HKU", "HKEY_USERS", HKEY_USERS, -1},
      {"HKCC", "HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG, 4},
  };
  std::u16string key = Utf8ToUtf16(text);
  std::size_t slash = key.find(u'\\');
  std::u16string_view head = std::u16string_view(key).substr(0, slash);
  std::u16string path = slash == std::u16string::npos ? std::u16string() : key.substr(slash + 1);
  while (!path.empty() && path.back() == u'\\') path.pop_back();
  for (const Root& root : kRoots) {
    if (tlm::platform::EqualsNoCase(head, Utf8ToUtf16(root.shortName)) ||
        tlm::platform::EqualsNoCase(head, Utf8ToUtf16(root.longName)))
      return KeyArg{root.key, root.longName, path, root.level};
  }
  throw RegFailure{"Invalid key name."};
}

// Whether an argument is written as a switch: "/" or "-" and a word ("/f", "/reg:64", "/?").
// A path has a further slash or a dot ("/tmp/x.reg", "/x.reg") and is never taken for one.
bool LooksLikeSwitch(const std::string& arg) {
  if (arg.size() < 2 || (arg[0] != '/' && arg[0] != '-')) return false;
  for (std::size_t i = 1; i < arg.size(); ++i) {
    auto c = static_cast<unsigned char>(arg[i]);
    if (!std::isalnum(c) && c != '?' && !(c == ':' && i > 1)) return false;
  }
  return true;
}

// The switches of a reg operation ("/v NAME", "/ve", "/f" ...; "-" works as "/"), and the other
// arguments in their order. A switch the operation does not know is wrong use, "/?" asks for the
// usage, and "/reg:32" and "/reg:64" choose a registry view, of which this machine has one.
class Switches {
 public:
  Switches(const Args& args, std::initializer_list<std::string_view> flags,
           std::initializer_list<std::string_view> withValue, std::string_view usage)
      : usage_(usage) {
    for (std::size_t i = 0; i < args.size(); ++i) {
      const std::string& arg = args[i];
      if (!LooksLikeSwitch(arg)) {
        positional_.push_back(arg);
        continue;
      }
      std::string name = Lower(arg.substr(1));
      if (name == "?") throw UsageRequest{std::string(usage_)};
      if (name == "reg:32" || name == "reg:64") continue;
      if (Contains(flags, name)) {
        if (Has(name)) throw Syntax(usage_);
        flags_.push_back(name);
      } else if (Contains(withValue, name)) {
        if (i + 1 >= args.size() || values_.count(name)) throw Syntax(usage_);
        values_[name] = args[++i];
      } else {
        throw Syntax(usage_);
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

// Asks the person at the terminal (on stderr, as stdout is handed over when the command ends);
// without a terminal the answer is no.
bool Confirm(const std::string& question) {
  if (!isatty(STDIN_FILENO)) return false;
  std::cerr << question << " (Yes/No)? " << std::flush;
  std::string answer;
  if (!std::getline(std::cin, answer)) return false;
  return !answer.empty() && (answer[0] == 'y' || answer[0] == 'Y');
}

// ---- values as text ----

// Names and data as reg query shows them: controls escaped, backslashes as they are.
std::string ShownRegText(const std::string& text) { return ShownText(text, false); }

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
      return ShownRegText(Utf16ToUtf8(std::u16string_view(text.c_str())));
    case REG_MULTI_SZ: {
      std::string joined;
      for (std::size_t start = 0; start < text.size() && text[start];) {
        std::size_t end = text.find(u'\0', start);
        if (end == std::u16string::npos) end = text.size();
        if (!joined.empty()) joined += "\\0";
        joined += ShownRegText(Utf16ToUtf8(std::u16string_view(text).substr(start, end - start)));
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
  std::string name = value.name.empty() ? "(Default)" : ShownRegText(Utf16ToUtf8(value.name));
  return "    " + name + "    " + RegistryTypeName(value.type) + "    " + DataText(value) + "\n";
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

// Visits `top` and every key below it, each before its subkeys and those in enumeration order,
// with its path. The walk keeps its own stack, so no depth of tree exhausts the thread's.
void WalkTree(HKEY top, const std::string& topPath, const std::function<void(HKEY, const std::string&)>& visit) {
  struct Frame {
    std::unique_ptr<OpenKey> key;  // null for `top`, which the caller holds open
    std::string path;
    std::vector<std::u16string> subkeys;
    std::size_t next = 0;
  };
  std::vector<Frame> stack;
  auto enter = [&](std::unique_ptr<OpenKey> key, HKEY handle, std::string path) {
    visit(handle, path);
    stack.push_back(Frame{std::move(key), std::move(path), SubkeysOf(handle), 0});
  };
  enter(nullptr, top, topPath);
  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (frame.next == frame.subkeys.size()) {
      stack.pop_back();
      continue;
    }
    const std::u16string& name = frame.subkeys[frame.next++];
    HKEY parent = frame.key ? frame.key->Get() : top;
    auto subkey = std::make_unique<OpenKey>(parent, name, KEY_READ);
    HKEY handle = subkey->Get();
    std::string path = frame.path + "\\" + Utf16ToUtf8(name);
    enter(std::move(subkey), handle, std::move(path));
  }
}

// ---- reg query ----

constexpr std::string_view kQueryUsage = "query KEY [/v NAME | /ve] [/s]";

void QueryTree(HKEY top, const std::string& topPath, std::ostream& out) {
  WalkTree(top, topPath, [&](HKEY key, const std::string& path) {
    out << ShownRegText(path) << "\n";
    auto values = ValuesOf(key);
    for (const auto& value : values) out << ValueLine(value);
    if (!values.empty()) out << "\n";
  });
}

// Prints every key of the tree that has value `name`; answers how many do.
int SearchValue(HKEY top, const std::string& topPath, const std::u16string& name, std::ostream& out) {
  int matches = 0;
  WalkTree(top, topPath, [&](HKEY key, const std::string& path) {
    if (auto value = FindValue(key, name)) {
      out << ShownRegText(path) << "\n" << ValueLine(*value) << "\n";
      ++matches;
    }
  });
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
    out << ShownRegText(arg.Display()) << "\n";
    out << (value ? ValueLine(*value) : "    (Default)    REG_SZ    (value not set)\n") << "\n";
    return;
  }
  if (switches.Has("s")) {
    QueryTree(key.Get(), arg.Display(), out);
    return;
  }
  out << ShownRegText(arg.Display()) << "\n";
  auto values = ValuesOf(key.Get());
  for (const auto& value : values) out << ValueLine(value);
  if (!values.empty()) out << "\n";
  for (const auto& name : SubkeysOf(key.Get()))
    out << ShownRegText(arg.Display() + "\\" + Utf16ToUtf8(name)) << "\n";
}

// ---- reg add ----

constexpr std::string_view kAddUsage = "add KEY [/v NAME | /ve] [/t TYPE] [/d DATA] [/f]";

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
    auto known = RegistryTypeByName(*typeText);
    if (!known) throw RegFailure{"Invalid type \"" + *typeText + "\"."};
    type = *known;
  }
  std::vector<BYTE> data;
  try {
    if (valueName) data = ParseTypedValue(type, dataText.value_or(""));
  } catch (const InvalidValue& invalid) {
    throw RegFailure{invalid.what()};
  }

  OpenKey key(OpenKey::Create{}, arg);
  if (valueName) {
    std::string shown = valueName->empty() ? "(Default)" : Utf16ToUtf8(*valueName);
    if (!switches.Has("f") && FindValue(key.Get(), *valueName)) {
      if (!Confirm("Value " + shown + " exists, overwrite"))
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
  if (!switches.Has("f") && !Confirm(question)) throw RegFailure{"Nothing was deleted; add /f to delete without asking."};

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

void ExportTree(HKEY top, const std::string& topPath, RegFileWriter& file) {
  WalkTree(top, topPath, [&](HKEY key, const std::string& path) {
    file.Key(Utf8ToUtf16(path));
    for (const auto& value : ValuesOf(key)) file.AddValue(value);
    file.EndKey();
  });
}

std::filesystem::path FileArgument(const std::string& text) {
  try {
    return CommandLinePath(text);
  } catch (const FileError& error) {
    throw RegFailure{error.what()};
  }
}

void Export(const Args& args, std::ostream& out) {
  Switches switches(args, {"y"}, {}, kExportUsage);
  if (switches.Positional().size() != 2) throw Syntax(kExportUsage);
  KeyArg arg = ParseKey(switches.Positional()[0]);
  std::filesystem::path file = FileArgument(switches.Positional()[1]);
  OpenKey key(arg.root, arg.path, KEY_READ);
  try {
    bool exists = false;
    WriteTarget(file, exists);
    if (exists && !switches.Has("y") && !Confirm("File " + file.string() + " already exists. Overwrite"))
      throw RegFailure{"File " + file.string() + " already exists; add /y to overwrite it."};
    RegFileWriter text;
    ExportTree(key.Get(), arg.Display(), text);
    WriteFileWhole(file, text.Bytes());
  } catch (const FileError& error) {
    throw RegFailure{"Unable to write " + std::string(error.what()) + "."};
  }
  out << "The operation completed successfully.\n";
}

// ---- reg import ----

constexpr std::string_view kImportUsage = "import FILE";
// Larger than any registry a driver package makes; a bound so that no file can exhaust memory.
constexpr std::size_t kMaxImportBytes = 256u << 20;

// Makes the change one entry of a .reg file asks for.
void ApplyEntry(const RegFileEntry& entry, const KeyArg& key) {
  switch (entry.action) {
    case RegFileEntry::Action::DeleteKey: {
      LSTATUS status = SHDeleteKeyW(key.root, key.path.c_str());
      if (status != ERROR_FILE_NOT_FOUND) Check(status);
      break;
    }
    case RegFileEntry::Action::CreateKey: {
      OpenKey created(OpenKey::Create{}, key);
      break;
    }
    case RegFileEntry::Action::SetValue: {
      OpenKey open(OpenKey::Create{}, key);
      const RegValue& value = entry.value;
      Check(RegSetValueExW(open.Get(), value.name.c_str(), 0, value.type, value.data.data(),
                           static_cast<DWORD>(value.data.size())));
      break;
    }
    case RegFileEntry::Action::DeleteValue: {
      OpenKey open(OpenKey::Create{}, key);
      LSTATUS status = RegDeleteValueW(open.Get(), entry.value.name.c_str());
      if (status != ERROR_FILE_NOT_FOUND) Check(status);
      break;
    }
  }
}

void Import(const Args& args, std::ostream& out) {
  Switches switches(args, {}, {}, kImportUsage);
  if (switches.Positional().size() != 1) throw Syntax(kImportUsage);
  std::filesystem::path file = FileArgument(switches.Positional()[0]);
  std::vector<RegFileEntry> entries;
  try {
    entries = ReadRegFile(ReadRegularFile(file, kMaxImportBytes));
  } catch (const FileError& error) {
    throw RegFailure{"Error opening the file " + std::string(error.what()) + "."};
  } catch (const RegFileError& error) {
    throw RegFailure{"The specified file is not a valid registry script (" + file.string() + ", " + error.what() +
                     "); nothing was imported."};
  }
  auto refuse = [&](const RegFileEntry& entry, const std::string& why) {
    return RegFailure{"The specified file is not a valid registry script (" + file.string() + ", line " +
                      std::to_string(entry.line) + ": " + why + "); nothing was imported."};
  };
  // Every key name is checked before anything changes.
  std::vector<KeyArg> keys;
  for (const auto& entry : entries) {
    KeyArg key;
    try {
      key = ParseKey(Utf16ToUtf8(entry.key));
    } catch (const RegFailure&) {
      throw refuse(entry, "Invalid key name " + Utf16ToUtf8(entry.key));
    }
    if (key.path.empty() && entry.action == RegFileEntry::Action::DeleteKey)
      throw refuse(entry, "Invalid key name " + Utf16ToUtf8(entry.key));
    for (std::size_t start = 0; !key.path.empty() && start <= key.path.size();) {
      std::size_t end = std::min(key.path.find(u'\\', start), key.path.size());
      if (end == start) throw refuse(entry, "Invalid key name " + Utf16ToUtf8(entry.key));
      start = end + 1;
    }
    if (key.Levels() > kMaxKeyLevels)
      throw refuse(entry, "a key deeper than " + std::to_string(kMaxKeyLevels) + " levels");
    keys.push_back(std::move(key));
  }
  // The whole file is one transaction of each registry database it changes, so that a failure
  // or a killed import leaves nothing of it.
  // They are begun in one order whatever the file's (the machine's database first, then the
  // user's hive, then other hives by name), so that two imports never wait on each other.
  struct Scope {
    int rank;
    std::u16string hive;  // below HKEY_USERS, upper-cased; empty for the other roots
    HKEY root;
  };
  std::vector<Scope> scopes;
  for (const KeyArg& key : keys) {
    Scope scope{key.root == HKEY_CURRENT_USER ? 1 : 0, {}, key.root};
    if (key.root == HKEY_USERS) {
      scope.hive = tlm::platform::Upcase(key.path.substr(0, key.path.find(u'\\')));
      if (!scope.hive.empty() && scope.hive != u".DEFAULT") scope.rank = 2;
    }
    bool known = false;
    for (const Scope& other : scopes) known = known || (other.root == scope.root && other.hive == scope.hive);
    if (!known) scopes.push_back(std::move(scope));
  }
  std::sort(scopes.begin(), scopes.end(),
            [](const Scope& a, const Scope& b) { return std::tie(a.rank, a.hive) < std::tie(b.rank, b.hive); });
  std::vector<std::unique_ptr<tlm::platform::RegistryTransaction>> transactions;
  for (const Scope& scope : scopes) {
    transactions.push_back(std::make_unique<tlm::platform::RegistryTransaction>(
        scope.root, scope.hive.empty() ? nullptr : scope.hive.c_str()));
    Check(transactions.back()->Status());
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const RegFileEntry& entry = entries[i];
    const KeyArg& key = keys[i];
    try {
      ApplyEntry(entry, key);
    } catch (const RegFailure& failure) {
      throw RegFailure{"Line " + std::to_string(entry.line) + " of " + file.string() + ": " + failure.message +
                       " Nothing was imported."};
    }
  }
  for (auto& transaction : transactions) Check(transaction->Commit());
  out << "The operation completed successfully.\n";
}

}  // namespace

int RunReg(const Args& args, std::ostream& out, std::ostream& err) {
  struct Operation {
    const char* name;
    void (*run)(const Args&, std::ostream&);
  };
  static const Operation kOperations[] = {
      {"query", Query}, {"add", Add}, {"delete", Delete}, {"export", Export}, {"import", Import}};
  constexpr std::string_view kUsage = "query|add|delete|export|import KEY|FILE [options] (reg OPERATION /? for more)";
  try {
    if (args.empty()) throw Syntax(kUsage);
    for (const Operation& operation : kOperations) {
      if (!tlm::platform::EqualsNoCase(Utf8ToUtf16(args[0]), Utf8ToUtf16(operation.name))) continue;
      operation.run(Args(args.begin() + 1, args.end()), out);
      return 0;
    }
    if (args[0] == "/?" || args[0] == "-?") throw UsageRequest{std::string(kUsage)};
    throw Syntax(kUsage);
  } catch (const UsageRequest& request) {
    out << "usage: tlmhost reg " << request.usage << "\n";
    return 0;
  } catch (const RegFailure& failure) {
    err << "ERROR: " << failure.message << "\n";
    return 1;
  }
}

}  // namespace tlm::host
