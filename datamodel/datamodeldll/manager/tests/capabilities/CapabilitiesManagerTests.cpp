// The capabilities manager over the small capability vocabulary: the inheritance search and when
// it materialises what it inherits, the support test, the policies that consult capabilities,
// the integration operations, links, and the features made at run time.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "CapabilitiesManager.h"
#include "CapabilitiesManagerFixture.h"
#include "CapabilityIdWithContext.h"
#include "Dimension.h"
#include "../../../settings/tests/FakeDataModelServices.h"
#include "FeatureContextTracker.h"
#include "FeatureChangeNotification.h"
#include "ListOfFeaturesSettingsReference.h"
#include "../../../settings/tests/RecordingObserver.h"
#include "RangeOfInteger.h"
#include "Resolution.h"
#include "SetOfSettingIds.h"
#include "Settings.h"
#include "SupportedFeatureNotificationManager.h"
#include "ValueCapabilitiesHelpers.h"

namespace {

using namespace caps_fixture;
using DataModelIds::CapabilityTypeEnum;

// Turns features into plain numbers in list order, so a comparison also checks the order and a
// failure prints readable values.
std::vector<LONG> Enums(std::vector<FeatureId> const& features) {
  std::vector<LONG> enums;
  for (FeatureId const& feature : features) enums.push_back(feature.GetFeatureEnum());
  return enums;
}

/// Answers fixed supported contexts per feature.
class FixedContextTracker : public FeatureContextTracker {
 public:
  explicit FixedContextTracker(FeatureChangeObserverManager& manager) : FeatureContextTracker(manager) {}
  std::map<LONG, std::vector<FeatureIdWithContext>> contexts;
  void GetSupportedContexts(FeatureId const& feature, std::vector<FeatureIdWithContext>& out) const override {
    // A feature without an entry gives an empty list, and out is replaced in both cases, so
    // nothing from an earlier question remains in it.
    auto found = contexts.find(feature.GetFeatureEnum());
    out = found == contexts.end() ? std::vector<FeatureIdWithContext>() : found->second;
  }
};

/// The fake services with a feature-context tracker of fixed answers.
class TrackingServices : public FakeDataModelServices {
 public:
  // Built once the base class is complete, which is why the base's observer manager can be used
  // here. For the same reason a call made while the base is being constructed would not reach the
  // override below.
  FixedContextTracker tracker{GetFeatureChangeObserverManagerRef()};
  FeatureContextTracker& GetFeatureContextTrackerRef() override { return tracker; }
};

/// Remembers what it is told of changed supported features.
class RecordingSupportedFeatures : public SupportedFeatureNotificationManager {
 public:
  RecordingSupportedFeatures(DataModelFeatureServices& services, CapabilitiesManager& capabilities)
      : SupportedFeatureNotificationManager(services, capabilities) {}
  // Keeps sizes and not the objects, which are passed by reference and may not outlive the call. A
  // context length of 0 is the job and 1 a context directly in it.
  struct Call {
    std::size_t contextLength;
    std::uint32_t added;
    std::uint32_t removed;
  };
  std::vector<Call> calls;
  // Does not call the base class, so the listener records the change and sets off nothing further.
  void SupportedFeaturesHaveChanged(FeatureIdWithContext const& context, SetOfSettingIds const& added,
                                    SetOfSettingIds const& removed) override {
    std::vector<FeatureIdWithContext> components;
    context.GetComponents(components);
    calls.push_back({components.size(), added.GetSize(), removed.GetSize()});
  }
};

class CapabilitiesManagerTest : public ::testing::Test {
 protected:
  /// The features the stored (not inherited) supported-features list of `context` holds.
  std::vector<LONG> StoredFeatures(FeatureIdWithContext const& context) {
    // Goes to the working settings and past the manager's search, so an inherited list does not
    // show up here. The state is not looked at: a list that is absent and one that is empty both
    // come back as an empty vector.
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
    // Both levels are needed. The tray must be listed at the job before anything inside it counts
    // as supported, and copies must be listed at the job for its own capabilities to be readable
    // there.
    m_caps.AddSupportedFeatures(FeatureIdWithContext(), {Feat(kTray), Feat(kCopies)}, true);
    m_caps.AddSupportedFeature(Path({kTray}), Feat(kCopies), true);
  }

