// MicrosoftDomElement: the element operations over IXMLDOMElement.
#include "MicrosoftDomElement.h"

#include "ComCall.h"
#include "MicrosoftDomNode.h"
#include "MicrosoftDomText.h"

MicrosoftDomElement::operator bool() const { return static_cast<bool>(m_element); }

std::unique_ptr<XmlDomNode> MicrosoftDomElement::getAsDomNode() {
  if (!m_element) return std::make_unique<MicrosoftDomNode>();
  ComInterfacePtr<IXMLDOMNode> node;
  ComCall::Check(m_element->QueryInterface(IID_IXMLDOMNode, reinterpret_cast<void**>(node.Receive())));
  return std::make_unique<MicrosoftDomNode>(node.Get());
}

void MicrosoftDomElement::setAttribute(CXString const& name, CXString const& value) {
  IXMLDOMElement* element = ComCall::Require(m_element.Get());
  ComCall::BstrArgument attributeName(name, static_cast<UINT>(name.GetLength()));
  ComCall::BstrArgument text(value, static_cast<UINT>(value.GetLength()));
  ComCall::Check(element->setAttribute(attributeName.Get(), text.AsVariant()));
}

void MicrosoftDomElement::appendChild(XmlDomText& text) {
  auto* systemText = dynamic_cast<MicrosoftDomText*>(&text);
  if (!systemText) return;
  ComInterfacePtr<IXMLDOMNode> appended;
  ComCall::Check(ComCall::Require(m_element.Get())->appendChild(systemText->getNativeObject(), appended.Receive()));
}

std::unique_ptr<XmlDomElement> MicrosoftDomElement::appendChild(XmlDomElement& element) {
  auto* systemElement = dynamic_cast<MicrosoftDomElement*>(&element);
  if (!systemElement) return std::make_unique<MicrosoftDomElement>();
  ComInterfacePtr<IXMLDOMNode> appended;
  ComCall::Check(ComCall::Require(m_element.Get())->appendChild(systemElement->getNativeObject(), appended.Receive()));
  ComInterfacePtr<IXMLDOMElement> result;
  ComCall::Check(ComCall::Require(appended.Get())->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(result.Receive())));
  return std::make_unique<MicrosoftDomElement>(result.Get());
}
