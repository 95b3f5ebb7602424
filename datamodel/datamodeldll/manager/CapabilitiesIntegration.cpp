// CapabilitiesManager: the writing operations by which data sources and handlers declare the
// capabilities, the links that make one feature follow another's capabilities, and the features
// and values made at run time.
#include <algorithm>
#include <map>

#include "CapabilitiesManager.h"
#include "CapabilityIdWithContext.h"
#include "DataModelFeatureServices.h"
#include "FeatureChangeNotification.h"
#include "FeatureIdList.h"
#include "ListOfFeaturesSettingsReference.h"
#include "NotificationBundle.h"
#include "NotificationBundleIterator.h"
#include "RangeOfInteger.h"
#include "RangeOfIntegerValue.h"
#include "Resolution.h"
#include "ResolutionValue.h"
#include "Settings.h"

namespace {

// The cast is needed because the job constant is declared on FeatureId while the path lookup takes
// a tagFeatureEnum. The run-time feature makers below use this path as the context when asked to
// add a feature to the job.
FeatureIdWithContext const& JobPath() {
  return FeatureIdWithContext::GetConstantFeatureIdWithContext(
      static_cast<DataModelIds::tagFeatureEnum>(FeatureId::kJobFeature));
}

// Guards the link copies: a capability type is copied only when an id for it is registered at both
// ends, so linking two features of different make-up copies just what they share.
bool BothHave(FeatureId const& first, FeatureId const& second, DataModelIds::CapabilityTypeEnum type) {
  return CapabilityId::DoesCapabilityIdExist(first, type) && CapabilityId::DoesCapabilityIdExist(second, type);
}

/// Removes, for each unwanted item, the first equal item of `items`; true when any went.
template <typename T>
bool RemoveFirstOccurrences(std::vector<T>& items, std::vector<T> const& unwanted) {
  // Each unwanted item takes away at most one match, and the order of the rest is kept. With items
  // {a, b, a}, unwanted {a} leaves {b, a}, while unwanted {a, a} leaves {b}. Callers write the
  // list back only on true.
  bool removed = false;
  for (T const& item : unwanted) {
    auto found = std::find(items.begin(), items.end(), item);
    if (found == items.end()) continue;
    items.erase(found);
    removed = true;
  }
  return removed;
}

/// A path whose leaf setting is a collection (a list of attributes, or an item of a list of them).
bool EndsInCollection(FeatureIdWithContext const& path) {
  // GetSetting also hands back the list item ids of the leaf. Without any, the path names the
  // setting itself and its unique syntax is asked for; with some, it names an item, so GetSyntax
  // is used instead.
  std::vector<ListOfValuesItemId> items;
  SettingId const& leaf = path.GetSetting(items);
  const AttributeValue::AttributeValueEnum syntax = items.empty() ? leaf.GetUniqueSyntax() : leaf.GetSyntax();
  return syntax == AttributeValue::AVTE_LISTOFATTRIBUTES;
}

/// The feature found by name, else by the requested enum (1 asks for none); null when neither.
std::unique_ptr<FeatureId> ExistingFeature(CXString const& name, DataModelIds::tagFeatureEnum wanted) {
  // The name wins over the enum, so the feature returned may carry an enum other than `wanted`.
  // The wildcard is ruled out before the enum lookup because it means that no enum was asked for.
  if (FeatureId::DoesFeatureIdExist(name)) return std::make_unique<FeatureId>(name);
  if (wanted != FeatureId::kWildcardFeature && FeatureId::DoesFeatureIdExist(wanted)) {
    return std::make_unique<FeatureId>(wanted);
  }
  return nullptr;
}

// A feature that already exists is returned as it stands; its syntax and mode are not compared
// with the ones used here. Only a new one gets the fixed state-only attributes: an immutable
// integer, left out of the devmode and of saved and default settings.
FeatureId FindOrCreateStateOnlyFeature(CXString const& name, DataModelIds::tagFeatureEnum wanted,
                                       DataModelIds::DataModelModeEnum mode) {
  using namespace DataModelIds;
  if (std::unique_ptr<FeatureId> existing = ExistingFeature(name, wanted)) return *existing;
  return FeatureId::CreateNewFeature(
      name, AttributeValue::AVTE_INTEGER, mode, E_CAPSOURCE_OTHER, RE_MAY_BE_REQUIRED, ME_ALWAYS_IMMUTABLE,
      SE_NOT_STATUS, JCE_JOTF_NONE, CDE_NOT_CODE_DRIVEN, SIDE_OMIT_FROM_DEVMODE, LDE_LOAD_DEVMODE_IGNORES,
      SSSE_OMIT_FROM_SAVED_SETTINGS, LSSE_LOAD_SETTINGS_IGNORES, SDSE_OMIT_FROM_DEFAULT_SETTINGS,
      LDSE_LOAD_DEFAULT_SETTINGS_IGNORES, DDSE_DRIVER_DEFAULTS_IGNORES, SLPE_NOT_IN_STOCK_LIST, VCE_NOT_VALIDATED,
      KFE_STATE_ONLY, PFE_NOT_A_PARENT, MPE_NOT_A_PARENT, DNE_NO_DEFAULT_NAME, FeatureIdList(),
      CpssSyntax(CpssSyntax::ECPSS_INTEGER), wanted);
}

}  // namespace

// ---- Supported, required and user-definable features ------------------------------------------

void CapabilitiesManager::AddSupportedFeature(FeatureIdWithContext const& context, FeatureId const& feature,
                                              bool merge) {
  AddSupportedFeatures(context, std::vector<FeatureId>{feature}, merge);
  m_pServices->NotifyObservers();
}

