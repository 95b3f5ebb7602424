// SupportedFeatureNotificationManager: announcements of supported settings that have no value
// yet, kept in step with the supported features and with the parents that imports create.
#include "SupportedFeatureNotificationManager.h"

#include <algorithm>
#include <map>
#include <vector>

#include "AttributeFilter.h"
#include "BasicExecutionContext.h"
#include "CapabilitiesManager.h"
#include "DataModelFeatureServices.h"
#include "DefaultSettings.h"
#include "ExecutionContextIds.h"
#include "ExecutionContextLifetime.h"
#include "FeatureChangeNotification.h"
#include "FeatureIdWithContext.h"
#include "IAttributeFilterCreator.h"
#include "ListOfAttributes.h"
#include "ListOfFeaturesSettingsReference.h"
#include "ListOfValuesItemId.h"
#include "NotificationBundle.h"
#include "NotificationBundleIterator.h"
#include "SetOfSettingIds.h"
#include "Settings.h"
#include "SettingIdWithContextIndexChanger.h"
#include "SharedFeatureIdIndexedSets.h"

namespace {

// Finds features that are supported but absent from a settings tree and tells the observers of
// those settings. PopulateFromSourceData does this for a whole tree, SupportedFeaturesHaveChanged
// passes on features that gained or lost support, and ProcessNotification gathers parents that
// were created or specified and announces the supported features below them. Changes in support
// reach the managed instances only after AddManagedSettingsInstance has listed them. Where a path
// runs through a list of values, it is repeated for the list's items by changing the item index.
constexpr WCHAR kSourceFile[] = u"datamodel\\datamodeldll\\SupportedFeatureNotificationManager.cpp";

// Callers keep the result in a local, so the context lasts until their function returns and spans
// the notifications sent from it.
ExecutionContextLifetime Trace(ExecutionContextIdEnum id, WCHAR const* function, int line) {
  return ExecutionContextLifetime(std::make_unique<BasicExecutionContext>(id, CXString(kSourceFile), CXString(function),
                                                                          line, false, CXString()));
}

using SharedPath = SetOfSettingIds::SharedPath;

FeatureChangeId ValueChanged() {
  return FeatureChangeId(DataModelIds::FEAT_CHANGE_VALUE_CHANGED);
}

/// The path of the wildcard feature, which matches every feature path.
FeatureIdWithContext WildcardPath() {
  return FeatureIdWithContext(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(FeatureId::kWildcardFeature)));
}

// The job path is ruled out before the leaf feature is asked for. Callers replace an implied
// parent by its context before they query the settings.
bool IsImpliedParent(FeatureIdWithContext const& path) {
  return !path.IsFeatJob() && path.GetFeatureId().GetParentFeatureTypeEnum() == DataModelIds::PFE_IMPLIED_PARENT;
}

/// The feature path of a setting path of features; null for any other.
std::unique_ptr<FeatureIdWithContext> AsFeaturePath(SettingIdWithContext const& path) {
  if (path.GetPathKind() != AttributeId::AIE_FEATUREID) return nullptr;
  auto feature = std::make_unique<FeatureIdWithContext>();
  feature->PushSettingIdWithContext(path);
  return feature;
}

/// Copies of the members of `set` with the item after `list` changed to `index`.
SetOfSettingIds Reindexed(SetOfSettingIds const& set, SettingIdWithContext const& list, std::uint32_t index) {
  std::vector<SharedPath> paths;
  set.PopulateVector(paths);
  SettingIdWithContextIndexChanger const changer(SharedPath(list.Clone().release()), index);
  SetOfSettingIds reindexed;
  // Paths the changer turns down are left out, so the result can be smaller than `set` or empty.
  for (SharedPath path : paths) {
    if (changer(path)) reindexed.InsertSetting(path);
  }
  return reindexed;
}

