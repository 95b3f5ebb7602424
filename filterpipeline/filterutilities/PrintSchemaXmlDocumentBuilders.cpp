// PrintSchemaXmlDocument's element builders: Property, ScoredProperty and ParameterRef elements
// with typed values, made under the document's own prefixes, and the members that append them.
#include <cstdio>
#include <string>

#include "PrintSchemaXmlDocument.h"
#include "TicketDocComRef.h"
#include "TicketDocResult.h"

namespace {

// A null BSTR is a valid empty string, so View and IsEmpty treat null and zero length alike, and
// the builders can concatenate a prefix that was never learned without testing it first.
std::u16string_view View(BSTR text) { return text ? std::u16string_view(text, SysStringLen(text)) : std::u16string_view(); }
bool IsEmpty(BSTR text) { return !text || SysStringLen(text) == 0; }

// The ASCII text that a printf format gives for one number.
template <class T>
std::u16string Formatted(const char* format, T value) {
  // 64 bytes hold the longest text the callers here produce: the largest finite float under "%.2f"
  // takes a sign, 39 digits, a point and two decimals, 43 characters in all.
  char buffer[64];
  const int length = std::snprintf(buffer, sizeof buffer, format, value);
  std::u16string text;
  // snprintf returns the length the full text would need, or a negative number on failure, so the
  // loop is bounded by both that length and the buffer. A failure gives an empty string. Widening
  // one char at a time is enough because the output is ASCII.
  for (int i = 0; i < length && i < static_cast<int>(sizeof buffer) - 1; ++i) text += static_cast<char16_t>(buffer[i]);
  return text;
}

}  // namespace

// Both macros read a local named kFunction, so a member must declare one before using them. They
// are macros so that __LINE__ is the line of the failing call.
#define TLM_CHECK(expression) CheckTicketDocResult((expression), kFunction, __LINE__)
#define TLM_RAISE(hr) RaiseTicketDocResult((hr), kFunction, __LINE__)

// Common first step of the Property, ScoredProperty and ParameterRef builders. The caller passes
// its own name as `function`, so a failure in here is reported under the member that was asked for
// the element. If setting the attribute fails, the new element is already in `*element` and
// remains the caller's to release.
void PrintSchemaXmlDocument::CreateNamedElement(const WCHAR* localName, std::u16string const& nameValue,
                                                IXMLDOMElement** element, const WCHAR* function) {
  const WCHAR* kFunction = function;
  // The stored prefixes end with their colon, so plain concatenation gives a qualified name:
  // "psf:" and "Property" make "psf:Property". An empty prefix leaves the bare local name.
  const std::u16string qualified = std::u16string(View(m_frameworkPrefix)) + localName;
  TLM_CHECK(CreateXMLElement(qualified.c_str(), PrintSchema::kFrameworkNamespaceUri, element));
  // A success code without an element is also treated as a failure, because the next step uses the
  // pointer.
  if (!*element) TLM_RAISE(E_FAIL);
  TLM_CHECK(AppendXMLAttribute(*element, u"name", u"", nameValue.c_str()));
}

// The Value element is completed before it is attached, so a failure on the way leaves `outer`
// without a half-made child.
void PrintSchemaXmlDocument::AppendTypedValue(IXMLDOMElement* outer, BSTR type, BSTR value, const WCHAR* function) {
  const WCHAR* kFunction = function;
  const std::u16string qualified = std::u16string(View(m_frameworkPrefix)) + u"Value";
  ComRef<IXMLDOMElement> typed;
  TLM_CHECK(CreateXMLElement(qualified.c_str(), PrintSchema::kFrameworkNamespaceUri, typed.Out()));
  if (!typed) TLM_RAISE(E_FAIL);
  // Without a declared prefix the attribute is plain "type" (still in the instance namespace)
  // and its value the bare type name.
  const std::u16string typeAttribute = std::u16string(View(m_xmlSchemaInstancePrefix)) + u"type";
  // With the prefix "xsd:" and the type "integer" the attribute value is "xsd:integer".
  const std::u16string typeValue = std::u16string(View(m_xmlSchemaPrefix)) + std::u16string(View(type));
  TLM_CHECK(AppendXMLAttribute(typed.Get(), typeAttribute.c_str(), PrintSchema::kXmlSchemaInstanceNamespaceUri,
                               typeValue.c_str()));
  // An empty or null value leaves the Value element present but without text.
  if (!IsEmpty(value)) TLM_CHECK(typed->put_text(value));
  ComRef<IXMLDOMNode> appended;
  // appendChild also hands back a counted reference to the appended node; `appended` exists only
  // to take it.
  TLM_CHECK(outer->appendChild(typed.Get(), appended.Out()));
}

