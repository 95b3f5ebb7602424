// XcvHandle: a transceive handle of a port monitor or one of its ports, opened with the right to
// administer the print server and closed with the object.
#pragma once

#include "CXString.h"
#include "tlmwin/spooler.h"
#include "tlmwin/types.h"

/// Opens ",XcvPort <port>" or ",XcvMonitor <monitor>" names; IsOpen tells whether it worked.
class XcvHandle {
 public:
  explicit XcvHandle(CXString const& xcvName) {
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
    if (!::OpenPrinterW(const_cast<LPWSTR>(static_cast<LPCWSTR>(xcvName)), &m_handle, &defaults)) m_handle = nullptr;
  }
  ~XcvHandle() {
    if (IsOpen()) ::ClosePrinter(m_handle);
  }
  XcvHandle(XcvHandle const&) = delete;
  XcvHandle& operator=(XcvHandle const&) = delete;

  bool IsOpen() const { return m_handle != nullptr && m_handle != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return m_handle; }

 private:
  HANDLE m_handle = nullptr;
};