  // The dictionaries come first because the members after them depend on the ids they define. The
  // manager comes last, as it is built from the services, and is destroyed first.
  CapabilitiesManagerFixture m_dictionaries;
  TrackingServices m_services;
  // The false leaves features writable; ReadOnlyTable builds a second manager with true, where
  // copies reads as read-only without any stored capability.
  CapabilitiesManager m_caps{m_services, DataModelIds::DM_MODE_DOC_AND_DEVICE, false,
                             &m_services.GetFeatureChangeObserverManagerRef()};
};

TEST_F(CapabilitiesManagerTest, CapabilitySettingsAreMadeOnceWithInclusiveContexts) {
  // The reference is taken before the first write and compared after it, which shows that writing
  // does not exchange the settings for a new instance. References to them may therefore be kept
  // across writes.
  Settings& first = m_caps.GetWorkingSettings();
  m_caps.SetIntegerRange(Path({kCopies}), 1, 9);
  EXPECT_EQ(&first, &m_caps.GetWorkingSettings());
  EXPECT_EQ(DataModelIds::IOECONTEXT_INCLUSIVE, first.GetContextsMode());
  EXPECT_EQ(DataModelIds::SETTINGS_CAPABILITIES, first.GetSettingsInstanceId().GetSettingsEnum());
  // The settings report changes of feature lists back to the manager itself, which is how a write
  // to them can lead to announcements.
  EXPECT_EQ(static_cast<IListOfFeaturesNotifier*>(&m_caps), first.GetListOfFeaturesNotifier());
  EXPECT_FALSE(first.GetImportFlag());
}

// Written once at the job level, asked for inside the tray: found by inheritance; after
// integration the answer is copied into the tray, where the next question finds it directly.
TEST_F(CapabilitiesManagerTest, InheritedCapabilityIsCopiedOnceIntegrationIsComplete) {
  // Without this the tray / copies path would be unsupported, and the search would have no reason
  // to answer with the job's range.
  SupportCopiesInTray();
  m_caps.SetIntegerRange(Path({kCopies}), 1, 99);
  const FeatureIdWithContext inTray = Path({kTray, kCopies});
  const CapabilityIdWithContext asked(inTray, DataModelIds::CAPTYPE_INT_RANGE);

  struct Step {
    bool integrationComplete;
    bool inherited;
    bool copied;
  };
  // The steps build on each other and cannot be reordered. The first two leave the tray empty, the
  // third stores the copy, and only because of that copy does the fourth report neither
  // inheritance nor copying.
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
    // The last argument is the request to copy regardless of integration. It is off here, so the
    // integration state alone decides; the next test turns it on.
    EXPECT_EQ(Settings::SETTING_SPECIFIED, m_caps.FindCapability(inTray, helper, asked, inherited, copied, false));
    EXPECT_EQ(std::make_pair(1, 99), std::make_pair(min, max));
    EXPECT_EQ(step.inherited, inherited) << "integration " << step.integrationComplete;
    EXPECT_EQ(step.copied, copied) << "integration " << step.integrationComplete;
  }
  int min = 0;
  int max = 0;
  // Reading the settings directly proves that the range is now stored under tray / copies, since
  // no search outward takes place here.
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
  // SetIntegrationComplete has not been called, so by the rule of the previous test the range
  // would only be used. The true at the end is what makes the copy happen.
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
  // The range 1 to 5 is stored, but copies is missing from the job's list, so the query fails. A
  // stored capability becomes visible only once its feature is supported.
  EXPECT_FALSE(m_caps.GetIntegerRange(Path({kCopies}), min, max));
  EXPECT_FALSE(m_caps.IsFeatureSupported(Path({kSheet}), true, true));
  EXPECT_EQ(std::vector<LONG>{kCopies},
            [&] {
              std::vector<FeatureId> features;
              // The supported-features list is the exception: it can be read although the sheet
              // itself is unsupported. It could not otherwise be examined before the sheet is
              // added to the job.
              m_caps.GetListOfFeaturesSettingsReference(Path({kSheet}), nullptr, nullptr).GetVectorOfFeatures(features);
              return Enums(features);
            }());
}

// The support test: the structure (context or enclosing collection) must be supported before
// the feature's own listing counts.
TEST_F(CapabilitiesManagerTest, SupportTestTable) {
  // Only tray and media are listed at the job. The sheet gets a list of its own below without
  // being listed here, which is what makes sheet / copies unsupported although copies is in that
  // list.
  m_caps.AddSupportedFeatures(FeatureIdWithContext(), {Feat(kTray), Feat(kMedia)}, true);
  m_caps.AddSupportedFeature(Path({kTray}), Feat(kCopies), true);
  m_caps.AddSupportedFeature(Path({kSheet}), Feat(kCopies), true);
  // Media-type belongs to the media-col collection, so this write also lists media-col in the
  // tray. That is why tray / media-type is supported while media-type at the job is not.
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
  // The pass without the cache runs first and gives the plain answer. The repeated question with
  // the cache on must agree with it, including for the unsupported paths, so a cached false has to
  // be as reliable as a cached true.
  for (bool useCache : {false, true}) {
    for (Case const& c : cases) {
      EXPECT_EQ(c.supported, m_caps.IsFeatureSupported(c.path, useCache, useCache)) << c.why << ", cache " << useCache;
      // Asked again, the cache answers the same.
      EXPECT_EQ(c.supported, m_caps.IsFeatureSupported(c.path, true, true)) << c.why;
    }
  }
}

TEST_F(CapabilitiesManagerTest, MemberOfUnsupportedCollectionBringsItsCollectionAlong) {
  // The tray does not list media-col yet. The write therefore produces two lists: media-col goes
  // into the tray's, and media-type into the one of tray / media-col, not directly into the
  // tray's.
  m_caps.AddSupportedFeature(Path({kTray}), Feat(kMediaType), true);
  EXPECT_EQ(std::vector<LONG>{kMediaCol}, StoredFeatures(Path({kTray})));
  EXPECT_EQ(std::vector<LONG>{kMediaType}, StoredFeatures(Path({kTray, kMediaCol})));
}

