// MediaHandler as a data source: the feature changes and events it observes, the media-type
// dependency flags, and the capabilities and defaults of the media features every data model
// has, whatever the device.
#include "MediaHandler.h"

#include <algorithm>
#include <memory>

#include "Condition.h"
#include "ConditionOptions.h"
#include "ConstrainableFeature.h"
#include "ConstraintMkIIDefinition.h"
#include "ConstraintMkIIOptions.h"
#include "ContextSet.h"
#include "CpssSyntax.h"
#include "DataModelFeatureServices.h"
#include "DataModelObserverInterfaces.h"
#include "DimensionFeatureRef.h"
#include "EventId.h"
#include "FeatureChangeId.h"
#include "FeatureChangeObserverManager.h"
#include "FeatureIdList.h"
#include "FeatureIdWithContext.h"
#include "FeatureServices.h"
#include "HandlerIds.h"
#include "ICapabilitiesIntegrator.h"
#include "IConstraintsIntegratorMkII.h"
#include "ListOfFeaturesRef.h"
#include "OperatingSystem.h"
#include "OptionCapability.h"
#include "OptionFeatureRef.h"
#include "PageSizeDictionaryEntry.h"
#include "ProductStringLoader.h"
#include "SettingsInstanceId.h"
#include "SourceDataIntegratorInterfaces.h"

