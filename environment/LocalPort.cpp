// LocalPort: testing for and adding ports of the local port monitor.
#include "LocalPort.h"

#include "TalmoUtilities.h"
#include "XcvHandle.h"

LocalPort::LocalPort() = default;

LocalPort::~LocalPort() = default;

bool LocalPort::OpenPort(CXString const& portName) {
  XcvHandle port(TalmoUtilities::SafeFormatString(u",XcvPort %s", static_cast<LPCWSTR>(portName)));
  return port.IsOpen();
}

bool LocalPort::AddLocalPort(CXString const& portName) {
  if (portName.IsEmpty()) return false;
  if (OpenPort(portName)) return true;
  XcvHandle monitor(CXString(u",XcvMonitor Local Port"));
  if (!monitor.IsOpen()) return false;
  DWORD needed = 0;
  DWORD status = 1;
  DWORD length = static_cast<DWORD>(portName.GetLength() + 1) * sizeof(WCHAR);
  if (!::XcvDataW(monitor.Get(), u"AddPort",
                  reinterpret_cast<PBYTE>(const_cast<LPWSTR>(static_cast<LPCWSTR>(portName))), length, nullptr, 0,
                  &needed, &status))
    return false;
  return status == 0;
}
