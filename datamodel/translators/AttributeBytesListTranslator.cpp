// AttributeBytesListTranslator: export and import of a settings tree as attribute bytes, with
// the id and value conversions both ways and the mappings of ids that older drivers wrote.
#include "AttributeBytesListTranslator.h"

#include <algorithm>
#include <vector>

#include "AttributeBytes.h"
#include "AttributeBytesId.h"
#include "AttributeBytesIndexedList.h"
#include "AttributeBytesListValue.h"
#include "AttributeBytesValue.h"
#include "AttributeFilter.h"
#include "BasicExecutionContext.h"
#include "BooleanValue.h"
#include "BytesValue.h"
#include "CapabilityId.h"
#include "DateTimeValue.h"
#include "DimensionValue.h"
#include "DriverVersionAttributes.h"
#include "ExecutionContextLifetime.h"
#include "FeatureIdWithContext.h"
#include "IntegerValue.h"
#include "ListOfAttributes.h"
#include "ListOfValues.h"
#include "ListOfValuesItemId.h"
#include "OptionValue.h"
#include "RangeOfDimensionValue.h"
#include "RangeOfIntegerValue.h"
#include "ResolutionValue.h"
#include "Settings.h"
#include "SingleSettingsImportState.h"
#include "StringValue.h"
#include "TalmoThrow.h"
#include "TranslatorUpgradeServices.h"

using namespace DataModelIds;

namespace {

// Features of the mappings of older data.
constexpr LONG kJobSheets = 706;                    // "job-sheets"
constexpr LONG kExcelFormIdFallback = 720;          // "tlmd-device-excel-formid-fallback"
constexpr LONG kInputTray = 193;                    // "input-tray"
constexpr LONG kMediaCol = 210;                     // "media-col"
constexpr LONG kInputTrayNoParentDeprecated = 803;  // "tlmd-input-tray-no-parent-deprecated"

// Kind-of-list bytes of a nested list.
constexpr unsigned char kListOfValuesKind = 0;
constexpr unsigned char kListOfAttributesKind = 1;

tagFeatureEnum Feature(LONG number) { return static_cast<tagFeatureEnum>(number); }

ExecutionContextLifetime Trace(char16_t const* name, int line) {
  return ExecutionContextLifetime(std::make_unique<BasicExecutionContext>(
      ECIE_NOT_SPECIFIED, CXString(__FILE__), CXString(name), line, false, CXString()));
}

/// The attribute-value syntax an attribute-bytes value is read as; 1 for what is not read.
AttributeValue::AttributeValueEnum SyntaxOf(AttributeBytesValue::AttributeBytesValueEnum type) {
  switch (type) {
    case AttributeBytesValue::ABVTE_OPTION:
      return AttributeValue::AVTE_OPTION;
    case AttributeBytesValue::ABVTE_INTEGER:
      return AttributeValue::AVTE_INTEGER;
    case AttributeBytesValue::ABVTE_DIMENSION:
      return AttributeValue::AVTE_DIMENSION;
    case AttributeBytesValue::ABVTE_STRING:
      return AttributeValue::AVTE_STRING;
    case AttributeBytesValue::ABVTE_BOOLEAN:
      return AttributeValue::AVTE_BOOLEAN;
    case AttributeBytesValue::ABVTE_RANGE:
      return AttributeValue::AVTE_RANGEOFINTEGER;
    case AttributeBytesValue::ABVTE_RANGEOFDIMENSION:
      return AttributeValue::AVTE_RANGEOFDIMENSION;
    case AttributeBytesValue::ABVTE_RESOLUTION:
      return AttributeValue::AVTE_RESOLUTION;
    case AttributeBytesValue::ABVTE_DATABLOB:
      return AttributeValue::AVTE_BYTES;
    case AttributeBytesValue::ABVTE_DATETIME:
      return AttributeValue::AVTE_DATETIME;
    default:
      return AttributeValue::AVTE_UNSPECIFIED;
  }
}

/// The list a shared pointer refers to, detached from its owner when it made it.
std::unique_ptr<AttributeValue> TakeOwnedList(SharedPtr<ListValue>& list) {
  return std::unique_ptr<AttributeValue>(list.ReleaseOwnership());
}

}  // namespace

