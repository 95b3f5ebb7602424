// ConstraintEngineMkIIHost: the engine's queries and changes through the data model's services,
// the host's registrations with the data model, and the deliveries that pace a user change.
#include "ConstraintEngineMkIIHost.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <set>

#include "AttributeValue.h"
#include "ConstraintEngineMkII.h"
#include "ConstraintMkII.h"
#include "CapabilitiesManager.h"
#include "DataModelFeatureServices.h"
#include "DeferSettingsNotifications.h"
#include "Dimension.h"
#include "EventNotification.h"
#include "EventWithFeatureNotification.h"
#include "FeatureChangeNotification.h"
#include "FeatureChangeObserverManager.h"
#include "FeatureIdWithContext.h"
#include "FeatureInfo.h"
#include "FeaturePolicies.h"
#include "FeatureRef.h"
#include "ListOfAttributes.h"
#include "ListOfValues.h"
#include "ListOfValuesSettingsReference.h"
#include "NotificationBundle.h"
#include "NotificationBundleIterator.h"
#include "OptionValue.h"
#include "RangeOfInteger.h"
#include "Settings.h"
#include "ValueId.h"

namespace {

using namespace DataModelIds;

// The observer priorities the host registers at.
constexpr unsigned int kFirstChange = 0;
// ProcessNotification tells its deliveries apart by priority alone, so these values must stay
// distinct from one another and from the priorities the constraints run at. A constraint priority
// equal to one of them would be handled as that step and its constraints would not run.
constexpr unsigned int kGather = OBSERVER_PRIORITY_RESERVED_26005;
constexpr unsigned int kStart = OBSERVER_PRIORITY_RESERVED_26009;
constexpr unsigned int kEnd = OBSERVER_PRIORITY_FEATURE_READ_ONLY;
constexpr unsigned int kEventsEarly = OBSERVER_PRIORITY_EVENTS_EARLY;
constexpr unsigned int kEvents = OBSERVER_PRIORITY_EVENTS;
constexpr unsigned int kEventsLate = OBSERVER_PRIORITY_EVENTS_LATE;

// The wildcard feature that matches every feature.
constexpr LONG kAnyFeature = 1;
// The special pages whose features inherit from the job level.
constexpr LONG kPageLevelFeatures[] = {197, 198, 199, 200, 804, 805};
// Half a millimetre: a bound nearer to zero than this is a zero bound.
constexpr double kZeroDimensionTolerance = 0.499999;
constexpr double kDefaultDimensionBound = 1000.0;

// Lets features be named by plain number, as the notifier and the wildcard are.
FeatureId Feature(LONG number) { return FeatureId(static_cast<tagFeatureEnum>(number)); }

FeatureIdWithContext NotifierPath() {
  return FeatureIdWithContext(Feature(ConstraintEngineMkIIHost::kNotifierFeature));
}

FeatureIdWithContext AnyFeaturePath() { return FeatureIdWithContext(Feature(kAnyFeature)); }

// Builds a new feature path from any setting path, for the calls that accept only a feature path.
// The result is independent of `setting`.
FeatureIdWithContext AsFeature(SettingIdWithContext const& setting) {
  FeatureIdWithContext path;
  path.PushSettingIdWithContext(setting);
  return path;
}

// The second test is a range over the enum, so it relies on the order in which the change kinds
// are declared. A kind inserted between the two ends would count as a capability change too.
bool IsCapabilityChange(FeatureChangeEnum change) {
  return change == FEAT_CHANGE_VALUE_CHANGED ||
         (change >= FEAT_CHANGE_SUPPORTED_CHANGED && change <= FEAT_CHANGE_USER_DEFINABLE_FEATURES_CHANGED);
}

bool IsZeroDimension(Dimension const& bound) {
  return std::fabs(bound.GetDoubleValue(Dimension::MMs)) < kZeroDimensionTolerance;
}

/// Calls `visit` with every notification of a bundle, or with the notification itself.
template <class Visit>
void ForEachNotification(INotification const& notification, Visit visit) {
  auto const* bundle = dynamic_cast<NotificationBundle const*>(&notification);
  if (!bundle) {
    visit(notification);
    return;
  }
  for (NotificationBundleIterator it = bundle->GetIterator(); it.MoreNotifications();) visit(it.GetNext());
}

}  // namespace

ConstraintEngineMkIIHost::~ConstraintEngineMkIIHost() = default;

// ---- Queries ----

bool ConstraintEngineMkIIHost::IsFeatureAllowedInDataModelMode(FeatureIdWithContext const& feature) {
  // The policy names the features to keep out, so the answer is negated.
  return !m_pServices->GetFeaturePoliciesRef().IsDocumentOnlyFeatureInDeviceMode(feature);
}

