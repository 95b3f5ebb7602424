// The settings validator over a small model with a real capabilities manager: values brought
// back into their capabilities, unsupported features removed and reported, required features of
// collections specified, and the examining mode that changes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <optional>

#include "CapabilityIdWithContext.h"
#include "DimensionValue.h"
#include "IntegerValue.h"
#include "ListOfAttributes.h"
#include "ListOfValues.h"
#include "ListOfFeaturesSettingsReference.h"
#include "FeatureChangeId.h"
#include "ListOfValuesItemId.h"
#include "RequiredFeatureHandler.h"
#include "SettingsValidationAttributeFilter.h"
#include "SettingsValidator.h"
#include "ValidatorFixture.h"
#include "ValueId.h"

namespace {

using namespace validator_fixture;
using Mode = SettingsValidator::SettingsValidatorModeEnum;
using Enforce = FeatureServices::EnforceRequiredFeaturesEnum;

// Casts a plain table number to the value id type, so the tests can use the fixture's constants
// directly.
ValueId Value(LONG value) { return ValueId(static_cast<DataModelIds::tagValueEnum>(value)); }

/// The manager answers an is-supported capability only for a feature its lists support; this one
/// reads the stored answer itself, so that a feature missing from the lists can still be
/// supported through it.
class StoredIsSupportedCapabilities : public CapabilitiesManager {
 public:
  using CapabilitiesManager::CapabilitiesManager;
  // Separates "not stored" from "stored as false": both return false, but only a stored answer
  // sets found. For kCollate the constructor stores true, so the result is true with found set,
  // although no feature list names it.
  bool GetIsSupportedCapability(FeatureIdWithContext const& feature, bool* found) const override {
    bool supported = false;
    int const state = GetWorkingSettings().GetBooleanValue(
        CapabilityIdWithContext(feature, DataModelIds::CAPTYPE_IS_SUPPORTED), supported);
    if (found) *found = state != Settings::SETTING_NOT_FOUND;
    return supported;
  }
};

// Each test gets fresh dictionaries, services and capabilities, changes the capabilities or
// settings it cares about, runs a validation and reads the current settings back. Changes made by
// the validator reach the log only through the notification at the end of Validate().
class SettingsValidatorTest : public ::testing::Test {
 protected:
  // The capabilities manager uses the observer manager of the same services that own the settings,
  // and settings is just a reference to the services' current settings, not a second tree.
  SettingsValidatorTest()
      : capabilities(services, DataModelIds::DM_MODE_DOC_AND_DEVICE, false, &services.GetFeatureChangeObserverManagerRef()),
        settings(services.GetCurrentSettingsRef()) {
    // kJobName and kCollate are left out on purpose: the first has no support at all, the second
    // relies on the stored is-supported answer set below.
    capabilities.AddSupportedFeatures(Path({}), Features({kCopies, kMedia, kSides, kMargin, kPageRanges, kPageRange,
                                                          kTray, kFinishing}),
                                      false);
    // The tray lists only kCopies. Media inside the tray is therefore unsupported even though
    // media at the job level is supported.
    capabilities.AddSupportedFeatures(Path({kTray}), Features({kCopies}), false);
    capabilities.AddSupportedFeatures(Path({kFinishing}), Features({kStaple, kCopies}), false);
    capabilities.SetIntegerRange(Path({kCopies}), 1, 100);
    // One supported value each, so kLetter and kOneSided are known to the dictionary but not
    // supported. With a single entry, the "first supported value" for sides can only be kTwoSided.
    capabilities.SetSupportedValues(Path({kMedia}), {Value(kA4)}, false);
    capabilities.SetSupportedValues(Path({kSides}), {Value(kTwoSided)}, false);
    capabilities.SetIsSupportedCapability(Path({kCollate}), true);
    // Comes after the starting capabilities are in place. Tests still change capabilities later
    // and expect the next validation to follow them.
    capabilities.SetIntegrationComplete(true);
  }

  // Builds a new filter for each run because the validator takes ownership of it. The validator is
  // a temporary that is gone before the observers are notified, so a test can look at both the
  // settings and the log as soon as this returns.
  void Validate(Mode mode, Enforce enforce) {
    auto filter = std::make_unique<SettingsValidationAttributeFilter>(&capabilities, DataModelIds::IOECONTEXT_INCLUSIVE,
                                                                      DataModelIds::IOEFE_INCLUSIVE);
    filter->SetKindOfData(3);
    SettingsValidator(capabilities, std::move(filter), settings).ValidateSettings(mode, enforce);
    services.NotifyObservers();
  }
  // Ignoring required features means missing ones are not added. Whether a present feature is
  // required still matters here, because it decides what replaces a bad value and whether the
  // result counts as specified.
  void Correct() { Validate(SettingsValidator::SVME_CORRECT_SETTINGS, FeatureServices::ERFE_IGNORE_REQUIRED_FEATURES); }

