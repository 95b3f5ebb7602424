// XmlDomDocument: the handle to a whole document.
#pragma once

#include <memory>

#include "CXString.h"
#include "XmlDomElement.h"
#include "XmlDomText.h"

/// A handle to one document.
class XmlDomDocument {
 public:
  XmlDomDocument() = default;
  virtual ~XmlDomDocument() = default;
  /// The root element.
  virtual std::unique_ptr<XmlDomElement> getDocumentElement() = 0;
  /// A new element, not yet in the tree.
  virtual std::unique_ptr<XmlDomElement> createElement(CXString const& tagName) = 0;
  /// A new text node, not yet in the tree.
  virtual std::unique_ptr<XmlDomText> createTextNode(CXString const& text) = 0;

 protected:
  XmlDomDocument(XmlDomDocument const&) = default;
};