bool ConstraintEngineMkIIHost::IsConstrainableFeature(FeatureId const& feature) {
  // Status features are the ones constraints may not touch; SetSupportedValuesCapability applies
  // the same test before it changes anything.
  return !m_pServices->GetFeaturePoliciesRef().IsStatusFeature(feature);
}

bool ConstraintEngineMkIIHost::IsFeatureSupported(FeatureIdWithContext const& feature) {
  return m_pServices->IsFeatureSupported(feature, true);
}

bool ConstraintEngineMkIIHost::IsFeatureRequired(FeatureIdWithContext const& feature) {
  return m_pServices->GetFeaturePoliciesRef().IsRequired(feature);
}

// Asks about the feature's own id in its parent's context, so the answer comes from what the
// capabilities list under the parent, while IsFeatureSupported puts the full path to the services.
bool ConstraintEngineMkIIHost::IsFeatureListedInParent(FeatureIdWithContext const& feature) {
  std::unique_ptr<FeatureIdWithContext> parent = feature.GetContext();
  return m_pServices->GetCapabilitiesRef().IsFeatureSupportedInContext(*parent, feature.GetFeatureId(), true, true);
}

bool ConstraintEngineMkIIHost::IsFeatureFixed(FeatureIdWithContext const& feature) {
  return m_pServices->GetFeaturePoliciesRef().IsReadOnly(feature, false);
}

bool ConstraintEngineMkIIHost::IsFeatureStateOnly(FeatureIdWithContext const& feature) {
  return m_pServices->IsFeatureStateOnly(feature);
}

bool ConstraintEngineMkIIHost::IsFeatureCodeDriven(FeatureId const& feature) {
  return m_pServices->GetFeaturePoliciesRef().IsCodeDriven(feature);
}

bool ConstraintEngineMkIIHost::IsImmutable(FeatureIdWithContext const& feature) {
  return m_pServices->GetFeaturePoliciesRef().IsImmutable(feature);
}

bool ConstraintEngineMkIIHost::IsSettingSpecified(SettingIdWithContext const& setting) {
  return m_pServices->GetCurrentSettingsRef().IsSettingSpecified(setting);
}

std::uint32_t ConstraintEngineMkIIHost::GetListValueCount(SettingIdWithContext const& setting) {
  return m_pServices->GetCurrentSettingsRef().GetListValueCount(setting);
}

// Returns a copy the caller may change without touching the settings, or an empty pointer when no
// value is held. The job level yields a clone of the whole settings tree, which is costly.
SharedPtr<AttributeValue> ConstraintEngineMkIIHost::GetCurrentValue(SettingIdWithContext const& setting) {
  constexpr int kHeldUnspecified = 2;
  Settings const& settings = m_pServices->GetCurrentSettingsRef();
  // The job level is the settings' root, which no path below it names.
  if (setting.IsFeatJob()) return SharedPtr<AttributeValue>(settings.GetRootList()->Clone().release());
  // Filled in by the call below; it tells a value that is merely held from one that is specified.
  int state = 0;
  std::unique_ptr<AttributeValue> value = settings.GetAttributeValueCopy(setting, state);
  if (!value) return {};
  // An unspecified value is still returned, but flagged, so callers must test IsSpecified as well
  // as the pointer. Only the copy's flag changes.
  if (state == kHeldUnspecified) value->SetIsSpecified(false);
  return SharedPtr<AttributeValue>(value.release());
}

// An empty optional means the question is not answered here and the caller has to look at the
// value itself; it does not mean that there is no value.
std::optional<bool> ConstraintEngineMkIIHost::HasCurrentValueWithoutCopy(SettingIdWithContext const& setting) {
  // The job level's copy is the whole settings tree, made only to be asked whether it has items.
  if (!setting.IsFeatJob()) return std::nullopt;
  return !m_pServices->GetCurrentSettingsRef().GetRootList()->IsEmpty();
}

// Empty both when the feature cannot be found and when it has no default, so callers cannot tell
// the two apart.
SharedPtr<AttributeValue> ConstraintEngineMkIIHost::GetDefaultValue(FeatureIdWithContext const& feature) {
  std::unique_ptr<FeatureRef> reference = m_pServices->GetFeature(feature);
  if (!reference) return {};
  std::unique_ptr<AttributeValue> value = reference->GetDefaultAttributeValue();
  return value ? SharedPtr<AttributeValue>(value.release()) : SharedPtr<AttributeValue>();
}

