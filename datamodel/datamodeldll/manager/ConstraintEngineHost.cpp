// ConstraintEngineHost: values, policies and capabilities for the first-generation engine, the
// context resolution between the job level and the special pages, the restrictions, the
// registrations and notifications, and the fixed feature order.
#include "ConstraintEngineHost.h"

#include "AttributeValue.h"
#include "BasicExecutionContext.h"
#include "CapabilitiesManager.h"
#include "CapabilityIdWithContext.h"
#include "ConstraintEngine.h"
#include "ConstraintEngineMkIIHost.h"
#include "ConstraintFeatureOrder.h"
#include "CoreDllPerThreadStorage.h"
#include "DriverStateResult.h"
#include "EventNotification.h"
#include "EventObserverManager.h"
#include "ExecutionContextLifetime.h"
#include "FeatureChangeNotification.h"
#include "FeatureChangeObserverManager.h"
#include "FeatureDictionary.h"
#include "FeatureId.h"
#include "FeaturePolicies.h"
#include "FeatureRef.h"
#include "HostValueComparison.h"
#include "ListItemCountTracker.h"
#include "ListOfFeaturesRef.h"
#include "NotificationBundle.h"
#include "NotificationBundleIterator.h"
#include "OptionValue.h"
#include "RegistryKey.h"
#include "SavedStateSecrets.h"
#include "Settings.h"
#include "SourceDataIntegratorInterfaces.h"
#include "ValueId.h"

using namespace DataModelIds;

namespace {

constexpr WCHAR kSourceFile[] = u"ConstraintEngineHost.cpp";
constexpr int kProcessNotificationContext = 31553;
// The option number that means no value. Unspecified() builds it, IsUnspecifiedOption() recognises
// it, and SetValue() treats it like a null value.
constexpr LONG kUnspecifiedValue = 5001;
// As the first level of a path, this number frees the path from the job:
// FindFeatureInEnclosingContext drops that level and tries the rest in each enclosing context.
constexpr LONG kWildcardFeature = 1;
constexpr LONG kJobFeature = 2;
// The lower bound of the special page range that IsContextRoot tests, with kInsertSheet as the
// upper bound. kPageOverrides lies inside it, so changing one of these numbers changes which paths
// count as contexts.
constexpr LONG kCoverFront = 197;
constexpr LONG kInsertSheet = 200;
constexpr LONG kPageOverrides = 199;
constexpr LONG kNamedPaperEditor = 597;
WCHAR const kUserConfigKey[] = u"Software\\Talmo\\PrinterDriver\\UserConfig";
WCHAR const kInfoButtonValue[] = u"IsProgrammaticInfoButtonMessageOn";

LONG FeatureNumber(FeatureIdWithContext const& step) {
  return static_cast<LONG>(step.GetFeatureId().GetValueForChecksum());
}

/// Whether the feature is a context root; its kind (0 main level, 1 special page) into `kind`.
bool IsContextRoot(LONG feature, int& kind) {
  if (feature == kJobFeature || feature == kNamedPaperEditor) {
    kind = 0;
    return true;
  }
  // Both ends count, so 197, 198, 199 and 200 are special pages. For any feature that is not a
  // root, `kind` keeps the value the caller gave it, which is why callers set it to 0 first.
  if (feature >= kCoverFront && feature <= kInsertSheet) {
    kind = 1;
    return true;
  }
  return false;
}

bool IsContextRoot(FeatureIdWithContext const& step) {
  int kind = 0;
  return IsContextRoot(FeatureNumber(step), kind);
}

/// The path's levels, outermost first: each a feature with the list items right after it.
std::vector<FeatureIdWithContext> Steps(SettingIdWithContext const& setting) {
  std::vector<FeatureIdWithContext> steps;
  ToFeatureSetting(setting).GetComponents(steps);
  return steps;
}

/// The path made of the first `count` levels.
FeatureIdWithContext Prefix(std::vector<FeatureIdWithContext> const& steps, std::size_t count) {
  FeatureIdWithContext path;
  for (std::size_t i = 0; i < count; ++i) path.PushSettingIdWithContext(steps[i]);
  return path;
}

/// `base` with the levels from `first` on pushed below it, outermost first.
std::unique_ptr<FeatureIdWithContext> Rebuild(SettingIdWithContext const& base,
                                              std::vector<FeatureIdWithContext> const& steps, std::size_t first) {
  auto path = std::make_unique<FeatureIdWithContext>(ToFeatureSetting(base));
  for (std::size_t i = first; i < steps.size(); ++i) path->PushSettingIdWithContext(steps[i]);
  return path;
}

/// Where the steps within the context begin: just below the nearest enclosing context root.
std::size_t FirstStepWithinContext(std::vector<FeatureIdWithContext> const& steps) {
  // The leaf never counts as its own context: the first level tested is the one above it. For
  // 200/10/20 the loop tests 10, then 200, and returns 1, so the context is 200 and the steps
  // within it are 10/20. A path of one level returns 0.
  for (std::size_t i = steps.size(); i-- > 1;) {
    if (IsContextRoot(steps[i - 1])) return i;
  }
  return 0;
}

/// The nearest enclosing context root as a path; the job (the empty path) when there is none.
FeatureIdWithContext ContextRoot(std::vector<FeatureIdWithContext> const& steps) {
  std::size_t const first = FirstStepWithinContext(steps);
  return Prefix(steps, first);
}

/// The feature number and kind of a context root path.
LONG RootFeature(FeatureIdWithContext const& root, int& kind) {
  // The empty path has no level to read a number from, so the job's number stands in for it. The
  // root is then a known one in either case, and `kind` gets set.
  LONG const feature = root.IsFeatJob() ? kJobFeature : FeatureNumber(root);
  IsContextRoot(feature, kind);
  return feature;
}

// Gives the kind of the context around the setting, not of the setting itself: a special page
// directly below the job answers 0, a feature inside that page answers 1.
int RootKind(SettingIdWithContext const& setting) {
  int kind = 0;
  RootFeature(ContextRoot(Steps(setting)), kind);
  return kind;
}

// Gives callers a real object instead of null, so a missing value and an unspecified one look the
// same to the engine.
std::unique_ptr<AttributeValue> Unspecified() {
  return std::make_unique<OptionValue>(ValueId(static_cast<DataModelIds::tagValueEnum>(kUnspecifiedValue)));
}

// Null and values of other types answer false, because the cast then yields null. A caller that
// also wants null to count must test for it, as SetValue does.
bool IsUnspecifiedOption(AttributeValue const* value) {
  auto const* option = dynamic_cast<OptionValue const*>(value);
  return option != nullptr &&
         static_cast<LONG>(option->GetValueIdValueIncludeUnspecified().GetValueEnum()) == kUnspecifiedValue;
}

}  // namespace

