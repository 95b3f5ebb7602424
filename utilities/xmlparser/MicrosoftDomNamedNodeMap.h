// MicrosoftDomNamedNodeMap: the attribute-map handle over the system DOM's IXMLDOMNamedNodeMap.
#pragma once

#include <memory>

#include "ComInterfacePtr.h"
#include "XmlDomNamedNodeMap.h"
#include "tlmwin/msxml.h"

/// An attribute-map handle over IXMLDOMNamedNodeMap; null when it holds no interface.
class MicrosoftDomNamedNodeMap : public XmlDomNamedNodeMap {
 public:
  MicrosoftDomNamedNodeMap() = default;
  /// Takes its own reference to `map`.
  explicit MicrosoftDomNamedNodeMap(IXMLDOMNamedNodeMap* map) : m_map(map) {}
  ~MicrosoftDomNamedNodeMap() override = default;

  std::unique_ptr<XmlDomNode> getNamedItem(CXString const& name) override;
  operator bool() const override;

 private:
  ComInterfacePtr<IXMLDOMNamedNodeMap> m_map;
};
