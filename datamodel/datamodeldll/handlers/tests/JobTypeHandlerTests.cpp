// The job type handler in a data model built by the data-model manager: the job types of a
// device, the hold time kept within the next 24 hours in two zones against GNU date, the private
// delay times of older drivers on 12- and 24-hour clocks, and its registrations around its writes.
#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "../../../../utilities/utilitiesdll/tests/ScopedZone.h"
#include "../../manager/tests/ManagerFixture.h"
#include "../../manager/tests/RecordingIntegrator.h"
#include "../../settings/tests/RecordingObserver.h"
#include "AttributeBytes.h"
#include "AttributeBytesId.h"
#include "AttributeBytesListTranslator.h"
#include "AttributeBytesListValue.h"
#include "AttributeBytesRawList.h"
#include "AttributeBytesValue.h"
#include "BooleanFeatureRef.h"
#include "ConstraintEngineMkII.h"
#include "IConditionMkII.h"
#include "ConstrainableFeature.h"
#include "ConstraintMkII.h"
#include "DateTimeFeatureRef.h"
#include "HandlerIds.h"
#include "ICapabilitiesIntegrator.h"
#include "JobTypeHandler.h"
#include "ListOfFeaturesRef.h"
#include "OptionFeatureRef.h"
#include "SettableClock.h"
#include "SourceDataIntegratorInterfaces.h"
#include "StringFeatureRef.h"
#include "TempRoot.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/unicode.h"

namespace {

using namespace DataModelIds;
using handler_ids::F;
using handler_ids::Path;
using handler_ids::V;
using tlm::testing::InstantInZone;
using tlm::testing::ScopedZone;
using tlm::platform::HostProfile;

constexpr LONG kJobType = 36, kSecureSavedJob = 38, kPrintHour = 39, kPrintMinute = 40, kPrintAmPm = 41,
               kSaveLocation = 66, kJobHoldUntil = 153, kJobSaveDisposition = 202, kSaveInfo = 203, kFormSave = 204,
               kFaxOutCol = 332, kLanfaxSend = 341, kFaxHour = 342, kFaxMinute = 343, kFaxAmPm = 344,
               kPrintWithSavedJobs = 636, kJobPassword = 638, kProofPrint = 642, kHoldUntilTime = 827,
               kMailboxNumber = 839;
constexpr LONG kAm = 8000, kPm = 8001, kIndefinite = 7090, kPersonalRelease = 7092, kSendNow = 8230, kSendAt = 8231,
               kNormalPrint = 7890, kDelayedPrint = 7893;

using Capabilities = std::function<void(ICapabilitiesIntegrator&)>;

/// A device with delayed printing and LAN fax, and the private delay features of older drivers.
void DelayDevice(ICapabilitiesIntegrator& caps) {
  caps.AddSupportedFeatures(FeatureIdWithContext(),
                            {F(kHoldUntilTime), F(kFaxOutCol), F(kPrintHour), F(kPrintMinute), F(kPrintAmPm)}, true);
  caps.AddSupportedFeatures(Path({kFaxOutCol}),
                            {F(kHoldUntilTime), F(kLanfaxSend), F(kFaxHour), F(kFaxMinute), F(kFaxAmPm)}, true);
  caps.SetSupportedValues(Path({kPrintAmPm}), {V(kAm), V(kPm)}, false);
  caps.SetSupportedValues(Path({kFaxOutCol, kFaxAmPm}), {V(kAm), V(kPm)}, false);
  caps.SetSupportedValues(Path({kFaxOutCol, kLanfaxSend}), {V(kSendNow), V(kSendAt)}, false);
}

/// A model whose only handler is one job type handler of its own, so that a test can also hand
/// it a bundle directly.
class JobModel {
 public:
  explicit JobModel(Capabilities capabilities = DelayDevice) : m_source("device", m_trace) {
    m_source.integrate = [capabilities](SourceDataIntegratorInterfaces& integrator) {
      capabilities(integrator.GetCapabilitiesIntegrator());
    };
    m_source.update = [](FeatureServices&) {};
    std::vector<DataSource*> sources{&m_source, &handler};
    m_fixture.manager->PopulateFromSourceData(sources, false);
  }

