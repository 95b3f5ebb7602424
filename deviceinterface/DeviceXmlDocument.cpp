// DeviceXmlDocument: parsing a device's answer and finding elements in it.
#include "DeviceXmlDocument.h"

#include <algorithm>

#include "MicrosoftXmlParser.h"
#include "XmlDomDocument.h"
#include "XmlDomElement.h"
#include "XmlDomNode.h"

// Parses a device's answer once and keeps the parser together with the document element, from
// which look-ups in the tree can start; an element that is not there comes back as a null pointer
// or an empty string, so a result needs a test before use.
DeviceXmlDocument::DeviceXmlDocument(ByteBuffer const& bytes)
    : m_parser(std::make_unique<MicrosoftXmlParser>(CXString(u"Don't know"), false)) {
  m_parser->parse(bytes.data(), static_cast<unsigned long>(bytes.size()));
  std::unique_ptr<XmlDomDocument> document = m_parser->getDocument();
  m_root = document->getDocumentElement()->getAsDomNode();
}

// Defined here because the header only forward-declares the two owned types, and unique_ptr needs
// them complete to delete them.
DeviceXmlDocument::~DeviceXmlDocument() = default;

bool DeviceXmlDocument::Contains(ByteBuffer const& bytes, std::string_view marker) {
  return std::search(bytes.begin(), bytes.end(), marker.begin(), marker.end()) != bytes.end();
}

std::unique_ptr<XmlDomNode> DeviceXmlDocument::Find(XmlDomNode& node, char16_t const* name) {
  if (!node) return nullptr;
  std::unique_ptr<XmlDomNode> found = node.FindNamedChildElementNodeRecursive(CXString(name), 0);
  if (!found || !*found) return nullptr;
  return found;
}

CXString DeviceXmlDocument::ChildText(XmlDomNode& node, char16_t const* name) {
  if (!node) return CXString();
  std::unique_ptr<XmlDomNode> child = node.FindNamedChildElementNode(CXString(name));
  return child && *child ? child->GetTextValue() : CXString();
}
