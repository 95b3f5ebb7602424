// DataModelFeatureServices: the feature services of a data model, written once over the
// accessors of the model's parts: observer registration, mass changes, feature references,
// translators, the capability validation, transactions, defaults and the holds on the
// announcements of the current settings.
#include "DataModelFeatureServices.h"

#include "AttributeBytesListTranslator.h"
#include "AttributeFilter.h"
#include "AttributeValue.h"
#include "BasicExecutionContext.h"
#include "BooleanFeatureRef.h"
#include "BytesFeatureRef.h"
#include "CapabilitiesManager.h"
#include "DateTimeFeatureRef.h"
#include "DefaultSettings.h"
#include "DefaultValueSetterForFeatureRef.h"
#include "DeferSettingsNotifications.h"
#include "DimensionFeatureRef.h"
#include "DisableSettingsNotifications.h"
#include "EventObserverManager.h"
#include "EventObserverSubject.h"
#include "ExceptionClasses.h"
#include "ExceptionWrongThread.h"
#include "ExecutionContextIds.h"
#include "ExecutionContextLifetime.h"
#include "FeatureChangeObserverManager.h"
#include "FeatureContextTracker.h"
#include "FeaturePolicies.h"
#include "FeatureRefComponents.h"
#include "IntegerFeatureRef.h"
#include "JotfTranslator.h"
#include "ListOfFeaturesRef.h"
#include "ListOfValuesItemId.h"
#include "ListOfValuesRef.h"
#include "OptionFeatureRef.h"
#include "RangeFeatureRef.h"
#include "RangeOfDimensionFeatureRef.h"
#include "ResolutionFeatureRef.h"
#include "SetOfSettingIds.h"
#include "Settings.h"
#include "SettingsImporter.h"
#include "StringFeatureRef.h"
#include "TalmoThrow.h"
#include "TransactionManager.h"
#include "TransactionRef.h"
#include "TranslatorUpgradeServices.h"
#include "tlmwin/kernel.h"

namespace {

// One literal serves the trace contexts and the exceptions thrown from this file, so both report
// the same source path whatever directory the build runs in.
constexpr WCHAR kSourceFile[] = u"datamodel\\datamodeldll\\DataModelFeatureServices.cpp";

// The caller must keep the result in a named local: as a discarded temporary, the lifetime object
// would be destroyed at the end of that statement, before the work it is meant to cover. The line
// number is an argument because `__LINE__` written here would give this helper's line for every
// trace.
ExecutionContextLifetime Trace(ExecutionContextIdEnum id, WCHAR const* function, int line) {
  return ExecutionContextLifetime(std::make_unique<BasicExecutionContext>(id, CXString(kSourceFile), CXString(function),
                                                                          line, false, CXString()));
}

/// Closes the transaction undoing its changes unless it was closed already; never throws, so
/// that it may run while an exception leaves the caller.
void CloseDiscarding(TransactionRef& transaction) noexcept {
  // False means the changes are not kept; the successful path of SetToDefaultValues closes with
  // true instead. The function is noexcept, so an exception that got past the catch below would
  // end the process.
  try {
    transaction.Close(false);
  } catch (...) {
    // The first failure is the one the caller hears of.
  }
}

/// Resumes the delivery that a mass change held back, without the deliveries of a normal end;
/// never throws.
void ResumeDelivery(FeatureChangeObserverManager& observers) noexcept {
  // Only the enabling half of EndMassSet is done here. NotifyObservers is left out on purpose,
  // because the caller has just undone the changes the observers would be told about.
  try {
    observers.EnableObserverNotification();
  } catch (...) {
    // As above: an observer failing now must not hide the failure being reported.
  }
}

/// The feature of a path, with the list-item ids that follow it.
struct PathFeature {
  // GetFeatureId fills `items` while `feature` is being initialised, so `items` has to be declared
  // first: members are constructed in declaration order, and the other way round the call would
  // write into a vector that does not exist yet. `feature` is a reference and prolongs nothing, so
  // keep this object no longer than the path it was made from.
  explicit PathFeature(FeatureIdWithContext const& path) : feature(path.GetFeatureId(items)) {}
  std::vector<ListOfValuesItemId> items;
  FeatureId const& feature;
};

// Function and line come from the getter that found the mismatch, so the exception names the call
// that asked for the wrong class and not this helper. Being noreturn, it lets callers go on after
// the test without an else branch.
[[noreturn]] void ThrowOtherType(WCHAR const* function, int line) {
  TalmoThrowSite::Throw(u"ExceptionFeatureIsOfADifferentType", &GetExceptionFeatureIsOfADifferentType, kSourceFile,
                        line, function, [] { return CXString(); });
}

/// The shared copy of a path under which the feature-change manager keeps a registration.
FeatureChangeObserverManager::SharedPath SharedCopy(SettingIdWithContext const& path) {
  // Registration and removal both go through here, so the manager works with a path of its own
  // kind and the caller may let its path go after the call.
  return path.SharedClone();
}

}  // namespace

// The constructing thread becomes the owner, and nothing here changes that later. A model must
// therefore be constructed on the thread that is going to use it.
DataModelFeatureServices::DataModelFeatureServices() : m_dwOwningThread(::GetCurrentThreadId()) {}

