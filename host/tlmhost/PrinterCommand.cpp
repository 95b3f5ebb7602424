// tlmhost printer: add, list and delete printers, read and change their printer data, and send
// their drivers printer events.
#include <arpa/inet.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <ostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ChangeJournal.h"
#include "DriverEvents.h"
#include "Install.h"
#include "ShownText.h"
#include "SpoolerClient.h"
#include "TypedValue.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/printoem.h"
#include "tlmwin/registry.h"

namespace tlm::host {
namespace {

constexpr char kUsage[] =
    "printer add NAME [--port PORT] [--driver DRIVER | --model MODEL] | list | delete NAME | default [NAME]\n"
    "       tlmhost printer data get|delete PRINTER VALUE [--key KEY]\n"
    "       tlmhost printer data set PRINTER VALUE DATA [--type TYPE] [--key KEY]\n"
    "       tlmhost printer data list PRINTER [--key KEY]\n"
    "       tlmhost printer event initialize|delete|cache-refresh|cache-delete|add-connection|delete-connection|"
    "attributes-changed|user-install PRINTER [--no-ui]";
constexpr char16_t kDefaultDriver[] = u"Talmo Universal Driver";
/// How deep below the users' folder a printer's data model adds folders (a user's application data).
constexpr int kUserFoldersDepth = 4;

// A printer name that the spooler, the port and share lists and the registry path can all hold,
// and a terminal shows as it is: not empty, no control character (C0, C1 or bidirectional), no
// comma (a list separator) and no backslash (a server or key separator).
bool IsValidPrinterName(const std::string& name) {
  if (name.empty() || HoldsControl(name)) return false;
  return name.find_first_of(",\\") == std::string::npos;
}

bool IsAddress(const std::string& text) {
  in_addr v4{};
  in6_addr v6{};
  return inet_pton(AF_INET, text.c_str(), &v4) == 1 || inet_pton(AF_INET6, text.c_str(), &v6) == 1;
}

// A host name as the TCP/IP port monitor can hold it: dot-separated labels of letters, digits
// and inner hyphens, the last not all digits (that would be a bad address), at most 48 characters.
bool IsHostName(const std::string& text) {
  if (text.empty() || text.size() >= MAX_NETWORKNAME_LEN) return false;
  std::size_t start = 0;
  bool lastAllDigits = false;
  while (start <= text.size()) {
    std::size_t end = text.find('.', start);
    if (end == std::string::npos) end = text.size();
    std::string_view label(text.data() + start, end - start);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
    lastAllDigits = true;
    for (char c : label) {
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
      lastAllDigits = lastAllDigits && std::isdigit(static_cast<unsigned char>(c));
    }
    start = end + 1;
  }
  return !lastAllDigits;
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

bool PrinterExists(const std::u16string& name) {
  HANDLE printer = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(name.c_str()), &printer, nullptr)) return false;
  ClosePrinter(printer);
  return true;
}

// The port to print to: an existing port, or a new standard TCP/IP port "IP_<address>" for an
// address or host name, as the add-printer wizard makes one (recorded in the journal first).
// The driver's installation state of a printer ("yes" once installed), empty when it wrote none.
constexpr char kInstalled[] = "yes";
std::string InstallationState(const std::u16string& name) {
  PrinterHandle printer(name, PRINTER_ACCESS_USE);
  WCHAR state[64] = {};
  DWORD type = 0, needed = 0;
  if (GetPrinterDataExW(printer.Get(), u"PrinterDriverData", u"xInstallCompleted", &type,
                        reinterpret_cast<LPBYTE>(state), sizeof state - sizeof(WCHAR), &needed) != ERROR_SUCCESS ||
      type != REG_SZ)
    return "";
  return U8(state);
}

std::u16string PortFor(const std::string& printer, const std::string& given, ChangeJournal& journal) {
  if (PortExists(U16(given))) return U16(given);
  if (!IsAddress(given) && !IsHostName(given))
    throw SpoolerFailure{"cannot add printer '" + printer + "': '" + given + "' is no port, host name or address", 0};
  std::u16string name = U16("IP_" + given);
  if (PortExists(name)) return name;
  journal.Record(ChangeJournal::Kind::Port, "IP_" + given);
  AddTcpPort(name, U16(given), 9100);
  return name;
}

// Adds the default driver as a record without files when it is missing.
void EnsureDefaultDriver(ChangeJournal& journal) {
  std::u16string name = kDefaultDriver, driver = u"unidrv.dll", data = u"tlmuniv.gpd", config = u"unidrvui.dll";
  if (DriverExists(name)) return;
  journal.Record(ChangeJournal::Kind::Driver, U8(name.c_str()));
  DRIVER_INFO_2W info{3, name.data(), nullptr, driver.data(), data.data(), config.data()};
  if (!AddPrinterDriverW(nullptr, 2, reinterpret_cast<LPBYTE>(&info))) FailWithLastError("cannot add the default driver");
}

// An option that must not be empty when it is given.
void RequireValue(const Options& options, const char* name, const char* what) {
  if (options.Has(name) && options.Value(name).empty())
    throw SpoolerUsage{kUsage, std::string(name) + " needs " + what};
}

int Add(const Args& args, std::ostream& out) {
  Options p(args, 1, {"--port", "--driver", "--model"}, kUsage);
  if (p.positional.size() != 1) throw SpoolerUsage{kUsage, "printer add takes one printer name"};
  RequireValue(p, "--driver", "a driver name");
  RequireValue(p, "--model", "a model name");
  RequireValue(p, "--port", "a port, host name or address");
  if (p.Has("--model") && p.Has("--driver")) throw SpoolerUsage{kUsage, "--driver and --model exclude each other"};
  const std::string& given = p.positional[0];
  if (!IsValidPrinterName(given))
    throw SpoolerFailure{"cannot add printer: a printer name may not be empty or hold a control or invisible format character, a comma or "
                         "a backslash", 0};
  std::u16string name = U16(given);
  std::optional<InstalledModel> model;
  if (p.Has("--model")) {
    model = FindInstalledModel(p.Value("--model"));
    if (!model)
      throw SpoolerFailure{"cannot add printer '" + given + "': no installed model '" + p.Value("--model") +
                           "' (see tlmhost install)", 0};
  }
  std::u16string driver = model ? U16(model->model) : U16(p.Value("--driver", U8(kDefaultDriver)));

  // Every step that adds something is journalled, so that a failure or a kill undoes them all.
  ChangeJournal journal;
  if (PrinterExists(name)) throw SpoolerFailure{"cannot add printer '" + given + "'", ERROR_PRINTER_ALREADY_EXISTS};
  if (driver == kDefaultDriver) EnsureDefaultDriver(journal);
  std::u16string port = PortFor(given, p.Value("--port", "LPT1:"), journal);
  std::u16string processor = u"winprint", datatype = u"RAW";
  PRINTER_INFO_2W info{};
  info.pPrinterName = name.data();
  info.pPortName = port.data();
  info.pDriverName = driver.data();
  info.pPrintProcessor = processor.data();
  info.pDatatype = datatype.data();
  info.Attributes = PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_DO_COMPLETE_FIRST;
  info.Priority = 1;
  if (model) {
    // Building the printer's data model makes the user's application-data folders and the lock
    // files of named mutexes, and so may the driver's events when the printer is taken away
    // again: undone after the printer, a failed or killed add leaves none of them.
    const std::filesystem::path root = tlm::platform::SystemRoot::Path();
    const std::filesystem::path locks = root / "locks";
    std::error_code error;
    if (!std::filesystem::is_directory(locks, error)) {
      // Made here, after it is recorded, so that undoing empties it and then removes it.
      journal.Record(ChangeJournal::Kind::File, locks.string());
      std::filesystem::create_directory(locks, error);
    }
    journal.RecordFolder(locks, 0);
    journal.RecordFolder(root / "c" / "Users", kUserFoldersDepth);
  }
  journal.Record(ChangeJournal::Kind::Printer, given);
  HANDLE printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  if (!printer) {
    DWORD error = GetLastError();
    journal.Drop();  // nothing was added: a printer of that name may be another's
    // The name's characters were checked above: the spooler refuses only its length then.
    throw SpoolerFailure{"cannot add printer '" + given + "'", error,
                         error == ERROR_INVALID_PRINTER_NAME ? "A printer name has at most 220 characters." : ""};
  }
  ClosePrinter(printer);
  if (model) {
    // Unpacking the product data adds folders and files to the driver folder, and sealing its
    // secrets may make a key file through a temporary: a failed or killed add leaves none of them.
    journal.RecordFolder(DriverFoldersRoot(), kDriverFoldersDepth);
    const std::filesystem::path root = tlm::platform::SystemRoot::Path();

    const std::string pid = std::to_string(getpid());
    journal.RecordTemporaries(root / "protect", "machine.key.tmp." + pid + ".");
    journal.RecordTemporaries(root / "users" / ("S-1-22-1-" + std::to_string(geteuid())), "protect.key.tmp." + pid + ".");
    WriteModelIdentity(name, *model);
    InitialiseProductData(name);
    // The driver answers the event even when its installation stopped half-way (its workflow
    // library would not load): such a printer cannot print, and is not added.
    std::string const state = InstallationState(name);
    if (state != kInstalled)
      throw SpoolerFailure{"cannot add printer '" + given + "': the driver's installation stopped at \"" + state +
                           "\" (its workflow library may not load)", 0};
  }
  journal.Commit();
  out << "added printer " << given << " on " << U8(port.c_str()) << " with " << U8(driver.c_str()) << "\n";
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
    out << ShownText(U8(p.pPrinterName)) << "\t" << ShownText(U8(p.pPortName)) << "\t" << ShownText(U8(p.pDriverName))
        << (tlm::platform::EqualsNoCase(p.pPrinterName, defaultName) ? "\tdefault" : "") << "\n";
  }
  return 0;
}

