// The XML services of the Win32 interface: the DOM document with its nodes, elements, texts,
// attribute maps and parse error, the SAX reader and the SAX writer (MSXML's interfaces, the
// members the driver calls), implemented over libxml2.
#pragma once

#include "tlmwin/com.h"

extern const CLSID CLSID_DOMDocument;      // {F6D90F11-9C73-11D3-B32E-00C04F990BB4}
extern const CLSID CLSID_MXXMLWriter;      // {FC220AD8-A72A-4EE8-926E-0B7AD152A020}
extern const CLSID CLSID_SAXXMLReader;     // {079AA557-4A18-424A-8EEE-E39F0A8D41B9}
extern const IID IID_IXMLDOMNode;          // {2933BF80-7B36-11D2-B20E-00C04F983E60}
extern const IID IID_IXMLDOMNodeList;      // {2933BF82-7B36-11D2-B20E-00C04F983E60}
extern const IID IID_IXMLDOMNamedNodeMap;  // {2933BF83-7B36-11D2-B20E-00C04F983E60}
extern const IID IID_IXMLDOMDocument;      // {2933BF81-7B36-11D2-B20E-00C04F983E60}
extern const IID IID_IXMLDOMDocument2;     // {2933BF95-7B36-11D2-B20E-00C04F983E60}
extern const IID IID_IXMLDOMCharacterData; // {2933BF84-7B36-11D2-B20E-00C04F983E60}
extern const IID IID_IXMLDOMText;          // {2933BF87-7B36-11D2-B20E-00C04F983E60}
extern const IID IID_IXMLDOMElement;       // {2933BF86-7B36-11D2-B20E-00C04F983E60}
extern const IID IID_IXMLDOMParseError;    // {3EFAA426-272F-11D2-836F-0000F87A7782}
extern const IID IID_IXMLDOMAttribute;     // {2933BF85-7B36-11D2-B20E-00C04F983E60}
extern const IID IID_IMXWriter;            // {4D7FF4BA-1565-4EA8-94E1-6E724A46F98D}
extern const IID IID_ISAXXMLReader;        // {A4F96ED0-F829-476E-81C0-CDC7BD2A0802}
extern const IID IID_ISAXContentHandler;   // {1545CDFA-9E4E-4497-A8A4-2BF7D0112C44}
extern const IID IID_ISAXErrorHandler;     // {A60511C4-CCF5-479E-98A3-DC8DC545B7D0}
extern const IID IID_ISAXDTDHandler;       // {E15C1BAF-AFB3-4D60-8C36-19A8C45DEFED}
extern const IID IID_ISAXLexicalHandler;   // {7F85D5F5-47A8-4497-BDA5-84BA04819EA6}
extern const IID IID_ISAXDeclHandler;      // {862629AC-771A-47B2-8337-4E6843C1BE90}
extern const IID IID_ISAXLocator;          // {9B7E472A-0DE4-4640-BFF3-84D38A051C31}
extern const IID IID_ISAXAttributes;       // {F078ABE1-45D2-4832-91EA-4466CE2F25C9}
// This layer's own, not MSXML's: where a loaded node stood in its document.
extern const IID IID_ITlmXmlNodeSource;    // {6B1E3F52-2C47-4D0B-9A61-8E5D2B7C4F10}

/// The kinds of DOM node, by their DOM numbers.
enum DOMNodeType {
  NODE_INVALID = 0,
  NODE_ELEMENT = 1,
  NODE_ATTRIBUTE = 2,
  NODE_TEXT = 3,
  NODE_CDATA_SECTION = 4,
  NODE_ENTITY_REFERENCE = 5,
  NODE_ENTITY = 6,
  NODE_PROCESSING_INSTRUCTION = 7,
  NODE_COMMENT = 8,
  NODE_DOCUMENT = 9,
  NODE_DOCUMENT_TYPE = 10,
  NODE_DOCUMENT_FRAGMENT = 11,
  NODE_NOTATION = 12,
};

