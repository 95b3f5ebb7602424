// The user-preference feature over a data model: units on metric and inch systems, what OK and
// Apply store, the named-paper columns, the name preferences of the Morvane family, the passcode
// feature modes, and the job-ticket form that leaves the document and name features alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "../../../datamodel/datamodeldll/manager/tests/ManagerFixture.h"
#include "AttributeBytes.h"
#include "AttributeBytesId.h"
#include "AttributeBytesIndexedList.h"
#include "AttributeBytesListValue.h"
#include "AttributeBytesRawList.h"
#include "AttributeBytesValue.h"
#include "BooleanFeatureRef.h"
#include "BytesFeatureRef.h"
#include "DataEncrypter.h"
#include "EventNotification.h"
#include "FeatureChangeNotification.h"
#include "FeatureChangeObserverSubject.h"
#include "FeatureIdWithContext.h"
#include "ICapabilitiesIntegrator.h"
#include "IntegerFeatureRef.h"
#include "ListOfFeaturesRef.h"
#include "NotificationBundle.h"
#include "OptionFeatureRef.h"
#include "PasscodeDatabase.h"
#include "SavedStateSecrets.h"
#include "SourceDataIntegratorInterfaces.h"
#include "StringFeatureRef.h"
#include "TempRoot.h"
#include "User.h"
#include "UserPreferenceVerticalFeature.h"
#include "ValueId.h"
#include "tlmwin/SystemRoot.h"

namespace {

using DataModelIds::tagFeatureEnum;
using DataModelIds::tagValueEnum;

// The helpers below and the feature meet in this registry key; under another name the stored
// preferences would not be found.
constexpr WCHAR kSubKey[] = u"UserPreferenceVerticalFeature";
// The two controller families under test: the name preferences belong to the first, and the second
// serves as the family without them.
constexpr int kMorvane = 8432, kPendra = 8430;

FeatureId F(LONG feature) { return FeatureId(static_cast<tagFeatureEnum>(feature)); }
ValueId V(int value) { return ValueId(static_cast<tagValueEnum>(value)); }
// The first number starts the path and the rest are pushed below it, so an empty list is not
// allowed. It can't name an item of a list; SavePassword does that.
FeatureIdWithContext Path(std::initializer_list<LONG> features) {
  auto it = features.begin();
  FeatureIdWithContext path(F(*it));
  for (++it; it != features.end(); ++it) path.PushFeature(F(*it));
  return path;
}
// Feature 203 is a list of values, so reading a value below it needs the item, here item 0. The
// capabilities of the same feature are declared without an item, as Path({202, 203, 640}).
FeatureIdWithContext SavePassword() {
  FeatureIdWithContext path(F(202));
  path.PushFeature(F(203), ListOfValuesItemId(0));
  path.PushFeature(F(640));
  return path;
}

std::string Narrow(CXString const& text) {
  std::string out;
  for (int i = 0; i < text.GetLength(); ++i) out.push_back(static_cast<char>(text[i]));
  return out;
}

User DriverUser() { return User(u"PrinterDriver"); }
// An ASSERT in a helper ends the helper and not the test, so a failed store is reported here and
// the test goes on without the value.
void PutLong(WCHAR const* name, long value) {
  User user = DriverUser();
  ASSERT_TRUE(user.StoreUserDataLongInRegistry(kSubKey, name, false, value, true));
}
void PutString(WCHAR const* name, CXString const& value) {
  User user = DriverUser();
  ASSERT_TRUE(user.StoreUserDataStringInRegistry(kSubKey, name, false, value, true));
}
// The default -99 is no value that a test expects, so a missing entry can't pass for a stored one,
// in particular not for a stored 0.
long GetLong(WCHAR const* name) {
  User user = DriverUser();
  return user.GetUserDataLongFromRegistry(kSubKey, name, -99, true);
}
// Tells a missing value from a stored one, for the tests that check that nothing was written or
// that a value was removed.
bool Exists(WCHAR const* name) {
  User user = DriverUser();
  return user.DoesUserDataExistInRegistry(kSubKey, name, true);
}

using Device = std::function<void(ICapabilitiesIntegrator&)>;

// A device with media, the size units of media-col and the named-paper list.
void PaperDevice(ICapabilitiesIntegrator& caps) {
  // The three name features 78, 82 and 83 are declared here by the device, so the tests with name
  // modes have something to fill. The preference features 471 to 473 are not declared here.
  caps.AddSupportedFeatures(FeatureIdWithContext(), {F(162), F(210), F(575), F(78), F(82), F(83)}, true);
  caps.AddSupportedFeatures(Path({210}), {F(238)}, true);
  // Both units are offered, so the measurement system or the user can choose either.
  caps.SetSupportedValues(Path({210, 238}), {V(7491), V(7492)}, true);
  caps.SetSupportedValues(Path({575}), {V(8710), V(8711)}, true);
}

// A model of the device and the feature, populated once.
class PreferenceModel {
 public:
  // Takes the feature by reference and hands its address to the model, so a test declares the
  // feature first and lets it outlive this object.
  PreferenceModel(UserPreferenceVerticalFeature& feature, Device device) : m_device("device", m_trace) {
    // Copies the device function into the callback, so the argument may be a temporary lambda.
    m_device.integrate = [device](SourceDataIntegratorInterfaces& integrator) {
      device(integrator.GetCapabilitiesIntegrator());
    };
    // The device and the feature are populated together in a single pass, the device listed first.
    std::vector<DataSource*> sources{&m_device, &feature};
    m_fixture.manager->PopulateFromSourceData(sources, false);
  }
  DataModelManager& Model() { return *m_fixture.manager; }
  ListOfFeaturesRef Current() { return Model().GetFeatures(); }
  int Option(FeatureIdWithContext const& path) { return Current().GetOptionFeature(path).GetValue().GetValueEnum(); }
  // The result starts as false, so a feature that gives no value reads like one that is off. Where
  // the difference matters, ask Supported.
  bool Boolean(LONG feature) {
    bool value = false;
    Current().GetBooleanFeature(Path({feature})).GetValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
    return value;
  }
  std::string String(LONG feature) {
    CXString value;
    Current().GetStringFeature(Path({feature})).GetValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
    return Narrow(value);
  }
  // An unsupported feature gives the empty string and not an error. The passcode test builds on
  // this: an empty result there means that no passcode arrived.
  std::string Bytes(FeatureIdWithContext const& path) {
    ByteBuffer value;
    Current().GetBytesFeature(path).GetValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
    return std::string(value.begin(), value.end());
  }
  bool Supported(FeatureIdWithContext const& path) { return Model().GetFeatureServices().IsFeatureSupported(path, true); }
  // Sends the event that the tests use for OK through the feature services, the way the feature
  // hears of it in a running model; the feature's own method is not called directly.
  void Ok() { Model().GetFeatureServices().ProcessEvent(EventNotification(EventId(static_cast<DataModelIds::EventEnum>(21002)))); }