ConstraintEngineHost::ConstraintEngineHost(Settings& settings, CapabilitiesManager& capabilities,
                                           FeaturePolicies const& policies, SourceDataIntegratorInterfaces& manager,
                                           SharedPtr<ConstraintEngineMkIIHost> mkIIHost)
    : m_settings(settings),
      m_capabilities(capabilities),
      m_policies(policies),
      m_manager(manager),
      m_mkIIHost(std::move(mkIIHost)) {
  // These two features are watched in addition to those the engine asks for. They are kept in a
  // list of their own because MoveImportRegistrations moves them without looking at their kind.
  for (LONG feature : {kPageOverrides, kInsertSheet}) {
    m_collectionFeatures.emplace_back(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(feature)));
  }
}

ConstraintEngineHost::~ConstraintEngineHost() = default;

// ---- Registrations and notifications ----

void ConstraintEngineHost::RegisterValueChanges(FeatureIdWithContext const& feature, unsigned int priority, bool add) {
  // The shared path takes over the released clone. Removal names the same path, change type and
  // priority as the registration did, so a registration has to be removed with the priority it was
  // made with.
  FeatureChangeObserverManager::SharedPath const path(feature.Clone().release());
  if (add) {
    m_pFeatureChanges->RegisterObserver(*this, SETTINGS_CURRENT, path, DataModelIds::FEAT_CHANGE_VALUE_CHANGED, priority);
  } else {
    m_pFeatureChanges->UnregisterObserver(*this, SETTINGS_CURRENT, path, DataModelIds::FEAT_CHANGE_VALUE_CHANGED,
                                          priority);
  }
}

