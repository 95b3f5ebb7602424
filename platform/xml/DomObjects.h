// The COM objects of the DOM: one object per handle request, each referring to a tree node.
#pragma once

#include "DomTree.h"
#include "tlmwin/msxml.h"

namespace tlm::platform::xml {

/// What every DOM object of the area answers besides its interfaces: the node it refers to.
class NodeAccess {
 public:
  virtual ~NodeAccess() = default;
  virtual NodePtr DataNode() const = 0;
};

/// The node behind a DOM interface pointer of this area, or null for a foreign or null pointer.
NodePtr NodeOf(IUnknown* object);
/// A new DOM object of the kind of `node` (element, text, document, ...), answered as
/// IXMLDOMNode with one reference; null for a null node.
IXMLDOMNode* WrapNode(const NodePtr& node, std::size_t indexHint = 0);

}  // namespace tlm::platform::xml
