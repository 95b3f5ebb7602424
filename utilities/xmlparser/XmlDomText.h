// XmlDomText: the handle to a text node made by XmlDomDocument::createTextNode.
#pragma once

/// A handle to a text node; consumed by XmlDomElement::appendChild.
class XmlDomText {
 public:
  virtual ~XmlDomText() = default;
};