void ConstraintEngineHost::Initialize(ConstraintEngine& engine, FeatureChangeObserverManager& featureChanges,
                                      EventObserverManager& events) {
  // The pointer has to be stored before the loops below, since RegisterValueChanges goes through
  // it.
  m_pFeatureChanges = &featureChanges;
  m_pEvents = &events;
  // The list is kept in a member because the import events later move the registrations of exactly
  // these features.
  engine.GetConstrainedFeatures(m_registeredFeatures);
  for (FeatureIdWithContext const& feature : m_registeredFeatures) RegisterValueChanges(feature, kConstraintsPriority, true);
  for (FeatureIdWithContext const& feature : m_collectionFeatures) RegisterValueChanges(feature, kConstraintsPriority, true);
  events.RegisterObserver(*this, EventObserverSubject(EventId(DataModelIds::EVENT_PRE_IMPORT_JOTF)), kEventPriority);
  events.RegisterObserver(*this, EventObserverSubject(EventId(DataModelIds::EVENT_POST_IMPORT_JOTF)), kEventPriority);
}

void ConstraintEngineHost::MoveImportRegistrations(bool toImport) {
  // Before Initialize there are no registrations to move.
  if (m_pFeatureChanges == nullptr) return;
  // The two branches mirror each other: what the import start adds, the import end removes, and
  // the reverse. A start followed by an end therefore restores the registrations made by
  // Initialize, while two starts in a row would register at the delayed priority twice.
  auto move = [&](FeatureIdWithContext const& feature, bool keepNormal) {
    if (toImport) {
      if (!keepNormal) RegisterValueChanges(feature, kConstraintsPriority, false);
      RegisterValueChanges(feature, kDelayedOnImportPriority, true);
    } else {
      RegisterValueChanges(feature, kDelayedOnImportPriority, false);
      if (!keepNormal) RegisterValueChanges(feature, kConstraintsPriority, true);
    }
  };
  // Features that are neither the wildcard nor a parent feature are left alone and stay at the
  // normal priority during an import.
  for (FeatureIdWithContext const& feature : m_registeredFeatures) {
    FeatureId const& id = feature.GetFeatureId();
    // The wildcard keeps its normal registration throughout; the import adds a second one.
    if (id.IsWildcard()) {
      move(feature, true);
    } else if (id.IsParentFeature()) {
      move(feature, false);
    }
  }
  for (FeatureIdWithContext const& feature : m_collectionFeatures) move(feature, false);
}

void ConstraintEngineHost::ProcessNotification(INotification const& notification, unsigned int) {
  // Without an engine even the import events are ignored, so the registrations stay where they
  // are.
  if (m_pEngine == nullptr) return;
  if (dynamic_cast<NotificationBundle const*>(&notification) != nullptr) {
    ProcessBundle(notification);
    return;
  }
  auto const* event = dynamic_cast<EventNotification const*>(&notification);
  if (event == nullptr) return;
  switch (event->GetEventId().GetEventEnum()) {
    case DataModelIds::EVENT_PRE_IMPORT_JOTF:
      MoveImportRegistrations(true);
      return;
    case DataModelIds::EVENT_POST_IMPORT_JOTF:
      MoveImportRegistrations(false);
      return;
    default:
      return;
  }
}

// The engine examines only what it was told of: the settings whose value changes this bundle
// reports are noted first, as changes made by the user unless the host made them itself.
void ConstraintEngineHost::ProcessBundle(INotification const& notification) {
  // The named local keeps this execution context in place until the method returns, so both engine
  // passes run inside it.
  ExecutionContextLifetime const context(std::make_unique<BasicExecutionContext>(
      kProcessNotificationContext, CXString(kSourceFile), CXString(u"ConstraintEngineHost::ProcessNotification"),
      __LINE__, false, CXString()));
  // The cast relies on ProcessNotification having already tested the type, so this method must not
  // be called with another kind of notification.
  auto const& bundle = static_cast<NotificationBundle const&>(notification);
  for (NotificationBundleIterator it = bundle.GetIterator(); it.MoreNotifications();) {
    auto const* change = dynamic_cast<FeatureChangeNotification const*>(&it.GetNext());
    if (change == nullptr || change->GetSettingsInstanceId().GetSettingsEnum() != SETTINGS_CURRENT) continue;
    // Only feature paths go further. A change reported on another kind of path, such as a
    // capability path, says nothing about a setting's value.
    if (change->GetSettingIdWithContext().GetPathKind() != AttributeId::AIE_FEATUREID) continue;
    // SetValue left the path here when the host made the change itself. The entry is used up by
    // the report that matches it: with one entry for a path, the first report counts as the host's
    // and a second one as the user's.
    auto const own = m_ownChanges.find(ToFeatureSetting(change->GetSettingIdWithContext()));
    bool const user = own == m_ownChanges.end();
    if (!user) m_ownChanges.erase(own);
    m_pEngine->NoteFeatureChange(change->GetSettingIdWithContext(), user);
  }
  // Has to come before both passes, so that the WereValuesChanged test further down speaks of this
  // bundle and not of an earlier one.
  m_pEngine->ResetValuesChanged();
  // Both passes get the same flag, because m_bBundleSeen is set only after the second one.
  m_pEngine->ProcessFeatureChanges(m_bBundleSeen, false);
  // The engine may have been detached by what the first pass changed.
  if (m_pEngine != nullptr) m_pEngine->ProcessFeatureChanges(m_bBundleSeen, true);
  // Without a change of the engine's nothing more comes back; a change whose notification never
  // came must not pass a later user change off as the engine's.
  if (m_pEngine == nullptr || !m_pEngine->WereValuesChanged()) m_ownChanges.clear();
  m_bBundleSeen = true;
}

