// The upgrade of imported data in a data model built by the data-model manager, driven by real
// imports of attribute bytes from outside data: the value upgrades, the personal saved job per
// device, the deprecated tray under its parents, the colour upgrade per writer's version, and the
// upgrade forwards of the feature services.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../manager/tests/ManagerFixture.h"
#include "../../settings/tests/RecordingObserver.h"
#include "AttributeBytes.h"
#include "AttributeBytesId.h"
#include "AttributeBytesListTranslator.h"
#include "AttributeBytesListValue.h"
#include "AttributeBytesRawList.h"
#include "AttributeBytesValue.h"
#include "FeatureIdWithContext.h"
#include "HandlerIds.h"
#include "ICapabilitiesIntegrator.h"
#include "ListOfFeaturesRef.h"
#include "OptionFeatureRef.h"
#include "SourceDataIntegratorInterfaces.h"
#include "TempRoot.h"

namespace {

using namespace DataModelIds;
using handler_ids::F;
using handler_ids::Path;
using handler_ids::V;

// Feature numbers as the tests use them. F and Path make model ids from them, and the record
// builders below make attribute-byte ids from the same numbers.
constexpr LONG kColorMode = 9, kPersonal = 37, kBanner = 47, kDraft = 54, kSaveDisposition = 63, kEffects = 115,
               kTrapping = 117, kCorrection = 143, kTonerSaver = 150, kInputTray = 193, kCoverFront = 197,
               kJobSaveDisposition = 202, kSaveInfo = 203, kMediaCol = 210, kFamily = 285, kVersionHigh = 594,
               kVersionLow = 595, kSaveContext = 635, kAdjustmentSet = 673, kColorTrapping = 691, kJobSheets = 706,
               kTrayNoParent = 803;
// Value numbers. 5001 has a special role here: Read shows it as "-" whatever its specified state.
constexpr LONG kUnspecified = 5001, kColor = 5970, kGray = 5971, kGrayCorrection = 6018, kAutoCorrection = 6019,
               kTop = 7147, kMiddle = 7149, kVondar = 8432;

// The specified flag is stored in the record beside the value, which lets a test check that an
// upgrade carries the state over along with the value.
AttributeBytes Option(LONG feature, LONG value, bool specified = true) {
  return AttributeBytes(AttributeBytesFeatureId(feature),
                        AttributeBytesOptionValue(AttributeBytesValueId(value), specified));
}
AttributeBytes Integer(LONG feature, LONG value) {
  return AttributeBytes(AttributeBytesFeatureId(feature), AttributeBytesIntegerValue(value));
}
AttributeBytesRawList Raw(std::vector<AttributeBytes> const& records) {
  AttributeBytesRawList list;
  for (AttributeBytes const& record : records) list.AddAttributeBytes(record);
  return list;
}
// Nests a complete raw list as the value of one record. This is how a test places a feature below
// a parent such as kCoverFront instead of at the job level.
AttributeBytes Collection(LONG feature, std::vector<AttributeBytes> const& records) {
  return AttributeBytes(AttributeBytesFeatureId(feature), AttributeBytesListValue(1, Raw(records), true));
}
/// The records of a writer's driver version "w0.w1.0.0".
std::vector<AttributeBytes> Version(WORD w0, WORD w1) {
  // Packs two 16-bit parts into one number, the first in the upper half: 5091 and 3 give 5091 *
  // 65536 + 3 = 333643779. The second record holds the last two parts, here zero.
  return {Integer(kVersionHigh, (static_cast<LONG>(w0) << 16) | w1), Integer(kVersionLow, 0)};
}

/// What the device supports of the saved-job features.
struct SaveSupport {
  // Covers both kSaveInfo and the kSaveContext nested in it, so switching it off removes the whole
  // branch.
  bool context = true;
  bool disposition = true;
};

// A populated data model with one device as its source. A test imports records into the current or
// the default settings and reads the outcome as short text. The upgrade runs inside Import, so
// Read can follow directly.
class UpgradeModel {
 public:
  explicit UpgradeModel(SaveSupport save = {}) : m_source("device", m_trace) {
    // The lambda is stored in m_source, so it takes its own copy of the parameter, which ends with
    // the constructor.
    m_source.integrate = [save](SourceDataIntegratorInterfaces& integrator) {
      ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
      caps.AddSupportedFeatures(FeatureIdWithContext(),
                                {F(kColorMode), F(kPersonal), F(kBanner), F(kDraft), F(kEffects), F(kTrapping),
                                 F(kCorrection), F(kTonerSaver), F(kCoverFront), F(kJobSaveDisposition), F(kMediaCol),
                                 F(kAdjustmentSet), F(kColorTrapping), F(kJobSheets), F(kTrayNoParent)},
                                true);
      // The input tray is supported in the job's media collection and in the front cover's, and
      // kTrayNoParent beside both collections. The tray upgrade thus has a source and a target
      // under each of the two parents.
      caps.AddSupportedFeatures(Path({kMediaCol}), {F(kInputTray)}, true);
      caps.AddSupportedFeatures(Path({kCoverFront}), {F(kTrayNoParent), F(kMediaCol)}, true);
      caps.AddSupportedFeatures(Path({kCoverFront, kMediaCol}), {F(kInputTray)}, true);
      // Lists what the device supports below kJobSaveDisposition. With both switches off the list
      // stays empty and the call is skipped: the collection itself is still supported, but nothing
      // is declared inside it.
      std::vector<FeatureId> disposition;
      if (save.context) disposition.push_back(F(kSaveInfo));
      if (save.disposition) disposition.push_back(F(kSaveDisposition));
      if (!disposition.empty()) caps.AddSupportedFeatures(Path({kJobSaveDisposition}), disposition, true);
      // One level further down, so it is declared just when kSaveInfo was added to the list above.
      if (save.context) caps.AddSupportedFeatures(Path({kJobSaveDisposition, kSaveInfo}), {F(kSaveContext)}, true);
    };
    // The device contributes capabilities but no settings, so what the tests read comes from the
    // model's own defaults, the import and the upgrade.
    m_source.update = [](FeatureServices&) {};
    std::vector<DataSource*> sources{&m_source};
    m_fixture.manager->PopulateFromSourceData(sources, true);
  }

