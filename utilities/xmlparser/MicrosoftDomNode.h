// MicrosoftDomNode: the node handle over the system DOM's IXMLDOMNode.
#pragma once

#include <memory>

#include "ComInterfacePtr.h"
#include "XmlDomNode.h"
#include "tlmwin/msxml.h"

/// A node handle over IXMLDOMNode; null when it holds no interface.
class MicrosoftDomNode : public XmlDomNode {
 public:
  MicrosoftDomNode() = default;
  /// Takes its own reference to `node`.
  explicit MicrosoftDomNode(IXMLDOMNode* node);
  ~MicrosoftDomNode() override;

  unsigned int getNumChildNodes() const override;
  CXString getNodeName() override;
  CXString getNodeValue() override;
  void setNodeValue(CXString const& value) override;
  std::unique_ptr<XmlDomNode> getFirstChild() override;
  std::unique_ptr<XmlDomNode> getNextSibling() override;
  std::unique_ptr<XmlDomNamedNodeMap> getAttributes() override;
  bool isElementNode() const override;
  operator bool() const override;
  CXString getDomNodeTypeDebugDisplayString() override;
  bool isTextNode() const override;
  bool isCDataSectionNode() const override;
  bool isEntityReferenceNode() const override;
  long getSourceLine() override;
  std::unique_ptr<XmlDomNode> appendChild(XmlDomNode& child) override;
  std::unique_ptr<XmlDomNode> removeChild(XmlDomNode& child) override;

  /// Reference to the held interface pointer.
  IXMLDOMNode*& getNativeObject() { return m_node.Ref(); }

 protected:
  std::unique_ptr<XmlDomNode> getNullNode() override;

 private:
  static CXString getVariantValueAsString(VARIANT const& value);
  DOMNodeType GetNodeType() const;

  ComInterfacePtr<IXMLDOMNode> m_node;
};
