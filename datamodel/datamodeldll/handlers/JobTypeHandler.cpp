// JobTypeHandler: the job types a device offers, the fix-up of hold times that do not lie within
// the next 24 hours, and the upgrade of the private delay times of older drivers.
#include "JobTypeHandler.h"

#include <vector>

#include "BooleanFeatureRef.h"
#include "Condition.h"
#include "ConditionOptions.h"
#include "ConstrainableFeature.h"
#include "ConstraintMkIIDefinition.h"
#include "ConstraintMkIIOptions.h"
#include "DataModelObserverInterfaces.h"
#include "DateTimeFeatureRef.h"
#include "FeatureChangeNotification.h"
#include "FeatureServices.h"
#include "HandlerIds.h"
#include "ICapabilitiesIntegrator.h"
#include "IConstraintsIntegratorMkII.h"
#include "ListOfFeaturesRef.h"
#include "MassSetScope.h"
#include "NotificationBundle.h"
#include "OptionFeatureRef.h"
#include "OptionValue.h"
#include "RegistrationSuspension.h"
#include "SingleValueCondition.h"
#include "SourceDataIntegratorInterfaces.h"
#include "StringFeatureRef.h"
#include "TalmoUtilities.h"
#include "UtcTime.h"
#include "tlmwin/system.h"
#include "tlmwin/text.h"

