// XmlDomElement: the handle to an element, for building documents.
#pragma once

#include <memory>

#include "CXString.h"
#include "XmlDomNode.h"
#include "XmlDomText.h"

/// A handle to one element.
class XmlDomElement {
 public:
  virtual ~XmlDomElement() = default;
  /// True when the handle refers to an element.
  virtual operator bool() const = 0;
  /// A node handle for the same element (the null node for a null element).
  virtual std::unique_ptr<XmlDomNode> getAsDomNode() = 0;
  virtual void setAttribute(CXString const& name, CXString const& value) = 0;
  /// Appends the text node as the last child.
  virtual void appendChild(XmlDomText& text) = 0;
  /// Appends the element as the last child; answers a handle to it.
  virtual std::unique_ptr<XmlDomElement> appendChild(XmlDomElement& element) = 0;
};
