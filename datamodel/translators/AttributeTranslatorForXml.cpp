// AttributeTranslatorForXml: the export of a settings tree as the generic attribute XML, into a
// byte buffer (raw or as PJL comment lines) or a file.
#include "AttributeTranslatorForXml.h"

#include <set>
#include <vector>

#include "Attribute.h"
#include "AttributeFilter.h"
#include "CapabilityId.h"
#include "CpssSyntax.h"
#include "DimensionValue.h"
#include "ExceptionClasses.h"
#include "ExceptionSummaryItem.h"
#include "FeatureIdWithContext.h"
#include "InsertSummaryItem.h"
#include "IntegerValue.h"
#include "ListOfAttributes.h"
#include "ListOfValues.h"
#include "ListOfValuesItemId.h"
#include "MicrosoftXmlParser.h"
#include "Number.h"
#include "OptionValue.h"
#include "RangeOfDimensionValue.h"
#include "RangeOfIntegerValue.h"
#include "ResolutionValue.h"
#include "Settings.h"
#include "SortedXmlOutputAttributeComparator.h"
#include "SpecialPageItem.h"
#include "SpecialPagesServices.h"
#include "SpecialPagesSummaryItemList.h"
#include "TalmoDomDocument.h"
#include "TalmoThrow.h"
#include "XmlOutputBufferCallback.h"
#include "XmlOutputEscapedZvtkBufferCallback.h"
#include "XmlTranslatorSupport.h"

using namespace DataModelIds;
using xml_translator::ConvertingFailures;
using xml_translator::ThrowJotf;
using xml_translator::XmlSafeText;

namespace {

// Features the export treats apart.
constexpr LONG kPages = 188;                 // "pages" of a page exception
constexpr LONG kInsertAfterPageNumber = 189; // "insert-after-page-number"
constexpr LONG kInsertCount = 190;           // "insert-count"
constexpr LONG kPageOverrides = 199;         // "page-overrides"
constexpr LONG kInsertSheet = 200;           // "insert-sheet"
constexpr LONG kMediaCol = 210;              // "media-col"
constexpr LONG kMediaColDatabase = 567;      // "media-col-database"

// The orders of the special-pages summary.
constexpr int kExceptionsOrder = 2;
// Both order numbers are cast to SpecialPageSummaryItem::OrderEnum for PopulateSummaryList, so
// they must match its enumerators. ExportExceptionsOrInserts also compares against this one to
// choose which members it overwrites.
constexpr int kInsertsOrder = 3;

// Just under one half; AsIntegerText hands it to Number::GetLongValue.
constexpr double kRoundingOffset = 0.499999;

// The cast is unchecked, so the constants above must stay equal to the enumerators of
// tagFeatureEnum.
tagFeatureEnum Feature(LONG number) { return static_cast<tagFeatureEnum>(number); }

// The type test comes first because a capability also carries a feature number: a capability of
// feature 210 must not pass for "media-col" itself.
bool IsFeature(SettingId const& setting, LONG feature) {
  return setting.GetAttributeIdType() == AttributeId::AIE_FEATUREID && setting.GetFeatureEnum() == Feature(feature);
}

/// A capability of one of the types whose options name features.
bool IsFeatureNamingCapability(SettingId const& setting) {
  // The cast below is valid only for a capability id, so other ids have to leave here.
  if (setting.GetAttributeIdType() != AttributeId::AIE_CAPABILITYID) return false;
  const auto type = static_cast<CapabilityId const&>(setting).GetCapabilityTypeEnum();
  return type == CAPTYPE_SUPPORTED_FEATURES || type == CAPTYPE_REQUIRED_FEATURES || type == CAPTYPE_USER_DEFINABLE;
}

/// The text read as a number and written back as an integer.
CXString AsIntegerText(CXString const& text) {
  return IntegerValue::GetIntegerCpssString(Number(text).GetLongValue(kRoundingOffset));
}

// Counts child nodes of any kind, text included. A null node, or one that tests false, counts as
// childless.
bool HasChildren(XmlDomElement& element) {
  std::unique_ptr<XmlDomNode> node = element.getAsDomNode();
  return node && *node && node->getNumChildNodes() > 0;
}

// Every value text the export writes goes through here and so through XmlSafeText. The document
// must be the one that created the element, since DOM refuses to append nodes of another document.
void AppendText(XmlDomDocument& document, XmlDomElement& element, CXString const& text) {
  std::unique_ptr<XmlDomText> node = document.createTextNode(XmlSafeText(text));
  element.appendChild(*node);
}

/// The attributes of a list in element order, equal ones left out; the entries of the media
/// database are written without their own "media-col" level.
std::vector<Attribute const*> SortedAttributes(ListValue const& list, SettingIdWithContext const& listId) {
  // The comparator decides both order and equality: of two attributes that compare equal, the one
  // inserted first stays and the later one is dropped.
  std::set<Attribute const*, SortedXmlOutputAttributeComparator> sorted;
  const bool inMediaDatabase = IsFeature(listId.GetSetting(), kMediaColDatabase);
  for (auto it = list.CreateValuesIterator(); list.IsValid(*it); list.Increment(*it)) {
    Attribute const& attribute = list.GetAttribute(*it);
    AttributeValue const* value = attribute.GetValue();
    AttributeId const& id = attribute.GetAttributeId();
    // Within the media database, a "media-col" entry that holds a list is replaced by its members.
    // Members of several such entries land in the same set, so equal ones among them are written
    // once. An entry with no value or a value that is not a list is kept as it is.
    if (inMediaDatabase && value && value->IsList() && id.GetAttributeIdType() == AttributeId::AIE_FEATUREID &&
        static_cast<FeatureId const&>(id).GetFeatureEnum() == Feature(kMediaCol)) {
      ListValue const& members = value->GetListValue();
      for (auto m = members.CreateValuesIterator(); members.IsValid(*m); members.Increment(*m))
        sorted.insert(&members.GetAttribute(*m));
      continue;
    }
    sorted.insert(&attribute);
  }
  // The pointers refer into the caller's list, which must stay alive and unchanged while they are
  // used.
  return std::vector<Attribute const*>(sorted.begin(), sorted.end());
}

}  // namespace