AttributeBytesListTranslator::AttributeBytesListTranslator(std::unique_ptr<AttributeFilter> filter, Settings& settings)
    : AttributeTranslator(std::move(filter)), m_settings(settings) {}

AttributeBytesListTranslator::~AttributeBytesListTranslator() = default;

std::unique_ptr<ImportState> AttributeBytesListTranslator::CreateImportState(std::unique_ptr<AttributeFilter> filter) {
  ListOfAttributes* root = m_settings.GetRootList();
  return std::make_unique<SingleSettingsImportState>(this, std::move(filter), m_settings, *root, *root);
}

std::unique_ptr<SettingIdWithContext> AttributeBytesListTranslator::GetUpdatedContextForAttribute(
    SettingIdWithContext const& parent, AttributeId const& id, bool flag, bool resolveContext) const {
  return m_settings.GetSettingIdWithContextForCapability(parent, id, flag, resolveContext);
}

// ---- Export ---------------------------------------------------------------------------------

AttributeBytesRawList AttributeBytesListTranslator::ExportSettings() {
  auto context = Trace(u"AttributeBytesListTranslator::ExportSettings", __LINE__);
  AttributeBytesRawList result;
  bool anyWritten = false;
  ExportAttributeList(*m_settings.GetRootList(), GetAttributeFilter(), FeatureIdWithContext(), result, anyWritten);
  return result;
}

void AttributeBytesListTranslator::ExportAttributeList(ListValue const& list, AttributeFilter const& filter,
                                                       SettingIdWithContext const& listId, AttributeBytesRawList& out,
                                                       bool& anyWritten) {
  if (list.GetAttributeValueType() != AttributeValue::AVTE_LISTOFATTRIBUTES) {
    for (auto items = list.CreateValuesIterator(); list.IsValid(*items); list.Increment(*items))
      ExportAttributeInstance(list.GetAttribute(*items), filter, listId, out, anyWritten);
    return;
  }
  // A collection iterates in the order of its hash table, which depends on how it was filled:
  // written in id order, equal trees give equal bytes.
  std::vector<Attribute const*> attributes;
  attributes.reserve(static_cast<std::size_t>(list.GetSize()));
  for (auto items = list.CreateValuesIterator(); list.IsValid(*items); list.Increment(*items))
    attributes.push_back(&list.GetAttribute(*items));
  std::sort(attributes.begin(), attributes.end(), [](Attribute const* a, Attribute const* b) {
    return a->GetAttributeId().LessThan(b->GetAttributeId());
  });
  for (Attribute const* attribute : attributes) ExportAttributeInstance(*attribute, filter, listId, out, anyWritten);
}

void AttributeBytesListTranslator::ExportAttributeInstance(Attribute const& attribute, AttributeFilter const& filter,
                                                           SettingIdWithContext const& parentId,
                                                           AttributeBytesRawList& out, bool& anyWritten) {
  AttributeValue const& value = *attribute.GetValue();
  const bool specified = value.IsSpecified();
  const int kindOfData = filter.GetKindOfData();
  if (!specified && !filter.PassesEverySetting() && kindOfData == 1) return;

  AttributeId const& id = attribute.GetAttributeId();
  const bool isList = value.IsList();
  const bool checksFeatureListItem = !isList && value.GetAttributeValueType() == AttributeValue::AVTE_OPTION &&
                                     id.GetAttributeIdType() == AttributeId::AIE_LISTOFVALUESITEMID &&
                                     filter.RestrictsFeatureListItems();
  // The child's path is made only when something asks about it: a feature or an item always has
  // one, and a plain value that every setting passes needs none (most of what a state holds).
  const bool alwaysHasPath =
      id.GetAttributeIdType() == AttributeId::AIE_FEATUREID || id.GetAttributeIdType() == AttributeId::AIE_LISTOFVALUESITEMID;
  std::unique_ptr<SettingIdWithContext> childId;
  if (isList || checksFeatureListItem || !alwaysHasPath || !filter.PassesEverySetting()) {
    childId = GetUpdatedContextForAttribute(parentId, id, true, false);
    if (!childId) return;
    if (!filter.PassesEverySetting() && !filter.IsParticipatingInExport(*childId, isList)) return;
  }

  if (isList) {
    AttributeBytesRawList nested;
    bool childWritten = false;
    ExportAttributeList(value.GetListValue(), filter, *childId, nested, childWritten);
    // An empty list is left out unless the translator writes empty lists and the filter takes
    // more than lists with content; the test below then decides as for any other list.
    if (nested.IsEmpty() && (!m_writesEmptyLists || kindOfData == 2)) return;
    if (!specified && kindOfData != 3 && !(childWritten && kindOfData != 1)) return;
    const unsigned char kind =
        value.GetAttributeValueType() == AttributeValue::AVTE_LISTOFATTRIBUTES ? kListOfAttributesKind : kListOfValuesKind;
    out.AddAttributeBytes(
        AttributeBytes(ConvertToAttributeBytesId(attribute.GetAttributeId()), AttributeBytesListValue(kind, nested, specified)));
    if (specified || childWritten) anyWritten = true;
    return;
  }

  if (!specified && kindOfData != 3) return;
  if (checksFeatureListItem) {
    AttributeId const& named = static_cast<OptionValue const&>(value).GetValue();
    if (named.GetAttributeIdType() == AttributeId::AIE_FEATUREID &&
        !filter.IsFeatureListItemParticipatingInExport(parentId, *childId, static_cast<FeatureId const&>(named)))
      return;
  }
  out.AddAttributeBytes(ConvertToAttributeBytes(attribute));
  if (specified) anyWritten = true;
}

