// PrintCapabilitiesXmlDocument: the integer, string and real ParameterDef shapes, Feature, PickOne
// feature and Option elements, display-name replacement and the queries below a feature node.
#include "PrintCapabilitiesXmlDocument.h"

#include <vector>

#include "PrintTicketQueryBuilder.h"
#include "TicketDocResult.h"
#include "TicketDocText.h"

using PrintSchema::PrintSchemaFrameworkNamespace;
using PrintSchema::PrintSchemaKeywordsNamespace;
using ticketdoc::Formatted;
using ticketdoc::IsEmpty;
using ticketdoc::View;

namespace {

constexpr HRESULT kNotFound = HRESULT_FROM_WIN32(ERROR_NOT_FOUND);

std::u16string Joined(CComBSTR const& prefix, std::u16string_view name) {
  return std::u16string(prefix.View()) + std::u16string(name);
}

}  // namespace

#define TLM_CHECK(expression) CheckTicketDocResult((expression), kFunction, __LINE__)
#define TLM_RAISE(hr) RaiseTicketDocResult((hr), kFunction, __LINE__)

PrintCapabilitiesXmlDocument::PrintCapabilitiesXmlDocument(IXMLDOMDocument2* document)
    : PrintSchemaXmlDocument(u"PrintCapabilities", document) {}

PrintCapabilitiesXmlDocument::~PrintCapabilitiesXmlDocument() = default;

void PrintCapabilitiesXmlDocument::DebugDumpXmlToFileInTempDirectory(CXString const& name) {
  PrintSchemaXmlDocument::DebugDumpXmlToFileInTempDirectory(CXString(u"PrintCapabilities_"), name);
}

void PrintCapabilitiesXmlDocument::CreateParameterDef(BSTR prefix, BSTR name, IXMLDOMElement** element,
                                                      const WCHAR* function) {
  const WCHAR* kFunction = function;
  if (!element) TLM_RAISE(E_POINTER);
  *element = nullptr;
  CreateNamedElement(u"ParameterDef", std::u16string(View(prefix)) + std::u16string(View(name)), element, kFunction);
}

void PrintCapabilitiesXmlDocument::AppendProperty(IXMLDOMElement* parent, PropertySpec const& property,
                                                  const WCHAR* function) {
  CComBSTR name(property.name), type(property.type), value(property.value);
  ComRef<IXMLDOMElement> element;
  CreateProperty(property.ns, name, type, value, element.Out());
  const WCHAR* kFunction = function;
  ComRef<IXMLDOMNode> appended;
  TLM_CHECK(parent->appendChild(element.Get(), appended.Out()));
}

void PrintCapabilitiesXmlDocument::AppendProperties(IXMLDOMElement* parent,
                                                    std::initializer_list<PropertySpec> properties,
                                                    const WCHAR* function) {
  const WCHAR* kFunction = function;
  std::vector<ComRef<IXMLDOMElement>> created(properties.size());
  std::size_t i = 0;
  for (PropertySpec const& property : properties) {
    CComBSTR name(property.name), type(property.type), value(property.value);
    CreateProperty(property.ns, name, type, value, created[i++].Out());
  }
  for (ComRef<IXMLDOMElement> const& element : created) {
    ComRef<IXMLDOMNode> appended;
    TLM_CHECK(parent->appendChild(element.Get(), appended.Out()));
  }
}

HRESULT PrintCapabilitiesXmlDocument::CreateIntegerParameterDef(BSTR prefix, BSTR name, BSTR mandatory,
                                                                BSTR displayName, int defaultValue, int minimum,
                                                                int maximum, int multiple, BSTR unitType,
                                                                IXMLDOMElement** element) {
  constexpr const WCHAR* kFunction = u"PrintCapabilitiesXmlDocument::CreateIntegerParameterDef";
  CreateParameterDef(prefix, name, element, kFunction);
  const CComBSTR xsd = GetXmlSchemaNsPrefix(), kw = GetKeywordsNsPrefix();
  AppendProperties(*element,
                   {{PrintSchemaFrameworkNamespace, u"DataType", u"QName", Joined(xsd, u"integer")},
                    {PrintSchemaFrameworkNamespace, u"DefaultValue", u"integer", Formatted("%i", defaultValue)},
                    {PrintSchemaFrameworkNamespace, u"MaxValue", u"integer", Formatted("%i", maximum)},
                    {PrintSchemaFrameworkNamespace, u"MinValue", u"integer", Formatted("%i", minimum)},
                    {PrintSchemaFrameworkNamespace, u"Mandatory", u"QName", Joined(kw, View(mandatory))},
                    {PrintSchemaFrameworkNamespace, u"UnitType", u"string", std::u16string(View(unitType))}},
                   kFunction);
  if (multiple > 0)
    AppendProperty(*element, {PrintSchemaFrameworkNamespace, u"Multiple", u"integer", Formatted("%i", multiple)},
                   kFunction);
  if (!IsEmpty(displayName))
    AppendProperty(*element, {PrintSchemaKeywordsNamespace, u"DisplayName", u"string", std::u16string(View(displayName))},
                   kFunction);
  return S_OK;
}