/// The settings announce what became relevant and withdraw what no longer is.
void AnnounceAndRevoke(Settings& settings, SetOfSettingIds const& added, SetOfSettingIds const& removed) {
  // Announcements go out before withdrawals, and an empty set causes no call at all.
  if (!added.IsEmpty()) settings.NotifyObserversOfChange(added, ValueChanged());
  if (!removed.IsEmpty()) settings.RevokeNotifications(removed, ValueChanged());
}

}  // namespace

SupportedFeatureNotificationManager::SupportedFeatureNotificationManager(DataModelFeatureServices& model,
                                                                         CapabilitiesManager& capabilities)
    : m_model(model), m_capabilities(capabilities) {}

SupportedFeatureNotificationManager::~SupportedFeatureNotificationManager() = default;

// Only the current settings and the active default settings can be resolved; for other kinds the
// result is null, and callers skip the instance.
Settings* SupportedFeatureNotificationManager::GetSettingsForKind(SettingsInstanceId instance) const {
  switch (instance.GetSettingsEnum()) {
    case DataModelIds::SETTINGS_CURRENT: return &m_model.GetCurrentSettingsRef();
    case DataModelIds::SETTINGS_DEFAULT:
      return &m_model.GetDefaultSettingsRef().GetSettings(DataModelIds::DEFAULT_SETTINGS_ACTIVE);
    default: return nullptr;
  }
}

void SupportedFeatureNotificationManager::AddManagedSettingsInstance(SettingsInstanceId instance) {
  // The listener is set only when there is none, so later instances merely extend the list. Add
  // each instance once: the list keeps repeats, and a change is handled once per entry.
  if (!m_capabilities.GetSupportedFeatureListener()) m_capabilities.SetSupportedFeatureListener(this);
  m_managed.push_back(instance);
}

void SupportedFeatureNotificationManager::PopulateFromSourceData(SettingsInstanceId instance) {
  Settings* settings = GetSettingsForKind(instance);
  if (!settings) return;
  ListOfAttributes* root = settings->GetRootList();
  if (!root) return;
  SetOfSettingIds unset;
  FeatureIdWithContext const top;
  CollectUnsetSupportedFeatures(*settings, top, top, *root, !root->IsSpecified(), unset);
  // Observers are told once, after the walk, when none of its iterators over the tree is in use
  // any more.
  if (!unset.IsEmpty()) settings->NotifyObserversOfChange(unset, ValueChanged());
}

// Collects the features present in `list`, then subtracts them from those supported at `path`.
// With 3 and 7 present and supported sets {3, 5} and {5, 9}, `remaining` becomes 5, 5, 9 and,
// after the repeat is removed, 5, 9. `path` selects the supported features, while `context` is
// what the reported paths are built on; the two differ below a parent that is not a context
// parent.
void SupportedFeatureNotificationManager::CollectUnsetSupportedFeatures(Settings& settings,
                                                                        FeatureIdWithContext const& context,
                                                                        FeatureIdWithContext const& path,
                                                                        ListValue& list, bool unspecified,
                                                                        SetOfSettingIds& unset) const {
  std::vector<LONG> present;
  CollectFeaturesOfListValue(settings, context, path, list, unspecified, present, unset);
  // The binary search in `collect` needs this order; repeated entries do no harm.
  std::sort(present.begin(), present.end());
  ListOfFeaturesSettingsReference const supported =
      m_capabilities.GetListOfFeaturesSettingsReference(path, nullptr, nullptr);
  SharedFeatureIdIndexedSets const& sets = supported.GetAsSharedFeatureIdIndexedSets();
  // By number, in ascending order and each once: a cached set kept as numbers is read in place.
  SharedFeatureIdSet::FeatureEnums remaining;
  auto collect = [&](SharedFeatureIdSet::FeatureEnums const& numbers) {
    for (DataModelIds::tagFeatureEnum const number : numbers) {
      if (!std::binary_search(present.begin(), present.end(), static_cast<LONG>(number))) remaining.push_back(number);
    }
  };
  for (unsigned int index = 0; index < sets.GetNumSharedFeatureIdSets(); ++index) {
    SharedFeatureIdSet const& set = sets.GetSharedFeatureIdSetRef(index);
    // A null pointer means the set is in its std::set form, whose numbers have to be copied out
    // first.
    if (SharedFeatureIdSet::FeatureEnums const* numbers = set.GetCompactFeatureEnums()) {
      collect(*numbers);
    } else {
      collect(set.GetFeatureEnums());
    }
  }
  // The numbers of a single set are already ascending and distinct; those of several sets can
  // interleave and repeat.
  if (sets.GetNumSharedFeatureIdSets() > 1) {
    std::sort(remaining.begin(), remaining.end());
    remaining.erase(std::unique(remaining.begin(), remaining.end()), remaining.end());
  }
  for (DataModelIds::tagFeatureEnum const number : remaining) {
    FeatureId const feature(number);
    // For the job context the path is the feature alone, otherwise the feature below the context.
    unset.InsertSetting(context.IsFeatJob() ? SharedPath::Make<FeatureIdWithContext>(feature)
                                            : SharedPath::Make<FeatureIdWithContext>(context, feature));
  }
}