AttributeBytes AttributeBytesListTranslator::ConvertToAttributeBytes(Attribute const& attribute) const {
  std::unique_ptr<AttributeBytesId> id = ConvertToAttributeBytesId(attribute.GetAttributeId());
  AttributeValue const& value = *attribute.GetValue();
  const bool specified = value.IsSpecified();
  switch (value.GetAttributeValueType()) {
    case AttributeValue::AVTE_OPTION:
      return AttributeBytes(std::move(id), AttributeBytesOptionValue(
                                               ConvertToAttributeBytesId(static_cast<OptionValue const&>(value).GetValue()),
                                               specified));
    case AttributeValue::AVTE_INTEGER:
      return AttributeBytes(std::move(id),
                            AttributeBytesIntegerValue(static_cast<IntegerValue const&>(value).GetInteger(), specified));
    case AttributeValue::AVTE_DIMENSION:
      return AttributeBytes(
          std::move(id), AttributeBytesDimensionValue(static_cast<DimensionValue const&>(value).GetDimension(), specified));
    case AttributeValue::AVTE_STRING:
      return AttributeBytes(std::move(id),
                            AttributeBytesStringValue(static_cast<StringValue const&>(value).GetString(), specified));
    case AttributeValue::AVTE_BOOLEAN:
      return AttributeBytes(std::move(id),
                            AttributeBytesBooleanValue(static_cast<BooleanValue const&>(value).GetBoolean(), specified));
    case AttributeValue::AVTE_RANGEOFINTEGER: {
      auto const& range = static_cast<RangeOfIntegerValue const&>(value);
      return AttributeBytes(std::move(id),
                            AttributeBytesRangeValue(range.GetLowerBound(), range.GetUpperBound(), specified));
    }
    case AttributeValue::AVTE_RANGEOFDIMENSION: {
      auto const& range = static_cast<RangeOfDimensionValue const&>(value);
      return AttributeBytes(std::move(id),
                            AttributeBytesRangeOfDimensionValue(range.GetLowerBound(), range.GetUpperBound(), specified));
    }
    case AttributeValue::AVTE_RESOLUTION: {
      auto const& resolution = static_cast<ResolutionValue const&>(value);
      return AttributeBytes(std::move(id), AttributeBytesResolutionValue(resolution.GetCrossFeed(),
                                                                         resolution.GetFeedDirection(),
                                                                         static_cast<short>(resolution.GetUnits()), specified));
    }
    case AttributeValue::AVTE_BYTES:
      return AttributeBytes(std::move(id),
                            AttributeBytesDataBlobValue(static_cast<BytesValue const&>(value).GetBytes(), specified));
    case AttributeValue::AVTE_DATETIME:
      return AttributeBytes(std::move(id),
                            AttributeBytesDateTimeValue(static_cast<DateTimeValue const&>(value).GetUtcTime(), specified));
    case AttributeValue::AVTE_LISTOFVALUES:
    case AttributeValue::AVTE_LISTOFATTRIBUTES:
      TLM_THROW_EXCEPTION(ExceptionAttributeValueTypeMismatch, u"AttributeBytesListTranslator::ConvertToAttributeBytes",
                          u"");
    default:
      TLM_THROW_EXCEPTION(ExceptionUnhandledSyntax, u"AttributeBytesListTranslator::ConvertToAttributeBytes", u"");
  }
}