void ConstraintEngineHost::RunLimitReached(SettingIdWithContext const& setting, std::uint32_t constraint) {
  if (!m_trace) return;
  FeatureIdWithContext const feature = ToFeatureSetting(setting);
  // The step holds a pointer to the local `feature`, so a trace callback must copy the path if it
  // wants to keep it after returning.
  m_trace(TraceStep{"limit", &feature, CXString(), constraint});
}

void ConstraintEngineHost::Trace(char const* what, SettingIdWithContext const& setting, AttributeValue const* value) {
  if (!m_trace) return;
  FeatureIdWithContext const feature = ToFeatureSetting(setting);
  CXString text;
  if (value != nullptr) {
    // The feature is checked before the value is turned into text, so a secret feature is traced
    // as "(hidden)" whether or not its value is specified. A null value leaves the text empty.
    bool const secret = SavedStateSecrets::IsSecretFeature(FeatureNumber(feature));
    text = secret ? CXString(u"(hidden)") : (value->IsSpecified() ? value->GetAsCpssString() : CXString(u"unspecified"));
  }
  m_trace(TraceStep{what, &feature, text});
}

// ---- The user setting ----

bool ConstraintEngineHost::IsProgrammaticInfoButtonMessageOn() const {
  try {
    RegistryKey user(HKEY_CURRENT_USER, false);
    std::unique_ptr<RegistryKey> key = RegistryKey::OpenRegistryKey(user, CXString(kUserConfigKey), KEY_READ);
    // A key that could not be opened gives false, and so does a key without this entry, through
    // the default passed here.
    return key && key->GetBooleanValue(kInfoButtonValue, false);
  } catch (...) {
    return false;  // an unreadable key answers false
  }
}

// ---- Policies and restrictions ----

bool ConstraintEngineHost::IsFeatureRequired(FeatureIdWithContext const& feature) {
  return m_policies.IsRequired(feature);
}

bool ConstraintEngineHost::IsFeatureFixed(SettingIdWithContext const& setting) {
  return m_policies.IsReadOnly(ToFeatureSetting(setting), true);
}

bool ConstraintEngineHost::IsImmutable(SettingIdWithContext const& setting) {
  return m_policies.IsImmutable(ToFeatureSetting(setting));
}

bool ConstraintEngineHost::IsFeatureAllowedInDataModelMode(SettingIdWithContext const& setting) {
  return !m_policies.IsDocumentOnlyFeatureInDeviceMode(ToFeatureSetting(setting));
}

bool ConstraintEngineHost::IsFeatureWithinRestrictions(SettingIdWithContext const& setting) {
  // Without active restrictions every setting is within them. Otherwise the exact paths are looked
  // up first, and the wildcard patterns are compared one by one only if that fails.
  if (!m_bRestrictionsActive) return true;
  if (m_exactRestrictions.count(ToFeatureSetting(setting)) > 0) return true;
  for (FeatureIdWithContext const& pattern : m_wildcardRestrictions) {
    if (pattern.IsEqualWithWildcards(setting)) return true;
  }
  return false;
}

void ConstraintEngineHost::SetFeatureRestrictions(std::vector<FeatureIdWithContext> const& features) {
  // The new list replaces the old one and is not added to it.
  RemoveFeatureRestrictions();
  for (FeatureIdWithContext const& feature : features) {
    (feature.ContainsWildcards() ? m_wildcardRestrictions : m_exactRestrictions).insert(feature);
  }
  // An empty list switches the restrictions off, so it allows everything, not nothing.
  m_bRestrictionsActive = !features.empty();
}

void ConstraintEngineHost::RemoveFeatureRestrictions() {
  m_exactRestrictions.clear();
  m_wildcardRestrictions.clear();
  m_bRestrictionsActive = false;
}

