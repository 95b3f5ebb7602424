// The required-feature handler of a data model built by the data-model manager: a collection
// specified in the current settings gets its required features specified, nested collections
// too, from the settings phase until the enforcement stops; the job level on request.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../manager/tests/ManagerFixture.h"
#include "../../settings/tests/RecordingObserver.h"
#include "HandlerIds.h"
#include "ICapabilitiesIntegrator.h"
#include "ListOfFeaturesRef.h"
#include "OptionFeatureRef.h"
#include "RequiredFeatureHandler.h"
#include "SourceDataIntegratorInterfaces.h"
#include "TempRoot.h"

namespace {

using namespace DataModelIds;
using handler_ids::F;
using handler_ids::Path;
using handler_ids::V;

constexpr LONG kStationery = 6800;
constexpr LONG kCopies = 43, kMediaSize = 164, kXDimension = 172, kYDimension = 173, kMediaColor = 174,
               kMediaType = 175, kCoverFront = 197, kMediaCol = 210;

/// Media collections at the job level and in the front cover that require a type and a size, the
/// size its two dimensions; the job requires its copies.
class RequiredModel {
 public:
  RequiredModel() : m_source("device", m_trace) {
    m_source.integrate = [](SourceDataIntegratorInterfaces& integrator) {
      ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
      caps.AddSupportedFeatures(FeatureIdWithContext(), {F(kCopies), F(kMediaCol), F(kCoverFront)}, true);
      caps.SetRequiredFeatures(FeatureIdWithContext(), {F(kCopies)}, true);
      for (FeatureIdWithContext const& media : {Path({kMediaCol}), Path({kCoverFront, kMediaCol})}) {
        caps.AddSupportedFeatures(media, {F(kMediaType), F(kMediaColor), F(kMediaSize)}, true);
        caps.SetSupportedValues(FeatureIdWithContext(media, F(kMediaType)), {V(kStationery)}, false);
        caps.SetRequiredFeatures(media, {F(kMediaType), F(kMediaSize)}, true);
        FeatureIdWithContext size(media, F(kMediaSize));
        caps.AddSupportedFeatures(size, {F(kXDimension), F(kYDimension)}, true);
      }
      caps.AddSupportedFeatures(Path({kCoverFront}), {F(kMediaCol)}, true);
    };
    m_source.update = [](FeatureServices&) {};
    std::vector<DataSource*> sources{&m_source};
    m_fixture.manager->PopulateFromSourceData(sources, true);
  }

  DataModelManager& Model() { return *m_fixture.manager; }
  ListOfFeaturesRef SettingsOf(bool defaults) { return defaults ? Model().GetDefaultSettings() : Model().GetFeatures(); }
  /// Gives the collection's media type a value, unspecified (an option without any value has
  /// nothing to mark), then makes the collection specified.
  void Specify(FeatureIdWithContext const& collection, bool defaults = false) {
    ListOfFeaturesRef settings = SettingsOf(defaults);
    settings.GetOptionFeature(FeatureIdWithContext(collection, F(kMediaType))).SetValue(V(kStationery), false, false);
    settings.GetListOfFeatures(collection).SetIsSpecified(true);
  }
  /// Which of the features below `collection` are specified: "type size x y" for all of them.
  std::string Specified(FeatureIdWithContext const& collection, bool defaults = false) {
    std::string out;
    ListOfFeaturesRef settings = SettingsOf(defaults);
    auto is = [&](FeatureIdWithContext const& path) {
      std::unique_ptr<FeatureRef> feature = settings.GetFeature(path);
      return feature && feature->IsSpecified();
    };
    FeatureIdWithContext size(collection, F(kMediaSize));
    if (is(FeatureIdWithContext(collection, F(kMediaType)))) out += "type ";
    if (is(FeatureIdWithContext(collection, F(kMediaColor)))) out += "color ";
    if (is(size)) out += "size ";
    if (is(FeatureIdWithContext(size, F(kXDimension)))) out += "x ";
    if (is(FeatureIdWithContext(size, F(kYDimension)))) out += "y ";
    if (!out.empty()) out.pop_back();
    return out;
  }