std::unique_ptr<AttributeBytesId> AttributeBytesListTranslator::ConvertToAttributeBytesId(AttributeId const& id) const {
  switch (id.GetAttributeIdType()) {
    case AttributeId::AIE_FEATUREID: {
      auto const& feature = static_cast<FeatureId const&>(id);
      if (feature.IsDynamicallyGeneratedAttributeId())
        return std::make_unique<AttributeBytesNewFeatureId>(feature.GetUniqueName());
      return std::make_unique<AttributeBytesFeatureId>(static_cast<LONG>(feature.GetFeatureEnum()));
    }
    case AttributeId::AIE_CAPABILITYID: {
      auto const& capability = static_cast<CapabilityId const&>(id);
      const auto type = static_cast<short>(capability.GetCapabilityTypeEnum());
      if (capability.IsDynamicallyGeneratedAttributeId())
        return std::make_unique<AttributeBytesNewCapabilityId>(FeatureId(capability.GetFeatureEnum()).GetUniqueName(),
                                                               type);
      return std::make_unique<AttributeBytesCapabilityId>(static_cast<LONG>(capability.GetFeatureEnum()), type);
    }
    case AttributeId::AIE_LISTOFVALUESITEMID:
      return std::make_unique<AttributeBytesListOfValuesItemId>(
          static_cast<LONG>(static_cast<ListOfValuesItemId const&>(id).GetItemIndex()));
    case AttributeId::AIE_VALUEID: {
      auto const& value = static_cast<ValueId const&>(id);
      if (value.IsDynamicallyGeneratedAttributeId()) return std::make_unique<AttributeBytesNewValueId>(value.GetValueName());
      return std::make_unique<AttributeBytesValueId>(static_cast<LONG>(value.GetValueEnum()));
    }
    default:
      TLM_THROW_EXCEPTION(ExceptionInappropriateAttributeId, u"AttributeBytesListTranslator::ConvertToAttributeBytesId",
                          u"");
  }
}

// ---- Import ---------------------------------------------------------------------------------

void AttributeBytesListTranslator::ImportSettings(AttributeBytesList const& list, SourceOfTranslatorDataEnum source,
                                                  ImportListOfValuesActionEnum action) {
  auto context = Trace(u"AttributeBytesListTranslator::ImportSettings", __LINE__);

  // Who wrote the data, for the upgrade handlers: only the identification features are read, so
  // only they are indexed. Outside data may repeat an id: the first counts. Every record is read
  // here, so a malformed one is refused before anything changes.
  AttributeBytesIndexedList indexed;
  for (auto records = list.GetIterator(); list.IsValid(*records);) {
    AttributeBytes record = list.GetNextAttributeBytes(*records);
    auto const* feature = dynamic_cast<AttributeBytesFeatureId const*>(&record.GetAttributeBytesId());
    if (!feature || !DriverVersionAttributes::IsIdentificationFeature(feature->GetFeatureId())) continue;
    if (!indexed.GetAttributeBytesPtr(record.GetAttributeBytesId())) indexed.AddAttributeBytes(record);
  }
  if (TranslatorUpgradeServices* upgrades = m_settings.GetTranslatorUpgradeServices())
    upgrades->RecordImportedDriverVersion(DriverVersionAttributes(indexed));

  std::unique_ptr<ImportState> made = CreateImportState(GetAttributeFilter().Clone());
  auto* state = dynamic_cast<SingleSettingsImportState*>(made.get());
  if (!state) return;
  m_uiNewValuesThisImport = 0;

  // A failure part-way leaves what was already written in the tree: its observers still learn
  // of it before the error, whatever its type, goes on; the parents are not unspecified then,
  // since the rest of the source might have named them.
  try {
    PrepareDestinationForImport(source, action, *state);
    ImportAttributeBytesList(source, action, *state, *state->rootContext, list, true, state->parentUnspecified,
                             state->parentUnspecified, false, *state->destinationList, 0);
  } catch (...) {
    ReportChangesOfFailedImport(*state);
    throw;
  }
  FinishImport(*state);
}

