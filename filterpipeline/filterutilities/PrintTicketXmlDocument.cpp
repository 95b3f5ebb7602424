// PrintTicketXmlDocument: option and scored-property reads, the Feature/Option and parameter
// builders, deletions, and the DEVMODE snapshot and JOTF initialisers of a print ticket.
#include "PrintTicketXmlDocument.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "Number.h"
#include "PrintTicketAttributeBytesReaderWriter.h"
#include "PrintTicketQueryBuilder.h"
#include "TalmoComException.h"
#include "TalmoUtilities.h"
#include "TicketDocComRef.h"
#include "TicketDocResult.h"
#include "TicketDocText.h"
#include "tlmwin/text.h"

using ticketdoc::Formatted;
using ticketdoc::IsEmpty;
using ticketdoc::View;

namespace {

// Returned rather than raised by the option, feature and scored-property reads, so a caller must
// test their result even though real failures arrive as exceptions.
constexpr HRESULT kNotFound = HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
// Shared by the reader and the writer of the snapshot. Both join it to the user-keywords prefix,
// so changing either on one side only would leave stored snapshots unfound.
constexpr WCHAR kSnapshotName[] = u"PageDevmodeSnapshot";
constexpr WCHAR kJotfName[] = u"JobTalmoJotfJobTicket";
/// The private part as the plug-in writes it: size, signature, version and property-area size.
constexpr DWORD kOemSize = 5956;
constexpr DWORD kOemSignature = 0x544C4E31;
constexpr DWORD kOemVersion = 1;
constexpr DWORD kOemAreaSize = 5900;
/// A DEVMODE must hold its whole public part before its driver-extra area is looked at.
constexpr WORD kPublicSize = sizeof(DEVMODEW);
/// The longest Base64 text (no line breaks) of the largest DEVMODE a snapshot may hold.
constexpr std::size_t kMaxSnapshotText = 4 * ((PrintTicketXmlDocument::kMaxDevmodeBytes + 2) / 3);

// Padding stands only at the end of Base64 text: at most two '=' after the last data character,
// completing its last group of four (line breaks and spaces between are skipped, as the decoder
// skips them). The decoder itself passes over a '=' anywhere, which would read "A=A=" as data.
bool PaddingOnlyAtEnd(std::u16string_view text) {
  // Counts rather than positions are enough, because data after a '=' ends the scan. "AAA=" passes
  // (3 + 1 = 4), "AA=" fails (2 + 1 = 3) and "A=A=" fails at its second 'A'. Text without any '='
  // passes at whatever length and is left to the decoder.
  std::size_t data = 0, padding = 0;
  for (char16_t c : text) {
    if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n') continue;
    if (c == u'=') {
      ++padding;
      continue;
    }
    if (padding) return false;
    ++data;
  }
  return padding == 0 || (padding <= 2 && (data + padding) % 4 == 0);
}

// Copies the bytes instead of casting the pointer, since a field inside a byte buffer need not be
// aligned for a DWORD. The value is taken in the machine's own byte order.
DWORD ReadDword(unsigned char const* at) {
  DWORD value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

// The text of a node's typed value, owned by the caller; null when the value is not text.
BSTR TypedText(IXMLDOMNode* node, const WCHAR* function) {
  VARIANT value;
  VariantInit(&value);
  CheckTicketDocResult(node->get_nodeTypedValue(&value), function, __LINE__);
  // Only a VT_BSTR hands its string on, and the variant is deliberately not cleared then, because
  // the caller now owns that string. A variant of another type is cleared here, so nothing it
  // holds leaks.
  if (value.vt != VT_BSTR) {
    VariantClear(&value);
    return nullptr;
  }
  return value.bstrVal;
}

// The widened text of ANSI bytes up to their first NUL, as a "%s" format takes them.
std::u16string WidenAnsi(ByteBuffer const& bytes) {
  std::size_t length = 0;
  while (length < bytes.size() && bytes[length] != 0) ++length;
  // MultiByteToWideChar reports a length of 0 as an error, so empty input, or input starting with
  // a NUL, gives the empty text here. The bytes 'a', 'b', 0, 'c' have length 2 and give "ab".
  if (length == 0) return {};
  const char* text = reinterpret_cast<const char*>(bytes.data());
  // The first call only measures. As the explicit length leaves out the NUL, `units` counts no
  // terminator and the string gets exactly the converted characters.
  const int units = MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), nullptr, 0);
  if (units <= 0) return {};
  std::u16string wide(static_cast<std::size_t>(units), u'\0');
  MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), wide.data(), units);
  return wide;
}

}  // namespace

