// What the spooler commands of tlmhost share: a printer handle owned for a scope, the failure
// they report, and text conversions.
#pragma once

#include <cstring>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "Command.h"
#include "tlmwin/errors.h"
#include "tlmwin/spooler.h"
#include "tlmwin/unicode.h"

namespace tlm::host {

/// A failure of a spooler command: its message and the Windows error behind it (0 for none).
struct SpoolerFailure {
  std::string message;
  DWORD error = 0;
};

/// A usage error of a spooler command (exit code 2).
struct SpoolerUsage {
  std::string usage;
};

/// Throws a SpoolerFailure with the thread's last error.
[[noreturn]] inline void FailWithLastError(const std::string& what) { throw SpoolerFailure{what, GetLastError()}; }

/// A printer (or transceive) handle, closed at the end of its scope.
class PrinterHandle {
 public:
  PrinterHandle(const std::u16string& name, ACCESS_MASK access) {
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
    if (!OpenPrinterW(const_cast<LPWSTR>(name.c_str()), &handle_, access ? &defaults : nullptr))
      FailWithLastError("cannot open '" + tlm::platform::Utf16ToUtf8(name) + "'");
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

/// Runs a spooler command body, turning its failures into messages and exit codes.
template <class Body>
int RunSpoolerCommand(const char* name, std::ostream& err, Body&& body) {
  try {
    return body();
  } catch (const SpoolerUsage& usage) {
    err << "usage: tlmhost " << usage.usage << "\n";
    return 2;
  } catch (const SpoolerFailure& failure) {
    err << "tlmhost " << name << ": " << failure.message;
    if (failure.error) err << " (error " << failure.error << ")";
    err << "\n";
    return 1;
  }
}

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
    throw SpoolerFailure{"the port name or host is too long", ERROR_INVALID_PARAMETER};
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
    FailWithLastError("cannot reach the TCP/IP port monitor");
  if (status != ERROR_SUCCESS) throw SpoolerFailure{"cannot add the port " + U8(name.c_str()), status};
}

}  // namespace tlm::host
