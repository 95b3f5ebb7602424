// The capabilities manager over the small capability vocabulary: the inheritance search and when
// it materialises what it inherits, the support test, the policies that consult capabilities,
// the integration operations, links, and the features made at run time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CapabilitiesManager.h"
#include "CapabilitiesManagerFixture.h"
#include "CapabilityIdWithContext.h"
#include "FakeDataModelServices.h"
#include "FeatureChangeNotification.h"
#include "ListOfFeaturesSettingsReference.h"
#include "RecordingObserver.h"
#include "Settings.h"
#include "ValueCapabilitiesHelpers.h"

namespace {

using namespace caps_fixture;
using DataModelIds::CapabilityTypeEnum;

/// A feature path from its features, outermost first.
FeatureIdWithContext Path(std::initializer_list<LONG> features) {
  FeatureIdWithContext path;
  for (LONG feature : features) path.PushFeature(Feat(feature));
  return path;
}

std::vector<LONG> Enums(std::vector<FeatureId> const& features) {
  std::vector<LONG> enums;
  for (FeatureId const& feature : features) enums.push_back(feature.GetFeatureEnum());
  return enums;
}

class CapabilitiesManagerTest : public ::testing::Test {
 protected:
  /// The features the stored (not inherited) supported-features list of `context` holds.
  std::vector<LONG> StoredFeatures(FeatureIdWithContext const& context) {
    int state = Settings::SETTING_NOT_FOUND;
    std::vector<FeatureId> features;
    m_caps.GetWorkingSettings()
        .GetListOfFeaturesSettingsReference(CapabilityIdWithContext(context, DataModelIds::CAPTYPE_SUPPORTED_FEATURES),
                                            state)
        .GetVectorOfFeatures(features);
    return Enums(features);
  }

  /// Supports the tray at the job level and copies inside it.
  void SupportCopiesInTray() {
    m_caps.AddSupportedFeatures(FeatureIdWithContext(), {Feat(kTray), Feat(kCopies)}, true);
    m_caps.AddSupportedFeature(Path({kTray}), Feat(kCopies), true);
  }