// Both macros need a `kFunction` in scope where they are used, so a method has to declare it
// before its first check. TLM_CHECK is an expression, and AppendToElement returns its value.
#define TLM_CHECK(expression) CheckTicketDocResult((expression), kFunction, __LINE__)
#define TLM_RAISE(hr) RaiseTicketDocResult((hr), kFunction, __LINE__)

PrintTicketXmlDocument::PrintTicketXmlDocument(IXMLDOMDocument2* document)
    : PrintSchemaXmlDocument(u"PrintTicket", document) {}

PrintTicketXmlDocument::~PrintTicketXmlDocument() = default;

// Builds one query for the feature's Option or its OptionName value, then splits the qualified
// name found at its colon. When nothing is found, `*option` and `*prefix` keep what they held, so
// a caller's default survives.
HRESULT PrintTicketXmlDocument::GetFeatureOption(BSTR feature, BSTR* option, BSTR* prefix) {
  constexpr const WCHAR* kFunction = u"PrintTicketXmlDocument::GetFeatureOption";
  if (!option) TLM_RAISE(E_POINTER);
  if (IsEmpty(feature)) TLM_RAISE(E_INVALIDARG);
  const CComBSTR fw = GetFrameworkNsPrefix(), kw = GetKeywordsNsPrefix();
  PrintTicketQueryBuilder builder(fw);
  builder.AddFeature(kw, feature);
  builder.AddOption(kw);
  CComBSTR query;
  builder.GetQuery(&query);
  ComRef<IXMLDOMNode> node;
  if (GetNode(query, node.Out()) != S_OK) return kNotFound;
  CComBSTR name, nameAttribute(u"name");
  // The query also selects the Value of the feature's OptionName scored property, which has no name.
  if (GetAttributeValue(node.Get(), nameAttribute, &name) != S_OK) name.Attach(TypedText(node.Get(), kFunction));
  // For "psk:Landscape" the colon is at 3, the local name is "Landscape" and the prefix is "psk:",
  // colon included. A name without a colon, the empty one among them, raises E_FAIL before either
  // output is touched.
  const std::u16string_view text = name.View();
  const std::size_t colon = text.find(u':');
  if (colon == std::u16string_view::npos) TLM_RAISE(E_FAIL);
  CComBSTR local(text.substr(colon + 1));
  // The old string is freed, so the caller must pass either null or a BSTR it owns, never an
  // uninitialised pointer. The same holds for `*prefix`.
  SysFreeString(*option);
  *option = local.Detach();
  if (prefix) {
    CComBSTR qualifier(text.substr(0, colon + 1));
    SysFreeString(*prefix);
    *prefix = qualifier.Detach();
  }
  return S_OK;
}

// Takes out the first occurrence of the keywords prefix, colon included, so "psk:None" becomes
// "None". A text in which the prefix does not occur keeps its own prefix and still gives S_OK.
HRESULT PrintTicketXmlDocument::StripKeywordNamespace(BSTR* text) {
  constexpr const WCHAR* kFunction = u"PrintTicketXmlDocument::StripKeywordNamespace";
  if (!text) TLM_RAISE(E_POINTER);
  if (IsEmpty(*text)) TLM_RAISE(E_INVALIDARG);
  const CComBSTR kw = GetKeywordsNsPrefix();
  std::u16string stripped(View(*text));
  if (kw.Length() == 0) return S_OK;
  const std::size_t at = stripped.find(kw.View());
  if (at == std::u16string::npos) return S_OK;
  stripped.erase(at, kw.Length());
  // The replacement is made before the caller's string is freed, and `*text` then owns it. The
  // caller must therefore hold the string through this same pointer and keep no other copy of the
  // address.
  CComBSTR copy(stripped);
  SysFreeString(*text);
  *text = copy.Detach();
  return S_OK;
}

