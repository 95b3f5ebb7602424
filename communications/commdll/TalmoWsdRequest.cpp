// TalmoWsdRequest: the GetPrinterElements request of the WSD print service, a SOAP 1.2 envelope
// written with libxml2's writer and posted with libcurl (chunked, as devices expect), and its reply.
#include "TalmoWsdRequest.h"

#include <curl/curl.h>
#include <libxml/xmlwriter.h>

#include <cctype>
#include <chrono>
#include <cstring>

#include "DebuggerOutput.h"
#include "RegistryKey.h"
#include "WsdReplyParser.h"
#include "tlmwin/kernel.h"
#include "tlmwin/registry.h"
#include "tlmwin/rpc.h"
#include "tlmwin/unicode.h"
#include "tlmwin/winsocktypes.h"

namespace {

constexpr char kScheme[] = "http://";
constexpr char kPortAndPath[] = ":3303/PrinterService/";
constexpr USHORT kWsdPort = 3303;
constexpr char kFallbackHost[] = "127.0.0.1";
constexpr char kSoapNs[] = "http://www.w3.org/2003/05/soap-envelope";
constexpr char kAddressingNs[] = "http://schemas.xmlsoap.org/ws/2004/08/addressing";
constexpr char kPrintNs[] = "http://schemas.microsoft.com/windows/2006/08/wdp/print";
constexpr char kAction[] = "http://schemas.microsoft.com/windows/2006/08/wdp/print/GetPrinterElements";
constexpr char const* kElementNames[] = {"wprt:PrinterDescription", "wprt:PrinterStatus", "wprt:PrinterConfiguration",
                                         "wprt:PrinterCapabilities", "wprt:DefaultPrintTicket"};
constexpr char kDefaultCpssNs[] = "http://www.talmo.com/schemas/2008/cpss";
constexpr WCHAR kSettingsKey[] = u"SOFTWARE\\Talmo\\utility\\wsd";
// The platform's time-outs of an exchange, as XHttp's.
constexpr long kPlatformTimeoutMs = 300000;
constexpr int kPollMs = 20;

void Diagnostic(std::string const& text) {
  std::u16string wide = tlm::platform::Utf8ToUtf16(text + "\n");
  DebuggerOutput::Write(wide.c_str());
}

// A host text that can stand in a URL and an address element as it is.
bool PlainHost(std::string const& host) {
  for (char c : host)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || std::strchr(".-_:[]%", c))) return false;
  return true;
}

struct Exchange {
  std::string body;
  std::size_t sent = 0;
  std::string reply;
  bool tooLong = false;
};

size_t ReadBody(char* out, size_t size, size_t count, void* user) {
  auto& exchange = *static_cast<Exchange*>(user);
  std::size_t n = std::min(size * count, exchange.body.size() - exchange.sent);
  std::memcpy(out, exchange.body.data() + exchange.sent, n);
  exchange.sent += n;
  return n;
}

size_t WriteReply(char* data, size_t size, size_t count, void* user) {
  auto& exchange = *static_cast<Exchange*>(user);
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

}  // namespace

int wsd_GetaUuid(char* buffer, int length) {
  if (!buffer || length <= 0) return 128;
  UUID uuid{};
  RPC_STATUS status = UuidCreate(&uuid);
  if (status != RPC_S_OK && status != RPC_S_UUID_LOCAL_ONLY) return 128;
  RPC_CSTR text = nullptr;
  if (UuidToStringA(&uuid, &text) != RPC_S_OK || !text) return 128;
  std::size_t n = std::min<std::size_t>(std::strlen(reinterpret_cast<char*>(text)), static_cast<std::size_t>(length) - 1);
  std::memcpy(buffer, text, n);
  buffer[n] = 0;
  RpcStringFreeA(&text);
  return 0;
}

std::string TalmoWsdRequest::CpssNamespace() {
  try {
    RegistryKey hive(HKEY_LOCAL_MACHINE, false);
    if (auto key = RegistryKey::OpenRegistryKey(hive, CXString(kSettingsKey), KEY_READ)) {
      CXString value = key->GetStringValue(u"CpssNamespace", CXString());
      if (!value.IsBlank()) return tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(value));
    }
  } catch (std::exception const&) {
    // an unreadable setting leaves the built-in address
  }
  return kDefaultCpssNs;
}

TalmoWsdRequest::TalmoWsdRequest(CXString const& host, HANDLE stopEvent, DWORD timeLimit)
    : m_host(host), m_stopEvent(stopEvent), m_timeLimit(timeLimit) {
  std::string name = tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(host));
  if (name.empty()) name = kFallbackHost;
  if (name.find(':') != std::string::npos && name.front() != '[') name = "[" + name + "]";
  m_endpoint = kScheme + name + kPortAndPath;
  char uuid[52];
  if (wsd_GetaUuid(uuid, sizeof uuid) == 0) m_messageId = uuid;
  else Diagnostic("error getting message uuid");
}

std::unique_ptr<GetPrinterElementsResponse> TalmoWsdRequest::GetPrinterElements(CXString const& host, int group) {
  return GetPrinterElements(host, std::vector<int>{group});
}

std::unique_ptr<GetPrinterElementsResponse> TalmoWsdRequest::GetPrinterElements(CXString const& host,
                                                                                std::vector<int> const& groups) {
  return GetPrinterElements(host, groups, nullptr, 0xFFFFFFFF);
}