// Yields a value only for a default that is held as unspecified, and returns it marked specified.
// A default that is already specified gives an empty pointer, just as a missing one does.
SharedPtr<AttributeValue> ConstraintEngineMkIIHost::GetSpecifiedDefaultValue(FeatureIdWithContext const& feature) {
  SharedPtr<AttributeValue> value = GetDefaultValue(feature);
  if (!value.Get() || value->IsSpecified()) return {};
  // The wildcard stands for "unspecified" in an option, so marking it specified would turn the
  // absence of a choice into a value. The accessor that includes unspecified is needed because the
  // default is not specified at this point.
  if (auto const* option = dynamic_cast<OptionValue const*>(value.Get());
      option && option->GetValueIdValueIncludeUnspecified().GetValueEnum() == ValueId::kWildcardValue)
    return {};
  // The flag is set on a clone, so the object GetDefaultValue handed out keeps its own state.
  std::unique_ptr<AttributeValue> copy = value->Clone();
  copy->SetIsSpecified(true);
  return SharedPtr<AttributeValue>(copy.release());
}

void ConstraintEngineMkIIHost::GetAllContextsForFeature(FeatureId const& feature,
                                                        std::vector<FeatureIdWithContext>& contexts) {
  m_pServices->GetAllContextsForFeature(feature, contexts);
}

ListOfValuesSettingsReference ConstraintEngineMkIIHost::GetSupportedValues(FeatureIdWithContext const& feature) {
  return m_pServices->GetCapabilitiesRef().GetSupportedValuesReference(feature, nullptr);
}

// Adds to `ranges` without clearing it. A single range is tried first, the list of ranges only
// when there is none, and the full range last.
void ConstraintEngineMkIIHost::GetIntegerRanges(FeatureIdWithContext const& feature,
                                                std::vector<RangeOfInteger>& ranges) {
  CapabilitiesManager const& capabilities = m_pServices->GetCapabilitiesRef();
  // Comparing sizes at the end shows whether this call added anything, even when the caller's
  // vector already had entries.
  std::size_t const before = ranges.size();
  int low = 0;
  int high = 0;
  if (capabilities.GetIntegerRange(feature, low, high)) {
    // A range of 0 to 0 counts as no range and ends up as INT_MIN to INT_MAX below. Reversed
    // bounds are put in order: low 10 and high 3 give 3 to 10.
    if (low != 0 || high != 0) ranges.emplace_back(std::min(low, high), std::max(low, high));
  } else {
    capabilities.GetListOfRanges(feature, ranges);
  }
  if (ranges.size() == before) ranges.emplace_back(INT_MIN, INT_MAX);
}

void ConstraintEngineMkIIHost::GetDimensionRange(FeatureIdWithContext const& feature, Dimension& minimum,
                                                 Dimension& maximum) {
  m_pServices->GetCapabilitiesRef().GetDimensionRange(feature, minimum, maximum);
  // Both bounds have to be zero for the default to apply. 0 to 210 mm is kept as it is, while 0 to
  // 0.3 mm becomes -1000 to 1000 mm.
  if (!IsZeroDimension(minimum) || !IsZeroDimension(maximum)) return;
  minimum = Dimension(Number(-kDefaultDimensionBound), Dimension::MMs);
  maximum = Dimension(Number(kDefaultDimensionBound), Dimension::MMs);
}

// Ownership of the deferral object passes to the caller; the host keeps no hold on it.
std::unique_ptr<DeferSettingsNotifications> ConstraintEngineMkIIHost::DeferCurrentSettingsNotifications() {
  return m_pServices->GetDeferSettingsNotificationsAutoPtr(SETTINGS_CURRENT);
}

// ---- Changes of settings ----

void ConstraintEngineMkIIHost::SetValue(FeatureIdWithContext const& feature, AttributeValue const& value,
                                        std::uint32_t constraintId) {
  // Traced before anything is written, so a sink that reads the settings here still finds the old
  // value.
  Trace("set", m_uiRunningPriority, constraintId, &feature, &value);
  // Also comes before the write, while the settings still hold the value that is about to be
  // replaced.
  NoteUserValueOverride(feature, constraintId);
  Settings& settings = m_pServices->GetCurrentSettingsRef();
  auto const* option = dynamic_cast<OptionValue const*>(&value);
  // Looks at the wildcard regardless of the specified flag, since the next test must catch both
  // forms.
  bool const unspecifiedOption =
      option && option->GetValueIdValueIncludeUnspecified().GetValueEnum() == ValueId::kWildcardValue;
  // An option cannot be stored in a feature of another syntax, so a wildcard sent to, say, an
  // integer feature is taken as a request to unspecify it. For an option feature the wildcard goes
  // on to the tests below and is stored like any other option if it is marked specified.
  if (unspecifiedOption && feature.GetFeatureId().GetSyntax() != AttributeValue::AVTE_OPTION) {
    settings.SetIsSpecified(feature, false);
  } else if (!value.IsSpecified()) {
    // Lists are unspecified by deleting their items; other types keep their value and lose only
    // the flag.
    if (value.GetAttributeValueType() == AttributeValue::AVTE_LISTOFVALUES)
      settings.DeleteAllListItems(feature);
    else
      settings.SetIsSpecified(feature, false);
  } else if (auto const* list = dynamic_cast<ListOfValues const*>(&value); list && list->IsEmpty()) {
    // A specified list without items is treated like an unspecified one: the items are deleted and
    // no empty list is stored.
    settings.DeleteAllListItems(feature);
  } else {
    // The settings receive their own clone, so `value` stays the caller's.
    settings.SetAttributeValue(feature, value.Clone());
  }
  // Reached from every branch, once the settings hold the new state, so observers never see a
  // half-made change.
  m_pServices->NotifyObservers();
}