#ifndef NDEBUG
// Compiled only without NDEBUG, so the exception is a development aid: no caller may build its
// logic on catching it. It runs first in the methods that use it, before they touch any part of
// the model.
void DataModelFeatureServices::CheckThread(WCHAR const* function) const {
  if (::GetCurrentThreadId() == m_dwOwningThread) return;
  // `__LINE__` is the line of this statement whichever method was called, so it is the `function`
  // argument that tells which entry point was used from the wrong thread.
  TalmoThrowSite::Throw(u"ExceptionWrongThread", &GetExceptionWrongThread, kSourceFile, __LINE__, function,
                        [] { return CXString(u"the data model belongs to another thread"); });
}
#endif

// Defaulted in this file, where FeatureRefComponents is a complete type, as deleting the object
// behind `m_pComponents` requires.
DataModelFeatureServices::~DataModelFeatureServices() = default;

// Built on the first request from what the accessors return at that moment, then reused for each
// reference this model hands out. Nothing here rebuilds it, so a part exchanged after the first
// request would not reach it.
FeatureRefComponents const& DataModelFeatureServices::GetFeatureRefComponents() {
  if (!m_pComponents) {
    m_pComponents = std::make_unique<FeatureRefComponents>(*this, GetCurrentSettingsRef(), GetFeaturePoliciesRef(),
                                                           GetCapabilitiesRef(), GetDefaultSettingsRef());
  }
  return *m_pComponents;
}

// ---- Observers ----

void DataModelFeatureServices::RegisterObserver(IObserver& observer, EventId event, unsigned int priority) {
  // Events and feature changes are kept by two different managers. This overload uses the event
  // manager, so its registration is undone by the UnregisterObserver overload that takes an event,
  // not by one that takes a path.
  CheckThread(u"DataModelFeatureServices::RegisterObserver");
  GetEventObserverManagerRef().RegisterObserver(observer, EventObserverSubject(event), priority);
}

void DataModelFeatureServices::RegisterObserver(IObserver& observer, SettingsInstanceId settings,
                                                SettingIdWithContext const& path, FeatureChangeId change,
                                                unsigned int priority) {
  CheckThread(u"DataModelFeatureServices::RegisterObserver");
  // Settings instance, path, kind of change and priority together describe the registration. The
  // matching UnregisterObserver forwards the same five values, so a caller should keep them for
  // the removal.
  GetFeatureChangeObserverManagerRef().RegisterObserver(observer, settings, SharedCopy(path), change, priority);
}

void DataModelFeatureServices::RegisterObserver(IObserver& observer, SettingsInstanceId settings,
                                                SettingIdWithContext const& path, unsigned int priority) {
  CheckThread(u"DataModelFeatureServices::RegisterObserver");
  // Without a kind of change, the observer is registered for this one fixed kind. The short
  // UnregisterObserver must name the same constant: if only one of the two were changed, the short
  // removal would ask for a registration that was never made.
  RegisterObserver(observer, settings, path, FeatureChangeId(DataModelIds::FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED),
                   priority);
}

void DataModelFeatureServices::UnregisterObserver(IObserver& observer, EventId event, unsigned int priority) {
  CheckThread(u"DataModelFeatureServices::UnregisterObserver");
  // The subject is built afresh from the event id, so the caller needs to remember only the
  // observer, the event and the priority, not an object from the registration.
  GetEventObserverManagerRef().UnregisterObserver(observer, EventObserverSubject(event), priority);
}

void DataModelFeatureServices::UnregisterObserver(IObserver& observer, SettingsInstanceId settings,
                                                  SettingIdWithContext const& path, FeatureChangeId change,
                                                  unsigned int priority) {
  CheckThread(u"DataModelFeatureServices::UnregisterObserver");
  GetFeatureChangeObserverManagerRef().UnregisterObserver(observer, settings, SharedCopy(path), change, priority);
}

void DataModelFeatureServices::UnregisterObserver(IObserver& observer, SettingsInstanceId settings,
                                                  SettingIdWithContext const& path, unsigned int priority) {
  CheckThread(u"DataModelFeatureServices::UnregisterObserver");
  // Mirrors the short RegisterObserver. An observer registered there can also be removed through
  // the full overload, provided that this same kind of change is passed.
  UnregisterObserver(observer, settings, path,
                     FeatureChangeId(DataModelIds::FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED), priority);
}

void DataModelFeatureServices::ProcessEvent(EventNotification const& event) {
  CheckThread(u"DataModelFeatureServices::ProcessEvent");
  // Events go straight to the event manager. BeginMassSet holds back the feature-change manager
  // only, so an event processed during a mass change is passed on at once.
  GetEventObserverManagerRef().ProcessEventNotification(event);
}

void DataModelFeatureServices::RegisterUpgradeObserver(IObserver& observer, SettingsInstanceId settings,
                                                       SettingIdWithContext const& path, unsigned int priority) {
  CheckThread(u"DataModelFeatureServices::RegisterUpgradeObserver");
  // Upgrade observers form a third registry, kept by the translator upgrade services.
  // UnregisterObserver does not reach it; only UnregisterUpgradeObserver does, with the same
  // settings, path and priority.
  GetTranslatorUpgradeServicesRef().RegisterUpgradeObserver(observer, settings, path, priority);
}