std::unique_ptr<GetPrinterElementsResponse> TalmoWsdRequest::GetPrinterElements(CXString const& host,
                                                                                std::vector<int> const& groups,
                                                                                HANDLE stopEvent, DWORD timeLimit) {
  if (stopEvent && WaitForSingleObject(stopEvent, 0) == WAIT_OBJECT_0) return nullptr;
  std::string name = tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(host));
  if (!PlainHost(name)) return nullptr;
  TalmoWsdRequest request(host, stopEvent, timeLimit);
  return request.Run(groups);
}

std::string TalmoWsdRequest::Envelope(std::vector<int> const& groups) const {
  std::string out;
  xmlBuffer* buffer = xmlBufferCreate();
  if (!buffer) return out;
  xmlTextWriter* writer = xmlNewTextWriterMemory(buffer, 0);
  if (!writer) {
    xmlBufferFree(buffer);
    return out;
  }
  auto x = [](char const* text) { return reinterpret_cast<xmlChar const*>(text); };
  std::string cpss = CpssNamespace();
  bool ok = xmlTextWriterStartDocument(writer, nullptr, "UTF-8", nullptr) >= 0;
  ok = ok && xmlTextWriterStartElementNS(writer, x("soap"), x("Envelope"), x(kSoapNs)) >= 0;
  ok = ok && xmlTextWriterWriteAttributeNS(writer, x("xmlns"), x("wsa"), nullptr, x(kAddressingNs)) >= 0;
  ok = ok && xmlTextWriterWriteAttributeNS(writer, x("xmlns"), x("wprt"), nullptr, x(kPrintNs)) >= 0;
  ok = ok && xmlTextWriterWriteAttributeNS(writer, x("xmlns"), x("cpss"), nullptr, x(cpss.c_str())) >= 0;
  if (!m_messageId.empty()) {
    ok = ok && xmlTextWriterStartElement(writer, x("soap:Header")) >= 0;
    ok = ok && xmlTextWriterWriteElement(writer, x("wsa:To"), x(m_endpoint.c_str())) >= 0;
    ok = ok && xmlTextWriterWriteElement(writer, x("wsa:Action"), x(kAction)) >= 0;
    ok = ok && xmlTextWriterWriteElement(writer, x("wsa:MessageID"), x(m_messageId.c_str())) >= 0;
    ok = ok && xmlTextWriterEndElement(writer) >= 0;
  }
  ok = ok && xmlTextWriterStartElement(writer, x("soap:Body")) >= 0;
  ok = ok && xmlTextWriterStartElement(writer, x("wprt:GetPrinterElementsRequest")) >= 0;
  ok = ok && xmlTextWriterStartElement(writer, x("wprt:RequestedElements")) >= 0;
  for (int group : groups) {
    if (group < 1 || group > 5) continue;  // names nothing
    ok = ok && xmlTextWriterWriteElement(writer, x("wprt:Name"), x(kElementNames[group - 1])) >= 0;
  }
  ok = ok && xmlTextWriterEndDocument(writer) >= 0;
  xmlFreeTextWriter(writer);  // flushes into the buffer
  if (ok) out.assign(reinterpret_cast<char const*>(xmlBufferContent(buffer)));
  xmlBufferFree(buffer);
  return out;
}

std::unique_ptr<GetPrinterElementsResponse> TalmoWsdRequest::Run(std::vector<int> const& groups) {
  Exchange exchange;
  exchange.body = Envelope(groups);
  if (exchange.body.empty()) return nullptr;

  // The endpoint keeps port 3303; the connection goes where the host profile's port map says.
  std::string url = m_endpoint;
  url.replace(url.rfind(":3303/"), 5, ":" + std::to_string(tlm::platform::MappedNetworkPort(kWsdPort)));
  CurlEasy easy;
  CurlMulti multi;
  if (!easy.easy || !multi.multi) return nullptr;
  std::string contentType = std::string("Content-Type: application/soap+xml; charset=utf-8; action=\"") + kAction + "\"";
  easy.headers = curl_slist_append(easy.headers, contentType.c_str());
  easy.headers = curl_slist_append(easy.headers, "Transfer-Encoding: chunked");
  easy.headers = curl_slist_append(easy.headers, "Expect:");
  CURL* e = easy.easy;
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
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
  if (m_timeLimit != 0xFFFFFFFF) curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(m_timeLimit));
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
    if (m_stopEvent && WaitForSingleObject(m_stopEvent, 0) == WAIT_OBJECT_0) {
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
    Diagnostic("SOAP error sending request");
    return nullptr;
  }
  WsdReplyParser parser(groups, CpssNamespace(), m_messageId);
  WsdReplyParser::Outcome outcome = parser.Parse(exchange.reply.data(), exchange.reply.size());
  if (outcome == WsdReplyParser::Outcome::Refused) {
    Diagnostic("WSD reply refused: its RelatesTo does not name the request's MessageID");
    return nullptr;
  }
  if (outcome == WsdReplyParser::Outcome::Fault) {
    Diagnostic("SOAP error sending request");
    Diagnostic(parser.Fault());
    return nullptr;
  }
  if (outcome != WsdReplyParser::Outcome::Response || status != 200) {
    Diagnostic("SOAP error sending request");
    return nullptr;
  }
  return parser.TakeResponse();
}
