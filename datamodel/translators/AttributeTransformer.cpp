// AttributeTransformer: the finish of every import: time zones, the list-of-features
// bookkeeping and the report of the affected settings to the tree's observers.
#include "AttributeTransformer.h"

#include <vector>

#include "Attribute.h"
#include "CapabilityId.h"
#include "CapabilityIdWithContext.h"
#include "DateTimeValue.h"
#include "FeatureId.h"
#include "FeatureIdWithContext.h"
#include "IListOfFeaturesNotifier.h"
#include "ImportState.h"
#include "IntegerValue.h"
#include "ListOfAttributes.h"
#include "Settings.h"
#include "SingleSettingsImportState.h"
#include "TranslatorUpgradeServices.h"

namespace {

/// A list-of-features setting: a capability listing features (supported, required or user
/// definable), as a set of keywords of options.
bool IsFeatureListSetting(SettingIdWithContext const& path) {
  // The tests run from the id's type to its syntax and last to the capability type; all of them
  // must agree, so a supported-features capability with another syntax is not treated as a list of
  // features.
  SettingId const& setting = path.GetSetting();
  if (setting.GetAttributeIdType() != AttributeId::AIE_CAPABILITYID) return false;
  if (setting.GetUniqueSyntax() != AttributeValue::AVTE_LISTOFVALUES) return false;
  if (setting.GetSyntax() != AttributeValue::AVTE_OPTION) return false;
  if (setting.GetCpssSyntax().GetSyntaxEnum() != CpssSyntax::ECPSS_1SETOF_KEYWORD) return false;
  // The unchecked cast relies on the AIE_CAPABILITYID test above, which therefore has to stay
  // ahead of it.
  switch (static_cast<CapabilityId const&>(setting).GetCapabilityTypeEnum()) {
    case DataModelIds::CAPTYPE_SUPPORTED_FEATURES:
    case DataModelIds::CAPTYPE_REQUIRED_FEATURES:
    case DataModelIds::CAPTYPE_USER_DEFINABLE:
      return true;
    default:
      return false;
  }
}

/// The features of `earlier` whose number `current` lacks.
SharedFeatureIdSet RemovedFeatures(SharedFeatureIdSet const& earlier, SharedFeatureIdSet const& current) {
  SharedFeatureIdSet removed;
  for (SharedFeatureIdSet::SharedFeatureId const& feature : earlier.GetSetRef()) {
    // The difference goes one way. With earlier {1, 2, 3} and current {2, 3, 4} the result is {1};
    // feature 4 is not mentioned.
    if (!current.IsFeatureIdInSet(feature)) removed.GetSetRef().insert(feature);
  }
  return removed;
}

SetOfSettingIds& SetOf(AttributeTransformer::ChangeMap& changes, DataModelIds::FeatureChangeEnum kind) {
  AttributeTransformer::SharedSettingIds& set = changes[kind];
  // The set is made on first request, so callers can take a reference without a null test. The
  // price is that asking for a kind adds it to the map, possibly with an empty set.
  if (!set.Get()) set = AttributeTransformer::SharedSettingIds(new SetOfSettingIds());
  return *set.Get();
}

}  // namespace

AttributeTransformer::~AttributeTransformer() = default;

bool AttributeTransformer::PassesReportingTest(Settings const& settings, SettingIdWithContext const& setting) {
  // Without observers nothing passes. With a disable count of zero everything passes; while the
  // count is nonzero, only a list of values of attribute lists does, and just when the
  // pass-while-held flag is set.
  if (!settings.HasObservers()) return false;
  if (settings.GetDisableCount() == 0) return true;
  return settings.GetPassWhileHeldFlag() && setting.IsListOfValuesOfListOfAttributes();
}

bool AttributeTransformer::HasSupportedFeatureNotificationManager(Settings const& settings) {
  return settings.GetSupportedFeatureNotificationManager() != nullptr;
}

ListOfAttributes& AttributeTransformer::GetListOfAttributesFromSettings(Settings& settings) {
  return *settings.GetRootList();
}

ListOfAttributes const& AttributeTransformer::GetListOfAttributesFromSettings(Settings const& settings) {
  return *settings.GetRootList();
}