TEST_F(CapabilitiesManagerTest, FeaturesAddedToAnImpliedParentGoToTheNearestRealContext) {
  // Copies is no member of media-col, unlike media-type in the test above. It is listed in the
  // tray and nothing is stored under tray / media-col, so the path given to a write is not always
  // the path that holds the result.
  m_caps.AddSupportedFeature(Path({kTray, kMediaCol}), Feat(kCopies), true);
  EXPECT_EQ(std::vector<LONG>{kCopies}, StoredFeatures(Path({kTray})));
  EXPECT_TRUE(StoredFeatures(Path({kTray, kMediaCol})).empty());
}

TEST_F(CapabilitiesManagerTest, MergeIntoAnInheritedListStartsFromACopyOfIt) {
  // A list stored for the tray is what a deeper tray context inherits.
  m_caps.AddSupportedFeatures(Path({kTray}), {Feat(kCopies), Feat(kMedia)}, false);
  // The path bin / tray has no list and inherits the one of tray, as the outermost context is
  // dropped first. Merging copies that list and adds to it: copies and media become copies, media,
  // collate. Without the copy, the new list would hide the inherited features and leave collate
  // alone.
  m_caps.AddSupportedFeature(Path({kBin, kTray}), Feat(kCollate), true);
  EXPECT_EQ((std::vector<LONG>{kCopies, kMedia, kCollate}), StoredFeatures(Path({kBin, kTray})));
  // Replacing does not look at what is inherited.
  m_caps.AddSupportedFeatures(Path({kFinishing, kTray}), {Feat(kCollate)}, false);
  EXPECT_EQ(std::vector<LONG>{kCollate}, StoredFeatures(Path({kFinishing, kTray})));
}

// The cached support test reads a context's list once for all its features; every write of the
// list is seen by the next question, asked with the cache or without.
TEST_F(CapabilitiesManagerTest, TheCachedSupportTestFollowsEveryWriteOfTheList) {
  const FeatureIdWithContext job;
  m_caps.AddSupportedFeatures(job, {Feat(kCopies), Feat(kMedia)}, true);
  struct Step {
    char const* what;
    std::function<void()> write;
    std::vector<std::pair<LONG, bool>> expected;
  };
  // Every step changes what the one before left: copies and media, then collate as well, then
  // media gone, and finally media alone. The expected answers cover features the step did not
  // touch, so a cache that updates only the named feature would fail on the replacement.
  const Step steps[] = {
      {"as written", [] {}, {{kCopies, true}, {kMedia, true}, {kCollate, false}}},
      {"one added", [&] { m_caps.AddSupportedFeature(job, Feat(kCollate), true); },
       {{kCopies, true}, {kMedia, true}, {kCollate, true}}},
      {"one removed", [&] { m_caps.RemoveSupportedFeature(Path({kMedia})); },
       {{kCopies, true}, {kMedia, false}, {kCollate, true}}},
      {"replaced", [&] { m_caps.AddSupportedFeatures(job, {Feat(kMedia)}, false); },
       {{kCopies, false}, {kMedia, true}, {kCollate, false}}},
  };
  for (Step const& step : steps) {
    step.write();
    // The cached question comes directly after the write, when an outdated entry would show. The
    // uncached one follows as the reference, and the last pass checks that it did not upset the
    // cache.
    for (bool useCache : {true, false, true}) {
      for (auto const& [feature, supported] : step.expected)
        EXPECT_EQ(supported, m_caps.IsFeatureSupported(Path({feature}), useCache, useCache))
            << step.what << ", feature " << feature << ", cache " << useCache;
    }
  }
}

TEST_F(CapabilitiesManagerTest, RemovingSupportedFeaturesKeepsTheCacheAsFarAsItStaysTrue) {
  m_caps.AddSupportedFeatures(FeatureIdWithContext(), {Feat(kTray), Feat(kCopies), Feat(kMedia)}, true);
  m_caps.AddSupportedFeature(Path({kTray}), Feat(kCopies), true);
  // These two questions fill the cache. Copies at the job is deliberately not asked for, which
  // matters for the size check below.
  ASSERT_TRUE(m_caps.IsFeatureSupported(Path({kMedia}), true, true));
  ASSERT_TRUE(m_caps.IsFeatureSupported(Path({kTray, kCopies}), true, true));
  const std::size_t cached = m_caps.GetIsSupportedCache().GetSize();

  // A plain feature: its own entry turns false, the rest stays.
  m_caps.RemoveSupportedFeature(Path({kCopies}));
  // Copies at the job had no entry, so storing its false answer adds exactly one. A smaller number
  // would mean that the removal had dropped answers that still hold.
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
  // Copies is still in the tray's own list. It is unsupported because the tray is no longer listed
  // at the job, which is why removing a parent has to empty the cache.
  EXPECT_FALSE(m_caps.IsFeatureSupported(Path({kTray, kCopies}), true, true));
  EXPECT_FALSE(log.empty());
  // The services outlive this function, while the observer and its log do not. The registration
  // has to end here, with the same arguments it was made with.
  m_services.UnregisterObserver(observer, SettingsInstanceId(DataModelIds::SETTINGS_CAPABILITIES),
                                FeatureIdWithContext(Feat(FeatureId::kWildcardFeature)), 26010);
}

