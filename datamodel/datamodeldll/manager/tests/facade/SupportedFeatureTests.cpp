// The supported-feature notification manager: when it announces nothing, and which settings a
// newly specified list of context entries makes relevant.
#include <gtest/gtest.h>

#include <vector>

#include "../../../settings/tests/RecordingObserver.h"
#include "AllFeaturesAttributeFilter.h"
#include "FacadeModel.h"
#include "IntegerFeatureRef.h"
#include "ListOfAttributes.h"
#include "ListValue.h"
#include "SetOfSettingIds.h"

namespace {

using namespace facade_fixture;

// Combines the model with one observer of value changes. Tests watch paths, call the manager
// directly and then ask Heard for the result.
class SupportedFeatureTest : public ::testing::Test, public FacadeModel {
 protected:
  SupportedFeatureNotificationManager& Manager() { return *m_services.supported; }
  void Watch(FeatureIdWithContext const& path) {
    m_services.RegisterObserver(m_observer, SettingsInstanceId(SETTINGS_CURRENT), path,
                                FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), 26010);
  }
  // Delivers what is staged and returns the number of deliveries since the log was last cleared,
  // not the number from this call. It also serves to flush the changes a test makes while setting
  // up.
  std::size_t Heard() {
    m_services.NotifyObservers();
    return m_log.size();
  }

  std::vector<Delivery> m_log;
  RecordingObserver m_observer{"observer", m_log};
};

TEST_F(SupportedFeatureTest, ChangedSupportedFeaturesReachOnlyManagedSettingsWithObservers) {
  SetOfSettingIds added, removed;
  added.InsertSetting(Path({kCopies}));
  // Nothing managed yet.
  Watch(Path({kCopies}));
  // A default-constructed path is the root context. This call and the one further down have the
  // same arguments, so the managed instance added between them accounts for the difference from 0
  // to 1.
  Manager().SupportedFeaturesHaveChanged(FeatureIdWithContext(), added, removed);
  EXPECT_EQ(Heard(), 0u);
  Manager().AddManagedSettingsInstance(SettingsInstanceId(SETTINGS_CURRENT));
  // Adding a managed instance has also made the manager the listener of the capabilities.
  EXPECT_EQ(m_capabilities.GetSupportedFeatureListener(), &Manager());
  Manager().SupportedFeaturesHaveChanged(FeatureIdWithContext(), added, removed);
  EXPECT_EQ(Heard(), 1u);
  // Other instances than the current settings and the active defaults are none.
  EXPECT_EQ(Manager().GetSettingsForKind(SettingsInstanceId(SETTINGS_CAPABILITIES)), nullptr);
}

TEST_F(SupportedFeatureTest, PopulationAnnouncesTheSupportedFeaturesWithoutAValue) {
  m_capabilities.AddSupportedFeatures(FeatureIdWithContext(), {F(kCopies), F(kName)}, true);
  // Copies gets a value and the name gets none, so the population is expected to announce the name
  // alone although both are supported and watched.
  m_services.GetIntegerFeature(Path({kCopies})).SetValue(2);
  Watch(Path({kCopies}));
  Watch(Path({kName}));
  // Delivers the change made by storing the copies. Left staged, it would be counted as part of
  // the population below.
  Heard();
  m_log.clear();
  Manager().PopulateFromSourceData(SettingsInstanceId(SETTINGS_CURRENT));
  ASSERT_EQ(Heard(), 1u);
  ASSERT_EQ(m_log[0].changes.size(), 1u);
  EXPECT_TRUE(m_log[0].changes[0].GetSettingIdWithContext().IsEqual(Path({kName})));
  // Once every supported feature has a value there is nothing to announce.
  m_services.GetStringFeature(Path({kName})).SetValue(CXString(u"report"));
  Heard();
  m_log.clear();
  Manager().PopulateFromSourceData(SettingsInstanceId(SETTINGS_CURRENT));
  EXPECT_EQ(Heard(), 0u);
}

TEST_F(SupportedFeatureTest, ASpecifiedListOfContextEntriesMakesItsSupportedSettingsRelevant) {
  // The two settings answer different questions: byContext says what is supported inside an entry
  // of the covers, and supported says that the list itself is.
  m_capabilities.byContext[kCovers] = {kCopies, kName};
  m_capabilities.supported = {Path({kCovers})};
  // Writing a feature inside an entry brings the entry into being. The index runs as -1 for item 0
  // and -2 for item 1.
  for (int item = 0; item < 2; ++item) m_services.GetIntegerFeature(Path({kCovers, -1 - item, kCopies})).SetValue(item);
  bool unspecified = false;
  ListValue& root = *Current().GetRootList();
  auto* covers = static_cast<ListValue*>(Current().FindValue(root, Path({kCovers}), unspecified));
  ASSERT_NE(covers, nullptr);
  AllFeaturesAttributeFilter const everything(&m_services.GetFeaturePoliciesRef(), IOECONTEXT_INCLUSIVE,
                                              IOEFE_INCLUSIVE, true);
  struct Case {
    bool specified;
    std::vector<FeatureIdWithContext> expected;
  };
  // A specified list with two entries gives six paths: for each entry the entry itself, its copies
  // and its name. The name is included although no value was stored for it, because support
  // decides and not presence. An unspecified list adds nothing, yet still counts as handled.
  const Case cases[] = {
      {true,
       {Path({kCovers, -1}), Path({kCovers, -1, kCopies}), Path({kCovers, -1, kName}), Path({kCovers, -2}),
        Path({kCovers, -2, kCopies}), Path({kCovers, -2, kName})}},
      {false, {}},
  };
  for (Case const& c : cases) {
    SetOfSettingIds changed;
    bool handled = false;
    Manager().ProcessParentListChanges(Path({kCovers}), c.specified, *covers, everything, changed, handled);
    EXPECT_TRUE(handled);
    // The size and the membership checks together amount to equality: the size catches paths too
    // many, the loop below those that were left out.
    EXPECT_EQ(changed.GetSize(), c.expected.size());
    for (FeatureIdWithContext const& path : c.expected) EXPECT_TRUE(changed.Contains(path));
  }
}

}  // namespace
