// PrintSchemaXmlDocument: the base of the Print Schema documents (print tickets, print
// capabilities): a loaded DOM document prepared for XPath, the prefixes it uses for the
// namespaces that matter, and the node-level reads, queries and deletions built on them.
#pragma once

#include <optional>
#include <string>

#include "CXString.h"
#include "PrintSchemaNamespaces.h"
#include "tlmwin/ccombstr.h"
#include "tlmwin/msxml.h"

/// Members that compute an HRESULT raise a TalmoComException (empty message) for a negative
/// result and return only S_OK or S_FALSE; QueryNode and QueryNodeValue return 0x80070490 for
/// "not found". Copies share the one DOM document.
class PrintSchemaXmlDocument {
 public:
  /// Wraps `document` (may be null) whose root element is the framework element `rootName`;
  /// learns the prefixes and gives the private keyword namespace the prefix "tlmk:".
  PrintSchemaXmlDocument(const WCHAR* rootName, IXMLDOMDocument2* document);
  PrintSchemaXmlDocument(PrintSchemaXmlDocument const& other);
  PrintSchemaXmlDocument& operator=(PrintSchemaXmlDocument const& other);
  virtual ~PrintSchemaXmlDocument();

  bool HasDomDocument() const { return m_document != nullptr; }
  IXMLDOMDocument2* GetDomDocPtr() const { return m_document; }
  IXMLDOMNode* GetRootNode() const { return m_root; }
  /// The document's XML text; E_FAIL (returned) without a document.
  HRESULT get_xml(BSTR* xml) const;

  CComBSTR GetFrameworkNsPrefix() const;
  CComBSTR GetKeywordsNsPrefix() const;
  CComBSTR GetUserKeywordsNsPrefix() const;
  /// The XML Schema prefix with its colon; empty when the root declares none.
  CComBSTR GetXmlSchemaNsPrefix() const;
  /// The prefix of namespace 0, 1 or 2; E_INVALIDARG for any other.
  CComBSTR GetNsPrefix(PrintSchema::MsPrintTicketNamespacesEnum ns) const;

  /// S_OK when the XPath selects a node, else 0x80070490.
  HRESULT QueryNode(BSTR xpath);
  /// The value of the node the XPath selects (its Value child, or the ParameterInit its
  /// ParameterRef names); 0x80070490 when there is none.
  HRESULT QueryNodeValue(BSTR xpath, BSTR* value);
  /// The value as an integer (sign and leading digits; none gives 0); unchanged when not found.
  HRESULT QueryNodeValue(BSTR xpath, int* value);
  /// The value as a Number narrowed to float; unchanged when not found.
  HRESULT QueryNodeValue(BSTR xpath, float* value);

  /// S_OK with the first Feature named prefix + name, else S_FALSE with null.
  HRESULT GetFeatureNodeIfExists(BSTR prefix, BSTR name, IXMLDOMNode** node);
  /// As GetFeatureNodeIfExists; an absent feature raises E_FAIL.
  HRESULT GetFeatureNode(BSTR prefix, BSTR name, IXMLDOMNode** node);
  /// Removes the node from its parent; S_FALSE for a node without one.
  HRESULT DeleteNode(IXMLDOMNode* node);
  HRESULT DeleteFeatureNodeIfExists(BSTR prefix, BSTR name);
  /// With two or more features of that name, deletes the first one (one per call).
  HRESULT DeleteFeatureNodeIfADuplicateExists(BSTR prefix, BSTR name);
  /// Deletes every Property named prefix + name, at any depth.
  HRESULT DeletePropertyNodesIfExist(BSTR prefix, BSTR name);
  /// Deletes every Feature whose name is in the namespace `uri` as the root declares it; S_FALSE.
  HRESULT DeletePrivateFeatures(BSTR uri);
  /// A diagnostic hook: writes nothing.
  HRESULT DebugDumpXmlToFileInTempDirectory(CXString const& filePrefix, CXString const& name);

  // Element builders: every element is made in the framework namespace under the document's own
  // prefixes and handed out unattached (the caller releases it); the Append members build first
  // and append last, so a failure appends nothing.