void DataModelFeatureServices::UnregisterUpgradeObserver(IObserver& observer, SettingsInstanceId settings,
                                                         SettingIdWithContext const& path, unsigned int priority) {
  CheckThread(u"DataModelFeatureServices::UnregisterUpgradeObserver");
  GetTranslatorUpgradeServicesRef().UnregisterUpgradeObserver(observer, settings, path, priority);
}

void DataModelFeatureServices::RegisterForUpgradeEvent(IObserver& observer, unsigned int priority) {
  CheckThread(u"DataModelFeatureServices::RegisterForUpgradeEvent");
  // This registration is for the upgrade as a whole: it names no settings instance and no path,
  // and is removed by UnregisterForUpgradeEvent with the same priority.
  GetTranslatorUpgradeServicesRef().RegisterForUpgradeEvent(observer, priority);
}

void DataModelFeatureServices::UnregisterForUpgradeEvent(IObserver& observer, unsigned int priority) {
  CheckThread(u"DataModelFeatureServices::UnregisterForUpgradeEvent");
  GetTranslatorUpgradeServicesRef().UnregisterForUpgradeEvent(observer, priority);
}

// ---- Mass changes ----

void DataModelFeatureServices::BeginMassSet() {
  CheckThread(u"DataModelFeatureServices::BeginMassSet");
  // Has to be paired with EndMassSet on every way out, exceptions included; otherwise
  // feature-change delivery stays switched off for the whole model. SetToDefaultValues shows the
  // pattern, with a separate path for failure.
  GetFeatureChangeObserverManagerRef().DisableObserverNotification();
}

void DataModelFeatureServices::EndMassSet() {
  CheckThread(u"DataModelFeatureServices::EndMassSet");
  // Delivery is switched on before the observers are notified. So if an observer throws from
  // NotifyObservers, the hold has ended already and the caller must not end it a second time;
  // SetToDefaultValues relies on this order.
  GetFeatureChangeObserverManagerRef().EnableObserverNotification();
  NotifyObservers();
}

void DataModelFeatureServices::NotifyObservers() {
  // Asks for delivery without touching the hold, so by itself it does not end a mass change;
  // EndMassSet is the call that does both.
  GetFeatureChangeObserverManagerRef().NotifyObservers();
}

// ---- Queries and references ----

bool DataModelFeatureServices::IsFeatureSupported(FeatureIdWithContext const& feature, bool useCache) {
  CheckThread(u"DataModelFeatureServices::IsFeatureSupported");
  // The manager takes two cache switches, and the one flag sets both: passing false bypasses both,
  // and there is no way to ask for just one through this method.
  return GetCapabilitiesRef().IsFeatureSupported(feature, useCache, useCache);
}

ListOfFeaturesRef DataModelFeatureServices::GetFeatures() {
  CheckThread(u"DataModelFeatureServices::GetFeatures");
  // With no feature given, the list starts at the job feature, the same root that
  // GetFeaturesFromSettings uses by default.
  return GetFeatures(FeatureId(DataModelIds::FE_TLMD_JOB));
}

ListOfFeaturesRef DataModelFeatureServices::GetFeatures(FeatureId const& feature) {
  CheckThread(u"DataModelFeatureServices::GetFeatures");
  // The path is made of the bare feature, without context or list items, and its syntax is not
  // tested here. GetListOfFeatures is the variant that takes a full path and throws when the
  // feature is not a list of features.
  return ListOfFeaturesRef(GetFeatureRefComponents(), FeatureIdWithContext(feature));
}