namespace {

using namespace DataModelIds;
using handler_ids::F;
using handler_ids::V;
using handler_ids::Path;

// Sets the handler up in stages: it registers for changes from two tables, declares capabilities,
// defaults and constraints, and later narrows what it observes to the media types on offer. The
// tables become feature paths only when the registration methods walk them. IntegrateSourceData
// stores the integrator and capability pointers that UpdateCurrentSettings passes on to the
// application, so it has to run first for them to be set. The current-settings registrations
// likewise have to stand before UpdateCurrentSettings, because that method withdraws some of them
// again.
constexpr LONG kAny = 1;  // the wildcard feature: every context
constexpr LONG kMedia = 162, kMediaSize = 164, kSizeOption = 168, kX = 172, kY = 173, kMediaType = 175,
               kMediaCol = 210, kSizeUnits = 238, kCustomWidth = 434, kCustomLength = 435, kCustomUnits = 436,
               kCustomName = 437, kEffectiveCol = 477, kApplicationCol = 478, kHonorOutputSize = 751;
constexpr LONG kMixedSizes = 6732, kLetter = 6430, kA4 = 6436, kHonorFalse = 9686, kAnchorCenter = 7467;
constexpr LONG kCurrent = 23002, kDefault = 23003, kCapabilities = 23004;
// Zero is a marker, not a change: both registration loops test for it and then call the overload
// that takes no FeatureChangeId, so it is never cast to FeatureChangeEnum.
constexpr LONG kValueChanged = 22003, kEvery = 0;
constexpr unsigned int kFeatureSync = 26007, kEventPriority = 26022;
constexpr UINT kMixedSizesText = 31585;
// The feature is created under this number in IntegrateSourceData and looked up by it in
// AddMediaConstraints, so both places have to use the same constant.
constexpr LONG kSizeAdjustedTrimWidth = 2275;


// A feature of the generated dictionary by its name.
FeatureId Named(char16_t const* name) { return FeatureId(CXString(name)); }

// One registration: a path of feature enums ("*/" is the wildcard feature 1), or a feature named.
struct Registration {
  // Cast to SettingsEnum at registration; the rows use kCurrent, kDefault and kCapabilities.
  LONG instance;
  // Outermost feature first, and at least one entry, because TablePath reads the first element
  // without testing for an empty list. Negative entries are allowed and are resolved by Feature.
  std::initializer_list<LONG> path;
  LONG change;  // kEvery: every change of the path
  unsigned int priority;
};

// Negative, so that they cannot collide with the positive feature numbers used in the same rows.
// Feature is what turns them into names, so a path containing one is built with TablePath rather
// than Path.
constexpr LONG kBookletMaking = -1, kBookletTrimWidth = -2, kInstalledOptions = -3, kOutputDeliveryUnit = -4,
               kProductivityPack = -5, kPrintEngine = -6, kInputTray = -7, kInserterUnit = -8;

// Features the tables name that the code knows by name only.
FeatureId Feature(LONG feature) {
  // For example, the row {kInstalledOptions, kProductivityPack} holds -3 and -5, which become the
  // two "installable-" names below, while 210 matches no case and goes to F unchanged.
  switch (feature) {
    case kBookletMaking: return Named(u"booklet-making");
    case kBookletTrimWidth: return Named(u"booklet-trim-width");
    case kInstalledOptions: return Named(u"installable-options-actual-col");
    case kOutputDeliveryUnit: return Named(u"installable-output-delivery-unit-actual");
    case kProductivityPack: return Named(u"installable-productivity-pack-actual");
    case kPrintEngine: return Named(u"installable-print-engine-actual");
    case kInputTray: return Named(u"input-tray");
    case kInserterUnit: return Named(u"installable-inserter-unit-actual");
    // A new negative marker without a case of its own would also end up here and be passed to F as
    // if it were a feature number.
    default: return F(feature);
  }
}

// ---- The constraints every data model has -------------------------------------------------------

constexpr LONG kUnspecified = 5001, kHonorTrue = 9685;

/// "media-col" in every editable context of a predefined set.
ConstrainableFeature MediaColIn(ContextSet const& contexts) {
  return ConstrainableFeature(F(kMediaCol), contexts, SET_INCLUDE);
}

/// The feature compared with "unspecified".
Condition Unspecified(ConstrainableFeature const& feature, tagComparisonEnum comparison, ConditionOptions const& options) {
  return Condition(feature, comparison, V(kUnspecified), options);
}

/// The specified state of "media-col" kept in step between the editable effective collections and
/// the editable media-col parents (the reverse direction preferred at the higher priority); the
/// size option of the editable effective collections but the job's following their media
/// collections; honouring the output size, and the booklet trim width following the size-adjusted
/// default, preferred while the job's effective size is set.
void AddMediaConstraints(IConstraintsIntegratorMkII& constraints) {
  using Options = ConstraintMkIIOptions;
  // Used by the media-col conditions and the size-option comparison. The other conditions take the
  // plain options, except the trim-width relation, which brings its own.
  ConditionOptions const useUnspecified(ConditionOptions::USE_UNSPECIFIED);
  ConditionOptions const plain;
  // Each option set joins an observer priority with the behaviour of the constraint. The
  // synchronising direction uses the normal priority, the preference the high one.
  Options const sync = Options(OBSERVER_PRIORITY_FEATURE_SYNC) | Options(Options::DBE_DISABLE_NOTHING);
  Options const preference = Options(OBSERVER_PRIORITY_FEATURE_SYNC_HIGH) | Options(Options::CT_INTERATTRIBUTE_PREFERENCE);
  Options const keepCapabilities = Options(OBSERVER_PRIORITY_FEATURE_SYNC) |
                                   Options(Options::CRE_PREVENT_CAPABILITY_REMOVAL) |
                                   Options(Options::DBE_DISABLE_NOTHING);
  // The first condition is the one that triggers and the second the one that is to follow, so
  // swapping the arguments reverses the direction of a constraint. The definition is allocated
  // here and handed over in a SharedPtr, so nothing in this function has to delete it.
  auto add = [&constraints](Condition const& first, Condition const& second, Options const& options) {
    constraints.AddConstraintDefinition(
        SharedPtr<ConstraintMkIIDefinition>(new ConstraintMkIIDefinition(first, second, options)));
  };
  ConstrainableFeature const effective = MediaColIn(ContextSet::AnyEditableEffectiveCol());
  ConstrainableFeature const parent = MediaColIn(ContextSet::AnyEditableMediaColParent());
  // Two constraints are needed for each direction, because equality with "unspecified" covers only
  // one state. If the effective collection is unspecified, this one makes the parent unspecified;
  // if it is specified, the NOT_EQUAL_TO pair makes the parent specified. Leaving one out would
  // synchronise only half of the transitions.
  add(Unspecified(effective, EQUAL_TO, useUnspecified), Unspecified(parent, EQUAL_TO, useUnspecified), sync);
  add(Unspecified(effective, NOT_EQUAL_TO, useUnspecified), Unspecified(parent, NOT_EQUAL_TO, useUnspecified), sync);
  // The same pair with the conditions exchanged, so that a change on the parent side reaches the
  // effective collection, here as a preference.
  add(Unspecified(parent, EQUAL_TO, useUnspecified), Unspecified(effective, EQUAL_TO, useUnspecified), preference);
  add(Unspecified(parent, NOT_EQUAL_TO, useUnspecified), Unspecified(effective, NOT_EQUAL_TO, useUnspecified),
      preference);

  // Applies only while "tlmd-driver-pdl" has a value. The second condition compares two features
  // instead of a feature and a constant, so the size options are tied to each other whatever size
  // is chosen.
  add(Unspecified(ConstrainableFeature(Named(u"tlmd-driver-pdl")), NOT_EQUAL_TO, plain),
      Condition(ConstrainableFeature(F(kSizeOption), ContextSet::AnyEditableEffectiveMediaColExceptJob(), SET_INCLUDE),
                EQUAL_TO,
                ConstrainableFeature(F(kSizeOption), ContextSet::AnyEditableMediaColExceptJob(), SET_INCLUDE),
                useUnspecified),
      keepCapabilities);

  // Shared trigger of the two remaining constraints: both take hold when the job's effective size
  // option is something other than unspecified.
  ConstrainableFeature const jobEffectiveSize(F(kSizeOption), ContextSet::JobEffectiveMediaCol(), SET_INCLUDE);
  add(Unspecified(jobEffectiveSize, NOT_EQUAL_TO, plain),
      Condition(ConstrainableFeature(F(kHonorOutputSize)), EQUAL_TO, V(kHonorTrue), plain), preference);
  // Built by name, outermost first: finishings-col, booklet-making, booklet-trim-width.
  FeatureIdWithContext trimWidth(Named(u"finishings-col"));
  trimWidth.PushFeature(Named(u"booklet-making"));
  trimWidth.PushFeature(Named(u"booklet-trim-width"));
  // The right side is the feature created in IntegrateSourceData, not a fixed width. The relation
  // option names the left feature as the one to set, so the booklet trim width follows the default
  // and not the reverse.
  add(Unspecified(jobEffectiveSize, NOT_EQUAL_TO, plain),
      Condition(ConstrainableFeature(trimWidth), EQUAL_TO, ConstrainableFeature(F(kSizeAdjustedTrimWidth)),
                ConditionOptions(ConditionOptions::FEATURE_RELATION_ONLY_SET_LEFT_FEATURE)),
      preference);
}

// Turns a table row into a path: {1, 210, 168} starts at the wildcard, then pushes media-col and
// the size option. The list must not be empty, since its first element is read before the loop.
FeatureIdWithContext TablePath(std::initializer_list<LONG> features) {
  auto it = features.begin();
  FeatureIdWithContext path(Feature(*it));
  for (++it; it != features.end(); ++it) path.PushFeature(Feature(*it));
  return path;
}

// The rows are registered in this order. A path may occur more than once: the size option below
// any media-col is followed for change 22008 at priority 26002 and, separately, for value changes
// at 26003. Rows that start with kAny match every context, the others just the path they spell
// out.
Registration const kIntegrateRegistrations[] = {
    {kCapabilities, {kAny, kMediaCol}, 22007, 26002},
    {kCapabilities, {kAny, kMedia}, 22007, 26002},
    {kCapabilities, {kAny, kSizeOption}, 22007, 26002},
    {kCapabilities, {kAny, kMediaType}, 22007, 26002},
    {kCapabilities, {kAny}, 22012, 26002},
    {kCapabilities, {kAny, kMediaCol, kSizeOption}, 22008, 26002},
    {kCapabilities, {kAny, kMediaCol, kMediaType}, 22008, 26002},
    {kCapabilities, {kAny, kMediaCol, kSizeOption}, kValueChanged, 26003},
    {kCapabilities, {kMediaCol, kMediaSize, kX}, kValueChanged, 26003},
    {kCapabilities, {kMediaCol, kMediaSize, kY}, kValueChanged, 26003},
    {kCapabilities, {kAny, kMediaCol, kMediaType}, kValueChanged, 26003},
    {kCurrent, {kInstalledOptions, kOutputDeliveryUnit}, kEvery, 26002},
    {kCurrent, {kInstalledOptions, kProductivityPack}, kEvery, 26002},
    {kCurrent, {kInstalledOptions, kPrintEngine}, kEvery, 26002},
    {kDefault, {kAny, kMediaCol, kMediaType}, kValueChanged, 26003},
    {kCapabilities, {kBookletMaking, kBookletTrimWidth}, 22007, 26003},
    {kCapabilities, {kEffectiveCol, kMediaCol, kMediaType}, kValueChanged, 26018},
};

// The media-col members whose value changes the handler follows in every context, in order.
constexpr char16_t const* kMediaColMembers[] = {
    u"tlmd-media-size-option", u"media-color",        u"media-type",          u"media-order-count",
    u"media-hole-count",       u"media-weight-metric", u"media-pre-printed",   u"media-recycled",
    u"media-tooth",            u"tlmd-media-sides-coated", u"tlmd-media-coating", u"media-front-coating",
    u"media-back-coating"};

// The current-settings registrations, in order: (path, change, priority).
struct CurrentRegistration {
  // Holds a finished path instead of numbers as in Registration, because many of these features
  // are given by name.
  FeatureIdWithContext path;
  LONG change;
  unsigned int priority;
};

// Builds a fresh list on each call: nine wildcard rows, one for each of the thirteen media-col
// members, and four more rows, 26 in all.
std::vector<CurrentRegistration> CurrentRegistrations() {
  auto any = [](std::initializer_list<FeatureId> features) {
    FeatureIdWithContext path(F(kAny));
    for (FeatureId const& f : features) path.PushFeature(f);
    return path;
  };
  std::vector<CurrentRegistration> rows{
      {any({F(kMediaCol)}), kValueChanged, kFeatureSync},
      {any({F(kMedia)}), kValueChanged, kFeatureSync},
      {any({F(kMediaCol), Named(u"media-key")}), kValueChanged, kFeatureSync},
      {any({Named(u"tlmd-use-media-by-name")}), kValueChanged, kFeatureSync},
      {any({Named(u"tlmd-media-or-media-key-name")}), kValueChanged, kFeatureSync},
      {any({Named(u"tlmd-fit-force-to-page")}), kValueChanged, kFeatureSync},
      {any({F(kMediaCol), F(kMediaSize)}), kValueChanged, kFeatureSync},
      {any({F(kMediaCol), F(kMediaSize), F(kX)}), kValueChanged, kFeatureSync},
      {any({F(kMediaCol), F(kMediaSize), F(kY)}), kValueChanged, kFeatureSync},
  };
  // UpdateCurrentSettings withdraws some of these rows by spelling the same path, change and
  // priority again. A member renamed or given another priority here has to be changed there as
  // well.
  for (char16_t const* member : kMediaColMembers)
    rows.push_back({any({F(kMediaCol), Named(member)}), kValueChanged, kFeatureSync});
  // From here on the paths have no wildcard, apart from which the priority differs: the first two
  // rows use 26018 instead of the synchronisation priority.
  rows.push_back({Path({kApplicationCol, kMediaCol, kSizeOption}), kValueChanged, 26018});
  rows.push_back({TablePath({kMediaCol, kInputTray}), kValueChanged, 26018});
  // Registered for every change, without a FeatureChangeId. UnregisterForCurrentSettingsChanges
  // names the same path and priority to withdraw it.
  rows.push_back({TablePath({kInstalledOptions, kInserterUnit}), kEvery, kFeatureSync});
  rows.push_back({Path({kMediaCol, kSizeUnits}), kValueChanged, kFeatureSync});
  return rows;
}

// Events have neither a path nor a settings instance; all of them are registered at
// kEventPriority.
constexpr LONG kEvents[] = {21028, 21029, 21030, 21031, 21032, 21120, 21121, 21150, 21151, 21152};

// The inserter unit's registration, the one the handler withdraws when the settings phase ends.
FeatureIdWithContext InserterPath() { return TablePath({kInstalledOptions, kInserterUnit}); }

// */media-col/member, value changes in the current settings.
FeatureIdWithContext AnyMediaCol(char16_t const* member) {
  // Has to give the same path as the member rows in CurrentRegistrations, wildcard first, because
  // it is used to withdraw them.
  FeatureIdWithContext path(F(kAny));
  path.PushFeature(F(kMediaCol));
  path.PushFeature(Named(member));
  return path;
}

}  // namespace