 private:
  ManagerFixture m_fixture;
  // Declared ahead of m_device, which is built with it; the other order would hand over a vector
  // that is not constructed yet.
  std::vector<std::string> m_trace;
  TracingDataSource m_device;
};

class UserPreferenceTest : public ::testing::Test {
 protected:
  // Sets the host's measurement system. The tests call it before they build the feature and the
  // model, since the default units are decided while those are set up.
  void UseMeasurement(char const* system) { tlm::platform::HostProfile::Set("locale", "measurement", system); }
  tlm::testing::TempRoot root_;
};

// Units: without stored preferences the system's measurement decides both unit features; a
// stored unit wins; 7490 leaves the default.
TEST_F(UserPreferenceTest, UnitsFollowTheSystemUnlessTheUserChoseOne) {
  // The two units are independent: metric with a stored 7492 shows 7492 for feature 237 but keeps
  // 7491 for the paper unit, because "PaperUnit" is not stored.
  struct Case {
    char const* system;
    long unit;  // stored "Unit", 0 for none
    int units, paperUnits;
  } const cases[] = {
      {"metric", 0, 7491, 7491},    {"imperial", 0, 7492, 7492},  {"metric", 7490, 7491, 7491},
      {"metric", 7492, 7492, 7491}, {"imperial", 7491, 7491, 7492},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(std::string(c.system) + " " + std::to_string(c.unit));
    UseMeasurement(c.system);
    User user = DriverUser();
    // The registry lasts through the whole loop, so the unit of the row before is removed; a 0 in
    // the table then truly means nothing stored.
    user.DeleteUserDataInRegistry(kSubKey, u"Unit", true);
    if (c.unit) PutLong(u"Unit", c.unit);
    UserPreferenceVerticalFeature feature(kPendra);
    PreferenceModel model(feature, PaperDevice);
    EXPECT_EQ(model.Option(Path({237})), c.units);
    EXPECT_EQ(model.Option(Path({210, 238})), c.paperUnits);
    EXPECT_EQ(model.Option(Path({50})), 8121);
    // Starts at 0, so the expected default of 5 can't come from a read that left the variable
    // alone.
    int rate = 0;
    model.Current().GetIntegerFeature(Path({571})).GetValue(rate, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
    EXPECT_EQ(rate, 5);
  }
}

// OK stores the units shown when they differ from the remembered ones, and only then; the
// named-paper columns and list are stored on every OK while 575 is supported.
TEST_F(UserPreferenceTest, OkWritesOnlyChangedUnitsAndAlwaysTheColumns) {
  UseMeasurement("metric");
  UserPreferenceVerticalFeature feature(kPendra);
  PreferenceModel model(feature, PaperDevice);
  model.Ok();
  EXPECT_EQ(GetLong(u"Unit"), 7491) << "the shown unit, stored on the first OK";
  EXPECT_EQ(GetLong(u"PaperUnit"), 7491);
  // 2047 has its eleven lowest bits set, one for each of the features 580 to 590: the columns are
  // shown until the user hides one.
  EXPECT_EQ(GetLong(u"NamedPaperColumns"), 2047);
  EXPECT_EQ(GetLong(u"NamedPaperList"), 8710);
  EXPECT_FALSE(Exists(u"PSPassThrough")) << "unchanged pass-through";
  EXPECT_FALSE(Exists(u"RefreshRate"));

  User user = DriverUser();
  // Removes the values behind the feature's back. The feature still remembers the units from the
  // first OK, so a second write would make them reappear.
  for (WCHAR const* name : {u"Unit", u"PaperUnit", u"NamedPaperColumns"}) user.DeleteUserDataInRegistry(kSubKey, name, true);
  // Hiding 583 clears bit 0x10, which gives 2047 - 16 = 2031.
  model.Current().GetBooleanFeature(Path({583})).SetValue(false);
  model.Current().GetOptionFeature(Path({50})).SetValue(V(8120), true, false);
  model.Current().GetIntegerFeature(Path({571})).SetValue(30);
  model.Ok();
  EXPECT_FALSE(Exists(u"Unit")) << "units unchanged since the last OK";
  EXPECT_FALSE(Exists(u"PaperUnit"));
  // Deleted above like the units, yet back again: the columns are stored without a comparison.
  EXPECT_EQ(GetLong(u"NamedPaperColumns"), 2047 & ~0x10);
  EXPECT_EQ(GetLong(u"PSPassThrough"), 8120);
  EXPECT_EQ(GetLong(u"RefreshRate"), 30);
}

// The stored columns set features 580 to 590 by their bits (not in feature order).
TEST_F(UserPreferenceTest, NamedPaperColumnsShowTheStoredBits) {
  // The rows show why bits and feature numbers must not be converted by subtraction: 583 is the
  // fourth column but has bit 0x10, not 0x8.
  struct Case {
    long columns;
    std::vector<LONG> shown;
  } const cases[] = {
      {2047, {580, 581, 582, 583, 584, 585, 586, 587, 588, 589, 590}},
      {0x11, {580, 583}},  // size and punch
      {0x6, {581, 582}},   // color and type
      {0, {}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.columns);
    PutLong(u"NamedPaperColumns", c.columns);
    // The value differs from the 8710 that the OK test gets without a stored one, so showing 8711
    // proves that the entry was read.
    PutLong(u"NamedPaperList", 8711);
    UserPreferenceVerticalFeature feature(kPendra);
    PreferenceModel model(feature, PaperDevice);
    // Goes through the eleven columns and not just the shown ones, so a column that is on by
    // mistake fails too.
    for (LONG column = 580; column <= 590; ++column) {
      bool const expected = std::find(c.shown.begin(), c.shown.end(), column) != c.shown.end();
      EXPECT_EQ(model.Boolean(column), expected) << column;
    }
    EXPECT_EQ(model.Option(Path({591})), 8711);
    EXPECT_EQ(model.Option(Path({575})), 8711);
  }
}

// The Morvane family's name modes fill the name features; another family neither declares the
// preference features nor reads the modes.
TEST_F(UserPreferenceTest, NameModesOfTheMorvaneFamilyOnly) {
  // Mode 2 takes the stored name, mode 1 the user's own name. The sender has no stored name
  // because mode 1 needs none.
  PutLong(u"JobNameFlag", 2);
  PutString(u"JobName", u"Weekly report");
  PutLong(u"SenderNameFlag", 1);
  PutLong(u"RecipientNameFlag", 2);
  PutString(u"RecipientName", u"Front desk");
  {
    UserPreferenceVerticalFeature feature(kMorvane);
    PreferenceModel model(feature, PaperDevice);
    // Asked of the feature itself, so the expectation holds under whichever account the test runs.
    std::string const user = Narrow(feature.GetUserName());
    // Mode 2 for the job name: the stored text is in 78, the "as" feature 438 is off and the
    // preference 473 is on.
    EXPECT_EQ(model.String(78), "Weekly report");
    EXPECT_FALSE(model.Boolean(438));
    EXPECT_TRUE(model.Boolean(473));
    // Mode 1 for the sender: the user name is in 82, and both the "as" feature 439 and the
    // preference 472 are on.
    EXPECT_EQ(model.String(82), user);
    EXPECT_TRUE(model.Boolean(439));
    EXPECT_TRUE(model.Boolean(472));
    EXPECT_EQ(model.String(83), "Front desk");
    EXPECT_FALSE(model.Boolean(440));
    EXPECT_TRUE(model.Boolean(471));
    EXPECT_EQ(model.String(442), "<Name of document>");
    EXPECT_EQ(model.String(441), user);
    // The application's own job name gives way to the user's while the preference is on.
    model.Current().GetStringFeature(Path({78})).SetValue(u"Untitled - Editor");
    // The new value was set on the line above and is already replaced when read back, without an
    // OK in between.
    EXPECT_EQ(model.String(78), "Weekly report");
  }
  // The registry still holds the modes stored above, so the empty names below are due to the
  // family and not to missing preferences.
  UserPreferenceVerticalFeature feature(kPendra);
  PreferenceModel model(feature, PaperDevice);
  for (LONG preference : {471, 472, 473}) EXPECT_FALSE(model.Supported(Path({preference}))) << preference;
  EXPECT_EQ(model.String(78), "");
  EXPECT_EQ(model.String(83), "");
  model.Current().GetStringFeature(Path({78})).SetValue(u"Untitled - Editor");
  // Without the preference nothing takes the value back, the opposite of the check in the block
  // above.
  EXPECT_EQ(model.String(78), "Untitled - Editor");
}

// OK stores the name modes as the user left them: on with the "as" feature is mode 1, on
// without it mode 2 with the name, off is mode 0 and the name removed.
TEST_F(UserPreferenceTest, OkStoresTheNameModes) {
  // A leftover name with no mode beside it; OK has to remove it because the sender preference is
  // off.
  PutString(u"SenderName", u"old");
  UserPreferenceVerticalFeature feature(kMorvane);
  PreferenceModel model(feature, PaperDevice);
  ListOfFeaturesRef current = model.Current();
  // The name first: while the preference is on, a new job name gives way to the stored one.
  current.GetStringFeature(Path({78})).SetValue(u"Invoices");
  // "As" off with the preference on is mode 2, which stores the text set above as "JobName".
  current.GetBooleanFeature(Path({438})).SetValue(false);
  current.GetBooleanFeature(Path({473})).SetValue(true);
  // The recipient gets the preference and its "as" feature 440, hence mode 1. The sender's
  // preference 472 is not touched and ends as mode 0.
  current.GetBooleanFeature(Path({471})).SetValue(true);
  current.GetBooleanFeature(Path({440})).SetValue(true);
  model.Ok();
  EXPECT_EQ(GetLong(u"JobNameFlag"), 2);
  User user = DriverUser();
  EXPECT_EQ(Narrow(user.GetUserDataStringFromRegistry(kSubKey, u"JobName", u"", true)), "Invoices");
  EXPECT_EQ(GetLong(u"RecipientNameFlag"), 1);
  EXPECT_EQ(GetLong(u"SenderNameFlag"), 0);
  EXPECT_FALSE(Exists(u"SenderName"));
}

// The passcode modes: which of 638 and 640 the device supports, and with which limits, decides
// which features receive the remembered passcode.
TEST_F(UserPreferenceTest, PasscodeModesFillTheSupportedPasscodeFeatures) {
  User user = DriverUser();
  // The database holds the passcode encrypted, so the test encrypts it the way the feature expects
  // to find it.
  ASSERT_TRUE(user.StoreUserDataBytesInRegistry(
      kSubKey, u"PasscodeDatabase", false, PasscodeDatabase::Write({{0, u"", DataEncrypter::EncryptString(u"2580")}}), true));
  PutLong(u"PasscodeManagement", 0);
  // "2580" has four characters, the lower end of the range, and consists of digits; it therefore
  // fits the limits of each row, and the mode alone decides where it goes.
  auto securePrint = [](ICapabilitiesIntegrator& caps, int maximum) {
    caps.AddSupportedFeatures(FeatureIdWithContext(), {F(638)}, true);
    caps.SetIntegerRange(Path({638}), 4, maximum);
    caps.SetSupportedCharacters(Path({638}), u"0123456789");
  };
  // Declares the path level by level, 202, then 203, then 640, before it sets limits on the
  // innermost feature.
  auto savedJob = [](ICapabilitiesIntegrator& caps, int maximum) {
    caps.AddSupportedFeatures(FeatureIdWithContext(), {F(202)}, true);
    caps.AddSupportedFeatures(Path({202}), {F(203)}, true);
    caps.AddSupportedFeatures(Path({202, 203}), {F(640)}, true);
    caps.SetIntegerRange(Path({202, 203, 640}), 4, maximum);
    caps.SetSupportedCharacters(Path({202, 203, 640}), u"0123456789");
  };
  // The mode depends on which features exist and whether their limits match: a maximum of 8 for
  // both gives mode 4, while 8 against 16 gives mode 5. The passcode fills both features in either
  // mode.
  struct Case {
    char const* name;
    Device device;
    int mode;
    char const *securePrint, *savedJob;
  } const cases[] = {
      {"neither", [](ICapabilitiesIntegrator&) {}, 1, "", ""},
      {"secure print only", [&](ICapabilitiesIntegrator& caps) { securePrint(caps, 8); }, 2, "2580", ""},
      {"saved job only", [&](ICapabilitiesIntegrator& caps) { savedJob(caps, 8); }, 3, "", "2580"},
      {"both alike", [&](ICapabilitiesIntegrator& caps) { securePrint(caps, 8), savedJob(caps, 8); }, 4, "2580", "2580"},
      {"both different", [&](ICapabilitiesIntegrator& caps) { securePrint(caps, 8), savedJob(caps, 16); }, 5, "2580", "2580"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    UserPreferenceVerticalFeature feature(kPendra);
    PreferenceModel model(feature, c.device);
    EXPECT_EQ(feature.GetPasscodeMode(), c.mode);
    EXPECT_EQ(model.Bytes(Path({638})), c.securePrint);
    // Read through item 0 of the list, the place where the feature puts the saved job's passcode.
    EXPECT_EQ(model.Bytes(SavePassword()), c.savedJob);
  }
}

// A change of the controller family in the current settings is followed; a notification that
// names the family already remembered is passed over.
TEST_F(UserPreferenceTest, TheControllerFamilyFollowsAChangeOf285) {
  auto familyDevice = [](ICapabilitiesIntegrator& caps) {
    caps.AddSupportedFeatures(FeatureIdWithContext(), {F(285)}, true);
    caps.SetSupportedValues(Path({285}), {V(kPendra), V(kMorvane)}, true);
  };
  // The feature starts with kPendra in both rows; the first row names another family and the
  // second the one it already has.
  struct Case {
    int model;    // the family the current settings name when the notification comes
    int expected;
  } const cases[] = {{kMorvane, kMorvane}, {kPendra, kPendra}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.model);
    UserPreferenceVerticalFeature feature(kPendra);
    PreferenceModel model(feature, familyDevice);
    // The new family is set in the model before the notification is handed over, because the
    // notification itself carries no value.
    model.Current().GetOptionFeature(Path({285})).SetValue(V(c.model), true, false);
    NotificationBundle bundle;
    // Names the settings instance, the path and the kind of change, but not the new family; the
    // feature has to look that up in the current settings. The shared path takes over the object
    // created with new.
    bundle.AddNotification(FeatureChangeNotification(
        SettingsInstanceId(DataModelIds::SETTINGS_CURRENT),
        FeatureChangeObserverSubject::SharedPath(new FeatureIdWithContext(Path({285}))),
        FeatureChangeId(DataModelIds::FEAT_CHANGE_VALUE_CHANGED)));
    feature.ProcessNotification(bundle, 26017);
    EXPECT_EQ(feature.GetControllerFamily(), c.expected);
  }
}

// The job-ticket form reads no registry and writes neither the document-name placeholder nor
// the name features; the user name it sets is empty.
TEST_F(UserPreferenceTest, TheJobTicketFormLeavesDocumentAndNamesAlone) {
  PutLong(u"JobNameFlag", 2);
  PutString(u"JobName", u"Weekly report");
  // Chosen to disagree with the metric system set below, so a read of the registry would show as
  // 7492 in place of 7491.
  PutLong(u"Unit", 7492);
  UseMeasurement("metric");
  // The three-argument constructor makes the job-ticket form. It gets the same family and the same
  // stored names that fill the features in the ordinary form, so the empty results come from the
  // form.
  UserPreferenceVerticalFeature feature(kMorvane, nullptr, u"report.pdf");
  PreferenceModel model(feature, PaperDevice);
  EXPECT_EQ(model.String(442), "");
  EXPECT_EQ(model.String(441), "");
  EXPECT_EQ(model.String(78), "");
  EXPECT_EQ(model.Option(Path({237})), 7491) << "the stored unit is not read";
  // The shown unit 7491 differs from the stored 7492, a state in which the ordinary form could
  // write on OK; the stored value has to survive it.
  model.Ok();
  EXPECT_EQ(GetLong(u"Unit"), 7492) << "no user-interface events";
}

}  // namespace

// ---- A DEVMODE's attribute list -------------------------------------------------------------

namespace {

AttributeBytesRawList RawOf(AttributeBytesIndexedList const& list) {
  ByteBuffer state;
  list.GetAttributeBytesIndexedListState(state);
  // Drops the first four bytes of the state and passes on the rest as the raw list. The state must
  // be at least that long, or the iterator would run past its end.
  return AttributeBytesRawList(ByteBuffer(state.begin() + 4, state.end()));
}

// Makes a list with a job type and empty places for both passcodes: 638 at the top and 640 in item
// 0 of 203 inside 202. Both exist whatever the job type is, so the tests see which one gets
// filled.
AttributeBytesIndexedList JobList(int jobType) {
  AttributeBytesIndexedList list;
  list.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(36), AttributeBytesOptionValue(AttributeBytesValueId(jobType))));
  list.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(638), AttributeBytesDataBlobValue(ByteBuffer())));
  // Built from the inside out, because RawOf turns each list into bytes when it is nested; a
  // change to an inner list after that would not reach the outer one.
  AttributeBytesIndexedList item, info, disposition;
  item.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(640), AttributeBytesDataBlobValue(ByteBuffer())));
  info.AddAttributeBytes(AttributeBytes(AttributeBytesListOfValuesItemId(0), AttributeBytesListValue(1, RawOf(item))));
  disposition.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(203), AttributeBytesListValue(2, RawOf(info))));
  list.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(202), AttributeBytesListValue(3, RawOf(disposition))));
  return list;
}

