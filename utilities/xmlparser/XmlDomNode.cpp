// XmlDomNode: the search, count, conversion and insertion helpers over the node's virtual operations.
#include "XmlDomNode.h"

#include <climits>

namespace {

// The node's name, trimmed, equals `name` code unit by code unit.
bool NameMatches(XmlDomNode& node, WCHAR const* name) {
  CXString nodeName = node.getNodeName();
  nodeName.TrimLeft();
  nodeName.TrimRight();
  return nodeName.Compare(name) == 0;
}

// The range runs from tab through LF, vertical tab and form feed to CR; Unicode spaces such as the
// no-break space are not included.
bool IsWhiteSpace(WCHAR c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

}  // namespace

std::unique_ptr<XmlDomNode> XmlDomNode::FindNamedChildElementNode(CXString const& name) {
  // Both tests are needed: the pointer guards the dereference, and the handle's bool ends the loop
  // at the null node after the last sibling.
  for (std::unique_ptr<XmlDomNode> child = getFirstChild(); child && *child; child = child->getNextSibling())
    if (child->isElementNode() && NameMatches(*child, name)) return child;
  return getNullNode();
}

std::unique_ptr<XmlDomNode> XmlDomNode::FindNamedChildElementNodeRecursive(CXString const& name, int index) {
  // The search counts this copy down by reference, so one count is shared by every level of the
  // recursion.
  int counter = index;
  return FindNamedChildElementNodeRecursivePrivate(name, counter);
}

// Each match met before the wanted one lowers `index`, and a match is not searched inside. With
// index 1 in <r><x><a/></x><a/></r>, the "a" under "x" lowers it to 0 and the second "a" is
// returned.
std::unique_ptr<XmlDomNode> XmlDomNode::FindNamedChildElementNodeRecursivePrivate(CXString const& name, int& index) {
  for (std::unique_ptr<XmlDomNode> child = getFirstChild(); child && *child; child = child->getNextSibling()) {
    if (!child->isElementNode()) continue;
    if (NameMatches(*child, name)) {
      if (index == 0) return child;
      if (index > 0) --index;  // a negative index never matches
      continue;
    }
    if (child->getNumChildNodes() > 0) {
      std::unique_ptr<XmlDomNode> found = child->FindNamedChildElementNodeRecursivePrivate(name, index);
      // A null node from the subtree only means "not there"; the search goes on with the count as
      // that subtree left it.
      if (found && *found && found->isElementNode()) return found;
    }
  }
  return getNullNode();
}

// Stops at the first text child: for <a>one<!-- c -->two</a> the answer is "one", where
// GetWholeText gives "onetwo".
CXString XmlDomNode::GetTextValue() {
  for (std::unique_ptr<XmlDomNode> child = getFirstChild(); child && *child; child = child->getNextSibling())
    if (child->isTextNode()) return child->getNodeValue();
  return CXString();
}

bool XmlDomNode::GetWholeText(CXString& text) {
  text = CXString();
  // Collected apart from the result, so after a failure the caller sees empty text and not the
  // part read so far.
  std::u16string joined;
  if (!AppendWholeText(joined)) return false;
  text = CXString(joined.c_str(), static_cast<int>(joined.size()));
  return true;
}

bool XmlDomNode::AppendWholeText(std::u16string& text) {
  for (std::unique_ptr<XmlDomNode> child = getFirstChild(); child && *child; child = child->getNextSibling()) {
    if (child->isTextNode() || child->isCDataSectionNode()) {
      CXString const value = child->getNodeValue();
      text.append(static_cast<WCHAR const*>(value), static_cast<std::size_t>(value.GetLength()));
    } else if (child->isEntityReferenceNode()) {
      // Recursion covers references nested in an expansion, and one unread entity at any depth
      // fails the whole call.
      if (child->getNumChildNodes() == 0 || !child->AppendWholeText(text)) return false;
    }
  }
  return true;
}

long XmlDomNode::GetLongValue() {
  CXString text = GetTextValue();
  WCHAR const* p = text;
  while (IsWhiteSpace(*p)) ++p;
  bool negative = *p == u'-';
  if (*p == u'-' || *p == u'+') ++p;
  // The platform's long is 32 bits: out-of-range values saturate as the conversion does there.
  long long value = 0;
  for (; *p >= u'0' && *p <= u'9'; ++p) {
    value = value * 10 + (*p - u'0');
    // Clamping on every digit keeps the product far from overflowing, however long the number. The
    // limit is one above INT32_MAX so that "-2147483648" still comes out exact; "99999999999"
    // stops at 2147483648 and is cut to 2147483647 below.
    if (value > static_cast<long long>(INT32_MAX) + 1) value = static_cast<long long>(INT32_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) value = INT32_MAX;
  if (value < INT32_MIN) value = INT32_MIN;
  return static_cast<long>(value);
}

bool XmlDomNode::GetAttribute(CXString const& name, CXString& value) {
  std::unique_ptr<XmlDomNamedNodeMap> attributes = getAttributes();
  std::unique_ptr<XmlDomNode> item = attributes->getNamedItem(name);
  if (!item || !*item) return false;
  value = item->getNodeValue();
  return true;
}

long XmlDomNode::GetNumberOfElementNodes(LPCWSTR name) {
  long count = 0;
  for (std::unique_ptr<XmlDomNode> child = getFirstChild(); child && *child; child = child->getNextSibling())
    if (child->isElementNode() && (!name || NameMatches(*child, name))) ++count;
  return count;
}

// Descends into matches as well, unlike the recursive find: below the parent of <a><a/></a> it
// counts 2 for "a", while the find has no element at index 1.
long XmlDomNode::GetNumberOfElementNodesRecursive(LPCWSTR name) {
  long count = 0;
  for (std::unique_ptr<XmlDomNode> child = getFirstChild(); child && *child; child = child->getNextSibling()) {
    if (!child->isElementNode()) continue;
    if (!name || NameMatches(*child, name)) ++count;
    if (child->getNumChildNodes() > 0) count += child->GetNumberOfElementNodesRecursive(name);
  }
  return count;
}

void XmlDomNode::insertNodeBetweenThisAndItsChildren(XmlDomNode& newNode) {
  // Starts again from the first child each round, because a removed node no longer leads to its
  // former siblings. Taking from the front and appending at the back keeps the children in order.
  for (std::unique_ptr<XmlDomNode> child = getFirstChild(); child && *child; child = getFirstChild()) {
    std::unique_ptr<XmlDomNode> removed = removeChild(*child);
    // A child that cannot be removed would come back for ever.
    if (!removed || !*removed) break;
    newNode.appendChild(*removed);
  }
  // Comes last so that the loop does not meet `newNode` among the children and try to move it
  // under itself; for the same reason it must not be a child of this node beforehand.
  appendChild(newNode);
}