void ConstraintEngineMkIIHost::SetIsSpecified(SettingIdWithContext const& setting, bool specified,
                                              std::uint32_t constraintId, bool notify) {
  // The sink is tested here as well as in Trace, to avoid building a path when nobody listens.
  // Setting the flag to true is not traced.
  if (!specified && m_trace) {
    FeatureIdWithContext const feature = AsFeature(setting);
    Trace("unspecify", m_uiRunningPriority, constraintId, &feature);
  }
  // Only removing a value can override the user's choice, so specifying one is not noted.
  if (!specified) NoteUserValueOverride(AsFeature(setting), constraintId);
  m_pServices->GetCurrentSettingsRef().SetIsSpecified(setting, specified);
  // With `notify` false the caller must notify later; RemoveFeatureFromParent uses this to
  // announce two changes together.
  if (notify) m_pServices->NotifyObservers();
}

// `replace` selects between writing the values as a plain list and writing them through the
// capabilities variant. It also decides whether a lone wildcard has a special meaning.
void ConstraintEngineMkIIHost::SetValueIdList(SettingIdWithContext const& setting, std::vector<ValueId> const& values,
                                              bool replace) {
  if (m_trace) {
    FeatureIdWithContext const feature = AsFeature(setting);
    // No constraint id reaches this method, so the step is traced with 0.
    Trace("list", m_uiRunningPriority, 0, &feature);
  }
  Settings& settings = m_pServices->GetCurrentSettingsRef();
  // Exactly one wildcard, with `replace`, unspecifies the setting. Two values of which one is the
  // wildcard, or a lone wildcard without `replace`, are written as a list.
  if (replace && values.size() == 1 && values.front().GetValueEnum() == ValueId::kWildcardValue) {
    settings.SetIsSpecified(setting, false);
  } else {
    if (replace)
      settings.SetValueIdList(setting, values);
    else
      settings.SetValueIdListFromCapabilities(setting, values);
    // Set after the list is written, and for an empty `values` too.
    settings.SetIsSpecified(setting, true);
  }
  m_pServices->NotifyObservers();
}

// ---- Capabilities ----

void ConstraintEngineMkIIHost::SetIntegerRangesCapability(FeatureIdWithContext const& feature,
                                                          std::vector<RangeOfInteger> const& ranges) {
  m_pServices->GetCapabilitiesRef().SetListOfRanges(feature, ranges, false);
  m_pServices->NotifyObservers();
}

// `values` goes to a removal: it names the values to take out of the supported ones, not the set
// that should remain.
void ConstraintEngineMkIIHost::SetSupportedValuesCapability(FeatureIdWithContext const& feature,
                                                            std::vector<ValueId> const& values) {
  // Returns before the notification too, so a call for a status feature has no effect at all.
  if (m_pServices->GetFeaturePoliciesRef().IsStatusFeature(feature)) return;
  m_pServices->GetCapabilitiesRef().RemoveSupportedValues(feature, values);
  m_pServices->NotifyObservers();
}

void ConstraintEngineMkIIHost::RemoveFeatureFromParent(FeatureIdWithContext const& feature) {
  // The setting is cleared while the feature is still listed under its parent, and without a
  // notification, so that observers hear of both changes in the one below. The id 0 means no
  // constraint is named as the cause.
  SetIsSpecified(feature, false, 0, false);
  m_pServices->GetCapabilitiesRef().RemoveSupportedFeature(feature);
  m_pServices->NotifyObservers();
}

// The counterpart of RemoveFeatureFromParent for the capabilities: it lists the feature under its
// parent again. The setting that the removal cleared is not restored.
void ConstraintEngineMkIIHost::RefreshCapability(FeatureIdWithContext const& feature) {
  std::unique_ptr<FeatureIdWithContext> parent = feature.GetContext();
  m_pServices->GetCapabilitiesRef().AddSupportedFeature(*parent, feature.GetFeatureId(), true);
  m_pServices->NotifyObservers();
}

void ConstraintEngineMkIIHost::SetDimensionRangeCapability(FeatureIdWithContext const& feature,
                                                           Dimension const& minimum, Dimension const& maximum) {
  m_pServices->GetCapabilitiesRef().SetDimensionRange(feature, minimum, maximum);
  m_pServices->NotifyObservers();
}

