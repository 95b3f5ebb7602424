// MicrosoftDomNamedNodeMap: the attribute lookups over IXMLDOMNamedNodeMap.
#include "MicrosoftDomNamedNodeMap.h"

#include "ComCall.h"
#include "MicrosoftDomNode.h"

// Wraps whatever the DOM hands back, so a lookup that leaves `item` empty still gives a non-null
// pointer to a null handle; callers test the handle, not only the pointer.
std::unique_ptr<XmlDomNode> MicrosoftDomNamedNodeMap::getNamedItem(CXString const& name) {
  IXMLDOMNamedNodeMap* map = ComCall::Require(m_map.Get());
  ComCall::BstrArgument itemName(name, static_cast<UINT>(name.GetLength()));
  ComInterfacePtr<IXMLDOMNode> item;
  ComCall::Check(map->getNamedItem(itemName.Get(), item.Receive()));
  return std::make_unique<MicrosoftDomNode>(item.Get());
}

// An empty map and a failed length query both read as false.
MicrosoftDomNamedNodeMap::operator bool() const {
  if (!m_map) return false;
  long length = 0;
  return SUCCEEDED(m_map->get_length(&length)) && length > 0;
}
