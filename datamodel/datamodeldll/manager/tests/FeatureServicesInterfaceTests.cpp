// The feature-services interface is complete: every operation is there with its exact type, the
// test fake implements all of them, and the fake's operations that it does not serve throw.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "../../../attributes/tests/ModelFixture.h"
#include "../../settings/tests/FakeDataModelServices.h"
#include "ValueId.h"

namespace {

// Names an operation by its exact type: compiles only when an overload of that type exists.
template <class Pointer, Pointer>
struct Slot : std::true_type {};

using Observers = DataModelObserverInterfaces;
using Services = FeatureServices;
using ModelServices = DataModelFeatureServices;
using Path = FeatureIdWithContext const&;
using Enforce = FeatureServices::EnforceRequiredFeaturesEnum;
using Participating = DataModelIds::FeaturesParticipatingInFormatEnum;
using Contexts = DataModelIds::IncludeOrExcludeContextsEnum;
using Meaning = DataModelIds::IncludeOrExcludeFeaturesEnum;

// Observers and mass changes.
static_assert(Slot<void (Observers::*)(IObserver&, EventId, unsigned int), &Observers::RegisterObserver>::value);
// The first template argument is the full member-pointer type, so a changed parameter, return type
// or const stops the build here. Unregistering names the settings instance, the path and the kind
// of change, not just the observer.
static_assert(Slot<void (Observers::*)(IObserver&, SettingsInstanceId, SettingIdWithContext const&, FeatureChangeId,
                                       unsigned int),
                   &Observers::UnregisterObserver>::value);
static_assert(Slot<void (Observers::*)(IObserver&, unsigned int), &Observers::RegisterForUpgradeEvent>::value);
static_assert(Slot<void (Observers::*)(), &Observers::EndMassSet>::value);

// Queries and feature references.
static_assert(Slot<bool (Services::*)(Path, bool), &Services::IsFeatureSupported>::value);
// GetFeatures is overloaded, so its bare address would be ambiguous. The type written in front
// selects the form with a feature id here and the form without arguments in the next check.
static_assert(Slot<ListOfFeaturesRef (Services::*)(FeatureId const&), &Services::GetFeatures>::value);
static_assert(Slot<ListOfFeaturesRef (Services::*)(), &Services::GetFeatures>::value);
// The general getter hands over an owned object through a unique_ptr, while the typed getters
// below return their reference objects by value.
static_assert(Slot<std::unique_ptr<FeatureRef> (Services::*)(Path), &Services::GetFeature>::value);
static_assert(Slot<ListOfValuesRef (Services::*)(Path), &Services::GetListOfValues>::value);
static_assert(Slot<BooleanFeatureRef (Services::*)(Path), &Services::GetBooleanFeature>::value);
static_assert(Slot<RangeOfDimensionFeatureRef (Services::*)(Path), &Services::GetRangeOfDimensionFeature>::value);
static_assert(Slot<StringFeatureRef (Services::*)(Path), &Services::GetStringFeature>::value);

// Capability validation and translators.
static_assert(Slot<void (Services::*)(Enforce), &Services::ExecuteCapabilitiesValidationOnCurrentSettings>::value);
static_assert(Slot<void (Services::*)(Enforce), &Services::ExecuteCapabilitiesValidationOnDefaults>::value);
// The filter is passed as a unique_ptr by value, so the caller gives up ownership with the call.
// The other overload takes three enum values and no filter.
static_assert(Slot<std::unique_ptr<AttributeBytesListTranslator> (Services::*)(std::unique_ptr<AttributeFilter>),
                   &Services::GetAttributeBytesListTranslator>::value);
static_assert(Slot<std::unique_ptr<AttributeBytesListTranslator> (Services::*)(Participating, Contexts, Meaning),
                   &Services::GetAttributeBytesListTranslator>::value);
static_assert(Slot<std::unique_ptr<JotfTranslator> (Services::*)(std::unique_ptr<AttributeFilter>),
                   &Services::GetJotfTranslator>::value);
static_assert(Slot<std::unique_ptr<JotfTranslator> (Services::*)(Participating), &Services::GetJotfTranslator>::value);
// The trailing const is part of the type being checked: this query must stay callable on a const
// services object.
static_assert(Slot<std::unique_ptr<FeatureIdWithContext> (Services::*)(Path) const,
                   &Services::GetAppropriateFeatureForDefaults>::value);

// Handlers and services of the data model.
static_assert(Slot<MediaHandler& (Services::*)(), &Services::GetMediaHandlerRef>::value);
// The caller owns the returned object. The CBR and upgrade services below come back as references,
// so no ownership passes with them.
static_assert(Slot<std::unique_ptr<SpecialPagesServices> (Services::*)(SettingsInstanceId),
                   &Services::GetTemporarySpecialPagesServicesForSpecificSettings>::value);
static_assert(Slot<CbrServices& (Services::*)(), &Services::GetCbrServices>::value);
static_assert(Slot<TranslatorUpgradeServices& (Services::*)(), &Services::GetTranslatorUpgradeServicesRef>::value);

// Defaults, transactions and undo.
static_assert(Slot<void (Services::*)(FeatureId, std::vector<FeatureIdWithContext>&),
                   &Services::GetAllContextsForFeature>::value);
static_assert(Slot<bool (Services::*)() const, &Services::CanUndo>::value);
static_assert(Slot<std::unique_ptr<TransactionRef> (Services::*)(), &Services::GetOpenGroupTransactionRef>::value);

// Constraints.
static_assert(Slot<void (Services::*)(Path, ValueId const&, Path, ValueId const&), &Services::AddOptionConstrAlias>::value);
static_assert(Slot<bool (Services::*)(), &Services::AreFeatureRestrictionsActiveForConstraints>::value);
// Together with the checks before and after it, this fixes the set of three operations for
// restrictions: ask whether they are active, set them from a list of paths, and remove them.
static_assert(Slot<void (Services::*)(std::vector<FeatureIdWithContext> const&),
                   &Services::SetFeatureRestrictionsForConstraints>::value);
static_assert(Slot<void (Services::*)(), &Services::RemoveFeatureRestrictionsForConstraints>::value);

// The accessors of the data model's parts.
static_assert(Slot<std::unique_ptr<AttributeBytesListTranslator> (ModelServices::*)(Participating,
                                                                                      DataModelIds::DefaultSettingsEnum),
                   &ModelServices::GetAttributeBytesListTranslatorForDefaultSettings>::value);
// This accessor returns a plain pointer where its neighbours return references, so its type,
// unlike theirs, allows a null result.
static_assert(Slot<IStateInfoManager* (ModelServices::*)(), &ModelServices::GetStateInfoManagerPtr>::value);
// Both forms of GetCapabilitiesRef are checked, because the const of the object decides which one
// a call gets: a modifiable manager here, a read-only one in the next check.
static_assert(Slot<CapabilitiesManager& (ModelServices::*)(), &ModelServices::GetCapabilitiesRef>::value);
static_assert(Slot<CapabilitiesManager const& (ModelServices::*)() const, &ModelServices::GetCapabilitiesRef>::value);
static_assert(Slot<DefaultSettings const& (ModelServices::*)() const, &ModelServices::GetDefaultSettingsRef>::value);
static_assert(Slot<Settings& (ModelServices::*)(), &ModelServices::GetCurrentSettingsRef>::value);
static_assert(Slot<StatusFeatureManager& (ModelServices::*)(), &ModelServices::GetStatusFeatureManager>::value);
static_assert(Slot<SupportedFeatureNotificationManager& (ModelServices::*)(),
                   &ModelServices::GetSupportedFeatureNotificationManager>::value);
static_assert(Slot<UpgradeServices const& (ModelServices::*)() const, &ModelServices::GetUpgradeServicesRef>::value);
static_assert(Slot<RequiredFeatureHandler& (ModelServices::*)(), &ModelServices::GetRequiredFeatureHandler>::value);
// Unlike the two validation calls of FeatureServices, this one is told which settings to validate
// and in which validator mode.
static_assert(Slot<void (ModelServices::*)(Settings&, SettingsValidator::SettingsValidatorModeEnum, Enforce),
                   &ModelServices::ExecuteCapabilitiesValidationOnSettings>::value);
static_assert(Slot<FeatureContextTracker& (ModelServices::*)(), &ModelServices::GetFeatureContextTrackerRef>::value);

// The const forms of the upgrade-services accessors do not hide the non-const ones.
static_assert(std::is_same_v<decltype(std::declval<ModelServices&>().GetUpgradeServicesRef()), UpgradeServices&>);
// In C++ a function declared in a derived class hides base functions of the same name. These two
// checks therefore write the call as a caller would, instead of taking an address, and look at the
// type that comes back. The class is abstract and cannot be created, but declval inside decltype
// needs no object.
static_assert(std::is_same_v<decltype(std::declval<ModelServices const&>().GetTranslatorUpgradeServicesRef()),
                             TranslatorUpgradeServices const&>);

// Callers pass these numbers through to the validation.
static_assert(FeatureServices::ERFE_IGNORE_REQUIRED_FEATURES == 1 && FeatureServices::ERFE_ENFORCE_REQUIRED_FEATURES == 2 &&
              FeatureServices::ERFE_REPORT_REQUIRED_FEATURES == 3);
// Pins the first and the printer value of the enum, so inserting or reordering entries in a way
// that moves either number stops the build.
static_assert(DataModelIds::DEFAULT_SETTINGS_ACTIVE == 0 && DataModelIds::DEFAULT_SETTINGS_PRINTER == 4);

// The interfaces are abstract; the fake implements every operation.
static_assert(std::is_abstract_v<FeatureServices> && std::is_abstract_v<DataModelFeatureServices>);
// A class that leaves a pure virtual function without an override is abstract. An operation added
// to the interface thus fails here until the fake implements it too.
static_assert(!std::is_abstract_v<FakeDataModelServices>);

TEST(FeatureServicesInterfaceTest, FakeThrowsForOperationsItDoesNotServe) {
  // Declared first so that it is destroyed last: the fake and the path below are gone before the
  // fixture is.
  model_fixture::ModelFixture fixture;
  FakeDataModelServices fake;
  // The calls go through the interface, not through the fake's own type. The plain and the const
  // reference refer to the same object but select different overloads, which is why
  // GetUpgradeServicesRef is listed twice.
  DataModelFeatureServices& services = fake;
  DataModelFeatureServices const& constServices = fake;
  // An empty path, which is the job. The calls need some path as an argument, and its content
  // plays no part in what is checked.
  FeatureIdWithContext path;
  struct Case {
    char const* slot;
    // A function without result fits every operation, whatever it returns; the casts to void in
    // the table drop the results on purpose.
    std::function<void()> call;
  };
  // The lambdas capture the local variables by reference and run only in the loop below, while
  // those variables still exist. Filling the table calls no operation yet.
  std::vector<Case> const cases = {
      {"GetFeatures", [&] { (void)services.GetFeatures(); }},
      {"GetBooleanFeature", [&] { (void)services.GetBooleanFeature(path); }},
      {"GetDateTimeFeature", [&] { (void)services.GetDateTimeFeature(path); }},
      {"GetListOfValues", [&] { (void)services.GetListOfValues(path); }},
      {"ExecuteCapabilitiesValidationOnDefaults",
       [&] { services.ExecuteCapabilitiesValidationOnDefaults(FeatureServices::ERFE_ENFORCE_REQUIRED_FEATURES); }},
      {"GetAppropriateFeatureForDefaults", [&] { (void)constServices.GetAppropriateFeatureForDefaults(path); }},
      {"GetMediaHandlerRef", [&] { (void)services.GetMediaHandlerRef(); }},
      {"GetSpecialPagesServices", [&] { (void)services.GetSpecialPagesServices(); }},
      {"GetUpgradeServicesRef", [&] { (void)services.GetUpgradeServicesRef(); }},
      {"GetUpgradeServicesRef const", [&] { (void)constServices.GetUpgradeServicesRef(); }},
      {"AddOptionConstrAlias", [&] { services.AddOptionConstrAlias(path, ValueId(), path, ValueId()); }},
      {"AreFeatureRestrictionsActiveForConstraints",
       [&] { (void)services.AreFeatureRestrictionsActiveForConstraints(); }},
      {"SetFeatureRestrictionsForConstraints", [&] { services.SetFeatureRestrictionsForConstraints({path}); }},
      {"GetStateInfoManagerPtr", [&] { (void)services.GetStateInfoManagerPtr(); }},
      {"GetCapabilitiesRef const", [&] { (void)constServices.GetCapabilitiesRef(); }},
      {"GetCurrentSettingsRef", [&] { (void)services.GetCurrentSettingsRef(); }},
      {"GetRequiredFeatureHandler", [&] { (void)services.GetRequiredFeatureHandler(); }},
      {"GetFeatureContextTrackerRef", [&] { (void)services.GetFeatureContextTrackerRef(); }},
  };
  for (Case const& c : cases) {
    // Passes for std::logic_error and classes derived from it. An operation that returns normally
    // or throws something else fails, and the slot name in the message says which one. The loop
    // then continues with the next case.
    EXPECT_THROW(c.call(), std::logic_error) << c.slot;
  }
}

}  // namespace