ByteBuffer Blob(AttributeBytesIndexedList const& list, LONG feature) {
  ByteBuffer bytes;
  list.GetDataBlobValue(AttributeBytesFeatureId(feature), bytes, nullptr);
  return bytes;
}

ByteBuffer SavePasswordOf(AttributeBytesIndexedList const& list) {
  AttributeBytesIndexedList disposition, info, item;
  if (!list.GetCollection(AttributeBytesFeatureId(202), disposition) ||
      !disposition.GetCollection(AttributeBytesFeatureId(203), info) ||
      !info.GetCollection(AttributeBytesListOfValuesItemId(0), item))
    return ByteBuffer(1, 0xEE);
  return Blob(item, 640);
}

// A plain byte search, one byte per character, which is how the passcode stands in a blob once it
// is opened.
bool Holds(ByteBuffer const& bytes, std::string const& text) {
  return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

// The passcode reaches a DEVMODE's attributes only sealed for this user: by the job type in 638
// or in 640 of the saved job; unsealing gives it back, a blob sealed elsewhere opens as none.
TEST_F(UserPreferenceTest, ADevmodeListGetsThePasscodeOnlySealed) {
  User user = DriverUser();
  ASSERT_TRUE(user.StoreUserDataBytesInRegistry(
      kSubKey, u"PasscodeDatabase", false, PasscodeDatabase::Write({{0, u"", DataEncrypter::EncryptString(u"864209")}}), true));
  PutLong(u"PasscodeManagement", 0);
  // The job type in feature 36 picks the place: 7891 fills 638; 7895, 7898 and 7900 fill 640 of
  // the saved job; 7890 fills neither.
  struct Case {
    int jobType;
    bool securePrint, savedJob;
  } const cases[] = {{7891, true, false}, {7895, false, true}, {7898, false, true}, {7900, false, true}, {7890, false, false}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.jobType);
    UserPreferenceVerticalFeature feature(kPendra);
    AttributeBytesIndexedList list = JobList(c.jobType);
    // The result speaks of the name preferences only; it is false for this family even when a
    // passcode was put into the list.
    EXPECT_FALSE(feature.ApplyPreferencesToAttributeBytes(list, nullptr, nullptr)) << "no name preferences";
    ByteBuffer state;
    // Takes the bytes of the entire list with its nested ones, so a clear passcode would be found
    // at any level.
    list.GetAttributeBytesIndexedListState(state);
    EXPECT_FALSE(Holds(state, "864209")) << "no passcode in the clear";
    // That the blob is no longer empty shows that something was stored; whether it is the right
    // passcode is checked after the unsealing below.
    EXPECT_EQ(Blob(list, 638).empty(), !c.securePrint);
    EXPECT_EQ(SavePasswordOf(list).empty(), !c.savedJob);
    AttributeBytesIndexedList opened;
    // Opens the sealed values in a list of their own, and only there may the passcode be found
    // again. This also catches the 0xEE marker, which would satisfy the emptiness check for a
    // saved job.
    opened.ImportFromRawList(SavedStateSecrets::Unseal(RawOf(list)));
    EXPECT_EQ(Holds(Blob(opened, 638), "864209"), c.securePrint);
    EXPECT_EQ(Holds(SavePasswordOf(opened), "864209"), c.savedJob);
  }
  // Sealed under another account (here: damaged), the value is left out when opened.
  UserPreferenceVerticalFeature feature(kPendra);
  AttributeBytesIndexedList list = JobList(7891);
  feature.ApplyPreferencesToAttributeBytes(list, nullptr, nullptr);
  ByteBuffer sealed = Blob(list, 638);
  // One flipped bit in the last byte is enough to make the unsealing of this value fail.
  sealed.back() ^= 0x40;
  list.SetAttributeBytes(AttributeBytesFeatureId(638), AttributeBytesDataBlobValue(sealed));
  AttributeBytesIndexedList opened;
  opened.ImportFromRawList(SavedStateSecrets::Unseal(RawOf(list)));
  // The attribute is gone altogether; it is not kept with an empty or still sealed value.
  EXPECT_EQ(opened.GetAttributeBytesPtr(AttributeBytesFeatureId(638)), nullptr);
}