void AttributeBytesListTranslator::ImportAttributeBytesList(SourceOfTranslatorDataEnum source,
                                                            ImportListOfValuesActionEnum action,
                                                            SingleSettingsImportState& state,
                                                            SettingIdWithContext const& listId,
                                                            AttributeBytesList const& items, bool specified,
                                                            bool forceWasUnspecified, bool forceNowUnspecified,
                                                            bool isFeatureList, ListValue& destination,
                                                            unsigned depth) {
  bool wasUnspecified = false;
  bool nowUnspecified = false;
  ProcessListValueSpecifiedState(state, listId, destination, specified, forceWasUnspecified, forceNowUnspecified,
                                 wasUnspecified, nowUnspecified);
  const bool oneItem = items.LengthIsExactlyOne();
  const auto count = static_cast<unsigned>(destination.GetSize());
  // The paths of the items of a list of values: one path, its last item changed for each.
  std::unique_ptr<SettingIdWithContext> itemPath;
  for (auto records = items.GetIterator(); items.IsValid(*records);) {
    AttributeBytes record = items.GetNextAttributeBytes(*records);
    ImportAttributeBytesInstance(source, action, state, listId, record, wasUnspecified, nowUnspecified, isFeatureList,
                                 oneItem, count, destination, depth, itemPath);
  }
  state.ForgetParentToUnspecify(listId);
}