  /// Records the given changes of these paths of the current settings.
  void Watch(std::initializer_list<FeatureIdWithContext> paths, DataModelIds::FeatureChangeEnum change) {
    // Reported() can find only what was registered here. A test that expects no report must watch
    // that path as well, or its check would pass without proving anything.
    for (FeatureIdWithContext const& path : paths)
      services.RegisterObserver(observer, SettingsInstanceId(DataModelIds::SETTINGS_CURRENT), path,
                                FeatureChangeId(change), 26010);
  }
  /// Whether a change of that kind of the path was delivered.
  bool Reported(FeatureIdWithContext const& path, DataModelIds::FeatureChangeEnum change) const {
    // Path and kind must match in the same notification. The log is not cleared between
    // validations, so a report from an earlier run in the same test still counts.
    for (Delivery const& delivery : log)
      for (FeatureChangeNotification const& n : delivery.changes)
        if (n.GetSettingIdWithContext().IsEqual(path) && n.GetFeatureChangeId() == FeatureChangeId(change)) return true;
    return false;
  }
  // Asks only whether a value is stored; the state is ignored. A value that is present but
  // unspecified therefore exists too, which is why tests of required features also use
  // IsSettingSpecified().
  bool Exists(FeatureIdWithContext const& path) const {
    int state = 0;
    return settings.GetAttributeValueCopy(path, state) != nullptr;
  }