// Walks kIntegrateRegistrations and registers the handler once for each row, in table order.
void MediaHandler::RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& interfaces) {
  // Only the address is kept, so the interfaces object has to outlive every later use of this
  // pointer.
  m_pObserverInterfaces = &interfaces;
  IObserver& self = *this;
  for (Registration const& row : kIntegrateRegistrations) {
    SettingsInstanceId const instance(static_cast<SettingsEnum>(row.instance));
    FeatureIdWithContext const path = TablePath(row.path);
    // The installed-option rows take this branch: they want any change of the path, so no
    // FeatureChangeId is passed.
    if (row.change == kEvery)
      interfaces.RegisterObserver(self, instance, path, row.priority);
    else
      interfaces.RegisterObserver(self, instance, path, FeatureChangeId(static_cast<FeatureChangeEnum>(row.change)),
                                  row.priority);
  }
}

// Registers the rows of CurrentRegistrations against the current settings, then the events. All
// rows share one settings instance, which is why they carry none themselves.
void MediaHandler::RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& interfaces) {
  IObserver& self = *this;
  SettingsInstanceId const current(SETTINGS_CURRENT);
  // The returned vector is a temporary, which the range-based loop keeps alive until the last row
  // is done.
  for (CurrentRegistration const& row : CurrentRegistrations()) {
    if (row.change == kEvery)
      interfaces.RegisterObserver(self, current, row.path, row.priority);
    else
      interfaces.RegisterObserver(self, current, row.path,
                                  FeatureChangeId(static_cast<FeatureChangeEnum>(row.change)), row.priority);
  }
  for (LONG event : kEvents) interfaces.RegisterObserver(self, EventId(static_cast<EventEnum>(event)), kEventPriority);
}