HRESULT PrintCapabilitiesXmlDocument::CreateStringParameterDef(BSTR prefix, BSTR name, BSTR mandatory,
                                                               BSTR displayName, BSTR defaultValue, int minimumLength,
                                                               int maximumLength, BSTR unitType,
                                                               IXMLDOMElement** element) {
  constexpr const WCHAR* kFunction = u"PrintCapabilitiesXmlDocument::CreateStringParameterDef";
  CreateParameterDef(prefix, name, element, kFunction);
  const CComBSTR xsd = GetXmlSchemaNsPrefix(), kw = GetKeywordsNsPrefix();
  AppendProperties(*element,
                   {{PrintSchemaFrameworkNamespace, u"DataType", u"QName", Joined(xsd, u"string")},
                    {PrintSchemaFrameworkNamespace, u"MaxLength", u"integer", Formatted("%i", maximumLength)},
                    {PrintSchemaFrameworkNamespace, u"MinLength", u"integer", Formatted("%i", minimumLength)},
                    {PrintSchemaFrameworkNamespace, u"Mandatory", u"QName", Joined(kw, View(mandatory))},
                    {PrintSchemaFrameworkNamespace, u"UnitType", u"string", std::u16string(View(unitType))}},
                   kFunction);
  if (!IsEmpty(displayName))
    AppendProperty(*element, {PrintSchemaKeywordsNamespace, u"DisplayName", u"string", std::u16string(View(displayName))},
                   kFunction);
  AppendProperty(*element, {PrintSchemaFrameworkNamespace, u"DefaultValue", u"string", std::u16string(View(defaultValue))},
                 kFunction);
  return S_OK;
}

HRESULT PrintCapabilitiesXmlDocument::CreateRealParameterDef(BSTR prefix, BSTR name, BSTR mandatory, BSTR displayName,
                                                             float defaultValue, float minimum, float maximum,
                                                             float multiple, BSTR unitType, IXMLDOMElement** element) {
  constexpr const WCHAR* kFunction = u"PrintCapabilitiesXmlDocument::CreateRealParameterDef";
  CreateParameterDef(prefix, name, element, kFunction);
  const CComBSTR xsd = GetXmlSchemaNsPrefix(), kw = GetKeywordsNsPrefix();
  auto real = [](float value) { return Formatted("%.2f", static_cast<double>(value)); };
  AppendProperties(*element,
                   {{PrintSchemaFrameworkNamespace, u"DataType", u"QName", Joined(xsd, u"decimal")},
                    // The default is typed as a string, the limits as decimals.
                    {PrintSchemaFrameworkNamespace, u"DefaultValue", u"string", real(defaultValue)},
                    {PrintSchemaFrameworkNamespace, u"MaxValue", u"decimal", real(maximum)},
                    {PrintSchemaFrameworkNamespace, u"MinValue", u"decimal", real(minimum)},
                    {PrintSchemaFrameworkNamespace, u"Mandatory", u"QName", Joined(kw, View(mandatory))},
                    {PrintSchemaFrameworkNamespace, u"UnitType", u"string", std::u16string(View(unitType))}},
                   kFunction);
  if (multiple > 0.0f)
    AppendProperty(*element, {PrintSchemaFrameworkNamespace, u"Multiple", u"decimal", real(multiple)}, kFunction);
  if (!IsEmpty(displayName))
    AppendProperty(*element, {PrintSchemaKeywordsNamespace, u"DisplayName", u"string", std::u16string(View(displayName))},
                   kFunction);
  return S_OK;
}

