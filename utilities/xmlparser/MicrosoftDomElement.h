// MicrosoftDomElement: the element handle over the system DOM's IXMLDOMElement.
#pragma once

#include <memory>

#include "ComInterfacePtr.h"
#include "XmlDomElement.h"
#include "tlmwin/msxml.h"

/// An element handle over IXMLDOMElement; null when it holds no interface.
class MicrosoftDomElement : public XmlDomElement {
 public:
  MicrosoftDomElement() = default;
  /// Takes its own reference to `element`.
  explicit MicrosoftDomElement(IXMLDOMElement* element) : m_element(element) {}
  ~MicrosoftDomElement() override = default;

  operator bool() const override;
  std::unique_ptr<XmlDomNode> getAsDomNode() override;
  void setAttribute(CXString const& name, CXString const& value) override;
  void appendChild(XmlDomText& text) override;
  std::unique_ptr<XmlDomElement> appendChild(XmlDomElement& element) override;

  /// Reference to the held interface pointer.
  IXMLDOMElement*& getNativeObject() { return m_element.Ref(); }

 private:
  ComInterfacePtr<IXMLDOMElement> m_element;
};