namespace {

/// Calls `visit` with the reference of the path's feature, of the class its syntax reads through,
/// built in place.
template <class Visit>
decltype(auto) WithFeatureReference(FeatureRefComponents const& components, FeatureIdWithContext const& path,
                                    Visit&& visit) {
  // Every branch below hands `visit` a temporary, so the visitor must move or read out what it
  // needs before it returns. The return type is deduced from all branches together, so the visitor
  // has to return the same type for every reference class, or the template does not compile.
  PathFeature const leaf(path);
  // Tested before any syntax is read: a wildcard gets an option reference whatever its syntax
  // would say.
  if (leaf.feature.IsWildcard()) return visit(OptionFeatureRef(components, path));
  // Only a path that ends at the list itself is the list. For a list feature followed by item 3,
  // `items` holds one id, this test fails, and the switch decides by GetSyntax: if that is
  // AVTE_INTEGER, the item is read through an IntegerFeatureRef.
  if (leaf.feature.GetUniqueSyntax() == AttributeValue::AVTE_LISTOFVALUES && leaf.items.empty()) {
    return visit(ListOfValuesRef(components, path));
  }
  switch (leaf.feature.GetSyntax()) {
    case AttributeValue::AVTE_INTEGER: return visit(IntegerFeatureRef(components, path));
    case AttributeValue::AVTE_DIMENSION: return visit(DimensionFeatureRef(components, path));
    case AttributeValue::AVTE_STRING: return visit(StringFeatureRef(components, path));
    case AttributeValue::AVTE_BOOLEAN: return visit(BooleanFeatureRef(components, path));
    case AttributeValue::AVTE_RANGEOFINTEGER: return visit(RangeFeatureRef(components, path));
    case AttributeValue::AVTE_RANGEOFDIMENSION: return visit(RangeOfDimensionFeatureRef(components, path));
    case AttributeValue::AVTE_RESOLUTION: return visit(ResolutionFeatureRef(components, path));
    // Still needed after the test above: a path with list items, which that test lets pass,
    // arrives here when GetSyntax reports a list of values.
    case AttributeValue::AVTE_LISTOFVALUES: return visit(ListOfValuesRef(components, path));
    case AttributeValue::AVTE_LISTOFATTRIBUTES: return visit(ListOfFeaturesRef(components, path));
    case AttributeValue::AVTE_BYTES: return visit(BytesFeatureRef(components, path));
    case AttributeValue::AVTE_DATETIME: return visit(DateTimeFeatureRef(components, path));
    // Option, and the syntaxes without a reference class of their own (unspecified, page
    // size): an option reference reads them, where a list-of-features reference would refuse.
    default: return visit(OptionFeatureRef(components, path));
  }
}

}  // namespace

// For callers that do not know the syntax beforehand. Where a typed getter throws on a mismatch,
// this one picks the class from the path, and the caller owns the result and finds its concrete
// class behind the FeatureRef pointer.
std::unique_ptr<FeatureRef> DataModelFeatureServices::GetFeature(FeatureIdWithContext const& path) {
  CheckThread(u"DataModelFeatureServices::GetFeature");
  // The return type is spelled out because each branch would otherwise yield a unique_ptr to a
  // different class, and the deduced return types would conflict.
  return WithFeatureReference(GetFeatureRefComponents(), path, [](auto&& reference) -> std::unique_ptr<FeatureRef> {
    // The visitor's argument dies with the call, so it is moved into a heap object of its own
    // class. Stripping the reference from the type gives that class, and std::move is needed
    // because a named parameter is an lvalue.
    return std::make_unique<std::remove_cvref_t<decltype(reference)>>(std::move(reference));
  });
}

namespace {

/// The reference of class Ref over the path when the path's feature has that syntax.
template <class Ref>
Ref TypedReference(FeatureRefComponents const& components, FeatureIdWithContext const& path,
                   AttributeValue::AttributeValueEnum syntax, WCHAR const* function, int line) {
  // Tested before the reference is built, so a caller never holds one of the wrong class. Example:
  // GetBooleanFeature on an integer feature compares AVTE_INTEGER with AVTE_BOOLEAN and throws
  // ExceptionFeatureIsOfADifferentType. There is no fallback as in GetFeature.
  if (path.GetFeatureId().GetSyntax() != syntax) ThrowOtherType(function, line);
  return Ref(components, path);
}

}  // namespace

ListOfFeaturesRef DataModelFeatureServices::GetListOfFeatures(FeatureIdWithContext const& path) {
  CheckThread(u"DataModelFeatureServices::GetListOfFeatures");
  return TypedReference<ListOfFeaturesRef>(GetFeatureRefComponents(), path, AttributeValue::AVTE_LISTOFATTRIBUTES,
                                           u"DataModelFeatureServices::GetListOfFeatures", __LINE__);
}

ListOfValuesRef DataModelFeatureServices::GetListOfValues(FeatureIdWithContext const& path) {
  CheckThread(u"DataModelFeatureServices::GetListOfValues");
  PathFeature const leaf(path);
  // TypedReference does not fit here, since it looks at GetSyntax and not at the items. The
  // condition is the exact opposite of the list test in WithFeatureReference, so GetFeature and
  // this getter agree on what a whole list is; a path to one item of the list throws. Change the
  // two together.
  if (leaf.feature.GetUniqueSyntax() != AttributeValue::AVTE_LISTOFVALUES || !leaf.items.empty()) {
    ThrowOtherType(u"DataModelFeatureServices::GetListOfValues", __LINE__);
  }
  return ListOfValuesRef(GetFeatureRefComponents(), path);
}

BooleanFeatureRef DataModelFeatureServices::GetBooleanFeature(FeatureIdWithContext const& path) {
  CheckThread(u"DataModelFeatureServices::GetBooleanFeature");
  return TypedReference<BooleanFeatureRef>(GetFeatureRefComponents(), path, AttributeValue::AVTE_BOOLEAN,
                                           u"DataModelFeatureServices::GetBooleanFeature", __LINE__);
}

IntegerFeatureRef DataModelFeatureServices::GetIntegerFeature(FeatureIdWithContext const& path) {
  CheckThread(u"DataModelFeatureServices::GetIntegerFeature");
  return TypedReference<IntegerFeatureRef>(GetFeatureRefComponents(), path, AttributeValue::AVTE_INTEGER,
                                           u"DataModelFeatureServices::GetIntegerFeature", __LINE__);
}