// Withdraws just the inserter row; the other current-settings registrations stay. As that row was
// registered without a change, it is withdrawn without one, at the same priority.
void MediaHandler::UnregisterForCurrentSettingsChanges(DataModelObserverInterfaces& interfaces) {
  interfaces.UnregisterObserver(*this, SettingsInstanceId(SETTINGS_CURRENT), InserterPath(), kFeatureSync);
}

// Attaches the handler to the current settings and works out which media attributes depend on the
// media type. For attributes whose triggering types are not offered, it drops the observer
// registered earlier, so their changes no longer reach the handler.
void MediaHandler::UpdateCurrentSettings(FeatureServices& services) {
  m_pServices = &services;
  // The application is optional. The capability and integrator pointers passed here are those
  // stored by IntegrateSourceData.
  if (m_pApplication != nullptr)
    m_pApplication->SetDataModelInterfaces(&services, m_pCapabilities, m_pIntegrator, &m_oDataModelServices);

  std::vector<FeatureIdWithContext> contexts;
  services.GetAllContextsForFeature(F(kMediaType), contexts);
  // Without any context for the media type, the dependency flags keep their values and no observer
  // is withdrawn.
  if (!contexts.empty()) {
    // Only the first context is examined, and its answer serves for all of them. The contexts are
    // parents, so the media type itself still has to be pushed.
    FeatureIdWithContext path(contexts.front());
    path.PushFeature(F(kMediaType));
    std::unique_ptr<OptionCapability const> offered = services.GetOptionFeature(path).GetOptionCapabilities();
    // True if at least one of the listed types is supported. A null capability counts as offering
    // nothing, which clears the four computed flags and withdraws their observers.
    auto anyOffered = [&offered](std::initializer_list<LONG> types) {
      return offered != nullptr && std::any_of(types.begin(), types.end(), [&offered](LONG type) {
               return offered->ValueIsSupported(V(type));
             });
    };
    // Repeats the instance, path, change and priority of the registration, so that it names
    // exactly the one to be removed.
    auto withdraw = [&](char16_t const* member) {
      services.UnregisterObserver(*this, SettingsInstanceId(SETTINGS_CURRENT), AnyMediaCol(member),
                                  FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), kFeatureSync);
    };
    // If 6820 is the only listed type offered, the weight and coating flags become true, while
    // hole count and tooth become false and lose their observers.
    m_bWeightDependsOnMediaType =
        anyOffered({6823, 6807, 6863, 6822, 6851, 6878, 6853, 6854, 6855, 6820, 6859, 6860, 6861});
    if (!m_bWeightDependsOnMediaType) withdraw(u"media-weight-metric");
    m_bHoleCountDependsOnMediaType = anyOffered({6833});
    if (!m_bHoleCountDependsOnMediaType) withdraw(u"media-hole-count");
    // These two do not depend on what is offered, so their observers are left in place.
    m_bPrePrintedDependsOnMediaType = true;
    m_bRecycledDependsOnMediaType = true;
    m_bToothDependsOnMediaType = anyOffered({6864});
    if (!m_bToothDependsOnMediaType) withdraw(u"media-tooth");
    // This list only overlaps with the one for the weight: with 6856 alone, the coating flag is
    // true although the weight flag is false.
    m_bCoatingDependsOnMediaType = anyOffered({6856, 6857, 6820, 6859, 6860, 6861});
    if (!m_bCoatingDependsOnMediaType) withdraw(u"media-front-coating");
  }

  // Runs whether or not a media type context was found. The output-size feature is in neither
  // registration table, so its value changes are requested here through the observer manager.
  FeatureChangeObserverManager::SharedPath const honor(new FeatureIdWithContext(F(kHonorOutputSize)));
  m_oDataModelServices.GetFeatureChangeObserverManagerRef().AddNotification(SettingsInstanceId(SETTINGS_CURRENT), honor,
                                                                           FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED));
}