// The base class takes over the filter. The filter creator, policies and upgrade services are held
// by reference and must outlive the translator, as must the special-pages services. Those may be
// null; page exceptions and inserts are then written as they are stored, even when expansion is
// asked for.
AttributeTranslatorForXml::AttributeTranslatorForXml(std::unique_ptr<AttributeFilter> filter,
                                                     IAttributeFilterCreator& filterCreator,
                                                     FeaturePolicies const& policies,
                                                     TranslatorUpgradeServices& upgradeServices,
                                                     SpecialPagesServices* specialPages, bool featureNamesFirst)
    : AttributeTranslator(std::move(filter)),
      m_filterCreator(filterCreator),
      m_policies(policies),
      m_upgradeServices(upgradeServices),
      m_pSpecialPages(specialPages),
      m_bFeatureNamesFirst(featureNamesFirst) {}

// Releases none of the services, which are held as references and a plain pointer.
AttributeTranslatorForXml::~AttributeTranslatorForXml() = default;

// The switch has no default, so a compiler can warn when an enumerator is added without a name
// here. A number outside the enumeration, such as 3, falls through to "UNKNOWN!".
CXString AttributeTranslatorForXml::GetDebugDisplayString(XmlEncodingEnum encoding) {
  switch (encoding) {
    case E_RAW_XML_OUTPUT: return CXString(u"E_RAW_XML_OUTPUT");
    case E_EACH_LINE_STARTS_WITH_ZVTK_PJL_COMMENT: return CXString(u"E_EACH_LINE_STARTS_WITH_ZVTK_PJL_COMMENT");
  }
  return CXString(u"UNKNOWN!");
}