bool CapabilitiesManager::AddSupportedFeatures(FeatureIdWithContext const& context,
                                               std::vector<FeatureId> const& features, bool merge) {
  // The recursive worker writes without notifying, so observers are told only after parents,
  // members and own features are all in place. The notification does not depend on `changed`.
  const bool changed = AddSupportedFeaturesWithParents(context, features, merge);
  m_pServices->NotifyObservers();
  return changed;
}

// Each feature goes to the list of the context that must hold it: a member of a collection to
// its collection's list, a feature added to an implied parent to the nearest real context.
bool CapabilitiesManager::AddSupportedFeaturesWithParents(FeatureIdWithContext const& context,
                                                          std::vector<FeatureId> const& features, bool merge) {
  // Decides which features count as the context's own. In an implied parent P, those are the
  // features whose parent is P; in any other context, those without a parent. For the job, a
  // parentless feature is own and a member of P is not.
  const bool contextIsImplied = context.GetFeatureId().GetParentFeatureTypeEnum() == DataModelIds::PFE_IMPLIED_PARENT;
  auto isOwn = [&](FeatureId const& feature, std::unique_ptr<FeatureId> const& parent) {
    return (parent && contextIsImplied && *parent == context.GetFeatureId()) || (!parent && !contextIsImplied);
  };
  // Mostly every feature is the context's own: the list given is then written as it stands,
  // without a copy of it (a large block whose allocation also empties the allocator's caches).
  std::size_t ownLead = 0;
  while (ownLead < features.size() && isOwn(features[ownLead], features[ownLead].GetParentFeature())) ++ownLead;
  // An empty input also ends here, since 0 equals its size, and returns false without writing. So
  // an empty list with `merge` false does not clear the stored list.
  if (ownLead == features.size()) return !features.empty() && AddFeaturesToSupportedList(context, features, merge);

  // Everything before `ownLead` has already passed the own test, so it is copied in one go and the
  // loop starts at the first feature that belongs elsewhere.
  std::vector<FeatureId> own(features.begin(), features.begin() + static_cast<std::ptrdiff_t>(ownLead));
  // Sorts the remaining features by the list that must hold them. For the job with {A, B, C},
  // where B and C are members of P, `own` becomes {A}, `targets` maps job/P to {B, C}, and
  // `parents` holds P once.
  std::map<FeatureIdWithContext, std::vector<FeatureId>> targets;
  std::vector<FeatureId> parents;
  for (std::size_t n = ownLead; n < features.size(); ++n) {
    FeatureId const& feature = features[n];
    std::unique_ptr<FeatureId> parent = feature.GetParentFeature();
    if (isOwn(feature, parent)) {
      own.push_back(feature);
      continue;
    }
    FeatureIdWithContext target = context;
    // Climbs out of nested implied parents to the first context that is not one. The job test
    // comes first, so the climb stops there before GetContext is dereferenced. If the context is
    // not implied, the target stays the context itself.
    while (contextIsImplied && !target.IsFeatJob() &&
           target.GetFeatureId().GetParentFeatureTypeEnum() == DataModelIds::PFE_IMPLIED_PARENT) {
      target = *target.GetContext();
    }
    // A member belongs to its collection's list, so the collection is appended to the target path.
    // Each collection is remembered once, because it must be supported too.
    if (parent) {
      target.PushFeature(*parent);
      if (std::find(parents.begin(), parents.end(), *parent) == parents.end()) parents.push_back(*parent);
    }
    targets[target].push_back(feature);
  }

  bool changed = false;
  std::vector<FeatureId> missingParents;
  for (FeatureId const& parent : parents) {
    // A collection counts as present when it is in the context's own or inherited list, or is
    // supported through a parent feature of its own. Only those failing both tests are added.
    if (!IsFeatureInListOfFeatures(context, DataModelIds::CAPTYPE_SUPPORTED_FEATURES, parent, true, false) &&
        !IsSupportedThroughParentFeature(context, parent, false)) {
      missingParents.push_back(parent);
    }
  }
  // Parents are added before their members are written, and go through the same sorting, so a
  // parent that is itself a member of a collection brings that collection in too. Merge is forced,
  // as the caller did not name these features.
  if (!missingParents.empty()) changed = AddSupportedFeaturesWithParents(context, missingParents, true);

  // Lists of other contexts are always merged into; the caller's `merge` applies only to the
  // context's own list. `|=` still evaluates its right side when `changed` is already true,
  // whereas `||` would skip the later writes.
  for (auto const& [target, list] : targets) changed |= AddFeaturesToSupportedList(target, list, true);
  if (!own.empty()) changed |= AddFeaturesToSupportedList(context, own, merge);
  return changed;
}

bool CapabilitiesManager::AddFeaturesToSupportedList(FeatureIdWithContext const& context,
                                                     std::vector<FeatureId> const& features, bool merge) {
  bool copied = false;
  if (merge) {
    // Merging into an inherited list starts from a copy of it.
    int state = Settings::SETTING_NOT_FOUND;
    bool inherited = false;
    // Called for its side effect and for `copied`; the state and the inherited flag are not used.
    // Without the copy, the merge below would start from the context's own, possibly missing, list
    // and lose what it inherited.
    GetListOfFeatures(context, DataModelIds::CAPTYPE_SUPPORTED_FEATURES, state, inherited, copied, true, true);
  }
  std::unique_ptr<CapabilityIdWithContext> capability =
      CapabilityIdForFeatureList(context, DataModelIds::CAPTYPE_SUPPORTED_FEATURES);
  const bool changed = GetWorkingSettings().SetListOfFeatures(*capability, SharedFeatureIdSet::SortedNumbers(features), merge, nullptr);
  // A copy counts as a change even if the merge added nothing, because the context now has a list
  // of its own. Cached support answers were worked out from the old lists and must be dropped.
  if (changed || copied) ClearIsSupportedCache();
  return changed || copied;
}