 private:
  tlm::testing::TempRoot m_root;
  ManagerFixture m_fixture;
  std::vector<std::string> m_trace;
  TracingDataSource m_source;
};

}  // namespace

TEST(RequiredFeatureHandler, ACollectionSpecifiedInTheJobGetsItsRequiredFeaturesAtEveryLevel) {
  RequiredModel model;
  EXPECT_TRUE(model.Model().GetRequiredFeatureHandler().IsEnforcingRequiredFeatures());
  for (FeatureIdWithContext const& media : {Path({kMediaCol}), Path({kCoverFront, kMediaCol})}) {
    ASSERT_EQ(model.Specified(media), "");
    model.Specify(media);
    EXPECT_EQ(model.Specified(media), "type size x y");
  }
}

TEST(RequiredFeatureHandler, TheRequiredFeaturesOfOneCollectionArriveTogether) {
  RequiredModel model;
  std::vector<Delivery> log;
  RecordingObserver watcher("watcher", log);
  FeatureIdWithContext any(F(1));
  model.Model().RegisterObserver(watcher, SettingsInstanceId(SETTINGS_CURRENT), any, 26020);
  model.Specify(Path({kMediaCol}));
  // One delivery after the walk holds the changes of type, size and both dimensions.
  std::size_t withType = log.size(), withDimension = log.size();
  for (std::size_t k = 0; k < log.size(); ++k)
    for (FeatureChangeNotification const& change : log[k].changes) {
      SettingIdWithContext const& path = change.GetSettingIdWithContext();
      if (path.IsEqual(Path({kMediaCol, kMediaType}))) withType = k;
      if (path.IsEqual(Path({kMediaCol, kMediaSize, kYDimension}))) withDimension = k;
    }
  ASSERT_LT(withType, log.size());
  EXPECT_EQ(withType, withDimension);
}

TEST(RequiredFeatureHandler, TheDefaultsAreNotEnforced) {
  RequiredModel model;
  model.Specify(Path({kMediaCol}), true);
  EXPECT_EQ(model.Specified(Path({kMediaCol}), true), "");
}

TEST(RequiredFeatureHandler, EnforcementEndsWhenStoppedAndResumesWhenStarted) {
  RequiredModel model;
  RequiredFeatureHandler& handler = model.Model().GetRequiredFeatureHandler();
  handler.StopEnforcingRequiredFeatures();
  EXPECT_FALSE(handler.IsEnforcingRequiredFeatures());
  handler.StopEnforcingRequiredFeatures();  // a second stop changes nothing
  model.Specify(Path({kMediaCol}));
  // The size and its dimensions, which only the enforcement writes, stay unspecified. The media
  // collections' preference makes the job's effective collection specified with its media
  // collection, after which the job's media type is specified too.
  EXPECT_EQ(model.Specified(Path({kMediaCol})), "type");
  handler.StartEnforcingRequiredFeatures();
  handler.StartEnforcingRequiredFeatures();  // registered once
  model.Specify(Path({kCoverFront, kMediaCol}));
  EXPECT_EQ(model.Specified(Path({kCoverFront, kMediaCol})), "type size x y");
}

TEST(RequiredFeatureHandler, TheJobLevelOnRequest) {
  RequiredModel model;
  ListOfFeaturesRef job = model.Model().GetFeatures();
  // The settings phase specified the job's required copies.
  EXPECT_TRUE(job.GetFeature(F(kCopies))->IsSpecified());
  job.GetFeature(F(kCopies))->SetIsSpecified(false);
  ASSERT_FALSE(job.GetFeature(F(kCopies))->IsSpecified());
  model.Model().GetRequiredFeatureHandler().EnsureJobLevelRequiredFeaturesAreSpecifiedInCurrentSettings();
  EXPECT_TRUE(job.GetFeature(F(kCopies))->IsSpecified());
}