DimensionFeatureRef DataModelFeatureServices::GetDimensionFeature(FeatureIdWithContext const& path) {
  CheckThread(u"DataModelFeatureServices::GetDimensionFeature");
  return TypedReference<DimensionFeatureRef>(GetFeatureRefComponents(), path, AttributeValue::AVTE_DIMENSION,
                                             u"DataModelFeatureServices::GetDimensionFeature", __LINE__);
}

// Stricter than GetFeature, which also gives an option reference for wildcards and for syntaxes
// without a class of their own. Here the syntax must be AVTE_OPTION itself.
OptionFeatureRef DataModelFeatureServices::GetOptionFeature(FeatureIdWithContext const& path) {
  CheckThread(u"DataModelFeatureServices::GetOptionFeature");
  return TypedReference<OptionFeatureRef>(GetFeatureRefComponents(), path, AttributeValue::AVTE_OPTION,
                                          u"DataModelFeatureServices::GetOptionFeature", __LINE__);
}

// Covers ranges of integers only. A range of dimensions has a syntax of its own and is refused
// here; GetRangeOfDimensionFeature takes it.
RangeFeatureRef DataModelFeatureServices::GetRangeFeature(FeatureIdWithContext const& path) {
  CheckThread(u"DataModelFeatureServices::GetRangeFeature");
  return TypedReference<RangeFeatureRef>(GetFeatureRefComponents(), path, AttributeValue::AVTE_RANGEOFINTEGER,
                                         u"DataModelFeatureServices::GetRangeFeature", __LINE__);
}

RangeOfDimensionFeatureRef DataModelFeatureServices::GetRangeOfDimensionFeature(FeatureIdWithContext const& path) {
  CheckThread(u"DataModelFeatureServices::GetRangeOfDimensionFeature");
  return TypedReference<RangeOfDimensionFeatureRef>(GetFeatureRefComponents(), path,
                                                    AttributeValue::AVTE_RANGEOFDIMENSION,
                                                    u"DataModelFeatureServices::GetRangeOfDimensionFeature", __LINE__);
}

ResolutionFeatureRef DataModelFeatureServices::GetResolutionFeature(FeatureIdWithContext const& path) {
  CheckThread(u"DataModelFeatureServices::GetResolutionFeature");
  return TypedReference<ResolutionFeatureRef>(GetFeatureRefComponents(), path, AttributeValue::AVTE_RESOLUTION,
                                              u"DataModelFeatureServices::GetResolutionFeature", __LINE__);
}

BytesFeatureRef DataModelFeatureServices::GetBytesFeature(FeatureIdWithContext const& path) {
  CheckThread(u"DataModelFeatureServices::GetBytesFeature");
  return TypedReference<BytesFeatureRef>(GetFeatureRefComponents(), path, AttributeValue::AVTE_BYTES,
                                         u"DataModelFeatureServices::GetBytesFeature", __LINE__);
}

DateTimeFeatureRef DataModelFeatureServices::GetDateTimeFeature(FeatureIdWithContext const& path) {
  CheckThread(u"DataModelFeatureServices::GetDateTimeFeature");
  return TypedReference<DateTimeFeatureRef>(GetFeatureRefComponents(), path, AttributeValue::AVTE_DATETIME,
                                            u"DataModelFeatureServices::GetDateTimeFeature", __LINE__);
}

StringFeatureRef DataModelFeatureServices::GetStringFeature(FeatureIdWithContext const& path) {
  CheckThread(u"DataModelFeatureServices::GetStringFeature");
  return TypedReference<StringFeatureRef>(GetFeatureRefComponents(), path, AttributeValue::AVTE_STRING,
                                          u"DataModelFeatureServices::GetStringFeature", __LINE__);
}

std::unique_ptr<AttributeValue> DataModelFeatureServices::GetFeatureDefaultAttributeValue(
    FeatureIdWithContext const& path) const {
  CheckThread(u"DataModelFeatureServices::GetFeatureDefaultAttributeValue");
  // The query changes nothing; the reference it goes through needs the non-const facade only
  // to build the components cache on first use. The reference lives on the stack: a default is
  // read for every setting a write creates.
  FeatureRefComponents const& components = const_cast<DataModelFeatureServices&>(*this).GetFeatureRefComponents();
  // The default is fetched while the temporary reference is still alive, and only the resulting
  // value leaves. Each reference class must return the same type from GetDefaultAttributeValue for
  // this visitor to compile.
  return WithFeatureReference(components, path,
                              [](auto const& reference) { return reference.GetDefaultAttributeValue(); });
}

bool DataModelFeatureServices::IsFeatureStateOnly(FeatureIdWithContext const& feature) const {
  // Answered by the policies alone, as is the next method: neither the current settings nor the
  // capabilities are asked here.
  return GetFeaturePoliciesRef().IsStateOnlyFeature(feature);
}

bool DataModelFeatureServices::AreConstraintsInvolvingFeatureAllowed(FeatureIdWithContext const& feature) const {
  return GetFeaturePoliciesRef().AreConstraintsInvolvingFeatureAllowed(feature);
}