// Walks one list and recurses into the lists inside it. A nested list of values adds to the same
// `present`, while a nested list of attributes goes through CollectUnsetSupportedFeatures, which
// starts a `present` of its own and compares it with the features supported at that level.
void SupportedFeatureNotificationManager::CollectFeaturesOfListValue(Settings& settings,
                                                                     FeatureIdWithContext const& context,
                                                                     FeatureIdWithContext const& path, ListValue& list,
                                                                     bool unspecified, std::vector<LONG>& present,
                                                                     SetOfSettingIds& unset) const {
  std::unique_ptr<ListValueIterator> iterator = list.CreateValuesIterator();
  for (; list.IsValid(*iterator); list.Increment(*iterator)) {
    Attribute& attribute = list.GetAttribute(*iterator);
    AttributeId const& id = attribute.GetAttributeId();
    FeatureId const* feature =
        id.GetAttributeIdType() == AttributeId::AIE_FEATUREID ? &static_cast<FeatureId const&>(id) : nullptr;
    // Settings of the job ticket's own contexts are not the model's to announce.
    if (feature && feature->GetParentFeatureTypeEnum() == DataModelIds::PFE_CPSS_CONTEXT_PARENT) continue;
    AttributeValue* value = attribute.GetValue();
    if (value && value->IsList()) {
      std::unique_ptr<SettingIdWithContext> childPath =
          settings.GetSettingIdWithContextForCapability(path, id, false, false);
      // Without a feature path for the child there is no descent, but the feature itself is still
      // recorded as present below.
      std::unique_ptr<FeatureIdWithContext> child = childPath ? AsFeaturePath(*childPath) : nullptr;
      if (child) {
        // The state is inherited: below one unspecified list, everything counts as unspecified,
        // even a list that is itself specified.
        bool const childUnspecified = unspecified || !value->IsSpecified();
        auto& childList = static_cast<ListValue&>(*value);
        if (value->GetAttributeValueType() == AttributeValue::AVTE_LISTOFATTRIBUTES) {
          bool const contextParent = !child->IsFeatJob() && child->GetFeatureId().IsContextParentFeature();
          // A context parent that is unspecified, itself or through a list above it, is not
          // entered, so nothing supported below it is reported. Other lists of attributes are
          // entered either way and keep the current context, whereas a context parent becomes the
          // new one.
          if (!(contextParent && childUnspecified)) {
            CollectUnsetSupportedFeatures(settings, contextParent ? *child : context, *child, childList,
                                          childUnspecified, unset);
          }
        } else if (value->GetAttributeValueType() == AttributeValue::AVTE_LISTOFVALUES) {
          CollectFeaturesOfListValue(settings, context, *child, childList, childUnspecified, present, unset);
        }
      }
    }
    // Presence means that the list has the attribute: it is recorded even if its value is null or
    // its child list was not entered.
    if (feature) present.push_back(feature->GetFeatureEnum());
  }
}

