// What the spooler commands of tlmhost share: a printer handle owned for a scope, the failures
// they report, their options, and text conversions.
#pragma once

#include <cstring>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "Command.h"
#include "tlmwin/errors.h"
#include "tlmwin/spooler.h"
#include "tlmwin/unicode.h"

namespace tlm::host {

/// A failure of a spooler command: its message, the Windows error behind it (0 for none), and
/// what was wrong and what to do where the system's text for the error alone does not say it.
struct SpoolerFailure {
  std::string message;
  DWORD error = 0;
  std::string hint;
};

/// The hint of a failure whose call answered `error`.
struct ErrorHint {
  DWORD error;
  const char* hint;
};

/// The hint for a printer that OpenPrinterW and SetDefaultPrinterW do not know.
inline constexpr char kNoSuchPrinterHint[] = "No printer of that name is installed; `tlmhost printer list` lists them.";

/// A usage error of a spooler command (exit code 2): the usage, and what was wrong when more
/// can be said than the usage shows.
struct SpoolerUsage {
  std::string usage;
  std::string problem;
};

/// Throws a SpoolerFailure with the thread's last error, and the hint of `hints` given for it.
[[noreturn]] inline void FailWithLastError(const std::string& what, std::initializer_list<ErrorHint> hints = {}) {
  DWORD error = GetLastError();
  for (const ErrorHint& hint : hints)
    if (hint.error == error) throw SpoolerFailure{what, error, hint.hint};
  throw SpoolerFailure{what, error};
}

/// A printer (or transceive) handle, closed at the end of its scope.
class PrinterHandle {
 public:
  PrinterHandle(const std::u16string& name, ACCESS_MASK access) {
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
    if (OpenPrinterW(const_cast<LPWSTR>(name.c_str()), &handle_, access ? &defaults : nullptr)) return;
    if (name.empty()) FailWithLastError("cannot open the print server");
    if (name[0] == u',') FailWithLastError("cannot open '" + tlm::platform::Utf16ToUtf8(name) + "'");
    FailWithLastError("cannot open printer '" + tlm::platform::Utf16ToUtf8(name) + "'",
                      {{ERROR_INVALID_PRINTER_NAME, kNoSuchPrinterHint}});
  }
  ~PrinterHandle() { ClosePrinter(handle_); }
  PrinterHandle(const PrinterHandle&) = delete;
  PrinterHandle& operator=(const PrinterHandle&) = delete;
  HANDLE Get() const { return handle_; }

 private:
  HANDLE handle_ = nullptr;
};

inline std::u16string U16(const std::string& text) { return tlm::platform::Utf8ToUtf16(text); }
inline std::string U8(const char16_t* text) { return text ? tlm::platform::Utf16ToUtf8(text) : std::string(); }

/// The arguments of a command: positional ones in order, and "--name value" options, each
/// given at most once unless it is repeatable; after "--" every argument is positional.
struct Options {
  std::vector<std::string> positional;
  std::vector<std::pair<std::string, std::string>> options;

  /// Reads args[from...]; `known` are the options with a value, `repeatable` those that may
  /// come more than once, `switches` the options without a value (kept with an empty one).
  /// Throws a SpoolerUsage for an unknown, repeated or valueless option.
  Options(const Args& args, std::size_t from, std::initializer_list<const char*> known, const std::string& usage,
          std::initializer_list<const char*> repeatable = {}, std::initializer_list<const char*> switches = {}) {
    bool optionsEnded = false;
    for (std::size_t i = from; i < args.size(); ++i) {
      const std::string& arg = args[i];
      if (!optionsEnded && arg == "--") {
        optionsEnded = true;
        continue;
      }
      if (optionsEnded || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
        positional.push_back(arg);
        continue;
      }
      if (Contains(switches, arg)) {
        if (Has(arg)) throw SpoolerUsage{usage, arg + " is given twice"};
        options.emplace_back(arg, std::string());
        continue;
      }
      if (!Contains(known, arg)) throw SpoolerUsage{usage, "unknown option " + arg};
      if (i + 1 >= args.size()) throw SpoolerUsage{usage, arg + " needs a value"};
      if (Has(arg) && !Contains(repeatable, arg)) throw SpoolerUsage{usage, arg + " is given twice"};
      options.emplace_back(arg, args[++i]);
    }
  }
  bool Has(const std::string& name) const {
    for (const auto& option : options)
      if (option.first == name) return true;
    return false;
  }
  std::string Value(const std::string& name, const std::string& fallback = {}) const {
    for (const auto& [key, value] : options)
      if (key == name) return value;
    return fallback;
  }