void ConstraintEngineMkIIHost::SetIntegerRangeCapability(FeatureIdWithContext const& feature, LONG minimum,
                                                         LONG maximum) {
  m_pServices->GetCapabilitiesRef().SetIntegerRange(feature, minimum, maximum);
  m_pServices->NotifyObservers();
}

void ConstraintEngineMkIIHost::MakeFeatureRequired(FeatureIdWithContext const& feature) {
  m_pServices->GetCapabilitiesRef().MakeFeatureRequired(feature);
  m_pServices->NotifyObservers();
}

void ConstraintEngineMkIIHost::BeginMassSet() { m_pServices->BeginMassSet(); }

void ConstraintEngineMkIIHost::EndMassSet() { m_pServices->EndMassSet(); }

// ---- Records and registrations ----

IConstraintEngineMkIIHost::SharedFeatureInfo ConstraintEngineMkIIHost::GetParentLevelFeatureInfo(
    FeatureIdWithContext const& feature) {
  // The path's levels are its features (the list items follow them): two at least, the first a page level.
  std::size_t levels = 0;
  LONG first = 0;
  // Stops at the second feature, as nothing later matters. For a path of feature 197, a list item
  // and feature 300, the item is skipped, `levels` ends at 2 and `first` is 197.
  for (SettingIdWithContextIterator it = feature.GetIterator(); it.MoreAttributeIds() && levels < 2;) {
    AttributeId const& id = it.GetNext();
    if (id.GetAttributeIdType() != AttributeId::AIE_FEATUREID) continue;
    if (levels++ == 0) first = static_cast<LONG>(static_cast<FeatureId const&>(id).GetFeatureEnum());
  }
  // A path with a single feature is at the job level already and has no level above it.
  if (levels < 2) return {};
  if (std::find(std::begin(kPageLevelFeatures), std::end(kPageLevelFeatures), first) == std::end(kPageLevelFeatures))
    return {};
  // Dropping the first id turns the page-level path into its job-level twin: 198 followed by 300
  // becomes 300. A path that starts with 300 was turned away above.
  std::unique_ptr<SettingIdWithContext> rest = feature.GetCopyWithoutFirstParentSettingId();
  if (!rest) return {};
  FeatureIdWithContext const jobLevel = AsFeature(*rest);
  // Tested before the record is requested, so no record is created for a feature the job level
  // does not support.
  if (!IsFeatureSupported(jobLevel)) return {};
  return GetOrCreateFeatureInfo(jobLevel, true);
}

void ConstraintEngineMkIIHost::RegisterForFeatureChanges(SharedFeatureInfo const& record) {
  if (!record.Get()) return;
  FeatureIdWithContext const& address = record->GetFeatureIdWithContext();
  std::unique_ptr<FeatureIdWithContext> context = address.GetContext();
  // Items are reached through their list.
  if (context->ContainsNonZeroListOfValuesItemId()) return;
  if (context->ContainsListOfValuesOfListOfAttributes()) {
    // One registration for every item of the lists of collections on the way.
    std::vector<ListOfValuesItemId> leafItems;
    // The leaf's own item ids are set aside first and pushed back after the wildcarding, so only
    // the items on the way to the leaf become wildcards.
    std::unique_ptr<SettingIdWithContext> withoutLeaf = address.GetWithoutLeafListOfValuesItemIds(leafItems);
    // Has to precede the wildcarding, which works on item ids and needs each parent list to have
    // one.
    withoutLeaf->EnsureParentListOfValuesHaveItemIds();
    FeatureIdWithContext wildcarded;
    AsFeature(*withoutLeaf).GetCopyWithWildcardedListOfValueItemIds(wildcarded);
    wildcarded.PushListOfValuesItemId(leafItems);
    // Registered for any settings and any change kind, so ProcessChangedFeatures must filter what
    // arrives by both.
    m_pServices->RegisterObserver(*this, SETTINGS_ANY, wildcarded, FEAT_CHANGE_ANY, kGather);
    return;
  }
  // The eight registrations share one copy of the address (registered paths are never changed)
  // and one reference to the host.
  using Pair = FeatureChangeObserverManager::InstanceAndKind;
  // Current settings are watched for value changes only; the capabilities also for changes of
  // support, requirement and user definability.
  SettingsInstanceId const current(SETTINGS_CURRENT);
  SettingsInstanceId const capabilities(SETTINGS_CAPABILITIES);
  m_pServices->GetFeatureChangeObserverManagerRef().RegisterObserver(
      *this, address.SharedClone(),
      {Pair{current, FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED)},
       Pair{capabilities, FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED)},
       Pair{capabilities, FeatureChangeId(FEAT_CHANGE_SUPPORTED_CHANGED)},
       Pair{capabilities, FeatureChangeId(FEAT_CHANGE_REQUIRED_CHANGED)},
       Pair{capabilities, FeatureChangeId(FEAT_CHANGE_USER_DEFINABLE_CHANGED)},
       Pair{capabilities, FeatureChangeId(FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED)},
       Pair{capabilities, FeatureChangeId(FEAT_CHANGE_REQUIRED_FEATURES_CHANGED)},
       Pair{capabilities, FeatureChangeId(FEAT_CHANGE_USER_DEFINABLE_FEATURES_CHANGED)}},
      kGather);
}