// ---- Values ----

bool ConstraintEngineHost::CompareCurrentValue(SettingIdWithContext const& setting, AttributeValue const* reference,
                                               LONG comparison) {
  // Goes through GetCurrentValue, so a setting without a value of its own inside a context is
  // compared by the main level value it shows.
  std::unique_ptr<AttributeValue> current = GetCurrentValue(setting);
  return CompareValues(current.get(), reference, comparison);
}

bool ConstraintEngineHost::CompareValues(AttributeValue const* value, AttributeValue const* reference,
                                         LONG comparison) {
  return HostValueComparison::Satisfies(value, reference, comparison);
}

std::unique_ptr<FeatureIdWithContext> ConstraintEngineHost::MainLevelFeature(SettingIdWithContext const& setting) {
  // Mapping onto the empty path removes everything down to the nearest context root: 200/10/20
  // becomes 10/20. A path outside any context comes back unchanged, so callers that look for an
  // inherited value test for the job context first.
  return MapFeatureToContext(FeatureIdWithContext(), setting);
}

std::unique_ptr<AttributeValue> ConstraintEngineHost::GetCurrentValue(SettingIdWithContext const& setting) {
  int state = Settings::SETTING_NOT_FOUND;
  std::unique_ptr<AttributeValue> copy = m_settings.GetAttributeValueCopy(setting, state);
  if (state == Settings::SETTING_SPECIFIED) return copy;
  std::vector<FeatureIdWithContext> const steps = Steps(setting);
  int ownKind = 0;
  // True when the setting is itself a special page. Such a setting does not take a value from the
  // main level, even when it lies inside another context.
  bool const isSpecialPage = !steps.empty() && IsContextRoot(FeatureNumber(steps.back()), ownKind) && ownKind == 1;
  if (ContextRoot(steps).IsFeatJob() || isSpecialPage) return Unspecified();
  // A setting that a constraint has disabled must show no value, so this test has to come before
  // the fallback to the main level.
  if (m_pEngine != nullptr && m_pEngine->IsFeatureDisabledByConstraint(setting)) return Unspecified();
  // The recursion goes one level deep at most. The mapped path has no context root above its leaf,
  // so the second call ends with its own value or at the job test.
  if (std::unique_ptr<FeatureIdWithContext> mainLevel = MainLevelFeature(setting)) return GetCurrentValue(*mainLevel);
  return copy;
}

std::unique_ptr<AttributeValue> ConstraintEngineHost::GetDefaultValue(FeatureIdWithContext const& feature) {
  std::unique_ptr<FeatureRef> reference = m_manager.GetDefaultSettings().GetFeature(feature);
  std::unique_ptr<AttributeValue> value = reference ? reference->GetDefaultAttributeValue() : nullptr;
  // A feature without a default entry, without a default value or with an unspecified one gives
  // the same unspecified option.
  if (!value || !value->IsSpecified()) return Unspecified();
  return value;
}