  DataModelManager& Model() { return *m_fixture.manager; }
  ListOfFeaturesRef SettingsOf(bool defaults) { return defaults ? Model().GetDefaultSettings() : Model().GetFeatures(); }

  std::vector<std::string> JobTypes() {
    std::vector<ValueId> values;
    Model().GetCapabilitiesIntegrator().GetSupportedValues(Path({kJobType}), values);
    std::vector<std::string> names;
    for (ValueId const& value : values) names.push_back(std::to_string(value.GetValueEnum()));
    return names;
  }

  void SetHoldTime(FeatureIdWithContext const& path, std::int64_t at, bool defaults = false) {
    UtcTime time;
    time.SetWithTime64(at);
    SettingsOf(defaults).GetDateTimeFeature(path).SetValue(time);
  }
  /// The hold time as seconds since 1970; -1 when it is not specified.
  std::int64_t HoldTime(FeatureIdWithContext const& path, bool defaults = false) {
    UtcTime time;
    DateTimeFeatureRef feature = SettingsOf(defaults).GetDateTimeFeature(path);
    bool specified = defaults ? feature.GetDefaultValue(time, FeatureRef::UFAE_IGNORE_UNSUPPORTED)
                              : feature.GetValue(time, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
    return specified ? time.GetAsTime64() : -1;
  }

  /// Imports records as outside data into the current or the default settings.
  void Import(std::vector<AttributeBytes> const& records, bool defaults = false) {
    AttributeBytesRawList list;
    for (AttributeBytes const& record : records) list.AddAttributeBytes(record);
    std::unique_ptr<AttributeBytesListTranslator> translator =
        defaults ? Model().GetAttributeBytesListTranslatorForDefaults(FPE_ALL_FEATURES)
                 : Model().GetAttributeBytesListTranslator(FPE_ALL_FEATURES, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
    translator->ImportSettings(list, AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                               AttributeTranslator::E_ACTION_REPLACE);
  }

  JobTypeHandler handler;

 private:
  tlm::testing::TempRoot m_root;
  ManagerFixture m_fixture;
  std::vector<std::string> m_trace;
  TracingDataSource m_source;
};

AttributeBytes Text(LONG feature, char16_t const* text) {
  return AttributeBytes(AttributeBytesFeatureId(feature), AttributeBytesStringValue(CXString(text)));
}
AttributeBytes Option(LONG feature, LONG value) {
  return AttributeBytes(AttributeBytesFeatureId(feature), AttributeBytesOptionValue(AttributeBytesValueId(value)));
}
AttributeBytes Fax(std::vector<AttributeBytes> const& records) {
  AttributeBytesRawList list;
  for (AttributeBytes const& record : records) list.AddAttributeBytes(record);
  return AttributeBytes(AttributeBytesFeatureId(kFaxOutCol), AttributeBytesListValue(1, list, true));
}

}  // namespace

// ---- Job types ------------------------------------------------------------------------------------

TEST(JobTypeHandler, JobTypesFollowWhatTheDeviceSupports) {
  struct Case {
    char const* name;
    Capabilities device;
    std::vector<std::string> expected;
  } const cases[] = {
      {"nothing", [](ICapabilitiesIntegrator&) {}, {"7890"}},
      {"everything",
       [](ICapabilitiesIntegrator& caps) {
         caps.AddSupportedFeatures(FeatureIdWithContext(),
                                   {F(kJobPassword), F(kProofPrint), F(kHoldUntilTime), F(kFaxOutCol),
                                    F(kJobSaveDisposition), F(kJobHoldUntil), F(kPrintWithSavedJobs), F(kFormSave)},
                                   true);
         caps.SetSupportedValues(Path({kJobHoldUntil}), {V(kIndefinite)}, false);
       },
       {"7890", "7891", "7899", "7893", "7894", "7898", "7902", "7901", "7903"}},
      {"personal release before indefinite",
       [](ICapabilitiesIntegrator& caps) {
         caps.AddSupportedFeatures(FeatureIdWithContext(), {F(kJobHoldUntil)}, true);
         caps.SetSupportedValues(Path({kJobHoldUntil}), {V(kIndefinite), V(kPersonalRelease)}, false);
       },
       {"7890", "7897"}},
      {"hold queue without either value",
       [](ICapabilitiesIntegrator& caps) {
         caps.AddSupportedFeatures(FeatureIdWithContext(), {F(kJobHoldUntil)}, true);
         caps.SetSupportedValues(Path({kJobHoldUntil}), {V(7091)}, false);
       },
       {"7890"}},
      {"save to a mailbox",
       [](ICapabilitiesIntegrator& caps) {
         caps.AddSupportedFeatures(FeatureIdWithContext(), {F(kJobSaveDisposition)}, true);
         caps.AddSupportedFeatures(Path({kJobSaveDisposition}), {F(kSaveInfo)}, true);
         caps.AddSupportedFeatures(Path({kJobSaveDisposition, kSaveInfo}), {F(kMailboxNumber), F(kSaveLocation)}, true);
       },
       {"7890", "7895"}},
      {"save to a location",
       [](ICapabilitiesIntegrator& caps) {
         caps.AddSupportedFeatures(FeatureIdWithContext(), {F(kJobSaveDisposition)}, true);
         caps.AddSupportedFeatures(Path({kJobSaveDisposition}), {F(kSaveInfo)}, true);
         caps.AddSupportedFeatures(Path({kJobSaveDisposition, kSaveInfo}), {F(kSaveLocation)}, true);
       },
       {"7890", "7900"}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    JobModel model(c.device);
    EXPECT_EQ(model.JobTypes(), c.expected);
    EXPECT_EQ(model.Model().GetDefaultSettings().GetOptionFeature(F(kJobType)).GetValue().GetValueEnum(), kNormalPrint);
    EXPECT_EQ(model.Model().GetFeatures().GetOptionFeature(F(kJobType)).GetValue().GetValueEnum(), kNormalPrint);
  }
}

TEST(JobTypeHandler, SavingToAMailboxOffersTheSecureSavedJobSwitchedOn) {
  for (bool mailbox : {false, true}) {
    JobModel model([mailbox](ICapabilitiesIntegrator& caps) {
      caps.AddSupportedFeatures(FeatureIdWithContext(), {F(kJobSaveDisposition)}, true);
      caps.AddSupportedFeatures(Path({kJobSaveDisposition}), {F(kSaveInfo)}, true);
      caps.AddSupportedFeatures(Path({kJobSaveDisposition, kSaveInfo}), {F(mailbox ? kMailboxNumber : kSaveLocation)},
                                true);
    });
    ICapabilitiesIntegrator& caps = model.Model().GetCapabilitiesIntegrator();
    EXPECT_EQ(caps.IsFeatureSupported(Path({kSecureSavedJob}), true, true), mailbox);
    bool on = false;
    model.Model().GetDefaultSettings().GetBooleanFeature(F(kSecureSavedJob)).GetValue(on, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
    EXPECT_EQ(on, mailbox);
  }
}

// ---- Hold times -----------------------------------------------------------------------------------

TEST(JobTypeHandler, HoldTimeMovesWithinTheNextDayInTheLocalZone) {
  struct Case {
    char const* now;       // the clock, local wall time
    char const* set;       // the hold time set
    char const* expected;  // where it ends
  } const cases[] = {
      {"2026-06-10 12:00", "2026-06-12 10:30", "2026-06-11 10:30"},  // two days ahead, passed today
      {"2026-06-10 09:00", "2026-06-12 10:30", "2026-06-10 10:30"},  // two days ahead, still to come today
      {"2026-06-10 12:00", "2026-06-10 15:00", "2026-06-10 15:00"},  // three hours ahead: unchanged
      {"2026-06-10 12:00", "2026-06-01 08:15", "2026-06-11 08:15"},  // in the past
      {"2026-03-28 12:00", "2026-03-30 10:30", "2026-03-29 10:30"},  // Berlin's 23-hour day
      {"2026-10-24 12:00", "2026-10-26 10:30", "2026-10-25 10:30"},  // Berlin's 25-hour day
      {"2026-03-07 12:00", "2026-03-09 10:30", "2026-03-08 10:30"},  // New York's 23-hour day
      {"2026-10-31 12:00", "2026-11-02 10:30", "2026-11-01 10:30"},  // New York's 25-hour day
  };
  for (char const* zone : {"Europe/Berlin", "America/New_York"}) {
    ScopedZone scoped(zone);
    JobModel model;
    for (Case const& c : cases) {
      for (FeatureIdWithContext const& path : {Path({kHoldUntilTime}), Path({kFaxOutCol, kHoldUntilTime})}) {
        for (bool defaults : {false, true}) {
          SCOPED_TRACE(std::string(zone) + " now " + c.now + " set " + c.set + (defaults ? " defaults" : " current") +
                       (path == Path({kHoldUntilTime}) ? " print" : " fax"));
          ScopedSettableClock clock(InstantInZone(c.now, zone));
          model.SetHoldTime(path, InstantInZone(c.set, zone), defaults);
          EXPECT_EQ(model.HoldTime(path, defaults), InstantInZone(c.expected, zone));
        }
      }
    }
  }
}

TEST(JobTypeHandler, OwnWriteIsHeardAgainButChangesNothing) {
  ScopedZone zone("Europe/Berlin");
  ScopedSettableClock clock(InstantInZone("2026-06-10 12:00", "Europe/Berlin"));
  JobModel model;
  std::vector<Delivery> log;
  RecordingObserver watcher("watcher", log);
  model.Model().RegisterObserver(watcher, SettingsInstanceId(SETTINGS_CURRENT), Path({kHoldUntilTime}),
                                 FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), 26020);
  model.SetHoldTime(Path({kHoldUntilTime}), InstantInZone("2026-06-12 10:30", "Europe/Berlin"));
  EXPECT_EQ(model.HoldTime(Path({kHoldUntilTime})), InstantInZone("2026-06-11 10:30", "Europe/Berlin"));
  ASSERT_FALSE(log.empty());
  // The same change heard again, at the second priority: the time lies within the day, nothing is written.
  std::size_t deliveries = log.size();
  NotificationBundle again;
  again.AddNotification(FeatureChangeNotification(
      SettingsInstanceId(SETTINGS_CURRENT),
      FeatureChangeObserverSubject::SharedPath(new FeatureIdWithContext(Path({kHoldUntilTime}))),
      FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED)));
  model.handler.ProcessNotification(again, 26017);
  model.handler.ProcessNotification(again, 26007);
  EXPECT_EQ(model.HoldTime(Path({kHoldUntilTime})), InstantInZone("2026-06-11 10:30", "Europe/Berlin"));
  EXPECT_EQ(log.size(), deliveries);
}

// A failure while the handler's hold-time registrations are taken away (here an observer of the
// defaults that fails on the hold time the upgrade writes) does not leave the handler deaf.
TEST(JobTypeHandler, FailureDuringItsOwnWriteKeepsItRegistered) {
  ScopedZone zone("Europe/Berlin");
  ScopedSettableClock clock(InstantInZone("2026-06-10 12:00", "Europe/Berlin"));
  JobModel model;
  HostProfile::Set("locale", "clock", "24");
  std::vector<Delivery> log;
  RecordingObserver thrower("thrower", log);
  bool arm = true;
  thrower.m_react = [&](int) {
    if (arm) throw std::runtime_error("observer failed");
  };
  model.Model().RegisterObserver(thrower, SettingsInstanceId(SETTINGS_DEFAULT), Path({kHoldUntilTime}),
                                 FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), 26010);
  EXPECT_THROW(model.Import({Text(kPrintHour, u"9"), Text(kPrintMinute, u"15")}, true), std::runtime_error);
  ASSERT_FALSE(log.empty());
  arm = false;
  model.SetHoldTime(Path({kHoldUntilTime}), InstantInZone("2026-06-14 11:45", "Europe/Berlin"), true);
  EXPECT_EQ(model.HoldTime(Path({kHoldUntilTime}), true), InstantInZone("2026-06-11 11:45", "Europe/Berlin"));
}

// ---- Private delay times of older drivers ---------------------------------------------------------

TEST(JobTypeHandler, PrivateDelayTimesBecomeTheHoldTimeOnEitherClock) {
  char const* const berlin = "Europe/Berlin";
  struct Case {
    char const* clock;
    char16_t const* hour;
    char16_t const* minute;
    LONG amPm;             // 0: none imported
    char const* expected;  // local wall time; now is 2026-06-10 12:00
  } const cases[] = {
      {"12", u"9", u"15", kPm, "2026-06-10 21:15"},
      {"12", u"12", u"05", kAm, "2026-06-11 00:05"},  // 12 AM is midnight
      {"12", u"12", u"05", kPm, "2026-06-10 12:05"},  // 12 PM is noon
      {"12", u"7", u"30", kAm, "2026-06-11 07:30"},
      {"12", u"13", u"00", kPm, "2026-06-10 13:00"},  // past 12 on a 12-hour clock is taken as it is
      {"24", u"21", u"15", kAm, "2026-06-10 21:15"},  // a 24-hour clock ignores AM and PM
      {"24", u"9", u"15", kPm, "2026-06-11 09:15"},
      {"24", u"21", u"15", 0, "2026-06-10 21:15"},
      // Texts of old data that are no number, or do not fit, count as 0.
      {"24", u"abc", u"15", 0, "2026-06-11 00:15"},
      {"24", u"99999999999999", u"7", 0, "2026-06-11 00:07"},
      {"24", u"13", u"1e3", 0, "2026-06-10 13:00"},
      {"24", u"", u"", 0, "2026-06-11 00:00"},
      {"12", u" 8 ", u"-5", kPm, "2026-06-10 19:55"},  // a negative minute counts back, as the calendar does
  };
  ScopedZone zone(berlin);
  ScopedSettableClock clock(InstantInZone("2026-06-10 12:00", berlin));
  for (bool defaults : {false, true}) {
    for (Case const& c : cases) {
      SCOPED_TRACE(std::string(c.clock) + "h " + tlm::platform::Utf16ToUtf8(c.hour) + ":" +
                   tlm::platform::Utf16ToUtf8(c.minute) + (defaults ? " defaults" : " current"));
      JobModel model;
      HostProfile::Set("locale", "clock", c.clock);
      std::vector<AttributeBytes> records{Option(kJobType, kDelayedPrint), Text(kPrintHour, c.hour),
                                          Text(kPrintMinute, c.minute)};
      if (c.amPm) records.push_back(Option(kPrintAmPm, c.amPm));
      model.Import(records, defaults);
      EXPECT_EQ(model.HoldTime(Path({kHoldUntilTime}), defaults), InstantInZone(c.expected, berlin));
    }
  }
}

TEST(JobTypeHandler, OnlyDelayedPrintingAndFaxSentAtATimeKeepTheHoldTime) {
  char const* const berlin = "Europe/Berlin";
  ScopedZone zone(berlin);
  ScopedSettableClock clock(InstantInZone("2026-06-10 12:00", berlin));
  std::int64_t const expected = InstantInZone("2026-06-10 21:15", berlin);
  std::vector<AttributeBytes> const time{Text(kPrintHour, u"21"), Text(kPrintMinute, u"15")};
  std::vector<AttributeBytes> const faxTime{Text(kFaxHour, u"21"), Text(kFaxMinute, u"15")};
  struct Case {
    char const* name;
    std::vector<AttributeBytes> records;
    FeatureIdWithContext holdTime;
    bool kept;
  } const cases[] = {
      {"delayed print", {Option(kJobType, kDelayedPrint), time[0], time[1]}, Path({kHoldUntilTime}), true},
      {"normal print", {Option(kJobType, kNormalPrint), time[0], time[1]}, Path({kHoldUntilTime}), false},
      {"fax sent at a time", {Fax({Option(kLanfaxSend, kSendAt), faxTime[0], faxTime[1]})},
       Path({kFaxOutCol, kHoldUntilTime}), true},
      {"fax sent now", {Fax({Option(kLanfaxSend, kSendNow), faxTime[0], faxTime[1]})},
       Path({kFaxOutCol, kHoldUntilTime}), false},
      {"fax without its sending choice", {Fax({faxTime[0], faxTime[1]})}, Path({kFaxOutCol, kHoldUntilTime}), false},
  };
  for (bool defaults : {false, true}) {
    for (Case const& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (defaults ? " defaults" : " current"));
      JobModel model;
      HostProfile::Set("locale", "clock", "24");
      model.Import(c.records, defaults);
      EXPECT_EQ(model.HoldTime(c.holdTime, defaults), c.kept ? expected : -1);
    }
  }
}