/// The result code of a document that is not well-formed (the reason text tells more), and of
/// one that is not valid against its DTD.
#define XML_E_NOTWELLFORMED TLM_HR(0xC00CE501)
#define XML_E_INVALID_AGAINST_DTD TLM_HR(0xC00CE00D)
#define XML_E_MISSINGROOT TLM_HR(0xC00CE558)

struct IXMLDOMNodeList;
struct IXMLDOMNamedNodeMap;
struct IXMLDOMElement;
struct IXMLDOMText;
struct IXMLDOMAttribute;
struct IXMLDOMDocument;
struct IXMLDOMParseError;

/// A node of a DOM document.
struct IXMLDOMNode : IDispatch {
  STDMETHOD(get_nodeName)(BSTR* name) = 0;
  STDMETHOD(get_nodeValue)(VARIANT* value) = 0;
  STDMETHOD(put_nodeValue)(VARIANT value) = 0;
  STDMETHOD(get_nodeType)(DOMNodeType* type) = 0;
  STDMETHOD(get_parentNode)(IXMLDOMNode** parent) = 0;
  STDMETHOD(get_childNodes)(IXMLDOMNodeList** children) = 0;
  STDMETHOD(get_firstChild)(IXMLDOMNode** child) = 0;
  STDMETHOD(get_nextSibling)(IXMLDOMNode** sibling) = 0;
  STDMETHOD(get_attributes)(IXMLDOMNamedNodeMap** attributes) = 0;
  STDMETHOD(appendChild)(IXMLDOMNode* newChild, IXMLDOMNode** outNewChild) = 0;
  STDMETHOD(removeChild)(IXMLDOMNode* childNode, IXMLDOMNode** oldChild) = 0;
  STDMETHOD(get_text)(BSTR* text) = 0;
  /// Replaces the children by one text node (none for an empty text); an attribute's value.
  STDMETHOD(put_text)(BSTR text) = 0;
  /// Inserts before `refChild` (a VT_UNKNOWN or VT_DISPATCH child of this node; VT_EMPTY or
  /// VT_NULL appends).
  STDMETHOD(insertBefore)(IXMLDOMNode* newChild, VARIANT refChild, IXMLDOMNode** outNewChild) = 0;
  /// The typed value: without a data type, an element's text as a string, else the node value.
  STDMETHOD(get_nodeTypedValue)(VARIANT* typedValue) = 0;
  /// The node and its descendants as XML text.
  STDMETHOD(get_xml)(BSTR* xmlString) = 0;
  /// XPath 1.0 over the node's tree, with the document's "SelectionNamespaces": every node the
  /// expression selects, in document order, as a list that does not follow later changes.
  STDMETHOD(selectNodes)(BSTR queryString, IXMLDOMNodeList** resultList) = 0;
  /// The first node selectNodes would answer: S_OK with it, S_FALSE with null when none.
  STDMETHOD(selectSingleNode)(BSTR queryString, IXMLDOMNode** resultNode) = 0;
  /// The namespace URI the node's prefix stands for; null when none.
  STDMETHOD(get_namespaceURI)(BSTR* namespaceURI) = 0;
  /// The local name, without the prefix.
  STDMETHOD(get_baseName)(BSTR* nameString) = 0;

 protected:
  ~IXMLDOMNode() = default;
};

/// Where a node of a loaded document stood (this layer's own interface, which every node answers).
struct ITlmXmlNodeSource : IUnknown {
  /// The line where a loaded element's start tag ends; 0 for other nodes and for made ones.
  STDMETHOD(get_sourceLine)(long* line) = 0;

 protected:
  ~ITlmXmlNodeSource() = default;
};

/// The children of a node.
struct IXMLDOMNodeList : IDispatch {
  STDMETHOD(get_item)(long index, IXMLDOMNode** listItem) = 0;
  STDMETHOD(get_length)(long* listLength) = 0;
  /// The item after the last one handed out (the first after reset); S_FALSE with null at the end.
  STDMETHOD(nextNode)(IXMLDOMNode** nextItem) = 0;
  STDMETHOD(reset)() = 0;