  DataModelManager& Model() { return *m_fixture.manager; }

  /// Imports the records as outside data into the current or the default settings.
  void Import(std::vector<AttributeBytes> const& records, bool defaults = false) {
    // The translator chosen here decides which settings instance is written. The import call after
    // it is the same for both.
    std::unique_ptr<AttributeBytesListTranslator> translator =
        defaults ? Model().GetAttributeBytesListTranslatorForDefaults(FPE_ALL_FEATURES)
                 : Model().GetAttributeBytesListTranslator(FPE_ALL_FEATURES, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
    // Declares the records as external data that may stem from an older version, the kind of
    // import whose upgrade these tests examine.
    translator->ImportSettings(Raw(records), AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                               AttributeTranslator::E_ACTION_REPLACE);
  }

  ListOfFeaturesRef SettingsOf(bool defaults) {
    return defaults ? Model().GetDefaultSettings() : Model().GetFeatures();
  }
  /// "value" or "value?" (unspecified) of an option; "-" for unspecified 5001.
  std::string Read(FeatureIdWithContext const& path, bool defaults = false) {
    // GetValue fills in the value even when it returns false for unspecified, which is why both
    // parts can be shown: 7060 unspecified reads "7060?". Unsupported features are tolerated, so a
    // test can also read paths the device does not offer.
    ValueId value;
    bool specified = SettingsOf(defaults).GetOptionFeature(path).GetValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
    // Has to come before the general text, or an absent setting would read "5001" or "5001?"
    // depending on its state.
    if (value.GetValueEnum() == kUnspecified) return "-";
    return std::to_string(value.GetValueEnum()) + (specified ? "" : "?");
  }

 private:
  tlm::testing::TempRoot m_root;
  ManagerFixture m_fixture;
  std::vector<std::string> m_trace;
  TracingDataSource m_source;
};

}  // namespace

TEST(UpgradeImportedDataHandler, DeprecatedValuesBecomeTheirSuccessorsWithTheirSpecifiedState) {
  struct Case {
    LONG deprecated;
    LONG value;
    bool specified;
    FeatureIdWithContext successor;
    char const* expected;
    char const* expectedInCurrent = nullptr;  // where the current settings differ
  } const cases[] = {
      {kDraft, 8391, true, Path({kTonerSaver}), "7060"},
      {kDraft, 8391, false, Path({kTonerSaver}), "7060?"},
      {kDraft, 8390, true, Path({kTonerSaver}), "7061"},
      {kBanner, 5431, true, Path({kJobSheets}), "9587"},
      {kBanner, 5430, true, Path({kJobSheets}), "9585"},
      {kBanner, 5430, false, Path({kJobSheets}), "9585?"},
      {kColorTrapping, 9560, true, Path({kTrapping}), "6000"},
      {kPersonal, 8071, true, Path({kJobSaveDisposition, kSaveInfo, kSaveContext}), "8786"},
      {kPersonal, 8072, true, Path({kJobSaveDisposition, kSaveDisposition}), "5532"},
      // The collection the upgrade creates in the job has its required features specified.
      {kPersonal, 8072, false, Path({kJobSaveDisposition, kSaveDisposition}), "5532?", "5532"},
  };
  for (bool defaults : {false, true}) {
    for (Case const& c : cases) {
      SCOPED_TRACE(std::to_string(c.deprecated) + "=" + std::to_string(c.value) + (c.specified ? "" : "?") +
                   (defaults ? " defaults" : " current"));
      // A new model per case, because several rows write the same successor: a 7060 left in
      // kTonerSaver by one row could hide a failure in the next.
      UpgradeModel model;
      model.Import({Option(c.deprecated, c.value, c.specified)}, defaults);
      // The second text applies to the current settings and just to rows that give one. The last
      // row reads "5532?" in the defaults but "5532" in the job.
      EXPECT_EQ(model.Read(c.successor, defaults), !defaults && c.expectedInCurrent ? c.expectedInCurrent : c.expected);
      // The other settings instance is not touched (an absent current setting reads the default's, unspecified).
      EXPECT_EQ(model.Read(c.successor, !defaults).back(), defaults ? '?' : '-');
    }
  }
}

TEST(UpgradeImportedDataHandler, ValuesWithoutSuccessorChangeNothing) {
  struct Case {
    LONG deprecated;
    LONG value;
    FeatureIdWithContext successor;
  } const cases[] = {
      {kBanner, 5432, Path({kJobSheets})},
      {kColorTrapping, 9561, Path({kTrapping})},
      {kDraft, 8392, Path({kTonerSaver})},
  };
  for (Case const& c : cases) {
    UpgradeModel model;
    // The reading before the import serves as the expected result, so the test does not depend on
    // which value the successor starts with.
    std::string before = model.Read(c.successor);
    model.Import({Option(c.deprecated, c.value)});
    EXPECT_EQ(model.Read(c.successor), before) << c.deprecated;
  }
}

TEST(UpgradeImportedDataHandler, SavedJobBecomesWhatTheDeviceSupports) {
  struct Case {
    SaveSupport support;
    char const* context;
    char const* disposition;
  } const cases[] = {
      {{true, true}, "8785", "5531"},
      {{true, false}, "8785", "-"},
      {{false, true}, "-", "5531"},
      {{false, false}, "-", "-"},
  };
  // One deprecated value, 8070, can lead to two settings: 8785 in the save context and 5531 in the
  // save disposition. Each is written where the device supports it, independently of the other,
  // and with neither supported the import still succeeds and both read "-".
  for (bool defaults : {false, true}) {
    for (Case const& c : cases) {
      // The trace starts with the two switches as digits: "10 defaults" is a device with the
      // context but without the disposition.
      SCOPED_TRACE(std::to_string(c.support.context) + std::to_string(c.support.disposition) +
                   (defaults ? " defaults" : " current"));
      UpgradeModel model(c.support);
      model.Import({Option(kPersonal, 8070)}, defaults);
      EXPECT_EQ(model.Read(Path({kJobSaveDisposition, kSaveInfo, kSaveContext}), defaults), c.context);
      EXPECT_EQ(model.Read(Path({kJobSaveDisposition, kSaveDisposition}), defaults), c.disposition);
    }
  }
}

TEST(UpgradeImportedDataHandler, DeprecatedTrayMovesIntoTheMediaCollectionOfEachParent) {
  for (bool defaults : {false, true}) {
    UpgradeModel model;
    // Two trays that differ in value and state: kTop specified at the job level, kMiddle
    // unspecified inside the front cover. A mix-up of the parents or a lost state would show in
    // the readings below.
    model.Import({Option(kTrayNoParent, kTop), Collection(kCoverFront, {Option(kTrayNoParent, kMiddle, false)})},
                 defaults);
    EXPECT_EQ(model.Read(Path({kMediaCol, kInputTray}), defaults), std::to_string(kTop));
    // The question mark shows that the move keeps the unspecified state: the result reads "7149?".
    EXPECT_EQ(model.Read(Path({kCoverFront, kMediaCol, kInputTray}), defaults), std::to_string(kMiddle) + "?");
    // The deprecated settings stay.
    EXPECT_EQ(model.Read(Path({kTrayNoParent}), defaults), std::to_string(kTop));
  }
}

TEST(UpgradeImportedDataHandler, ColourOfOlderWritersFollowsTheColourEffect) {
  using Records = std::vector<AttributeBytes>;
  // Gray effect with automatic correction. When the upgrade applies, the effect wins and the
  // correction turns from 6019 into 6018, with the same value in the adjustment set. When it does
  // not, the correction stays 6019 as imported and the adjustment set stays absent.
  Records const grayAutomatic{Option(kEffects, kGray), Option(kCorrection, kAutoCorrection)};
  // A version that would be upgraded by its number, combined with family 8432. The expected "6019
  // -" shows that this family is left out whatever its version.
  Records vondar = Version(5091, 0);
  vondar.push_back(Option(kFamily, kVondar));
  // The rows mark the limits of the colour upgrade. 5091.3 is upgraded and 5092.0 is not, nor is
  // data without a version. An effect that contradicts the colour mode writes nothing. An
  // adjustment set present in the data keeps both values as imported, and an effect inside a
  // collection does not count for the job.
  struct Case {
    char const* name;
    Records writer;        // the identification records of the data
    Records colour;        // the colour records imported
    char const* expected;  // "correction adjustment-set" afterwards
  } const cases[] = {
      {"5091 grayscale", Version(5091, 3), grayAutomatic, "6018 6018"},
      {"5091 colour", Version(5091, 0), {Option(kEffects, kColor), Option(kColorMode, kColor)}, "6019 6019"},
      {"5091 effect against mode", Version(5091, 0), {Option(kEffects, kGray), Option(kColorMode, kColor)}, "- -"},
      {"5092.0.0.0", Version(5092, 0), grayAutomatic, "6019 -"},
      {"no version", {}, grayAutomatic, "6019 -"},
      {"family 8432", vondar, grayAutomatic, "6019 -"},
      {"with an adjustment set", Version(5091, 0),
       {Option(kEffects, kGray), Option(kCorrection, kAutoCorrection), Option(kAdjustmentSet, kAutoCorrection)},
       "6019 6019"},
      {"effect inside a collection", Version(5091, 0), {Collection(kCoverFront, {Option(kEffects, kGray)})}, "- -"},
  };
  for (bool defaults : {false, true}) {
    for (Case const& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (defaults ? " defaults" : " current"));
      UpgradeModel model;
      // The identification records come first and the colour records are appended, so one import
      // carries the writer's version together with the settings to be judged by it.
      Records records = c.writer;
      records.insert(records.end(), c.colour.begin(), c.colour.end());
      model.Import(records, defaults);
      EXPECT_EQ(model.Read(Path({kCorrection}), defaults) + " " + model.Read(Path({kAdjustmentSet}), defaults),
                c.expected);
      // The writer's attributes belong to one import only.
      EXPECT_EQ(model.Model().GetUpgradeServicesRef().GetImportedDataDriverVersionAttributes().Get(), nullptr);
    }
  }
}