bool ConstraintEngineHost::SetValue(SettingIdWithContext const& setting, AttributeValue const* value, bool& changed,
                                    bool testOnly, bool specifyOnly) {
  // The result says whether the setting has, or could take, the requested value; `changed` says
  // whether something was written. With testOnly the same checks run, but `changed` stays false.
  changed = false;
  int state = Settings::SETTING_NOT_FOUND;
  std::unique_ptr<AttributeValue> current = m_settings.GetAttributeValueCopy(setting, state);
  FeatureIdWithContext const feature = ToFeatureSetting(setting);
  bool const supported = m_capabilities.IsFeatureSupported(feature, true, true);
  // An unspecified setting below a context shows the main level's value: it cannot be made
  // unspecified while that value is specified.
  if (!specifyOnly && (value == nullptr || !value->IsSpecified()) && !ContextRoot(Steps(setting)).IsFeatJob()) {
    std::unique_ptr<FeatureIdWithContext> mainLevel = MainLevelFeature(setting);
    if (mainLevel) {
      std::unique_ptr<AttributeValue> inherited = GetCurrentValue(*mainLevel);
      if (inherited && inherited->IsSpecified()) return false;
    }
  }
  // An unsupported feature is compared as if it had no value, whatever the settings hold. The
  // comparison comes before the support and read-only checks, so a request that needs no write can
  // succeed even on a fixed setting.
  if (!specifyOnly && CompareValues(value, supported ? current.get() : nullptr, 1)) return true;
  if (!supported || IsFeatureFixed(setting)) return false;
  // No value is the unspecified option value, as it is everywhere else in the host.
  if (value == nullptr || IsUnspecifiedOption(value)) {
    // A required feature cannot lose its value. A setting that is already unspecified is refused
    // as well, so nothing is written or noted for it.
    if (IsFeatureRequired(feature) || (current && state == Settings::SETTING_UNSPECIFIED)) return false;
    if (!testOnly) {
      Trace("unspecify", setting, nullptr);
      m_settings.SetIsSpecified(setting, false);
      // The noted path lets ProcessBundle tell this change from one made by the user. Each write
      // in this method needs the note, or the engine would take its own change for a user's.
      m_ownChanges.insert(feature);
      ++m_uChangeGeneration;
      changed = true;
    }
    return true;
  }
  // Only the specified mark is set here, and `value` is not stored. A null value never gets this
  // far, because the branch above takes it as a request to unspecify.
  if (specifyOnly) {
    if (!testOnly) {
      m_settings.SetIsSpecified(setting, true);
      m_ownChanges.insert(feature);
      ++m_uChangeGeneration;
      changed = true;
    }
    return true;
  }
  // A setting that is marked unspecified is written even if the value it holds equals the new one,
  // since the write is what makes it specified.
  if (!current || state == Settings::SETTING_UNSPECIFIED || !current->IsEqual(*value)) {
    if (!testOnly) {
      Trace("set", setting, value);
      m_settings.SetAttributeValue(setting, value->Clone());
      m_ownChanges.insert(feature);
      ++m_uChangeGeneration;
      changed = true;
    }
  }
  return true;
}

// ---- Contexts ----

LONG ConstraintEngineHost::GetContextRootFeature(SettingIdWithContext const& setting, int& kind) {
  kind = 0;
  return RootFeature(ContextRoot(Steps(setting)), kind);
}

int ConstraintEngineHost::GetEnclosingContextKind(SettingIdWithContext const& context,
                                                   SettingIdWithContext const& feature) {
  bool skipped = false;
  // Uses the search with the support check. The answer 0 means either that the feature was found
  // at the main level or that it was not found.
  std::unique_ptr<FeatureIdWithContext> found = FindFeatureInEnclosingContext(context, feature, skipped, false);
  return found ? RootKind(*found) : 0;
}

std::unique_ptr<FeatureIdWithContext> ConstraintEngineHost::MapFeatureToContext(SettingIdWithContext const& base,
                                                                                SettingIdWithContext const& feature) {
  std::vector<FeatureIdWithContext> const steps = Steps(feature);
  // Only the levels below the feature's own context are moved: 200/10 mapped onto 199 gives
  // 199/10, and the old root 200 is dropped.
  return Rebuild(base, steps, FirstStepWithinContext(steps));
}

std::unique_ptr<FeatureIdWithContext> ConstraintEngineHost::FindFeatureInEnclosingContext(
    SettingIdWithContext const& context, SettingIdWithContext const& feature, bool& skipped, bool withoutSupportCheck) {
  skipped = false;
  std::vector<FeatureIdWithContext> const steps = Steps(feature);
  // A path that does not begin with the wildcard feature is anchored at the job.
  bool const anywhere = !steps.empty() && FeatureNumber(steps.front()) == kWildcardFeature;
  if (!anywhere) {
    // For an anchored path, `skipped` reports that the feature is at the main level while
    // `context` lies inside a special page.
    skipped = RootKind(feature) < RootKind(context);
    return std::make_unique<FeatureIdWithContext>(ToFeatureSetting(feature));
  }
  // The enclosing contexts of `context`, nearest first, the job last.
  std::vector<FeatureIdWithContext> const around = Steps(context);
  // The leaf of `context` is not tested as a root. For context 200/10 and feature 1/20 the
  // candidates are 200/20 and then 20 at the job; rebuilding from step 1 leaves out the wildcard
  // level.
  for (std::size_t count = around.size(); count-- > 0;) {
    if (count > 0 && !IsContextRoot(around[count - 1])) continue;
    std::unique_ptr<FeatureIdWithContext> candidate = Rebuild(Prefix(around, count), steps, 1);
    // The nearest supported candidate wins. Each one passed over sets `skipped`, so it is also
    // true when the search ends without a result.
    if (withoutSupportCheck || m_capabilities.IsFeatureSupported(*candidate, true, true)) return candidate;
    skipped = true;
  }
  return nullptr;
}