void AttributeBytesListTranslator::ImportAttributeBytesInstance(
    SourceOfTranslatorDataEnum source, ImportListOfValuesActionEnum action, SingleSettingsImportState& state,
    SettingIdWithContext const& parentId, AttributeBytes const& item, bool parentWasUnspecified,
    bool parentNowUnspecified, bool collectFeatures, bool oneItem, unsigned count, ListValue& destination,
    unsigned depth, std::unique_ptr<SettingIdWithContext>& itemPath) {
  AttributeBytesId const* abId = &item.GetAttributeBytesId();
  AttributeBytesValue const& abValue = item.GetAttributeBytesValue();
  const bool specified = abValue.IsSpecified();
  AttributeFilter const& filter = *state.filter;

  // Older drivers wrote the Excel form-id fallback, a boolean, under "job-sheets".
  const AttributeBytesFeatureId fallback(kExcelFormIdFallback);
  if (abId->GetAttributeBytesIdType() == AttributeBytesId::ABIDE_FEATURE &&
      static_cast<AttributeBytesFeatureId const*>(abId)->GetFeatureId() == kJobSheets &&
      abValue.GetAttributeBytesValueType() == AttributeBytesValue::ABVTE_BOOLEAN &&
      filter.IsParticipatingInImport(FeatureIdWithContext(FeatureId(Feature(kExcelFormIdFallback))), false))
    abId = &fallback;

  std::unique_ptr<AttributeId> attributeId = ConvertToAttributeId(destination, *abId, &parentId);
  if (!attributeId) return;
  // Items belong in lists of values, settings in collections: outside data may mix them up.
  const bool isItem = attributeId->GetAttributeIdType() == AttributeId::AIE_LISTOFVALUESITEMID;
  if (isItem != (destination.GetAttributeValueType() == AttributeValue::AVTE_LISTOFVALUES)) return;
  // An item's path is the list's path and the item: the list's items share one, its item
  // changed, instead of each copying the list's path (nothing keeps a path it is handed).
  std::unique_ptr<SettingIdWithContext> ownPath;
  SettingIdWithContext const* childId = nullptr;
  if (isItem && itemPath) {
    itemPath->ChangeLastListOfValuesItemId(static_cast<ListOfValuesItemId const&>(*attributeId));
    childId = itemPath.get();
  } else {
    ownPath = GetUpdatedContextForAttribute(parentId, *attributeId, true, false);
    if (!ownPath) return;
    childId = ownPath.get();
    if (isItem) itemPath = std::move(ownPath);
  }
  const bool isList = abValue.IsList();
  if (!filter.PassesEverySetting() && !filter.IsParticipatingInImport(*childId, isList)) return;

  if (m_settings.GetTranslatorUpgradeServices() && source == E_EXTERNAL_DATA_MAY_BE_OLD_VERSION)
    state.importedSettings.Get()->InsertSetting(*childId);

  const bool withoutManager = !HasSupportedFeatureNotificationManager(m_settings);
  if (!isList) {
    // Like the setter, take only a value of the syntax its path expects; checked before the
    // conversion, which may make a value from a name.
    if (SyntaxOf(abValue.GetAttributeBytesValueType()) != ExpectedSyntax(*childId)) return;
    std::unique_ptr<AttributeValue> value = ConvertToAttributeValue(destination, *childId, abValue);
    if (!value) return;
    value->SetIsSpecified(specified);
    ImportNewAttribute(action, state, parentId, destination, *childId, parentWasUnspecified, parentNowUnspecified,
                       collectFeatures, std::move(attributeId), std::move(value));
    return;
  }

  auto const& nestedValue = static_cast<AttributeBytesListValue const&>(abValue);
  const auto kind = nestedValue.GetKindOfList() == kListOfAttributesKind ? AttributeValue::AVTE_LISTOFATTRIBUTES
                                                                         : AttributeValue::AVTE_LISTOFVALUES;
  // A nested list, too, must be of the kind its path expects; one nested deeper than any tree
  // of ours is skipped like other data that is not ours, before it is walked.
  if (kind != ExpectedSyntax(*childId) || depth >= AttributeBytesListValue::kMaxNesting) return;
  bool found = false;
  SharedPtr<ListValue> childList =
      GetOrCreateChildAttributeList(destination, count, *attributeId, kind, action, oneItem, found, true);
  if (!childList.Get()) return;
  ListValue* list = childList.Get();
  const bool childIsFeatureList = PrepareToImportListOfFeatures(m_settings, state, *childId, *list);
  if (found) {
    if (kind == AttributeValue::AVTE_LISTOFVALUES && action == E_ACTION_REPLACE)
      PrepareToReplaceListOfValues(m_settings, state, *childId, *list, childIsFeatureList);
    if (AttributeFilter::IsFeatureSetting(*childId) &&
        filter.IsListReplacedWholesaleOnImport(AttributeFilter::AsFeaturePath(*childId)))
      PrepareAttributeListForImport(filter, source, action, state, *childId, *list, false, true);
  } else {
    // A new list joins the tree before its items are read, so that what the import state
    // remembers of them stays valid when reading fails part-way.
    const bool destinationIsListOfValues = destination.GetAttributeValueType() == AttributeValue::AVTE_LISTOFVALUES;
    Attribute* added = destination.AddAttribute(std::make_unique<Attribute>(std::move(attributeId), TakeOwnedList(childList)));
    list = &added->GetValue()->GetListValue();
    if (destinationIsListOfValues && withoutManager && PassesReportingTest(m_settings, parentId))
      state.valueChangedSettings.Get()->InsertSetting(parentId);
  }

  AttributeBytesRawList nested;
  nestedValue.GetValue(nested);
  ImportAttributeBytesList(source, action, state, *childId, nested, nestedValue.IsSpecified(), parentWasUnspecified,
                           parentNowUnspecified, childIsFeatureList, *list, depth + 1);

  const bool reported = PassesReportingTest(m_settings, *childId);
  if (found && list->IsSpecified() != specified) {
    list->SetIsSpecified(specified);
    if (reported) {
      if (withoutManager) state.valueChangedSettings.Get()->InsertSetting(*childId);
      if (specified && kind == AttributeValue::AVTE_LISTOFATTRIBUTES)
        state.parentSpecifiedOrCreatedSettings.Get()->InsertSetting(*childId);
    }
  }
  if (!found && kind == AttributeValue::AVTE_LISTOFATTRIBUTES && list->IsSpecified() && reported) {
    if (withoutManager && destination.GetAttributeValueType() != AttributeValue::AVTE_LISTOFVALUES)
      state.valueChangedSettings.Get()->InsertSetting(*childId);
    state.parentSpecifiedOrCreatedSettings.Get()->InsertSetting(*childId);
  }
  if (childIsFeatureList) DoPostProcessingForImportOfListOfFeatures(state, *childId);
}