HRESULT PrintCapabilitiesXmlDocument::CreateFeature(BSTR name, BSTR displayName, IXMLDOMElement** element) {
  constexpr const WCHAR* kFunction = u"PrintCapabilitiesXmlDocument::CreateFeature";
  if (!element) TLM_RAISE(E_POINTER);
  *element = nullptr;
  CreateNamedElement(u"Feature", Joined(GetKeywordsNsPrefix(), View(name)), element, kFunction);
  if (!IsEmpty(displayName))
    AppendProperty(*element, {PrintSchemaKeywordsNamespace, u"DisplayName", u"string", std::u16string(View(displayName))},
                   kFunction);
  return S_OK;
}

HRESULT PrintCapabilitiesXmlDocument::CreatePickOneFeature(BSTR name, BSTR displayName, IXMLDOMElement** element) {
  constexpr const WCHAR* kFunction = u"PrintCapabilitiesXmlDocument::CreatePickOneFeature";
  CreateFeature(name, displayName, element);
  AppendProperty(*element,
                 {PrintSchemaFrameworkNamespace, u"SelectionType", u"QName", Joined(GetKeywordsNsPrefix(), u"PickOne")},
                 kFunction);
  return S_OK;
}

HRESULT PrintCapabilitiesXmlDocument::CreateOption(BSTR name, BSTR prefix, BSTR displayName, BSTR constrained,
                                                   IXMLDOMElement** element) {
  constexpr const WCHAR* kFunction = u"PrintCapabilitiesXmlDocument::CreateOption";
  if (IsEmpty(name) || IsEmpty(prefix)) TLM_RAISE(E_INVALIDARG);
  if (!element) TLM_RAISE(E_POINTER);
  *element = nullptr;
  CreateNamedElement(u"Option", std::u16string(View(prefix)) + std::u16string(View(name)), element, kFunction);
  if (!IsEmpty(displayName))
    AppendProperty(*element, {PrintSchemaKeywordsNamespace, u"DisplayName", u"string", std::u16string(View(displayName))},
                   kFunction);
  if (!IsEmpty(constrained))
    TLM_CHECK(AppendXMLAttribute(*element, u"constrained", u"", Joined(GetKeywordsNsPrefix(), View(constrained)).c_str()));
  return S_OK;
}

void PrintCapabilitiesXmlDocument::CreateAndAppendOption(BSTR name, BSTR prefix, BSTR displayName, BSTR constrained,
                                                         IXMLDOMElement* parent) {
  ComRef<IXMLDOMElement> option;
  CreateOption(name, prefix, displayName, constrained, option.Out());
  AppendChild(parent, option.Get());
}

HRESULT PrintCapabilitiesXmlDocument::SelectBelow(IXMLDOMNode* node, BSTR query, IXMLDOMNode** found,
                                                  const WCHAR* function) {
  const WCHAR* kFunction = function;
  *found = nullptr;
  const HRESULT hr = TLM_CHECK(node->selectSingleNode(query, found));
  return *found ? S_OK : (hr == S_OK ? S_FALSE : hr);
}

HRESULT PrintCapabilitiesXmlDocument::ReplaceDisplayNamePropertyValue(IXMLDOMNode* node, BSTR text) {
  constexpr const WCHAR* kFunction = u"PrintCapabilitiesXmlDocument::ReplaceDisplayNamePropertyValue";
  if (!node) TLM_RAISE(E_INVALIDARG);
  CComBSTR dot(u"."), displayName(u"DisplayName"), query;
  PrintTicketQueryBuilder builder(GetFrameworkNsPrefix(), dot);
  builder.AddChildPropertyValue(GetKeywordsNsPrefix(), displayName);
  builder.GetQuery(&query);
  ComRef<IXMLDOMNode> value;
  if (SelectBelow(node, query, value.Out(), kFunction) != S_OK) return kNotFound;
  CComBSTR replacement(View(text));
  TLM_CHECK(value->put_text(replacement));
  return S_OK;
}

