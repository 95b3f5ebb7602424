// WsdReplyParser: the reply to GetPrinterElements read with libxml2 (no network, no entity
// substitution, no DTD) into plain group records.
#include "WsdReplyParser.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "tlmwin/unicode.h"

namespace {

constexpr char kSoapNs[] = "http://www.w3.org/2003/05/soap-envelope";
constexpr char kPrintNs[] = "http://schemas.microsoft.com/windows/2006/08/wdp/print";
constexpr char kAddressingNs[] = "http://schemas.xmlsoap.org/ws/2004/08/addressing";

bool Is(xmlNode const* node, char const* ns, char const* local) {
  return node && node->type == XML_ELEMENT_NODE && node->ns && node->ns->href &&
         std::strcmp(reinterpret_cast<char const*>(node->ns->href), ns) == 0 &&
         std::strcmp(reinterpret_cast<char const*>(node->name), local) == 0;
}

xmlNode* Child(xmlNode const* parent, char const* ns, char const* local) {
  if (!parent) return nullptr;
  for (xmlNode* child = parent->children; child; child = child->next)
    if (Is(child, ns, local)) return child;
  return nullptr;
}

std::string Text(xmlNode const* node) {
  if (!node) return {};
  xmlChar* content = xmlNodeGetContent(node);
  std::string text = content ? reinterpret_cast<char const*>(content) : "";
  xmlFree(content);
  std::size_t first = text.find_first_not_of(" \t\r\n");
  std::size_t last = text.find_last_not_of(" \t\r\n");
  return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

CXString Wide(std::string const& text) { return CXString(tlm::platform::Utf8ToUtf16(text).c_str()); }

bool Boolean(std::string const& text) { return text == "true" || text == "1"; }

// A 32-bit number of the reply; 0 for anything else.
int Number(std::string const& text) {
  if (text.empty()) return 0;
  errno = 0;
  char* end = nullptr;
  long value = std::strtol(text.c_str(), &end, 10);
  if (*end || errno == ERANGE || value < INT_MIN || value > INT_MAX) return 0;
  return static_cast<int>(value);
}

// An xs:dateTime as seconds of the calendar time (UTC); 0 when it cannot be read.
std::int64_t DateTime(std::string const& text) {
  int year, month, day, hour, minute, second, used = 0;
  if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &year, &month, &day, &hour, &minute, &second, &used) != 6)
    return 0;
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 24 || minute > 59 || second > 60 || year < 1970)
    return 0;
  char const* rest = text.c_str() + used;
  if (*rest == '.')
    for (++rest; *rest >= '0' && *rest <= '9'; ++rest) {}
  long offset = 0;
  if ((*rest == '+' || *rest == '-') && std::strlen(rest) == 6 && rest[3] == ':') {
    int h = std::atoi(rest + 1), m = std::atoi(rest + 4);
    offset = (h * 3600L + m * 60L) * (*rest == '-' ? -1 : 1);
  } else if (*rest && std::strcmp(rest, "Z") != 0) {
    return 0;
  }
  std::tm broken{};
  broken.tm_year = year - 1900;
  broken.tm_mon = month - 1;
  broken.tm_mday = day;
  broken.tm_hour = hour;
  broken.tm_min = minute;
  broken.tm_sec = second;
  return static_cast<std::int64_t>(timegm(&broken)) - offset;
}

// The extension content of `element`: its child elements of other namespaces, as XML, and
// the extension attributes as name="value" pairs. `skip` names a child kept elsewhere.
void Extensions(xmlNode* element, CXString& any, CXString& anyAttribute) {
  std::string content;
  xmlBuffer* buffer = xmlBufferCreate();
  for (xmlNode* child = element->children; child && buffer; child = child->next) {
    if (child->type != XML_ELEMENT_NODE) continue;
    if (child->ns && child->ns->href && std::strcmp(reinterpret_cast<char const*>(child->ns->href), kPrintNs) == 0)
      continue;
    xmlBufferEmpty(buffer);
    if (xmlNodeDump(buffer, element->doc, child, 0, 0) > 0)
      content.append(reinterpret_cast<char const*>(xmlBufferContent(buffer)));
  }
  if (buffer) xmlBufferFree(buffer);
  std::string attributes;
  for (xmlAttr* attribute = element->properties; attribute; attribute = attribute->next) {
    xmlChar* value = xmlNodeGetContent(reinterpret_cast<xmlNode*>(attribute));
    if (!attributes.empty()) attributes += ' ';
    attributes += std::string(reinterpret_cast<char const*>(attribute->name)) + "=\"" +
                  (value ? reinterpret_cast<char const*>(value) : "") + "\"";
    xmlFree(value);
  }
  any = Wide(content);
  anyAttribute = Wide(attributes);
}

std::string Value(xmlNode* parent, char const* local) { return Text(Child(parent, kPrintNs, local)); }

// One XML document, freed with its owner.
struct Document {
  explicit Document(xmlDoc* d) : doc(d) {}
  ~Document() {
    if (doc) xmlFreeDoc(doc);
  }
  Document(Document const&) = delete;
  Document& operator=(Document const&) = delete;
  xmlDoc* doc;
};

}  // namespace

WsdReplyParser::WsdReplyParser(std::vector<int> groups, std::string cpssNamespace, std::string messageId)
    : m_groups(std::move(groups)), m_cpss(std::move(cpssNamespace)), m_messageId(std::move(messageId)) {}