CXString AttributeTranslatorForXml::GetDebugDisplayString(ExpandInsertsAndExceptionsEnum expand) {
  switch (expand) {
    case E_EXPORT_NO_INSERT_OR_EXCEPTION_EXPANSION: return CXString(u"E_EXPORT_NO_INSERT_OR_EXCEPTION_EXPANSION");
    case E_EXPORT_EXPAND_INSERTS_AND_EXCEPTIONS: return CXString(u"E_EXPORT_EXPAND_INSERTS_AND_EXCEPTIONS");
  }
  return CXString(u"UNKNOWN!");
}

// ExportAttributeInstance calls this before it knows whether the attribute will be written, so an
// override that creates a grouping element may leave it empty. The returned reference has to stay
// valid after the call, because the finished element is appended to it.
XmlDomElement& AttributeTranslatorForXml::GetParentNode(TalmoDomDocument&, XmlDomElement& parent, bool,
                                                        AttributeId const&) const {
  return parent;
}

// ---- Parser and template ---------------------------------------------------------------------

std::unique_ptr<TalmoXmlParser> AttributeTranslatorForXml::CreateParser(ValidationEnum validation) const {
  static constexpr WCHAR kFunction[] = u"AttributeTranslatorForXml::CreateParser";
  // These defaults stand for an export: without subclass validation the parser gets an empty DTD
  // path and no validation.
  bool validate = false;
  CXString dtdPath;
  std::unique_ptr<TalmoXmlParser> parser;
  // The subclass's answer and the parser's construction both run inside the guarded call, so a
  // failure in either is handled under the initialization code.
  ConvertingFailures(JotfParseException::XMLEXCEPTION_DURING_JOXML_INITIALIZATION, kFunction, __LINE__, [&] {
    if (validation == E_SUBCLASS_VALIDATION) GetXmlValidationDetails(validate, dtdPath);
    parser = std::make_unique<MicrosoftXmlParser>(dtdPath, validate);
  });
  return parser;
}

// The subclass's template supplies the root element that the export fills, so it has to be
// well-formed XML. The document comes from the parser that read the bytes, and ExportToBuffer
// later serializes through that same parser.
std::unique_ptr<XmlDomDocument> AttributeTranslatorForXml::CreateInitialDomDocument(TalmoXmlParser& parser) const {
  ByteBuffer bytes;
  GetXmlTemplate(bytes);
  parser.parse(bytes.data(), static_cast<unsigned long>(bytes.size()));
  return parser.getDocument();
}

// ---- Export ------------------------------------------------------------------------------------

void AttributeTranslatorForXml::ExportToBuffer(ByteBuffer& out, XmlEncodingEnum encoding, bool formatted) const {
  static constexpr WCHAR kFunction[] = u"AttributeTranslatorForXml::ExportToBuffer";
  auto trace = xml_translator::Trace(kFunction, __LINE__);
  // `out` is first touched when serialization starts, so a failure while the tree is being built
  // leaves the caller's buffer as it was.
  ConvertingFailures(JotfParseException::DOMEXCEPTION_DURING_NODE_CREATION, kFunction, __LINE__, [&] {
    std::unique_ptr<TalmoXmlParser> parser = CreateParser(E_NO_VALIDATION);
    {
      // The inner block ends the root and layout objects before the tree is serialized. The parser
      // is declared outside it because convertToXmlStream still needs it.
      std::unique_ptr<XmlDomDocument> document = CreateInitialDomDocument(*parser);
      // The root has to be fetched before the document is moved into the layout below, as
      // `document` is null from then on.
      std::unique_ptr<XmlDomElement> root = document->getDocumentElement();
      if (!root || !*root) ThrowJotf(JotfParseException::PARSE_RESULTED_IN_EMPTY_DOM_DOCUMENT, kFunction, __LINE__);
      std::unique_ptr<TalmoDomDocument> layout = CreateTalmoDomDocument(std::move(document), formatted);
      ExportToDomDocument(*layout, *root);
    }
    // Any value other than the PJL one gives raw output.
    if (encoding == E_EACH_LINE_STARTS_WITH_ZVTK_PJL_COMMENT) {
      XmlOutputEscapedZvtkBufferCallback callback(out);
      parser->convertToXmlStream(callback);
    } else {
      XmlOutputBufferCallback callback(out);
      parser->convertToXmlStream(callback);
    }
  });
}

