// AttributeTranslator: the preparation of an import's destination, the primitives that write
// imported items into the tree, and the common end of an import.
#include "AttributeTranslator.h"

#include <algorithm>
#include <vector>

#include "Attribute.h"
#include "AttributeFilter.h"
#include "DateTimeValue.h"
#include "ExceptionClasses.h"
#include "FeatureId.h"
#include "FeatureIdWithContext.h"
#include "ImportState.h"
#include "ListOfAttributes.h"
#include "ListOfValues.h"
#include "ListOfValuesItemId.h"
#include "OptionValue.h"
#include "Settings.h"
#include "SingleSettingsImportState.h"
#include "SupportedFeatureNotificationManager.h"
#include "TalmoThrow.h"
#include "TalmoUtilities.h"

namespace {

constexpr auto kTimeZoneOffset = static_cast<DataModelIds::tagFeatureEnum>(656);

// Tells an item of a list of values from a setting proper. PrepareAttributeListForImport uses it
// to keep such items out of wholesale replacement and out of the parents remembered for
// unspecifying.
bool IsListItemLeaf(SettingIdWithContext const& id) {
  return id.GetLeafAttributeId().GetAttributeIdType() == AttributeId::AIE_LISTOFVALUESITEMID;
}

// The IsFeatureSetting test must stay in front: AsFeaturePath is applied just to ids that passed
// it, and any other kind of setting answers false.
bool IsParentToUnspecify(AttributeFilter const& filter, SettingIdWithContext const& id) {
  return AttributeFilter::IsFeatureSetting(id) &&
         filter.IsParentToUnspecifyIfNotFound(AttributeFilter::AsFeaturePath(id));
}

bool IsReplacedWholesale(AttributeFilter const& filter, SettingIdWithContext const& id) {
  return AttributeFilter::IsFeatureSetting(id) &&
         filter.IsListReplacedWholesaleOnImport(AttributeFilter::AsFeaturePath(id));
}

/// The feature an option value names, or null.
FeatureId const* NamedFeature(AttributeValue const& value) {
  // Each type test guards the cast after it. An option may hold an id that is not a feature, and
  // that too gives null. The pointer returned points into `value` and lives no longer than it.
  if (value.GetAttributeValueType() != AttributeValue::AVTE_OPTION) return nullptr;
  AttributeId const& id = static_cast<OptionValue const&>(value).GetValue();
  if (id.GetAttributeIdType() != AttributeId::AIE_FEATUREID) return nullptr;
  return &static_cast<FeatureId const&>(id);
}

}  // namespace

AttributeTranslator::AttributeTranslator(std::unique_ptr<AttributeFilter> filter) : m_pFilter(std::move(filter)) {
  // Every import clones the filter: a translator without one could never run.
  if (!m_pFilter) {
    // The test looks at the member because the parameter is already empty after the move. The
    // accessors in the header dereference m_pFilter without a check, so this is where a null has
    // to be stopped.
    TLM_THROW_EXCEPTION(ExceptionInvalidArgumentNullPointer, u"AttributeTranslator::AttributeTranslator", u"");
  }
}

AttributeTranslator::~AttributeTranslator() = default;

CXString AttributeTranslator::GetDebugDisplayString(ImportListOfValuesActionEnum action) {
  switch (action) {
    case E_ACTION_REPLACE:
      return CXString(u"E_ACTION_REPLACE");
    case E_ACTION_ADD:
      return CXString(u"E_ACTION_ADD");
    case E_ACTION_MERGE:
      return CXString(u"E_ACTION_MERGE");
  }
  // Reached when a number outside the enum was cast to it, such as 0 or 4.
  return CXString(u"UNKNOWN!");
}