void CapabilitiesManager::AddRequiredFeature(FeatureIdWithContext const& context, FeatureId const& feature, bool merge) {
  SetRequiredFeatures(context, std::vector<FeatureId>{feature}, merge);
}

bool CapabilitiesManager::SetRequiredFeatures(FeatureIdWithContext const& context,
                                              std::vector<FeatureId> const& features, bool merge) {
  const bool changed = SetFeatureList(context, DataModelIds::CAPTYPE_REQUIRED_FEATURES, features, merge);
  // Observers are told only when the stored list changed, so repeating the same declaration stays
  // quiet. The user-definable setter below notifies every time.
  if (changed) m_pServices->NotifyObservers();
  return changed;
}

void CapabilitiesManager::AddUserDefinableFeature(FeatureIdWithContext const& context, FeatureId const& feature,
                                                  bool merge) {
  SetUserDefinableFeatures(context, std::vector<FeatureId>{feature}, merge);
}

void CapabilitiesManager::SetUserDefinableFeatures(FeatureIdWithContext const& context,
                                                   std::vector<FeatureId> const& features, bool merge) {
  SetFeatureList(context, DataModelIds::CAPTYPE_USER_DEFINABLE, features, merge);
  m_pServices->NotifyObservers();
}

// Shared by the required and user-definable lists. Supported features go through
// AddFeaturesToSupportedList instead, because a change there must also drop the cached support
// answers.
bool CapabilitiesManager::SetFeatureList(FeatureIdWithContext const& context, DataModelIds::CapabilityTypeEnum type,
                                         std::vector<FeatureId> const& features, bool merge) {
  std::unique_ptr<CapabilityIdWithContext> capability = CapabilityIdForFeatureList(context, type);
  if (merge) {
    // Materialises an inherited list once integration is complete, so that it is extended.
    int state = Settings::SETTING_NOT_FOUND;
    bool inherited = false;
    bool copied = false;
    GetListOfFeatures(context, type, state, inherited, copied, true, false);
  }
  return GetWorkingSettings().SetListOfFeatures(*capability, SharedFeatureIdSet::SortedNumbers(features), merge, nullptr);
}

// ---- Values, ranges and characters ------------------------------------------------------------

FeatureIdWithContext CapabilitiesManager::WriteTarget(FeatureIdWithContext const& feature) const {
  // Redirects a write on a linked target to its source; written on the target itself, the value
  // would be lost at the next copy from the source. One link is followed: if the source is in turn
  // the target of another link, that one is not looked up.
  FeatureIdWithContext source;
  return GetLinkedCapabilitySource(feature, source) ? source : feature;
}

void CapabilitiesManager::SetIntegerRange(FeatureIdWithContext const& feature, int min, int max) {
  // For a linked feature this changes the source's range, and the target gets it through the copy
  // that ProcessNotification makes once the source's change is reported. The other setters in this
  // section work the same way.
  GetWorkingSettings().SetRangeValue(CapabilityIdWithContext(WriteTarget(feature), DataModelIds::CAPTYPE_INT_RANGE),
                                     min, max);
  m_pServices->NotifyObservers();
}

void CapabilitiesManager::SetDimensionRange(FeatureIdWithContext const& feature, Dimension const& min,
                                            Dimension const& max) {
  GetWorkingSettings().SetRangeOfDimensionValue(
      CapabilityIdWithContext(WriteTarget(feature), DataModelIds::CAPTYPE_DIMENSION_RANGE), min, max);
  m_pServices->NotifyObservers();
}

void CapabilitiesManager::SetSupportedResolutions(FeatureIdWithContext const& feature,
                                                  std::vector<Resolution> const& resolutions, bool merge) {
  const CapabilityIdWithContext capability(WriteTarget(feature), DataModelIds::CAPTYPE_SUPPORTED_VALUES);
  // SetListOfValues takes attribute values, so each resolution is rebuilt as one, cross-feed
  // before feed. The vector takes ownership of the new objects. An empty input is still passed on
  // as an empty list.
  Settings::SharedAttributeValueVector items;
  for (Resolution const& value : resolutions) {
    items.emplace_back(new ResolutionValue(value.GetCrossFeedValue(), value.GetFeedValue(), value.GetUnits()));
  }
  GetWorkingSettings().SetListOfValues(capability, std::move(items), merge, nullptr);
  m_pServices->NotifyObservers();
}

void CapabilitiesManager::SetListOfRanges(FeatureIdWithContext const& feature, std::vector<RangeOfInteger> const& ranges,
                                          bool merge) {
  const CapabilityIdWithContext capability(WriteTarget(feature), DataModelIds::CAPTYPE_LIST_OF_RANGES);
  Settings::SharedAttributeValueVector items;
  // Ranges are neither joined nor sorted: 1 to 5 and 4 to 9 are handed over as two items. This
  // matters for RemoveRanges, which looks for whole stored ranges.
  for (RangeOfInteger const& value : ranges) {
    items.emplace_back(new RangeOfIntegerValue(value.GetLowerBound(), value.GetUpperBound()));
  }
  GetWorkingSettings().SetListOfValues(capability, std::move(items), merge, nullptr);
  m_pServices->NotifyObservers();
}