TEST_F(CapabilitiesManagerTest, RemoveSupportedValuesTakesOnlyTheFirstOccurrence) {
  m_caps.AddSupportedFeature(FeatureIdWithContext(), Feat(kMedia), true);
  const ValueId a4(static_cast<DataModelIds::tagValueEnum>(kA4));
  const ValueId letter(static_cast<DataModelIds::tagValueEnum>(kLetter));
  m_caps.SetSupportedValues(Path({kMedia}), {a4, letter, a4}, false);
  // The list a4, letter, a4 becomes letter, a4: one requested value removes one entry, and the
  // order of the rest is kept. False accompanies a removal that did take place; for a status
  // feature the same method returns true.
  EXPECT_FALSE(m_caps.RemoveSupportedValues(Path({kMedia}), {a4}));
  std::vector<ValueId> values;
  EXPECT_TRUE(m_caps.GetSupportedValues(Path({kMedia}), values));
  EXPECT_EQ((std::vector<ValueId>{letter, a4}), values);
}

// A required-features list further out counts only for a context that shares a supported
// feature with the context where it is stored.
TEST_F(CapabilitiesManagerTest, RequiredListIsInheritedOnlyAcrossContextsSharingAFeature) {
  m_caps.AddSupportedFeatures(FeatureIdWithContext(), {Feat(kTray), Feat(kFinishing), Feat(kBin)}, true);
  // Makes the tray supported inside finishing and inside the bin. Both inner trays are then valid
  // contexts and differ only in the features they list.
  m_caps.AddSupportedFeature(Path({kFinishing}), Feat(kTray), true);
  m_caps.AddSupportedFeature(Path({kBin}), Feat(kTray), true);
  m_caps.AddSupportedFeatures(Path({kTray}), {Feat(kCopies), Feat(kMedia)}, false);
  m_caps.AddSupportedFeatures(Path({kFinishing, kTray}), {Feat(kCopies)}, false);
  m_caps.AddSupportedFeatures(Path({kBin, kTray}), {Feat(kCollate)}, false);
  // The required list is stored for tray only. Stepping out from finishing / tray or bin / tray
  // leads to it: the first lists copies, as tray does, and inherits the requirement, while the
  // second lists only collate and gets an empty list.
  m_caps.SetRequiredFeatures(Path({kTray}), {Feat(kCopies)}, false);

  std::vector<FeatureId> required;
  m_caps.GetRequiredFeatures(Path({kFinishing, kTray})).GetVectorOfFeatures(required);
  EXPECT_EQ(std::vector<LONG>{kCopies}, Enums(required)) << "shares copies with the tray";
  required.clear();
  m_caps.GetRequiredFeatures(Path({kBin, kTray})).GetVectorOfFeatures(required);
  EXPECT_TRUE(required.empty()) << "shares nothing with the tray";
}

// The features a collection must have: supported, and required always or (unless never) by
// the collection's list, in the supported list's order; the numbers and the features agree.
TEST_F(CapabilitiesManagerTest, EffectiveRequiredFeaturesInBothForms) {
  m_caps.AddSupportedFeatures(FeatureIdWithContext(), {Feat(kCopies), Feat(kMedia), Feat(kUnknown), Feat(kOutputBin)},
                              true);
  // Each entry tests another rule. Output-bin may be required and is supported, so it counts.
  // Media is supported but can never be required. Job name is listed here but not supported. The
  // unknown feature is absent from the list and still counts, being required always.
  m_caps.SetRequiredFeatures(FeatureIdWithContext(), {Feat(kOutputBin), Feat(kMedia), Feat(kJobName)}, false);

  std::vector<FeatureId> supported;
  // The expected order is taken from the supported list as the manager returns it, so the test
  // does not depend on how that list is arranged. The size check below makes sure that both
  // features were really found there.
  m_caps.GetListOfFeaturesSettingsReference(FeatureIdWithContext(), nullptr, nullptr).GetVectorOfFeatures(supported);
  std::vector<LONG> expected;
  for (LONG feature : Enums(supported))
    if (feature == kUnknown || feature == kOutputBin) expected.push_back(feature);
  ASSERT_EQ(expected.size(), 2u);

  EXPECT_EQ(Enums(*m_caps.GetEffectiveRequiredFeatures(FeatureIdWithContext()).Get()), expected);
  CapabilitiesManager::RequiredFeatureEnums numbers;
  numbers.push_back(static_cast<DataModelIds::tagFeatureEnum>(kCopies));  // replaced, not added to
  m_caps.GetEffectiveRequiredFeatureEnums(FeatureIdWithContext(), numbers);
  EXPECT_EQ(std::vector<LONG>(numbers.begin(), numbers.end()), expected);

  // A collection that supports nothing requires nothing.
  m_caps.GetEffectiveRequiredFeatureEnums(Path({kTray}), numbers);
  EXPECT_TRUE(numbers.empty());
  EXPECT_TRUE(m_caps.GetEffectiveRequiredFeatures(Path({kTray})).Get()->empty());
}

