// TalmoWsdRequest: asks a device's WSD print service for groups of printer elements
// (GetPrinterElements) in one SOAP 1.2 exchange over HTTP on port 3303.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "CXString.h"
#include "GetPrinterElementsResponse.h"
#include "tlmwin/types.h"

class TalmoWsdRequest {
 public:
  /// The groups of `groups` (numbers 1 to 5, in order) from the print service of `host` (127.0.0.1
  /// when empty); null when the exchange failed. A reply whose entries do not match the groups
  /// in number gives a response without group records.
  static std::unique_ptr<GetPrinterElementsResponse> GetPrinterElements(CXString const& host,
                                                                        std::vector<int> const& groups);
  static std::unique_ptr<GetPrinterElementsResponse> GetPrinterElements(CXString const& host, int group);
  /// The same, ended at once when `stopEvent` is signalled and after `timeLimit` milliseconds
  /// (0xFFFFFFFF: the platform's five-minute time-outs only), as XHttp's attempts are.
  static std::unique_ptr<GetPrinterElementsResponse> GetPrinterElements(CXString const& host,
                                                                        std::vector<int> const& groups,
                                                                        HANDLE stopEvent, DWORD timeLimit);

  /// The maker's extension namespace ("cpss"): HKLM\SOFTWARE\Talmo\utility\wsd "CpssNamespace",
  /// else the built-in address.
  static std::string CpssNamespace();

 private:
  TalmoWsdRequest(CXString const& host, HANDLE stopEvent, DWORD timeLimit);
  std::unique_ptr<GetPrinterElementsResponse> Run(std::vector<int> const& groups);

  CXString m_host;
  std::string m_endpoint;
  std::string m_messageId;
  HANDLE m_stopEvent;
  DWORD m_timeLimit;
};

/// A new random UUID's 36-character text into `buffer`: 0 on success, 128 when none can be made.
int wsd_GetaUuid(char* buffer, int length);