// Accepts only a name attribute. Unlike GetFeatureOption it does not fall back to the node's text,
// so a Value node selected by the query counts as not found. It overwrites `*option` without
// freeing it; both callers set it to null first.
HRESULT PrintTicketXmlDocument::NamedOption(BSTR xpath, BSTR* option) {
  ComRef<IXMLDOMNode> node;
  if (GetNode(xpath, node.Out()) != S_OK) return kNotFound;
  CComBSTR name, nameAttribute(u"name");
  if (GetAttributeValue(node.Get(), nameAttribute, &name) != S_OK || name.Length() == 0) return kNotFound;
  // Passes the wrapper's inner pointer so that the string can be exchanged while `name` remains
  // its owner. The length test above keeps this call from raising E_INVALIDARG.
  StripKeywordNamespace(&name.m_str);
  *option = name.Detach();
  return S_OK;
}

// `*option` is set to null without being freed, in contrast to GetFeatureOption, so a string
// already held there must be released by the caller beforehand.
HRESULT PrintTicketXmlDocument::GetSubFeatureOption(BSTR feature, BSTR subFeature, BSTR* option) {
  constexpr const WCHAR* kFunction = u"PrintTicketXmlDocument::GetSubFeatureOption";
  if (!option) TLM_RAISE(E_POINTER);
  *option = nullptr;
  if (IsEmpty(feature) || IsEmpty(subFeature)) TLM_RAISE(E_INVALIDARG);
  const CComBSTR kw = GetKeywordsNsPrefix();
  PrintTicketQueryBuilder builder(GetFrameworkNsPrefix());
  builder.AddFeature(kw, feature);
  // A second feature step narrows the first: the sub-feature is looked for at any depth below the
  // feature, and the option step then applies to the sub-feature.
  builder.AddFeature(kw, subFeature);
  builder.AddOption(kw);
  CComBSTR query;
  builder.GetQuery(&query);
  return NamedOption(query, option);
}

HRESULT PrintTicketXmlDocument::QueryNodeOption(BSTR xpath, BSTR* option) {
  constexpr const WCHAR* kFunction = u"PrintTicketXmlDocument::QueryNodeOption";
  if (!option) TLM_RAISE(E_POINTER);
  *option = nullptr;
  if (IsEmpty(xpath)) TLM_RAISE(E_INVALIDARG);
  return NamedOption(xpath, option);
}

HRESULT PrintTicketXmlDocument::FeaturePresent(BSTR feature, IXMLDOMNode** node) {
  constexpr const WCHAR* kFunction = u"PrintTicketXmlDocument::FeaturePresent";
  if (IsEmpty(feature)) TLM_RAISE(E_INVALIDARG);
  ComRef<IXMLDOMNode> found;
  CComBSTR kw = GetKeywordsNsPrefix();
  if (GetFeatureNodeIfExists(kw, feature, found.Out()) != S_OK) return kNotFound;
  // The caller receives the reference and must release it. With a null `node` the call is a plain
  // test for presence, and `found` releases the element itself.
  if (node) *node = found.Detach();
  return S_OK;
}

HRESULT PrintTicketXmlDocument::GetScoredPropertyValue(BSTR feature, BSTR property, BSTR* value) {
  constexpr const WCHAR* kFunction = u"PrintTicketXmlDocument::GetScoredPropertyValue";
  if (!value) TLM_RAISE(E_POINTER);
  *value = nullptr;
  if (IsEmpty(feature) || IsEmpty(property)) TLM_RAISE(E_INVALIDARG);
  const CComBSTR kw = GetKeywordsNsPrefix();
  PrintTicketQueryBuilder builder(GetFrameworkNsPrefix());
  builder.AddFeature(kw, feature);
  builder.AddScoredProperty(kw, property);
  CComBSTR query;
  builder.GetQuery(&query);
  // Every result other than S_OK is folded into the one not-found code, so callers have a single
  // case to handle.
  return GetNodeValue(query, value) == S_OK ? S_OK : kNotFound;
}

HRESULT PrintTicketXmlDocument::GetScoredPropertyValue(BSTR feature, BSTR property, int* value) {
  constexpr const WCHAR* kFunction = u"PrintTicketXmlDocument::GetScoredPropertyValue";
  if (!value) TLM_RAISE(E_POINTER);
  CComBSTR text;
  const HRESULT hr = GetScoredPropertyValue(feature, property, &text);
  // Written only on success, so a caller can preset a default and ignore the not-found result.
  if (hr == S_OK) *value = ticketdoc::WideToInt(text.View());
  return hr;
}

