// AttributeTranslatorForXml, import: parses a document of the generic attribute XML, learns
// which driver version wrote it, and writes its elements into a settings tree.
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>

#include "Attribute.h"
#include "AttributeFilter.h"
#include "AttributeTranslatorForXml.h"
#include "AttributeBytesListValue.h"
#include "BooleanValue.h"
#include "BytesValue.h"
#include "CapabilityId.h"
#include "CpssSyntax.h"
#include "DateTimeValue.h"
#include "DimensionValue.h"
#include "DriverVersionAttributeFilter.h"
#include "EventObserverManager.h"
#include "FeatureChangeObserverManager.h"
#include "FeatureIdWithContext.h"
#include "IAttributeFilterCreator.h"
#include "IntegerValue.h"
#include "ListOfAttributes.h"
#include "ListOfValues.h"
#include "ListOfValuesItemId.h"
#include "Number.h"
#include "OptionValue.h"
#include "RangeOfDimensionValue.h"
#include "RangeOfIntegerValue.h"
#include "ResolutionValue.h"
#include "Settings.h"
#include "SettingsContext.h"
#include "SimpleFile.h"
#include "SingleSettingsImportState.h"
#include "StringValue.h"
#include "TalmoXmlParser.h"
#include "TranslatorUpgradeServices.h"
#include "ValueId.h"
#include "XmlDomDocument.h"
#include "XmlDomNode.h"
#include "XmlTranslatorSupport.h"

using namespace DataModelIds;
using xml_translator::ConvertingFailures;
using xml_translator::ThrowJotf;

// ImportDomTree refuses anything deeper than its own kMaxNesting. If the two limits drift apart
// the build stops, so the walk cannot let in a tree nested deeper than the saved bytes allow.
static_assert(AttributeTranslatorForXml::kMaxNesting == AttributeBytesListValue::kMaxNesting,
              "documents nest no deeper than the saved attribute bytes");