void AttributeTranslatorForXml::ExportFile(CXString const& path, XmlEncodingEnum encoding, bool formatted) const {
  auto trace = xml_translator::Trace(u"AttributeTranslatorForXml::ExportFile", __LINE__);
  ByteBuffer bytes;
  // The whole document is built in memory first, so a failed export throws before the file at
  // `path` is touched.
  ExportToBuffer(bytes, encoding, formatted);
  // A job ticket carries passcodes: only its owner may read the file.
  xml_translator::WriteOwnerOnlyFile(path, bytes);
}

// Writes one list as one level of elements. Page exceptions and inserts are handed to
// ExportExceptionsOrInserts when expansion applies; everything else is sorted and goes through
// ExportAttributeInstance, which calls back here for nested lists.
void AttributeTranslatorForXml::ExportAttributeList(Settings const& settings, ListValue const& list,
                                                    AttributeFilter const& filter, SettingIdWithContext const& listId,
                                                    TalmoDomDocument& layout, XmlDomElement& parent,
                                                    ExpandInsertsAndExceptionsEnum expand, bool topLevel,
                                                    bool finishGroups) const {
  SettingId const& setting = listId.GetSetting();
  // Expansion needs the request, the services and a non-empty list that belongs to a feature. If
  // one is missing, the list is written as stored.
  if (expand == E_EXPORT_EXPAND_INSERTS_AND_EXCEPTIONS && m_pSpecialPages &&
      setting.GetAttributeIdType() == AttributeId::AIE_FEATUREID && !list.IsEmpty()) {
    if (IsFeature(setting, kPageOverrides) || IsFeature(setting, kInsertSheet)) {
      ExportExceptionsOrInserts(settings, list, filter, listId,
                                IsFeature(setting, kPageOverrides) ? kExceptionsOrder : kInsertsOrder, layout, parent,
                                topLevel, finishGroups);
      return;
    }
  }
  const std::vector<Attribute const*> sorted = SortedAttributes(list, listId);
  // OpenLevel and CloseLevel have to be paired around the members, since the layout's current
  // indent is read for each child written between them.
  layout.OpenLevel();
  for (Attribute const* attribute : sorted)
    ExportAttributeInstance(settings, *attribute, filter, listId, layout, parent, expand, topLevel);
  layout.CloseLevel(parent, finishGroups);
}