std::unique_ptr<AttributeId> AttributeBytesListTranslator::ConvertToAttributeId(ListValue const&,
                                                                                AttributeBytesId const& id,
                                                                                SettingIdWithContext const* parentId) const {
  switch (id.GetAttributeBytesIdType()) {
    case AttributeBytesId::ABIDE_FEATURE: {
      const auto feature = Feature(static_cast<AttributeBytesFeatureId const&>(id).GetFeatureId());
      if (FeatureId::IsDeprecatedFeature(feature)) return nullptr;
      // Older drivers wrote the tray at top level; it now lives inside "media-col".
      if (parentId && feature == kInputTray) {
        SettingId const& parent = parentId->GetSetting();
        const bool inMediaCol =
            parent.GetAttributeIdType() == AttributeId::AIE_FEATUREID && parent.GetFeatureEnum() == kMediaCol;
        if (!inMediaCol) return std::make_unique<FeatureId>(Feature(kInputTrayNoParentDeprecated));
      }
      if (!FeatureId::DoesFeatureIdExist(feature)) return nullptr;
      return std::make_unique<FeatureId>(feature);
    }
    case AttributeBytesId::ABIDE_NEWFEATURE: {
      const CXString name = static_cast<AttributeBytesNewFeatureId const&>(id).GetNewFeatureId();
      if (!FeatureId::DoesFeatureIdExist(name)) return nullptr;
      return std::make_unique<FeatureId>(name);
    }
    case AttributeBytesId::ABIDE_LISTOFVALUESITEM:
      return std::make_unique<ListOfValuesItemId>(
          static_cast<std::uint32_t>(static_cast<AttributeBytesListOfValuesItemId const&>(id).GetIndexValue()));
    case AttributeBytesId::ABIDE_CAPABILITY: {
      auto const& capability = static_cast<AttributeBytesCapabilityId const&>(id);
      const auto feature = Feature(capability.GetFeatureId());
      const auto type = static_cast<CapabilityTypeEnum>(capability.GetCapabilityTypeEnum());
      if (FeatureId::IsDeprecatedFeature(feature) || !FeatureId::DoesFeatureIdExist(feature)) return nullptr;
      if (!CapabilityId::DoesCapabilityIdExist(FeatureId(feature), type)) return nullptr;
      return std::make_unique<CapabilityId>(feature, type);
    }
    case AttributeBytesId::ABIDE_NEWCAPABILITY: {
      auto const& capability = static_cast<AttributeBytesNewCapabilityId const&>(id);
      const CXString name = capability.GetNewFeatureId();
      const auto type = static_cast<CapabilityTypeEnum>(capability.GetCapabilityTypeEnum());
      if (!FeatureId::DoesFeatureIdExist(name)) return nullptr;
      const FeatureId feature(name);
      // An unknown capability type of a known feature is skipped like any unknown id.
      if (!CapabilityId::DoesCapabilityIdExist(feature, type)) return nullptr;
      return std::make_unique<CapabilityId>(feature.GetFeatureEnum(), type);
    }
    default:
      return nullptr;
  }
}

