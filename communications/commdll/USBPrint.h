// USBPrint: finding the USB printing interface of a printer and writing a file to it.
#pragma once

#include "CXString.h"
#include "USBUtilities.h"

class USBPrint : public USBUtilities {
 public:
  /// Chooses the first printing interface, or the first whose hardware id names the product
  /// id ("&Pid_<id>", without case); true when one was chosen.
  bool ConnectToPort(CXString productId);
  CXString GetInterfaceName() const { return m_InterfaceName; }
  /// Writes the whole file to the chosen interface: the bytes written, 0 when either cannot be opened.
  DWORD WriteFile(CXString filePath);

 private:
  CXString m_InterfaceName;
};