// Writes one attribute in three stages: the filter may reject it, a detached element is built and
// filled according to the value's type, and the element is attached only if something was to be
// written. Dropping an attribute late therefore leaves no half-filled element in the tree.
void AttributeTranslatorForXml::ExportAttributeInstance(Settings const& settings, Attribute const& attribute,
                                                        AttributeFilter const& filter,
                                                        SettingIdWithContext const& parentId, TalmoDomDocument& layout,
                                                        XmlDomElement& parent, ExpandInsertsAndExceptionsEnum expand,
                                                        bool topLevel) const {
  static constexpr WCHAR kFunction[] = u"AttributeTranslatorForXml::ExportAttributeInstance";
  AttributeValue const* value = attribute.GetValue();
  if (!value) return;
  // A filter that passes every setting skips both tests below, so unspecified values are written
  // too. An attribute without a value object is left out even then.
  const bool everySetting = filter.PassesEverySetting();
  if (!value->IsSpecified() && !everySetting && !filter.IsWrittenWhenUnspecified(settings, attribute)) return;
  ConvertingFailures(JotfParseException::DOMEXCEPTION_DURING_NODE_CREATION, kFunction, __LINE__, [&] {
    AttributeId const& id = attribute.GetAttributeId();
    std::unique_ptr<SettingIdWithContext> childId = GetUpdatedContextForAttribute(parentId, id, true, false);
    // Without a context for the child there is nothing to test against the filter or to take a
    // syntax from, so the attribute is skipped.
    if (!childId) return;
    const bool isList = value->IsList();
    if (!everySetting && !filter.IsParticipatingInExport(*childId, isList)) return;
    XmlDomElement& target = GetParentNode(layout, parent, topLevel, id);
    XmlDomDocument& document = layout.GetDocument();
    // A placeholder: CreateElementNodeForAttribute replaces it with the syntax it wrote on the
    // element, which the scalar case below needs.
    CpssSyntax syntax(CpssSyntax::ECPSS_INVALID);
    std::unique_ptr<XmlDomElement> element =
        CreateElementNodeForAttribute(document, id, childId->GetSetting(), *value, syntax);
    bool write = false;
    switch (value->GetAttributeValueType()) {
      case AttributeValue::AVTE_LISTOFVALUES:
      case AttributeValue::AVTE_LISTOFATTRIBUTES:
        // The children are added while this element is still detached. Nested lists are never top
        // level and never finish groups.
        ExportAttributeList(settings, value->GetListValue(), filter, *childId, layout, *element, expand, false, false);
        // Emptiness is judged after filtering: a list whose three members were all rejected is
        // treated like one that had none, and the subclass decides whether it appears.
        write = HasChildren(*element) || AllowEmptyListsToBeExported();
        break;
      case AttributeValue::AVTE_OPTION:
      case AttributeValue::AVTE_INTEGER:
      case AttributeValue::AVTE_DIMENSION:
      case AttributeValue::AVTE_STRING:
      case AttributeValue::AVTE_BOOLEAN:
      case AttributeValue::AVTE_BYTES:
      case AttributeValue::AVTE_DATETIME: {
        const CXString text = value->GetAsCpssString();
        // ConvertToCpssSyntax takes the syntax from the setting only for options and strings, so
        // those are the scalars that can meet a range syntax. A single value then becomes a range
        // of one: "5" is written with lower-bound 5 and upper-bound 5. Empty text has no number to
        // give, and the element is dropped.
        if (syntax.GetLeafSyntax().GetSyntaxEnum() == CpssSyntax::ECPSS_RANGE) {
          if (text.IsEmpty()) break;
          const CXString number = AsIntegerText(text);
          CreateAndAddRangeElements(layout, *element, number, number);
          write = true;
          break;
        }
        // A list item can name a feature, as in a list of supported features. Some filters
        // restrict such lists, and an item naming a rejected feature is left out although its own
        // id passed the test above.
        if (value->GetAttributeValueType() == AttributeValue::AVTE_OPTION &&
            id.GetAttributeIdType() == AttributeId::AIE_LISTOFVALUESITEMID && filter.RestrictsFeatureListItems()) {
          AttributeId const& named = static_cast<OptionValue const&>(*value).GetValue();
          if (named.GetAttributeIdType() == AttributeId::AIE_FEATUREID &&
              !filter.IsFeatureListItemParticipatingInExport(parentId, *childId, static_cast<FeatureId const&>(named)))
            break;
        }
        // Only string values can be dropped for being empty; another type with empty text still
        // gets its element.
        if (value->GetAttributeValueType() == AttributeValue::AVTE_STRING && text.IsEmpty() &&
            !AllowEmptyStringValuesToBeExported())
          break;
        AppendText(document, *element, text);
        write = true;
        break;
      }
      case AttributeValue::AVTE_RANGEOFINTEGER: {
        auto const& range = static_cast<RangeOfIntegerValue const&>(*value);
        CreateAndAddRangeElements(layout, *element, IntegerValue::GetIntegerCpssString(range.GetLowerBound()),
                                  IntegerValue::GetIntegerCpssString(range.GetUpperBound()));
        write = true;
        break;
      }
      case AttributeValue::AVTE_RANGEOFDIMENSION: {
        auto const& range = static_cast<RangeOfDimensionValue const&>(*value);
        // The bounds are formatted as dimensions, while the two bound elements carry the integer
        // syntax that CreateAndAddRangeElements gives them. The dimension range shows in the
        // syntax of the outer element.
        CreateAndAddRangeElements(layout, *element, DimensionValue::GetDimensionCpssString(range.GetLowerBound()),
                                  DimensionValue::GetDimensionCpssString(range.GetUpperBound()));
        write = true;
        break;
      }
      case AttributeValue::AVTE_RESOLUTION:
        CreateAndAddResolutionElements(layout, *element, *value);
        write = true;
        break;
      // Not reached for an unlisted value type, because ConvertToCpssSyntax has already thrown
      // while the element was created. A new value type needs a case in both switches.
      default:
        break;
    }
    if (!write) return;
    // Runs only for an attribute that is written, so a level whose members were all skipped stays
    // unmarked. The indentation is a sibling placed in front of the element and must be appended
    // before it.
    layout.MarkLevelHasChildren();
    layout.AppendIndentation(target, layout.GetCurrentIndent());
    target.appendChild(*element);
  });
}