std::unique_ptr<AttributeId> AttributeBytesListTranslator::ConvertToOptionAttributeId(ListValue const& destination,
                                                                                      SettingIdWithContext const& path,
                                                                                      AttributeBytesId const& id) {
  SettingId const& setting = path.GetSetting();
  switch (id.GetAttributeBytesIdType()) {
    case AttributeBytesId::ABIDE_FEATURE:
    case AttributeBytesId::ABIDE_NEWFEATURE:
      // Features are the items of the lists of features only; anywhere else they are foreign data.
      if (!SettingIdWithContext::IsFeatureListSetting(path)) return nullptr;
      return ConvertToAttributeId(destination, id, nullptr);
    case AttributeBytesId::ABIDE_VALUE: {
      const auto value = static_cast<tagValueEnum>(static_cast<AttributeBytesValueId const&>(id).GetValueId());
      if (!ValueId::DoesValueIdExist(value)) return nullptr;
      auto known = std::make_unique<ValueId>(value);
      // A value of another feature is skipped, as the setter drops it.
      if (!known->IsAssociatedWithAnyFeature() && !known->IsAssociatedWithThisFeature(FeatureId(setting.GetFeatureEnum())))
        return nullptr;
      return known;
    }
    case AttributeBytesId::ABIDE_NEWVALUE: {
      const FeatureId feature(setting.GetFeatureEnum());
      const CXString name = static_cast<AttributeBytesNewValueId const&>(id).GetNewValueId();
      if (ValueId::DoesValueIdExist(feature, name)) return std::make_unique<ValueId>(feature, name);
      // Outside data must not grow the value dictionary without bound.
      if (name.IsEmpty() || name.GetLength() > kMaxNewValueNameLength ||
          m_uiNewValuesThisImport >= kMaxNewValuesPerImport || !ValueId::CanCreateNewValue())
        return nullptr;
      ++m_uiNewValuesThisImport;
      return std::make_unique<ValueId>(
          ValueId::CreateNewValue(feature, name, static_cast<tagValueEnum>(ValueId::kWildcardValue)));
    }
    default:
      return nullptr;
  }
}

std::unique_ptr<AttributeValue> AttributeBytesListTranslator::ConvertToAttributeValue(ListValue const& destination,
                                                                                     SettingIdWithContext const& childId,
                                                                                     AttributeBytesValue const& value) {
  switch (value.GetAttributeBytesValueType()) {
    case AttributeBytesValue::ABVTE_OPTION: {
      std::unique_ptr<AttributeId> id =
          ConvertToOptionAttributeId(destination, childId, static_cast<AttributeBytesOptionValue const&>(value).GetValue());
      if (!id) return nullptr;
      return std::make_unique<OptionValue>(std::move(id));
    }
    case AttributeBytesValue::ABVTE_INTEGER:
      return std::make_unique<IntegerValue>(static_cast<AttributeBytesIntegerValue const&>(value).GetValue());
    case AttributeBytesValue::ABVTE_DIMENSION:
      return std::make_unique<DimensionValue>(static_cast<AttributeBytesDimensionValue const&>(value).GetValue());
    case AttributeBytesValue::ABVTE_STRING:
      return std::make_unique<StringValue>(static_cast<AttributeBytesStringValue const&>(value).GetValue());
    case AttributeBytesValue::ABVTE_BOOLEAN:
      return std::make_unique<BooleanValue>(static_cast<AttributeBytesBooleanValue const&>(value).GetValue());
    case AttributeBytesValue::ABVTE_RANGE: {
      LONG low = 0, high = 0;
      static_cast<AttributeBytesRangeValue const&>(value).GetValue(low, high);
      return std::make_unique<RangeOfIntegerValue>(low, high);
    }
    case AttributeBytesValue::ABVTE_RANGEOFDIMENSION: {
      Dimension low, high;
      static_cast<AttributeBytesRangeOfDimensionValue const&>(value).GetValue(low, high);
      return std::make_unique<RangeOfDimensionValue>(low, high);
    }
    case AttributeBytesValue::ABVTE_RESOLUTION: {
      LONG crossFeed = 0, feed = 0;
      short units = 0;
      static_cast<AttributeBytesResolutionValue const&>(value).GetValue(crossFeed, feed, units);
      return std::make_unique<ResolutionValue>(crossFeed, feed, static_cast<LONG>(units));
    }
    case AttributeBytesValue::ABVTE_DATABLOB: {
      ByteBuffer bytes;
      static_cast<AttributeBytesDataBlobValue const&>(value).GetValue(bytes);
      return std::make_unique<BytesValue>(bytes);
    }
    case AttributeBytesValue::ABVTE_DATETIME:
      return std::make_unique<DateTimeValue>(static_cast<AttributeBytesDateTimeValue const&>(value).GetValue());
    default:
      return nullptr;
  }
}

tagValueEnum AttributeBytesListTranslator::ConvertDeprecatedValueEnumToReplacementEnum(tagValueEnum value) {
  return value;
}