// Declares features and their values first, then defaults, and the constraints last, so that the
// constraints refer to features already declared.
void MediaHandler::IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) {
  // Neither object is owned; both pointers have to remain valid until UpdateCurrentSettings has
  // passed them on.
  m_pIntegrator = &integrator;
  m_pCapabilities = &integrator.GetCapabilitiesIntegrator();
  ICapabilitiesIntegrator& caps = *m_pCapabilities;

  // Ties the name to the number kSizeAdjustedTrimWidth. It has to come before AddMediaConstraints,
  // which refers to the feature by that number alone.
  caps.GetOrCreateFeature(CXString(u"tlmd-priv-size-adjusted-default-booklet-trim-width"),
                          static_cast<tagFeatureEnum>(kSizeAdjustedTrimWidth), AttributeValue::AVTE_DIMENSION,
                          static_cast<RequiredEnum>(23), static_cast<MutabilityEnum>(11),
                          static_cast<CodeDrivenEnum>(52), static_cast<SaveInDevModeEnum>(62),
                          static_cast<LoadDevModeEnum>(72), static_cast<SavedSettingsSupportEnum>(82),
                          static_cast<LoadSettingsSupportEnum>(92), static_cast<SaveDefaultsSupportEnum>(142),
                          static_cast<LoadDefaultsSupportEnum>(152), static_cast<DriverDefaultsSupportEnum>(172),
                          static_cast<StockListParticipateEnum>(181), static_cast<ValidateCapabilitiesEnum>(192),
                          static_cast<ParentFeatureEnum>(131), static_cast<ManagedParentEnum>(211),
                          static_cast<DefaultNameEnum>(221), CpssSyntax(CpssSyntax::ECPSS_INVALID), FeatureIdList(),
                          DM_MODE_DOCUMENT, nullptr);

  FeatureIdWithContext const jobSizeOption = Path({kMediaCol, kSizeOption});
  std::vector<ValueId> sizes;
  // Without an application the list starts out empty and ends up holding mixed sizes only.
  if (m_pApplication != nullptr)
    for (PageSize const& size : m_pApplication->GetPageSizes(PSTE_USER_CUSTOM)) sizes.push_back(size.GetValueId());
  // Added in every case, so the list is never empty: three user custom sizes give four supported
  // values.
  sizes.push_back(V(kMixedSizes));
  caps.SetSupportedValues(jobSizeOption, sizes, true);
  caps.ChangeValueDisplayString(V(kMixedSizes), m_oStrings.LoadStringW(kMixedSizesText));

  FeatureId const anchor = Named(u"tlmd-anchor-point");
  // The empty path stands for the top level, so these features belong to no collection.
  caps.AddSupportedFeatures(FeatureIdWithContext(),
                            {F(kCustomWidth), F(kCustomLength), F(kCustomUnits), F(kCustomName), F(kApplicationCol),
                             Named(u"tlmd-last-ui-app-media-size-option"), F(kHonorOutputSize), F(kMediaCol), anchor},
                            true);
  caps.AddSupportedFeatures(Path({kMediaCol}), {F(kSizeUnits)}, true);
  // The application's own collection is declared separately from the job's media-col, level by
  // level: media-col, its members, and the width and length below the media size.
  caps.AddSupportedFeatures(Path({kApplicationCol, kMediaCol}), {F(kMediaSize), F(kSizeOption), F(kSizeUnits)}, false);
  caps.AddSupportedFeatures(Path({kApplicationCol, kMediaCol, kMediaSize}), {F(kX), F(kY)}, false);
  caps.AddSupportedFeatures(Path({kApplicationCol}), {F(kMediaCol)}, true);
  caps.SetUserDefinableFeatures(Path({kApplicationCol, kMediaCol}), {F(kSizeOption)}, false);
  caps.SetRequiredFeatures(Path({kApplicationCol, kMediaCol}), {F(kSizeOption), F(kSizeUnits)}, false);
  caps.SetRequiredFeatures(Path({kEffectiveCol, kMediaCol}), {F(kSizeOption), F(kSizeUnits)}, true);
  caps.SetRequiredFeatures(Path({kMediaCol}), {anchor}, true);

  // One list for both unit features, so the custom size and the media-col offer the same units.
  std::vector<ValueId> const units{V(7492), V(7491)};
  caps.SetSupportedValues(Path({kCustomUnits}), units, true);
  caps.SetSupportedValues(Path({kMediaCol, kSizeUnits}), units, true);
  // Has to contain kAnchorCenter (7467), which IntegrateDefaultSize sets as the default.
  caps.SetSupportedValues(FeatureIdWithContext(anchor),
                          {V(7460), V(7462), V(7463), V(7465), V(7467), V(7466), V(7461), V(7464), V(7468)}, true);
  caps.SetSupportedValues(Path({kHonorOutputSize}), {V(9685), V(kHonorFalse)}, true);
  caps.SetIntegerRange(Path({kCustomName}), 1, 31);

  // The guard belongs to the callee, which uses m_pApplication without testing it. Without an
  // application, the defaults for the anchor point and the output size are not set either.
  if (m_pApplication != nullptr) IntegrateDefaultSize(integrator);  // from the application's sizes
  AddMediaConstraints(integrator.GetConstraintsIntegrator());
}