namespace {

using namespace DataModelIds;
using handler_ids::F;
using handler_ids::Path;
using handler_ids::V;

// The features and values the handler works with.
constexpr LONG kJobType = 36, kSecureSavedJob = 38, kPrintHour = 39, kPrintMinute = 40, kPrintAmPm = 41,
               kSaveLocation = 66, kJobHoldUntil = 153, kJobSaveDisposition = 202, kSaveInfo = 203, kFormSave = 204,
               kFaxOutCol = 332, kLanfaxSend = 341, kFaxHour = 342, kFaxMinute = 343, kFaxAmPm = 344,
               kPrintWithSavedJobs = 636, kJobPassword = 638, kProofPrint = 642, kHoldUntilTime = 827,
               kMailboxNumber = 839;
// kUnspecified serves twice: as the value of a hold time that is not given, and as the AM/PM
// marker when that feature cannot be read. HourOfDay then matches neither kPm nor kAm and leaves
// the hour as it is.
constexpr LONG kUnspecified = 5001, kPm = 8001, kAm = 8000, kIndefinite = 7090, kPersonalRelease = 7092, kLanfaxSendAt = 8231;
constexpr LONG kNormalPrint = 7890, kSecurePrint = 7891, kDelayedPrint = 7893, kFax = 7894, kSave = 7895,
               kPersonalPrint = 7897, kPersonalSavedPrint = 7898, kProofPrintType = 7899, kSavedPrint = 7900,
               kPrintWith = 7901, kHoldJob = 7902, kCreateBackgroundForm = 7903;
// Shared by registering and unregistering of the value changes, which must name the same priority
// for the one to undo the other.
constexpr unsigned int kPriorityFeatureSync = 26007;
constexpr unsigned int kPrioritySecondHoldTimeCheck = 26017;

// What one bundle changed in one settings instance.
enum ChangeFlags : unsigned int {
  // The values are separate bits, so one number can hold several changes: 5 means that a private
  // print time and the print hold time changed in the same bundle.
  kPrintDelayChanged = 1,
  kFaxDelayChanged = 2,
  kPrintHoldTimeChanged = 4,
  kFaxHoldTimeChanged = 8,
};

// The print and the fax hold time have the same feature id and differ in their path alone. Code
// that tells them apart must compare the whole path, as ProcessNotification does.
FeatureIdWithContext PrintHoldTime() { return Path({kHoldUntilTime}); }
FeatureIdWithContext FaxHoldTime() { return Path({kFaxOutCol, kHoldUntilTime}); }

// The callers treat an instance that is not the defaults as the current settings.
bool IsDefaults(SettingsInstanceId settings) { return settings.GetSettingsEnum() == SETTINGS_DEFAULT; }

/// An hour or minute of an old DEVMODE or stored settings: a whole decimal number that fits,
/// else 0. The text comes from outside and is never trusted to be a number.
LONG TimeFieldValue(CXString text) {
  text.TrimLeft();
  text.TrimRight();
  WCHAR const* cursor = text;
  int remaining = text.GetLength();
  int value = 0;
  // Characters left over after the number count as a failure too: "12x" gives 0, not 12.
  if (!TalmoUtilities::WalkBufferToParseWholeDecimalNumber(cursor, remaining, TalmoUtilities::NegativeNumAllowed,
                                                           value) ||
      remaining != 0)
    return 0;
  return value;
}

/// The job-level feature compared with a value id (5001 for "unspecified").
Condition Compare(LONG feature, tagComparisonEnum comparison, LONG value) {
  // The unique_ptr hands the new ValueId over to the OptionValue, so nothing here has to free it.
  return Condition(SingleValueCondition(ConstrainableFeature(F(feature)), comparison,
                                        OptionValue(std::make_unique<ValueId>(static_cast<tagValueEnum>(value))),
                                        ConditionOptions()));
}

/// The job type "delayed-print" exactly when a hold time is given; no control is disabled for it.
void AddDelayedPrintConstraints(IConstraintsIntegratorMkII& constraints) {
  ConstraintMkIIOptions const options(ConstraintMkIIOptions::DBE_DISABLE_NOTHING);
  auto add = [&](Condition const& first, Condition const& second) {
    constraints.AddConstraintDefinition(
        SharedPtr<ConstraintMkIIDefinition>(new ConstraintMkIIDefinition(first, second, options)));
  };
  // Both pairs are needed. This one ties a missing hold time to the other job types, the next one
  // ties a given hold time to delayed print; with one alone, the two features would be linked in
  // one direction only.
  add(Compare(kHoldUntilTime, EQUAL_TO, kUnspecified), Compare(kJobType, NOT_EQUAL_TO, kDelayedPrint));
  add(Compare(kHoldUntilTime, NOT_EQUAL_TO, kUnspecified), Compare(kJobType, EQUAL_TO, kDelayedPrint));
}

/// Whether the user's clock shows 24 hours; a failed query counts as 12 hours.
bool UsesTwentyFourHourClock() {
  // LOCALE_ITIME answers "1" for a 24-hour clock and "0" for a 12-hour one, so the buffer has room
  // for the digit and its terminating null.
  WCHAR answer[3] = {};
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ITIME, answer, 3) == 0) return false;
  return _wtoi(answer) == 1;
}

/// The hour of a 12-hour clock's hour and AM/PM on a 24-hour day: 12 AM is midnight, 12 PM noon.
LONG HourOfDay(LONG hour, LONG amPm) {
  // 3 PM becomes 15 and 12 PM stays 12; 12 AM becomes 0 and 7 AM stays 7. With a marker that is
  // neither, the hour comes back unchanged.
  if (amPm == kPm && hour < 12) hour += 12;
  if (amPm == kAm && hour == 12) hour = 0;
  return hour;
}

}  // namespace

// Nothing is unregistered here, so the handler has to live as long as the data model may still
// notify it.
JobTypeHandler::~JobTypeHandler() = default;

// ---- Population ---------------------------------------------------------------------------------

void JobTypeHandler::RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& interfaces) {
  // Stored first, because both registration functions below return at once while this pointer is
  // null.
  m_pObserverInterfaces = &interfaces;
  RegisterForUpgradeChanges(SettingsInstanceId(SETTINGS_DEFAULT));
  RegisterForValueChanges(SettingsInstanceId(SETTINGS_DEFAULT));
}