void ConstraintEngineMkIIHost::RegisterWithDataModel(SharedPtr<ConstraintEngineMkII> const& engine) {
  // The base class takes the engine first, before any registration below can lead to a delivery
  // that needs it.
  IConstraintEngineMkIIHost::RegisterWithDataModel(engine);
  // The notifier feature has to exist before ticks are registered on its path.
  m_pServices->GetCapabilitiesRef().CreateStateOnlyFeature(CXString(kNotifierName),
                                                           static_cast<tagFeatureEnum>(kNotifierFeature),
                                                           DM_MODE_DOC_AND_DEVICE, false);
  // Stays registered from here on, unlike the kStart registration, which is made anew for each
  // user change.
  RegisterForTicks(kEnd);
  // Puts the host in its idle state, waiting for the first value change.
  ArmWildcard(true);
  m_pServices->RegisterObserver(*this, EventId(EVENT_SETTINGS_LIST_ITEMS_DELETED), kEvents);
  m_pServices->RegisterObserver(*this, EventId(EVENT_SETTINGS_LIST_ITEMS_REORDERED), kEvents);
  // Loading and resetting to defaults are heard both early and late, so previous values are
  // cleared before and after the other event observers act. An import gets the same pair from its
  // two separate events, the one before it early and the one after it late.
  for (EventEnum event : {EVENT_DRIVER_UI_LOAD, EVENT_DRIVER_UI_DEFAULT_ALL, EVENT_PRE_IMPORT_JOTF})
    m_pServices->RegisterObserver(*this, EventId(event), kEventsEarly);
  for (EventEnum event : {EVENT_DRIVER_UI_LOAD, EVENT_DRIVER_UI_DEFAULT_ALL, EVENT_POST_IMPORT_JOTF})
    m_pServices->RegisterObserver(*this, EventId(event), kEventsLate);
}

// Pass `registerPriority` false only when ticks at this priority are registered already; the tick
// is posted in either case, but without a registration nothing would run there.
void ConstraintEngineMkIIHost::ScheduleProcessing(ObserverPriorityEnum priority, bool registerPriority) {
  if (registerPriority) RegisterForTicks(static_cast<unsigned int>(priority));
  PostTick();
}

void ConstraintEngineMkIIHost::PostFeatureChange(SharedPtr<FeatureIdWithContext> const& feature,
                                                 FeatureChangeEnum change) {
  if (!feature.Get()) return;
  // The queued notification shares ownership of this copy, so it does not depend on what later
  // happens to `feature`.
  FeatureChangeObserverManager::SharedPath path(feature->CloneFeature().release());
  // Everything but a value change is reported against the capabilities, so a value change of a
  // capability cannot be posted through here.
  SettingsEnum const settings = change == FEAT_CHANGE_VALUE_CHANGED ? SETTINGS_CURRENT : SETTINGS_CAPABILITIES;
  m_pServices->GetFeatureChangeObserverManagerRef().AddNotification(settings, path, change);
}

void ConstraintEngineMkIIHost::PostTick() {
  FeatureChangeObserverManager::SharedPath path(new FeatureIdWithContext(NotifierPath()));
  // A tick is a state change, so it does not match the wildcard registration, which listens for
  // value changes, and cannot wake the host as if the user had changed something.
  m_pServices->GetFeatureChangeObserverManagerRef().AddNotification(SETTINGS_CURRENT, path, FEAT_CHANGE_STATE_CHANGED);
}

void ConstraintEngineMkIIHost::RegisterForTicks(unsigned int priority) {
  m_pServices->RegisterObserver(*this, SETTINGS_CURRENT, NotifierPath(), FEAT_CHANGE_STATE_CHANGED, priority);
}

// Must name the same settings, path, change kind and priority as RegisterForTicks, or the
// registration would stay in place.
void ConstraintEngineMkIIHost::UnregisterForTicks(unsigned int priority) {
  m_pServices->UnregisterObserver(*this, SETTINGS_CURRENT, NotifierPath(), FEAT_CHANGE_STATE_CHANGED, priority);
}

// Armed only between user changes: disarmed at the first value change and armed again at kEnd.
void ConstraintEngineMkIIHost::ArmWildcard(bool arm) {
  if (arm)
    m_pServices->RegisterObserver(*this, SETTINGS_CURRENT, AnyFeaturePath(), FEAT_CHANGE_VALUE_CHANGED, kFirstChange);
  else
    m_pServices->UnregisterObserver(*this, SETTINGS_CURRENT, AnyFeaturePath(), FEAT_CHANGE_VALUE_CHANGED, kFirstChange);
}