 protected:
  ~IXMLDOMNodeList() = default;
};

/// The attributes of an element.
struct IXMLDOMNamedNodeMap : IDispatch {
  STDMETHOD(getNamedItem)(BSTR name, IXMLDOMNode** namedItem) = 0;
  STDMETHOD(get_item)(long index, IXMLDOMNode** listItem) = 0;
  STDMETHOD(get_length)(long* listLength) = 0;
  /// Removes the attribute of that name, answering it; S_FALSE with null when there is none.
  STDMETHOD(removeNamedItem)(BSTR name, IXMLDOMNode** namedItem) = 0;
  /// The attributes one by one in document order, as the node list does.
  STDMETHOD(nextNode)(IXMLDOMNode** nextItem) = 0;
  STDMETHOD(reset)() = 0;

 protected:
  ~IXMLDOMNamedNodeMap() = default;
};

/// An element.
struct IXMLDOMElement : IXMLDOMNode {
  STDMETHOD(get_tagName)(BSTR* tagName) = 0;
  STDMETHOD(getAttribute)(BSTR name, VARIANT* value) = 0;
  STDMETHOD(setAttribute)(BSTR name, VARIANT value) = 0;
  /// Sets an attribute node that belongs to no element; one of the same name is replaced (and
  /// answered through `attributeOut`, which may be null).
  STDMETHOD(setAttributeNode)(IXMLDOMAttribute* attribute, IXMLDOMAttribute** attributeOut) = 0;

 protected:
  ~IXMLDOMElement() = default;
};

/// An attribute.
struct IXMLDOMAttribute : IXMLDOMNode {
  STDMETHOD(get_name)(BSTR* attributeName) = 0;
  STDMETHOD(get_value)(VARIANT* attributeValue) = 0;
  STDMETHOD(put_value)(VARIANT attributeValue) = 0;

 protected:
  ~IXMLDOMAttribute() = default;
};

/// Text, CDATA and comment nodes.
struct IXMLDOMCharacterData : IXMLDOMNode {
  STDMETHOD(get_data)(BSTR* data) = 0;

 protected:
  ~IXMLDOMCharacterData() = default;
};

/// A text node.
struct IXMLDOMText : IXMLDOMCharacterData {
 protected:
  ~IXMLDOMText() = default;
};

/// What the last load reported: code 0 when it succeeded.
struct IXMLDOMParseError : IDispatch {
  STDMETHOD(get_errorCode)(long* errorCode) = 0;
  STDMETHOD(get_url)(BSTR* urlString) = 0;
  STDMETHOD(get_reason)(BSTR* reasonString) = 0;
  STDMETHOD(get_srcText)(BSTR* sourceString) = 0;
  STDMETHOD(get_line)(long* lineNumber) = 0;
  STDMETHOD(get_linepos)(long* linePosition) = 0;
  STDMETHOD(get_filepos)(long* filePosition) = 0;

 protected:
  ~IXMLDOMParseError() = default;
};

/// A document. load and save take a stream (VT_UNKNOWN); save writes the encoding that the
/// document's XML declaration names (UTF-8 without one), CR LF after each top-level node.
/// White-space-only text between elements is not kept (except inside xml:space="preserve").
struct IXMLDOMDocument : IXMLDOMNode {
  STDMETHOD(get_documentElement)(IXMLDOMElement** element) = 0;
  STDMETHOD(createElement)(BSTR tagName, IXMLDOMElement** element) = 0;
  STDMETHOD(createTextNode)(BSTR data, IXMLDOMText** text) = 0;
  STDMETHOD(get_parseError)(IXMLDOMParseError** errorObj) = 0;
  STDMETHOD(put_async)(VARIANT_BOOL isAsync) = 0;
  STDMETHOD(put_validateOnParse)(VARIANT_BOOL isValidating) = 0;
  STDMETHOD(put_resolveExternals)(VARIANT_BOOL isResolving) = 0;
  STDMETHOD(load)(VARIANT xmlSource, VARIANT_BOOL* isSuccessful) = 0;
  STDMETHOD(loadXML)(BSTR bstrXML, VARIANT_BOOL* isSuccessful) = 0;
  STDMETHOD(save)(VARIANT destination) = 0;
  /// A new element (NODE_ELEMENT) or attribute (NODE_ATTRIBUTE; `type` an integer variant) of
  /// the qualified name in the namespace `namespaceURI` (none when empty).
  STDMETHOD(createNode)(VARIANT type, BSTR name, BSTR namespaceURI, IXMLDOMNode** node) = 0;