  // The order of these members matters. The dictionaries come first so that they are installed
  // before the services and capabilities are built and removed only after those are destroyed.
  ValidatorDictionaries dictionaries;
  // Must precede capabilities and settings, which are both initialised from it.
  ValidatorServices services;
  StoredIsSupportedCapabilities capabilities;
  Settings& settings;
  // Declared before the observer, which is handed this vector when it is constructed.
  std::vector<Delivery> log;
  RecordingObserver observer{"observer", log};
};

// Integers outside their range: the range's end nearest 0, else 0; the corrected value counts as
// chosen only for a required feature.
TEST_F(SettingsValidatorTest, IntegersOutsideTheirRangeMoveTowardsZero) {
  // The expected replacement is 0 when the range contains it and the minimum otherwise. For 1..100
  // and 150 that gives 1, for -10..10 and 50 it gives 0, and for -20..-10 and 5 it gives -20. The
  // state column is what GetIntegerValue() returns afterwards.
  struct Row {
    int min, max, value, expected;
    bool required;
    int state;
  } const rows[] = {
      {1, 100, 150, 1, false, Settings::SETTING_UNSPECIFIED},  // not the nearer end 100
      {1, 100, 150, 1, true, Settings::SETTING_SPECIFIED},
      {1, 100, 50, 50, false, Settings::SETTING_SPECIFIED},    // within: unchanged
      {1, 100, 100, 100, false, Settings::SETTING_SPECIFIED},  // both ends included
      {-10, 10, 50, 0, false, Settings::SETTING_UNSPECIFIED},  // 0 lies within
      {-20, -10, 5, -20, true, Settings::SETTING_SPECIFIED},   // the minimum even though -10 is nearer
      {INT_MIN, INT_MAX, 7, 7, false, Settings::SETTING_SPECIFIED},
  };
  FeatureIdWithContext const copies = Path({kCopies});
  for (Row const& row : rows) {
    // Range, required list and value are all set again for each row, because the previous row may
    // have left a corrected, unspecified value behind. The empty required list takes back the
    // requirement of an earlier row.
    capabilities.SetIntegerRange(copies, row.min, row.max);
    capabilities.SetRequiredFeatures(Path({}), row.required ? Features({kCopies}) : Features({}), false);
    settings.SetIntegerValue(copies, row.value);
    Correct();
    int value = 0;
    // The value is checked even when the state is unspecified, since a corrected value is still
    // stored and only its mark as chosen is lost.
    EXPECT_EQ(settings.GetIntegerValue(copies, value), row.state) << row.value << (row.required ? " required" : "");
    EXPECT_EQ(value, row.expected) << row.min << ".." << row.max << " " << row.value;
  }
}

// Only the low end of 3..10 lies outside 5..20, yet both ends change. As 0 is not in the range,
// the result is the minimum twice, 5..5, and not the overlap 5..10.
TEST_F(SettingsValidatorTest, ARangeOfIntegersMovesAsAWhole) {
  FeatureIdWithContext const range = Path({kPageRange});
  capabilities.SetIntegerRange(range, 5, 20);
  settings.SetRangeValue(range, 3, 10);
  Correct();
  int low = 0, high = 0;
  settings.GetRangeValue(range, low, high);
  EXPECT_EQ(low, 5);
  EXPECT_EQ(high, 5);
}

// The same rule as for integers, in millimetres: 80 against -5..50 becomes 0, and 80 against
// 10..50 becomes 10, not the nearer end 50.
TEST_F(SettingsValidatorTest, ADimensionOutsideItsRangeBecomesZeroOrTheMinimum) {
  using U = Dimension::UnitsEnum;
  struct Row {
    double min, max, value, expected;
  } const rows[] = {
      {-5, 50, 80, 0},  // zero within
      {10, 50, 80, 10},  // zero outside: the minimum
      {10, 50, 20, 20},  // within: unchanged
  };
  FeatureIdWithContext const margin = Path({kMargin});
  for (Row const& row : rows) {
    capabilities.SetDimensionRange(margin, Dimension(Number(row.min), U::MMs),
                                   Dimension(Number(row.max), U::MMs));
    settings.SetDimensionValue(margin, Dimension(Number(row.value), U::MMs));
    Correct();
    Dimension value;
    settings.GetDimensionValue(margin, value);
    EXPECT_TRUE(value == Dimension(Number(row.expected), U::MMs)) << row.min << " " << row.value;
  }
}

TEST_F(SettingsValidatorTest, AnUnsupportedOptionBecomesUnspecifiedOrTheFirstSupportedValue) {
  // The difference between these two comes from the feature table: kSides has the always-required
  // policy and kMedia has none. No required list is set in this test.
  settings.SetOptionValue(Path({kMedia}), Value(kLetter));     // not required: "unspecified"
  settings.SetOptionValue(Path({kSides}), Value(kOneSided));   // required: the first supported value
  settings.SetOptionValue(Path({kCopies}), Value(kA4), true);  // an option of an integer: left to the tree
  Correct();
  ValueId media, sides;
  settings.GetOptionValue(Path({kMedia}), media);
  settings.GetOptionValue(Path({kSides}), sides);
  // The wildcard value is how an unspecified option reads back.
  EXPECT_EQ(media, Value(ValueId::kWildcardValue));
  EXPECT_EQ(sides, Value(kTwoSided));
  EXPECT_TRUE(settings.IsSettingSpecified(Path({kSides})));
}

TEST_F(SettingsValidatorTest, ARequiredOptionWithNothingSupportedBecomesUnspecified) {
  // Empties the list the constructor filled. Without a first supported value to fall back on, even
  // the always-required sides end up as the wildcard.
  capabilities.SetSupportedValues(Path({kSides}), {}, false);
  settings.SetOptionValue(Path({kSides}), Value(kOneSided));
  Correct();
  ValueId sides;
  settings.GetOptionValue(Path({kSides}), sides);
  EXPECT_EQ(sides, Value(ValueId::kWildcardValue));
}

TEST_F(SettingsValidatorTest, ARunTimeValueOfAUserDefinableFeatureStays) {
  // Creates a value that is not in the value table, with its own name for the media feature. The
  // assertion below makes sure the test really works with a run-time value.
  ValueId const custom = ValueId::CreateNewValue(Feat(kMedia), CXString(u"my-paper"),
                                                 static_cast<DataModelIds::tagValueEnum>(ValueId::kWildcardValue));
  ASSERT_TRUE(custom.IsDynamicallyGeneratedAttributeId());
  settings.SetOptionValue(Path({kMedia}), custom);
  Correct();
  ValueId media;
  settings.GetOptionValue(Path({kMedia}), media);
  EXPECT_EQ(media, Value(ValueId::kWildcardValue));  // not user-definable yet

  // Being user-definable is a capability of the enclosing level, so media is listed for the job
  // level. The custom value has to be set again afterwards, because the first correction replaced
  // it with the wildcard.
  capabilities.SetUserDefinableFeatures(Path({}), Features({kMedia}), false);
  settings.SetOptionValue(Path({kMedia}), custom);
  Correct();
  settings.GetOptionValue(Path({kMedia}), media);
  EXPECT_EQ(media, custom);
}

TEST_F(SettingsValidatorTest, UnsupportedFeaturesAreRemovedWithEverythingBelowAndReported) {
  // Each path shows a different reason: the job name is in no list, tray media is missing from the
  // tray's own list, tray copies and staple are in their collections' lists, and collate has only
  // its stored capability.
  FeatureIdWithContext const jobName = Path({kJobName});
  FeatureIdWithContext const trayMedia = Path({kTray, kMedia});
  FeatureIdWithContext const trayCopies = Path({kTray, kCopies});
  FeatureIdWithContext const collate = Path({kCollate});
  FeatureIdWithContext const staple = Path({kFinishing, kStaple});
  settings.SetStringValue(jobName, CXString(u"report"));
  settings.SetOptionValue(trayMedia, Value(kA4));
  settings.SetIntegerValue(trayCopies, 2);
  settings.SetBooleanValue(collate, true);  // only its is-supported capability says yes
  settings.SetOptionValue(staple, Value(kStapleTop));
  // Registered after the values are set and before the correction, for the two settings that
  // should go and for the job level above them.
  Watch({jobName, trayMedia, Path({})}, DataModelIds::FEAT_CHANGE_VALUE_CHANGED);

  Correct();

  EXPECT_FALSE(Exists(jobName));
  EXPECT_FALSE(Exists(trayMedia));
  EXPECT_TRUE(Exists(trayCopies));
  EXPECT_TRUE(Exists(collate));
  EXPECT_TRUE(Exists(staple));
  EXPECT_TRUE(Reported(jobName, DataModelIds::FEAT_CHANGE_VALUE_CHANGED));
  EXPECT_TRUE(Reported(trayMedia, DataModelIds::FEAT_CHANGE_VALUE_CHANGED));
  // A specified setting of the specified job level was removed: the job level changed too.
  EXPECT_TRUE(Reported(Path({}), DataModelIds::FEAT_CHANGE_VALUE_CHANGED));

  // A collection that is itself unsupported goes with its members.
  settings.SetIntegerValue(Path({kTray, kCopies}), 3);
  // The new list leaves out kTray, and the test relies on it replacing the job level's earlier
  // list, not adding to it. Tray copies are still in the tray's own list, so they can only
  // disappear along with the tray.
  capabilities.AddSupportedFeatures(Path({}), Features({kCopies, kMedia, kSides, kFinishing}), false);
  Correct();
  EXPECT_FALSE(Exists(Path({kTray})));
  EXPECT_FALSE(Exists(Path({kTray, kCopies})));
}

TEST_F(SettingsValidatorTest, ExaminingChangesNothingButStillReportsSpecifiedCollections) {
  // Two settings a correction would alter, copies outside 1..100 and an unsupported job name, next
  // to a valid staple that gives the finishing collection a specified member.
  settings.SetIntegerValue(Path({kCopies}), 500);
  settings.SetStringValue(Path({kJobName}), CXString(u"report"));
  settings.SetOptionValue(Path({kFinishing, kStaple}), Value(kStapleTop));
  Watch({Path({kCopies}), Path({kJobName})}, DataModelIds::FEAT_CHANGE_VALUE_CHANGED);
  Watch({Path({}), Path({kFinishing})}, DataModelIds::FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED);

  Validate(SettingsValidator::SVME_EXAMINE_ONLY, FeatureServices::ERFE_REPORT_REQUIRED_FEATURES);

  int copies = 0;
  settings.GetIntegerValue(Path({kCopies}), copies);
  EXPECT_EQ(copies, 500);
  EXPECT_TRUE(Exists(Path({kJobName})));
  // Both paths are watched above, so these checks show that examining sends no value change, and
  // not merely that nobody listened.
  EXPECT_FALSE(Reported(Path({kCopies}), DataModelIds::FEAT_CHANGE_VALUE_CHANGED));
  EXPECT_FALSE(Reported(Path({kJobName}), DataModelIds::FEAT_CHANGE_VALUE_CHANGED));
  // This report is expected although nothing was changed: in this mode the validator still
  // announces collections that are specified.
  EXPECT_TRUE(Reported(Path({kFinishing}), DataModelIds::FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED));
}

TEST_F(SettingsValidatorTest, EnforcingSpecifiesTheRequiredFeaturesOfEverySpecifiedCollection) {
  // Copies, page ranges and finishing all have the may-be-required policy, so these lists are what
  // makes them required. None of them has a value yet.
  capabilities.SetRequiredFeatures(Path({}), Features({kCopies, kPageRanges, kFinishing}), false);
  capabilities.SetRequiredFeatures(Path({kFinishing}), Features({kCopies}), false);
  settings.SetOptionValue(Path({kMedia}), Value(kA4));

  Validate(SettingsValidator::SVME_CORRECT_SETTINGS, FeatureServices::ERFE_ENFORCE_REQUIRED_FEATURES);

  EXPECT_TRUE(settings.IsSettingSpecified(Path({kCopies})));
  EXPECT_TRUE(settings.IsSettingSpecified(Path({kFinishing})));
  // Finishing was absent before the run. Its own required list must therefore be applied after the
  // walk has created it, not just to collections that existed at the start.
  EXPECT_TRUE(settings.IsSettingSpecified(Path({kFinishing, kCopies})));  // one level down
  // A required plain list gets its first item, not the list as a whole.
  FeatureIdWithContext firstRange = Path({kPageRanges});
  // Item index 0 is the first item of the list, so the path names the range inside the list and
  // not the list itself.
  firstRange.PushListOfValuesItemId(ListOfValuesItemId(0));
  EXPECT_TRUE(Exists(firstRange));
}

TEST_F(SettingsValidatorTest, AnUnspecifiedTreeIsLeftAloneByAFilterOfSpecifiedValues) {
  settings.SetIntegerValue(Path({kCopies}), 500);
  // Clears the mark on the root while the out-of-range 500 stays stored below it. If the filter
  // let the tree through, copies would be corrected to 1.
  settings.GetRootList()->SetIsSpecified(false);
  auto filter = std::make_unique<SettingsValidationAttributeFilter>(&capabilities, DataModelIds::IOECONTEXT_INCLUSIVE,
                                                                    DataModelIds::IOEFE_INCLUSIVE);
  // Validate() always uses a different kind of data, so this test builds its own filter and
  // validator. It watches nothing and needs no notification.
  filter->SetKindOfData(1);
  SettingsValidator(capabilities, std::move(filter), settings)
      .ValidateSettings(SettingsValidator::SVME_CORRECT_SETTINGS, FeatureServices::ERFE_ENFORCE_REQUIRED_FEATURES);
  int copies = 0;
  settings.GetIntegerValue(Path({kCopies}), copies);
  EXPECT_EQ(copies, 500);
}

TEST_F(SettingsValidatorTest, TheRequiredFeatureWalkWithoutFixingChangesNothing) {
  capabilities.SetRequiredFeatures(Path({}), Features({kCopies, kFinishing}), false);
  // Calls the walk directly, without a validator. The false argument turns fixing off, so the two
  // missing required features must still be missing afterwards.
  RequiredFeatureHandler::RequiredFeaturesSettingsValidation(settings, capabilities, Path({}), Path({}), false, nullptr,
                                                             nullptr);
  EXPECT_FALSE(Exists(Path({kCopies})));
  EXPECT_FALSE(Exists(Path({kFinishing})));
}

TEST_F(SettingsValidatorTest, TheRequiredFeatureWalkTrustsTheCollectionValueItIsGiven) {
  capabilities.SetRequiredFeatures(Path({}), Features({kCopies, kPageRanges}), false);
  settings.SetIntegerValue(Path({kCopies}), 3);
  // The tree and the given list now disagree on purpose: copies are unspecified in the settings
  // but specified in the list built below.
  settings.SetIsSpecified(Path({kCopies}), false);
  ListOfAttributes given;
  given.AddAttributeWithValue(Feat(kCopies), std::make_unique<IntegerValue>(3));  // specified there
  given.AddAttributeWithValue(Feat(kPageRanges), std::make_unique<ListOfValues>());  // an empty list

  // The given list decides what is missing, while the fixes go into the settings. Copies look
  // satisfied in the list, so their unspecified state in the tree stays; the empty page-range list
  // does not count, so a first item is created in the tree.
  RequiredFeatureHandler::RequiredFeaturesSettingsValidation(settings, capabilities, Path({}), Path({}), true, &given,
                                                             nullptr);

  EXPECT_FALSE(settings.IsSettingSpecified(Path({kCopies})));  // left alone
  FeatureIdWithContext firstRange = Path({kPageRanges});
  firstRange.PushListOfValuesItemId(ListOfValuesItemId(0));
  EXPECT_TRUE(Exists(firstRange));  // an empty list does not satisfy it
}

}  // namespace