// A bundle that changes the hold time and a private time of the same settings validates the
// hold time and leaves the private time alone.
TEST(JobTypeHandler, HoldTimeChangedWithAPrivateTimeInOneBundleOnlyIsValidated) {
  char const* const berlin = "Europe/Berlin";
  ScopedZone zone(berlin);
  ScopedSettableClock clock(InstantInZone("2026-06-10 12:00", berlin));
  JobModel model;
  HostProfile::Set("locale", "clock", "24");
  model.Model().GetFeatures().GetOptionFeature(F(kJobType)).SetValue(V(kDelayedPrint), true, false);
  model.Model().GetFeatures().GetStringFeature(F(kPrintHour)).SetValue(CXString(u"21"));
  model.SetHoldTime(Path({kHoldUntilTime}), InstantInZone("2026-06-13 15:00", berlin));
  ASSERT_EQ(model.HoldTime(Path({kHoldUntilTime})), InstantInZone("2026-06-10 15:00", berlin));
  model.SetHoldTime(Path({kHoldUntilTime}), InstantInZone("2026-06-10 18:00", berlin));

  auto change = [](LONG feature, std::initializer_list<LONG> path, FeatureChangeId kind) {
    return FeatureChangeNotification(SettingsInstanceId(SETTINGS_CURRENT),
                                     FeatureChangeObserverSubject::SharedPath(new FeatureIdWithContext(Path(path))),
                                     kind);
  };
  NotificationBundle bundle;
  bundle.AddNotification(change(kPrintHour, {kPrintHour}, FeatureChangeId(FEAT_CHANGE_FEATURE_IMPORTED)));
  bundle.AddNotification(change(kHoldUntilTime, {kHoldUntilTime}, FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED)));
  model.handler.ProcessNotification(bundle, 26007);
  EXPECT_EQ(model.HoldTime(Path({kHoldUntilTime})), InstantInZone("2026-06-10 18:00", berlin));
  // Alone, the private time is applied.
  NotificationBundle alone;
  alone.AddNotification(change(kPrintHour, {kPrintHour}, FeatureChangeId(FEAT_CHANGE_FEATURE_IMPORTED)));
  model.handler.ProcessNotification(alone, 26007);
  EXPECT_EQ(model.HoldTime(Path({kHoldUntilTime})), InstantInZone("2026-06-10 21:00", berlin));
}