 protected:
  ~IXMLDOMDocument() = default;
};

/// The document with its properties. The layer's own property "TlmDtdFolder" (a VT_BSTR folder
/// path) names the only folder from which a validating load reads the document's DTD; without
/// it a load reads no DTD and no external entity at all. "SelectionLanguage" takes only "XPath";
/// "SelectionNamespaces" takes the prefixes of the XPath queries as declarations
/// ("xmlns:psf='URI' xmlns:psk='URI'"), replacing the earlier ones.
struct IXMLDOMDocument2 : IXMLDOMDocument {
  STDMETHOD(validate)(IXMLDOMParseError** errorObj) = 0;
  STDMETHOD(setProperty)(BSTR name, VARIANT value) = 0;
  STDMETHOD(getProperty)(BSTR name, VARIANT* value) = 0;

 protected:
  ~IXMLDOMDocument2() = default;
};

/// Where a SAX event came from.
struct ISAXLocator : IUnknown {
  STDMETHOD(getLineNumber)(int* line) = 0;
  STDMETHOD(getColumnNumber)(int* column) = 0;

 protected:
  ~ISAXLocator() = default;
};

/// The attributes of a start-element event.
struct ISAXAttributes : IUnknown {
  STDMETHOD(getLength)(int* length) = 0;
  STDMETHOD(getQName)(int index, const WCHAR** qName, int* qNameLength) = 0;
  STDMETHOD(getValue)(int index, const WCHAR** value, int* valueLength) = 0;

 protected:
  ~ISAXAttributes() = default;
};

/// Receiver of the document's content.
struct ISAXContentHandler : IUnknown {
  STDMETHOD(putDocumentLocator)(ISAXLocator* locator) = 0;
  STDMETHOD(startDocument)() = 0;
  STDMETHOD(endDocument)() = 0;
  STDMETHOD(startPrefixMapping)(const WCHAR* prefix, int prefixLength, const WCHAR* uri, int uriLength) = 0;
  STDMETHOD(endPrefixMapping)(const WCHAR* prefix, int prefixLength) = 0;
  STDMETHOD(startElement)(const WCHAR* namespaceUri, int namespaceUriLength, const WCHAR* localName,
                          int localNameLength, const WCHAR* qName, int qNameLength, ISAXAttributes* attributes) = 0;
  STDMETHOD(endElement)(const WCHAR* namespaceUri, int namespaceUriLength, const WCHAR* localName,
                        int localNameLength, const WCHAR* qName, int qNameLength) = 0;
  STDMETHOD(characters)(const WCHAR* chars, int charsLength) = 0;
  STDMETHOD(ignorableWhitespace)(const WCHAR* chars, int charsLength) = 0;
  STDMETHOD(processingInstruction)(const WCHAR* target, int targetLength, const WCHAR* data, int dataLength) = 0;
  STDMETHOD(skippedEntity)(const WCHAR* name, int nameLength) = 0;

 protected:
  ~ISAXContentHandler() = default;
};

/// Receiver of notations and unparsed entities.
struct ISAXDTDHandler : IUnknown {
  STDMETHOD(notationDecl)(const WCHAR* name, int nameLength, const WCHAR* publicId, int publicIdLength,
                          const WCHAR* systemId, int systemIdLength) = 0;
  STDMETHOD(unparsedEntityDecl)(const WCHAR* name, int nameLength, const WCHAR* publicId, int publicIdLength,
                                const WCHAR* systemId, int systemIdLength, const WCHAR* notationName,
                                int notationNameLength) = 0;