HRESULT PrintTicketXmlDocument::GetScoredPropertyValue(BSTR feature, BSTR property, float* value) {
  constexpr const WCHAR* kFunction = u"PrintTicketXmlDocument::GetScoredPropertyValue";
  if (!value) TLM_RAISE(E_POINTER);
  CComBSTR text;
  const HRESULT hr = GetScoredPropertyValue(feature, property, &text);
  // An empty text gives 0 without being parsed, and other text is parsed as a double and then
  // narrowed. As in the int overload, `*value` is left alone when the property is not found.
  if (hr == S_OK)
    *value = text.Length() == 0
                 ? 0.0f
                 : static_cast<float>(Number(CXString(text.m_str, static_cast<int>(text.Length()))).GetDoubleValue());
  return hr;
}

HRESULT PrintTicketXmlDocument::GetParameterInitNodeIfExists(BSTR prefix, BSTR name, IXMLDOMNode** node) {
  PrintTicketQueryBuilder builder(GetFrameworkNsPrefix());
  builder.AddParameterInit(prefix, name);
  CComBSTR query;
  builder.GetQuery(&query);
  return GetNode(query, node);
}

HRESULT PrintTicketXmlDocument::GetParameterInitValueNodeIfExists(BSTR prefix, BSTR name, IXMLDOMNode** node) {
  PrintTicketQueryBuilder builder(GetFrameworkNsPrefix());
  builder.AddParameterInit(prefix, name);
  // Extends the initialiser's path by one child step, so the result is its Value element and not
  // the ParameterInit itself. An initialiser without a Value is reported as missing.
  builder.AddValue();
  CComBSTR query;
  builder.GetQuery(&query);
  return GetNode(query, node);
}

void PrintTicketXmlDocument::GetPageDevmodeSnapshotFromPrintTicket(ByteBuffer& devmode) {
  constexpr const WCHAR* kFunction = u"PrintTicketXmlDocument::GetPageDevmodeSnapshotFromPrintTicket";
  // Cleared first because an empty buffer is how "no snapshot" is reported. A missing initialiser
  // and an empty Value both end that way, without raising.
  devmode.clear();
  CComBSTR pv = GetUserKeywordsNsPrefix(), name(kSnapshotName);
  ComRef<IXMLDOMNode> value;
  if (GetParameterInitValueNodeIfExists(pv, name, value.Out()) != S_OK) return;
  CComBSTR text;
  TLM_CHECK(value->get_text(&text));
  // The text comes from an application or a spool file: it is bounded before anything is decoded.
  if (text.Length() > kMaxSnapshotText) TLM_RAISE(E_FAIL);
  if (text.Length() == 0) return;
  if (!PaddingOnlyAtEnd(text.View())) TLM_RAISE(E_FAIL);
  // Four Base64 characters give at most three bytes, so a buffer as long as the text is large
  // enough: 8 characters reserve 8 bytes and decode to at most 6. `decoded` goes in as the
  // capacity and comes back as the number of bytes written, to which the buffer is cut afterwards.
  devmode.resize(text.Length());
  int decoded = static_cast<int>(devmode.size());
  if (!TalmoUtilities::Base64Decode(text.m_str, static_cast<int>(text.Length()), devmode.data(), &decoded)) {
    devmode.clear();
    TLM_RAISE(E_FAIL);
  }
  devmode.resize(static_cast<std::size_t>(decoded));
}

// Turns the raising reader into one that returns codes, then checks sizes from the outside in: the
// public part, the whole DEVMODE, and last the private part. `hr` starts as E_FAIL and becomes
// S_OK only when the last test passes.
HRESULT PrintTicketXmlDocument::GetDevmodeFromPrintTicket(ByteBuffer& devmode) {
  HRESULT hr = E_FAIL;
  try {
    GetPageDevmodeSnapshotFromPrintTicket(devmode);
    if (devmode.empty()) return S_FALSE;
    hr = E_FAIL;
    // The public part must hold both sizes, and the DEVMODE they describe must lie wholly within
    // the decoded bytes before any part of the driver-extra area is read.
    if (devmode.size() >= kPublicSize) {
      auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
      // Both fields are 16 bits wide, so their sum, at most 131070, cannot overflow.
      const std::size_t whole = static_cast<std::size_t>(dm->dmSize) + dm->dmDriverExtra;
      if (dm->dmSize >= kPublicSize && whole <= devmode.size()) {
        // Drops bytes decoded beyond the DEVMODE: with dmSize 220, dmDriverExtra 1000 and 1222
        // decoded bytes, 1220 remain. The pointer is taken anew because a resize may move the
        // buffer.
        devmode.resize(whole);
        dm = reinterpret_cast<DEVMODEW*>(devmode.data());
        auto const* part =
            static_cast<unsigned char const*>(PrintTicketAttributeBytesReaderWriter::GetOemDevmodeFromDevmode(dm));
        // The four leading DWORDs, at offsets 0, 4, 8 and 12, must all equal the constants above.
        // A missing part or a single mismatch leaves `hr` at E_FAIL.
        if (part && ReadDword(part) == kOemSize && ReadDword(part + 4) == kOemSignature &&
            ReadDword(part + 8) == kOemVersion && ReadDword(part + 12) == kOemAreaSize)
          hr = S_OK;
      }
    }
  } catch (TalmoComException const& e) {
    hr = static_cast<HRESULT>(e.GetHresult());
  }
  // Keeps the rule that the buffer holds data only together with S_OK, also after an exception
  // that came once bytes had been decoded.
  if (hr != S_OK) devmode.clear();
  return hr;
}