// Needs a non-null m_pApplication, which IntegrateSourceData checks. It picks one size and writes
// it as option, width and length to the effective, application and job collections, so that all
// three start out in agreement.
void MediaHandler::IntegrateDefaultSize(SourceDataIntegratorInterfaces& integrator) {
  FeatureIdWithContext const jobSizeOption = Path({kMediaCol, kSizeOption});
  FeatureId const anchor = Named(u"tlmd-anchor-point");
  // The operating system's paper convention decides: 6430 where English sizes are used, otherwise
  // 6436.
  ValueId const size = V(OperatingSystem().UseEnglishPaperSizes() ? kLetter : kA4);
  // Width and length come from the entry of the same size, so the dimensions cannot contradict the
  // option written beside them.
  PageSize const entry = m_pApplication->GetPageSize(size);
  ListOfFeaturesRef defaults = integrator.GetDefaultSettings();
  defaults.GetOptionFeature(Path({kHonorOutputSize})).SetValue(V(kHonorFalse), true, false);
  defaults.GetOptionFeature(FeatureIdWithContext(anchor)).SetValue(V(kAnchorCenter), true, false);
  // Both collections get the same three values. Setting only one would let the application's and
  // the effective size differ from the start.
  for (LONG collection : {kEffectiveCol, kApplicationCol}) {
    defaults.GetOptionFeature(Path({collection, kMediaCol, kSizeOption})).SetValue(size, true, false);
    defaults.GetDimensionFeature(Path({collection, kMediaCol, kMediaSize, kX})).SetValue(entry.GetWidth());
    defaults.GetDimensionFeature(Path({collection, kMediaCol, kMediaSize, kY})).SetValue(entry.GetLength());
  }
  // The job's own media-col gets its size through the supplemental defaults, not through the
  // ordinary defaults used above.
  ListOfFeaturesRef supplemental = integrator.GetSupplementalDefaultSettings();
  supplemental.GetOptionFeature(jobSizeOption).SetValue(size, true, false);
  supplemental.GetDimensionFeature(Path({kMediaCol, kMediaSize, kX})).SetValue(entry.GetWidth());
  supplemental.GetDimensionFeature(Path({kMediaCol, kMediaSize, kY})).SetValue(entry.GetLength());
}