TEST_F(CapabilitiesManagerTest, ReadOnlyTable) {
  m_caps.AddSupportedFeatures(FeatureIdWithContext(), {Feat(kCopies), Feat(kMedia), Feat(kUnknown), Feat(kOutputBin)},
                              true);
  m_caps.SetRequiredFeatures(FeatureIdWithContext(), {Feat(kOutputBin), Feat(kMedia)}, false);
  // Gives output-bin and media one supported value each. A single choice makes a feature read-only
  // only when it is also required: output-bin is in the list above and qualifies, whereas media is
  // listed there too but can never be required.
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

  // The job ticket takes every printable feature while no list of printed features says otherwise.
  EXPECT_TRUE(m_caps.IsPrintedToJotf(Path({kCopies})));
  EXPECT_TRUE(m_caps.IsExportableToJotf(Path({kCopies})));
  EXPECT_TRUE(m_caps.IsImportableFromJotf(Path({kCopies})));

  // A manager of its own with the read-only switch on. Copies is writable in the table above, so
  // the different answer comes from the switch alone.
  CapabilitiesManager allReadOnly(m_services, DataModelIds::DM_MODE_DOC_AND_DEVICE, true,
                                  &m_services.GetFeatureChangeObserverManagerRef());
  EXPECT_TRUE(allReadOnly.IsReadOnly(Path({kCopies}), false));
}

TEST_F(CapabilitiesManagerTest, WriteToALinkedTargetLandsOnItsSource) {
  m_caps.AddSupportedFeatures(FeatureIdWithContext(), {Feat(kCopies), Feat(kTray)}, true);
  m_caps.AddSupportedFeature(Path({kTray}), Feat(kCopies), true);
  // The target comes first and the source second: tray / copies follows copies of the job. False
  // is the answer for a link that was made; linking a status feature, further down, makes none and
  // returns true.
  EXPECT_FALSE(m_caps.LinkCapabilities(Path({kTray, kCopies}), Path({kCopies})));
  m_caps.SetIntegerRange(Path({kTray, kCopies}), 4, 8);
  int min = 0;
  int max = 0;
  // The range was written through the tray's path and is read at the job's. Capabilities are
  // inherited inwards only, so finding 4 to 8 here is the work of the link.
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
  // Reads what is stored at the target itself. The manager's own query could also inherit the
  // values of media from the job, and would then look right even with a broken link.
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
    // Puts the source back to a4 alone, as the previous round left it at letter and a4. The
    // unlinked target still holds that older pair, so reading a4 from it after the link proves
    // that linking itself brings it up to date.
    m_caps.SetSupportedValues(source, {a4}, false);
    for (FeatureIdWithContext const& each : relink.sources) m_caps.LinkCapabilities(target, each);
    EXPECT_EQ(std::vector<ValueId>{a4}, targetValues()) << relink.what << ": brought up to date";
    // The source changes later.
    m_caps.SetSupportedValues(source, {letter, a4}, false);
    EXPECT_EQ((std::vector<ValueId>{letter, a4}), targetValues()) << relink.what << ": follows the source";
    // Ends the link before the next round; otherwise that round's write to the source would
    // already reach the target before anything was linked.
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
  // The name wins over the requested enum: "copies" exists, so kCopies comes back and no second
  // feature takes that name.
  EXPECT_EQ(kCopies, found.GetFeatureEnum());
  // A new name: a new integer feature of its own, added to the job.
  const FeatureId created =
      m_caps.CreateStateOnlyFeature(CXString(u"brand-new-state"), static_cast<DataModelIds::tagFeatureEnum>(1),
                                    DataModelIds::DM_MODE_DOC_AND_DEVICE, true);
  // The requested enum 1 is not used either. The new feature gets a number above the generated
  // range, so it cannot collide with a known one.
  EXPECT_GT(created.GetFeatureEnum(), FeatureId::kLastGeneratedFeature);
  EXPECT_EQ(AttributeValue::AVTE_INTEGER, created.GetSyntax());
  EXPECT_TRUE(m_caps.IsStateOnlyFeature(FeatureIdWithContext(created)));
  // Both calls ended in true, so the existing feature joined the job's list just as the new one
  // did.
  EXPECT_EQ((std::vector<LONG>{kCopies, created.GetFeatureEnum()}), StoredFeatures(FeatureIdWithContext()));
}

// What each kind of list change announces for the features it names: a newly supported feature
// may also have become required or user-definable; a required list names only the features that
// may be required.
TEST_F(CapabilitiesManagerTest, ListOfFeaturesChangesAreAnnouncedPerKind) {
  using Seen = std::set<std::pair<LONG, std::string>>;
  constexpr LONG kSupported = DataModelIds::FEAT_CHANGE_SUPPORTED_CHANGED;
  constexpr LONG kRequired = DataModelIds::FEAT_CHANGE_REQUIRED_CHANGED;
  constexpr LONG kDefinable = DataModelIds::FEAT_CHANGE_USER_DEFINABLE_CHANGED;
  struct Case {
    char const* what;
    std::function<void()> change;
    Seen expected;
  };
  const FeatureIdWithContext job;
  // The cases run in order on one manager. Copies is made supported by the first and removed by
  // the last. In the second, copies and output-bin are both written, but only output-bin is named,
  // because copies is not a feature that may be required.
  const Case cases[] = {
      {"supported", [&] { m_caps.AddSupportedFeature(job, Feat(kCopies), true); },
       {{kSupported, "copies"}, {kRequired, "copies"}, {kDefinable, "copies"}}},
      {"required", [&] { m_caps.SetRequiredFeatures(job, {Feat(kCopies), Feat(kOutputBin)}, true); },
       {{kRequired, "output-bin"}}},
      {"user-definable", [&] { m_caps.SetUserDefinableFeatures(job, {Feat(kMedia)}, true); }, {{kDefinable, "media"}}},
      {"no longer supported", [&] { m_caps.RemoveSupportedFeature(Path({kCopies})); }, {{kSupported, "copies"}}},
  };

  std::vector<Delivery> log;
  RecordingObserver observer("observer", log);
  const SettingsInstanceId capabilities(DataModelIds::SETTINGS_CAPABILITIES);
  const FeatureIdWithContext anyFeature(Feat(FeatureId::kWildcardFeature));
  m_services.RegisterObserver(observer, capabilities, anyFeature, 26010);
  for (Case const& c : cases) {
    // Drops the deliveries of earlier cases, so what is seen belongs to this change only.
    log.clear();
    c.change();
    Seen seen;
    for (Delivery const& delivery : log) {
      for (FeatureChangeNotification const& change : delivery.changes) {
        const LONG kind = change.GetFeatureChangeId().GetFeatureChangeEnum();
        // A write may announce other kinds as well; only the three under test are kept. As seen is
        // a set, a feature announced more than once for the same kind counts once.
        if (kind != kSupported && kind != kRequired && kind != kDefinable) continue;
        seen.emplace(kind, Utf8(change.GetSettingIdWithContext().GetSetting().GetUniqueName()));
      }
    }
    EXPECT_EQ(c.expected, seen) << c.what;
  }
  m_services.UnregisterObserver(observer, capabilities, anyFeature, 26010);
}