CXString AttributeTranslator::GetDebugDisplayString(SourceOfTranslatorDataEnum source) {
  switch (source) {
    case E_INTERNAL_DATA_CURRENT_VERSION:
      return CXString(u"E_INTERNAL_DATA_CURRENT_VERSION");
    case E_EXTERNAL_DATA_MAY_BE_OLD_VERSION:
      return CXString(u"E_EXTERNAL_DATA_MAY_BE_OLD_VERSION");
  }
  return CXString(u"UNKNOWN!");
}

// ---- Preparation ----------------------------------------------------------------------------

void AttributeTranslator::PrepareDestinationForImport(SourceOfTranslatorDataEnum source,
                                                      ImportListOfValuesActionEnum action, ImportState& importState) {
  auto* state = dynamic_cast<SingleSettingsImportState*>(&importState);
  if (!state) return;
  // Scope is decided by the filter held in the import state, not by the translator's own
  // m_pFilter. The walk starts at the destination's root with nothing cleared yet and with lists
  // open to being emptied.
  PrepareAttributeListForImport(*state->filter, source, action, *state, *state->rootContext, *state->destinationList,
                                false, false);
}

// Recurses together with PrepareAttributeInstanceForImport: this method treats the list itself and
// then hands each child to the other, which comes back here for nested lists of attributes. The
// list's own treatment has to come first, because it decides the `parentCleared` value the
// children get.
void AttributeTranslator::PrepareAttributeListForImport(AttributeFilter const& filter,
                                                        SourceOfTranslatorDataEnum source,
                                                        ImportListOfValuesActionEnum action,
                                                        SingleSettingsImportState& state,
                                                        SettingIdWithContext const& listId, ListValue& list,
                                                        bool parentCleared, bool keepLists) const {
  Settings& settings = *state.targetSettings;
  const bool isListOfAttributes = list.GetAttributeValueType() == AttributeValue::AVTE_LISTOFATTRIBUTES;
  if (list.GetAttributeValueType() == AttributeValue::AVTE_LISTOFVALUES && !keepLists) {
    // PrepareToImportListOfFeatures gets the list while its old items are still in place; the
    // replacement after it deletes them. Nested lists of values are handled in
    // PrepareAttributeInstanceForImport, so this branch serves a list passed in directly, such as
    // the destination's root.
    const bool isFeatureList = PrepareToImportListOfFeatures(settings, state, listId, list);
    if (action == E_ACTION_REPLACE) PrepareToReplaceListOfValues(settings, state, listId, list, isFeatureList);
  }
  if (isListOfAttributes && !keepLists && !IsListItemLeaf(listId) && IsReplacedWholesale(filter, listId)) {
    // Read before the Assign below overwrites the list. It is needed twice afterwards: to give the
    // empty replacement the same state, and to decide whether the list is reported as a specified
    // parent.
    const bool specified = list.IsSpecified();
    std::vector<ListOfValuesItemId> items;
    std::unique_ptr<SettingIdWithContext> withoutItems = listId.GetWithoutLeafListOfValuesItemIds(items);
    std::unique_ptr<AttributeValue> empty =
        settings.CreateAttributeValueForSetting(listId, listId.GetSetting(), items, false);
    // The setting may yield no value or one of another type. The plain ListOfAttributes put in its
    // place keeps the cast below valid.
    if (!empty || empty->GetAttributeValueType() != AttributeValue::AVTE_LISTOFATTRIBUTES) {
      empty = std::make_unique<ListOfAttributes>();
    }
    static_cast<ListOfAttributes&>(*empty).DeleteAllAttributes();
    empty->SetIsSpecified(specified);
    list.Assign(*empty);
    // What the list held is gone, so whatever the fresh value brings is not unspecified or
    // recorded one by one. The flag is a by-value parameter: it reaches everything below this list
    // but not its siblings.
    parentCleared = true;
    if (PassesReportingTest(settings, listId)) {
      // With a notification manager the value change is left to the walk in FinishImport. The
      // entry among specified parents is made in both cases.
      if (!HasSupportedFeatureNotificationManager(settings)) state.valueChangedSettings->InsertSetting(listId);
      if (specified) state.parentSpecifiedOrCreatedSettings->InsertSetting(listId);
    }
  }
  for (auto it = list.CreateValuesIterator(); list.IsValid(*it); list.Increment(*it)) {
    PrepareAttributeInstanceForImport(filter, source, action, state, listId, list.GetAttribute(*it), parentCleared,
                                      keepLists);
  }
  // Done after the children. The list stays specified for now; UnspecifyTheseParents settles it at
  // the end of the import, when it is known what the source contained.
  if (isListOfAttributes && !keepLists && settings.GetImportFlag() && list.IsSpecified() && !IsListItemLeaf(listId) &&
      IsParentToUnspecify(filter, listId)) {
    state.RememberParentToUnspecify(listId, list);
  }
}