bool AttributeTransformer::PrepareToImportListOfFeatures(Settings& settings, SingleSettingsImportState& state,
                                                         SettingIdWithContext const& id, ListValue const& list) const {
  if (list.GetAttributeValueType() != AttributeValue::AVTE_LISTOFVALUES) return false;
  if (!settings.GetListOfFeaturesNotifier() || !IsFeatureListSetting(id)) return false;
  // A list met again in the same import still answers true but keeps its first snapshot. Taking a
  // new one would record a half-imported list as the original and hide removals.
  if (state.originalFeatureLists.Contains(id)) return true;
  // The deep copy detaches the snapshot from the cached set, so later changes to the cache cannot
  // alter what counts as the state before the import.
  SharedFeatureIdSet before =
      SharedFeatureIdSet::CreateDeepCopy(settings.GetFeatureListCache().GetFeatureIdSet(settings, id, &list));
  SetOfSettingIds::SharedPath path(id.Clone().release());
  state.originalFeatureLists.Store(path, before);
  // The same path object goes into the map and the vector: the vector drives the loop in
  // ReportImportChanges, the map answers its lookups. Both must be filled together.
  state.originalFeatureListIds.push_back(path);
  return true;
}

void AttributeTransformer::DoPostProcessingForImportOfListOfFeatures(SingleSettingsImportState& state,
                                                                     SettingIdWithContext const& id) {
  // An import that collected no features records no new list and leaves the cache entry alone.
  if (!state.collectedFeatures.IsEmpty()) {
    SetOfSettingIds::SharedPath path(id.Clone().release());
    state.newFeatureLists.Store(path, SharedFeatureIdSet::CreateDeepCopy(state.collectedFeatures));
    // The cache gets its own deep copy, so it shares no set with the import's record.
    state.targetSettings->GetFeatureListCache().Store(path,
                                                      SharedFeatureIdSet::CreateDeepCopy(state.collectedFeatures));
  }
  // Reset even when nothing was stored, so the next list of features does not start with this
  // one's items.
  state.collectedFeatures = SharedFeatureIdSet();
}

void AttributeTransformer::AssignTimeZoneOffsetToImportedDateTimeAttributes(SingleSettingsImportState& state) {
  // The offset is applied after the import, so it does not matter whether the time zone was read
  // before or after the dates. Without a zone, or with one that is not an integer, the dates stay
  // as imported.
  if (!state.timeZoneAttribute || state.dateTimeAttributes.empty()) return;
  AttributeValue const* zone = state.timeZoneAttribute->GetValue();
  if (!zone || zone->GetAttributeValueType() != AttributeValue::AVTE_INTEGER) return;
  const LONG minutes = static_cast<IntegerValue const*>(zone)->GetInteger();
  for (Attribute* attribute : state.dateTimeAttributes) {
    AttributeValue* value = attribute->GetValue();
    if (!value || value->GetAttributeValueType() != AttributeValue::AVTE_DATETIME) continue;
    UtcTime time = static_cast<DateTimeValue*>(value)->GetUtcTime();
    // Works on a copy of the time: if the offset is refused, the attribute keeps its value and the
    // loop goes on to the next date.
    if (!time.SetOriginalTimeZoneOffset(minutes)) continue;
    // Assign brackets the change for the value's transactor, so undo sees it; the new value is specified.
    value->Assign(DateTimeValue(time));
  }
}

