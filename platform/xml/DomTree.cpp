// The DOM's tree nodes: names, lookups and removal.
#include "DomTree.h"

#include <algorithm>

namespace tlm::platform::xml {

// Shared pointers held elsewhere can keep children and attributes alive after this node, so their
// raw parent pointers are cleared; otherwise IsWithin could later walk into freed memory.
Node::~Node() {
  for (auto& child : children) child->parent = nullptr;
  for (auto& attribute : attributes) attribute->parent = nullptr;
}

std::u16string Node::NodeName() const {
  switch (type) {
    case NODE_TEXT: return u"#text";
    case NODE_CDATA_SECTION: return u"#cdata-section";
    case NODE_COMMENT: return u"#comment";
    case NODE_DOCUMENT: return u"#document";
    case NODE_DOCUMENT_FRAGMENT: return u"#document-fragment";
    default: return name;
  }
}

// The walk starts at this node itself, so a node is within itself; a null ancestor gives false.
bool Node::IsWithin(const Node* ancestor) const {
  for (const Node* n = this; n; n = n->parent)
    if (n == ancestor) return true;
  return false;
}

// Matches by identity among direct children only. The parent link is cleared before the erase,
// which may drop the last reference and destroy the child.
bool Node::RemoveChild(const Node* child) {
  auto it = std::find_if(children.begin(), children.end(), [&](const NodePtr& c) { return c.get() == child; });
  if (it == children.end()) return false;
  (*it)->parent = nullptr;
  children.erase(it);
  return true;
}

void Node::ClearChildren() {
  for (auto& child : children) child->parent = nullptr;
  children.clear();
}

std::shared_ptr<Node> Node::FindAttribute(std::u16string_view attributeName) const {
  for (const auto& a : attributes)
    if (a->name == attributeName) return a;
  return nullptr;
}

void Node::SetAttribute(std::u16string_view attributeName, std::u16string_view attributeValue) {
  // An existing attribute keeps its node and position, so holders of that node see the new value.
  if (auto a = FindAttribute(attributeName)) {
    a->value = attributeValue;
    return;
  }
  auto a = std::make_shared<Node>(NODE_ATTRIBUTE, std::u16string(attributeName), std::u16string(attributeValue));
  a->parent = this;
  attributes.push_back(std::move(a));
}

// Comments and instructions add nothing to an ancestor's text: "a", a comment and "b" give "ab".
// Attributes are not visited.
std::u16string Node::Text() const {
  if (type == NODE_TEXT || type == NODE_CDATA_SECTION || type == NODE_ATTRIBUTE) return value;
  if (type == NODE_COMMENT || type == NODE_PROCESSING_INSTRUCTION) return {};
  std::u16string text;
  for (const auto& c : children) text += c->Text();
  return text;
}

bool PreservesSpace(std::u16string_view xmlSpaceValue, bool inherited) {
  if (xmlSpaceValue == u"preserve") return true;
  if (xmlSpaceValue == u"default") return false;
  return inherited;
}

}  // namespace tlm::platform::xml