// Sorts a child into one of three cases: a list of values is emptied or left as a whole, a list of
// attributes is walked further, and a plain value loses its specified state. A child without a
// path or a value is left alone.
void AttributeTranslator::PrepareAttributeInstanceForImport(AttributeFilter const& filter,
                                                            SourceOfTranslatorDataEnum source,
                                                            ImportListOfValuesActionEnum action,
                                                            SingleSettingsImportState& state,
                                                            SettingIdWithContext const& parentId, Attribute& attribute,
                                                            bool parentCleared, bool keepLists) const {
  std::unique_ptr<SettingIdWithContext> childId =
      GetUpdatedContextForAttribute(parentId, attribute.GetAttributeId(), true, false);
  if (!childId) return;
  AttributeValue* value = attribute.GetValue();
  if (!value) return;
  const bool isList = value->IsList();
  // Applies to lists as well as to plain values, so a list outside the filter's scope keeps its
  // whole subtree unchanged.
  if (!filter.PassesEverySetting() && !filter.IsParticipatingInImport(*childId, isList)) return;
  Settings& settings = *state.targetSettings;
  if (value->GetAttributeValueType() == AttributeValue::AVTE_LISTOFVALUES) {
    if (keepLists) return;
    ListValue& list = value->GetListValue();
    const bool isFeatureList = PrepareToImportListOfFeatures(settings, state, *childId, list);
    if (action == E_ACTION_REPLACE) PrepareToReplaceListOfValues(settings, state, *childId, list, isFeatureList);
    // No descent into the items: they stay or go with the list, and those that stay under ADD or
    // MERGE keep their specified state.
    return;
  }
  if (value->GetAttributeValueType() == AttributeValue::AVTE_LISTOFATTRIBUTES) {
    if (keepLists && IsReplacedWholesale(filter, *childId)) return;
    PrepareAttributeListForImport(filter, source, action, state, *childId, value->GetListValue(), parentCleared,
                                  keepLists);
    return;
  }
  // Skipping values that are already unspecified keeps unspecifiedByPreparationSettings exact: it
  // names settings that were specified before this import. ImportNewAttribute and
  // ProcessListValueSpecifiedState rely on that to recover the earlier state.
  if (parentCleared || !value->IsSpecified()) return;
  value->SetIsSpecified(false);
  if (PassesReportingTest(settings, *childId)) state.unspecifiedByPreparationSettings->InsertSetting(*childId);
}

void AttributeTranslator::PrepareToReplaceListOfValues(Settings& settings, SingleSettingsImportState& state,
                                                       SettingIdWithContext const& listId, ListValue& list,
                                                       bool isFeatureList) const {
  // Taken before the deletion, since observers are told how many items went: a list of three is
  // emptied and then reported with 3. A list that was already empty causes neither a cache
  // invalidation nor a report.
  const auto count = static_cast<std::uint32_t>(list.GetSize());
  if (count == 0) return;
  list.DeleteAllAttributes();
  // Stands before the reporting test on purpose of order: the cached features of this list are out
  // of date once it is emptied, whether or not anyone observes the tree.
  if (isFeatureList) settings.GetFeatureListCache().Invalidate(listId);
  if (!PassesReportingTest(settings, listId)) return;
  if (!HasSupportedFeatureNotificationManager(settings)) state.valueChangedSettings->InsertSetting(listId);
  settings.NotifyObserversOfListChange(listId, count);
}