// `*element` is cleared before the name is checked, so a rejected name leaves the caller with null
// and not a stale pointer.
HRESULT PrintSchemaXmlDocument::CreateProperty(PrintSchema::MsPrintTicketNamespacesEnum ns, BSTR name,
                                               IXMLDOMElement** element) {
  constexpr const WCHAR* kFunction = u"PrintSchemaXmlDocument::CreateProperty";
  if (!element) TLM_RAISE(E_POINTER);
  *element = nullptr;
  if (IsEmpty(name)) TLM_RAISE(E_INVALIDARG);
  const std::u16string nameValue = std::u16string(GetNsPrefix(ns).View()) + std::u16string(View(name));
  CreateNamedElement(u"Property", nameValue, element, kFunction);
  return S_OK;
}

// Name and type are checked before anything is written, so a rejection here leaves `*element` as
// it was. `value` is deliberately not checked, unlike in the typed CreateScoredProperty.
HRESULT PrintSchemaXmlDocument::CreateProperty(PrintSchema::MsPrintTicketNamespacesEnum ns, BSTR name, BSTR type,
                                               BSTR value, IXMLDOMElement** element) {
  constexpr const WCHAR* kFunction = u"PrintSchemaXmlDocument::CreateProperty";
  if (!element) TLM_RAISE(E_POINTER);
  if (IsEmpty(name) || IsEmpty(type)) TLM_RAISE(E_INVALIDARG);
  // The result needs no test: this overload either returns S_OK or raises.
  CreateProperty(ns, name, element);
  AppendTypedValue(*element, type, value, kFunction);
  return S_OK;
}

HRESULT PrintSchemaXmlDocument::CreateScoredProperty(BSTR name, IXMLDOMElement** element) {
  constexpr const WCHAR* kFunction = u"PrintSchemaXmlDocument::CreateScoredProperty";
  if (!element) TLM_RAISE(E_POINTER);
  *element = nullptr;
  if (IsEmpty(name)) TLM_RAISE(E_INVALIDARG);
  CreateNamedElement(u"ScoredProperty", std::u16string(View(m_keywordsPrefix)) + std::u16string(View(name)), element,
                     kFunction);
  return S_OK;
}

HRESULT PrintSchemaXmlDocument::CreateScoredProperty(BSTR name, BSTR type, BSTR value, IXMLDOMElement** element) {
  constexpr const WCHAR* kFunction = u"PrintSchemaXmlDocument::CreateScoredProperty";
  if (!element) TLM_RAISE(E_POINTER);
  if (IsEmpty(name) || IsEmpty(type) || IsEmpty(value)) TLM_RAISE(E_INVALIDARG);
  CreateScoredProperty(name, element);
  AppendTypedValue(*element, type, value, kFunction);
  return S_OK;
}

// DOM appendChild moves a node that already has a parent, so `child` leaves its former place. If
// the append fails, the new ScoredProperty is still in `*element`.
HRESULT PrintSchemaXmlDocument::CreateScoredProperty(BSTR name, IXMLDOMNode* child, IXMLDOMElement** element) {
  constexpr const WCHAR* kFunction = u"PrintSchemaXmlDocument::CreateScoredProperty";
  if (!child || !element) TLM_RAISE(E_POINTER);
  if (IsEmpty(name)) TLM_RAISE(E_INVALIDARG);
  CreateScoredProperty(name, element);
  ComRef<IXMLDOMNode> appended;
  TLM_CHECK((*element)->appendChild(child, appended.Out()));
  return S_OK;
}