void DataModelFeatureServices::GetAllContextsForFeature(FeatureId feature, std::vector<FeatureIdWithContext>& contexts) {
  CheckThread(u"DataModelFeatureServices::GetAllContextsForFeature");
  // Asks for the contexts found in the current settings, so the answer can change as settings are
  // written. GetAllSupportedContextsForFeature asks the same tracker for the supported ones.
  // Neither method clears `contexts` before passing it on.
  GetFeatureContextTrackerRef().GetCurrentSettingsContexts(feature, contexts);
}

void DataModelFeatureServices::GetAllSupportedContextsForFeature(FeatureId const& feature,
                                                                 std::vector<FeatureIdWithContext>& contexts) {
  GetFeatureContextTrackerRef().GetSupportedContexts(feature, contexts);
}

// The default settings keep a list-valued context under its corresponding context feature.
std::unique_ptr<FeatureIdWithContext> DataModelFeatureServices::GetAppropriateFeatureForDefaults(
    FeatureIdWithContext const& feature) const {
  CheckThread(u"DataModelFeatureServices::GetAppropriateFeatureForDefaults");
  std::vector<FeatureIdWithContext> components;
  feature.GetComponents(components);
  // An empty path has nothing to translate and is returned as a copy, so the result is never null
  // and always belongs to the caller.
  if (components.empty()) return feature.CloneFeature();
  auto result = std::make_unique<FeatureIdWithContext>();
  for (FeatureIdWithContext const& component : components) {
    FeatureId const& id = component.GetFeatureId();
    std::unique_ptr<FeatureId> contextFeature;
    // Only list-valued components are candidates, and one without a corresponding context feature
    // leaves the pointer null, which sends it to the unchanged branch below. Example: for a path
    // of list L at item 2 followed by feature F, where L corresponds to context feature C, the
    // result is C followed by F; without such a C it stays L at item 2 followed by F.
    if (id.GetUniqueSyntax() == AttributeValue::AVTE_LISTOFVALUES) contextFeature = id.TryToGetCorrespondingContextFeature();
    if (contextFeature) {
      // Only the context feature's id is pushed, so an item id that the component carried is
      // dropped. That is what lets all items of a list share one default.
      result->PushSetting(*contextFeature);
    } else {
      // Pushed as a whole component and not as a bare feature id, so whatever context it carries
      // is kept. Components are added in the order GetComponents gave them, which preserves the
      // nesting of the path.
      result->PushSettingIdWithContext(component);
    }
  }
  return result;
}

// ---- Capability validation ----

void DataModelFeatureServices::ExecuteCapabilitiesValidationOnCurrentSettings(EnforceRequiredFeaturesEnum enforce) {
  CheckThread(u"DataModelFeatureServices::ExecuteCapabilitiesValidationOnCurrentSettings");
  // `context` is never read, but it must stay a named local: it lives until the validation
  // returns, so the work below runs inside this trace context.
  auto context = Trace(ECIE_CURRENT_SETTINGS_CAPABILITIES_VALIDATION,
                       u"DataModelFeatureServices::ExecuteCapabilitiesValidationOnCurrentSettings", __LINE__);
  // SVME_CORRECT_SETTINGS is passed for the current settings and for the defaults alike, so these
  // two calls are not mere queries: the settings they are given may be changed.
  ExecuteCapabilitiesValidationOnSettings(GetCurrentSettingsRef(), SettingsValidator::SVME_CORRECT_SETTINGS, enforce);
}

void DataModelFeatureServices::ExecuteCapabilitiesValidationOnDefaults(EnforceRequiredFeaturesEnum enforce) {
  CheckThread(u"DataModelFeatureServices::ExecuteCapabilitiesValidationOnDefaults");
  auto context = Trace(ECIE_ACTIVE_DEFAULTS_CAPABILITIES_VALIDATION,
                       u"DataModelFeatureServices::ExecuteCapabilitiesValidationOnDefaults", __LINE__);
  // Only the active defaults are validated; other kinds of default settings are left alone.
  ExecuteCapabilitiesValidationOnSettings(GetDefaultSettingsRef().GetSettings(DataModelIds::DEFAULT_SETTINGS_ACTIVE),
                                          SettingsValidator::SVME_CORRECT_SETTINGS, enforce);
}

// ---- Translators ----

std::unique_ptr<AttributeBytesListTranslator> DataModelFeatureServices::GetAttributeBytesListTranslator(
    std::unique_ptr<AttributeFilter> filter) {
  CheckThread(u"DataModelFeatureServices::GetAttributeBytesListTranslator");
  // The filter's ownership passes to the translator, leaving the caller's pointer null. The
  // translator is given the model's own current settings, not a snapshot made here, so it should
  // not be kept beyond the model.
  return std::make_unique<AttributeBytesListTranslator>(std::move(filter), GetCurrentSettingsRef());
}

std::unique_ptr<AttributeBytesListTranslator> DataModelFeatureServices::GetAttributeBytesListTranslator(
    DataModelIds::FeaturesParticipatingInFormatEnum features, DataModelIds::IncludeOrExcludeContextsEnum contexts,
    DataModelIds::IncludeOrExcludeFeaturesEnum meaning) {
  CheckThread(u"DataModelFeatureServices::GetAttributeBytesListTranslator");
  return GetAttributeBytesListTranslator(CreateAttributeFilter(features, contexts, meaning));
}

