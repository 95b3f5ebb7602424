// WsdExchange: the GetPrinterElements exchange of the WSD print service, a SOAP 1.2 envelope
// written with libxml2's writer and posted over the platform's WinHTTP client (WsdPost), and its
// reply read; libtlmnetlink_wsd.so, opened by TalmoWsdRequest on the first request.
#include "WsdExchange.h"

#include <libxml/xmlwriter.h>

#include "WsdPost.h"
#include "WsdReplyParser.h"
#include "kernel/AreaModule.h"
#include "tlmwin/kernel.h"

namespace {

constexpr char kSoapNs[] = "http://www.w3.org/2003/05/soap-envelope";
constexpr char kAddressingNs[] = "http://schemas.xmlsoap.org/ws/2004/08/addressing";
constexpr char kPrintNs[] = "http://schemas.microsoft.com/windows/2006/08/wdp/print";
constexpr char kAction[] = "http://schemas.microsoft.com/windows/2006/08/wdp/print/GetPrinterElements";
constexpr char const* kElementNames[] = {"wprt:PrinterDescription", "wprt:PrinterStatus", "wprt:PrinterConfiguration",
                                         "wprt:PrinterCapabilities", "wprt:DefaultPrintTicket"};
constexpr WORD kWsdPort = 3303;
constexpr char kPath[] = "/PrinterService/";

// The SOAP 1.2 envelope of GetPrinterElements for the (*request.groups) asked.
std::string Envelope(WsdExchangeRequest const& request) {
  std::string out;
  xmlBuffer* buffer = xmlBufferCreate();
  if (!buffer) return out;
  xmlTextWriter* writer = xmlNewTextWriterMemory(buffer, 0);
  if (!writer) {
    xmlBufferFree(buffer);
    return out;
  }
  auto x = [](char const* text) { return reinterpret_cast<xmlChar const*>(text); };
  std::string cpss = request.cpss;
  bool ok = xmlTextWriterStartDocument(writer, nullptr, "UTF-8", nullptr) >= 0;
  ok = ok && xmlTextWriterStartElementNS(writer, x("soap"), x("Envelope"), x(kSoapNs)) >= 0;
  ok = ok && xmlTextWriterWriteAttributeNS(writer, x("xmlns"), x("wsa"), nullptr, x(kAddressingNs)) >= 0;
  ok = ok && xmlTextWriterWriteAttributeNS(writer, x("xmlns"), x("wprt"), nullptr, x(kPrintNs)) >= 0;
  ok = ok && xmlTextWriterWriteAttributeNS(writer, x("xmlns"), x("cpss"), nullptr, x(cpss.c_str())) >= 0;
  if (!request.messageId.empty()) {
    ok = ok && xmlTextWriterStartElement(writer, x("soap:Header")) >= 0;
    ok = ok && xmlTextWriterWriteElement(writer, x("wsa:To"), x(request.endpoint.c_str())) >= 0;
    ok = ok && xmlTextWriterWriteElement(writer, x("wsa:Action"), x(kAction)) >= 0;
    ok = ok && xmlTextWriterWriteElement(writer, x("wsa:MessageID"), x(request.messageId.c_str())) >= 0;
    ok = ok && xmlTextWriterEndElement(writer) >= 0;
  }
  ok = ok && xmlTextWriterStartElement(writer, x("soap:Body")) >= 0;
  ok = ok && xmlTextWriterStartElement(writer, x("wprt:GetPrinterElementsRequest")) >= 0;
  ok = ok && xmlTextWriterStartElement(writer, x("wprt:RequestedElements")) >= 0;
  for (int group : (*request.groups)) {
    if (group < 1 || group > 5) continue;  // names nothing
    ok = ok && xmlTextWriterWriteElement(writer, x("wprt:Name"), x(kElementNames[group - 1])) >= 0;
  }
  ok = ok && xmlTextWriterEndDocument(writer) >= 0;
  xmlFreeTextWriter(writer);  // flushes into the buffer
  if (ok) out.assign(reinterpret_cast<char const*>(xmlBufferContent(buffer)));
  xmlBufferFree(buffer);
  return out;
}

std::unique_ptr<GetPrinterElementsResponse> Exchange(WsdExchangeRequest const& request) {
  std::vector<int> const& groups = *request.groups;
  std::string envelope = Envelope(request);
  if (envelope.empty()) return nullptr;
  WsdPost::Target target{request.host,
                         kWsdPort,
                         kPath,
                         std::string("application/soap+xml; charset=utf-8; action=\"") + kAction + "\"",
                         request.stopEvent,
                         request.timeLimit,
                         WsdReplyParser::kMaxReply};
  long status = 0;
  std::string reply;
  if (!WsdPost::Exchange(target, envelope, status, reply)) {
    if (request.stopEvent && WaitForSingleObject(request.stopEvent, 0) == WAIT_OBJECT_0) return nullptr;
    WsdDiagnostic("SOAP error sending request");
    return nullptr;
  }
  WsdReplyParser parser(groups, request.cpss, request.messageId);
  WsdReplyParser::Outcome outcome = parser.Parse(reply.data(), reply.size());
  if (outcome == WsdReplyParser::Outcome::Refused) {
    WsdDiagnostic("WSD reply refused: its RelatesTo does not name the request's MessageID");
    return nullptr;
  }
  if (outcome == WsdReplyParser::Outcome::Fault) {
    WsdDiagnostic("SOAP error sending request");
    WsdDiagnostic(parser.Fault());
    return nullptr;
  }
  if (outcome != WsdReplyParser::Outcome::Response || status != 200) {
    WsdDiagnostic("SOAP error sending request");
    return nullptr;
  }
  return parser.TakeResponse();
}

constexpr WsdEntries kEntries{Exchange};

}  // namespace

TLM_AREA_ENTRY const void* TlmNetlinkWsdEntries() { return &kEntries; }
