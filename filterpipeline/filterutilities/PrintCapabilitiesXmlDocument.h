// PrintCapabilitiesXmlDocument: a print-capabilities document: the driver's parameter definitions,
// features and options built under the document's prefixes, display names replaced, and the
// options and scored properties below a feature read.
#pragma once

#include <initializer_list>
#include <string>

#include "CXString.h"
#include "PrintSchemaXmlDocument.h"
#include "TicketDocComRef.h"

/// Members raise a TalmoComException (empty message) for a failure and answer S_OK or S_FALSE;
/// ReplaceDisplayNamePropertyValue answers 0x80070490 for a node without a display name.
class PrintCapabilitiesXmlDocument : public PrintSchemaXmlDocument {
 public:
  explicit PrintCapabilitiesXmlDocument(IXMLDOMDocument2* document);
  PrintCapabilitiesXmlDocument(PrintCapabilitiesXmlDocument const&) = default;
  PrintCapabilitiesXmlDocument& operator=(PrintCapabilitiesXmlDocument const&) = default;
  ~PrintCapabilitiesXmlDocument() override;

  void DebugDumpXmlToFileInTempDirectory(CXString const& name);

  // ParameterDef builders: the element is handed out unattached, and stays in `*element` even when
  // a later step fails.
  HRESULT CreateIntegerParameterDef(BSTR prefix, BSTR name, BSTR mandatory, BSTR displayName, int defaultValue,
                                    int minimum, int maximum, int multiple, BSTR unitType, IXMLDOMElement** element);
  HRESULT CreateStringParameterDef(BSTR prefix, BSTR name, BSTR mandatory, BSTR displayName, BSTR defaultValue,
                                   int minimumLength, int maximumLength, BSTR unitType, IXMLDOMElement** element);
  HRESULT CreateRealParameterDef(BSTR prefix, BSTR name, BSTR mandatory, BSTR displayName, float defaultValue,
                                 float minimum, float maximum, float multiple, BSTR unitType, IXMLDOMElement** element);

  /// A Feature named in the keywords namespace, whatever the caller intends.
  HRESULT CreateFeature(BSTR name, BSTR displayName, IXMLDOMElement** element);
  HRESULT CreatePickOneFeature(BSTR name, BSTR displayName, IXMLDOMElement** element);
  /// An Option named prefix + name; an empty name or prefix raises E_INVALIDARG.
  HRESULT CreateOption(BSTR name, BSTR prefix, BSTR displayName, BSTR constrained, IXMLDOMElement** element);
  void CreateAndAppendOption(BSTR name, BSTR prefix, BSTR displayName, BSTR constrained, IXMLDOMElement* parent);

  /// Replaces the text of the node's DisplayName Value; 0x80070490 (returned) when it has none.
  HRESULT ReplaceDisplayNamePropertyValue(IXMLDOMNode* node, BSTR text);
  /// S_OK when the feature has the option (its display name replaced when it has one), else S_FALSE.
  HRESULT ReplaceOptionDisplayNamePropertyValue(IXMLDOMNode* feature, BSTR prefix, BSTR option, BSTR text);

  ComRef<IXMLDOMNodeList> GetChildOptionNodes(IXMLDOMNode* feature);
  HRESULT GetChildOptionNodeIfExists(IXMLDOMNode* feature, BSTR prefix, BSTR option, IXMLDOMNode** node);
  /// The first scored property of that keywords name at any depth below the node; a missing or
  /// empty one raises E_FAIL.
  CXString GetChildScoredPropertyValueAsString(IXMLDOMNode* node, BSTR name);
  int GetChildScoredPropertyValueAsInteger(IXMLDOMNode* node, BSTR name);

  HRESULT GetParameterDefNodeIfExists(BSTR prefix, BSTR name, IXMLDOMNode** node);
  /// Deletes the first definition of that name in document order.
  HRESULT DeleteParameterDefNodeIfExists(BSTR prefix, BSTR name);

 private:
  /// One Property of a definition: (namespace, name, type, value).
  struct PropertySpec {
    PrintSchema::MsPrintTicketNamespacesEnum ns;
    const WCHAR* name;
    const WCHAR* type;
    std::u16string value;
  };
  /// The ParameterDef element named prefix + name, into `*element`.
  void CreateParameterDef(BSTR prefix, BSTR name, IXMLDOMElement** element, const WCHAR* function);
  /// Creates every property first, then appends them in order.
  void AppendProperties(IXMLDOMElement* parent, std::initializer_list<PropertySpec> properties, const WCHAR* function);
  void AppendProperty(IXMLDOMElement* parent, PropertySpec const& property, const WCHAR* function);
  /// The node the relative query selects below `node`: S_OK, or S_FALSE with null.
  HRESULT SelectBelow(IXMLDOMNode* node, BSTR query, IXMLDOMNode** found, const WCHAR* function);
};
