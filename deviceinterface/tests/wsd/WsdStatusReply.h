// Test helper: the answer of a device's WSD print service to GetPrinterElements for its status
// group: the device's clock and, when given, the maker's restrictions change counter.
#pragma once

#include <ctime>
#include <string>

namespace wsd_tests {

/// The reply with `counter` ("" for none) and the device's time `deviceTime`; "@MESSAGEID@" is
/// the canned endpoint's place for the request's MessageID.
inline std::string StatusReply(std::string const& counter, std::time_t deviceTime) {
  char stamp[32];
  std::tm parts{};
  gmtime_r(&deviceTime, &parts);
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &parts);
  std::string cpss = "http://www.talmo.com/schemas/2008/cpss";  // the built-in extension namespace
  return "<?xml version=\"1.0\"?><s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
         "xmlns:p=\"http://schemas.microsoft.com/windows/2006/08/wdp/print\" xmlns:c=\"" + cpss + "\">"
         "<s:Header><a:RelatesTo xmlns:a=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\">@MESSAGEID@"
         "</a:RelatesTo></s:Header><s:Body><p:GetPrinterElementsResponse><p:PrinterElements>"
         "<p:ElementData Name=\"p:PrinterStatus\" Valid=\"true\"><p:PrinterStatus><p:PrinterCurrentTime>" +
         std::string(stamp) + "</p:PrinterCurrentTime><p:PrinterState>Idle</p:PrinterState>" +
         (counter.empty() ? "" : "<c:contextBasedRestrictionsChangeCounter>" + counter +
                                     "</c:contextBasedRestrictionsChangeCounter>") +
         "</p:PrinterStatus></p:ElementData></p:PrinterElements></p:GetPrinterElementsResponse></s:Body>"
         "</s:Envelope>";
}

}  // namespace wsd_tests