void CapabilitiesManager::SetSupportedValues(FeatureIdWithContext const& feature, std::vector<ValueId> const& values,
                                             bool merge) {
  const CapabilityIdWithContext capability(WriteTarget(feature), DataModelIds::CAPTYPE_SUPPORTED_VALUES);
  // Here `merge` is not a parameter of the Settings call but chooses between two of them, so both
  // branches have to be kept in step when the capability key changes.
  if (merge) {
    GetWorkingSettings().SetValueIdListFromCapabilities(capability, values);
  } else {
    GetWorkingSettings().SetValueIdList(capability, values);
  }
  m_pServices->NotifyObservers();
}

void CapabilitiesManager::SetSupportedCharacters(FeatureIdWithContext const& feature, CXString const& characters) {
  GetWorkingSettings().SetStringValue(
      CapabilityIdWithContext(WriteTarget(feature), DataModelIds::CAPTYPE_SUPPORTED_CHARS), characters);
  m_pServices->NotifyObservers();
}

// Writes a stored boolean of the feature, not its membership in a context's supported list. It
// leaves the support cache alone; link copies carry it for boolean, string and byte features.
void CapabilitiesManager::SetIsSupportedCapability(FeatureIdWithContext const& feature, bool supported) {
  GetWorkingSettings().SetBooleanValue(
      CapabilityIdWithContext(WriteTarget(feature), DataModelIds::CAPTYPE_IS_SUPPORTED), supported);
  m_pServices->NotifyObservers();
}

bool CapabilitiesManager::RemoveSupportedValues(FeatureIdWithContext const& feature,
                                                std::vector<ValueId> const& values) {
  // True means the request was refused because the feature is a status. False is the normal
  // answer, and is also given when none of the values was stored.
  if (IsStatus(feature.GetFeatureId())) return true;
  const FeatureIdWithContext target = WriteTarget(feature);
  std::vector<ValueId> stored;
  // The list is read and written at the same redirected path, so a linked feature loses the values
  // at its source. With {a, b, c} stored and {b, d} unwanted, {a, c} is written; if nothing
  // matches, nothing is written or notified.
  GetSupportedValues(target, stored);
  if (RemoveFirstOccurrences(stored, values)) {
    GetWorkingSettings().SetValueIdList(CapabilityIdWithContext(target, DataModelIds::CAPTYPE_SUPPORTED_VALUES), stored);
    m_pServices->NotifyObservers();
  }
  return false;
}

void CapabilitiesManager::RemoveSupportedResolutions(FeatureIdWithContext const& feature,
                                                     std::vector<Resolution> const& resolutions) {
  const FeatureIdWithContext target = WriteTarget(feature);
  std::vector<Resolution> stored;
  GetSupportedResolutions(target, stored);
  // `stored` is a local copy, so leaving here when nothing matched keeps the settings untouched
  // and sends no notification.
  if (!RemoveFirstOccurrences(stored, resolutions)) return;
  GetWorkingSettings().SetResolutionList(CapabilityIdWithContext(target, DataModelIds::CAPTYPE_SUPPORTED_VALUES), stored);
  m_pServices->NotifyObservers();
}

void CapabilitiesManager::RemoveRanges(FeatureIdWithContext const& feature, std::vector<RangeOfInteger> const& ranges) {
  const FeatureIdWithContext target = WriteTarget(feature);
  std::vector<RangeOfInteger> stored;
  GetListOfRanges(target, stored);
  // Matching is by equality of whole ranges, not by overlap: asking to remove 2 to 3 from a stored
  // 1 to 10 finds nothing and leaves the list as it was.
  if (!RemoveFirstOccurrences(stored, ranges)) return;
  GetWorkingSettings().SetRangeOfIntegerList(CapabilityIdWithContext(target, DataModelIds::CAPTYPE_LIST_OF_RANGES),
                                             stored);
  m_pServices->NotifyObservers();
}

void CapabilitiesManager::RemoveSupportedFeature(FeatureIdWithContext const& feature) {
  const FeatureIdWithContext target = WriteTarget(feature);
  // A cached negative answer ends the call at once. A missing entry proves nothing, so the lists
  // are then consulted.
  if (!m_isSupportedCache.IsEmpty()) {
    if (CapabilityCache::Entry const* entry = m_isSupportedCache.Find(target); entry && !entry->value) return;
  }
  // The result is dereferenced unchecked below, so the feature must lie inside a parent context;
  // it is that parent's supported list that names it.
  const std::unique_ptr<FeatureIdWithContext> parent = target.GetImmediateParentContext();
  int state = Settings::SETTING_NOT_FOUND;
  bool inherited = false;
  bool copied = false;
  GetListOfFeatures(*parent, DataModelIds::CAPTYPE_SUPPORTED_FEATURES, state, inherited, copied, true, false);
  // Only the parent's own list is changed: a list it merely inherits belongs to another context.
  std::unique_ptr<CapabilityIdWithContext> capability =
      CapabilityIdForFeatureList(*parent, DataModelIds::CAPTYPE_SUPPORTED_FEATURES);
  Settings& settings = GetWorkingSettings();
  // This call sets `state` anew, so the test that follows is about the parent's own list and not
  // about the possibly inherited one read above. With no own list there is nothing to remove.
  ListOfFeaturesSettingsReference own = settings.GetListOfFeaturesSettingsReference(*capability, state);
  if (state == Settings::SETTING_NOT_FOUND) return;
  if (!settings.RemoveFeatureFromList(*capability, target.GetFeatureId(), own)) return;
  // Removing a feature that is no parent changes just its own answer, so one cache entry is
  // corrected and the rest are kept. Removing a parent also affects what lies beneath it, so the
  // whole cache is dropped.
  if (target.GetFeatureId().GetParentFeatureTypeEnum() == DataModelIds::PFE_NOT_A_PARENT) {
    if (CapabilityCache::Entry* entry = m_isSupportedCache.Find(target)) {
      entry->value = false;
    } else {
      // `target` is a local, so the cache is given a shared clone as the key, which can outlive
      // this call.
      m_isSupportedCache.Insert(target.SharedClone(), false);
    }
    // The lists read per context held the feature: they are read again.
    m_supportedLists.clear();
  } else {
    ClearIsSupportedCache();
  }
  m_pServices->NotifyObservers();
}