// ---- Constraints ----------------------------------------------------------------------------------

TEST(JobTypeHandler, DelayedPrintingIsTiedToTheHoldTimeWithoutDisablingControls) {
  JobModel model;
  RecordingIntegrator integrator(model.Model());
  model.handler.IntegrateSourceData(integrator);
  EXPECT_EQ(integrator.constraints.Lines(), (std::vector<std::string>{"827=5001 -> 36!=7893", "827!=5001 -> 36=7893"}));
  for (auto const& definition : integrator.constraints.definitions)
    EXPECT_EQ(definition.Get()->GetConstraintOptions().GetDisableBehaviorEnum(), ConstraintMkIIOptions::DBE_DISABLE_NOTHING);
}

// The two definitions in the model's own MkII engine. They compare the hold time, a date-time
// feature, with the option value "unspecified": the engine reads that as the hold time's
// specified state, so each trigger follows whether a hold time is set, and the changes run both
// constraints without failing. The engines' fixed feature order ranks the hold time above the
// job type, so the trigger leads: a hold time makes the job delayed printing, and delayed
// printing chosen without a hold time stands and is given one.
TEST(JobTypeHandler, DelayedPrintingAndTheHoldTimeOverTheRealEngine) {
  tlm::testing::TempRoot root;
  JobModel model;
  ConstraintEngineMkII& engine = *model.Model().GetConstraintEngineMkII();
  std::vector<ConstraintMkII*> const constraints = engine.GetConstraints();
  ASSERT_EQ(constraints.size(), 2u);
  ASSERT_EQ(model.JobTypes(), (std::vector<std::string>{"7890", "7893", "7894"}));
  auto triggers = [&] {
    std::vector<int> states;
    for (ConstraintMkII* constraint : constraints)
      states.push_back(static_cast<int>(constraint->GetTriggerCondition().EvaluateCondition()));
    return states;
  };
  // No hold time: "827 = unspecified" holds, "827 != unspecified" does not.
  EXPECT_EQ(triggers(), (std::vector<int>{CSE_TRUE, CSE_FALSE}));
  std::int64_t const inAnHour = std::time(nullptr) + 3600;
  model.SetHoldTime(Path({kHoldUntilTime}), inAnHour);
  EXPECT_EQ(model.HoldTime(Path({kHoldUntilTime})), inAnHour);
  EXPECT_EQ(triggers(), (std::vector<int>{CSE_FALSE, CSE_TRUE}));
  EXPECT_EQ(model.Model().GetFeatures().GetOptionFeature(F(kJobType)).GetValue().GetValueEnum(), kDelayedPrint);
  for (ConstraintMkII* constraint : constraints) {
    EXPECT_TRUE(constraint->HasRun());
    EXPECT_FALSE(constraint->DoesTargetLead());
    EXPECT_EQ(constraint->GetTriggerCondition().GetConditionExecutableState(), IConditionMkII::CESE_EXECUTABLE);
  }
  model.Model().GetFeatures().GetDateTimeFeature(Path({kHoldUntilTime})).SetIsSpecified(false);
  EXPECT_EQ(triggers(), (std::vector<int>{CSE_TRUE, CSE_FALSE}));
  // Delayed printing chosen without a hold time: the choice stands, and the hold time is set.
  model.Model().GetFeatures().GetOptionFeature(F(kJobType)).SetValue(V(kDelayedPrint), true, false);
  EXPECT_EQ(model.Model().GetFeatures().GetOptionFeature(F(kJobType)).GetValue().GetValueEnum(), kDelayedPrint);
  EXPECT_NE(model.HoldTime(Path({kHoldUntilTime})), -1);
}
