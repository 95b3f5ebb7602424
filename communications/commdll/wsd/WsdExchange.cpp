// WsdExchange: the GetPrinterElements exchange of the WSD print service, a SOAP 1.2 envelope
// written with libxml2's writer and posted with libcurl (chunked, as devices expect), and its reply
// read; libtlmnetlink_wsd.so, opened by TalmoWsdRequest on the first request.
#include "WsdExchange.h"

#include <curl/curl.h>
#include <libxml/xmlwriter.h>

#include <algorithm>
#include <cstring>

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
// The platform's time-outs of an exchange, as XHttp's.
constexpr long kPlatformTimeoutMs = 300000;
constexpr int kPollMs = 20;

struct Transfer {
  std::string body;
  std::size_t sent = 0;
  std::string reply;
  bool tooLong = false;
};

size_t ReadBody(char* out, size_t size, size_t count, void* user) {
  auto& exchange = *static_cast<Transfer*>(user);
  std::size_t n = std::min(size * count, exchange.body.size() - exchange.sent);
  std::memcpy(out, exchange.body.data() + exchange.sent, n);
  exchange.sent += n;
  return n;
}

size_t WriteReply(char* data, size_t size, size_t count, void* user) {
  auto& exchange = *static_cast<Transfer*>(user);
  if (exchange.reply.size() + size * count > WsdReplyParser::kMaxReply) {
    exchange.tooLong = true;
    return 0;  // ends the transfer
  }
  exchange.reply.append(data, size * count);
  return size * count;
}

struct CurlEasy {
  CURL* easy = curl_easy_init();
  curl_slist* headers = nullptr;
  ~CurlEasy() {
    if (easy) curl_easy_cleanup(easy);
    curl_slist_free_all(headers);
  }
};

struct CurlMulti {
  CURLM* multi = curl_multi_init();
  ~CurlMulti() {
    if (multi) curl_multi_cleanup(multi);
  }
};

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
  Transfer exchange;
  exchange.body = Envelope(request);
  if (exchange.body.empty()) return nullptr;

  CurlEasy easy;
  CurlMulti multi;
  if (!easy.easy || !multi.multi) return nullptr;
  std::string contentType = std::string("Content-Type: application/soap+xml; charset=utf-8; action=\"") + kAction + "\"";
  easy.headers = curl_slist_append(easy.headers, contentType.c_str());
  easy.headers = curl_slist_append(easy.headers, "Transfer-Encoding: chunked");
  easy.headers = curl_slist_append(easy.headers, "Expect:");
  CURL* e = easy.easy;
  curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http");
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_PROXY, "");  // devices on the local network are reached directly
  curl_easy_setopt(e, CURLOPT_POST, 1L);
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, easy.headers);
  curl_easy_setopt(e, CURLOPT_READFUNCTION, ReadBody);
  curl_easy_setopt(e, CURLOPT_READDATA, &exchange);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, WriteReply);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &exchange);
  curl_easy_setopt(e, CURLOPT_USERAGENT, "Talmo WSD Client");
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, kPlatformTimeoutMs);
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, kPlatformTimeoutMs / 1000);
  if (request.timeLimit != 0xFFFFFFFF) curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeLimit));
  if (curl_multi_add_handle(multi.multi, e) != CURLM_OK) return nullptr;

  CURLcode result = CURLE_OK;
  bool stopped = false;
  for (;;) {
    int running = 0;
    curl_multi_perform(multi.multi, &running);
    int left = 0;
    bool done = false;
    while (CURLMsg* message = curl_multi_info_read(multi.multi, &left)) {
      if (message->msg == CURLMSG_DONE) {
        result = message->data.result;
        done = true;
      }
    }
    if (done || !running) break;
    if (request.stopEvent && WaitForSingleObject(request.stopEvent, 0) == WAIT_OBJECT_0) {
      stopped = true;
      break;
    }
    curl_multi_poll(multi.multi, nullptr, 0, kPollMs, nullptr);
  }
  curl_multi_remove_handle(multi.multi, e);
  if (stopped) return nullptr;
  long status = 0;
  curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
  if (result != CURLE_OK || exchange.tooLong) {
    WsdDiagnostic("SOAP error sending request");
    return nullptr;
  }
  WsdReplyParser parser(groups, request.cpss, request.messageId);
  WsdReplyParser::Outcome outcome = parser.Parse(exchange.reply.data(), exchange.reply.size());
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
