// DeviceXmlDocument: an answer of a device's web server parsed as XML (named "Don't know", no
// validation), with the look-ups the download helpers make in it.
#pragma once

#include <memory>
#include <string_view>

#include "ByteBuffer.h"
#include "CXString.h"

class MicrosoftXmlParser;
class XmlDomNode;

class DeviceXmlDocument {
 public:
  /// Parses the bytes; raises the parser's JotfParseException when they are no document.
  explicit DeviceXmlDocument(ByteBuffer const& bytes);
  ~DeviceXmlDocument();
  DeviceXmlDocument(DeviceXmlDocument const&) = delete;
  DeviceXmlDocument& operator=(DeviceXmlDocument const&) = delete;

  /// The document element; a null node for an empty document.
  XmlDomNode& Root() { return *m_root; }

  /// Whether the bytes, read as ANSI text, contain `marker`.
  static bool Contains(ByteBuffer const& bytes, std::string_view marker);
  /// The first element named `name` at any depth below `node`; null when there is none.
  static std::unique_ptr<XmlDomNode> Find(XmlDomNode& node, char16_t const* name);
  /// The text of the first child element `name` of `node`; empty when either is missing.
  static CXString ChildText(XmlDomNode& node, char16_t const* name);

 private:
  std::unique_ptr<MicrosoftXmlParser> m_parser;
  std::unique_ptr<XmlDomNode> m_root;
};