TEST(UpgradeImportedDataHandler, FacadeForwardsUpgradeRegistrationsToTheServices) {
  UpgradeModel model;
  std::vector<Delivery> log;
  RecordingObserver upgrader("upgrader", log);
  RecordingObserver event("event", log);
  DataModelManager& facade = model.Model();
  // Registered through the manager rather than the services. The delivery during the import below
  // shows that both lead to the same registrations.
  facade.RegisterUpgradeObserver(upgrader, SettingsInstanceId(SETTINGS_CURRENT), Path({kDraft}), 26010);
  facade.RegisterForUpgradeEvent(event, 26010);
  model.Import({Option(kDraft, 8391)});
  // One bundle for the changed feature and one event after it. The two observers have the same
  // priority number, so the order comes from the services, which tell feature observers first.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].observer, "upgrader");
  EXPECT_EQ(log[1].events, std::vector<LONG>{EVENT_EXTERNAL_DATA_IMPORTED_AND_READY_FOR_UPGRADE});
  // Repeats the instance, path and priority of the registration.
  facade.UnregisterUpgradeObserver(upgrader, SettingsInstanceId(SETTINGS_CURRENT), Path({kDraft}), 26010);
  facade.UnregisterForUpgradeEvent(event, 26010);
  model.Import({Option(kDraft, 8391)});
  // The second import is the same as the first, so an unchanged count shows that both
  // registrations are gone.
  EXPECT_EQ(log.size(), 2u);
}

