// MicrosoftDomNode: the node operations over IXMLDOMNode.
#include "MicrosoftDomNode.h"

#include <typeinfo>

#include "ComCall.h"
#include "MicrosoftDomNamedNodeMap.h"

namespace {

// Forwards each node operation to the held IXMLDOMNode and turns what comes back into new handles
// or strings. Navigation results pass through this helper, which wraps even an empty interface
// pointer, so callers get a non-null unique_ptr whose own bool tells whether a node is there. The
// child loops in XmlDomNode end on that test. Each handle keeps its own reference, so it stays
// usable after the local interface pointer here has gone.
std::unique_ptr<XmlDomNode> Handle(ComInterfacePtr<IXMLDOMNode> const& node) {
  return std::make_unique<MicrosoftDomNode>(node.Get());
}

}  // namespace

MicrosoftDomNode::MicrosoftDomNode(IXMLDOMNode* node) : m_node(node) {}

MicrosoftDomNode::~MicrosoftDomNode() = default;

// Asks the DOM on each call and caches nothing; the is...Node predicates all compare this result.
DOMNodeType MicrosoftDomNode::GetNodeType() const {
  DOMNodeType type = NODE_INVALID;
  ComCall::Check(ComCall::Require(m_node.Get())->get_nodeType(&type));
  return type;
}

unsigned int MicrosoftDomNode::getNumChildNodes() const {
  ComInterfacePtr<IXMLDOMNodeList> children;
  ComCall::Check(ComCall::Require(m_node.Get())->get_childNodes(children.Receive()));
  // No list counts as no children, and the length is signed in the DOM, so a value below zero is
  // also reported as 0 instead of wrapping to a huge unsigned count.
  if (!children) return 0;
  long length = 0;
  ComCall::Check(children->get_length(&length));
  return length > 0 ? static_cast<unsigned int>(length) : 0;
}

CXString MicrosoftDomNode::getNodeName() {
  ComCall::BstrResult name;
  ComCall::Check(ComCall::Require(m_node.Get())->get_nodeName(name.Receive()));
  return ComCall::TextOf(name.Get());
}

CXString MicrosoftDomNode::getVariantValueAsString(VARIANT const& value) {
  // Elements and other nodes without a value yield VT_NULL, which VariantChangeType cannot turn
  // into a string; answering early makes them read as empty text instead of a conversion failure.
  if (value.vt == VT_NULL || value.vt == VT_EMPTY) return CXString();
  ComCall::VariantResult text;
  // The conversion writes into a separate variant, so the caller's value stays as it was and
  // non-string values come out as text too.
  ComCall::Check(VariantChangeType(text.Receive(), &value, 0, VT_BSTR));
  return ComCall::TextOf(text.Get().bstrVal);
}

CXString MicrosoftDomNode::getNodeValue() {
  ComCall::VariantResult value;
  ComCall::Check(ComCall::Require(m_node.Get())->get_nodeValue(value.Receive()));
  return getVariantValueAsString(value.Get());
}

void MicrosoftDomNode::setNodeValue(CXString const& value) {
  IXMLDOMNode* node = ComCall::Require(m_node.Get());
  ComCall::BstrArgument text(value, static_cast<UINT>(value.GetLength()));
  ComCall::Check(node->put_nodeValue(text.AsVariant()));
}

std::unique_ptr<XmlDomNode> MicrosoftDomNode::getFirstChild() {
  ComInterfacePtr<IXMLDOMNode> child;
  ComCall::Check(ComCall::Require(m_node.Get())->get_firstChild(child.Receive()));
  // After the DOM reports no child, `child` is still empty and becomes the null node.
  return Handle(child);
}

std::unique_ptr<XmlDomNode> MicrosoftDomNode::getNextSibling() {
  ComInterfacePtr<IXMLDOMNode> sibling;
  ComCall::Check(ComCall::Require(m_node.Get())->get_nextSibling(sibling.Receive()));
  return Handle(sibling);
}

std::unique_ptr<XmlDomNamedNodeMap> MicrosoftDomNode::getAttributes() {
  ComInterfacePtr<IXMLDOMNamedNodeMap> map;
  ComCall::Check(ComCall::Require(m_node.Get())->get_attributes(map.Receive()));
  return std::make_unique<MicrosoftDomNamedNodeMap>(map.Get());
}

bool MicrosoftDomNode::isElementNode() const { return GetNodeType() == NODE_ELEMENT; }

// Looks at the pointer alone and makes no COM call, so it can be asked of a null handle.
MicrosoftDomNode::operator bool() const { return static_cast<bool>(m_node); }

CXString MicrosoftDomNode::getDomNodeTypeDebugDisplayString() { return CXString(); }

bool MicrosoftDomNode::isTextNode() const { return GetNodeType() == NODE_TEXT; }

bool MicrosoftDomNode::isCDataSectionNode() const { return GetNodeType() == NODE_CDATA_SECTION; }

bool MicrosoftDomNode::isEntityReferenceNode() const { return GetNodeType() == NODE_ENTITY_REFERENCE; }

long MicrosoftDomNode::getSourceLine() {
  // A DOM of another make knows no lines.
  ComInterfacePtr<ITlmXmlNodeSource> source;
  IXMLDOMNode* node = ComCall::Require(m_node.Get());
  if (FAILED(node->QueryInterface(IID_ITlmXmlNodeSource, reinterpret_cast<void**>(source.Receive())))) return 0;
  long line = 0;
  // A failed line query gives the same 0 as a DOM without the interface.
  return source && SUCCEEDED(source->get_sourceLine(&line)) ? line : 0;
}

std::unique_ptr<XmlDomNode> MicrosoftDomNode::appendChild(XmlDomNode& child) {
  // The exact dynamic types must match before the static_cast below may reach into the other
  // handle's m_node. A handle of another class, even one derived from this, is refused with the
  // null node and no exception, so callers have to test the result.
  if (typeid(child) != typeid(*this)) return getNullNode();
  auto& other = static_cast<MicrosoftDomNode&>(child);
  ComInterfacePtr<IXMLDOMNode> appended;
  ComCall::Check(ComCall::Require(m_node.Get())->appendChild(other.m_node.Get(), appended.Receive()));
  return Handle(appended);
}

std::unique_ptr<XmlDomNode> MicrosoftDomNode::removeChild(XmlDomNode& child) {
  if (typeid(child) != typeid(*this)) return getNullNode();
  auto& other = static_cast<MicrosoftDomNode&>(child);
  ComInterfacePtr<IXMLDOMNode> removed;
  ComCall::Check(ComCall::Require(m_node.Get())->removeChild(other.m_node.Get(), removed.Receive()));
  // The returned handle holds a reference to the detached node, which keeps it alive for insertion
  // elsewhere.
  return Handle(removed);
}

std::unique_ptr<XmlDomNode> MicrosoftDomNode::getNullNode() { return std::make_unique<MicrosoftDomNode>(); }