  /// A Property named GetNsPrefix(ns) + name; E_INVALIDARG for an empty name.
  HRESULT CreateProperty(PrintSchema::MsPrintTicketNamespacesEnum ns, BSTR name, IXMLDOMElement** element);
  /// A ParameterRef named prefix + name; both must be non-empty.
  void CreateParameterRef(BSTR prefix, BSTR name, IXMLDOMElement** element);
  /// A ScoredProperty named prefix + name (the prefix may be empty) holding the ParameterRef
  /// named referencePrefix + referenceName.
  void CreateParameterRefScoredProperty(BSTR prefix, BSTR name, BSTR referencePrefix, BSTR referenceName,
                                        IXMLDOMElement** element);
  void AppendChildToRootNode(IXMLDOMElement* element);
  void AppendChild(IXMLDOMNode* parent, IXMLDOMNode* child);
  void AppendChildIntegerProperty(IXMLDOMNode* parent, PrintSchema::MsPrintTicketNamespacesEnum ns, BSTR name,
                                  int value);
  void AppendChildStringProperty(IXMLDOMNode* parent, PrintSchema::MsPrintTicketNamespacesEnum ns, BSTR name,
                                 BSTR text);
  void AppendChildIntegerScoredProperty(IXMLDOMNode* parent, BSTR name, int value);
  /// A scored property of type QName whose value is the keywords prefix + value.
  void AppendChildQNameScoredProperty(IXMLDOMNode* parent, BSTR name, BSTR value);
  void AppendChildParameterRefScoredProperty(IXMLDOMNode* parent, BSTR prefix, BSTR name, BSTR referencePrefix,
                                             BSTR referenceName);

 protected:
  HRESULT FixPrivateNameSpacePrefix();
  /// S_OK with the node, S_FALSE with null when nothing matches; E_PENDING without a document.
  HRESULT GetNode(BSTR xpath, IXMLDOMNode** node);
  /// Every framework element of that local name in the document.
  HRESULT GetNodes(BSTR localName, IXMLDOMNodeList** nodes);
  /// S_FALSE (the text untouched) when the node has no such attribute.
  HRESULT GetAttributeValue(IXMLDOMNode* node, BSTR attributeName, BSTR* value);
  HRESULT GetNodeValue(BSTR xpath, BSTR* value);
  HRESULT CreateXMLElement(const WCHAR* qualifiedName, const WCHAR* namespaceUri, IXMLDOMElement** element);
  HRESULT AppendXMLAttribute(IXMLDOMElement* element, const WCHAR* qualifiedName, const WCHAR* namespaceUri,
                             const WCHAR* value);

  HRESULT GetPrefixFromURI(BSTR uri, BSTR* prefix);

  /// The Property above holding a Value of XML Schema type `type` whose text is `value` (which
  /// may be empty). When a step after the Property fails, the element stays in `*element`.
  HRESULT CreateProperty(PrintSchema::MsPrintTicketNamespacesEnum ns, BSTR name, BSTR type, BSTR value,
                         IXMLDOMElement** element);
  /// A ScoredProperty named keywords prefix + name.
  HRESULT CreateScoredProperty(BSTR name, IXMLDOMElement** element);
  /// The ScoredProperty holding a typed Value; name, type and value must be non-empty.
  HRESULT CreateScoredProperty(BSTR name, BSTR type, BSTR value, IXMLDOMElement** element);
  /// The ScoredProperty holding `child`.
  HRESULT CreateScoredProperty(BSTR name, IXMLDOMNode* child, IXMLDOMElement** element);
  HRESULT CreateStringScoredProperty(BSTR name, BSTR value, IXMLDOMElement** element);
  HRESULT CreateIntegerScoredProperty(BSTR name, int value, IXMLDOMElement** element);
  HRESULT CreateRealScoredProperty(BSTR name, float value, IXMLDOMElement** element);

  /// A framework element of that local name with a "name" attribute `nameValue`, into `*element`.
  void CreateNamedElement(const WCHAR* localName, std::u16string const& nameValue, IXMLDOMElement** element,
                          const WCHAR* function);
  /// Gives `outer` a Value child of XML Schema type `type` with the text `value`.
  void AppendTypedValue(IXMLDOMElement* outer, BSTR type, BSTR value, const WCHAR* function);

 private:
  // The private prefix fix-up's steps.
  void MoveAttributesAfterDeclarations(IXMLDOMElement* element);
  std::optional<std::u16string> DeclaredUri(IXMLDOMNode* element, std::u16string const& declaration);
  template <class Visit>
  void ForEachElement(Visit visit);
  std::u16string FreePrivatePrefix(std::u16string const& privateUri);
  void RenamePrivateNames(std::u16string const& oldLocal, std::u16string const& chosen,
                          std::u16string const& privateUri);
  void Construct();
  void ReleaseAll() noexcept;
  HRESULT GetNodeValueOf(IXMLDOMNode* node, BSTR* value);
  HRESULT FeatureQuery(BSTR prefix, BSTR name, BSTR* query) const;

  IXMLDOMDocument2* m_document = nullptr;
  BSTR m_rootName = nullptr;
  BSTR m_xmlSchemaPrefix = nullptr;
  BSTR m_xmlSchemaInstancePrefix = nullptr;
  BSTR m_frameworkPrefix = nullptr;
  BSTR m_keywordsPrefix = nullptr;
  BSTR m_privatePrefix = nullptr;
  IXMLDOMNode* m_root = nullptr;
};