HRESULT PrintTicketXmlDocument::CreateFeatureOptionPair(bool featureInKeywords, BSTR feature,
                                                        IXMLDOMElement** featureElement,
                                                        IXMLDOMElement** optionElement) {
  constexpr const WCHAR* kFunction = u"PrintTicketXmlDocument::CreateFeatureOptionPair";
  if (!featureElement || !optionElement) TLM_RAISE(E_POINTER);
  *featureElement = nullptr;
  *optionElement = nullptr;
  if (IsEmpty(feature)) TLM_RAISE(E_INVALIDARG);
  const std::u16string fw(GetFrameworkNsPrefix().View());
  // Only the value of the Feature's name attribute depends on this flag. The Feature and Option
  // elements themselves belong to the framework namespace.
  const CComBSTR featurePrefix = featureInKeywords ? GetKeywordsNsPrefix() : GetUserKeywordsNsPrefix();
  CreateNamedElement(u"Feature", std::u16string(featurePrefix.View()) + std::u16string(View(feature)), featureElement,
                     kFunction);
  TLM_CHECK(CreateXMLElement((fw + u"Option").c_str(), PrintSchema::kFrameworkNamespaceUri, optionElement));
  if (!*optionElement) TLM_RAISE(E_FAIL);
  ComRef<IXMLDOMNode> appended;
  // Joins the Option to the Feature while the caller keeps a reference to each. Attaching the
  // Feature to the ticket therefore brings the Option along, and both references still have to be
  // released.
  TLM_CHECK((*featureElement)->appendChild(*optionElement, appended.Out()));
  return S_OK;
}

HRESULT PrintTicketXmlDocument::CreateFeatureOptionPair(bool featureInKeywords, BSTR feature, bool optionInKeywords,
                                                        BSTR option, IXMLDOMElement** featureElement,
                                                        IXMLDOMElement** optionElement) {
  constexpr const WCHAR* kFunction = u"PrintTicketXmlDocument::CreateFeatureOptionPair";
  if (!featureElement || !optionElement) TLM_RAISE(E_POINTER);
  *featureElement = nullptr;
  *optionElement = nullptr;
  if (IsEmpty(feature) || IsEmpty(option)) TLM_RAISE(E_INVALIDARG);
  // The shorter overload builds the pair with an unnamed Option; only the name attribute is added
  // here. That attribute has no namespace of its own, but its value carries a prefix.
  CreateFeatureOptionPair(featureInKeywords, feature, featureElement, optionElement);
  const CComBSTR optionPrefix = optionInKeywords ? GetKeywordsNsPrefix() : GetUserKeywordsNsPrefix();
  const std::u16string name = std::u16string(optionPrefix.View()) + std::u16string(View(option));
  TLM_CHECK(AppendXMLAttribute(*optionElement, u"name", u"", name.c_str()));
  return S_OK;
}