void SupportedFeatureNotificationManager::SupportedFeaturesHaveChanged(FeatureIdWithContext const& context,
                                                                       SetOfSettingIds const& added,
                                                                       SetOfSettingIds const& removed) {
  auto trace = Trace(ECIE_FEATURE_VALUE_CHANGES_DUE_TO_SUPPORTED_FEATURE_CHANGES,
                     u"SupportedFeatureNotificationManager::SupportedFeaturesHaveChanged", __LINE__);
  if (m_managed.empty()) return;
  // This is the path whose specified state is checked for each instance below; for an implied
  // parent, that of its context counts.
  std::unique_ptr<FeatureIdWithContext> parent =
      IsImpliedParent(context) ? context.GetContext() : context.CloneFeature();
  unsigned int const levels = context.GetNumberOfListOfValuesOfListOfAttributes();
  for (SettingsInstanceId const& instance : m_managed) {
    Settings* settings = GetSettingsForKind(instance);
    // Instances that are disabled or have no observers are passed over before any path is copied
    // or expanded.
    if (!settings || settings->GetDisableCount() != 0 || !settings->HasObservers()) continue;
    if (!context.IsFeatJob() && !settings->IsSettingSpecified(*parent)) continue;
    // With no list of values on the context's path there are no items to repeat for, so the
    // changes go out as they came.
    if (levels == 0) {
      AnnounceAndRevoke(*settings, added, removed);
      continue;
    }
    // The expansion inserts further paths, so it works on copies; the arguments are needed again
    // for the next instance. Item ids are filled in beforehand because the expansion works by
    // changing them.
    SetOfSettingIds addedCopy(added), removedCopy(removed);
    addedCopy.EnsureParentListOfValuesHaveItemIds();
    removedCopy.EnsureParentListOfValuesHaveItemIds();
    ExpandChangesOverListItems(context, *settings, levels, 0, addedCopy, removedCopy);
  }
}

// Handles one list of values on the context's path per call and recurses for the next. With two
// levels, the call for level 0 only recurses, once per item of the outer list, and the calls for
// level 1 do the announcing. `added` and `removed` grow in place, so deeper calls and later items
// start from what was inserted before.
void SupportedFeatureNotificationManager::ExpandChangesOverListItems(FeatureIdWithContext const& context,
                                                                     Settings& settings, unsigned int levels,
                                                                     unsigned int level, SetOfSettingIds& added,
                                                                     SetOfSettingIds& removed) const {
  FeatureIdWithContext prefix, suffix;
  std::vector<ListOfValuesItemId> items;
  context.SplitAtListOfValuesOfListOfAttributes(level, prefix, suffix, items);
  std::unique_ptr<FeatureIdWithContext> list = IsImpliedParent(prefix) ? prefix.GetContext() : prefix.CloneFeature();
  // A list without items ends the expansion here, and nothing is announced for it.
  unsigned int const count = settings.GetListValueCount(*list);
  for (unsigned int index = 0; index < count; ++index) {
    // The first item of the outermost list uses the sets as they were passed in; all other steps
    // first add paths changed to their own index.
    if (index != 0 || level != 0) {
      // Both reindexed sets are complete before anything is inserted, so no set is changed while
      // it is being read.
      SetOfSettingIds const moreAdded = Reindexed(added, *list, index);
      SetOfSettingIds const moreRemoved = Reindexed(removed, *list, index);
      added.InsertSettings(moreAdded);
      removed.InsertSettings(moreRemoved);
    }
    if (level + 1 == levels) {
      AnnounceAndRevoke(settings, added, removed);
    } else {
      ExpandChangesOverListItems(context, settings, levels, level + 1, added, removed);
    }
  }
}

