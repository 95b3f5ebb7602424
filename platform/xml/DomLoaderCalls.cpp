// LoadDocument of the layer: forwarded to the XML area's object, so that libxml2 is loaded only by
// a process that parses a document.
#include "XmlEntries.h"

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

}  // namespace tlm::platform::xml