// Adds to what was registered for the defaults during population; nothing here takes those
// registrations away.
void JobTypeHandler::RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& interfaces) {
  m_pObserverInterfaces = &interfaces;
  SettingsInstanceId current(SETTINGS_CURRENT);
  RegisterForUpgradeChanges(current);
  RegisterForValueChanges(current);
  // A second look at the job's hold time after the other observers of the change.
  interfaces.RegisterObserver(*this, current, PrintHoldTime(), FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED),
                              kPrioritySecondHoldTimeCheck);
}

void JobTypeHandler::SaveSourceDataIntegratorInterfacesReferenceForUpgradeHandling(
    SourceDataIntegratorInterfaces& integrator) {
  // Kept without ownership. ProcessSettings reaches the default settings through it and skips
  // their changes while it is null; AddJobType also needs it to set the default job type, so this
  // call has to come before IntegrateSourceData.
  m_pIntegratorInterfaces = &integrator;
}

void JobTypeHandler::SaveFeatureServicesReferenceForUpgradeHandling(FeatureServices& services) {
  // Kept without ownership. While it is null, ProcessSettings drops the changes of the current
  // settings.
  m_pServices = &services;
}

void JobTypeHandler::IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) {
  ICapabilitiesIntegrator& capabilities = integrator.GetCapabilitiesIntegrator();
  AddJobType(capabilities);
  // A mailbox number below the save info is what decides on secure saved jobs. The feature is then
  // both declared and switched on in the defaults; without the mailbox number neither happens.
  if (capabilities.IsFeatureSupported(Path({kJobSaveDisposition, kSaveInfo, kMailboxNumber}), true, true)) {
    capabilities.AddSupportedFeature(FeatureIdWithContext(), F(kSecureSavedJob), true);
    integrator.GetDefaultSettings().GetBooleanFeature(F(kSecureSavedJob)).SetValue(true);
  }
  AddDelayedPrintConstraints(integrator.GetConstraintsIntegrator());
}

// Collects the job types from the features that the device supports and publishes them in one call
// at the end. Normal print comes first and needs no support, so the list is not empty and the
// default set below is one of its values.
void JobTypeHandler::AddJobType(ICapabilitiesIntegrator& capabilities) {
  // The list is a path from the outermost feature inwards: {kJobSaveDisposition, kSaveInfo} asks
  // for the save info inside the save disposition, not for two features.
  auto supported = [&capabilities](std::initializer_list<LONG> path) {
    return capabilities.IsFeatureSupported(Path(path), true, true);
  };
  capabilities.AddSupportedFeature(FeatureIdWithContext(), F(kJobType), true);
  std::vector<ValueId> types{V(kNormalPrint)};
  if (supported({kJobPassword})) types.push_back(V(kSecurePrint));
  if (supported({kProofPrint})) types.push_back(V(kProofPrintType));
  if (supported({kHoldUntilTime})) types.push_back(V(kDelayedPrint));
  if (supported({kFaxOutCol})) types.push_back(V(kFax));
  // Exactly one save type is offered when the device can save jobs. The mailbox number is tested
  // before the location, so a device with both gets kSave and not kSavedPrint as well.
  if (supported({kJobSaveDisposition})) {
    if (supported({kJobSaveDisposition, kSaveInfo, kMailboxNumber}))
      types.push_back(V(kSave));
    else if (supported({kJobSaveDisposition, kSaveInfo, kSaveLocation}))
      types.push_back(V(kSavedPrint));
    else
      types.push_back(V(kPersonalSavedPrint));
  }
  // Supporting the feature is not enough here, its values decide. Personal release wins over
  // indefinite: a device with both gets kPersonalPrint alone, and one with neither gets no type
  // from this block.
  if (supported({kJobHoldUntil})) {
    std::vector<ValueId> holds;
    capabilities.GetSupportedValues(Path({kJobHoldUntil}), holds);
    auto has = [&holds](LONG value) {
      for (ValueId const& hold : holds)
        if (hold.GetValueEnum() == value) return true;
      return false;
    };
    if (has(kPersonalRelease))
      types.push_back(V(kPersonalPrint));
    else if (has(kIndefinite))
      types.push_back(V(kHoldJob));
  }
  if (supported({kPrintWithSavedJobs})) types.push_back(V(kPrintWith));
  if (supported({kFormSave})) types.push_back(V(kCreateBackgroundForm));
  // Replaces nothing piecemeal: the list must be complete by now, so a new job type has to be
  // pushed above this line.
  capabilities.SetSupportedValues(Path({kJobType}), types, false);
  if (m_pIntegratorInterfaces)
    m_pIntegratorInterfaces->GetDefaultSettings().GetOptionFeature(F(kJobType)).SetValue(V(kNormalPrint), true, false);
}