void SupportedFeatureNotificationManager::RegisterForParentChanges(SettingsContext& settings,
                                                                   AttributeFilter const& filter) {
  // A filter that passes every setting needs no registration. UnregisterForParentChanges makes the
  // same test, so it has to be given a filter with the same answer, or the registration stays in
  // place.
  if (filter.PassesEverySetting()) return;
  m_bRegistered = true;
  RegisterOrUnregister(settings, true);
}

void SupportedFeatureNotificationManager::UnregisterForParentChanges(SettingsContext& settings,
                                                                     AttributeFilter const& filter) {
  if (filter.PassesEverySetting()) return;
  m_bRegistered = false;
  RegisterOrUnregister(settings, false);
}

// Both directions use the same instance, path, change and priority, so that the removal names
// exactly what was registered.
void SupportedFeatureNotificationManager::RegisterOrUnregister(SettingsContext& settings, bool registering) {
  FeatureChangeId const change(DataModelIds::FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED);
  unsigned int const priority = DataModelIds::OBSERVER_PRIORITY_SUPPORTED_FEATURE_NOTIFICATIONS;
  if (registering) {
    m_model.RegisterObserver(*this, settings.GetSettingsInstanceId(), WildcardPath(), change, priority);
  } else {
    m_model.UnregisterObserver(*this, settings.GetSettingsInstanceId(), WildcardPath(), change, priority);
  }
}

void SupportedFeatureNotificationManager::ProcessNotification(INotification const& notification, unsigned int) {
  auto const* bundle = dynamic_cast<NotificationBundle const*>(&notification);
  if (!bundle) return;
  // Parents are grouped by settings instance, so each instance is processed once, after the whole
  // bundle has been read.
  std::map<SettingsInstanceId, SetOfSettingIds> parents;
  NotificationBundleIterator iterator = bundle->GetIterator();
  while (iterator.MoreNotifications()) {
    // GetNext runs before any of the `continue` statements, so skipped entries still move the
    // iterator forward.
    auto const* change = dynamic_cast<FeatureChangeNotification const*>(&iterator.GetNext());
    if (!change) continue;
    std::unique_ptr<FeatureIdWithContext> path = AsFeaturePath(change->GetSettingIdWithContext());
    if (!path) continue;
    FeatureId const& feature = path->GetFeatureId();
    // Both conditions must hold: the feature is a context parent and is also managed.
    if (feature.GetParentFeatureTypeEnum() != DataModelIds::PFE_CONTEXT_PARENT ||
        feature.GetManagedParentTypeEnum() != DataModelIds::MPE_MANAGED_PARENT) {
      continue;
    }
    std::vector<ListOfValuesItemId> items;
    // Dropping the item ids at the leaf leaves the path of the list itself, so changes to several
    // items of one list lead to the same parent. Item ids missing further up are then filled in.
    std::unique_ptr<SettingIdWithContext> parent = path->GetWithoutLeafListOfValuesItemIds(items);
    parent->EnsureParentListOfValuesHaveItemIds();
    parents[change->GetSettingsInstanceId()].InsertSetting(*parent);
  }
  for (auto const& [instance, paths] : parents) ProcessNotificationsForNewlyCreatedOrSpecifiedManagedParents(instance, paths);
}

