// tlmhost printer: add, list and delete printers, and read and change their printer data.
#include <arpa/inet.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "Install.h"
#include "SpoolerClient.h"
#include "tlmwin/registry.h"

namespace tlm::host {
namespace {

constexpr char kUsage[] =
    "printer add NAME [--port PORT] [--driver DRIVER | --model MODEL] | list | delete NAME\n"
    "       tlmhost printer data get|delete PRINTER VALUE [--key KEY]\n"
    "       tlmhost printer data set PRINTER VALUE DATA [--type REG_SZ|REG_DWORD|REG_BINARY|REG_MULTI_SZ] [--key KEY]\n"
    "       tlmhost printer data list PRINTER [--key KEY]";
constexpr char16_t kDefaultDriver[] = u"Talmo Universal Driver";

// The arguments of a command: positional ones in order, and "--name value" options.
struct Parsed {
  std::vector<std::string> positional;
  std::vector<std::pair<std::string, std::string>> options;

  std::string Option(const std::string& name, const std::string& fallback = {}) const {
    for (const auto& [key, value] : options)
      if (key == name) return value;
    return fallback;
  }
};

Parsed Parse(const Args& args, std::size_t from, std::initializer_list<const char*> known) {
  Parsed parsed;
  for (std::size_t i = from; i < args.size(); ++i) {
    bool option = false;
    for (const char* name : known) {
      if (args[i] != name) continue;
      if (i + 1 >= args.size()) throw SpoolerUsage{kUsage};
      parsed.options.emplace_back(name, args[++i]);
      option = true;
    }
    if (!option) {
      if (args[i].rfind("--", 0) == 0) throw SpoolerUsage{kUsage};
      parsed.positional.push_back(args[i]);
    }
  }
  return parsed;
}

bool IsAddress(const std::string& text) {
  in_addr v4{};
  in6_addr v6{};
  return inet_pton(AF_INET, text.c_str(), &v4) == 1 || inet_pton(AF_INET6, text.c_str(), &v6) == 1;
}

bool IsHostName(const std::string& text) {
  if (text.empty() || text.size() > 48) return false;
  for (char c : text)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') return false;
  return true;
}

bool PortExists(const std::u16string& port) {
  std::vector<BYTE> buffer;
  auto ports = ListAll<PORT_INFO_1W>(buffer, "cannot list the ports", [](LPBYTE b, DWORD n, LPDWORD need, LPDWORD ret) {
    return EnumPortsW(nullptr, 1, b, n, need, ret) != FALSE;
  });
  for (const auto& p : ports)
    if (tlm::platform::EqualsNoCase(p.pName, port)) return true;
  return false;
}

// The port to print to: an existing port, or a new standard TCP/IP port "IP_<address>" for an
// address or host name, as the add-printer wizard makes one.
std::u16string PortFor(const std::string& given) {
  if (PortExists(U16(given))) return U16(given);
  if (!IsAddress(given) && !IsHostName(given)) throw SpoolerFailure{"unknown port '" + given + "'", ERROR_UNKNOWN_PORT};
  std::u16string name = U16("IP_" + given);
  if (PortExists(name)) return name;
  AddTcpPort(name, U16(given), 9100);
  return name;
}

// Adds the default driver as a record without files when it is missing.
void EnsureDefaultDriver() {
  std::u16string name = kDefaultDriver, driver = u"unidrv.dll", data = u"tlmuniv.gpd", config = u"unidrvui.dll";
  std::vector<BYTE> buffer;
  DWORD count = EnumerateAll(buffer, [](LPBYTE b, DWORD n, LPDWORD need, LPDWORD ret) {
    return EnumPrinterDriversW(nullptr, nullptr, 1, b, n, need, ret) != FALSE;
  });
  for (DWORD i = 0; i < count && count != static_cast<DWORD>(-1); ++i)
    if (tlm::platform::EqualsNoCase(reinterpret_cast<DRIVER_INFO_1W*>(buffer.data())[i].pName, name)) return;
  DRIVER_INFO_2W info{3, name.data(), nullptr, driver.data(), data.data(), config.data()};
  if (!AddPrinterDriverW(nullptr, 2, reinterpret_cast<LPBYTE>(&info))) FailWithLastError("cannot add the default driver");
}

int Add(const Args& args, std::ostream& out) {
  Parsed p = Parse(args, 1, {"--port", "--driver", "--model"});
  if (p.positional.size() != 1 || (!p.Option("--model").empty() && !p.Option("--driver").empty())) throw SpoolerUsage{kUsage};
  std::u16string name = U16(p.positional[0]);
  std::optional<InstalledModel> model;
  if (!p.Option("--model").empty()) {
    model = FindInstalledModel(p.Option("--model"));
    if (!model) throw SpoolerFailure{"no installed model '" + p.Option("--model") + "' (see tlmhost install)", ERROR_UNKNOWN_PRINTER_DRIVER};
  }
  std::u16string driver = model ? U16(model->model)
                          : p.Option("--driver").empty() ? std::u16string(kDefaultDriver) : U16(p.Option("--driver"));
  if (driver == kDefaultDriver) EnsureDefaultDriver();
  std::u16string port = PortFor(p.Option("--port", "LPT1:"));
  std::u16string processor = u"winprint", datatype = u"RAW";
  PRINTER_INFO_2W info{};
  info.pPrinterName = name.data();
  info.pPortName = port.data();
  info.pDriverName = driver.data();
  info.pPrintProcessor = processor.data();
  info.pDatatype = datatype.data();
  info.Attributes = PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_DO_COMPLETE_FIRST;
  info.Priority = 1;
  HANDLE printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  if (!printer) FailWithLastError("cannot add the printer '" + p.positional[0] + "'");
  ClosePrinter(printer);
  if (model) {
    // A printer whose model identity or product data cannot be set up is not left behind.
    try {
      WriteModelIdentity(name, *model);
      InitialiseProductData(name);
    } catch (...) {
      PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
      HANDLE added = nullptr;
      if (OpenPrinterW(name.data(), &added, &defaults)) {
        DeletePrinter(added);
        ClosePrinter(added);
      }
      throw;
    }
  }
  out << "added printer " << p.positional[0] << " on " << U8(port.c_str()) << " with " << U8(driver.c_str()) << "\n";
  return 0;
}

int List(std::ostream& out) {
  std::vector<BYTE> buffer;
  auto printers = ListAll<PRINTER_INFO_2W>(buffer, "cannot list the printers",
      [](LPBYTE b, DWORD n, LPDWORD need, LPDWORD ret) {
    return EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 2, b, n, need, ret) != FALSE;
  });
  WCHAR fallback[1] = {0};
  WCHAR name[512];
  DWORD size = 512;
  const WCHAR* defaultName = GetDefaultPrinterW(name, &size) ? name : fallback;
  for (const auto& p : printers) {
    out << U8(p.pPrinterName) << "\t" << U8(p.pPortName) << "\t" << U8(p.pDriverName)
        << (tlm::platform::EqualsNoCase(p.pPrinterName, defaultName) ? "\tdefault" : "") << "\n";
  }
  return 0;
}

int Delete(const Args& args, std::ostream& out) {
  if (args.size() != 2) throw SpoolerUsage{kUsage};
  PrinterHandle printer(U16(args[1]), PRINTER_ALL_ACCESS);
  if (!DeletePrinter(printer.Get())) FailWithLastError("cannot delete the printer '" + args[1] + "'");
  out << "deleted printer " << args[1] << "\n";
  return 0;
}

struct TypeName {
  const char* name;
  DWORD type;
};
constexpr TypeName kTypes[] = {{"REG_SZ", REG_SZ}, {"REG_DWORD", REG_DWORD}, {"REG_BINARY", REG_BINARY},
                               {"REG_MULTI_SZ", REG_MULTI_SZ}, {"REG_EXPAND_SZ", REG_EXPAND_SZ}, {"REG_QWORD", REG_QWORD},
                               {"REG_NONE", REG_NONE}};

std::string NameOfType(DWORD type) {
  for (const auto& t : kTypes)
    if (t.type == type) return t.name;
  return "type " + std::to_string(type);
}

std::vector<BYTE> TextBytes(const std::u16string& text) {
  const auto* bytes = reinterpret_cast<const BYTE*>(text.data());
  return std::vector<BYTE>(bytes, bytes + text.size() * 2);
}

// The bytes of DATA as TYPE: text with its terminator, a number, hex digits, or texts separated by "\0".
std::vector<BYTE> EncodeData(DWORD type, const std::string& data) {
  if (type == REG_SZ || type == REG_EXPAND_SZ) return TextBytes(U16(data) + u'\0');
  if (type == REG_DWORD) {
    char* end = nullptr;
    errno = 0;
    unsigned long long value = std::strtoull(data.c_str(), &end, 0);
    if (data.empty() || *end || errno || value > 0xFFFFFFFFull || data[0] == '-')
      throw SpoolerFailure{"'" + data + "' is not a 32-bit number", ERROR_INVALID_PARAMETER};
    DWORD v = static_cast<DWORD>(value);
    const auto* b = reinterpret_cast<const BYTE*>(&v);
    return std::vector<BYTE>(b, b + 4);
  }
  if (type == REG_BINARY) {
    if (data.size() % 2) throw SpoolerFailure{"binary data needs pairs of hex digits", ERROR_INVALID_PARAMETER};
    std::vector<BYTE> bytes;
    for (std::size_t i = 0; i < data.size(); i += 2) {
      if (!std::isxdigit(static_cast<unsigned char>(data[i])) || !std::isxdigit(static_cast<unsigned char>(data[i + 1])))
        throw SpoolerFailure{"'" + data + "' is not hex", ERROR_INVALID_PARAMETER};
      bytes.push_back(static_cast<BYTE>(std::stoi(data.substr(i, 2), nullptr, 16)));
    }
    return bytes;
  }
  if (type == REG_MULTI_SZ) {
    std::u16string image;
    std::size_t start = 0;
    while (start <= data.size()) {
      std::size_t sep = data.find("\\0", start);
      std::string item = data.substr(start, sep == std::string::npos ? std::string::npos : sep - start);
      if (!item.empty()) image += U16(item) + u'\0';
      if (sep == std::string::npos) break;
      start = sep + 2;
    }
    image += u'\0';
    return TextBytes(image);
  }
  throw SpoolerUsage{kUsage};
}

std::string DecodeData(DWORD type, const std::vector<BYTE>& data) {
  std::u16string text(data.size() / 2, u'\0');
  if (!text.empty()) std::memcpy(text.data(), data.data(), text.size() * 2);
  if (type == REG_SZ || type == REG_EXPAND_SZ) return tlm::platform::Utf16ToUtf8(text.substr(0, text.find(u'\0')));
  if (type == REG_DWORD && data.size() == 4) {
    DWORD v = 0;
    std::memcpy(&v, data.data(), 4);
    return std::to_string(v);
  }
  if (type == REG_MULTI_SZ) {
    std::string joined;
    std::size_t start = 0;
    while (start < text.size() && text[start]) {
      std::size_t end = text.find(u'\0', start);
      if (end == std::u16string::npos) end = text.size();
      if (!joined.empty()) joined += "\\0";
      joined += tlm::platform::Utf16ToUtf8(text.substr(start, end - start));
      start = end + 1;
    }
    return joined;
  }
  std::string hex;
  char digits[3];
  for (BYTE b : data) {
    std::snprintf(digits, sizeof digits, "%02X", b);
    hex += digits;
  }
  return hex;
}

int Data(const Args& args, std::ostream& out) {
  if (args.size() < 3) throw SpoolerUsage{kUsage};
  const std::string& op = args[1];
  Parsed p = Parse(args, 2, {"--type", "--key"});
  std::u16string key = U16(p.Option("--key", "PrinterDriverData"));
  if (op == "list") {
    if (p.positional.size() != 1) throw SpoolerUsage{kUsage};
    PrinterHandle printer(U16(p.positional[0]), PRINTER_ACCESS_USE);
    DWORD needed = 0, count = 0;
    DWORD status = EnumPrinterDataExW(printer.Get(), key.c_str(), nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed);
    for (int attempt = 0; status == ERROR_MORE_DATA && attempt < 5; ++attempt) {
      buffer.resize(needed);
      status = EnumPrinterDataExW(printer.Get(), key.c_str(), buffer.data(), needed, &needed, &count);
    }
    if (status != ERROR_SUCCESS) throw SpoolerFailure{"cannot list the values", status};
    for (DWORD i = 0; i < count; ++i) {
      const auto& v = reinterpret_cast<PRINTER_ENUM_VALUESW*>(buffer.data())[i];
      std::vector<BYTE> data(v.pData, v.pData + v.cbData);
      out << U8(v.pValueName) << "\t" << NameOfType(v.dwType) << "\t" << DecodeData(v.dwType, data) << "\n";
    }
    return 0;
  }
  if (op == "get") {
    if (p.positional.size() != 2) throw SpoolerUsage{kUsage};
    PrinterHandle printer(U16(p.positional[0]), PRINTER_ACCESS_USE);
    std::u16string value = U16(p.positional[1]);
    DWORD type = 0, needed = 0;
    std::vector<BYTE> data;
    DWORD status = GetPrinterDataExW(printer.Get(), key.c_str(), value.c_str(), &type, nullptr, 0, &needed);
    for (int attempt = 0; status == ERROR_MORE_DATA && attempt < 5; ++attempt) {
      data.resize(needed);
      status = GetPrinterDataExW(printer.Get(), key.c_str(), value.c_str(), &type, data.data(), needed, &needed);
    }
    if (status != ERROR_SUCCESS) throw SpoolerFailure{"cannot read '" + p.positional[1] + "'", status};
    data.resize(needed);
    out << DecodeData(type, data) << "\n";
    return 0;
  }
  if (op == "set") {
    if (p.positional.size() != 3) throw SpoolerUsage{kUsage};
    DWORD type = 0;
    bool known = false;
    for (const auto& t : kTypes)
      if (p.Option("--type", "REG_SZ") == t.name) {
        type = t.type;
        known = true;
      }
    if (!known || (type != REG_SZ && type != REG_DWORD && type != REG_BINARY && type != REG_MULTI_SZ))
      throw SpoolerUsage{kUsage};
    std::vector<BYTE> data = EncodeData(type, p.positional[2]);
    PrinterHandle printer(U16(p.positional[0]), PRINTER_ALL_ACCESS);
    std::u16string value = U16(p.positional[1]);
    DWORD status = SetPrinterDataExW(printer.Get(), key.c_str(), value.c_str(), type, data.data(),
                                     static_cast<DWORD>(data.size()));
    if (status != ERROR_SUCCESS) throw SpoolerFailure{"cannot write '" + p.positional[1] + "'", status};
    return 0;
  }
  if (op == "delete") {
    if (p.positional.size() != 2) throw SpoolerUsage{kUsage};
    PrinterHandle printer(U16(p.positional[0]), PRINTER_ALL_ACCESS);
    std::u16string value = U16(p.positional[1]);
    DWORD status = DeletePrinterDataExW(printer.Get(), key.c_str(), value.c_str());
    if (status != ERROR_SUCCESS) throw SpoolerFailure{"cannot delete '" + p.positional[1] + "'", status};
    return 0;
  }
  throw SpoolerUsage{kUsage};
}

}  // namespace

int RunPrinter(const Args& args, std::ostream& out, std::ostream& err) {
  return RunSpoolerCommand("printer", err, [&]() -> int {
    if (args.empty()) throw SpoolerUsage{kUsage};
    if (args[0] == "add") return Add(args, out);
    if (args[0] == "list" && args.size() == 1) return List(out);
    if (args[0] == "delete") return Delete(args, out);
    if (args[0] == "data") return Data(args, out);
    throw SpoolerUsage{kUsage};
  });
}

}  // namespace tlm::host