// ---- Registrations ------------------------------------------------------------------------------

void JobTypeHandler::RegisterForUpgradeChanges(SettingsInstanceId settings) {
  // Without the observer interfaces there is nowhere to register, so the call has no effect.
  if (!m_pObserverInterfaces) return;
  // ProcessNotification has a case for the feature at the end of each of these paths. A path added
  // here needs one there too, or its change is ignored.
  FeatureIdWithContext const paths[] = {
      Path({kPrintHour}),          Path({kPrintMinute}),          Path({kPrintAmPm}),
      Path({kFaxOutCol, kLanfaxSend}), Path({kFaxOutCol, kFaxHour}), Path({kFaxOutCol, kFaxMinute}),
      Path({kFaxOutCol, kFaxAmPm}),
  };
  for (FeatureIdWithContext const& path : paths)
    m_pObserverInterfaces->RegisterUpgradeObserver(*this, settings, path, kPriorityFeatureSync);
}

RegistrationSuspension JobTypeHandler::SuspendValueChanges(SettingsInstanceId settings) {
  // The callback registers again when called with true and unregisters when called with false. It
  // captures the instance by value because it is used after this function has returned. The caller
  // must keep the result in a named variable; a discarded one would end the suspension at once.
  return RegistrationSuspension(RegisteredForValueChanges(settings), [this, settings](bool registering) {
    registering ? RegisterForValueChanges(settings) : UnregisterForValueChanges(settings);
  });
}

// Returns a reference, so that the functions below can set the flag through it. Each instance has
// its own flag, and suspending the defaults leaves the state of the current settings alone.
bool& JobTypeHandler::RegisteredForValueChanges(SettingsInstanceId settings) {
  return IsDefaults(settings) ? m_bValueChangesOfDefaults : m_bValueChangesOfCurrent;
}

// The flag is set after the registrations are made; on the early return it keeps its value, so it
// does not claim registrations that were not made.
void JobTypeHandler::RegisterForValueChanges(SettingsInstanceId settings) {
  if (!m_pObserverInterfaces) return;
  for (FeatureIdWithContext const& path : {PrintHoldTime(), FaxHoldTime()})
    m_pObserverInterfaces->RegisterObserver(*this, settings, path, FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED),
                                            kPriorityFeatureSync);
  RegisteredForValueChanges(settings) = true;
}

// Mirrors RegisterForValueChanges: paths, change id and priority have to stay the same in both
// when one of them is edited.
void JobTypeHandler::UnregisterForValueChanges(SettingsInstanceId settings) {
  if (!m_pObserverInterfaces) return;
  for (FeatureIdWithContext const& path : {PrintHoldTime(), FaxHoldTime()})
    m_pObserverInterfaces->UnregisterObserver(*this, settings, path, FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED),
                                              kPriorityFeatureSync);
  RegisteredForValueChanges(settings) = false;
}

// ---- Notifications ------------------------------------------------------------------------------