void PrintTicketXmlDocument::CreateParameterInit(BSTR prefix, BSTR name, const WCHAR* type, BSTR value,
                                                 IXMLDOMElement** initialiser, const WCHAR* function) {
  // The macros pick up the public caller's name through this local, so a failure is reported under
  // the method that was called and not under this helper.
  const WCHAR* kFunction = function;
  if (!initialiser) TLM_RAISE(E_POINTER);
  *initialiser = nullptr;
  // An empty value is refused as well, so an initialiser cannot be used to store an empty string.
  if (IsEmpty(prefix) || IsEmpty(name) || IsEmpty(value)) TLM_RAISE(E_INVALIDARG);
  CreateNamedElement(u"ParameterInit", std::u16string(View(prefix)) + std::u16string(View(name)), initialiser,
                     kFunction);
  if (type) {
    CComBSTR typeName(type);
    AppendTypedValue(*initialiser, typeName, value, kFunction);
    return;
  }
  // Without a type the Value is built by hand, holding just the text, instead of going through
  // AppendTypedValue.
  const std::u16string fw(GetFrameworkNsPrefix().View());
  ComRef<IXMLDOMElement> untyped;
  TLM_CHECK(CreateXMLElement((fw + u"Value").c_str(), PrintSchema::kFrameworkNamespaceUri, untyped.Out()));
  if (!untyped) TLM_RAISE(E_FAIL);
  TLM_CHECK(untyped->put_text(value));
  ComRef<IXMLDOMNode> appended;
  TLM_CHECK((*initialiser)->appendChild(untyped.Get(), appended.Out()));
}

HRESULT PrintTicketXmlDocument::CreateStringParameterInit(BSTR prefix, BSTR name, BSTR value,
                                                          IXMLDOMElement** initialiser) {
  CreateParameterInit(prefix, name, u"string", value, initialiser, u"PrintTicketXmlDocument::CreateStringParameterInit");
  return S_OK;
}

HRESULT PrintTicketXmlDocument::CreateIntegerParameterInit(BSTR prefix, BSTR name, int value,
                                                           IXMLDOMElement** initialiser) {
  // A negative value is stored as its unsigned pattern: -1 becomes "4294967295".
  // CreateParamRefInitPair writes the same number as "-1", so the two are not interchangeable for
  // negative values.
  CComBSTR text(Formatted("%u", static_cast<unsigned>(value)));
  CreateParameterInit(prefix, name, u"integer", text, initialiser, u"PrintTicketXmlDocument::CreateIntegerParameterInit");
  return S_OK;
}

HRESULT PrintTicketXmlDocument::CreateUntypedParameterInitFromString(BSTR prefix, BSTR name, BSTR value,
                                                                     IXMLDOMElement** initialiser) {
  CreateParameterInit(prefix, name, nullptr, value, initialiser,
                      u"PrintTicketXmlDocument::CreateUntypedParameterInitFromString");
  return S_OK;
}

HRESULT PrintTicketXmlDocument::CreateParamRefInitPair(BSTR name, BSTR type, BSTR value, IXMLDOMElement** reference,
                                                       IXMLDOMElement** initialiser) {
  constexpr const WCHAR* kFunction = u"PrintTicketXmlDocument::CreateParamRefInitPair";
  if (!reference || !initialiser) TLM_RAISE(E_POINTER);
  *reference = nullptr;
  *initialiser = nullptr;
  if (IsEmpty(name) || IsEmpty(type) || IsEmpty(value)) TLM_RAISE(E_INVALIDARG);
  // Reference and initialiser get the identical qualified name. DeleteParamInitOrphans compares
  // these names, so a difference would make the initialiser an orphan. The two elements are not
  // linked otherwise, and the caller attaches each one.
  const std::u16string qualified = std::u16string(GetKeywordsNsPrefix().View()) + std::u16string(View(name));
  CreateNamedElement(u"ParameterRef", qualified, reference, kFunction);
  CreateNamedElement(u"ParameterInit", qualified, initialiser, kFunction);
  AppendTypedValue(*initialiser, type, value, kFunction);
  return S_OK;
}

HRESULT PrintTicketXmlDocument::CreateParamRefInitPair(BSTR name, int value, IXMLDOMElement** reference,
                                                       IXMLDOMElement** initialiser) {
  CComBSTR type(u"integer"), text(Formatted("%i", value));
  return CreateParamRefInitPair(name, type, text, reference, initialiser);
}

// Does not look for an initialiser of the same name first. A caller that wants to replace one
// calls DeleteParameterInitNodeIfExists beforehand.
HRESULT PrintTicketXmlDocument::AppendStringParameterInit(BSTR prefix, BSTR name, BSTR value) {
  ComRef<IXMLDOMElement> initialiser;
  CreateStringParameterInit(prefix, name, value, initialiser.Out());
  AppendChildToRootNode(initialiser.Get());
  return S_OK;
}