// A list change announced at once (as a write of the list does) and one gathered into a change
// map (as an import gathers them) name the same paths for each kind.
TEST_F(CapabilitiesManagerTest, AnnouncedAndGatheredListChangesAgree) {
  const FeatureIdWithContext job;
  SharedFeatureIdSet added;
  SharedFeatureIdSet removed;
  // Output-bin may be required and media may not, so the kinds get different features out of the
  // same sets. With two alike features, a missing filter on either route would go unnoticed.
  for (LONG feature : {kOutputBin, kMedia})
    added.GetSetRef().insert(SharedFeatureIdSet::SharedFeatureId::Make(Feat(feature)));
  removed.GetSetRef().insert(SharedFeatureIdSet::SharedFeatureId::Make(Feat(kCopies)));
  using Kinds = std::map<LONG, std::set<std::string>>;
  // Reduces paths to a sorted set of names, so the two routes are compared by content and not by
  // the order in which they produce it.
  auto names = [](SetOfSettingIds const& ids) {
    std::set<std::string> out;
    std::vector<SetOfSettingIds::SharedPath> paths;
    ids.PopulateVector(paths);
    for (SetOfSettingIds::SharedPath const& path : paths) out.insert(Utf8(path.Get()->GetSetting().GetUniqueName()));
    return out;
  };
  std::vector<Delivery> log;
  RecordingObserver observer("observer", log);
  const SettingsInstanceId capabilities(DataModelIds::SETTINGS_CAPABILITIES);
  const FeatureIdWithContext anyFeature(Feat(FeatureId::kWildcardFeature));
  m_services.RegisterObserver(observer, capabilities, anyFeature, 26010);
  for (CapabilityTypeEnum type : {DataModelIds::CAPTYPE_SUPPORTED_FEATURES, DataModelIds::CAPTYPE_REQUIRED_FEATURES,
                                  DataModelIds::CAPTYPE_USER_DEFINABLE}) {
    const CapabilityIdWithContext path(job, CapabilityId(static_cast<DataModelIds::tagFeatureEnum>(FeatureId::kJobFeature), type));
    IListOfFeaturesNotifier::ChangeMap changes;
    m_caps.CollectListOfFeaturesChanges(path, added, removed, changes);
    Kinds gathered;
    for (auto const& [kind, ids] : changes)
      if (!ids.Get()->IsEmpty()) gathered[kind.GetFeatureChangeEnum()] = names(*ids.Get());
    // Two empty maps would also be equal, so at least one gathered kind is demanded before
    // comparing.
    ASSERT_FALSE(gathered.empty()) << type;

    log.clear();
    m_caps.ReportListOfFeaturesChanges(path, added, removed);
    // Reporting is followed by an explicit notification, which the observer needs before the log
    // is read. The list writes in the previous test reach the observer without such a call from
    // the test.
    m_services.NotifyObservers();
    Kinds announced;
    for (Delivery const& delivery : log) {
      for (FeatureChangeNotification const& change : delivery.changes) {
        announced[change.GetFeatureChangeId().GetFeatureChangeEnum()].insert(
            Utf8(change.GetSettingIdWithContext().GetSetting().GetUniqueName()));
      }
    }
    EXPECT_EQ(gathered, announced) << type;
  }
  m_services.UnregisterObserver(observer, capabilities, anyFeature, 26010);
}

