// The parser of ProbeMatches and ResolveMatches over libxml2 (no network, no entities, no DTD), in
// libtlmplatform_discovery.so; the layer's ParseMatches forwards here.
#include <libxml/parser.h>
#include <libxml/tree.h>

#include "discovery/DiscoveryEntries.h"

namespace tlm::platform::discovery {
namespace {

bool Is(const xmlNode* node, const char* name, const char* ns) {
  return node && node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, BAD_CAST name) == 0 && node->ns &&
         xmlStrcmp(node->ns->href, BAD_CAST ns) == 0;
}

const xmlNode* Child(const xmlNode* parent, const char* name, const char* ns) {
  for (const xmlNode* c = parent ? parent->children : nullptr; c; c = c->next)
    if (Is(c, name, ns)) return c;
  return nullptr;
}

std::string Text(const xmlNode* node) {
  if (!node) return {};
  xmlChar* content = xmlNodeGetContent(node);
  std::string out = content ? reinterpret_cast<const char*>(content) : "";
  xmlFree(content);
  std::size_t b = out.find_first_not_of(" \t\r\n"), e = out.find_last_not_of(" \t\r\n");
  return b == std::string::npos ? std::string() : out.substr(b, e - b + 1);
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> out;
  std::size_t p = 0;
  while ((p = text.find_first_not_of(" \t\r\n", p)) != std::string::npos) {
    std::size_t e = text.find_first_of(" \t\r\n", p);
    out.push_back(text.substr(p, e == std::string::npos ? std::string::npos : e - p));
    p = e;
  }
  return out;
}

struct Document {
  xmlDocPtr doc = nullptr;
  ~Document() { xmlFreeDoc(doc); }
};

std::vector<Match> ParseMessage(const std::string& message, const std::string& relatesTo) {
  std::vector<Match> matches;
  if (message.empty() || message.size() > kMaxMessage) return matches;
  Document document;
  document.doc = xmlReadMemory(message.data(), static_cast<int>(message.size()), nullptr, nullptr,
                               XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  // A SOAP message carries no document type declaration; one with it (and its entities) is refused.
  if (!document.doc || document.doc->intSubset || document.doc->extSubset) return matches;
  const xmlNode* envelope = xmlDocGetRootElement(document.doc);
  const char* soap = "http://www.w3.org/2003/05/soap-envelope";
  if (!Is(envelope, "Envelope", soap)) return matches;
  if (!relatesTo.empty() && Text(Child(Child(envelope, "Header", soap), "RelatesTo", kAddressingNs)) != relatesTo)
    return matches;
  const xmlNode* body = Child(envelope, "Body", soap);
  const xmlNode* list = Child(body, "ProbeMatches", kDiscoveryNs);
  const char* item = "ProbeMatch";
  if (!list) {
    list = Child(body, "ResolveMatches", kDiscoveryNs);
    item = "ResolveMatch";
  }
  for (const xmlNode* c = list ? list->children : nullptr; c && matches.size() < kMaxMatches; c = c->next) {
    if (!Is(c, item, kDiscoveryNs)) continue;
    Match m;
    m.address = Text(Child(Child(c, "EndpointReference", kAddressingNs), "Address", kAddressingNs));
    m.types = Text(Child(c, "Types", kDiscoveryNs));
    m.xaddrs = Words(Text(Child(c, "XAddrs", kDiscoveryNs)));
    if (!m.address.empty()) matches.push_back(std::move(m));
  }
  return matches;
}

constexpr DiscoveryEntries kEntries{&ParseMessage};

}  // namespace
}  // namespace tlm::platform::discovery

TLM_AREA_ENTRY const void* TlmPlatformDiscoveryEntries() { return &tlm::platform::discovery::kEntries; }