// Writes the list in the order of the special-pages summary instead of element order. Each summary
// item points back to a stored entry by index; the item's page numbers are put into a copy of that
// entry, which is then exported like any attribute. An entry that no summary item refers to is not
// written.
void AttributeTranslatorForXml::ExportExceptionsOrInserts(Settings const& settings, ListValue const& list,
                                                          AttributeFilter const& filter,
                                                          SettingIdWithContext const& listId, int order,
                                                          TalmoDomDocument& layout, XmlDomElement& parent,
                                                          bool topLevel, bool finishGroups) const {
  SpecialPagesSummaryItemList summary;
  // The services bound to these settings stay alive while their summary is read.
  // The summary's lists are read from these settings (an older insert gains its placement list
  // on that first read, as with every reader).
  std::unique_ptr<SpecialPagesServices> bound = SpecialPagesServices::PopulateSummaryList(
      *m_pSpecialPages, const_cast<Settings&>(settings), static_cast<SpecialPageSummaryItem::OrderEnum>(order),
      summary);
  // The page numbers are overwritten in a clone, so the list in the settings keeps its stored
  // values.
  std::unique_ptr<AttributeValue> copied = list.Clone();
  ListValue& copy = copied->GetListValue();
  const auto count = static_cast<std::uint32_t>(copy.GetSize());
  layout.OpenLevel();
  summary.ResetIndex();
  while (summary.HasMoreItems()) {
    SpecialPageSummaryItem const* item = &summary.GetNextItem();
    // Should two items share an index, the second overwrites the first one's numbers in the copy.
    // That does no harm to the output, as the first has already been exported by then.
    const std::uint32_t k = item->GetSpecialPageItem().GetIndexInSettings();
    // Valid indexes run from 0 to count - 1: with three entries, an item with index 3 is skipped.
    if (k >= count) continue;
    Attribute* stored = copy.FindAttributeByIndex(k);
    // Only an entry that is a collection has members to overwrite; anything else is passed over.
    if (!stored || !stored->GetValue() ||
        stored->GetValue()->GetAttributeValueType() != AttributeValue::AVTE_LISTOFATTRIBUTES)
      continue;
    ListValue& collection = stored->GetValue()->GetListValue();
    // Replaces the member if the collection has it and adds it otherwise, so an entry stored
    // without the feature still gets the summary's value. It captures the collection of this pass
    // by reference and must not outlive it.
    auto set = [&collection](LONG feature, std::unique_ptr<AttributeValue> value) {
      const FeatureId id(Feature(feature));
      if (Attribute* member = collection.FindAttribute(id)) {
        member->ReplaceValue(std::move(value));
      } else {
        collection.AddAttribute(std::make_unique<Attribute>(id, std::move(value)));
      }
    };
    if (order == kInsertsOrder) {
      // An item of another type leaves the entry's members alone, and the entry is still exported
      // below.
      if (auto const* insert = dynamic_cast<InsertSummaryItem const*>(item)) {
        set(kInsertAfterPageNumber, std::make_unique<IntegerValue>(static_cast<LONG>(insert->GetAfterPage())));
        set(kInsertCount, std::make_unique<IntegerValue>(static_cast<LONG>(insert->GetQuantity())));
      }
    } else if (auto const* exception = dynamic_cast<ExceptionSummaryItem const*>(item)) {
      // Page numbers are kept as the bit patterns of the stored signed bounds.
      const auto low = static_cast<LONG>(exception->GetPageRange().GetFrom());
      const auto high = static_cast<LONG>(exception->GetPageRange().GetTo());
      // "pages" becomes a list with a single range, whatever it held before. An exception for
      // pages 3 to 7 gives one "value" element with lower-bound 3 and upper-bound 7.
      auto pages = std::make_unique<ListOfValues>();
      pages->AddAttribute(std::make_unique<Attribute>(ListOfValuesItemId(0), std::make_unique<RangeOfIntegerValue>(low, high)));
      set(kPages, std::move(pages));
    }
    // Expansion is switched off for the entry, so lists nested in it are written as they stand in
    // the copy.
    ExportAttributeInstance(settings, *stored, filter, listId, layout, parent,
                            E_EXPORT_NO_INSERT_OR_EXCEPTION_EXPANSION, topLevel);
  }
  layout.CloseLevel(parent, finishGroups);
}