// ---- Deliveries ----

void ConstraintEngineMkIIHost::ProcessNotification(INotification const& notification, unsigned int priority) {
  switch (priority) {
    case kFirstChange:
      // The first value change of a user change: the host sees it before every other observer.
      Trace("change", priority);
      // Without this, each further value change, including those the constraints make, would look
      // like the start of a new user change.
      ArmWildcard(false);
      // Registered before the tick is posted, so that the tick finds it. The same tick also
      // reaches kEnd, which closes the change even if no constraint gets scheduled.
      RegisterForTicks(kStart);
      PostTick();
      return;
    case kGather:
      ProcessChangedFeatures(notification);
      return;
    case kStart:
      // Leaves before unregistering, so the registration still waits for the bundle that carries
      // the tick.
      if (!dynamic_cast<NotificationBundle const*>(&notification)) return;
      Trace("start", priority);
      // Runs once per user change; the next first change registers it again.
      UnregisterForTicks(kStart);
      ClearOutsideRun();
      return;
    case kEventsEarly:
    case kEvents:
    case kEventsLate:
      ProcessEvent(notification);
      return;
    default:
      // What remains is kEnd and the priorities that ScheduleProcessing registered for
      // constraints.
      ProcessTicks(notification, priority);
  }
}

void ConstraintEngineMkIIHost::ProcessChangedFeatures(INotification const& notification) {
  auto const* bundle = dynamic_cast<NotificationBundle const*>(&notification);
  if (!bundle) return;
  // Ordered by conceptual path, so several capability changes of one feature collapse into one:
  // support and requirement both changing resets and schedules its record once.
  std::set<FeatureIdWithContext, bool (*)(FeatureIdWithContext const&, FeatureIdWithContext const&)> capabilityChanges(
      [](FeatureIdWithContext const& a, FeatureIdWithContext const& b) { return a.ConceptuallyLessThan(b); });
  // Value changes keep their order and their duplicates, unlike the capability changes.
  std::vector<FeatureIdWithContext> valueChanges;
  for (NotificationBundleIterator it = bundle->GetIterator(); it.MoreNotifications();) {
    auto const* change = dynamic_cast<FeatureChangeNotification const*>(&it.GetNext());
    if (!change) continue;
    SettingsEnum const settings = change->GetSettingsInstanceId().GetSettingsEnum();
    SettingIdWithContext const& path = change->GetSettingIdWithContext();
    if (settings == SETTINGS_CAPABILITIES) {
      // Capability changes at a list item or an attribute are dropped, as are the other kinds that
      // the any-change registration lets through.
      if (path.GetPathKind() == AttributeId::AIE_FEATUREID &&
          IsCapabilityChange(change->GetFeatureChangeId().GetFeatureChangeEnum()))
        capabilityChanges.insert(AsFeature(path));
    } else if (settings == SETTINGS_CURRENT) {
      valueChanges.push_back(AsFeature(path));
    }
  }
  Trace("gather", kGather);
  for (FeatureIdWithContext const& feature : capabilityChanges) {
    SharedFeatureInfo record = GetOrCreateFeatureInfo(feature, false);
    // Features for which no record comes back are skipped.
    if (!record.Get()) continue;
    // Cached answers about the capability are stale now and must go before the record is
    // scheduled, or its constraints could run on the old ones.
    record->ResetCachedStates();
    ScheduleFeatureInfo(record);
  }
  if (!valueChanges.empty()) {
    // Holds pointers into `valueChanges`, which is complete by now; adding to that vector after
    // this point could leave them dangling.
    std::vector<SettingIdWithContext const*> settings;
    settings.reserve(valueChanges.size());
    for (FeatureIdWithContext const& change : valueChanges) settings.push_back(&change);
    ProcessChangedSettings(settings);
  }
  // Posted even when every change was filtered out. It drives the priorities at which the
  // scheduled constraints run.
  PostTick();
}

void ConstraintEngineMkIIHost::ProcessEvent(INotification const& notification) {
  // Events may arrive singly or bundled, unlike ticks and feature changes, which are accepted only
  // as bundles.
  ForEachNotification(notification, [this](INotification const& one) {
    auto const* event = dynamic_cast<EventNotification const*>(&one);
    if (!event) return;
    EventEnum const id = event->GetEventId().GetEventEnum();
    auto const* withFeature = dynamic_cast<EventWithFeatureNotification const*>(event);
    if (id == EVENT_DRIVER_UI_DEFAULT_ALL || id == EVENT_DRIVER_UI_LOAD || id == EVENT_PRE_IMPORT_JOTF ||
        id == EVENT_POST_IMPORT_JOTF) {
      // These events replace settings wholesale, so the previous values kept in the records no
      // longer describe a change by the user.
      ClearPreviousOfFeatureRecords();
    } else if (id == EVENT_SETTINGS_LIST_ITEMS_DELETED && withFeature && event->GetParam()) {
      // The parameter is untyped and its real type follows from the event id: item ids for a
      // deletion, moves for a reordering. The casts hold only while the senders keep to that.
      ProcessListItemsRemoved(withFeature->GetFeatureIdWithContext(),
                              *static_cast<std::vector<ListOfValuesItemId> const*>(event->GetParam()));
    } else if (id == EVENT_SETTINGS_LIST_ITEMS_REORDERED && withFeature && event->GetParam()) {
      ProcessListItemsMoved(withFeature->GetFeatureIdWithContext(),
                            *static_cast<std::vector<ItemMove> const*>(event->GetParam()));
    }
  });
}