// The Morvane family's name modes replace the names and "as" features the list holds.
TEST_F(UserPreferenceTest, ADevmodeListGetsTheNamePreferencesOfTheMorvaneFamily) {
  PutLong(u"JobNameFlag", 2);
  PutString(u"JobName", u"Weekly report");
  PutLong(u"SenderNameFlag", 1);
  // No model is built here: the feature reads the stored modes and works on the attribute list
  // directly.
  UserPreferenceVerticalFeature feature(kMorvane);
  AttributeBytesIndexedList list;
  list.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(78), AttributeBytesStringValue(u"Untitled")));
  // Both "as" features start with the opposite of what the modes ask for, so each has to be
  // changed: 438 from true to false for mode 2, 439 from false to true for mode 1.
  list.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(438), AttributeBytesBooleanValue(true)));
  list.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(439), AttributeBytesBooleanValue(false)));
  // True, unlike for the other family, since names were applied to the list.
  EXPECT_TRUE(feature.ApplyPreferencesToAttributeBytes(list, nullptr, nullptr));
  EXPECT_EQ(Narrow(list.GetStringValue(AttributeBytesFeatureId(78), nullptr)), "Weekly report");
  EXPECT_FALSE(list.GetBooleanValue(AttributeBytesFeatureId(438), nullptr));
  EXPECT_TRUE(list.GetBooleanValue(AttributeBytesFeatureId(439), nullptr));
  EXPECT_EQ(list.GetAttributeBytesPtr(AttributeBytesFeatureId(440)), nullptr) << "absent features stay absent";
}

}  // namespace