// ---- Links ------------------------------------------------------------------------------------

bool CapabilitiesManager::LinkCapabilities(FeatureIdWithContext const& target, FeatureIdWithContext const& source) {
  // As in RemoveSupportedValues, true means refused: status features cannot take part in a link at
  // either end.
  if (IsStatus(target.GetFeatureId()) || IsStatus(source.GetFeatureId())) return true;
  // The target's earlier link goes first: were the source observed before, dropping a link to
  // the same source would withdraw the observation the new link needs.
  UnlinkCapabilities(target);
  // `m_links` is keyed by source and may hold several targets for one. Observers are registered
  // with the first link only: after S to A, linking S to B adds an entry but no second
  // registration. The test must therefore come before the emplace.
  if (m_links.find(source) == m_links.end()) RegisterForSource(source);
  m_links.emplace(source, target);
  // Brings the target into line at once. Later changes of the source arrive through
  // ProcessNotification.
  CopyCapabilitiesToLinkedTargets(target, source);
  return false;
}

void CapabilitiesManager::RegisterForSource(FeatureIdWithContext const& source) {
  const SettingsInstanceId capabilities(DataModelIds::SETTINGS_CAPABILITIES);
  const unsigned int priority = DataModelIds::OBSERVER_PRIORITY_VALUES_SUPPORTED_SYNC;
  // A plain feature is watched for a change of value, while a parent is watched for changes to its
  // three feature lists. UnlinkCapabilities must withdraw exactly the same changes with the same
  // priority, so alter both together.
  if (source.GetFeatureId().GetParentFeatureTypeEnum() == DataModelIds::PFE_NOT_A_PARENT) {
    m_pServices->RegisterObserver(*this, capabilities, source, FeatureChangeId(DataModelIds::FEAT_CHANGE_VALUE_CHANGED),
                                  priority);
    return;
  }
  for (DataModelIds::FeatureChangeEnum change :
       {DataModelIds::FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED, DataModelIds::FEAT_CHANGE_REQUIRED_FEATURES_CHANGED,
        DataModelIds::FEAT_CHANGE_USER_DEFINABLE_FEATURES_CHANGED}) {
    m_pServices->RegisterObserver(*this, capabilities, source, FeatureChangeId(change), priority);
  }
}

void CapabilitiesManager::UnlinkCapabilities(FeatureIdWithContext const& target) {
  // The map is keyed by source, so finding a target takes a scan. Stopping at the first match is
  // enough because LinkCapabilities removes a target's earlier link before adding a new one.
  auto link = std::find_if(m_links.begin(), m_links.end(), [&](auto const& entry) { return entry.second.IsEqual(target); });
  if (link == m_links.end()) return;
  // The source is copied before the erase, which destroys the map entry that holds it; the copy is
  // needed for the checks and for unregistering.
  const FeatureIdWithContext source = link->first;
  m_links.erase(link);
  if (m_links.find(source) != m_links.end()) return;
  // The source's last link is gone: it is observed no longer.
  const SettingsInstanceId capabilities(DataModelIds::SETTINGS_CAPABILITIES);
  const unsigned int priority = DataModelIds::OBSERVER_PRIORITY_VALUES_SUPPORTED_SYNC;
  if (source.GetFeatureId().GetParentFeatureTypeEnum() == DataModelIds::PFE_NOT_A_PARENT) {
    m_pServices->UnregisterObserver(*this, capabilities, source,
                                    FeatureChangeId(DataModelIds::FEAT_CHANGE_VALUE_CHANGED), priority);
    return;
  }
  for (DataModelIds::FeatureChangeEnum change :
       {DataModelIds::FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED, DataModelIds::FEAT_CHANGE_REQUIRED_FEATURES_CHANGED,
        DataModelIds::FEAT_CHANGE_USER_DEFINABLE_FEATURES_CHANGED}) {
    m_pServices->UnregisterObserver(*this, capabilities, source, FeatureChangeId(change), priority);
  }
}

bool CapabilitiesManager::GetLinkedCapabilitySource(FeatureIdWithContext const& target,
                                                    FeatureIdWithContext& source) const {
  // Leaves `source` untouched when no link is found, so callers must check the result before using
  // it, as WriteTarget does.
  for (auto const& [linkedSource, linkedTarget] : m_links) {
    if (!linkedTarget.IsEqual(target)) continue;
    source = linkedSource;
    return true;
  }
  return false;
}