void ConstraintEngineMkIIHost::ProcessTicks(INotification const& notification, unsigned int priority) {
  auto const* bundle = dynamic_cast<NotificationBundle const*>(&notification);
  if (!bundle) return;
  // Several ticks in one bundle count as one, so the priority runs once per delivery.
  bool ticked = false;
  for (NotificationBundleIterator it = bundle->GetIterator(); it.MoreNotifications();) {
    auto const* change = dynamic_cast<FeatureChangeNotification const*>(&it.GetNext());
    // The path kind is checked first, so only paths that end in a feature are compared with the
    // notifier.
    if (change && change->GetSettingIdWithContext().GetPathKind() == AttributeId::AIE_FEATUREID &&
        AsFeature(change->GetSettingIdWithContext()).GetFeatureId().GetFeatureEnum() == kNotifierFeature)
      ticked = true;
  }
  if (!ticked) return;
  if (priority == kEnd) {
    // The user change is over: counts and marks go, and the next change wakes the host again.
    Trace("end", priority);
    // The old change is closed before the wildcard is armed, so the next first change starts from
    // cleared counts.
    EndChange();
    ArmWildcard(true);
    return;
  }
  Trace("run", priority);
  // Read by SetValue, SetIsSpecified, SetValueIdList and RunLimitReached to label their trace
  // steps; it does not steer the run.
  m_uiRunningPriority = priority;
  // A destructor does the reset, so it happens on both return paths and when a constraint throws.
  struct Done {
    unsigned int& running;
    ~Done() { running = 0; }
  } const done{m_uiRunningPriority};
  // Without a sink no frame is set up, and AboutToRun finds nothing to record unless an outer
  // traced run is active.
  if (!m_trace || !GetEngine()) {
    RunConstraintsAtPriority(static_cast<ObserverPriorityEnum>(priority));
    return;
  }
  // Traced: every constraint of the priority that ran while the priority's constraints ran
  // (nested runs included) is named once, in id order, unless it had reached the limit before.
  RanAtPriority frame{priority, {}, m_pRanFrames};
  // The frame lives on the stack and is linked in front of the enclosing one, so nested runs form
  // a chain.
  m_pRanFrames = &frame;
  // Declared after `frame` and so destroyed before it: the chain never points to a dead frame,
  // even when a run throws.
  struct Pop {
    RanAtPriority*& top;
    RanAtPriority* outer;
    ~Pop() { top = outer; }
  } const pop{m_pRanFrames, frame.outer};
  RunConstraintsAtPriority(static_cast<ObserverPriorityEnum>(priority));
  // `runs` is the count from before the constraint's first run in this frame. One that stood at
  // the limit already was refused, so it is left out here and appears as "limit" instead.
  for (auto const& [id, runs] : frame.ran)
    if (runs < ConstraintMkII::kMaxRunsPerChange) Trace("ran", priority, id);
}

void ConstraintEngineMkIIHost::AboutToRun(ConstraintMkII const& constraint) {
  // Walks the whole chain, since a run nested inside an outer run of the same priority belongs to
  // both frames.
  for (RanAtPriority* frame = m_pRanFrames; frame; frame = frame->outer) {
    if (static_cast<unsigned int>(constraint.GetPriority()) != frame->priority) continue;
    // The first run within the frame finds the count the frame began with.
    frame->ran.emplace(constraint.GetConstraintId(), constraint.GetTotalExecutionsForUserInitiatedChange());
  }
}

void ConstraintEngineMkIIHost::RunLimitReached(ConstraintMkII const& constraint) {
  Trace("limit", m_uiRunningPriority, constraint.GetConstraintId());
}

void ConstraintEngineMkIIHost::Trace(char const* what, unsigned int priority, std::uint32_t constraintId,
                                     FeatureIdWithContext const* feature, AttributeValue const* value) const {
  // The step carries bare pointers, some to locals of the calling method, so a sink must copy
  // whatever it wants to keep after it returns.
  if (m_trace) m_trace(TraceStep{what, priority, constraintId, feature, value});
}