void AttributeTranslator::UnspecifyTheseParents(SingleSettingsImportState& state) {
  Settings& settings = *state.targetSettings;
  for (auto const& [id, list] : state.parentsToUnspecifyIfNotFound) {
    // Both the list's own flag and the tree's answer for its path must say specified. Otherwise
    // nothing would change for an observer, and the list is passed over.
    if (!list->IsSpecified() || !settings.IsSettingSpecified(*id)) continue;
    list->SetIsSpecified(false);
    if (!HasSupportedFeatureNotificationManager(settings) && PassesReportingTest(settings, *id)) {
      state.valueChangedSettings->InsertSetting(*id);
    }
  }
}

// ---- Writing --------------------------------------------------------------------------------

SharedPtr<ListValue> AttributeTranslator::GetOrCreateChildAttributeList(
    ListValue& parent, unsigned parentItemCount, AttributeId const& id, AttributeValue::AttributeValueEnum kind,
    ImportListOfValuesActionEnum action, bool sourceHasOneItem, bool& found, bool create) {
  // Set first so that every return below leaves the caller a defined answer.
  found = false;
  if (parent.GetAttributeValueType() == AttributeValue::AVTE_LISTOFATTRIBUTES) {
    Attribute* existing = parent.FindAttribute(id);
    // An entry that exists but holds no list counts as not found, so with `create` the caller gets
    // a new list instead.
    if (existing && existing->GetValue() && existing->GetValue()->IsList()) {
      found = true;
      // The list belongs to the attribute in the tree, hence the `false` for the handle. The lists
      // newly made at the end have no other owner yet and are wrapped without it.
      return SharedPtr<ListValue>(&existing->GetValue()->GetListValue(), false);
    }
  } else if (sourceHasOneItem && parentItemCount == 1 && action == E_ACTION_MERGE) {
    // Items of a list of values are not looked up by id. Merging into an existing item is possible
    // only where the match is beyond doubt: one item in the source and one in the destination.
    // With two items on either side a new list is made.
    Attribute* first = parent.FindAttributeByIndex(0);
    if (first && first->GetValue() && first->GetValue()->IsList()) {
      found = true;
      return SharedPtr<ListValue>(&first->GetValue()->GetListValue(), false);
    }
  }
  if (!create) return SharedPtr<ListValue>();
  // The new list is not attached to `parent`; placing it in the tree is up to the caller. Any
  // `kind` other than a list of attributes gives a list of values.
  if (kind == AttributeValue::AVTE_LISTOFATTRIBUTES) return SharedPtr<ListValue>(new ListOfAttributes());
  return SharedPtr<ListValue>(new ListOfValues());
}

SharedPtr<ListValue> AttributeTranslator::GetChildAttributeList(ListValue const& parent, unsigned parentItemCount,
                                                                AttributeId const& id,
                                                                AttributeValue::AttributeValueEnum kind,
                                                                ImportListOfValuesActionEnum action,
                                                                bool sourceHasOneItem) {
  bool found = false;
  // Without create nothing is changed: the list found is handed out as it is.
  return GetOrCreateChildAttributeList(const_cast<ListValue&>(parent), parentItemCount, id, kind, action,
                                       sourceHasOneItem, found, false);
}