// The checks repeat those of the typed CreateScoredProperty so that a bad argument is reported
// under this member's name.
HRESULT PrintSchemaXmlDocument::CreateStringScoredProperty(BSTR name, BSTR value, IXMLDOMElement** element) {
  constexpr const WCHAR* kFunction = u"PrintSchemaXmlDocument::CreateStringScoredProperty";
  if (!element) TLM_RAISE(E_POINTER);
  if (IsEmpty(name) || IsEmpty(value)) TLM_RAISE(E_INVALIDARG);
  CComBSTR type(u"string");
  return CreateScoredProperty(name, type, value, element);
}

HRESULT PrintSchemaXmlDocument::CreateIntegerScoredProperty(BSTR name, int value, IXMLDOMElement** element) {
  constexpr const WCHAR* kFunction = u"PrintSchemaXmlDocument::CreateIntegerScoredProperty";
  if (!element) TLM_RAISE(E_POINTER);
  if (IsEmpty(name)) TLM_RAISE(E_INVALIDARG);
  // The text has at least one digit (0 gives "0"), so it passes the non-empty value check that
  // follows.
  CComBSTR type(u"integer"), text(Formatted("%i", value));
  return CreateScoredProperty(name, type, text, element);
}

HRESULT PrintSchemaXmlDocument::CreateRealScoredProperty(BSTR name, float value, IXMLDOMElement** element) {
  constexpr const WCHAR* kFunction = u"PrintSchemaXmlDocument::CreateRealScoredProperty";
  if (!element) TLM_RAISE(E_POINTER);
  if (IsEmpty(name)) TLM_RAISE(E_INVALIDARG);
  // Two decimals are written, whatever the precision of the input: 2.5 becomes "2.50" and 0.004
  // becomes "0.00".
  CComBSTR type(u"decimal"), text(Formatted("%.2f", static_cast<double>(value)));
  return CreateScoredProperty(name, type, text, element);
}

void PrintSchemaXmlDocument::CreateParameterRef(BSTR prefix, BSTR name, IXMLDOMElement** element) {
  constexpr const WCHAR* kFunction = u"PrintSchemaXmlDocument::CreateParameterRef";
  if (!element) TLM_RAISE(E_POINTER);
  if (IsEmpty(prefix) || IsEmpty(name)) TLM_RAISE(E_INVALIDARG);
  CreateNamedElement(u"ParameterRef", std::u16string(View(prefix)) + std::u16string(View(name)), element, kFunction);
}

// Unlike CreateScoredProperty, the prefix comes from the caller and not from the keywords
// namespace. The outer element is made first, so when the reference is rejected or fails, the
// ScoredProperty is already in `*element` for the caller to release.
void PrintSchemaXmlDocument::CreateParameterRefScoredProperty(BSTR prefix, BSTR name, BSTR referencePrefix,
                                                              BSTR referenceName, IXMLDOMElement** element) {
  constexpr const WCHAR* kFunction = u"PrintSchemaXmlDocument::CreateParameterRefScoredProperty";
  if (!element) TLM_RAISE(E_POINTER);
  *element = nullptr;
  CreateNamedElement(u"ScoredProperty", std::u16string(View(prefix)) + std::u16string(View(name)), element,
                     kFunction);
  ComRef<IXMLDOMElement> reference;
  CreateParameterRef(referencePrefix, referenceName, reference.Out());
  ComRef<IXMLDOMNode> appended;
  TLM_CHECK((*element)->appendChild(reference.Get(), appended.Out()));
}

void PrintSchemaXmlDocument::AppendChildToRootNode(IXMLDOMElement* element) {
  constexpr const WCHAR* kFunction = u"PrintSchemaXmlDocument::AppendChildToRootNode";
  if (!element) TLM_RAISE(E_POINTER);
  // The root is missing when no document was loaded into this object, which is reported as
  // E_PENDING, apart from the E_POINTER of a null argument.
  if (!m_root) TLM_RAISE(E_PENDING);
  ComRef<IXMLDOMNode> appended;
  TLM_CHECK(m_root->appendChild(element, appended.Out()));
}

