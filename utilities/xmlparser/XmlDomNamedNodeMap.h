// XmlDomNamedNodeMap: the handle to the attribute map of a node.
#pragma once

#include <memory>

#include "CXString.h"

class XmlDomNode;

/// A handle to the attributes of one node.
class XmlDomNamedNodeMap {
 public:
  virtual ~XmlDomNamedNodeMap() = default;
  /// The attribute of that name; the null node when there is none.
  virtual std::unique_ptr<XmlDomNode> getNamedItem(CXString const& name) = 0;
  /// True when the map exists and holds at least one item.
  virtual operator bool() const = 0;
};