// ---- Elements --------------------------------------------------------------------------------

std::unique_ptr<XmlDomElement> AttributeTranslatorForXml::CreateElementNodeForAttribute(
    XmlDomDocument& document, AttributeId const& id, SettingId const& setting, AttributeValue const& value,
    CpssSyntax& syntaxOut) const {
  // Stays empty except for a capability, so other elements get no "type" attribute. As a
  // capability's element bears its feature's name, "type" is what tells the two apart.
  CXString typeText;
  std::unique_ptr<XmlDomElement> element = ConvertToElementNode(document, id, typeText);
  // The same syntax goes on the element and back to the caller, so the way the content is written
  // agrees with what the element declares.
  syntaxOut = ConvertToCpssSyntax(setting, value);
  element->setAttribute(CXString(u"syntax"), syntaxOut.GetSyntaxString());
  if (syntaxOut.RequiresCpssSpacePreserve()) element->setAttribute(CXString(u"xml:space"), CXString(u"preserve"));
  if (!typeText.IsEmpty()) element->setAttribute(CXString(u"type"), typeText);
  return element;
}

std::unique_ptr<XmlDomElement> AttributeTranslatorForXml::ConvertToElementNode(XmlDomDocument& document,
                                                                               AttributeId const& id,
                                                                               CXString& typeText) const {
  switch (id.GetAttributeIdType()) {
    case AttributeId::AIE_FEATUREID:
      return document.createElement(static_cast<FeatureId const&>(id).GetUniqueName());
    case AttributeId::AIE_CAPABILITYID: {
      auto const& capability = static_cast<CapabilityId const&>(id);
      typeText = capability.GetCapabilityTypeString();
      return document.createElement(FeatureId(capability.GetFeatureEnum()).GetUniqueName());
    }
    // The item's index is not written: items 0 and 1 both become "value" elements, and only their
    // order in the document tells them apart.
    case AttributeId::AIE_LISTOFVALUESITEMID:
      return document.createElement(CXString(u"value"));
    default:
      // Other id types have no element name, so the export fails here instead of writing a
      // nameless element.
      TLM_THROW_EXCEPTION(ExceptionInappropriateAttributeId, u"AttributeTranslatorForXml::ConvertToElementNode", u"");
  }
}