HRESULT PrintTicketXmlDocument::AppendIntegerParameterInit(BSTR prefix, BSTR name, int value) {
  ComRef<IXMLDOMElement> initialiser;
  CreateIntegerParameterInit(prefix, name, value, initialiser.Out());
  AppendChildToRootNode(initialiser.Get());
  return S_OK;
}

HRESULT PrintTicketXmlDocument::AppendToElement(BSTR localName, IXMLDOMNode* node) {
  constexpr const WCHAR* kFunction = u"PrintTicketXmlDocument::AppendToElement";
  if (!node) TLM_RAISE(E_POINTER);
  if (IsEmpty(localName)) TLM_RAISE(E_INVALIDARG);
  // The query is a bare qualified name without a leading slash, so it is relative to the node from
  // which GetNode evaluates it.
  CComBSTR query(std::u16string(GetFrameworkNsPrefix().View()) + std::u16string(View(localName)));
  ComRef<IXMLDOMNode> element;
  if (GetNode(query, element.Out()) != S_OK) return S_FALSE;
  ComRef<IXMLDOMNode> appended;
  // The DOM moves a node that already has a parent, so passing an attached node takes it out of
  // its old place.
  return TLM_CHECK(element->appendChild(node, appended.Out()));
}

void PrintTicketXmlDocument::CreateTalmoJotfParameterInit(ByteBuffer const& jotf) {
  constexpr const WCHAR* kFunction = u"PrintTicketXmlDocument::CreateTalmoJotfParameterInit";
  // The text goes in as text, not as a CDATA section: a writer escapes its markup, a reader of the
  // Value's text gets it back as stored.
  CComBSTR text(u"<![CDATA[\n" + WidenAnsi(jotf) + u"\n]]>");
  CComBSTR pv = GetUserKeywordsNsPrefix(), name(kJotfName);
  ComRef<IXMLDOMElement> initialiser;
  CreateStringParameterInit(pv, name, text, initialiser.Out());
  IXMLDOMNode* root = GetRootNode();
  if (!root) TLM_RAISE(E_PENDING);
  ComRef<IXMLDOMNode> first;
  TLM_CHECK(root->get_firstChild(first.Out()));
  // Left empty when the root has no children, in which case insertBefore appends. Otherwise it
  // borrows the pointer that `first` owns; calling VariantClear on it would release a reference
  // that was never added.
  VARIANT before;
  VariantInit(&before);
  if (first) {
    before.vt = VT_UNKNOWN;
    before.punkVal = first.Get();
  }
  ComRef<IXMLDOMNode> inserted;
  TLM_CHECK(root->insertBefore(initialiser.Get(), before, inserted.Out()));
}

HRESULT PrintTicketXmlDocument::AddOrReplacePageDevmodeSnapshotInPrintTicket(DEVMODEW* devmode) {
  constexpr const WCHAR* kFunction = u"PrintTicketXmlDocument::AddOrReplacePageDevmodeSnapshotInPrintTicket";
  if (!devmode) return E_POINTER;
  try {
    // The caller must supply this many readable bytes, as the length comes from the structure's
    // own fields. 220 + 1000 gives 1220 bytes, which encode to 1628 characters.
    const int length = static_cast<int>(devmode->dmSize) + devmode->dmDriverExtra;
    // Line breaks would count towards the limit GetPageDevmodeSnapshotFromPrintTicket sets on the
    // text, which is calculated without them.
    const DWORD flags = TalmoUtilities::ATL_BASE64_FLAG_NOCRLF;
    int needed = TalmoUtilities::Base64EncodeGetRequiredLength(length, flags);
    std::u16string text(static_cast<std::size_t>(needed), u'\0');
    if (!TalmoUtilities::Base64Encode(reinterpret_cast<unsigned char const*>(devmode), length, text.data(), &needed,
                                      flags))
      return E_FAIL;
    // The encoder sets `needed` to the characters actually written, so an estimate that was too
    // large leaves no trailing NULs in the stored value.
    text.resize(static_cast<std::size_t>(needed));
    CComBSTR pv = GetUserKeywordsNsPrefix(), name(kSnapshotName), value(text);
    // Runs only after encoding has succeeded, so a failed encoding leaves the previous snapshot in
    // place. Deleting before appending keeps the old entry from being found in front of the new
    // one.
    DeleteParameterInitNodeIfExists(pv, name);
    ComRef<IXMLDOMElement> initialiser;
    CreateStringParameterInit(pv, name, value, initialiser.Out());
    AppendChildToRootNode(initialiser.Get());
  } catch (TalmoComException const& e) {
    return static_cast<HRESULT>(e.GetHresult());
  }
  (void)kFunction;
  return S_OK;
}

