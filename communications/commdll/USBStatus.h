// USBStatus: the status interface of a USB printer port and the XML status exchange over its
// two pipes in the maker's packet format.
#pragma once

#include <cstdint>

#include "CXString.h"
#include "USBUtilities.h"
#include "UsbStatusPacket.h"

class USBStatus {
 public:
  USBStatus();
  ~USBStatus();
  // The pipes and the library belong to one object: a copy would close them twice.
  USBStatus(USBStatus const&) = delete;
  USBStatus& operator=(USBStatus const&) = delete;

  /// Opens the request and response pipes of the status interface of the USB printer on
  /// `portName` ("USB001"); a result code.
  std::uint32_t FindStatusEndPointFromPrinterPort(CXString portName);
  /// Sends the request and reads the response into `response` (converted from ANSI and
  /// terminated); `size` is the buffer's size in characters in, the response's length plus 1 out.
  std::uint32_t RequestXML(CXString request, WCHAR* response, DWORD* size);
  /// Sends the request and writes the response's payloads to a new file.
  std::uint32_t RequestXMLToFile(CXString request, CXString outputPath);

 private:
  std::uint32_t WriteRequest(HANDLE pipe, std::uint8_t const* bytes, std::size_t length, std::uint16_t messageType,
                             int spare);
  std::uint32_t ReadResponse(HANDLE pipe, usbstatus::PayloadSink const& sink, std::size_t maxPayload);
  /// The parent id prefix of the USBPRINT device on the port; 0 or a result code.
  std::uint32_t ParentPrefixOfPort(CXString const& portName, CXString& prefix);
  /// The search key of the USB device with that parent id prefix; empty when none has it.
  CXString SearchKeyOfParent(CXString const& prefix);
  void OpenPipes(CXString const& searchKey);
  std::uint32_t SendRequest(CXString const& request);

  HANDLE m_hRequestPipe;
  HANDLE m_hResponsePipe;
  HMODULE m_hSetupApi;
  SetupApiFunctions m_Functions;
};