namespace {

constexpr LONG kMediaCol = 210;          // "media-col"
constexpr LONG kMediaColDatabase = 567;  // "media-col-database"
constexpr double kRoundingOffset = 0.499999;
constexpr LONG kUnitsDotsPerCm = 4;
constexpr LONG kUnitsDotsPerInch = 3;

// Takes its argument by value, so the trimming works on a copy and the caller's text stays as it
// was.
CXString Trimmed(CXString text) {
  text.TrimLeft();
  text.TrimRight();
  return text;
}

/// The value of the element's attribute `name`, or nothing when it has none.
std::optional<CXString> AttributeOf(XmlDomNode& element, WCHAR const* name) {
  // An attribute that is present but empty comes back as an empty string, which callers can tell
  // apart from a missing one.
  CXString value;
  if (!element.GetAttribute(CXString(name), value)) return std::nullopt;
  return value;
}

/// "<name> on line <n>" of an element, for the messages of refused values.
CXString ElementAndLine(XmlDomNode& element) {
  CXString name = Trimmed(element.getNodeName());
  // A line number of zero or less counts as unknown, and the message then carries the bare name.
  const long line = element.getSourceLine();
  if (line <= 0) return name;
  CXString text;
  text.Format(u"%s on line %ld", static_cast<LPCWSTR>(name), line);
  return text;
}

/// The element's text: its text and CDATA children joined, internal entities expanded,
/// comments and processing instructions skipped. A reference to an external entity, which is
/// never read, refuses the document rather than cutting the value short; so does a text longer
/// than any value of ours, which would only grow every copy of the settings.
CXString ElementText(XmlDomNode& element) {
  static constexpr WCHAR kFunction[] = u"AttributeTranslatorForXml::ImportDomNodeInstance";
  CXString text;
  if (!element.GetWholeText(text))
    ThrowJotf(JotfParseException::DOMEXCEPTION_DURING_NODE_CONVERSION,
              CXString(u"the value of ") + ElementAndLine(element) + u" refers to an external entity, which is never read",
              kFunction, __LINE__);
  // The length is measured before any trimming, so blanks around a value count towards the limit
  // as well.
  if (text.GetLength() > AttributeTranslatorForXml::kMaxValueTextLength) {
    CXString message;
    message.Format(u"the value of %s is %d characters long; values hold at most %d",
                   static_cast<LPCWSTR>(ElementAndLine(element)), text.GetLength(),
                   AttributeTranslatorForXml::kMaxValueTextLength);
    ThrowJotf(JotfParseException::DOMEXCEPTION_DURING_NODE_CONVERSION, message, kFunction, __LINE__);
  }
  return text;
}

/// Decimal text read as the C library's decimal-to-int conversion reads it (leading blanks, a
/// sign, the digits up to the first other character; 0 without digits), but checked: nothing
/// when the number does not fit in 32 bits.
std::optional<LONG> CheckedDecimal(CXString const& text) {
  int i = 0;
  const int length = text.GetLength();
  while (i < length && (text.GetAt(i) == u' ' || (text.GetAt(i) >= u'\t' && text.GetAt(i) <= u'\r'))) ++i;
  bool negative = false;
  if (i < length && (text.GetAt(i) == u'+' || text.GetAt(i) == u'-')) negative = text.GetAt(i++) == u'-';
  // The digits are gathered in 64 bits and checked after each one. Before each multiplication the
  // value is at most 2147483648, so the next step cannot overflow however many digits the text
  // has.
  std::int64_t value = 0;
  for (; i < length && text.GetAt(i) >= u'0' && text.GetAt(i) <= u'9'; ++i) {
    value = value * 10 + (text.GetAt(i) - u'0');
    // The limit here is one above the largest LONG because the sign is applied only after the
    // loop. "-2147483648" passes with 2147483648, is negated and accepted, while "2147483648"
    // without a sign also passes here and is refused by the range check below.
    if (value > static_cast<std::int64_t>(std::numeric_limits<LONG>::max()) + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<LONG>::max() || value < std::numeric_limits<LONG>::min()) return std::nullopt;
  return static_cast<LONG>(value);
}

/// Whether the decimal integer part of the text (the digits after blanks and a sign, up to the
/// first other character) fits in 32 bits; `Number` would clamp what does not.
bool IntegerPartFits(CXString const& text) {
  std::optional<LONG> part = CheckedDecimal(text);
  return part.has_value();
}

/// The text read as a `Number` and rounded to an integer; nothing when it does not fit in 32 bits.
std::optional<LONG> CheckedRoundedNumber(CXString const& text) {
  // The integer part is checked on the text, before `Number` sees it. After clamping, an oversized
  // number would look like a valid one and the range check below could not notice it.
  if (!IntegerPartFits(text)) return std::nullopt;
  const double rounded = Number::Round(Number(text).GetDoubleValue(), 0, kRoundingOffset);
  // The range is checked again after rounding, since a fraction can carry a number over the edge
  // even though its integer part fits. The cast below is defined only for a finite value within
  // the range of LONG, so NaN and infinity must be stopped here too.
  if (!std::isfinite(rounded) || rounded > static_cast<double>(std::numeric_limits<LONG>::max()) ||
      rounded < static_cast<double>(std::numeric_limits<LONG>::min()))
    return std::nullopt;
  return static_cast<LONG>(rounded);
}

/// (name, text) of the element children that have children; the last of a name wins.
std::map<CXString, CXString> GetIntegerNameValuePairs(XmlDomNode& element) {
  std::map<CXString, CXString> pairs;
  for (std::unique_ptr<XmlDomNode> child = element.getFirstChild(); child && *child; child = child->getNextSibling()) {
    // A child without any content is passed over and gets no entry, so an empty element does not
    // overwrite an earlier filled one of the same name.
    if (!child->isElementNode() || child->getNumChildNodes() == 0) continue;
    pairs[Trimmed(child->getNodeName())] = Trimmed(ElementText(*child));
  }
  return pairs;
}

// A missing name gives an empty text rather than an error. CheckedDecimal reads that as 0, so an
// integer range with only an upper-bound of 5 becomes 0 to 5.
CXString PairText(std::map<CXString, CXString> const& pairs, WCHAR const* name) {
  auto found = pairs.find(CXString(name));
  return found == pairs.end() ? CXString() : found->second;
}

// The id type is tested first because the static_cast is valid only for a CapabilityId. For these
// capabilities ConvertToOptionAttributeId reads the value text as the name of a feature, not as a
// value of the setting.
bool IsFeatureNamingCapability(SettingId const& setting) {
  if (setting.GetAttributeIdType() != AttributeId::AIE_CAPABILITYID) return false;
  const auto type = static_cast<CapabilityId const&>(setting).GetCapabilityTypeEnum();
  return type == CAPTYPE_SUPPORTED_FEATURES || type == CAPTYPE_REQUIRED_FEATURES || type == CAPTYPE_USER_DEFINABLE;
}

// Tells ConvertToAttributeValue which texts to read as a number and rewrite before looking them
// up. The test is on the simple form of the syntax the document states, not on the kind of value
// the setting holds.
bool IsNumericSyntax(CpssSyntax const& syntax) {
  switch (syntax.GetSimpleSyntax(false).GetSyntaxEnum()) {
    case CpssSyntax::ECPSS_INTEGER:
    case CpssSyntax::ECPSS_ENUM:
    case CpssSyntax::ECPSS_RANGE:
    case CpssSyntax::ECPSS_DIMENSION:
    case CpssSyntax::ECPSS_RANGEOFDIMENSION:
      return true;
    default:
      return false;
  }
}

}  // namespace

// ---- Entry points ------------------------------------------------------------------------------

void AttributeTranslatorForXml::ImportFile(CXString const& path, SourceOfTranslatorDataEnum source,
                                           ImportListOfValuesActionEnum action) {
  // The bytes are read as stored and handed on undecoded, which leaves the character encoding to
  // the XML parser. A failure to read the file arises before ImportFromBuffer is entered, so it
  // does not pass through the conversion of failures there.
  ByteBuffer bytes;
  SimpleFile(path, SimpleFile::ENCODING_AS_STORED).ReadTheFile(bytes);
  ImportFromBuffer(bytes, source, action);
}

void AttributeTranslatorForXml::ImportFromBuffer(ByteBuffer const& bytes, SourceOfTranslatorDataEnum source,
                                                 ImportListOfValuesActionEnum action) {
  static constexpr WCHAR kFunction[] = u"AttributeTranslatorForXml::ImportFromBuffer";
  auto trace = xml_translator::Trace(kFunction, __LINE__);
  // The allowance for new dictionary values counts per import. The version pass and the main pass
  // below draw on the same count, because it is reset only here.
  m_uiNewValuesThisImport = 0;
  ConvertingFailures(JotfParseException::ERROR_REPORTED_DURING_PARSE, kFunction, __LINE__, [&] {
    // The import state gets a clone of the filter, so the state has a filter of its own instead of
    // sharing the translator's.
    std::unique_ptr<ImportState> state = CreateImportState(GetAttributeFilter().Clone());
    std::unique_ptr<TalmoXmlParser> parser = CreateParser(E_SUBCLASS_VALIDATION);
    parser->parse(bytes.data(), static_cast<unsigned long>(bytes.size()));
    std::unique_ptr<XmlDomDocument> document = parser->getDocument();
    // Both the pointer and the node it wraps can be null, so each is tested. A document without a
    // root element is reported as an empty document instead of being imported as one without
    // settings.
    std::unique_ptr<XmlDomElement> rootElement = document->getDocumentElement();
    std::unique_ptr<XmlDomNode> root = rootElement && *rootElement ? rootElement->getAsDomNode() : nullptr;
    if (!root || !*root) ThrowJotf(JotfParseException::PARSE_RESULTED_IN_EMPTY_DOM_DOCUMENT, kFunction, __LINE__);
    // The version is read in a separate pass over the same tree, into temporary settings. It comes
    // before the try block because nothing has been written to the target yet, so a failure here
    // leaves no changes to report.
    std::unique_ptr<DriverVersionAttributes> version = CollectVersionInformationFromDomTree(source, *document, *root);
    auto secondTrace = xml_translator::Trace(kFunction, __LINE__);
    PrescanDomTreeToTailorImport(*document, *root, *version, *state);
    // What an import writes before it fails stays in the tree: the target's observers learn of
    // it before the error goes on.
    try {
      // Preparation belongs inside the try block together with the walk, since both work on the
      // target and a failure in either can leave changes behind.
      PrepareDestinationForImport(source, action, *state);
      ImportDomTreeIntoDestinations(*document, *root, *version, source, action, *state);
    } catch (...) {
      ReportChangesOfFailedImportState(*state);
      throw;
    }
    // Reached only when the whole walk succeeded. A failed import reports through the catch block
    // instead, so the two reports exclude each other.
    ReportImportChanges(*state);
  });
}

// Runs inside the catch block of ImportFromBuffer, ahead of the rethrow. Being noexcept, it cannot
// replace the original error with one of its own: an exception escaping from here would end the
// program. A state of another type is passed over without a report.
void AttributeTranslatorForXml::ReportChangesOfFailedImportState(ImportState& state) noexcept {
  if (auto* single = dynamic_cast<SingleSettingsImportState*>(&state)) ReportChangesOfFailedImport(*single);
}

// Does nothing here. ImportFromBuffer calls it when the version is known and the destination is
// still unprepared, which is the last point where the state can be adjusted before the target is
// written.
void AttributeTranslatorForXml::PrescanDomTreeToTailorImport(XmlDomDocument&, XmlDomNode&,
                                                             DriverVersionAttributes const&, ImportState&) {}

// Reuses the ordinary walk with a filter for the driver version features and a throwaway Settings
// as destination, then builds the result from what arrived there. The target settings and their
// observers play no part in it.
std::unique_ptr<DriverVersionAttributes> AttributeTranslatorForXml::CollectVersionInformationFromDomTree(
    SourceOfTranslatorDataEnum source, XmlDomDocument& document, XmlDomNode& root) {
  const DriverVersionAttributes::KindOfDriverDataEnum kind = GetKindOfDriverData();
  std::unique_ptr<AttributeFilter> filter =
      m_filterCreator.CreateAttributeFilter(FPE_DRIVER_VERSION_FEATURES, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
  // The creator returns the general filter type, so the kind of driver data is set only if the
  // filter really is a version filter.
  if (auto* versionFilter = dynamic_cast<DriverVersionAttributeFilter*>(filter.get()))
    versionFilter->SetKindOfDriverData(kind);
  // These managers belong to the scratch settings alone. They are declared before the context and
  // the settings that point to them, so they are destroyed after both.
  FeatureChangeObserverManager changes(CXString(u"AttributeTranslatorForXml FCOM for Version Info"));
  EventObserverManager events(CXString(u"AttributeTranslatorForXml EventOM for Version Info"));
  SettingsContext context(SETTINGS_TEMP, &changes, &events, &m_filterCreator, nullptr, nullptr, &m_policies,
                          &m_upgradeServices, false, IOECONTEXT_INCLUSIVE);
  Settings scratch(context);
  ListOfAttributes* list = scratch.GetRootList();
  // The root list of the scratch settings fills both list arguments, since this pass starts at the
  // root.
  SingleSettingsImportState state(this, std::move(filter), scratch, *list, *list);
  ImportDomTree(*state.filter, source, E_ACTION_REPLACE, state, FeatureIdWithContext(), document, root,
                state.parentUnspecified, state.parentUnspecified, false, *state.destinationList);
  return std::make_unique<DriverVersionAttributes>(scratch, kind);
}

void AttributeTranslatorForXml::ImportDomTreeIntoDestinations(XmlDomDocument& document, XmlDomNode& root,
                                                              DriverVersionAttributes const& version,
                                                              SourceOfTranslatorDataEnum source,
                                                              ImportListOfValuesActionEnum action,
                                                              ImportState& importState) {
  // Only a state for a single settings tree is handled. With another type of state the method
  // returns without importing and without an error.
  auto* state = dynamic_cast<SingleSettingsImportState*>(&importState);
  if (!state) return;
  Settings& settings = *state->targetSettings;
  // The imported version is recorded before the walk begins, so it is already in place while
  // values are being written. Settings without upgrade services skip this step.
  if (TranslatorUpgradeServices* upgrades = settings.GetTranslatorUpgradeServices())
    upgrades->SetImportedDriverVersion(GetKindOfDriverData()) = version;
  ImportDomTree(*state->filter, source, action, *state, *state->rootContext, document, root, state->parentUnspecified,
                state->parentUnspecified, false, *state->destinationList);
  // Must follow the walk: ImportDomTree takes each list it finishes off the state's record of
  // parents to unspecify, so what remains are the parents the document did not reach.
  UnspecifyTheseParents(*state);
  // The changes made by preparation are reported in one of two ways. With a notification manager
  // it adds the notifications; without one, the settings that preparation unspecified join the
  // changed settings by hand.
  if (HasSupportedFeatureNotificationManager(settings)) {
    UseSupportedFeatureNotificationManagerToAddNotifications(*state->filter, *state);
  } else {
    state->valueChangedSettings->InsertSettings(*state->unspecifiedByPreparationSettings.Get());
  }
}

// ---- The walk -----------------------------------------------------------------------------------

void AttributeTranslatorForXml::ImportDomTree(AttributeFilter const& filter, SourceOfTranslatorDataEnum source,
                                              ImportListOfValuesActionEnum action, SingleSettingsImportState& state,
                                              SettingIdWithContext const& listId, XmlDomDocument& document,
                                              XmlDomNode& element, bool parentWasUnspecified,
                                              bool parentNowUnspecified, bool collectFeatures, ListValue& destination,
                                              unsigned depth) {
  // No tree of ours nests this deep: a document that does is refused before it exhausts the stack.
  if (depth > kMaxNesting)
    ThrowJotf(JotfParseException::DOMEXCEPTION_DURING_NODE_CONVERSION, u"AttributeTranslatorForXml::ImportDomTree",
              __LINE__);
  // These two flags describe this list, while the parameters describe its parent. The children are
  // given these flags, so the specified state is worked out afresh at each level.
  bool wasUnspecified = false;
  bool nowUnspecified = false;
  ProcessListValueSpecifiedState(state, listId, destination, true, parentWasUnspecified, parentNowUnspecified,
                                 wasUnspecified, nowUnspecified);
  const unsigned childNodes = element.getNumChildNodes();
  // The size is taken once, before any child is read, and does not grow as children are added.
  // GetOrCreateChildAttributeList thus receives the number of entries that were there when this
  // walk over the list began.
  const auto count = static_cast<unsigned>(destination.GetSize());
  for (std::unique_ptr<XmlDomNode> child = element.getFirstChild(); child && *child; child = child->getNextSibling()) {
    if (!child->isElementNode()) continue;
    // A category element only groups others and has no setting of its own. Its children go into
    // the same destination under the same path, but it still counts as a level of depth, so nested
    // categories cannot get round the limit.
    if (IsDocumentCategory(*child)) {
      ImportDomTree(filter, source, action, state, listId, document, *child, wasUnspecified, nowUnspecified, false,
                    destination, depth + 1);
      continue;
    }
    // An element without a syntax attribute is skipped together with everything below it, and its
    // siblings are still read.
    std::optional<CXString> syntax = AttributeOf(*child, u"syntax");
    if (!syntax) continue;
    ImportDomNodeInstance(filter, source, action, state, listId, document, *child, *syntax, wasUnspecified,
                          nowUnspecified, collectFeatures, childNodes, count, destination, depth + 1);
  }
  // The document has now supplied this list, so it must no longer be among the parents that
  // UnspecifyTheseParents handles after the walk. An exception on the way leaves the record in
  // place.
  state.ForgetParentToUnspecify(listId);
}

// Turns one element into one attribute of the destination: it finds the id, extends the path,
// settles the kind of value and asks the filter. Simple values are then built and stored, while
// lists go back to ImportDomTree for their contents. An element that fails one of these checks is
// left out quietly and the import goes on; only exceptions stop it.
void AttributeTranslatorForXml::ImportDomNodeInstance(AttributeFilter const& filter, SourceOfTranslatorDataEnum source,
                                                      ImportListOfValuesActionEnum action,
                                                      SingleSettingsImportState& state,
                                                      SettingIdWithContext const& parentId, XmlDomDocument& document,
                                                      XmlDomNode& element, CXString const& syntaxAttribute,
                                                      bool parentWasUnspecified, bool parentNowUnspecified,
                                                      bool collectFeatures, unsigned childNodes, unsigned count,
                                                      ListValue& destination, unsigned depth) {
  static constexpr WCHAR kFunction[] = u"AttributeTranslatorForXml::ImportDomNodeInstance";
  ConvertingFailures(JotfParseException::DOMEXCEPTION_DURING_NODE_CONVERSION, kFunction, __LINE__, [&] {
    const CXString name = Trimmed(element.getNodeName());
    std::unique_ptr<AttributeId> id = ConvertToAttributeId(destination, element, name);
    if (!id) return;
    // Items belong in sets, settings in collections: a document may mix them up.
    const bool isItem = id->GetAttributeIdType() == AttributeId::AIE_LISTOFVALUESITEMID;
    // ConvertToAttributeId already refuses "value" outside a set, so what this stops in practice
    // is a named setting placed directly inside a set.
    if (isItem != (destination.GetAttributeValueType() == AttributeValue::AVTE_LISTOFVALUES)) return;
    const CXString syntaxText = Trimmed(syntaxAttribute);
    std::unique_ptr<SettingIdWithContext> childId = GetUpdatedContextForAttribute(parentId, *id, true, false);
    if (!childId) return;
    SettingId const& setting = childId->GetSetting();
    Settings& settings = *state.targetSettings;

    // The export writes an entry of the media database without its "media-col" level.
    if (isItem && setting.GetAttributeIdType() == AttributeId::AIE_FEATUREID &&
        setting.GetFeatureEnum() == static_cast<tagFeatureEnum>(kMediaColDatabase)) {
      // The path of a set's entry still names the set's feature, which is how an entry of the
      // database is recognised. The missing level is put into the document itself, between the
      // entry and its members, so the recursion further down finds a media-col element that holds
      // them. It therefore has to happen before that recursion.
      const FeatureId mediaCol(static_cast<tagFeatureEnum>(kMediaCol));
      CpssSyntax made(CpssSyntax::ECPSS_INVALID);
      std::unique_ptr<XmlDomElement> level =
          CreateElementNodeForAttribute(document, mediaCol, mediaCol, ListOfAttributes(), made);
      std::unique_ptr<XmlDomNode> levelNode = level->getAsDomNode();
      element.insertNodeBetweenThisAndItsChildren(*levelNode);
    }

    // The syntax text alone does not settle the kind, so the setting has a say as well. A text the
    // translator does not know gives the unspecified kind, and the element is skipped.
    const AttributeValue::AttributeValueEnum kind = ConvertToAttributeValueSyntax(setting, syntaxText);
    if (kind == AttributeValue::AVTE_UNSPECIFIED) return;
    // Like the setter, take only a value of the kind the path holds.
    if (kind != ExpectedSyntax(*childId)) return;
    const bool isList = kind == AttributeValue::AVTE_LISTOFVALUES || kind == AttributeValue::AVTE_LISTOFATTRIBUTES;
    // When the filter refuses a list, its whole subtree is dropped, because the walk never goes
    // below it. A filter that passes every setting saves the test of each path.
    if (!filter.PassesEverySetting() && !filter.IsParticipatingInImport(*childId, isList)) return;
    // Recorded only for data that may come from an older version, and only if upgrade services
    // exist. This happens before the value is converted, so the record also holds settings whose
    // value is refused further down.
    if (settings.GetTranslatorUpgradeServices() && source == E_EXTERNAL_DATA_MAY_BE_OLD_VERSION)
      state.importedSettings->InsertSetting(*childId);

    // The text is read for lists too, although only simple values use it. An external entity or an
    // overlong text directly inside a collection therefore refuses the document as well.
    CXString text = ElementText(element);
    // Only the element's own attribute counts; an xml:space set on an ancestor is not looked up.
    std::optional<CXString> space = AttributeOf(element, u"xml:space");
    if (!space || space->Compare(u"preserve") != 0) text = Trimmed(text);

    std::unique_ptr<AttributeValue> value;
    switch (kind) {
      case AttributeValue::AVTE_RANGEOFINTEGER: {
        const auto pairs = GetIntegerNameValuePairs(element);
        std::optional<LONG> lower = CheckedDecimal(PairText(pairs, u"lower-bound"));
        std::optional<LONG> upper = CheckedDecimal(PairText(pairs, u"upper-bound"));
        if (!lower || !upper) return;  // a bound beyond 32 bits: the element is skipped
        // Bounds in the wrong order are exchanged rather than refused: a lower-bound of 10 with an
        // upper-bound of 3 becomes 3 to 10.
        if (*upper < *lower) std::swap(lower, upper);
        value = std::make_unique<RangeOfIntegerValue>(*lower, *upper);
        break;
      }
      case AttributeValue::AVTE_RANGEOFDIMENSION: {
        const auto pairs = GetIntegerNameValuePairs(element);
        // The bounds are plain numbers in hundredths of a millimetre, so 21000 means 210 mm. Both
        // are compared in that same unit before they are put in order.
        Dimension lower(PairText(pairs, u"lower-bound"), Dimension::HundredthsOfMMs);
        Dimension upper(PairText(pairs, u"upper-bound"), Dimension::HundredthsOfMMs);
        if (upper.GetDoubleValue(Dimension::HundredthsOfMMs) < lower.GetDoubleValue(Dimension::HundredthsOfMMs))
          std::swap(lower, upper);
        value = std::make_unique<RangeOfDimensionValue>(lower, upper);
        break;
      }
      case AttributeValue::AVTE_RESOLUTION: {
        const auto pairs = GetIntegerNameValuePairs(element);
        std::optional<LONG> crossFeed = CheckedRoundedNumber(PairText(pairs, u"cross-feed"));
        std::optional<LONG> feed = CheckedRoundedNumber(PairText(pairs, u"feed-direction"));
        if (!crossFeed || !feed) return;
        // A bad cross-feed or feed direction drops the element, but the units never do. Only 4
        // gives dots per centimetre; a missing, oversized or different number falls back to dots
        // per inch.
        std::optional<LONG> units = CheckedRoundedNumber(PairText(pairs, u"units"));
        value = std::make_unique<ResolutionValue>(*crossFeed, *feed,
                                                  units && *units == kUnitsDotsPerCm ? kUnitsDotsPerCm
                                                                                     : kUnitsDotsPerInch);
        break;
      }
      case AttributeValue::AVTE_LISTOFVALUES:
      case AttributeValue::AVTE_LISTOFATTRIBUTES: {
        const bool withoutManager = !HasSupportedFeatureNotificationManager(settings);
        bool found = false;
        // `found` reports whether the list was already in the destination. An existing list is
        // prepared and filled in place, while a new one must first be added to the tree.
        SharedPtr<ListValue> childList =
            GetOrCreateChildAttributeList(destination, count, *id, kind, action, childNodes == 1, found, true);
        if (!childList.Get()) return;
        ListValue* list = childList.Get();
        // The answer is kept because three later steps depend on it: preparing the set for
        // replacement, collecting features while the children are read, and the closing step after
        // the walk.
        const bool childIsFeatureList = PrepareToImportListOfFeatures(settings, state, *childId, *list);
        if (found) {
          if (kind == AttributeValue::AVTE_LISTOFVALUES && action == E_ACTION_REPLACE)
            PrepareToReplaceListOfValues(settings, state, *childId, *list, childIsFeatureList);
          // This test does not look at the import action, so a list the filter marks for wholesale
          // replacement is prepared even when the action is not to replace.
          if (AttributeFilter::IsFeatureSetting(*childId) &&
              filter.IsListReplacedWholesaleOnImport(AttributeFilter::AsFeaturePath(*childId)))
            PrepareAttributeListForImport(filter, source, action, state, *childId, *list, false, true);
        } else {
          // A new list joins the tree before its items are read, so that what the import state
          // remembers of them stays valid when reading fails part-way.
          const bool intoSet = destination.GetAttributeValueType() == AttributeValue::AVTE_LISTOFVALUES;
          // Ownership of both the id and the list passes to the new attribute, so neither `id` nor
          // `childList` may be used to reach them afterwards.
          Attribute* added = destination.AddAttribute(
              std::make_unique<Attribute>(std::move(id), std::unique_ptr<AttributeValue>(childList.ReleaseOwnership())));
          if (!added) return;
          // From here on the list is reached through the attribute in the tree, since that is the
          // list the walk must fill.
          list = &added->GetValue()->GetListValue();
          // A new entry changes the set that contains it, so the set's path is reported and not
          // that of the entry.
          if (intoSet && withoutManager && PassesReportingTest(settings, parentId))
            state.valueChangedSettings->InsertSetting(parentId);
        }
        // The depth goes on unchanged because ImportDomTree already added one when it called this
        // method. Each nested list thus counts once.
        ImportDomTree(filter, source, action, state, *childId, document, element, parentWasUnspecified,
                      parentNowUnspecified, childIsFeatureList, *list, depth);
        // Whether a new collection ended up specified is known only after its members have been
        // read, so this test has to come after the walk.
        if (!found && kind == AttributeValue::AVTE_LISTOFATTRIBUTES && list->IsSpecified() &&
            PassesReportingTest(settings, *childId)) {
          // A collection inside a set is left out here because its set was already reported when
          // the entry was added.
          if (withoutManager && destination.GetAttributeValueType() != AttributeValue::AVTE_LISTOFVALUES)
            state.valueChangedSettings->InsertSetting(*childId);
          state.parentSpecifiedOrCreatedSettings->InsertSetting(*childId);
        }
        // Closes what PrepareToImportListOfFeatures began, once the features of the list have been
        // read. An exception during the walk skips it.
        if (childIsFeatureList) DoPostProcessingForImportOfListOfFeatures(state, *childId);
        return;
      }
      default: {
        // An option has no room for a range, so the lower bound stands for it and the upper one is
        // ignored. A range of 5 to 9 is looked up as "5".
        if (kind == AttributeValue::AVTE_OPTION && syntaxText.Compare(u"rangeOfInteger") == 0)
          text = PairText(GetIntegerNameValuePairs(element), u"lower-bound");
        value = ConvertToAttributeValue(*childId, CpssSyntax(syntaxText), kind, text);
        break;
      }
    }
    if (!value) return;
    // Only simple values get this far, since lists returned earlier. That is why `id` still owns
    // its object here and can be handed over.
    ImportNewAttribute(action, state, parentId, destination, *childId, parentWasUnspecified, parentNowUnspecified,
                       collectFeatures, std::move(id), std::move(value));
  });
}

// ---- Conversions --------------------------------------------------------------------------------

AttributeValue::AttributeValueEnum AttributeTranslatorForXml::ConvertToAttributeValueSyntax(
    SettingId const& setting, CXString const& syntaxText) {
  const AttributeValue::AttributeValueEnum held = setting.GetSyntax();
  auto is = [&syntaxText](WCHAR const* text) { return syntaxText.Compare(text) == 0; };
  if (is(u"integer")) {
    if (held == AttributeValue::AVTE_INTEGER || held == AttributeValue::AVTE_OPTION) return held;
    // Dimension is the fallback whatever else the setting holds. If the setting holds neither, say
    // a string, the comparison with ExpectedSyntax in ImportDomNodeInstance drops the element.
    return AttributeValue::AVTE_DIMENSION;
  }
  if (is(u"boolean")) return AttributeValue::AVTE_BOOLEAN;
  if (is(u"keyword") || is(u"name") || is(u"uri"))
    return held == AttributeValue::AVTE_OPTION ? AttributeValue::AVTE_OPTION : AttributeValue::AVTE_STRING;
  if (is(u"enum") || is(u"mimeMediaType")) return AttributeValue::AVTE_OPTION;
  if (is(u"text")) return AttributeValue::AVTE_STRING;
  if (is(u"rangeOfInteger")) {
    if (held == AttributeValue::AVTE_RANGEOFINTEGER || held == AttributeValue::AVTE_OPTION) return held;
    return AttributeValue::AVTE_RANGEOFDIMENSION;
  }
  if (is(u"resolution")) return AttributeValue::AVTE_RESOLUTION;
  if (is(u"octetString")) return AttributeValue::AVTE_BYTES;
  if (is(u"dateTime")) return AttributeValue::AVTE_DATETIME;
  if (is(u"collection")) return AttributeValue::AVTE_LISTOFATTRIBUTES;
  if (is(u"1setOf")) return AttributeValue::AVTE_LISTOFVALUES;
  return AttributeValue::AVTE_UNSPECIFIED;
}

std::unique_ptr<AttributeId> AttributeTranslatorForXml::ConvertToAttributeId(ListValue const& destination,
                                                                             XmlDomNode& element,
                                                                             CXString const& name) const {
  if (name.Compare(u"value") == 0) {
    if (destination.GetAttributeValueType() != AttributeValue::AVTE_LISTOFVALUES) return nullptr;
    // The current size serves as the number of the new item: an empty set gives 0 and a set with
    // three entries gives 3. Each item added moves the number on for the next.
    return std::make_unique<ListOfValuesItemId>(static_cast<std::uint32_t>(destination.GetSize()));
  }
  // Some names may exist both as a capability and as a feature. The flag decides which is tried
  // first, and the other is tried only if the first does not match.
  if (!m_bFeatureNamesFirst && CapabilityId::DoesCapabilityIdExist(name)) return std::make_unique<CapabilityId>(name);
  if (FeatureId::DoesFeatureIdExist(name)) {
    const CXString type = Trimmed(AttributeOf(element, u"type").value_or(CXString()));
    // A missing type and a blank one mean the same: the element stands for the feature itself and
    // not for one of its capabilities.
    if (type.IsEmpty()) return std::make_unique<FeatureId>(name);
    const FeatureId feature(name);
    const CapabilityTypeEnum typeEnum = CapabilityId::GetCapabilityTypeFromString(type);
    // A type text that names no capability of the feature is skipped like any unknown name.
    if (CapabilityId::GetCapabilityTypeString(typeEnum).Compare(type) != 0 ||
        !CapabilityId::DoesCapabilityIdExist(feature, typeEnum))
      return nullptr;
    return std::make_unique<CapabilityId>(feature.GetFeatureEnum(), typeEnum);
  }
  if (m_bFeatureNamesFirst && CapabilityId::DoesCapabilityIdExist(name)) return std::make_unique<CapabilityId>(name);
  return nullptr;
}

std::unique_ptr<AttributeId> AttributeTranslatorForXml::ConvertToOptionAttributeId(SettingId const& setting,
                                                                                   CXString const& text) {
  // Here the value is the name of a feature, and an unknown name is refused. New names are created
  // only for ordinary values, further down.
  if (IsFeatureNamingCapability(setting)) {
    if (!FeatureId::DoesFeatureIdExist(text)) return nullptr;
    return std::make_unique<FeatureId>(text);
  }
  const FeatureId feature(setting.GetFeatureEnum());
  if (ValueId::DoesValueIdExist(feature, text)) return std::make_unique<ValueId>(feature, text);
  // A document must not grow the value dictionary without bound.
  if (text.IsEmpty() || text.GetLength() > kMaxNewValueNameLength || m_uiNewValuesThisImport >= kMaxNewValuesPerImport)
    return nullptr;
  // Only names that had to be created use up the allowance; values already in the dictionary
  // returned above.
  ++m_uiNewValuesThisImport;
  return std::make_unique<ValueId>(
      ValueId::CreateNewValue(feature, text, static_cast<tagValueEnum>(ValueId::kWildcardValue)));
}

std::unique_ptr<AttributeValue> AttributeTranslatorForXml::ConvertToAttributeValue(
    SettingIdWithContext const& childId, CpssSyntax const& syntax, AttributeValue::AttributeValueEnum kind,
    CXString const& given) {
  CXString text = given;
  // The number is rounded and written back as text, so that the dictionary lookups below meet a
  // single spelling: "007" and "7" both lead to the same entry.
  if (IsNumericSyntax(syntax)) {
    std::optional<LONG> number = CheckedRoundedNumber(text);
    if (!number) return nullptr;  // beyond 32 bits: the element is skipped
    text = IntegerValue::GetIntegerCpssString(*number);
  }
  SettingId const& setting = childId.GetSetting();
  switch (kind) {
    case AttributeValue::AVTE_OPTION: {
      std::unique_ptr<AttributeId> id = ConvertToOptionAttributeId(setting, text);
      if (!id) return nullptr;
      return std::make_unique<OptionValue>(std::move(id));
    }
    case AttributeValue::AVTE_INTEGER: {
      const FeatureId feature(setting.GetFeatureEnum());
      // An integer setting can also have named values. If the dictionary knows the text for this
      // feature the result is an OptionValue, so callers must not assume that this kind always
      // yields an IntegerValue.
      if (ValueId::DoesValueIdExist(feature, text))
        return std::make_unique<OptionValue>(std::make_unique<ValueId>(feature, text));
      std::optional<LONG> number = CheckedRoundedNumber(text);
      if (!number) return nullptr;
      return std::make_unique<IntegerValue>(*number);
    }
    case AttributeValue::AVTE_DIMENSION:
      return std::make_unique<DimensionValue>(Dimension(text, Dimension::HundredthsOfMMs));
    case AttributeValue::AVTE_STRING:
      return std::make_unique<StringValue>(text);
    case AttributeValue::AVTE_BOOLEAN:
      // These four spellings mean true. Other text, an empty one included, gives false and does
      // not cause the element to be skipped.
      return std::make_unique<BooleanValue>(text.Compare(u"true") == 0 || text.Compare(u"TRUE") == 0 ||
                                            text.Compare(u"1") == 0 || text.Compare(u"yes") == 0);
    case AttributeValue::AVTE_BYTES: {
      ByteBuffer bytes;
      ByteBuffer::ConvertHexBinaryStringToByteBuffer(text, bytes, false);
      return std::make_unique<BytesValue>(bytes);
    }
    case AttributeValue::AVTE_DATETIME: {
      UtcTime time;
      time.SetWithIso8601String(text, true);
      auto value = std::make_unique<DateTimeValue>(time);
      value->SetIsSpecified(true);
      return value;
    }
    // Ranges, resolutions and lists are built in ImportDomNodeInstance because they need the child
    // elements and not just the text. If one of these kinds arrives here, the null result makes
    // the caller skip the element.
    default:
      return nullptr;
  }
}