bool ConstraintEngineHost::FindCorrespondingFeature(SettingIdWithContext const& feature,
                                                    SettingIdWithContext const& first,
                                                    SettingIdWithContext const& second,
                                                    SharedPtr<FeatureIdWithContext>& result, bool& inherited) {
  // The method returns true once one of the two features proves to be an ancestor of `feature`.
  // That does not promise a result: if no instance is found, `result` stays as the caller passed
  // it.
  inherited = false;
  std::vector<FeatureIdWithContext> const steps = Steps(feature);
  if (steps.empty()) return false;
  // The ancestor level that is the feature of `wanted`, or none; F itself never counts.
  auto ancestorOf = [&](SettingIdWithContext const& wanted, bool& own) -> std::size_t {
    LONG const number = static_cast<LONG>(wanted.GetSetting().GetValueForChecksum());
    own = FeatureNumber(steps.back()) == number;
    if (own) return 0;
    // Searches upward from the parent and returns the index of the level just below the match,
    // with 0 for no match. In 10/20/30 a search for 20 returns 2, the position of 30.
    for (std::size_t i = steps.size() - 1; i-- > 0;) {
      if (FeatureNumber(steps[i]) == number) return i + 1;
    }
    return 0;
  };
  bool own = false;
  std::size_t below = ancestorOf(first, own);
  if (own) return false;
  SettingIdWithContext const* other = &second;
  if (below == 0) {
    below = ancestorOf(second, own);
    if (own || below == 0) return false;
    // `other` is always the one of the pair that is not the matched ancestor; here the second
    // matched, so the first becomes the target.
    other = &first;
  }
  bool skipped = false;
  std::unique_ptr<FeatureIdWithContext> instance = FindFeatureInEnclosingContext(feature, *other, skipped, false);
  if (instance) {
    // Moves the part below the matched ancestor under the other feature. With feature 10/20/30,
    // first 20 and second 40, `below` is 2 and the candidate is 40/30.
    std::unique_ptr<FeatureIdWithContext> candidate = Rebuild(*instance, steps, below);
    if (m_capabilities.IsFeatureSupported(*candidate, true, true)) {
      result = SharedPtr<FeatureIdWithContext>(candidate.release());
    } else if (!ContextRoot(Steps(*candidate)).IsFeatJob()) {
      // A candidate not supported inside its context falls back to the main level path, and
      // `inherited` tells the caller so. No support check is made on that path.
      if (std::unique_ptr<FeatureIdWithContext> mainLevel = MainLevelFeature(*candidate)) {
        result = SharedPtr<FeatureIdWithContext>(mainLevel.release());
        inherited = true;
      }
    }
  }
  return true;
}

bool ConstraintEngineHost::IsInSameContext(SettingIdWithContext const& first, SettingIdWithContext const& second) {
  // The whole root paths are compared, not only their kinds, so two different special pages are
  // different contexts. Settings outside any context share the empty root.
  return ContextRoot(Steps(first)).IsEqual(ContextRoot(Steps(second)));
}

// ---- Lists ----

void ConstraintEngineHost::SetListItemIndices(FeatureIdWithContext const& feature, std::vector<int>& indices) {
  ListItemCountTracker* tracker = m_settings.CreateListItemCountTracker(feature);
  // Without a tracker the caller's indices are left as they were.
  if (tracker != nullptr) tracker->GetItemIndices(indices);
}

LONG ConstraintEngineHost::GetListValueCount(SettingIdWithContext const& setting) {
  return static_cast<LONG>(m_settings.GetListValueCount(setting));
}

// ---- Capabilities ----

void ConstraintEngineHost::RemoveFeatureFromParent(FeatureIdWithContext const& feature) {
  ++m_uChangeGeneration;
  m_capabilities.RemoveSupportedFeature(feature);
}

bool ConstraintEngineHost::RemoveSupportedValues(FeatureIdWithContext const& feature,
                                                 std::vector<ValueId> const& values) {
  // A status feature keeps all its values, and the refusal comes before the change generation is
  // raised.
  if (m_policies.IsStatusFeature(feature)) return false;
  ++m_uChangeGeneration;
  return m_capabilities.RemoveSupportedValues(feature, values);
}

void ConstraintEngineHost::RefreshCapability(FeatureIdWithContext const& feature) {
  // A required feature is left as it is, and the change generation does not move.
  if (IsFeatureRequired(feature)) return;
  ++m_uChangeGeneration;
  std::unique_ptr<FeatureIdWithContext> parent = feature.GetContext();
  // The counterpart of RemoveFeatureFromParent: the leaf is added back to the feature list of its
  // parent path.
  m_capabilities.AddSupportedFeature(*parent, feature.GetFeatureId(), true);
}