 protected:
  ~ISAXDTDHandler() = default;
};

/// Receiver of errors.
struct ISAXErrorHandler : IUnknown {
  STDMETHOD(error)(ISAXLocator* locator, const WCHAR* errorMessage, HRESULT errorCode) = 0;
  STDMETHOD(fatalError)(ISAXLocator* locator, const WCHAR* errorMessage, HRESULT errorCode) = 0;
  STDMETHOD(ignorableWarning)(ISAXLocator* locator, const WCHAR* errorMessage, HRESULT errorCode) = 0;

 protected:
  ~ISAXErrorHandler() = default;
};

/// Receiver of comments, CDATA bounds, the document type and entity bounds.
struct ISAXLexicalHandler : IUnknown {
  STDMETHOD(startDTD)(const WCHAR* name, int nameLength, const WCHAR* publicId, int publicIdLength,
                      const WCHAR* systemId, int systemIdLength) = 0;
  STDMETHOD(endDTD)() = 0;
  STDMETHOD(startEntity)(const WCHAR* name, int nameLength) = 0;
  STDMETHOD(endEntity)(const WCHAR* name, int nameLength) = 0;
  STDMETHOD(startCDATA)() = 0;
  STDMETHOD(endCDATA)() = 0;
  STDMETHOD(comment)(const WCHAR* chars, int charsLength) = 0;

 protected:
  ~ISAXLexicalHandler() = default;
};

/// Receiver of the declarations of the document type.
struct ISAXDeclHandler : IUnknown {
  STDMETHOD(elementDecl)(const WCHAR* name, int nameLength, const WCHAR* model, int modelLength) = 0;
  STDMETHOD(attributeDecl)(const WCHAR* elementName, int elementNameLength, const WCHAR* attributeName,
                           int attributeNameLength, const WCHAR* type, int typeLength, const WCHAR* valueDefault,
                           int valueDefaultLength, const WCHAR* value, int valueLength) = 0;
  STDMETHOD(internalEntityDecl)(const WCHAR* name, int nameLength, const WCHAR* value, int valueLength) = 0;
  STDMETHOD(externalEntityDecl)(const WCHAR* name, int nameLength, const WCHAR* publicId, int publicIdLength,
                                const WCHAR* systemId, int systemIdLength) = 0;

 protected:
  ~ISAXDeclHandler() = default;
};

/// The SAX reader. parse takes a DOM document (VT_DISPATCH or VT_UNKNOWN) and replays it as
/// events; the properties are the SAX 2 names "http://xml.org/sax/properties/lexical-handler"
/// and "http://xml.org/sax/properties/declaration-handler".
struct ISAXXMLReader : IUnknown {
  STDMETHOD(putContentHandler)(ISAXContentHandler* handler) = 0;
  STDMETHOD(putDTDHandler)(ISAXDTDHandler* handler) = 0;
  STDMETHOD(putErrorHandler)(ISAXErrorHandler* handler) = 0;
  STDMETHOD(putProperty)(const WCHAR* name, VARIANT value) = 0;
  STDMETHOD(parse)(VARIANT input) = 0;

 protected:
  ~ISAXXMLReader() = default;
};

/// The SAX writer: the events it receives as XML text. With output set to an empty string it
/// collects the text, which get_output answers as a string; with indent the elements go on
/// lines of their own, one tab deeper per level, CR LF between lines; an element that holds
/// character data, or is inside xml:space="preserve", keeps its content on its line.
struct IMXWriter : IDispatch {
  STDMETHOD(put_output)(VARIANT destination) = 0;
  STDMETHOD(get_output)(VARIANT* destination) = 0;
  STDMETHOD(put_encoding)(BSTR encoding) = 0;
  STDMETHOD(put_standalone)(VARIANT_BOOL value) = 0;
  STDMETHOD(put_omitXMLDeclaration)(VARIANT_BOOL value) = 0;
  STDMETHOD(put_indent)(VARIANT_BOOL indentMode) = 0;
  STDMETHOD(flush)() = 0;

 protected:
  ~IMXWriter() = default;
};