int Delete(const Args& args, std::ostream& out) {
  if (args.size() != 2) throw SpoolerUsage{kUsage};
  PrinterHandle printer(U16(args[1]), PRINTER_ALL_ACCESS);
  if (!DeletePrinter(printer.Get())) FailWithLastError("cannot delete printer '" + args[1] + "'");
  out << "deleted printer " << ShownText(args[1], false) << "\n";
  return 0;
}

// Sets the user's default printer, or shows it.
int Default(const Args& args, std::ostream& out) {
  if (args.size() > 2) throw SpoolerUsage{kUsage};
  if (args.size() == 2) {
    if (args[1].empty()) throw SpoolerFailure{"cannot make a printer the default: the printer name is empty", 0};
    std::u16string name = U16(args[1]);
    if (!SetDefaultPrinterW(name.c_str()))
      FailWithLastError("cannot make printer '" + args[1] + "' the default",
                        {{ERROR_INVALID_PRINTER_NAME, kNoSuchPrinterHint}});
    out << "default printer " << ShownText(args[1], false) << "\n";
    return 0;
  }
  std::vector<WCHAR> name(256);
  for (int attempt = 0; attempt < 5; ++attempt) {
    auto size = static_cast<DWORD>(name.size());
    if (GetDefaultPrinterW(name.data(), &size)) {
      out << ShownText(U8(name.data()), false) << "\n";
      return 0;
    }
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) break;
    name.resize(size);
  }
  if (GetLastError() == ERROR_FILE_NOT_FOUND) throw SpoolerFailure{"there is no default printer", 0};
  FailWithLastError("cannot read the default printer");
}