bool ConstraintEngineHost::GetSupportedValues(FeatureIdWithContext const& feature, std::vector<ValueId>& values) {
  return m_capabilities.GetSupportedValues(feature, values);
}

bool ConstraintEngineHost::GetAllowedValues(FeatureIdWithContext const& feature, std::vector<ValueId>& values) {
  bool const found = GetSupportedValues(feature, values);
  // The unspecified value is added for an optional feature even when no supported values were
  // found, so a false result can come with a list that is not empty.
  if (!IsFeatureRequired(feature)) values.emplace_back(static_cast<DataModelIds::tagValueEnum>(kUnspecifiedValue));
  return found;
}

void ConstraintEngineHost::NotifyFeatureStateChanged(FeatureIdWithContext const& feature) {
  // The generation is raised before the observers are told, so an observer that compares
  // generations already sees the new number.
  ++m_uChangeGeneration;
  m_capabilities.GetWorkingSettings().NotifyObserversOfPathChange(
      CapabilityIdWithContext(feature, DataModelIds::CAPTYPE_FEATURE_STATE), DataModelIds::FEAT_CHANGE_STATE_CHANGED);
}

void ConstraintEngineHost::NotifyUnspecifiedStateChanged(FeatureIdWithContext const& feature) {
  ++m_uChangeGeneration;
  m_capabilities.GetWorkingSettings().NotifyObserversOfPathChange(
      CapabilityIdWithContext(feature, DataModelIds::CAPTYPE_UNSPECIFIED_STATE),
      DataModelIds::FEAT_CHANGE_UNSPECIFIED_STATE_CHANGED);
}

void ConstraintEngineHost::NotifyOptionStateChanged(FeatureIdWithContext const& feature) {
  ++m_uChangeGeneration;
  m_capabilities.GetWorkingSettings().NotifyObserversOfPathChange(
      CapabilityIdWithContext(feature, DataModelIds::CAPTYPE_OPTION_STATE),
      DataModelIds::FEAT_CHANGE_OPTIONS_STATE_CHANGED);
}

void ConstraintEngineHost::AddContextSet(SharedPtr<ContextSet> contexts) {
  if (m_pEngine != nullptr) m_pEngine->AddContextSet(contexts);
}

// ---- The feature order ----

std::vector<FeatureIdWithContext> const& ConstraintEngineHost::GetFeatureOrder() {
  // The existence tests and the paths cost more than the rest of an engine's set-up of the order;
  // what exists changes only with the features made at run time (or another dictionary).
  // Asking for a feature makes the thread's dictionary when it has none yet.
  FeatureId::DoesFeatureIdExist(static_cast<DataModelIds::tagFeatureEnum>(FeatureId::kJobFeature));
  CoreDllPerThreadStorage& storage = CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObject();
  // The number of run-time entries serves as the cache key: once another feature is added, the
  // stored order no longer matches and is built again.
  std::size_t const runTimeFeatures = storage.GetFeatureDictionary()->GetRunTimeEntryCount();
  if (std::vector<FeatureIdWithContext> const* cached = storage.FindFeatureOrder(runTimeFeatures)) return *cached;
  std::vector<FeatureIdWithContext> order;
  order.reserve(ConstraintFeatureOrder::Entries().size());
  for (ConstraintFeatureOrder::Entry const& entry : ConstraintFeatureOrder::Entries()) {
    bool exists = true;
    for (long feature : entry.features) {
      // Zero marks an unused place in an entry. One missing feature drops the entire entry: {10,
      // 20, 0} gives the path 10/20, but nothing at all, rather than 10, if 20 does not exist.
      if (feature != 0 && !FeatureId::DoesFeatureIdExist(static_cast<DataModelIds::tagFeatureEnum>(feature))) {
        exists = false;
      }
    }
    if (!exists) continue;
    FeatureIdWithContext path;
    for (long feature : entry.features) {
      if (feature != 0) path.PushSetting(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(feature)));
    }
    order.push_back(std::move(path));
  }
  // Returns the vector held by the thread's storage, because a reference to the local `order`
  // would dangle after the return.
  return storage.StoreFeatureOrder(std::move(order), runTimeFeatures);
}

void ConstraintEngineHost::ProvideFeatureOrder(ConstraintEngine& engine) {
  engine.SetFeatureEvaluationOrder(GetFeatureOrder());
}