// Finishes an import in a fixed order: time zone offsets are assigned, the affected settings are
// gathered into a change map, the list-of-features differences are added to it, and the map is
// reported. Another kind of import state is left without any of these steps.
void AttributeTransformer::ReportImportChanges(ImportState& importState) {
  auto* state = dynamic_cast<SingleSettingsImportState*>(&importState);
  if (!state) return;
  Settings& settings = *state->targetSettings;
  AssignTimeZoneOffsetToImportedDateTimeAttributes(*state);
  ChangeMap changes = state->GetSettingsAffectedByImport();
  if (IListOfFeaturesNotifier* notifier = settings.GetListOfFeaturesNotifier()) {
    // An import into the capabilities may have written, replaced or removed any list of
    // features: no cached support answer survives it.
    notifier->ClearSupportCache();
    for (SetOfSettingIds::SharedPath const& id : state->originalFeatureListIds) {
      auto const* capability = dynamic_cast<CapabilityIdWithContext const*>(id.Get());
      if (!capability) continue;
      SharedFeatureIdSet earlier = state->originalFeatureLists.Find(*id.Get());
      SharedFeatureIdSet added = state->newFeatureLists.Find(*id.Get());
      // Read from the settings now, not from the import's record, so removals are measured against
      // the list as it stands. If it held {1, 2}, the import collected {2, 3} and the list is now
      // {2, 3}, added is {2, 3} and removed is {1}: added is the full collected list, not a
      // difference.
      SharedFeatureIdSet current = settings.GetFeatureListCache().GetFeatureIdSet(settings, *id.Get());
      notifier->CollectListOfFeaturesChanges(*capability, added, RemovedFeatures(earlier, current), changes);
    }
  }
  ReportAllSettingsAffectedByImportOperation(settings, changes);
}

void AttributeTransformer::ReportAllSettingsAffectedByImportOperation(Settings& settings, ChangeMap& changes) {
  // SetOf supplies an empty set for a kind that has no changes, so both references are valid.
  ReportSettingsAffectedByOperation(settings, SetOf(changes, DataModelIds::FEAT_CHANGE_VALUE_CHANGED),
                                    SetOf(changes, DataModelIds::FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED));
  if (settings.GetListOfFeaturesNotifier()) {
    ReportSpecificChangeType(settings, DataModelIds::FEAT_CHANGE_SUPPORTED_CHANGED, changes);
    ReportSpecificChangeType(settings, DataModelIds::FEAT_CHANGE_REQUIRED_CHANGED, changes);
    ReportSpecificChangeType(settings, DataModelIds::FEAT_CHANGE_USER_DEFINABLE_CHANGED, changes);
  }
  TranslatorUpgradeServices* upgrade = settings.GetTranslatorUpgradeServices();
  // Upgrade notifications have no pass-while-held exception: a nonzero disable count drops them
  // here, and this function does not keep them for later.
  if (settings.GetDisableCount() != 0 || !settings.HasObservers() || !upgrade) return;
  SetOfSettingIds& imported = SetOf(changes, DataModelIds::FEAT_CHANGE_FEATURE_IMPORTED);
  if (imported.IsEmpty()) return;
  std::vector<SetOfSettingIds::SharedPath> paths;
  imported.PopulateVector(paths);
  // The whole batch of paths is queued first, then the observers are told once.
  upgrade->AddUpgradeNotification(settings.GetSettingsInstanceId(), paths);
  upgrade->NotifyUpgradeObservers();
}

void AttributeTransformer::ReportSettingsAffectedByOperation(Settings& settings, SetOfSettingIds& valueChanged,
                                                             SetOfSettingIds& parentSpecifiedOrCreated) {
  // A lambda rather than a stored result, because the first notification runs observer code that
  // may change the observers or the disable count; the second is tested afresh.
  auto open = [&settings]() {
    return settings.HasObservers() && (settings.GetDisableCount() == 0 || settings.GetPassWhileHeldFlag());
  };
  if (open()) settings.NotifyObserversOfChange(valueChanged, DataModelIds::FEAT_CHANGE_VALUE_CHANGED);
  if (open()) {
    settings.NotifyObserversOfChange(parentSpecifiedOrCreated, DataModelIds::FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED);
  }
}

void AttributeTransformer::ReportSpecificChangeType(Settings& settings, DataModelIds::FeatureChangeEnum kind,
                                                    ChangeMap& changes) {
  if (settings.GetDisableCount() != 0 || !settings.HasObservers()) return;
  auto found = changes.find(kind);
  // Uses find instead of SetOf, so a kind without recorded changes is skipped and no empty set is
  // created or announced.
  if (found == changes.end() || !found->second.Get()) return;
  settings.NotifyObserversOfChange(*found->second.Get(), kind);
}

void AttributeTransformer::RevokeNotificationsForDeletedSettings(Settings& settings, SetOfSettingIds& ids) {
  settings.RevokeNotifications(ids, DataModelIds::FEAT_CHANGE_ANY);
}