// Data that carries a deprecated feature and its successor: the import writes both, then the
// upgrade, which runs when the import has ended, writes the successor from the deprecated value.
TEST(UpgradeImportedDataHandler, TheDeprecatedValueWinsOverItsSuccessorInTheSameData) {
  UpgradeModel model;
  // The two records disagree on purpose: kTonerSaver arrives as 7061, while 8391 in kDraft stands
  // for 7060. Reading 7060 afterwards shows that the upgrade wrote last.
  model.Import({Option(kTonerSaver, 7061), Option(kDraft, 8391)});
  EXPECT_EQ(model.Read(Path({kTonerSaver})), "7060");
}

// Outside data imported into settings other than the current and default ones is not upgraded.
TEST(UpgradeImportedDataHandler, OtherSettingsInstancesAreNotUpgraded) {
  UpgradeModel model;
  // Same record and same import flags as in the upgraded cases. The target instance is the one
  // difference, so it alone accounts for the missing upgrade.
  model.Model()
      .GetAttributeBytesListTranslatorForDefaultSettings(FPE_ALL_FEATURES, DEFAULT_SETTINGS_SUPPLEMENTAL)
      ->ImportSettings(Raw({Option(kDraft, 8391)}), AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                       AttributeTranslator::E_ACTION_REPLACE);
  ListOfFeaturesRef supplemental = model.Model().GetSupplementalDefaultSettings();
  // Makes sure that the deprecated value arrived. Without this, an import that wrote nothing would
  // also leave the successor unspecified and the next check would pass for the wrong reason.
  ASSERT_EQ(supplemental.GetOptionFeature(F(kDraft)).GetValue().GetValueEnum(), 8391);
  EXPECT_EQ(supplemental.GetOptionFeature(F(kTonerSaver)).GetValue().GetValueEnum(), kUnspecified);
  // The ordinary defaults are read too, so an upgrade written to the wrong instance would be
  // noticed.
  EXPECT_EQ(model.Read(Path({kTonerSaver}), true), "-");
}