void AttributeTranslator::ProcessListValueSpecifiedState(SingleSettingsImportState& state,
                                                         SettingIdWithContext const& id, ListValue& list,
                                                         bool newSpecified, bool forceWasUnspecified,
                                                         bool forceNowUnspecified, bool& wasUnspecified,
                                                         bool& nowUnspecified) {
  bool was = list.IsSpecified();
  // The preparation may have cleared the flag during this same import. A hit in the set means the
  // list was specified beforehand, and removing the entry keeps it from being reported as
  // unspecified at the end.
  if (state.unspecifiedByPreparationSettings->RemoveSetting(id)) was = true;
  // A list below an unspecified parent counts as unspecified whatever its own flag says. Example:
  // the list is specified before and after, but forceWasUnspecified is true and
  // forceNowUnspecified false. The result is (true, false), so the list is reported as newly
  // specified although its own flag did not move.
  wasUnspecified = forceWasUnspecified || !was;
  nowUnspecified = forceNowUnspecified || !newSpecified;
  if (wasUnspecified == nowUnspecified) return;
  if (list.IsSpecified() != newSpecified) list.SetIsSpecified(newSpecified);
  Settings& settings = *state.targetSettings;
  if (!PassesReportingTest(settings, id)) return;
  if (!HasSupportedFeatureNotificationManager(settings)) state.valueChangedSettings->InsertSetting(id);
  if (!nowUnspecified) state.parentSpecifiedOrCreatedSettings->InsertSetting(id);
}

// Writes one value in one of two ways. In a list of values it becomes a further item; in a list of
// attributes it replaces the value stored under the same id, or is added if there is none. Both
// `id` and `value` are consumed, so anything needed from them later must be read before they are
// moved.
bool AttributeTranslator::ImportNewAttribute(ImportListOfValuesActionEnum action, SingleSettingsImportState& state,
                                             SettingIdWithContext const& parentId, ListValue& destination,
                                             SettingIdWithContext const& childId, bool parentWasUnspecified,
                                             bool parentNowUnspecified, bool collectFeatures,
                                             std::unique_ptr<AttributeId> id, std::unique_ptr<AttributeValue> value) {
  if (!id || !value) return false;
  Settings& settings = *state.targetSettings;
  const bool withoutManager = !HasSupportedFeatureNotificationManager(settings);
  AttributeFilter const& filter = *state.filter;
  // Does nothing while a notification manager is in charge; the manager is handed the same
  // valueChangedSettings during the walk in FinishImport.
  auto report = [&](SettingIdWithContext const& path) {
    if (withoutManager && PassesReportingTest(settings, path)) state.valueChangedSettings->InsertSetting(path);
  };

  if (destination.GetAttributeValueType() == AttributeValue::AVTE_LISTOFVALUES) {
    // `named` points into `value` and must not be used once the value has been moved into the
    // list. That is why the feature is looked up again from the stored item further down.
    FeatureId const* named = NamedFeature(*value);
    if (named && filter.RestrictsFeatureListItems() &&
        !filter.IsFeatureListItemParticipatingInImport(parentId, childId, *named)) {
      return false;
    }
    auto& list = static_cast<ListOfValues&>(destination);
    Attribute* item = nullptr;
    if (action == E_ACTION_MERGE) {
      // Null means an equal value is already in the list: nothing was added, so nothing is
      // reported. The passed `id` is not used on this path.
      item = list.AddUniqueAttributeValue(std::move(value));
      if (!item) return false;
      report(childId);
      report(parentId);
    } else {
      item = list.AddAttribute(std::make_unique<Attribute>(std::move(id), std::move(value)));
      if (!item) return false;
      // Size 1 means the list was empty before this item. Three items added to an emptied list
      // give the sizes 1, 2 and 3, and so a single report of the parent.
      if (list.GetSize() == 1) report(parentId);
    }
    CollectTimeZoneRelatedAttributes(state, childId, item);
    // Gathers the features for DoPostProcessingForImportOfListOfFeatures. The set gets its own
    // clone, because the original id belongs to the item in the list.
    if (collectFeatures && item->GetValue()) {
      if (FeatureId const* feature = NamedFeature(*item->GetValue())) {
        state.collectedFeatures.GetSetRef().insert(
            SharedFeatureIdSet::SharedFeatureId(static_cast<FeatureId*>(feature->Clone().release())));
      }
    }
    return true;
  }

  if (destination.GetAttributeValueType() != AttributeValue::AVTE_LISTOFATTRIBUTES) return false;
  // Read now because `value` is moved away before the comparison of states that needs it.
  const bool newUnspecified = !value->IsSpecified();
  Attribute* attribute = destination.FindAttribute(*id);
  bool changed = true;
  if (attribute && attribute->GetValue()) {
    // The comparison runs on a clone set back to its state from before the preparation, so the
    // stored value stays untouched until it is clear whether it must be replaced.
    std::unique_ptr<AttributeValue> copy = attribute->GetValue()->Clone();
    bool was = copy->IsSpecified();
    if (state.unspecifiedByPreparationSettings->RemoveSetting(childId)) was = true;
    bool altered = false;
    if (copy->IsSpecified() != was) {
      copy->SetIsSpecified(was);
      altered = true;
    }
    // Example: a specified 5 was unspecified by the preparation and the source brings a specified
    // 5 again. `was` becomes true and the clone is equal, but `altered` forces the replacement
    // because the stored value is still unspecified. `changed` ends up false, so observers hear of
    // no change.
    const bool equal = copy->IsEqual(*value);
    if (!equal || altered) attribute->ReplaceValue(std::move(value));
    // An equal value still counts as changed when its effective state moves. With an unspecified
    // parent that becomes specified and a value specified throughout, the test reads true !=
    // false, and the setting is reported.
    changed = !equal || ((parentWasUnspecified || !was) != (parentNowUnspecified || newUnspecified));
  } else if (attribute) {
    attribute->ReplaceValue(std::move(value));
  } else {
    attribute = destination.AddAttribute(std::make_unique<Attribute>(std::move(id), std::move(value)));
    if (!attribute) return false;  // the list refused the item: nothing changed
  }
  if (changed) {
    CollectTimeZoneRelatedAttributes(state, childId, attribute);
    report(childId);
  }
  // False here does not mean failure: true is reserved for an item added to a list of values.
  return false;
}