// Nothing stored for a supported feature: every query answers its empty form.
TEST_F(CapabilitiesManagerTest, AbsentCapabilitiesAnswerEmpty) {
  // All features asked about below are supported, so a false answer comes from the absent
  // capability and not from the support test.
  m_caps.AddSupportedFeatures(FeatureIdWithContext(),
                              {Feat(kCopies), Feat(kMedia), Feat(kMargin), Feat(kResolution), Feat(kPageRanges),
                               Feat(kJobName), Feat(kCollate)},
                              true);
  // Starts at 7 to show that a failed range query leaves its outputs alone. A caller therefore
  // needs the return value, since the numbers may be left from earlier.
  int min = 7;
  int max = 7;
  EXPECT_FALSE(m_caps.GetIntegerRange(Path({kCopies}), min, max));
  EXPECT_EQ(std::make_pair(7, 7), std::make_pair(min, max));
  Dimension low;
  Dimension high;
  EXPECT_FALSE(m_caps.GetDimensionRange(Path({kMargin}), low, high));
  // Starts with one entry, as the lists behave differently from the range: a failed query empties
  // them.
  std::vector<Resolution> resolutions{Resolution()};
  EXPECT_FALSE(m_caps.GetSupportedResolutions(Path({kResolution}), resolutions));
  EXPECT_TRUE(resolutions.empty());
  std::vector<RangeOfInteger> ranges{RangeOfInteger()};
  EXPECT_FALSE(m_caps.GetListOfRanges(Path({kPageRanges}), ranges));
  EXPECT_TRUE(ranges.empty());
  std::vector<ValueId> values;
  EXPECT_FALSE(m_caps.GetSupportedValues(Path({kMedia}), values));
  bool found = true;
  EXPECT_EQ(0u, m_caps.GetSupportedCharacters(Path({kJobName}), &found).GetLength());
  EXPECT_FALSE(found);
  found = true;
  EXPECT_EQ(0u, m_caps.GetSupportedCharacters(Path({kCopies}), &found).GetLength());
  EXPECT_TRUE(found) << "copies can have no characters, so found is left as it was";
  // Here the variable receives the capability's value. It is still true from the check above, so
  // reading false shows that the query resets it when nothing is stored.
  EXPECT_FALSE(m_caps.GetIsSupportedCapability(Path({kCollate}), &found));
  EXPECT_FALSE(found);
}

TEST_F(CapabilitiesManagerTest, LinkingAStatusFeatureDoesNothing) {
  m_caps.AddSupportedFeatures(FeatureIdWithContext(), {Feat(kPrinterState), Feat(kMedia)}, true);
  m_caps.SetSupportedValues(Path({kMedia}), {ValueId(static_cast<DataModelIds::tagValueEnum>(kA4))}, false);
  // True is returned although no link results, which the missing source below confirms. The media
  // values set before give the link something to carry over if it were made.
  EXPECT_TRUE(m_caps.LinkCapabilities(Path({kPrinterState}), Path({kMedia})));
  FeatureIdWithContext source;
  EXPECT_FALSE(m_caps.GetLinkedCapabilitySource(Path({kPrinterState}), source));
  EXPECT_TRUE(m_caps.RemoveSupportedValues(Path({kPrinterState}), {}));
}

// A target with a wildcard context stands for every supported context of its feature.
TEST_F(CapabilitiesManagerTest, WildcardTargetFollowsInEverySupportedContext) {
  m_caps.AddSupportedFeatures(FeatureIdWithContext(), {Feat(kCopies), Feat(kTray), Feat(kBin)}, true);
  m_caps.SetIntegerRange(Path({kCopies}), 1, 50);
  // The services answer with these contexts when asked where copies is supported. They are set
  // before the link, because the wildcard in the target is resolved through them: one link request
  // reaches tray / copies and bin / copies.
  m_services.tracker.contexts[kCopies] = {Path({kTray}), Path({kBin})};
  m_caps.LinkCapabilities(Path({FeatureId::kWildcardFeature, kCopies}), Path({kCopies}));
  for (LONG context : {kTray, kBin}) {
    int min = 0;
    int max = 0;
    // Reads the stored range of each context directly. A manager query would not do, as both
    // contexts could inherit 1 to 50 from the job without any link.
    EXPECT_EQ(Settings::SETTING_SPECIFIED,
              m_caps.GetWorkingSettings().GetRangeValue(
                  CapabilityIdWithContext(Path({context, kCopies}), DataModelIds::CAPTYPE_INT_RANGE), min, max))
        << context;
    EXPECT_EQ(std::make_pair(1, 50), std::make_pair(min, max)) << context;
  }
}

TEST_F(CapabilitiesManagerTest, UnknownFeaturesComeFromTheJobsOwnList) {
  m_caps.AddSupportedFeatures(FeatureIdWithContext(), {Feat(kTray), Feat(kCopies)}, true);
  // The unknown feature is supported here, but inside the tray. The question looks at the job's
  // list alone and finds nothing until the same feature is added there as well.
  m_caps.AddSupportedFeature(Path({kTray}), Feat(kUnknown), true);
  std::vector<FeatureId> unknown;
  m_caps.GetUnknownFeatures(unknown);
  EXPECT_TRUE(unknown.empty());
  m_caps.AddSupportedFeature(FeatureIdWithContext(), Feat(kUnknown), true);
  m_caps.GetUnknownFeatures(unknown);
  EXPECT_EQ(std::vector<LONG>{kUnknown}, Enums(unknown));
}