WsdReplyParser::Outcome WsdReplyParser::Parse(char const* bytes, std::size_t length) {
  m_response.reset();
  m_fault.clear();
  if (!bytes || length == 0 || length > kMaxReply) return Outcome::Invalid;
  std::string_view text(bytes, length);
  if (text.find("<!DOCTYPE") != std::string_view::npos) return Outcome::Invalid;  // SOAP carries none
  Document document(xmlReadMemory(bytes, static_cast<int>(length), nullptr, nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
  if (!document.doc || document.doc->intSubset || document.doc->extSubset) return Outcome::Invalid;
  xmlNode* envelope = xmlDocGetRootElement(document.doc);
  if (!Is(envelope, kSoapNs, "Envelope")) return Outcome::Invalid;
  xmlNode* body = Child(envelope, kSoapNs, "Body");
  if (!body) return Outcome::Invalid;
  // A reply, fault or answer, is this request's only when it says so: a late reply to an earlier
  // request, or one meant for another client, is not taken.
  if (!m_messageId.empty() &&
      Text(Child(Child(envelope, kSoapNs, "Header"), kAddressingNs, "RelatesTo")) != m_messageId)
    return Outcome::Refused;
  if (xmlNode* fault = Child(body, kSoapNs, "Fault")) {
    std::string code = Text(Child(Child(fault, kSoapNs, "Code"), kSoapNs, "Value"));
    std::string reason = Text(Child(Child(fault, kSoapNs, "Reason"), kSoapNs, "Text"));
    m_fault = code + (reason.empty() ? "" : ": " + reason);
    return Outcome::Fault;
  }
  xmlNode* reply = Child(body, kPrintNs, "GetPrinterElementsResponse");
  if (!reply) return Outcome::Invalid;
  m_response = std::make_unique<GetPrinterElementsResponse>();
  xmlNode* elements = Child(reply, kPrintNs, "PrinterElements");
  std::vector<xmlNode*> entries;
  for (xmlNode* child = elements ? elements->children : nullptr; child; child = child->next)
    if (Is(child, kPrintNs, "ElementData")) entries.push_back(child);
  if (entries.size() != m_groups.size()) return Outcome::Response;  // answered, but not what was asked

  for (std::size_t i = 0; i < entries.size(); ++i) {
    xmlChar* valid = xmlGetProp(entries[i], reinterpret_cast<xmlChar const*>("Valid"));
    bool taken = valid && Boolean(reinterpret_cast<char const*>(valid));
    xmlFree(valid);
    if (!taken) continue;
    switch (m_groups[i]) {
      case GetPrinterElementsResponse::PrinterDescription:
        if (xmlNode* element = Child(entries[i], kPrintNs, "PrinterDescription")) {
          auto data = std::make_unique<PrinterDescriptionGroupData>();
          data->m_colorSupported = Boolean(Value(element, "ColorSupported"));
          data->m_deviceId = Wide(Value(element, "DeviceId"));
          data->m_multipleDocumentJobsSupported = Boolean(Value(element, "MultipleDocumentJobsSupported"));
          data->m_pagesPerMinute = Number(Value(element, "PagesPerMinute"));
          data->m_pagesPerMinuteColor = Number(Value(element, "PagesPerMinuteColor"));
          data->m_printerName = Wide(Value(element, "PrinterName"));
          data->m_printerInfo = Wide(Value(element, "PrinterInfo"));
          data->m_printerLocation = Wide(Value(element, "PrinterLocation"));
          Extensions(element, data->m_any, data->m_anyAttribute);
          m_response->m_description = std::move(data);
        }
        break;
      case GetPrinterElementsResponse::PrinterStatus:
        if (xmlNode* element = Child(entries[i], kPrintNs, "PrinterStatus")) {
          auto data = std::make_unique<PrinterStatusGroupData>();
          data->m_printerCurrentTime = DateTime(Value(element, "PrinterCurrentTime"));
          data->m_printerState = Wide(Value(element, "PrinterState"));
          data->m_primaryStateReason = Wide(Value(element, "PrinterPrimaryStateReason"));
          xmlNode* reasons = Child(element, kPrintNs, "PrinterStateReasons");
          for (xmlNode* reason = reasons ? reasons->children : nullptr; reason; reason = reason->next)
            if (Is(reason, kPrintNs, "PrinterStateReason")) data->m_stateReasons.push_back(Wide(Text(reason)));
          data->m_queuedJobCount = Number(Value(element, "QueuedJobCount"));
          if (xmlNode* counter = Child(element, m_cpss.c_str(), "contextBasedRestrictionsChangeCounter")) {
            data->m_cbrChangeCounterPresent = true;
            data->m_cbrChangeCounter = Number(Text(counter));
          }
          Extensions(element, data->m_any, data->m_anyAttribute);
          m_response->m_status = std::move(data);
        }
        break;
      case GetPrinterElementsResponse::PrinterConfiguration:
        if (Child(entries[i], kPrintNs, "PrinterConfiguration"))
          m_response->m_configuration = std::make_unique<PrinterConfigurationGroupData>();
        break;
      default: break;  // capabilities and the default ticket are not kept
    }
  }
  return Outcome::Response;
}