void CapabilitiesManager::ProcessNotification(INotification const& notification, unsigned int) {
  auto const* bundle = dynamic_cast<NotificationBundle const*>(&notification);
  if (!bundle) return;
  // The pairs are gathered by value and run only after the loop, so no iterator into the bundle or
  // `m_links` is in use while the copies write settings.
  std::vector<std::pair<FeatureIdWithContext, FeatureIdWithContext>> copies;
  for (NotificationBundleIterator it = bundle->GetIterator(); it.MoreNotifications();) {
    auto const* change = dynamic_cast<FeatureChangeNotification const*>(&it.GetNext());
    if (!change) continue;
    // Lets through the same four changes that RegisterForSource asks for. The `continue` in the
    // default case moves on to the next notification, not just out of the switch.
    switch (change->GetFeatureChangeId().GetFeatureChangeEnum()) {
      case DataModelIds::FEAT_CHANGE_VALUE_CHANGED:
      case DataModelIds::FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED:
      case DataModelIds::FEAT_CHANGE_REQUIRED_FEATURES_CHANGED:
      case DataModelIds::FEAT_CHANGE_USER_DEFINABLE_FEATURES_CHANGED:
        break;
      default:
        continue;
    }
    FeatureIdWithContext source;
    source.PushSettingIdWithContext(change->GetSettingIdWithContext());
    auto [first, last] = m_links.equal_range(source);
    for (auto link = first; link != last; ++link) copies.emplace_back(link->second, link->first);
  }
  for (auto const& [target, source] : copies) CopyCapabilitiesToLinkedTargets(target, source);
}

void CapabilitiesManager::CopyCapabilitiesToLinkedTargets(FeatureIdWithContext const& target,
                                                          FeatureIdWithContext const& source) {
  std::vector<FeatureIdWithContext> contexts;
  FeatureIdWithContext resolvedSource = source;
  // A source with wildcards is replaced by the first supported context that matches it, since
  // values must be read from one concrete path. When no context matches, nothing is copied.
  if (source.ContainsWildcards()) {
    GetAllSupportedContextsForFeature(source.GetFeatureId(), contexts);
    auto match = std::find_if(contexts.begin(), contexts.end(), [&](FeatureIdWithContext const& context) {
      return FeatureIdWithContext(context, source.GetFeatureId()).IsEqualWithWildcards(source);
    });
    if (match == contexts.end()) return;
    resolvedSource = FeatureIdWithContext(*match, source.GetFeatureId());
  }
  std::vector<FeatureIdWithContext> targets;
  // A target with wildcards stands for every matching supported context, and each becomes a target
  // of its own. If none matches, the loop at the end has nothing to do.
  if (target.ContainsWildcards()) {
    GetAllSupportedContextsForFeature(target.GetFeatureId(), contexts);
    for (FeatureIdWithContext const& context : contexts) {
      FeatureIdWithContext candidate(context, target.GetFeatureId());
      if (candidate.IsEqualWithWildcards(target)) targets.push_back(std::move(candidate));
    }
  } else {
    targets.push_back(target);
  }
  bool valuesWritten = false;
  for (FeatureIdWithContext const& each : targets) {
    // Wildcards in the target can match the source itself, and copying it onto itself is skipped.
    // `valuesWritten` is shared by all targets of this call.
    if (!each.IsEqual(resolvedSource)) CopyLinkedCapabilities(each, resolvedSource, valuesWritten);
  }
}

void CapabilitiesManager::CopyLinkedCapabilities(FeatureIdWithContext const& target, FeatureIdWithContext const& source,
                                                 bool& valuesWritten) {
  using namespace DataModelIds;
  FeatureId const& from = source.GetFeatureId();
  FeatureId const& to = target.GetFeatureId();
  // The source's syntax alone picks the case, and BothHave then checks that the target has the
  // capability too. Syntaxes not listed copy nothing.
  switch (from.GetSyntax()) {
    case AttributeValue::AVTE_OPTION: {
      if (BothHave(from, to, CAPTYPE_INT_RANGE)) CopyCapability(target, source, CAPTYPE_INT_RANGE);
      if (BothHave(from, to, CAPTYPE_SUPPORTED_CHARS)) CopyCapability(target, source, CAPTYPE_SUPPORTED_CHARS);
      if (!BothHave(from, to, CAPTYPE_SUPPORTED_VALUES)) break;
      Settings& settings = GetWorkingSettings();
      const CapabilityIdWithContext sourceValues(source, CAPTYPE_SUPPORTED_VALUES);
      const CapabilityIdWithContext targetValues(target, CAPTYPE_SUPPORTED_VALUES);
      std::vector<ValueId> values;
      // A source without a stored list leaves the target's values alone; they are not cleared.
      if (settings.GetValueIdList(sourceValues, values) == Settings::SETTING_NOT_FOUND) break;
      // An equal list is skipped only until the first write of the batch. With targets T1 equal,
      // T2 different and T3 equal, T1 is skipped, T2 is written, and T3 is then written without
      // comparing.
      if (!valuesWritten) {
        std::vector<ValueId> current;
        if (settings.GetValueIdList(targetValues, current) != Settings::SETTING_NOT_FOUND && current == values) break;
      }
      settings.SetValueIdList(targetValues, values);
      valuesWritten = true;
      break;
    }
    case AttributeValue::AVTE_INTEGER:
    case AttributeValue::AVTE_RANGEOFINTEGER:
      // At most one of the two is copied, and the single range takes precedence when both ends
      // have both.
      if (BothHave(from, to, CAPTYPE_INT_RANGE)) {
        CopyCapability(target, source, CAPTYPE_INT_RANGE);
      } else if (BothHave(from, to, CAPTYPE_LIST_OF_RANGES)) {
        CopyCapability(target, source, CAPTYPE_LIST_OF_RANGES);
      }
      break;
    case AttributeValue::AVTE_DIMENSION:
    case AttributeValue::AVTE_RANGEOFDIMENSION:
      if (BothHave(from, to, CAPTYPE_DIMENSION_RANGE)) CopyCapability(target, source, CAPTYPE_DIMENSION_RANGE);
      break;
    case AttributeValue::AVTE_STRING:
    case AttributeValue::AVTE_BYTES:
      if (BothHave(from, to, CAPTYPE_INT_RANGE)) CopyCapability(target, source, CAPTYPE_INT_RANGE);
      if (BothHave(from, to, CAPTYPE_SUPPORTED_CHARS)) CopyCapability(target, source, CAPTYPE_SUPPORTED_CHARS);
      if (BothHave(from, to, CAPTYPE_IS_SUPPORTED)) CopyCapability(target, source, CAPTYPE_IS_SUPPORTED);
      break;
    case AttributeValue::AVTE_BOOLEAN:
      if (BothHave(from, to, CAPTYPE_IS_SUPPORTED)) CopyCapability(target, source, CAPTYPE_IS_SUPPORTED);
      break;
    default:
      break;
  }
}

