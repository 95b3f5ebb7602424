// The feature-context tracker inside a small model: context parents learned from the
// capabilities' announcements, and the contexts of a list-valued context parent kept in step
// with its entries in the current settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FacadeModel.h"
#include "IntegerFeatureRef.h"
#include "ListOfValuesRef.h"

namespace {

using namespace facade_fixture;

constexpr LONG kWildcard = 1;

class ContextTrackerTest : public ::testing::Test, public FacadeModel {
 protected:
  ContextTrackerTest() : m_integrator(m_capabilities) {
    m_capabilities.byContext[kJob] = {kCopies, kCovers, kFinishing};
    m_capabilities.byContext[kFinishing] = {kCopies, kMedia};
    m_capabilities.byContext[kCovers] = {kName};
    Tracker().RegisterForIntegrateSourceDataChanges(m_services);
    Tracker().IntegrateSourceData(m_integrator);
  }

  FeatureContextTracker& Tracker() { return m_services.tracker; }

  /// Delivers one notification of that instance and kind for the path.
  void Deliver(SettingsInstanceId instance, FeatureIdWithContext const& path, FeatureChangeEnum change) {
    Changes().AddNotification(instance, FeatureChangeObserverManager::SharedPath(path.Clone().release()),
                              FeatureChangeId(change));
    Changes().NotifyObservers();
  }
  void SupportedFeaturesChanged(FeatureIdWithContext const& path) {
    Deliver(SettingsInstanceId(SETTINGS_CAPABILITIES), path, FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED);
  }

  /// The paths as comparable texts, sorted: every feature and item index of each.
  static std::vector<std::string> Describe(std::vector<FeatureIdWithContext> const& paths) {
    std::vector<std::string> texts;
    for (FeatureIdWithContext const& path : paths) {
      std::vector<FeatureIdWithContext> components;
      path.GetComponents(components);
      std::string text = "/";
      for (FeatureIdWithContext const& component : components) {
        std::vector<ListOfValuesItemId> items;
        text += std::to_string(component.GetFeatureId(items).GetFeatureEnum());
        for (ListOfValuesItemId const& item : items) text += "[" + std::to_string(item.GetItemIndex()) + "]";
        text += "/";
      }
      texts.push_back(text);
    }
    std::sort(texts.begin(), texts.end());
    return texts;
  }
  std::vector<std::string> Supported(LONG feature) {
    std::vector<FeatureIdWithContext> contexts;
    m_services.GetAllSupportedContextsForFeature(F(feature), contexts);
    return Describe(contexts);
  }
  std::vector<std::string> Current(LONG feature) {
    std::vector<FeatureIdWithContext> contexts;
    m_services.GetAllContextsForFeature(F(feature), contexts);
    return Describe(contexts);
  }

  CapabilitiesOnlyIntegrator m_integrator;
};

using Texts = std::vector<std::string>;

TEST_F(ContextTrackerTest, AnnouncementsAreRecordedUnderTheNearestContextParent) {
  SupportedFeaturesChanged(Path({}));
  // Below finishing, through a collection that is no context.
  SupportedFeaturesChanged(Path({kFinishing, kMediaCol}));
  EXPECT_EQ(Supported(kCopies), (Texts{"/", "/80/"}));
  EXPECT_EQ(Supported(kMedia), (Texts{"/80/"}));
  EXPECT_EQ(Supported(kWildcard), (Texts{"/", "/80/"}));
  // Supported nowhere: empty both ways.
  EXPECT_TRUE(Supported(kWhen).empty());
  EXPECT_TRUE(Current(kWhen).empty());
  // A context parent other than a list has itself as its one current context.
  EXPECT_EQ(Current(kMedia), (Texts{"/80/"}));
}

TEST_F(ContextTrackerTest, AFeatureIsAskedOfTheCapabilitiesOnceAndFollowedAfterwards) {
  SupportedFeaturesChanged(Path({}));
  SupportedFeaturesChanged(Path({kFinishing}));
  int const before = m_capabilities.questions;
  EXPECT_EQ(Supported(kMedia), (Texts{"/80/"}));
  EXPECT_EQ(m_capabilities.questions, before + 2);
  EXPECT_EQ(Supported(kMedia), (Texts{"/80/"}));
  EXPECT_EQ(m_capabilities.questions, before + 2);
  // A later announcement that withdraws it updates the tracked feature without asking again.
  m_capabilities.byContext[kFinishing] = {kCopies};
  SupportedFeaturesChanged(Path({kFinishing}));
  EXPECT_TRUE(Supported(kMedia).empty());
  EXPECT_EQ(m_capabilities.questions, before + 2);
}

TEST_F(ContextTrackerTest, TheContextsOfAListFollowItsEntries) {
  SupportedFeaturesChanged(Path({kCovers, -1, kName}));
  EXPECT_EQ(Supported(kName), (Texts{"/61/"}));
  // Learned before the feature services: no current contexts yet.
  EXPECT_TRUE(Current(kName).empty());
  Tracker().UpdateCurrentSettings(m_services);
  for (int item = 0; item < 3; ++item) m_services.GetIntegerFeature(Path({kCovers, -1 - item, kCopies})).SetValue(item);
  Deliver(SettingsInstanceId(SETTINGS_CURRENT), Path({kCovers}), FEAT_CHANGE_VALUE_CHANGED);
  EXPECT_EQ(Current(kName), (Texts{"/61[0]/", "/61[1]/", "/61[2]/"}));
  // Removing the first entry leaves two entries, 0 and 1, not a gap.
  m_services.GetListOfValues(Path({kCovers})).DeleteItem(0u);
  Deliver(SettingsInstanceId(SETTINGS_CURRENT), Path({kCovers}), FEAT_CHANGE_VALUE_CHANGED);
  EXPECT_EQ(Current(kName), (Texts{"/61[0]/", "/61[1]/"}));
  m_services.GetListOfValues(Path({kCovers})).DeleteAllItems();
  Deliver(SettingsInstanceId(SETTINGS_CURRENT), Path({kCovers, -1}), FEAT_CHANGE_VALUE_CHANGED);
  EXPECT_TRUE(Current(kName).empty());
}

}  // namespace
