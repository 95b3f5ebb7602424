// LoadDocument and SelectNodes of the layer: forwarded to the XML area's object, so that libxml2
// is loaded only by a process that parses or queries a document; the selection namespaces' text.
#include "XmlEntries.h"

#include <utility>

namespace tlm::platform::xml {
namespace {

// The XML area's object, opened on the first load.
AreaModule& XmlModule() {
  // Never destroyed: calls may come from the exit handlers of other libraries.
  static AreaModule& module = *new AreaModule("libtlmplatform_xml.so", "TlmPlatformXmlEntries");
  return module;
}

}  // namespace

bool LoadDocument(const unsigned char* bytes, std::size_t size, const LoadOptions& options, Node& document,
                  ParseErrorInfo& error) {
  if (const XmlEntries* area = XmlModule().Entries<XmlEntries>())
    return area->load(bytes, size, options, document, error);
  error = ParseErrorInfo();
  error.code = E_FAIL;
  error.reason = u"The XML parser could not be loaded.";
  return false;
}

HRESULT SelectNodes(const Node& root, XPathCache* cache, std::uint64_t generation, const Node& context,
                    std::u16string_view expression, const std::vector<XPathNamespace>& namespaces,
                    std::vector<NodePtr>& result, std::u16string& error) {
  if (const XmlEntries* area = XmlModule().Entries<XmlEntries>())
    return area->select(root, cache, generation, context, expression, namespaces, result, error);
  error = u"The XML library could not be loaded.";
  return E_FAIL;
}

bool ParseSelectionNamespaces(std::u16string_view text, std::vector<XPathNamespace>& namespaces) {
  std::vector<XPathNamespace> parsed;
  auto space = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
  std::size_t i = 0;
  for (;;) {
    while (i < text.size() && space(text[i])) ++i;
    if (i == text.size()) break;
    if (text.substr(i, 5) != u"xmlns") return false;
    i += 5;
    std::u16string prefix;
    if (i < text.size() && text[i] == u':') {
      std::size_t start = ++i;
      while (i < text.size() && text[i] != u'=' && !space(text[i])) ++i;
      prefix = text.substr(start, i - start);
      if (prefix.empty() || prefix.find(u':') != std::u16string::npos) return false;
    }
    while (i < text.size() && space(text[i])) ++i;
    if (i == text.size() || text[i] != u'=') return false;
    ++i;
    while (i < text.size() && space(text[i])) ++i;
    if (i == text.size() || (text[i] != u'\'' && text[i] != u'"')) return false;
    const char16_t quote = text[i++];
    std::size_t end = text.find(quote, i);
    if (end == std::u16string_view::npos) return false;
    std::u16string uri(text.substr(i, end - i));
    i = end + 1;
    if (!prefix.empty()) parsed.push_back({std::move(prefix), std::move(uri)});
  }
  namespaces = std::move(parsed);
  return true;
}

}  // namespace tlm::platform::xml