HRESULT PrintCapabilitiesXmlDocument::ReplaceOptionDisplayNamePropertyValue(IXMLDOMNode* feature, BSTR prefix,
                                                                            BSTR option, BSTR text) {
  constexpr const WCHAR* kFunction = u"PrintCapabilitiesXmlDocument::ReplaceOptionDisplayNamePropertyValue";
  if (IsEmpty(prefix) || IsEmpty(option) || IsEmpty(text)) TLM_RAISE(E_INVALIDARG);
  if (!feature) TLM_RAISE(E_POINTER);
  ComRef<IXMLDOMNode> found;
  if (GetChildOptionNodeIfExists(feature, prefix, option, found.Out()) != S_OK) return S_FALSE;
  // An option without a display name keeps what it has.
  ReplaceDisplayNamePropertyValue(found.Get(), text);
  return S_OK;
}

ComRef<IXMLDOMNodeList> PrintCapabilitiesXmlDocument::GetChildOptionNodes(IXMLDOMNode* feature) {
  constexpr const WCHAR* kFunction = u"PrintCapabilitiesXmlDocument::GetChildOptionNodes";
  if (!feature) TLM_RAISE(E_POINTER);
  CComBSTR query(u"./" + std::u16string(GetFrameworkNsPrefix().View()) + u"Option");
  ComRef<IXMLDOMNodeList> options;
  TLM_CHECK(feature->selectNodes(query, options.Out()));
  return options;
}

HRESULT PrintCapabilitiesXmlDocument::GetChildOptionNodeIfExists(IXMLDOMNode* feature, BSTR prefix, BSTR option,
                                                                 IXMLDOMNode** node) {
  constexpr const WCHAR* kFunction = u"PrintCapabilitiesXmlDocument::GetChildOptionNodeIfExists";
  if (!feature || !node) TLM_RAISE(E_POINTER);
  CComBSTR dot(u"."), query;
  PrintTicketQueryBuilder builder(GetFrameworkNsPrefix(), dot);
  builder.AddChildOptionName(prefix, option);
  builder.GetQuery(&query);
  return SelectBelow(feature, query, node, kFunction);
}

CXString PrintCapabilitiesXmlDocument::GetChildScoredPropertyValueAsString(IXMLDOMNode* node, BSTR name) {
  constexpr const WCHAR* kFunction = u"PrintCapabilitiesXmlDocument::GetChildScoredPropertyValueAsString";
  if (!node) TLM_RAISE(E_POINTER);
  CComBSTR dot(u"."), query;
  PrintTicketQueryBuilder builder(GetFrameworkNsPrefix(), dot);
  builder.AddScoredProperty(GetKeywordsNsPrefix(), name);
  builder.GetQuery(&query);
  ComRef<IXMLDOMNode> scored;
  if (SelectBelow(node, query, scored.Out(), kFunction) != S_OK) TLM_RAISE(E_FAIL);
  VARIANT value;
  VariantInit(&value);
  TLM_CHECK(scored->get_nodeTypedValue(&value));
  CComBSTR text;
  if (value.vt == VT_BSTR) {
    text.Attach(value.bstrVal);
  } else {
    VariantClear(&value);
  }
  if (text.Length() == 0) TLM_RAISE(E_FAIL);
  return CXString(text.m_str, static_cast<int>(text.Length()));
}

int PrintCapabilitiesXmlDocument::GetChildScoredPropertyValueAsInteger(IXMLDOMNode* node, BSTR name) {
  const CXString text = GetChildScoredPropertyValueAsString(node, name);
  return ticketdoc::WideToInt(std::u16string_view(text, static_cast<std::size_t>(text.GetLength())));
}

HRESULT PrintCapabilitiesXmlDocument::GetParameterDefNodeIfExists(BSTR prefix, BSTR name, IXMLDOMNode** node) {
  PrintTicketQueryBuilder builder(GetFrameworkNsPrefix());
  builder.AddParameterDef(prefix, name);
  CComBSTR query;
  builder.GetQuery(&query);
  return GetNode(query, node);
}

HRESULT PrintCapabilitiesXmlDocument::DeleteParameterDefNodeIfExists(BSTR prefix, BSTR name) {
  ComRef<IXMLDOMNode> node;
  if (GetParameterDefNodeIfExists(prefix, name, node.Out()) != S_OK) return S_FALSE;
  DeleteNode(node.Get());
  return S_OK;
}