// Remembers what AssignTimeZoneOffsetToImportedDateTimeAttributes needs at the end, since the
// offset may arrive after the date-times it applies to. Attributes are kept rather than their
// values, because ReplaceValue exchanges the value inside the attribute.
bool AttributeTranslator::CollectTimeZoneRelatedAttributes(SingleSettingsImportState& state,
                                                           SettingIdWithContext const& id, Attribute* attribute) {
  if (!attribute || !attribute->GetValue()) return false;
  if (attribute->GetValue()->GetAttributeValueType() == AttributeValue::AVTE_DATETIME) {
    auto& dates = state.dateTimeAttributes;
    // The same attribute can be written more than once in an import; the search keeps it from
    // being listed twice.
    if (std::find(dates.begin(), dates.end(), attribute) == dates.end()) dates.push_back(attribute);
    return true;
  }
  // The leaf first: a whole path to compare with is built only for a time-zone leaf.
  AttributeId const& leaf = id.GetLeafAttributeId();
  if (leaf.GetAttributeIdType() != AttributeId::AIE_FEATUREID ||
      static_cast<FeatureId const&>(leaf).GetFeatureEnum() != kTimeZoneOffset)
    return false;
  // The whole path has to match, so the same feature nested inside another setting is not taken
  // for the import's offset. If several match, the last one written counts.
  if (id.IsEqual(FeatureIdWithContext(FeatureId(kTimeZoneOffset)))) {
    state.timeZoneAttribute = attribute;
    return true;
  }
  return false;
}

AttributeValue::AttributeValueEnum AttributeTranslator::ExpectedSyntax(SettingIdWithContext const& path) {
  SettingId const& setting = path.GetSetting();
  // For a setting that is a list, GetUniqueSyntax speaks of the list as a whole and GetSyntax of a
  // single item.
  return path.HasItemsAfterSetting() ? setting.GetSyntax() : setting.GetUniqueSyntax();
}