void SupportedFeatureNotificationManager::ProcessNotificationsForNewlyCreatedOrSpecifiedManagedParents(
    SettingsInstanceId instance, SetOfSettingIds const& paths) {
  auto trace = Trace(ECIE_IMPORT_SETTINGS_NOTIFY_SECOND_PASS,
                     u"SupportedFeatureNotificationManager::ProcessNotificationsForNewlyCreatedOrSpecifiedManagedParents",
                     __LINE__);
  Settings* settings = GetSettingsForKind(instance);
  // The filter creator and the root list are both dereferenced below, so an instance lacking
  // either is left alone.
  if (!settings || !settings->GetAttributeFilterCreator() || !settings->GetRootList()) return;
  std::unique_ptr<AttributeFilter> filter = settings->GetAttributeFilterCreator()->CreateAttributeFilter(
      DataModelIds::FPE_ALL_FEATURES, settings->GetContextsMode(), DataModelIds::IOEFE_INCLUSIVE);
  std::vector<SharedPath> parents;
  paths.PopulateVector(parents);
  SetOfSettingIds collected;
  for (SharedPath const& parent : parents) {
    bool unspecified = false;
    AttributeValue* value = settings->FindValue(*settings->GetRootList(), *parent.Get(), unspecified);
    // A parent that has no value by now, or one that is not a list, contributes nothing.
    if (!value || !value->IsList()) continue;
    bool handled = false;
    ProcessParentListChanges(*parent.Get(), settings->IsSettingSpecified(*parent.Get()),
                             static_cast<ListValue const&>(*value), *filter, collected, handled);
  }
  // The children of all parents go out in one notification, and only if the instance is enabled
  // and observed at this point.
  if (!collected.IsEmpty() && settings->GetDisableCount() == 0 && settings->HasObservers()) {
    settings->NotifyObserversOfChange(collected, ValueChanged());
  }
}

void SupportedFeatureNotificationManager::ProcessParentListChanges(SettingIdWithContext const& path, bool specified,
                                                                   ListValue const& list, AttributeFilter const& filter,
                                                                   SetOfSettingIds& valueChanged, bool& handled) {
  bool const listOfValues = list.GetAttributeValueType() == AttributeValue::AVTE_LISTOFVALUES;
  // Set ahead of the early returns, so the caller learns the kind of list even when nothing is
  // collected.
  handled = listOfValues;
  if (!specified) return;
  std::unique_ptr<FeatureIdWithContext> parent = AsFeaturePath(path);
  if (!parent || !parent->GetFeatureId().IsContextParentFeature()) return;
  parent->EnsureParentListOfValuesHaveItemIds();
  // A parent that is not supported itself yields no children.
  if (!m_capabilities.IsFeatureSupported(*parent, true, true)) return;
  SharedFeatureIdIndexedSets const supported = m_capabilities.GetSupportedFeatureSets(*parent);
  // The list's own path is copied before an item id is pushed onto `parent`, because Reindexed
  // needs the list to find the index that follows it.
  FeatureIdWithContext const listPath(*parent);
  SetOfSettingIds below;
  if (listOfValues) {
    // From here on `parent` ends in item 0, so the settings built in the loop below lie under that
    // item. The path of the item is collected as well.
    parent->PushListOfValuesItemId(ListOfValuesItemId(0));
    below.InsertSetting(*parent);
  }
  for (unsigned int index = 0; index < supported.GetNumSharedFeatureIdSets(); ++index) {
    // By number: a cached set kept as numbers stays so.
    for (DataModelIds::tagFeatureEnum const number : supported.GetSharedFeatureIdSetRef(index).GetFeatureEnums()) {
      FeatureId const feature(number);
      FeatureIdWithContext const setting(*parent, feature);
      bool const isParent = feature.GetParentFeatureTypeEnum() != DataModelIds::PFE_NOT_A_PARENT;
      // A filter that passes everything is not asked about single settings.
      if (filter.PassesEverySetting() || filter.IsParticipatingInImport(setting, isParent)) below.InsertSetting(setting);
    }
  }
  // A list of attributes has no items to repeat for, so one round of children is all there is.
  if (!listOfValues) {
    valueChanged.InsertSettings(below);
    return;
  }
  std::uint64_t const count = list.GetSize();
  // Item 0 is already in `below`, so the loop starts at 1. With three items, the paths for item 1
  // are added first and then those for item 2.
  for (std::uint64_t item = 1; item < count; ++item) {
    below.InsertSettings(Reindexed(below, listPath, static_cast<std::uint32_t>(item)));
  }
  // `below` was filled for item 0 before the size was looked at; for an empty list those paths
  // name an item that does not exist and are dropped.
  if (count > 0) valueChanged.InsertCopyOfSettings(below);
}