void JobTypeHandler::ProcessNotification(INotification const& notification, unsigned int) {
  // Changes are taken from bundles only; a notification of another type is ignored.
  auto const* bundle = dynamic_cast<NotificationBundle const*>(&notification);
  if (!bundle) return;
  // The loop below only gathers flags and changes no setting. Hour, minute and AM/PM arriving in
  // one bundle thus lead to a single upgrade, made when the whole bundle has been read.
  unsigned int current = 0, defaults = 0;
  for (NotificationBundleIterator it = bundle->GetIterator(); it.MoreNotifications();) {
    auto const* change = dynamic_cast<FeatureChangeNotification const*>(&it.GetNext());
    // GetNext has already moved the iterator on, so skipping an entry cannot stall the loop.
    if (!change) continue;
    auto const* path = dynamic_cast<FeatureIdWithContext const*>(&change->GetSettingIdWithContext());
    if (!path) continue;
    // A change of an instance other than the current settings is counted for the defaults.
    unsigned int& flags = change->GetSettingsInstanceId().GetSettingsEnum() == SETTINGS_CURRENT ? current : defaults;
    switch (path->GetFeatureId().GetFeatureEnum()) {
      case kPrintHour:
      case kPrintMinute:
      case kPrintAmPm:
        flags |= kPrintDelayChanged;
        break;
      case kLanfaxSend:
      case kFaxHour:
      case kFaxMinute:
      case kFaxAmPm:
        flags |= kFaxDelayChanged;
        break;
      case kHoldUntilTime:
        // Both hold times arrive with this id. The job-level path means print; another path is
        // taken as the one inside the fax column.
        flags |= *path == PrintHoldTime() ? kPrintHoldTimeChanged : kFaxHoldTimeChanged;
        break;
      default:
        break;
    }
  }
  // The hold times first, in both instances; then the private times whose hold time did not change.
  SettingsInstanceId const currentSettings(SETTINGS_CURRENT), defaultSettings(SETTINGS_DEFAULT);
  ProcessSettings(currentSettings, current & (kPrintHoldTimeChanged | kFaxHoldTimeChanged));
  ProcessSettings(defaultSettings, defaults & (kPrintHoldTimeChanged | kFaxHoldTimeChanged));
  // A hold time that came in the same bundle wins over the private times, which would otherwise
  // overwrite it. Print and fax are judged apart: flags 5 (print time and print hold time) give 0,
  // while 9 (print time and fax hold time) gives 1, so the print upgrade still runs.
  auto upgrades = [](unsigned int flags) {
    unsigned int out = 0;
    if ((flags & kPrintDelayChanged) && !(flags & kPrintHoldTimeChanged)) out |= kPrintDelayChanged;
    if ((flags & kFaxDelayChanged) && !(flags & kFaxHoldTimeChanged)) out |= kFaxDelayChanged;
    return out;
  };
  ProcessSettings(currentSettings, upgrades(current));
  ProcessSettings(defaultSettings, upgrades(defaults));
}

// Runs the steps the flags name on one instance: the current settings inside a mass set of the
// feature services, the defaults as they are.
void JobTypeHandler::ProcessSettings(SettingsInstanceId settings, unsigned int flags) {
  // Keeps a bundle without relevant changes from opening an empty mass set.
  if (!flags) return;
  // Takes the feature list by value, which gives the steps the named, changeable object that their
  // reference parameters require.
  auto run = [&](ListOfFeaturesRef features) {
    if (flags & kPrintHoldTimeChanged) ValidateDelayPrintCPSSFeature(settings, features);
    if (flags & kFaxHoldTimeChanged) ValidateDelayFaxCpssFeature(settings, features);
    if (flags & kPrintDelayChanged) UpgradeCpssDelayPrintFeaturesWithDeprecatedPrivateFeatures(settings, features);
    if (flags & kFaxDelayChanged) UpgradeCpssDelayFaxFeaturesWithDeprecatedPrivateFeatures(settings, features);
  };
  if (IsDefaults(settings)) {
    // The defaults can be reached only through the integrator; without it their changes are
    // dropped.
    if (m_pIntegratorInterfaces) run(m_pIntegratorInterfaces->GetDefaultSettings());
    return;
  }
  if (!m_pServices) return;
  // Must stay a named variable ahead of the call, so that the scope is open until the last step
  // has written its values.
  MassSetScope mass(*m_pServices);
  run(m_pServices->GetFeatures());
}

