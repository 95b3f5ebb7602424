// XmlDomNode: the handle to any node of a document, with the search and conversion helpers that
// work through its virtual operations only.
#pragma once

#include <memory>
#include <string>

#include "CXString.h"
#include "XmlDomNamedNodeMap.h"
#include "tlmwin/types.h"

/// A handle to one node of a document; a handle that refers to nothing is the null node.
class XmlDomNode {
 public:
  virtual ~XmlDomNode() = default;
  /// The number of child nodes of every kind.
  virtual unsigned int getNumChildNodes() const = 0;
  /// The tag of an element; the DOM's fixed names for the other kinds.
  virtual CXString getNodeName() = 0;
  /// The text of a text node, the value of an attribute; empty where the node has none.
  virtual CXString getNodeValue() = 0;
  virtual void setNodeValue(CXString const& value) = 0;
  /// The first child; the null node when there are no children.
  virtual std::unique_ptr<XmlDomNode> getFirstChild() = 0;
  /// The next sibling; the null node after the last one.
  virtual std::unique_ptr<XmlDomNode> getNextSibling() = 0;
  virtual std::unique_ptr<XmlDomNamedNodeMap> getAttributes() = 0;
  virtual bool isElementNode() const = 0;
  /// True when the handle refers to a node.
  virtual operator bool() const = 0;
  virtual CXString getDomNodeTypeDebugDisplayString() = 0;
  /// True for text nodes only (not for CDATA sections or comments).
  virtual bool isTextNode() const = 0;
  /// True for CDATA sections only.
  virtual bool isCDataSectionNode() const = 0;
  /// True for entity references only; the reference to an entity that was read holds its
  /// expansion as children, one that was never read (an external entity) has none.
  virtual bool isEntityReferenceNode() const = 0;
  /// The line of the document where a loaded element's start tag ends; 0 when not known.
  virtual long getSourceLine() = 0;
  /// Appends `child` as the last child; answers a handle to the appended node.
  virtual std::unique_ptr<XmlDomNode> appendChild(XmlDomNode& child) = 0;
  /// Removes `child`; answers a handle to the removed node.
  virtual std::unique_ptr<XmlDomNode> removeChild(XmlDomNode& child) = 0;

  /// The first direct element child whose trimmed name is `name`; the null node when none is.
  std::unique_ptr<XmlDomNode> FindNamedChildElementNode(CXString const& name);
  /// The element named `name` with that zero-based index in depth-first order, not counting
  /// matches nested in a match; the null node when there are too few.
  std::unique_ptr<XmlDomNode> FindNamedChildElementNodeRecursive(CXString const& name, int index);
  /// The value of the first text child; empty when there is none.
  CXString GetTextValue();
  /// The node's own text: its text and CDATA children joined, with the expansions of its entity
  /// references; comments, processing instructions and child elements add nothing. False when
  /// a reference's entity was never read (an external one): the text would be cut short.
  bool GetWholeText(CXString& text);
  /// The text value read as a decimal long (leading white space skipped); 0 without digits.
  long GetLongValue();
  /// Stores the value of the attribute `name` and answers true; false (value untouched) when absent.
  bool GetAttribute(CXString const& name, CXString& value);
  /// The number of element children named `name` (every element child when `name` is null).
  long GetNumberOfElementNodes(LPCWSTR name);
  /// The same count over all descendants.
  long GetNumberOfElementNodesRecursive(LPCWSTR name);
  /// Makes `newNode` the only child of this node and moves the former children under it.
  void insertNodeBetweenThisAndItsChildren(XmlDomNode& newNode);

 protected:
  /// A handle of the implementation's own class that refers to nothing.
  virtual std::unique_ptr<XmlDomNode> getNullNode() = 0;

 private:
  std::unique_ptr<XmlDomNode> FindNamedChildElementNodeRecursivePrivate(CXString const& name, int& index);
  bool AppendWholeText(std::u16string& text);
};
