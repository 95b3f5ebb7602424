// libFuzzer target of the Print Schema documents: any bytes are loaded by the platform's DOM and,
// when the root is a ticket or capabilities element, prepared as the print-ticket provider
// prepares them (prefix learning, the private prefix fix-up), then queried for a feature, its
// option and a scored value, given a built property, written, and loaded and prepared again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "PrintSchemaXmlDocument.h"
#include "PrintTicketQueryBuilder.h"
#include "TalmoComException.h"
#include "TicketDocComRef.h"
#include "tlmwin/com.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// A DOM document holding `text`, into `dom`; false when it does not load.
bool Load(std::u16string const& text, ComRef<IXMLDOMDocument2>& dom) {
  if (FAILED(CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument2,
                              reinterpret_cast<void**>(dom.Out()))))
    return false;
  CComBSTR xml(text);
  VARIANT_BOOL ok = VARIANT_FALSE;
  return dom->loadXML(xml, &ok) == S_OK && ok == VARIANT_TRUE;
}

// The root element's local name when it is a framework ticket or capabilities element.
std::u16string RootName(IXMLDOMDocument2* dom) {
  ComRef<IXMLDOMElement> root;
  if (dom->get_documentElement(root.Out()) != S_OK || !root) return {};
  CComBSTR uri, name;
  root->get_namespaceURI(&uri);
  root->get_baseName(&name);
  if (uri.View() != std::u16string_view(PrintSchema::kFrameworkNamespaceUri)) return {};
  if (name.View() != u"PrintTicket" && name.View() != u"PrintCapabilities") return {};
  return std::u16string(name.View());
}

// Prepares and queries the document; its text afterwards, or nothing when preparing refused it.
bool Exercise(IXMLDOMDocument2* dom, std::u16string const& rootName, std::u16string& written) {
  try {
    PrintSchemaXmlDocument doc(rootName.c_str(), dom);
    CComBSTR psk(doc.GetKeywordsNsPrefix()), feature(u"PageMediaSize"), width(u"MediaSizeWidth");
    ComRef<IXMLDOMNode> node;
    doc.GetFeatureNodeIfExists(psk, feature, node.Out());
    PrintTicketQueryBuilder builder(doc.GetFrameworkNsPrefix());
    builder.AddFeature(psk, feature);
    builder.AddOption(psk);
    CComBSTR option;
    builder.GetQuery(&option);
    doc.QueryNode(option);
    builder.AddScoredProperty(psk, width);
    CComBSTR scored, value;
    builder.GetQuery(&scored);
    int number = 0;
    doc.QueryNodeValue(scored, &value);
    doc.QueryNodeValue(scored, &number);
    doc.AppendChildIntegerProperty(doc.GetRootNode(), PrintSchema::PrintSchemaUserKeywordsNamespace, width, -5);
    CComBSTR xml;
    Check(doc.get_xml(&xml) == S_OK);
    written.assign(xml.View());
    return true;
  } catch (TalmoComException const&) {
    return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const HRESULT apartment = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  (void)apartment;
  // Text that begins with '<' (the corpus) is taken byte for byte; other bytes as UTF-16 pairs,
  // so that any code unit can reach the loader.
  std::u16string text;
  if (size > 0 && data[0] == '<')
    text.assign(data, data + size);
  else
    for (std::size_t i = 0; i + 1 < size; i += 2) text += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
  ComRef<IXMLDOMDocument2> dom;
  if (!Load(text, dom)) return 0;
  const std::u16string rootName = RootName(dom.Get());
  if (rootName.empty()) return 0;
  std::u16string written;
  if (!Exercise(dom.Get(), rootName, written)) return 0;
  // What was written loads again and is prepared again.
  ComRef<IXMLDOMDocument2> again;
  Check(Load(written, again));
  std::u16string rewritten;
  Check(Exercise(again.Get(), RootName(again.Get()), rewritten));
  return 0;
}