void CapabilitiesManager::CopyCapability(FeatureIdWithContext const& to, FeatureIdWithContext const& from,
                                         DataModelIds::CapabilityTypeEnum type) {
  // The order of arguments flips here: this class names the destination first, Settings the
  // origin. The destination is not passed through WriteTarget, as that would turn a link's copy
  // back onto its source.
  GetWorkingSettings().CopySettingValue(CapabilityIdWithContext(from, type), CapabilityIdWithContext(to, type));
}

// ---- Copies -----------------------------------------------------------------------------------

void CapabilitiesManager::CopySupportedFeatures(FeatureIdWithContext const& to, FeatureIdWithContext const& from) {
  // Both paths must end in a collection, otherwise the call does nothing. The supported list is
  // copied first and then the collection's own setting, after which the cached support answers no
  // longer hold.
  if (!EndsInCollection(to) || !EndsInCollection(from)) return;
  Settings& settings = GetWorkingSettings();
  settings.CopySettingValue(CapabilityIdWithContext(from, DataModelIds::CAPTYPE_SUPPORTED_FEATURES),
                            CapabilityIdWithContext(to, DataModelIds::CAPTYPE_SUPPORTED_FEATURES));
  settings.CopySettingValue(from, to);
  ClearIsSupportedCache();
  m_pServices->NotifyObservers();
}

// This copy and the ones below write one capability and send no notification themselves, so a
// caller that needs observers told must see to it.
void CapabilitiesManager::CopySupportedValues(FeatureIdWithContext const& to, FeatureIdWithContext const& from) {
  CopyCapability(to, from, DataModelIds::CAPTYPE_SUPPORTED_VALUES);
}

void CapabilitiesManager::CopyIntegerRange(FeatureIdWithContext const& to, FeatureIdWithContext const& from) {
  CopyCapability(to, from, DataModelIds::CAPTYPE_INT_RANGE);
}

void CapabilitiesManager::CopyDimensionRange(FeatureIdWithContext const& to, FeatureIdWithContext const& from) {
  CopyCapability(to, from, DataModelIds::CAPTYPE_DIMENSION_RANGE);
}

void CapabilitiesManager::CopySupportedCharacters(FeatureIdWithContext const& to, FeatureIdWithContext const& from) {
  CopyCapability(to, from, DataModelIds::CAPTYPE_SUPPORTED_CHARS);
}

void CapabilitiesManager::CopyIsSupportedCapability(FeatureIdWithContext const& to, FeatureIdWithContext const& from) {
  CopyCapability(to, from, DataModelIds::CAPTYPE_IS_SUPPORTED);
}

// ---- Features and values made at run time -----------------------------------------------------

FeatureId CapabilitiesManager::GetOrCreateUnknownFeature(CXString const& name, AttributeValue::AttributeValueEnum syntax,
                                                         CpssSyntax const& cpss, DataModelIds::DataModelModeEnum mode,
                                                         bool addToJob) {
  using namespace DataModelIds;
  std::unique_ptr<FeatureId> feature;
  // Only the name is looked up. An existing feature keeps its own syntax, CPSS syntax and mode,
  // and the ones passed in are ignored.
  if (FeatureId::DoesFeatureIdExist(name)) {
    feature = std::make_unique<FeatureId>(name);
  } else {
    feature = std::make_unique<FeatureId>(FeatureId::CreateNewFeature(
        name, syntax, mode, E_CAPSOURCE_DEVICE, RE_MAY_BE_REQUIRED, ME_ALWAYS_MUTABLE, SE_NOT_STATUS, JCE_JOTF_ALL,
        CDE_NOT_CODE_DRIVEN, SIDE_SAVE_IN_DEVMODE, LDE_LOAD_DEVMODE_AFFECTS, SSSE_ADD_TO_SAVED_SETTINGS,
        LSSE_LOAD_SETTINGS_AFFECTS, SDSE_ADD_TO_DEFAULT_SETTINGS, LDSE_LOAD_DEFAULT_SETTINGS_AFFECTS,
        DDSE_DRIVER_DEFAULTS_AFFECTS, SLPE_NOT_IN_STOCK_LIST, VCE_FULLY_VALIDATED, KFE_IS_UNKNOWN, PFE_NOT_A_PARENT,
        MPE_NOT_A_PARENT, DNE_NO_DEFAULT_NAME, FeatureIdList(), cpss,
        static_cast<tagFeatureEnum>(FeatureId::kWildcardFeature)));
    // A new feature has no capability ids until this call, and BothHave would find none for it. It
    // runs before the feature is added to the job.
    CapabilityId::EnsureCapabilityIdsExistForFeature(*feature);
  }
  // Applies to found and newly made features alike. Merging keeps what the job already supports.
  if (addToJob) AddSupportedFeature(JobPath(), *feature, true);
  return *feature;
}