TEST_F(CapabilitiesManagerTest, SupportedFeatureListenerHearsOfChangedLists) {
  RecordingSupportedFeatures listener(m_services, m_caps);
  // The manager keeps using the listener until told otherwise, and it outlives this local object.
  // The test therefore has to end by setting nullptr.
  m_caps.SetSupportedFeatureListener(&listener);
  m_caps.AddSupportedFeatures(FeatureIdWithContext(), {Feat(kTray), Feat(kCopies)}, true);
  m_caps.AddSupportedFeature(Path({kTray}), Feat(kMedia), true);
  m_caps.RemoveSupportedFeature(Path({kTray, kMedia}));
  // One call for each of the three writes, in their order. ASSERT is used because the checks below
  // index into the calls and would read past the end if one were missing.
  ASSERT_EQ(3u, listener.calls.size());
  EXPECT_EQ(0u, listener.calls[0].contextLength);  // the job
  EXPECT_EQ(2u, listener.calls[0].added);
  EXPECT_EQ(1u, listener.calls[1].contextLength);  // the tray
  EXPECT_EQ(1u, listener.calls[1].added);
  EXPECT_EQ(1u, listener.calls[2].removed);
  m_caps.SetSupportedFeatureListener(nullptr);
}

// Found by name first, then by the requested enum, else made; only unknown features join the job.
TEST_F(CapabilitiesManagerTest, FeaturesAndValuesMadeAtRunTime) {
  const CpssSyntax keyword(CpssSyntax::ECPSS_KEYWORD);
  const auto mode = DataModelIds::DM_MODE_DOC_AND_DEVICE;
  // "media" is a known name, so the known feature is returned. With false as the last argument it
  // does not join the job's list, which the check of the stored features below relies on.
  EXPECT_EQ(kMedia, m_caps.GetOrCreateUnknownFeature(CXString(u"media"), AttributeValue::AVTE_OPTION, keyword, mode,
                                                     false)
                        .GetFeatureEnum());
  const FeatureId unknown =
      m_caps.GetOrCreateUnknownFeature(CXString(u"device-thing"), AttributeValue::AVTE_OPTION, keyword, mode, true);
  EXPECT_GT(unknown.GetFeatureEnum(), FeatureId::kLastGeneratedFeature);
  EXPECT_TRUE(m_caps.IsUnknownFeature(FeatureIdWithContext(unknown)));
  // A new option feature comes with the id of its supported-values capability; without that id,
  // there would be nothing to store its values under.
  EXPECT_TRUE(CapabilityId::DoesCapabilityIdExist(unknown, DataModelIds::CAPTYPE_SUPPORTED_VALUES));
  EXPECT_EQ(std::vector<LONG>{unknown.GetFeatureEnum()}, StoredFeatures(FeatureIdWithContext()));

  using namespace DataModelIds;
  // Keeps the many policies fixed so that only the name and the requested enum vary. "copies" with
  // 1 gives copies by its name, an unknown name with kCollate gives collate by its enum, and
  // "driver-made" with 1 matches neither and gets a generated number.
  auto create = [&](WCHAR const* name, LONG wanted) {
    return m_caps
        .GetOrCreateFeature(CXString(name), static_cast<tagFeatureEnum>(wanted), AttributeValue::AVTE_INTEGER,
                            RE_NEVER_REQUIRED, ME_ALWAYS_MUTABLE, CDE_NOT_CODE_DRIVEN, SIDE_SAVE_IN_DEVMODE,
                            LDE_LOAD_DEVMODE_AFFECTS, SSSE_ADD_TO_SAVED_SETTINGS, LSSE_LOAD_SETTINGS_AFFECTS,
                            SDSE_ADD_TO_DEFAULT_SETTINGS, LDSE_LOAD_DEFAULT_SETTINGS_AFFECTS,
                            DDSE_DRIVER_DEFAULTS_AFFECTS, SLPE_NOT_IN_STOCK_LIST, VCE_FULLY_VALIDATED,
                            PFE_NOT_A_PARENT, MPE_NOT_A_PARENT, DNE_NO_DEFAULT_NAME, CpssSyntax(CpssSyntax::ECPSS_INTEGER),
                            FeatureIdList(), mode)
        .GetFeatureEnum();
  };
  EXPECT_EQ(kCopies, create(u"copies", 1));
  EXPECT_EQ(kCollate, create(u"not-a-name-yet", kCollate));
  EXPECT_GT(create(u"driver-made", 1), FeatureId::kLastGeneratedFeature);
  EXPECT_EQ(std::vector<LONG>{unknown.GetFeatureEnum()}, StoredFeatures(FeatureIdWithContext()))
      << "made features join no list";

  const CXString display(u"Top tray");
  // Values follow the same order. "a4" wins over the requested letter, and "legal" is no known
  // name, so the requested letter is returned, not a new value called legal.
  EXPECT_EQ(kA4, m_caps.GetOrCreateValue(Feat(kMedia), CXString(u"a4"), static_cast<tagValueEnum>(kLetter), nullptr)
                     .GetValueEnum());
  EXPECT_EQ(kLetter, m_caps.GetOrCreateValue(Feat(kMedia), CXString(u"legal"), static_cast<tagValueEnum>(kLetter),
                                             nullptr)
                         .GetValueEnum());
  // The wildcard matches no particular value and the name is new, so a value is made. It can be
  // found by its name afterwards and carries the display text passed in.
  const ValueId made = m_caps.GetOrCreateValue(Feat(kMedia), CXString(u"tabloid"),
                                               static_cast<tagValueEnum>(ValueId::kWildcardValue), &display);
  EXPECT_TRUE(ValueId::DoesValueIdExist(Feat(kMedia), CXString(u"tabloid")));
  EXPECT_EQ("Top tray", Utf8(made.GetDisplayString()));
}

}  // namespace