// ---- Hold times ---------------------------------------------------------------------------------

void JobTypeHandler::ValidateDelayPrintCPSSFeature(SettingsInstanceId settings, ListOfFeaturesRef& features) {
  // The handler's own write must not come back to it; the registration returns however this ends.
  RegistrationSuspension suspended = SuspendValueChanges(settings);
  DateTimeFeatureRef holdTime = features.GetDateTimeFeature(PrintHoldTime());
  FixUpDelayPrintCPSSFeature(settings, holdTime);
}

// The same check as for print, on the hold time inside the fax column; both share
// FixUpDelayPrintCPSSFeature.
void JobTypeHandler::ValidateDelayFaxCpssFeature(SettingsInstanceId settings, ListOfFeaturesRef& features) {
  RegistrationSuspension suspended = SuspendValueChanges(settings);
  DateTimeFeatureRef holdTime = features.GetDateTimeFeature(FaxHoldTime());
  FixUpDelayPrintCPSSFeature(settings, holdTime);
}

// Serves print and fax alike, in spite of its name; the caller chooses the feature and has to
// suspend the value changes before, as this function may write.
void JobTypeHandler::FixUpDelayPrintCPSSFeature(SettingsInstanceId settings, DateTimeFeatureRef& holdTime) {
  UtcTime time;
  bool read = IsDefaults(settings) ? holdTime.GetDefaultValue(time, FeatureRef::UFAE_IGNORE_UNSUPPORTED)
                                   : holdTime.GetValue(time, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
  // Written back only if the value could be read and the time check returns true. Otherwise the
  // setting stays untouched and no further change is raised.
  if (read && time.EnsureTimeIsWithinOneDayAfterCurrentTime()) holdTime.SetValue(time);
}

// ---- Private delay times of older drivers -------------------------------------------------------

void JobTypeHandler::SetCppsValueFromDriverPrivateTimeValues(SettingsInstanceId settings, StringFeatureRef& hourText,
                                                             StringFeatureRef& minuteText, OptionFeatureRef& amPm,
                                                             DateTimeFeatureRef& holdTime) {
  // The defaults are read with GetDefaultValue and the current settings with GetValue, here and in
  // the other functions that read a feature of either instance.
  bool defaults = IsDefaults(settings);
  CXString hourRead, minuteRead;
  ValueId amPmRead;
  auto readText = [defaults](StringFeatureRef& feature, CXString& text) {
    bool ok = defaults ? feature.GetDefaultValue(text, FeatureRef::UFAE_IGNORE_UNSUPPORTED)
                       : feature.GetValue(text, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
    // Clears what a failed read may have left in the text, so that it cannot pass for an hour or a
    // minute.
    if (!ok) text = CXString();
  };
  readText(hourText, hourRead);
  readText(minuteText, minuteRead);
  bool amPmOk = defaults ? amPm.GetDefaultValue(amPmRead, FeatureRef::UFAE_IGNORE_UNSUPPORTED)
                         : amPm.GetValue(amPmRead, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
  LONG marker = amPmOk ? amPmRead.GetValueEnum() : kUnspecified;

  LONG hour = TimeFieldValue(hourRead);
  LONG minute = TimeFieldValue(minuteRead);
  // The AM/PM marker counts only on a 12-hour clock; on a 24-hour clock the hour is taken as it
  // was read.
  if (!UsesTwentyFourHourClock()) {
    hour = HourOfDay(hour, marker);
    if (hour < 0 || hour > 23) hour = 0;
  }

  // Replaces the time of day and keeps the date of the new UtcTime. On a 12-hour clock, "3" and
  // "45" with PM give 15:45:00. The fields are read and written in the current time zone, because
  // the old features hold the user's local time.
  UtcTime time;
  std::tm local = time.GetTimeInCurrentTimeZone();
  local.tm_hour = static_cast<int>(hour);
  local.tm_min = static_cast<int>(minute);
  local.tm_sec = 0;
  time.SetWithTmStructInCurrentTimeZone(local);
  // The result is not needed here: the hold time is written in either case, unlike in
  // FixUpDelayPrintCPSSFeature.
  time.EnsureTimeIsWithinOneDayAfterCurrentTime();
  holdTime.SetValue(time);
}

void JobTypeHandler::UpgradeCpssDelayPrintFeaturesWithDeprecatedPrivateFeatures(SettingsInstanceId settings,
                                                                                 ListOfFeaturesRef& features) {
  // Covers both writes below, the new hold time and its possible removal, until the function
  // returns.
  RegistrationSuspension suspended = SuspendValueChanges(settings);
  StringFeatureRef hour = features.GetStringFeature(F(kPrintHour));
  StringFeatureRef minute = features.GetStringFeature(F(kPrintMinute));
  OptionFeatureRef amPm = features.GetOptionFeature(F(kPrintAmPm));
  DateTimeFeatureRef holdTime = features.GetDateTimeFeature(PrintHoldTime());
  SetCppsValueFromDriverPrivateTimeValues(settings, hour, minute, amPm, holdTime);
  // The hold time counts only for delayed printing; a job type that cannot be read keeps it.
  OptionFeatureRef jobType = features.GetOptionFeature(F(kJobType));
  ValueId type;
  bool read = IsDefaults(settings) ? jobType.GetDefaultValue(type, FeatureRef::UFAE_IGNORE_UNSUPPORTED)
                                   : jobType.GetValue(type, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
  // Runs after the hold time was set, since setting it first and clearing it afterwards gives the
  // job type the last word. The test of IsSpecified avoids a write that would change nothing.
  if (read && type.GetValueEnum() != kDelayedPrint && holdTime.IsSpecified()) holdTime.SetIsSpecified(false);
}

// Works as the print upgrade does, but on the features inside the fax column, and asks the way of
// sending instead of the job type.
void JobTypeHandler::UpgradeCpssDelayFaxFeaturesWithDeprecatedPrivateFeatures(SettingsInstanceId settings,
                                                                               ListOfFeaturesRef& features) {
  RegistrationSuspension suspended = SuspendValueChanges(settings);
  StringFeatureRef hour = features.GetStringFeature(Path({kFaxOutCol, kFaxHour}));
  StringFeatureRef minute = features.GetStringFeature(Path({kFaxOutCol, kFaxMinute}));
  OptionFeatureRef amPm = features.GetOptionFeature(Path({kFaxOutCol, kFaxAmPm}));
  DateTimeFeatureRef holdTime = features.GetDateTimeFeature(FaxHoldTime());
  SetCppsValueFromDriverPrivateTimeValues(settings, hour, minute, amPm, holdTime);
  // The fax hold time counts only for a fax sent at a time; so also when the choice cannot be read.
  OptionFeatureRef send = features.GetOptionFeature(Path({kFaxOutCol, kLanfaxSend}));
  ValueId how;
  bool read = IsDefaults(settings) ? send.GetDefaultValue(how, FeatureRef::UFAE_IGNORE_UNSUPPORTED)
                                   : send.GetValue(how, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
  // The test differs from the print one: there a failed read keeps the hold time, here it clears
  // it.
  if ((!read || how.GetValueEnum() != kLanfaxSendAt) && holdTime.IsSpecified()) holdTime.SetIsSpecified(false);
}