void CapabilitiesManager::CreateStateOnlyFeatures(
    std::vector<std::pair<CXString, DataModelIds::tagFeatureEnum>> const& features,
    DataModelIds::DataModelModeEnum mode, bool addToJob) {
  std::vector<FeatureId> resulting;
  resulting.reserve(features.size());
  // All features are resolved first and then added in one call, so the job's list is handled as
  // one batch with one notification instead of one per feature.
  for (auto const& [name, wanted] : features) resulting.push_back(FindOrCreateStateOnlyFeature(name, wanted, mode));
  if (addToJob) AddSupportedFeatures(JobPath(), resulting, true);
}

// The answer is the feature the name resolved to, which need not carry the requested enum.
FeatureId CapabilitiesManager::CreateStateOnlyFeature(CXString const& name, DataModelIds::tagFeatureEnum feature,
                                                      DataModelIds::DataModelModeEnum mode, bool addToJob) {
  const FeatureId resulting = FindOrCreateStateOnlyFeature(name, feature, mode);
  if (addToJob) AddSupportedFeatures(JobPath(), std::vector<FeatureId>{resulting}, true);
  return resulting;
}

FeatureId CapabilitiesManager::GetOrCreateFeature(
    CXString const& name, DataModelIds::tagFeatureEnum wanted, AttributeValue::AttributeValueEnum syntax,
    DataModelIds::RequiredEnum required, DataModelIds::MutabilityEnum mutability,
    DataModelIds::CodeDrivenEnum codeDriven, DataModelIds::SaveInDevModeEnum saveInDevMode,
    DataModelIds::LoadDevModeEnum loadDevMode, DataModelIds::SavedSettingsSupportEnum savedSettings,
    DataModelIds::LoadSettingsSupportEnum loadSettings, DataModelIds::SaveDefaultsSupportEnum saveDefaults,
    DataModelIds::LoadDefaultsSupportEnum loadDefaults, DataModelIds::DriverDefaultsSupportEnum driverDefaults,
    DataModelIds::StockListParticipateEnum stockList, DataModelIds::ValidateCapabilitiesEnum validate,
    DataModelIds::ParentFeatureEnum parentType, DataModelIds::ManagedParentEnum managedParentType,
    DataModelIds::DefaultNameEnum defaultName, CpssSyntax const& cpss, FeatureIdList const& children,
    DataModelIds::DataModelModeEnum mode, CXString const* displayText) {
  using namespace DataModelIds;
  // The many attributes matter only for creation: a feature found by name or enum is returned
  // unchanged, even where its attributes differ from those passed.
  if (std::unique_ptr<FeatureId> existing = ExistingFeature(name, wanted)) return *existing;
  const FeatureId created = FeatureId::CreateNewFeature(
      name, syntax, mode, E_CAPSOURCE_OTHER, required, mutability, SE_NOT_STATUS, JCE_JOTF_NONE, codeDriven,
      saveInDevMode, loadDevMode, savedSettings, loadSettings, saveDefaults, loadDefaults, driverDefaults, stockList,
      validate, KFE_NORMAL, parentType, managedParentType, defaultName, children, cpss, wanted, displayText);
  CapabilityId::EnsureCapabilityIdsExistForFeature(created);
  return created;
}

ValueId CapabilitiesManager::GetOrCreateValue(FeatureId const& feature, CXString const& keyword,
                                              DataModelIds::tagValueEnum value, CXString const* displayText) {
  // The keyword within the feature is tried first, then the enum, and only then is a value made.
  // The enum lookup takes no feature, so the value it finds may have a different keyword. The
  // wildcard means that no enum was asked for.
  if (ValueId::DoesValueIdExist(feature, keyword)) return ValueId(feature, keyword);
  if (value != ValueId::kWildcardValue && ValueId::DoesValueIdExist(value)) return ValueId(value);
  // A null `displayText` selects the overload without a text, so the pointer is dereferenced only
  // when it is set.
  if (displayText) return ValueId::CreateNewValue(feature, keyword, *displayText, value);
  return ValueId::CreateNewValue(feature, keyword, value);
}

ValueId CapabilitiesManager::GetValueIdForStringValue(SettingId const& feature, CXString const& keyword,
                                                      CXString const& displayText) {
  // Only the enum of the setting is carried over into the FeatureId; anything else the setting id
  // holds plays no part in the lookup.
  return ValueId::GetValueIdForStringValue(FeatureId(feature.GetFeatureEnum()), keyword, displayText);
}

ValueId CapabilitiesManager::GetValueIdForStringValue(SettingId const& feature, CXString const& keyword) {
  return ValueId::GetValueIdForStringValue(FeatureId(feature.GetFeatureEnum()), keyword);
}

void CapabilitiesManager::ChangeValueDisplayString(ValueId const& value, CXString const& text) {
  value.ChangeAssociatedDisplayString(text);
}