// ---- Supported-feature notifications ---------------------------------------------------------

void AttributeTranslator::SetupBeforeTranslatorImport(Settings& settings, AttributeFilter const& filter) {
  SingleSettingsImportState::Initialize(settings, filter);
}

void AttributeTranslator::CleanUpAfterTranslatorImport(Settings& settings, AttributeFilter const& filter) {
  SingleSettingsImportState::Finish(settings, filter);
}

void AttributeTranslator::UseSupportedFeatureNotificationManagerToAddNotifications(AttributeFilter const& filter,
                                                                                   SingleSettingsImportState& state) {
  SupportedFeatureNotificationManager* manager = state.targetSettings->GetSupportedFeatureNotificationManager();
  if (!manager) return;
  ProcessParticipatingParentListsWithSupportedFeatureNotificationManager(
      *manager, filter, state, *state.rootContext, state.parentUnspecified, *state.destinationList, false);
}

void AttributeTranslator::ProcessParticipatingParentListsWithSupportedFeatureNotificationManager(
    SupportedFeatureNotificationManager& manager, AttributeFilter const& filter, SingleSettingsImportState& state,
    SettingIdWithContext const& id, bool parentUnspecified, ListValue& list, bool skip) {
  // Passed down the walk, so a single unspecified list makes everything below it count as
  // unspecified.
  const bool unspecified = parentUnspecified || !list.IsSpecified();
  if (!filter.PassesEverySetting() && !filter.IsParticipatingInImport(id, true)) return;
  // A list reached with `skip` set is not shown to the manager and hands the flag on to the lists
  // below it. The walk itself still continues downwards.
  bool skipChildren = skip;
  if (!skip)
    manager.ProcessParentListChanges(id, !unspecified, list, filter, *state.valueChangedSettings.Get(), skipChildren);
  for (auto it = list.CreateValuesIterator(); list.IsValid(*it); list.Increment(*it)) {
    Attribute& item = list.GetAttribute(*it);
    AttributeValue* value = item.GetValue();
    if (!value || !value->IsList()) continue;
    std::unique_ptr<SettingIdWithContext> childId =
        GetUpdatedContextForAttribute(id, item.GetAttributeId(), true, false);
    if (!childId) continue;
    ProcessParticipatingParentListsWithSupportedFeatureNotificationManager(
        manager, filter, state, *childId, unspecified, value->GetListValue(), skipChildren);
  }
}

// ---- The end of an import ---------------------------------------------------------------------

void AttributeTranslator::FinishImport(SingleSettingsImportState& state) {
  // Must come before the other steps: the manager's walk reads the specified state of the lists,
  // and the final report covers what is added to valueChangedSettings here.
  UnspecifyTheseParents(state);
  if (HasSupportedFeatureNotificationManager(*state.targetSettings)) {
    UseSupportedFeatureNotificationManagerToAddNotifications(*state.filter, state);
  } else {
    // Settings the source wrote again were taken out of this set as they were imported. What
    // remains went from specified to unspecified, which is a change observers must hear of.
    state.valueChangedSettings->InsertSettings(*state.unspecifiedByPreparationSettings.Get());
  }
  ReportImportChanges(state);
}

// Unlike FinishImport it leaves the remembered parents specified: a source that broke off does not
// show which of them it would have mentioned. The manager's walk is left out as well.
void AttributeTranslator::ReportChangesOfFailedImport(SingleSettingsImportState& state) noexcept {
  // The method is noexcept, so an exception leaving it would end the process through
  // std::terminate.
  try {
    if (!HasSupportedFeatureNotificationManager(*state.targetSettings)) {
      // Settings the import had not reached when it failed are still unspecified in the tree. If
      // two were unspecified and one was written again, the other is added here.
      state.valueChangedSettings->InsertSettings(*state.unspecifiedByPreparationSettings.Get());
    }
    ReportImportChanges(state);
  } catch (...) {
    // The import's own error is the one the caller hears of.
  }
}