 private:
  static bool Contains(std::initializer_list<const char*> list, const std::string& name) {
    for (const char* item : list)
      if (name == item) return true;
    return false;
  }
};

/// The arguments of a subcommand that has no options, with the first "--" after its name
/// dropped: "--" ends options in every command, so "delete -- -x" names "-x".
inline Args WithoutOptionsEnd(const Args& args) {
  Args rest;
  bool ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (!ended && i > 0 && args[i] == "--") {
      ended = true;
      continue;
    }
    rest.push_back(args[i]);
  }
  return rest;
}

/// Runs a spooler command body, turning its failures into messages and exit codes; first
/// undoes what a killed tlmhost left half-done.
int RunSpoolerCommand(const char* name, std::ostream& err, const std::function<int()>& body);

/// Reads an enumeration into a buffer through the size protocol; answers the entries' count.
template <class Call>
DWORD EnumerateAll(std::vector<BYTE>& buffer, Call call) {
  DWORD needed = 0, returned = 0;
  buffer.clear();
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (call(buffer.empty() ? nullptr : buffer.data(), static_cast<DWORD>(buffer.size()), &needed, &returned))
      return returned;
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return static_cast<DWORD>(-1);
    buffer.resize(needed);
  }
  return static_cast<DWORD>(-1);
}

/// The `Info` entries of an enumeration, read into `buffer` (which they point into); throws a
/// SpoolerFailure saying `what` when the call fails.
template <class Info, class Call>
std::span<const Info> ListAll(std::vector<BYTE>& buffer, const std::string& what, Call call) {
  DWORD count = EnumerateAll(buffer, call);
  if (count == static_cast<DWORD>(-1)) FailWithLastError(what);
  return {reinterpret_cast<const Info*>(buffer.data()), count};
}

/// Adds a standard TCP/IP port (raw protocol) through the port monitor's transceive call.
inline void AddTcpPort(const std::u16string& name, const std::u16string& host, DWORD portNumber) {
  if (name.size() >= MAX_PORTNAME_LEN || host.size() >= MAX_NETWORKNAME_LEN)
    throw SpoolerFailure{"cannot add port '" + U8(name.c_str()) + "': the port name or host is too long", 0};
  PORT_DATA_1 data{};
  std::memcpy(data.sztPortName, name.data(), name.size() * 2);
  std::memcpy(data.sztHostAddress, host.data(), host.size() * 2);
  data.dwVersion = 1;
  data.dwProtocol = PROTOCOL_RAWTCP_TYPE;
  data.cbSize = sizeof data;
  data.dwPortNumber = portNumber;
  PrinterHandle monitor(u",XcvMonitor Standard TCP/IP Port", SERVER_ACCESS_ADMINISTER);
  DWORD needed = 0, status = 0;
  if (!XcvDataW(monitor.Get(), u"AddPort", reinterpret_cast<BYTE*>(&data), sizeof data, nullptr, 0, &needed, &status))
    FailWithLastError("cannot add port '" + U8(name.c_str()) + "'");
  if (status != ERROR_SUCCESS) throw SpoolerFailure{"cannot add port '" + U8(name.c_str()) + "'", status};
}

/// True when the spooler has a driver of this name (compared without case).
inline bool DriverExists(const std::u16string& name) {
  std::vector<BYTE> buffer;
  auto drivers = ListAll<DRIVER_INFO_1W>(buffer, "cannot list the drivers",
      [](LPBYTE b, DWORD n, LPDWORD need, LPDWORD ret) {
    return EnumPrinterDriversW(nullptr, nullptr, 1, b, n, need, ret) != FALSE;
  });
  for (const auto& d : drivers)
    if (tlm::platform::EqualsNoCase(d.pName, name)) return true;
  return false;
}

/// Whether the spooler no longer has job `job` of the printer `printer` is open on: its driver
/// deleted it. Any other failure to read the job (a locked or closed spooler) is not that.
inline bool JobGone(HANDLE printer, DWORD job) {
  DWORD needed = 0;
  return !GetJobW(printer, job, 1, nullptr, 0, &needed) && GetLastError() == ERROR_INVALID_PARAMETER;
}

/// A job the printer's driver cancelled at its start (a fax without recipients, a refused account),
/// reported as the refusal it is, the way a document the driver refuses outright is.
[[noreturn]] inline void FailCancelledByDriver(const std::string& printer, DWORD job) {
  throw SpoolerFailure{"the driver of '" + printer + "' cancelled job " + std::to_string(job) +
                       ": The printer's driver refused the document."};
}

}  // namespace tlm::host