  CapabilitiesManagerFixture m_dictionaries;
  FakeDataModelServices m_services;
  CapabilitiesManager m_caps{m_services, DataModelIds::DM_MODE_DOC_AND_DEVICE, false,
                             &m_services.GetFeatureChangeObserverManagerRef()};
};

TEST_F(CapabilitiesManagerTest, CapabilitySettingsAreMadeOnceWithInclusiveContexts) {
  Settings& first = m_caps.GetWorkingSettings();
  m_caps.SetIntegerRange(Path({kCopies}), 1, 9);
  EXPECT_EQ(&first, &m_caps.GetWorkingSettings());
  EXPECT_EQ(DataModelIds::IOECONTEXT_INCLUSIVE, first.GetContextsMode());
  EXPECT_EQ(DataModelIds::SETTINGS_CAPABILITIES, first.GetSettingsInstanceId().GetSettingsEnum());
  EXPECT_EQ(static_cast<IListOfFeaturesNotifier*>(&m_caps), first.GetListOfFeaturesNotifier());
  EXPECT_FALSE(first.GetImportFlag());
}

// Written once at the job level, asked for inside the tray: found by inheritance; after
// integration the answer is copied into the tray, where the next question finds it directly.
TEST_F(CapabilitiesManagerTest, InheritedCapabilityIsCopiedOnceIntegrationIsComplete) {
  SupportCopiesInTray();
  m_caps.SetIntegerRange(Path({kCopies}), 1, 99);
  const FeatureIdWithContext inTray = Path({kTray, kCopies});
  const CapabilityIdWithContext asked(inTray, DataModelIds::CAPTYPE_INT_RANGE);

  struct Step {
    bool integrationComplete;
    bool inherited;
    bool copied;
  };
  const Step steps[] = {
      {false, true, false},  // used, not copied
      {false, true, false},  // still only in the job
      {true, true, true},    // copied into the tray
      {true, false, false},  // found directly
  };
  for (Step const& step : steps) {
    m_caps.SetIntegrationComplete(step.integrationComplete);
    int min = 0;
    int max = 0;
    RangeValuesCapabilitiesHelper helper(min, max);
    bool inherited = false;
    bool copied = false;
    EXPECT_EQ(Settings::SETTING_SPECIFIED, m_caps.FindCapability(inTray, helper, asked, inherited, copied, false));
    EXPECT_EQ(std::make_pair(1, 99), std::make_pair(min, max));
    EXPECT_EQ(step.inherited, inherited) << "integration " << step.integrationComplete;
    EXPECT_EQ(step.copied, copied) << "integration " << step.integrationComplete;
  }
  int min = 0;
  int max = 0;
  EXPECT_EQ(Settings::SETTING_SPECIFIED, m_caps.GetWorkingSettings().GetRangeValue(asked, min, max));
}

TEST_F(CapabilitiesManagerTest, CopyAlwaysCopiesBeforeIntegration) {
  SupportCopiesInTray();
  m_caps.SetIntegerRange(Path({kCopies}), 2, 3);
  int min = 0;
  int max = 0;
  RangeValuesCapabilitiesHelper helper(min, max);
  bool inherited = false;
  bool copied = false;
  const FeatureIdWithContext inTray = Path({kTray, kCopies});
  m_caps.FindCapability(inTray, helper, CapabilityIdWithContext(inTray, DataModelIds::CAPTYPE_INT_RANGE), inherited,
                        copied, true);
  EXPECT_TRUE(inherited);
  EXPECT_TRUE(copied);
}

TEST_F(CapabilitiesManagerTest, UnsupportedFeatureHasNoCapabilitiesButItsListOfFeatures) {
  m_caps.SetIntegerRange(Path({kCopies}), 1, 5);
  m_caps.AddSupportedFeature(Path({kSheet}), Feat(kCopies), true);  // lists copies for the sheet, which is itself unlisted
  int min = 0;
  int max = 0;
  EXPECT_FALSE(m_caps.GetIntegerRange(Path({kCopies}), min, max));
  EXPECT_FALSE(m_caps.IsFeatureSupported(Path({kSheet}), true, true));
  EXPECT_EQ(std::vector<LONG>{kCopies},
            [&] {
              std::vector<FeatureId> features;
              m_caps.GetListOfFeaturesSettingsReference(Path({kSheet}), nullptr, nullptr).GetVectorOfFeatures(features);
              return Enums(features);
            }());
}

// The support test: the structure (context or enclosing collection) must be supported before
// the feature's own listing counts.
TEST_F(CapabilitiesManagerTest, SupportTestTable) {
  m_caps.AddSupportedFeatures(FeatureIdWithContext(), {Feat(kTray), Feat(kMedia)}, true);
  m_caps.AddSupportedFeature(Path({kTray}), Feat(kCopies), true);
  m_caps.AddSupportedFeature(Path({kSheet}), Feat(kCopies), true);
  m_caps.AddSupportedFeature(Path({kTray}), Feat(kMediaType), true);  // through media-col in the tray

  struct Case {
    FeatureIdWithContext path;
    bool supported;
    char const* why;
  };
  const Case cases[] = {
      {FeatureIdWithContext(), true, "the job itself"},
      {Path({kMedia}), true, "listed at the job"},
      {Path({kCopies}), false, "listed only inside contexts"},
      {Path({kTray, kCopies}), true, "listed in a supported context"},
      {Path({kSheet, kCopies}), false, "listed in an unsupported context"},
      {Path({kTrayContext, kCopies}), true, "a job-ticket companion stands for its context"},
      {Path({kTray, kMediaType}), true, "a member through its collection"},
      {Path({kMediaType}), false, "its collection is not supported at the job"},
  };
  for (bool useCache : {false, true}) {
    for (Case const& c : cases) {
      EXPECT_EQ(c.supported, m_caps.IsFeatureSupported(c.path, useCache, useCache)) << c.why << ", cache " << useCache;
      // Asked again, the cache answers the same.
      EXPECT_EQ(c.supported, m_caps.IsFeatureSupported(c.path, true, true)) << c.why;
    }
  }
}

TEST_F(CapabilitiesManagerTest, MemberOfUnsupportedCollectionBringsItsCollectionAlong) {
  m_caps.AddSupportedFeature(Path({kTray}), Feat(kMediaType), true);
  EXPECT_EQ(std::vector<LONG>{kMediaCol}, StoredFeatures(Path({kTray})));
  EXPECT_EQ(std::vector<LONG>{kMediaType}, StoredFeatures(Path({kTray, kMediaCol})));
}

TEST_F(CapabilitiesManagerTest, FeaturesAddedToAnImpliedParentGoToTheNearestRealContext) {
  m_caps.AddSupportedFeature(Path({kTray, kMediaCol}), Feat(kCopies), true);
  EXPECT_EQ(std::vector<LONG>{kCopies}, StoredFeatures(Path({kTray})));
  EXPECT_TRUE(StoredFeatures(Path({kTray, kMediaCol})).empty());
}

TEST_F(CapabilitiesManagerTest, MergeIntoAnInheritedListStartsFromACopyOfIt) {
  // A list stored for the tray is what a deeper tray context inherits.
  m_caps.AddSupportedFeatures(Path({kTray}), {Feat(kCopies), Feat(kMedia)}, false);
  m_caps.AddSupportedFeature(Path({kBin, kTray}), Feat(kCollate), true);
  EXPECT_EQ((std::vector<LONG>{kCopies, kMedia, kCollate}), StoredFeatures(Path({kBin, kTray})));
  // Replacing does not look at what is inherited.
  m_caps.AddSupportedFeatures(Path({kFinishing, kTray}), {Feat(kCollate)}, false);
  EXPECT_EQ(std::vector<LONG>{kCollate}, StoredFeatures(Path({kFinishing, kTray})));
}

TEST_F(CapabilitiesManagerTest, RemovingSupportedFeaturesKeepsTheCacheAsFarAsItStaysTrue) {
  m_caps.AddSupportedFeatures(FeatureIdWithContext(), {Feat(kTray), Feat(kCopies), Feat(kMedia)}, true);
  m_caps.AddSupportedFeature(Path({kTray}), Feat(kCopies), true);
  ASSERT_TRUE(m_caps.IsFeatureSupported(Path({kMedia}), true, true));
  ASSERT_TRUE(m_caps.IsFeatureSupported(Path({kTray, kCopies}), true, true));
  const std::size_t cached = m_caps.GetIsSupportedCache().GetSize();

  // A plain feature: its own entry turns false, the rest stays.
  m_caps.RemoveSupportedFeature(Path({kCopies}));
  EXPECT_EQ(cached + 1, m_caps.GetIsSupportedCache().GetSize());
  EXPECT_FALSE(m_caps.IsFeatureSupported(Path({kCopies}), true, true));
  EXPECT_TRUE(m_caps.IsFeatureSupported(Path({kMedia}), true, true));

  // Known as unsupported already: nothing is written, nobody hears of it.
  std::vector<Delivery> log;
  RecordingObserver observer("observer", log);
  m_services.RegisterObserver(observer, SettingsInstanceId(DataModelIds::SETTINGS_CAPABILITIES),
                              FeatureIdWithContext(Feat(FeatureId::kWildcardFeature)), 26010);
  m_caps.RemoveSupportedFeature(Path({kCopies}));
  EXPECT_TRUE(log.empty());

  // A parent feature: every cached answer may change.
  m_caps.RemoveSupportedFeature(Path({kTray}));
  EXPECT_TRUE(m_caps.GetIsSupportedCache().IsEmpty());
  EXPECT_FALSE(m_caps.IsFeatureSupported(Path({kTray, kCopies}), true, true));
  EXPECT_FALSE(log.empty());
  m_services.UnregisterObserver(observer, SettingsInstanceId(DataModelIds::SETTINGS_CAPABILITIES),
                                FeatureIdWithContext(Feat(FeatureId::kWildcardFeature)), 26010);
}

TEST_F(CapabilitiesManagerTest, RemoveSupportedValuesTakesOnlyTheFirstOccurrence) {
  m_caps.AddSupportedFeature(FeatureIdWithContext(), Feat(kMedia), true);
  const ValueId a4(static_cast<DataModelIds::tagValueEnum>(kA4));
  const ValueId letter(static_cast<DataModelIds::tagValueEnum>(kLetter));
  m_caps.SetSupportedValues(Path({kMedia}), {a4, letter, a4}, false);
  EXPECT_FALSE(m_caps.RemoveSupportedValues(Path({kMedia}), {a4}));
  std::vector<ValueId> values;
  EXPECT_TRUE(m_caps.GetSupportedValues(Path({kMedia}), values));
  EXPECT_EQ((std::vector<ValueId>{letter, a4}), values);
}

// A required-features list further out counts only for a context that shares a supported
// feature with the context where it is stored.
TEST_F(CapabilitiesManagerTest, RequiredListIsInheritedOnlyAcrossContextsSharingAFeature) {
  m_caps.AddSupportedFeatures(FeatureIdWithContext(), {Feat(kTray), Feat(kFinishing), Feat(kBin)}, true);
  m_caps.AddSupportedFeature(Path({kFinishing}), Feat(kTray), true);
  m_caps.AddSupportedFeature(Path({kBin}), Feat(kTray), true);
  m_caps.AddSupportedFeatures(Path({kTray}), {Feat(kCopies), Feat(kMedia)}, false);
  m_caps.AddSupportedFeatures(Path({kFinishing, kTray}), {Feat(kCopies)}, false);
  m_caps.AddSupportedFeatures(Path({kBin, kTray}), {Feat(kCollate)}, false);
  m_caps.SetRequiredFeatures(Path({kTray}), {Feat(kCopies)}, false);

  std::vector<FeatureId> required;
  m_caps.GetRequiredFeatures(Path({kFinishing, kTray})).GetVectorOfFeatures(required);
  EXPECT_EQ(std::vector<LONG>{kCopies}, Enums(required)) << "shares copies with the tray";
  required.clear();
  m_caps.GetRequiredFeatures(Path({kBin, kTray})).GetVectorOfFeatures(required);
  EXPECT_TRUE(required.empty()) << "shares nothing with the tray";
}

TEST_F(CapabilitiesManagerTest, ReadOnlyTable) {
  m_caps.AddSupportedFeatures(FeatureIdWithContext(), {Feat(kCopies), Feat(kMedia), Feat(kUnknown), Feat(kOutputBin)},
                              true);
  m_caps.SetRequiredFeatures(FeatureIdWithContext(), {Feat(kOutputBin), Feat(kMedia)}, false);
  m_caps.SetSupportedValues(Path({kOutputBin}), {ValueId(static_cast<DataModelIds::tagValueEnum>(kTopBin))}, false);
  m_caps.SetSupportedValues(Path({kMedia}), {ValueId(static_cast<DataModelIds::tagValueEnum>(kA4))}, false);

  struct Case {
    LONG feature;
    bool readOnly;
    char const* why;
  };
  const Case cases[] = {
      {kCopies, false, "not required"},
      {kUnknown, true, "always required, an integer without a range reads as 0 to 0"},
      {kOutputBin, true, "required with a single value"},
      {kMedia, false, "a single value, but never required"},
  };
  for (Case const& c : cases) EXPECT_EQ(c.readOnly, m_caps.IsReadOnly(Path({c.feature}), false)) << c.why;

  CapabilitiesManager allReadOnly(m_services, DataModelIds::DM_MODE_DOC_AND_DEVICE, true,
                                  &m_services.GetFeatureChangeObserverManagerRef());
  EXPECT_TRUE(allReadOnly.IsReadOnly(Path({kCopies}), false));
}

TEST_F(CapabilitiesManagerTest, WriteToALinkedTargetLandsOnItsSource) {
  m_caps.AddSupportedFeatures(FeatureIdWithContext(), {Feat(kCopies), Feat(kTray)}, true);
  m_caps.AddSupportedFeature(Path({kTray}), Feat(kCopies), true);
  EXPECT_FALSE(m_caps.LinkCapabilities(Path({kTray, kCopies}), Path({kCopies})));
  m_caps.SetIntegerRange(Path({kTray, kCopies}), 4, 8);
  int min = 0;
  int max = 0;
  EXPECT_EQ(Settings::SETTING_SPECIFIED, m_caps.GetWorkingSettings().GetRangeValue(
                                             CapabilityIdWithContext(Path({kCopies}), DataModelIds::CAPTYPE_INT_RANGE),
                                             min, max));
  EXPECT_EQ(std::make_pair(4, 8), std::make_pair(min, max));
}

// Linking the same target again, or to another source and back, keeps it following its source.
TEST_F(CapabilitiesManagerTest, RelinkedTargetStillFollowsItsSource) {
  m_caps.AddSupportedFeatures(FeatureIdWithContext(), {Feat(kMedia), Feat(kTray)}, true);
  m_caps.AddSupportedFeatures(Path({kTray}), {Feat(kMedia)}, true);
  m_caps.AddSupportedFeatures(Path({kSheet}), {Feat(kMedia)}, true);
  const FeatureIdWithContext source = Path({kMedia});
  const FeatureIdWithContext target = Path({kTray, kMedia});
  const ValueId a4(static_cast<DataModelIds::tagValueEnum>(kA4));
  const ValueId letter(static_cast<DataModelIds::tagValueEnum>(kLetter));
  auto targetValues = [&] {
    std::vector<ValueId> values;
    m_caps.GetWorkingSettings().GetValueIdList(CapabilityIdWithContext(target, DataModelIds::CAPTYPE_SUPPORTED_VALUES),
                                               values);
    return values;
  };

  struct Relink {
    char const* what;
    std::vector<FeatureIdWithContext> sources;  // linked in this order, the last is the source
  };
  const Relink relinks[] = {
      {"linked once", {source}},
      {"linked twice to the same source", {source, source}},
      {"linked elsewhere and back", {Path({kSheet, kMedia}), source}},
  };
  for (Relink const& relink : relinks) {
    m_caps.SetSupportedValues(source, {a4}, false);
    for (FeatureIdWithContext const& each : relink.sources) m_caps.LinkCapabilities(target, each);
    EXPECT_EQ(std::vector<ValueId>{a4}, targetValues()) << relink.what << ": brought up to date";
    // The source changes later.
    m_caps.SetSupportedValues(source, {letter, a4}, false);
    EXPECT_EQ((std::vector<ValueId>{letter, a4}), targetValues()) << relink.what << ": follows the source";
    m_caps.UnlinkCapabilities(target);
  }

  // Unlinked, the target keeps what it has and no longer follows.
  m_caps.SetSupportedValues(source, {a4}, false);
  EXPECT_EQ((std::vector<ValueId>{letter, a4}), targetValues());
}

TEST_F(CapabilitiesManagerTest, StateOnlyFeatureIsTheOneFoundOrCreated) {
  // The name exists under another enum than the one asked for.
  const FeatureId found =
      m_caps.CreateStateOnlyFeature(CXString(u"copies"), static_cast<DataModelIds::tagFeatureEnum>(kStateOnly),
                                    DataModelIds::DM_MODE_DOC_AND_DEVICE, true);
  EXPECT_EQ(kCopies, found.GetFeatureEnum());
  // A new name: a new integer feature of its own, added to the job.
  const FeatureId created =
      m_caps.CreateStateOnlyFeature(CXString(u"brand-new-state"), static_cast<DataModelIds::tagFeatureEnum>(1),
                                    DataModelIds::DM_MODE_DOC_AND_DEVICE, true);
  EXPECT_GT(created.GetFeatureEnum(), FeatureId::kLastGeneratedFeature);
  EXPECT_EQ(AttributeValue::AVTE_INTEGER, created.GetSyntax());
  EXPECT_TRUE(m_caps.IsStateOnlyFeature(FeatureIdWithContext(created)));
  EXPECT_EQ((std::vector<LONG>{kCopies, created.GetFeatureEnum()}), StoredFeatures(FeatureIdWithContext()));
}

TEST_F(CapabilitiesManagerTest, ListOfFeaturesChangesAreAnnouncedPerKind) {
  std::vector<Delivery> log;
  RecordingObserver observer("observer", log);
  const SettingsInstanceId capabilities(DataModelIds::SETTINGS_CAPABILITIES);
  const FeatureIdWithContext anyFeature(Feat(FeatureId::kWildcardFeature));
  m_services.RegisterObserver(observer, capabilities, anyFeature, 26010);
  m_caps.AddSupportedFeature(FeatureIdWithContext(), Feat(kCopies), true);

  std::vector<std::pair<LONG, std::string>> seen;
  for (Delivery const& delivery : log) {
    for (FeatureChangeNotification const& change : delivery.changes) {
      if (change.GetSettingIdWithContext().GetPathKind() != AttributeId::AIE_FEATUREID) continue;
      seen.emplace_back(change.GetFeatureChangeId().GetFeatureChangeEnum(),
                        Utf8(change.GetSettingIdWithContext().GetSetting().GetUniqueName()));
    }
  }
  for (LONG kind : {DataModelIds::FEAT_CHANGE_SUPPORTED_CHANGED, DataModelIds::FEAT_CHANGE_REQUIRED_CHANGED,
                    DataModelIds::FEAT_CHANGE_USER_DEFINABLE_CHANGED}) {
    EXPECT_NE(seen.end(), std::find(seen.begin(), seen.end(), std::make_pair(kind, std::string("copies")))) << kind;
  }
  m_services.UnregisterObserver(observer, capabilities, anyFeature, 26010);
}

}  // namespace