std::unique_ptr<JotfTranslator> DataModelFeatureServices::GetJotfTranslator(std::unique_ptr<AttributeFilter> filter) {
  CheckThread(u"DataModelFeatureServices::GetJotfTranslator");
  // Fetched once because it fills two parameters: the capabilities and, converted, the feature
  // policies. The translator's policies are thus those of the capabilities manager itself, not
  // whatever GetFeaturePoliciesRef returns.
  CapabilitiesManager& capabilities = GetCapabilitiesRef();
  return std::make_unique<JotfTranslator>(capabilities, *this, static_cast<FeaturePolicies const&>(capabilities),
                                          GetTranslatorUpgradeServicesRef(), GetSpecialPagesServices(),
                                          GetDataFilesRootPath(), std::move(filter), GetCurrentSettingsRef());
}

std::unique_ptr<JotfTranslator> DataModelFeatureServices::GetJotfTranslator(
    DataModelIds::FeaturesParticipatingInFormatEnum features) {
  CheckThread(u"DataModelFeatureServices::GetJotfTranslator");
  // This short form fixes the filter to IOECONTEXT_EXCLUSIVE and IOEFE_INCLUSIVE. The translators
  // for default settings use IOECONTEXT_INCLUSIVE, so the same `features` value selects
  // differently in the two; pass a filter of your own when another combination is needed.
  return GetJotfTranslator(CreateAttributeFilter(features, DataModelIds::IOECONTEXT_EXCLUSIVE, DataModelIds::IOEFE_INCLUSIVE));
}

std::unique_ptr<AttributeBytesListTranslator> DataModelFeatureServices::GetAttributeBytesListTranslatorForDefaultSettings(
    DataModelIds::FeaturesParticipatingInFormatEnum features, DataModelIds::DefaultSettingsEnum kind) {
  std::unique_ptr<AttributeFilter> filter =
      CreateAttributeFilter(features, DataModelIds::IOECONTEXT_INCLUSIVE, DataModelIds::IOEFE_INCLUSIVE);
  // Works on the stored default settings of the requested kind and not on the current settings,
  // which is the one difference in target from GetAttributeBytesListTranslator.
  return std::make_unique<AttributeBytesListTranslator>(std::move(filter), GetDefaultSettingsRef().GetSettings(kind));
}

std::unique_ptr<AttributeBytesListTranslator> DataModelFeatureServices::GetAttributeBytesListTranslatorForDefaults(
    DataModelIds::FeaturesParticipatingInFormatEnum features) {
  CheckThread(u"DataModelFeatureServices::GetAttributeBytesListTranslatorForDefaults");
  return GetAttributeBytesListTranslatorForDefaultSettings(features, DataModelIds::DEFAULT_SETTINGS_ACTIVE);
}

// ---- Transactions ----

void DataModelFeatureServices::RecordTransactions() {
  CheckThread(u"DataModelFeatureServices::RecordTransactions");
  GetTransactionManagerRef().RecordTransactions();
}

bool DataModelFeatureServices::CanUndo() const {
  CheckThread(u"DataModelFeatureServices::CanUndo");
  // Only the accessor is non-const; the question changes nothing.
  return const_cast<DataModelFeatureServices&>(*this).GetTransactionManagerRef().CanUndo();
}

std::unique_ptr<TransactionRef> DataModelFeatureServices::GetOpenTransactionRef() {
  CheckThread(u"DataModelFeatureServices::GetOpenTransactionRef");
  // False asks for an ordinary transaction, true in the next method for a group one. In both cases
  // the caller owns the reference and decides the outcome: Close(true) keeps the changes,
  // Close(false) undoes them.
  return std::make_unique<TransactionRef>(GetTransactionManagerRef(), false);
}

std::unique_ptr<TransactionRef> DataModelFeatureServices::GetOpenGroupTransactionRef() {
  CheckThread(u"DataModelFeatureServices::GetOpenGroupTransactionRef");
  return std::make_unique<TransactionRef>(GetTransactionManagerRef(), true);
}

void DataModelFeatureServices::UndoLastTransaction() {
  CheckThread(u"DataModelFeatureServices::UndoLastTransaction");
  // CanUndo is not consulted here, so a caller that may have nothing to undo should ask it first.
  GetTransactionManagerRef().UndoLastTransaction();
}

// ---- Holds on the announcements of the current settings ----

std::unique_ptr<DeferSettingsNotifications> DataModelFeatureServices::GetDeferSettingsNotificationsAutoPtr(
    DataModelIds::SettingsEnum settings) {
  // Only the current settings can be held. For any other instance the result is null: a caller
  // that merely keeps the pointer for a scope needs no test, but one that dereferences it does.
  if (settings != DataModelIds::SETTINGS_CURRENT) return nullptr;
  return std::make_unique<DeferSettingsNotifications>(GetCurrentSettingsRef());
}