void PrintSchemaXmlDocument::AppendChild(IXMLDOMNode* parent, IXMLDOMNode* child) {
  constexpr const WCHAR* kFunction = u"PrintSchemaXmlDocument::AppendChild";
  if (!parent || !child) TLM_RAISE(E_POINTER);
  ComRef<IXMLDOMNode> appended;
  TLM_CHECK(parent->appendChild(child, appended.Out()));
}

void PrintSchemaXmlDocument::AppendChildIntegerProperty(IXMLDOMNode* parent, PrintSchema::MsPrintTicketNamespacesEnum ns,
                                                        BSTR name, int value) {
  constexpr const WCHAR* kFunction = u"PrintSchemaXmlDocument::AppendChildIntegerProperty";
  // The parent is tested before anything is built; left to AppendChild, a null parent would
  // surface only after the element was made, and as E_POINTER.
  if (!parent) TLM_RAISE(E_INVALIDARG);
  CComBSTR type(u"integer"), text(Formatted("%i", value));
  ComRef<IXMLDOMElement> property;
  CreateProperty(ns, name, type, text, property.Out());
  AppendChild(parent, property.Get());
}

// An empty `text` is accepted and gives a Property whose Value has no text.
void PrintSchemaXmlDocument::AppendChildStringProperty(IXMLDOMNode* parent, PrintSchema::MsPrintTicketNamespacesEnum ns,
                                                       BSTR name, BSTR text) {
  constexpr const WCHAR* kFunction = u"PrintSchemaXmlDocument::AppendChildStringProperty";
  if (!parent) TLM_RAISE(E_INVALIDARG);
  CComBSTR type(u"string");
  ComRef<IXMLDOMElement> property;
  CreateProperty(ns, name, type, text, property.Out());
  AppendChild(parent, property.Get());
}

void PrintSchemaXmlDocument::AppendChildIntegerScoredProperty(IXMLDOMNode* parent, BSTR name, int value) {
  constexpr const WCHAR* kFunction = u"PrintSchemaXmlDocument::AppendChildIntegerScoredProperty";
  if (!parent) TLM_RAISE(E_INVALIDARG);
  ComRef<IXMLDOMElement> scored;
  // The builder raises on failure, so AppendChild is reached only with a finished element.
  CreateIntegerScoredProperty(name, value, scored.Out());
  AppendChild(parent, scored.Get());
}

void PrintSchemaXmlDocument::AppendChildQNameScoredProperty(IXMLDOMNode* parent, BSTR name, BSTR value) {
  constexpr const WCHAR* kFunction = u"PrintSchemaXmlDocument::AppendChildQNameScoredProperty";
  if (!parent) TLM_RAISE(E_INVALIDARG);
  // The value itself is a qualified name: the keywords prefix "psk:" and the value "Portrait" give
  // "psk:Portrait". It must use the document's own prefix, since a reader resolves it through the
  // declarations in scope.
  CComBSTR type(u"QName"), qualified(std::u16string(View(m_keywordsPrefix)) + std::u16string(View(value)));
  ComRef<IXMLDOMElement> scored;
  CreateScoredProperty(name, type, qualified, scored.Out());
  AppendChild(parent, scored.Get());
}

void PrintSchemaXmlDocument::AppendChildParameterRefScoredProperty(IXMLDOMNode* parent, BSTR prefix, BSTR name,
                                                                   BSTR referencePrefix, BSTR referenceName) {
  constexpr const WCHAR* kFunction = u"PrintSchemaXmlDocument::AppendChildParameterRefScoredProperty";
  if (!parent) TLM_RAISE(E_INVALIDARG);
  ComRef<IXMLDOMElement> scored;
  // `scored` owns the element until the append, so a partly built one is released when the builder
  // raises and the parent stays unchanged.
  CreateParameterRefScoredProperty(prefix, name, referencePrefix, referenceName, scored.Out());
  AppendChild(parent, scored.Get());
}