// The value's type alone fixes the syntax, except for options and strings, where the setting is
// asked.
CpssSyntax AttributeTranslatorForXml::ConvertToCpssSyntax(SettingId const& setting, AttributeValue const& value) {
  switch (value.GetAttributeValueType()) {
    case AttributeValue::AVTE_OPTION:
      // These options name features, so they are keywords whatever syntax the setting itself
      // declares.
      if (IsFeatureNamingCapability(setting)) return CpssSyntax::ECPSS_KEYWORD;
      return setting.GetCpssSyntax().GetSimpleSyntax(
          static_cast<OptionValue const&>(value).GetValue().IsDynamicallyGeneratedAttributeId());
    case AttributeValue::AVTE_INTEGER: return CpssSyntax::ECPSS_INTEGER;
    case AttributeValue::AVTE_DIMENSION: return CpssSyntax::ECPSS_DIMENSION;
    case AttributeValue::AVTE_STRING: return setting.GetCpssSyntax().GetLeafSyntax();
    case AttributeValue::AVTE_BOOLEAN: return CpssSyntax::ECPSS_BOOLEAN;
    case AttributeValue::AVTE_RANGEOFINTEGER: return CpssSyntax::ECPSS_RANGE;
    case AttributeValue::AVTE_RANGEOFDIMENSION: return CpssSyntax::ECPSS_RANGEOFDIMENSION;
    case AttributeValue::AVTE_RESOLUTION: return CpssSyntax::ECPSS_RESOLUTION;
    case AttributeValue::AVTE_LISTOFVALUES: return CpssSyntax::ECPSS_1SETOF;
    case AttributeValue::AVTE_LISTOFATTRIBUTES: return CpssSyntax::ECPSS_COLLECTION;
    case AttributeValue::AVTE_BYTES: return CpssSyntax::ECPSS_OCTETSTRING;
    case AttributeValue::AVTE_DATETIME: return CpssSyntax::ECPSS_DATETIME;
    default:
      TLM_THROW_EXCEPTION(ExceptionUnhandledSyntax, u"AttributeTranslatorForXml::ConvertToCpssSyntax", u"");
  }
}

// The texts are written as given: neither their order nor their content is checked here. The
// caller has already put the range syntax on `element`.
void AttributeTranslatorForXml::CreateAndAddRangeElements(TalmoDomDocument& layout, XmlDomElement& element,
                                                          CXString const& lower, CXString const& upper) const {
  layout.OpenLevel();
  // The pairs hold references to the caller's strings, so nothing is copied until the text nodes
  // are made. The lower bound is written first.
  for (auto const& [name, text] : {std::pair<WCHAR const*, CXString const&>{u"lower-bound", lower},
                                   std::pair<WCHAR const*, CXString const&>{u"upper-bound", upper}}) {
    layout.MarkLevelHasChildren();
    layout.AppendIndentation(element, layout.GetCurrentIndent());
    CreateAndAddSimpleElement(layout, element, CXString(name), CpssSyntax::ECPSS_INTEGER, text);
  }
  layout.CloseLevel(element, false);
}

void AttributeTranslatorForXml::CreateAndAddResolutionElements(TalmoDomDocument& layout, XmlDomElement& element,
                                                               AttributeValue const& value) const {
  // The cast relies on the caller, which comes here only for AVTE_RESOLUTION.
  auto const& resolution = static_cast<ResolutionValue const&>(value);
  // Numbers and names are matched by position, so the two arrays and the loop bound of 3 must
  // change together. A resolution of 600 by 1200 gives cross-feed 600, then feed-direction 1200,
  // then units.
  const LONG numbers[] = {resolution.GetCrossFeed(), resolution.GetFeedDirection(), resolution.GetUnits()};
  static constexpr WCHAR const* kNames[] = {u"cross-feed", u"feed-direction", u"units"};
  layout.OpenLevel();
  for (int i = 0; i < 3; ++i) {
    layout.MarkLevelHasChildren();
    layout.AppendIndentation(element, layout.GetCurrentIndent());
    CreateAndAddSimpleElement(layout, element, CXString(kNames[i]), CpssSyntax::ECPSS_INTEGER,
                              IntegerValue::GetIntegerCpssString(numbers[i]));
  }
  layout.CloseLevel(element, false);
}

// Adds a leaf without asking the filter and without indenting it; callers mark the level and
// append the indentation first.
void AttributeTranslatorForXml::CreateAndAddSimpleElement(TalmoDomDocument& layout, XmlDomElement& parent,
                                                          CXString const& name, CpssSyntax const& syntax,
                                                          CXString const& text) const {
  XmlDomDocument& document = layout.GetDocument();
  std::unique_ptr<XmlDomElement> element = document.createElement(name);
  element->setAttribute(CXString(u"syntax"), syntax.GetSyntaxString());
  if (syntax.RequiresCpssSpacePreserve()) element->setAttribute(CXString(u"xml:space"), CXString(u"preserve"));
  AppendText(document, *element, text);
  parent.appendChild(*element);
}