std::unique_ptr<DisableSettingsNotifications> DataModelFeatureServices::GetDisableSettingsNotificationsAutoPtr(
    DataModelIds::SettingsEnum settings) {
  // Same rule as for the deferring variant: null for any instance but the current one, and then
  // nothing has been disabled.
  if (settings != DataModelIds::SETTINGS_CURRENT) return nullptr;
  return std::make_unique<DisableSettingsNotifications>(GetCurrentSettingsRef());
}

// ---- Defaults and other settings instances ----

void DataModelFeatureServices::SetToDefaultValues(SetOfSettingIds const& settings,
                                                  DataModelIds::FeaturesParticipatingInFormatEnum features,
                                                  DataModelIds::IncludeOrExcludeContextsEnum contexts,
                                                  DataModelIds::IncludeOrExcludeFeaturesEnum meaning) {
  CheckThread(u"DataModelFeatureServices::SetToDefaultValues");
  auto context = Trace(ECIE_SET_TO_DEFAULT_VALUES, u"DataModelFeatureServices::SetToDefaultValues", __LINE__);
  // Opened before the first value is written, so that every default set below belongs to it and a
  // failure at any later step can undo them all together.
  std::unique_ptr<TransactionRef> transaction = GetOpenTransactionRef();
  // Stands outside the try block on purpose: the handler resumes delivery, which is right only
  // when the hold was really taken.
  BeginMassSet();
  try {
    // The setter below receives just a raw pointer, so this local owns the filter and has to
    // outlive the ForEach call.
    std::unique_ptr<AttributeFilter> filter = CreateAttributeFilter(features, contexts, meaning);
    settings.ForEach(DefaultValueSetterForFeatureRef(this, filter.get()));
    // Runs after all values are set and before anything is delivered. A failure here takes the
    // same handler as a failed setting, so the new values are undone too.
    ClearPrevious();
  } catch (...) {
    // Undone while delivery is still held, then the mass change this call began is ended, so
    // neither the transaction nor the suspension outlives the failure.
    CloseDiscarding(*transaction);
    // EndMassSet would not do here: it would also notify the observers, and could throw in place
    // of the failure being handled.
    ResumeDelivery(GetFeatureChangeObserverManagerRef());
    // Rethrows the failure that brought control here; both helpers above swallow their own
    // exceptions, so it reaches the caller unchanged.
    throw;
  }
  // Kept apart from the first try because the clean-up differs. EndMassSet enables delivery before
  // it notifies, so going through the first handler would enable it a second time for a single
  // BeginMassSet.
  try {
    // Nested inside the outer context and limited to this block, so only the delivery is traced
    // under it; it is gone again before the transaction is closed.
    auto sending = Trace(ECIE_SEND_NOTIFICATIONS_AFTER_SET_TO_DEFAULT_VALUES,
                         u"DataModelFeatureServices::SetToDefaultValues", __LINE__);
    EndMassSet();
  } catch (...) {
    // An observer failed while the changes were delivered; the suspension has ended already.
    CloseDiscarding(*transaction);
    throw;
  }
  // Committed last: until every observer has been served, the transaction is open and a failing
  // observer can still cause all the defaults to be undone.
  transaction->Close(true);
}

void DataModelFeatureServices::AssignCurrentSettingsToThisSettings(
    Settings& destination, DataModelIds::FeaturesParticipatingInFormatEnum features,
    DataModelIds::IncludeOrExcludeContextsEnum contexts, DataModelIds::IncludeOrExcludeFeaturesEnum meaning) {
  ExecutionContextLifetime context(std::make_unique<BasicExecutionContext>(
      ECIE_ASSIGN_CURRENT_SETTINGS_TO_OTHER_SETTINGS, CXString(kSourceFile),
      CXString(u"DataModelFeatureServices::AssignCurrentSettingsToThisSettings"), __LINE__, false, CXString()));
  // The importer takes over the filter and writes into `destination`, while the current settings
  // are only the source. Unlike SetToDefaultValues, this method opens no transaction and no mass
  // change, so a failure partway is not rolled back here.
  SettingsImporter importer(CreateAttributeFilter(features, contexts, meaning), destination);
  importer.ImportSettings(GetCurrentSettingsRef());
}

ListOfFeaturesRef DataModelFeatureServices::GetFeaturesFromSettings(Settings& settings) {
  // Starts at the job feature, as GetFeatures does for the current settings.
  return GetFeaturesFromSettings(FeatureId(DataModelIds::FE_TLMD_JOB), settings);
}

// The components of this model's references, naming `settings` instead of the current settings.
ListOfFeaturesRef DataModelFeatureServices::GetFeaturesFromSettings(FeatureId const& feature, Settings& settings) {
  // The cached bundle names the current settings, so it cannot be used here and a separate one is
  // built for each call. It is a local and ends with this function, so the returned reference may
  // depend only on what its constructor copied from it. `settings` itself is the caller's and must
  // outlive the returned reference.
  FeatureRefComponents const components(*this, settings, GetFeaturePoliciesRef(), GetCapabilitiesRef(),
                                        GetDefaultSettingsRef());
  return ListOfFeaturesRef(components, FeatureIdWithContext(feature));
}