HRESULT PrintTicketXmlDocument::DeleteParameterInitNodeIfExists(BSTR prefix, BSTR name) {
  ComRef<IXMLDOMNode> node;
  if (GetParameterInitNodeIfExists(prefix, name, node.Out()) != S_OK) return S_FALSE;
  return DeleteNode(node.Get());
}

HRESULT PrintTicketXmlDocument::DeleteProperty(BSTR name) {
  constexpr const WCHAR* kFunction = u"PrintTicketXmlDocument::DeleteProperty";
  if (IsEmpty(name)) TLM_RAISE(E_INVALIDARG);
  CComBSTR fw = GetFrameworkNsPrefix();
  PrintTicketQueryBuilder builder(fw);
  // The framework prefix also qualifies the property's name here, so properties named under the
  // keywords or user-keywords prefix are not reached.
  builder.AddProperty(fw, name);
  CComBSTR query;
  builder.GetQuery(&query);
  // AddProperty appends nothing without a framework prefix, and the empty query is caught here
  // before it gets to GetNode.
  if (query.Length() == 0) return S_FALSE;
  ComRef<IXMLDOMNode> node;
  if (GetNode(query, node.Out()) != S_OK) return S_FALSE;
  DeleteNode(node.Get());
  return S_OK;
}

HRESULT PrintTicketXmlDocument::DeleteNodeList(IXMLDOMNodeList* nodes) {
  constexpr const WCHAR* kFunction = u"PrintTicketXmlDocument::DeleteNodeList";
  if (!nodes) TLM_RAISE(E_POINTER);
  long count = 0;
  TLM_CHECK(nodes->get_length(&count));
  // The count is read once and the index always advances, so the list must keep its items when
  // their nodes leave the tree. In a live list such as childNodes, deleting item 0 of A, B, C
  // would make C item 1 and B would be skipped.
  for (long i = 0; i < count; ++i) {
    ComRef<IXMLDOMNode> node;
    TLM_CHECK(nodes->get_item(i, node.Out()));
    if (node) DeleteNode(node.Get());
  }
  return S_OK;
}

// Collects the names in use, then deletes the initialisers whose name is not among them. With a
// reference to "psk:A" and initialisers "psk:A" and "psk:B", only "psk:B" goes. Names are compared
// whole, prefix and letter case included.
HRESULT PrintTicketXmlDocument::DeleteParamInitOrphans(IXMLDOMNodeList* references, IXMLDOMNodeList* initialisers) {
  constexpr const WCHAR* kFunction = u"PrintTicketXmlDocument::DeleteParamInitOrphans";
  if (!references || !initialisers) TLM_RAISE(E_POINTER);
  long referenceCount = 0, initialiserCount = 0;
  TLM_CHECK(references->get_length(&referenceCount));
  if (referenceCount == 0) return DeleteNodeList(initialisers);
  CComBSTR nameAttribute(u"name");
  std::vector<std::u16string> referenced;
  for (long i = 0; i < referenceCount; ++i) {
    ComRef<IXMLDOMNode> reference;
    TLM_CHECK(references->get_item(i, reference.Out()));
    CComBSTR name;
    if (reference && GetAttributeValue(reference.Get(), nameAttribute, &name) == S_OK)
      referenced.emplace_back(name.View());
  }
  TLM_CHECK(initialisers->get_length(&initialiserCount));
  for (long i = 0; i < initialiserCount; ++i) {
    ComRef<IXMLDOMNode> initialiser;
    TLM_CHECK(initialisers->get_item(i, initialiser.Out()));
    CComBSTR name;
    // An initialiser whose name cannot be read is kept, since it cannot be shown to be
    // unreferenced. This holds only when there are references; with none, the whole list is
    // deleted above.
    if (!initialiser || GetAttributeValue(initialiser.Get(), nameAttribute, &name) != S_OK) continue;
    bool named = false;
    for (std::u16string const& r : referenced) named = named || r == name.View();
    if (!named) DeleteNode(initialiser.Get());
  }
  return S_OK;
}

void PrintTicketXmlDocument::DebugDumpXmlToFileInTempDirectory(CXString const& name) {
  PrintSchemaXmlDocument::DebugDumpXmlToFileInTempDirectory(CXString(u"PrintTicket_"), name);
}