// DATA as `get` and `list` show it: numbers in decimal, texts with their controls escaped as reg
// query shows them, REG_MULTI_SZ with "\0" between its texts, anything else as hex digits.
std::string DecodeData(DWORD type, const std::vector<BYTE>& data) {
  std::u16string text(data.size() / 2, u'\0');
  if (!text.empty()) std::memcpy(text.data(), data.data(), text.size() * 2);
  if (type == REG_SZ || type == REG_EXPAND_SZ || type == REG_LINK)
    return ShownText(tlm::platform::Utf16ToUtf8(text.substr(0, text.find(u'\0'))), false);
  if ((type == REG_DWORD && data.size() == 4) || (type == REG_QWORD && data.size() == 8)) {
    std::uint64_t number = 0;
    for (std::size_t i = data.size(); i-- > 0;) number = (number << 8) | data[i];
    return std::to_string(number);
  }
  if (type == REG_DWORD_BIG_ENDIAN && data.size() == 4)
    return std::to_string((DWORD{data[0]} << 24) | (DWORD{data[1]} << 16) | (DWORD{data[2]} << 8) | data[3]);
  if (type == REG_MULTI_SZ) {
    std::string joined;
    std::size_t start = 0;
    while (start < text.size() && text[start]) {
      std::size_t end = text.find(u'\0', start);
      if (end == std::u16string::npos) end = text.size();
      if (!joined.empty()) joined += "\\0";
      joined += ShownText(tlm::platform::Utf16ToUtf8(text.substr(start, end - start)), false);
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
  Options p(args, 2, {"--type", "--key"}, kUsage);
  std::u16string key = U16(p.Value("--key", "PrinterDriverData"));
  if (op == "list") {
    if (p.positional.size() != 1 || p.Has("--type")) throw SpoolerUsage{kUsage};
    PrinterHandle printer(U16(p.positional[0]), PRINTER_ACCESS_USE);
    DWORD needed = 0, count = 0;
    DWORD status = EnumPrinterDataExW(printer.Get(), key.c_str(), nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed);
    for (int attempt = 0; status == ERROR_MORE_DATA && attempt < 5; ++attempt) {
      buffer.resize(needed);
      status = EnumPrinterDataExW(printer.Get(), key.c_str(), buffer.data(), needed, &needed, &count);
    }
    if (status != ERROR_SUCCESS)
      throw SpoolerFailure{"cannot list the printer data of '" + p.positional[0] + "'", status};
    for (DWORD i = 0; i < count; ++i) {
      const auto& v = reinterpret_cast<PRINTER_ENUM_VALUESW*>(buffer.data())[i];
      std::vector<BYTE> data(v.pData, v.pData + v.cbData);
      out << ShownText(U8(v.pValueName)) << "\t" << RegistryTypeName(v.dwType) << "\t" << DecodeData(v.dwType, data)
          << "\n";
    }
    return 0;
  }
  if (op == "get") {
    if (p.positional.size() != 2 || p.Has("--type")) throw SpoolerUsage{kUsage};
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
    std::string typeName = p.Value("--type", "REG_SZ");
    auto type = RegistryTypeByName(typeName);
    if (!type) throw SpoolerUsage{kUsage, "unknown type '" + typeName + "'"};
    // A value's name is a record of the listing: no control may split or hide it.
    if (HoldsControl(p.positional[1]) || HoldsControl(p.Value("--key")))
      throw SpoolerFailure{"cannot write printer data: a value or key name may not hold a control or invisible format character", 0};
    std::vector<BYTE> data;
    try {
      data = ParseTypedValue(*type, p.positional[2]);
    } catch (const InvalidValue& invalid) {
      throw SpoolerFailure{"cannot write '" + p.positional[1] + "': " + invalid.what(), 0};
    }
    PrinterHandle printer(U16(p.positional[0]), PRINTER_ALL_ACCESS);
    std::u16string value = U16(p.positional[1]);
    DWORD status = SetPrinterDataExW(printer.Get(), key.c_str(), value.c_str(), *type, data.data(),
                                     static_cast<DWORD>(data.size()));
    if (status != ERROR_SUCCESS) throw SpoolerFailure{"cannot write '" + p.positional[1] + "'", status};
    return 0;
  }
  if (op == "delete") {
    if (p.positional.size() != 2 || p.Has("--type")) throw SpoolerUsage{kUsage};
    PrinterHandle printer(U16(p.positional[0]), PRINTER_ALL_ACCESS);
    std::u16string value = U16(p.positional[1]);
    DWORD status = DeletePrinterDataExW(printer.Get(), key.c_str(), value.c_str());
    if (status != ERROR_SUCCESS) throw SpoolerFailure{"cannot delete '" + p.positional[1] + "'", status};
    return 0;
  }
  throw SpoolerUsage{kUsage};
}

// The printer events by the names the command takes them.
struct NamedEvent {
  const char* name;
  int event;
};
constexpr NamedEvent kEvents[] = {
    {"add-connection", PRINTER_EVENT_ADD_CONNECTION}, {"delete-connection", PRINTER_EVENT_DELETE_CONNECTION},
    {"initialize", PRINTER_EVENT_INITIALIZE},         {"delete", PRINTER_EVENT_DELETE},
    {"cache-refresh", PRINTER_EVENT_CACHE_REFRESH},   {"cache-delete", PRINTER_EVENT_CACHE_DELETE},
    {"attributes-changed", PRINTER_EVENT_ATTRIBUTES_CHANGED},
    // The driver's own event of a user's install of the printer, sent as the printing system's are.
    {"user-install", 10504},
};

// "printer event EVENT PRINTER [--no-ui]": one printer event sent to the printer's driver.
int Event(const Args& args, std::ostream& out) {
  // --no-ui is a switch without a value: taken out before the options are read.
  Args rest;
  bool noUi = false;
  bool ended = false;
  for (const std::string& arg : args) {
    ended = ended || arg == "--";
    if (!ended && arg == "--no-ui") {
      if (noUi) throw SpoolerUsage{kUsage, "--no-ui is given twice"};
      noUi = true;
    } else {
      rest.push_back(arg);
    }
  }
  Options p(rest, 1, {}, kUsage);
  if (p.positional.size() != 2) throw SpoolerUsage{kUsage, "printer event takes an event and a printer name"};
  const NamedEvent* chosen = nullptr;
  for (const NamedEvent& e : kEvents)
    if (p.positional[0] == e.name) chosen = &e;
  if (!chosen) throw SpoolerUsage{kUsage, "unknown printer event '" + ShownText(p.positional[0], false) + "'"};
  SendPrinterEvent(U16(p.positional[1]), chosen->event, noUi ? PRINTER_EVENT_FLAG_NO_UI : 0);
  out << "sent " << chosen->name << " to printer " << ShownText(p.positional[1], false) << "\n";
  return 0;
}

// "printer add --help", "printer list -h", "printer data --help", "printer data set --help":
// a request for the usage right after a subcommand.
bool AsksForHelp(const Args& args) {
  auto isHelp = [&](std::size_t i) { return i < args.size() && (args[i] == "--help" || args[i] == "-h"); };
  return isHelp(1) || (args[0] == "data" && isHelp(2));
}

}  // namespace

int RunPrinter(const Args& args, std::ostream& out, std::ostream& err) {
  return RunSpoolerCommand("printer", err, [&]() -> int {
    if (args.empty()) throw SpoolerUsage{kUsage};
    if (AsksForHelp(args)) {
      out << "usage: tlmhost " << kUsage << "\n";
      return 0;
    }
    if (args[0] == "add") return Add(args, out);
    if (args[0] == "list" && args.size() == 1) return List(out);
    if (args[0] == "delete") return Delete(WithoutOptionsEnd(args), out);
    if (args[0] == "default") return Default(WithoutOptionsEnd(args), out);
    if (args[0] == "data") return Data(args, out);
    if (args[0] == "event") return Event(args, out);
    throw SpoolerUsage{kUsage};
  });
}

}  // namespace tlm::host
