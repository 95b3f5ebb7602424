// CbrDataSource: the restriction switches and "operations" in the capabilities, the defaults and
// the current settings, the web link of user restrictions before and after the settings phase,
// and the current application before and after integration.
#include <gtest/gtest.h>

#include <vector>

#include "../../datamodeldll/manager/tests/ManagerFixture.h"
#include "Application.h"
#include "FeatureChangeObserverManager.h"
#include "BooleanFeatureRef.h"
#include "CbrDataSource.h"
#include "FeatureIdWithContext.h"
#include "ICapabilitiesIntegrator.h"
#include "ListOfFeaturesRef.h"
#include "OptionFeatureRef.h"
#include "StringFeatureRef.h"

namespace {

using namespace DataModelIds;

constexpr LONG kJob = 2, kOperations = 619, kUserRestricted = 625, kTimeRestricted = 626, kCreatorNamePdl = 628,
               kWebLink = 915;

FeatureId F(LONG feature) { return FeatureId(static_cast<tagFeatureEnum>(feature)); }
FeatureIdWithContext Top(LONG feature) { return FeatureIdWithContext(F(feature)); }

struct CbrSourceModel {
  CbrSourceModel() {
    std::vector<DataSource*> sources{&source};
    model.manager->PopulateFromSourceData(sources, false);
  }
  CXString Link(bool& specified) {
    CXString link;
    specified = model.manager->GetFeatureServices().GetStringFeature(Top(kWebLink)).GetValue(
        link, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
    return link;
  }
  CbrDataSource source;  // outlives the model that observes it
  ManagerFixture model;
};

TEST(CbrDataSourceTest, IntegrationAddsTheSwitchesAndOperations) {
  CbrSourceModel cbr;
  ICapabilitiesIntegrator& capabilities = cbr.model.manager->GetCapabilitiesIntegrator();
  for (LONG feature : {kOperations, kUserRestricted, kTimeRestricted})
    EXPECT_TRUE(capabilities.IsFeatureSupported(Top(feature), false, false)) << feature;
  EXPECT_TRUE(capabilities.IsFeatureRequired(Top(kUserRestricted)));
  EXPECT_TRUE(capabilities.IsFeatureRequired(Top(kTimeRestricted)));
  EXPECT_FALSE(capabilities.IsFeatureRequired(Top(kOperations)));
  std::vector<ValueId> values;
  ASSERT_TRUE(capabilities.GetSupportedValues(Top(kOperations), values));
  ASSERT_EQ(values.size(), 1U);
  EXPECT_EQ(values[0].GetValueEnum(), 8745);

  FeatureServices& current = cbr.model.manager->GetFeatureServices();
  ValueId operations;
  EXPECT_TRUE(current.GetOptionFeature(Top(kOperations)).GetValue(operations, FeatureRef::UFAE_IGNORE_UNSUPPORTED));
  EXPECT_EQ(operations.GetValueEnum(), 8745);
  for (LONG feature : {kUserRestricted, kTimeRestricted}) {
    bool on = false;
    current.GetBooleanFeature(Top(feature)).GetValue(on, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
    EXPECT_TRUE(on) << feature;
    bool byDefault = false;
    cbr.model.manager->GetDefaultSettings().GetBooleanFeature(F(feature)).GetValue(byDefault,
                                                                                  FeatureRef::UFAE_IGNORE_UNSUPPORTED);
    EXPECT_TRUE(byDefault) << feature;
  }
}

TEST(CbrDataSourceTest, TheWebLinkReachesTheSettingNowOrWithTheNextUserRestrictionChange) {
  // Before the settings phase the link is kept; the next change of the user restriction writes it.
  CbrDataSource early;
  early.SetUserRestrictionsWebLink(CXString(u"http://printer/restrictions"), true);
  ManagerFixture model;
  std::vector<DataSource*> sources{&early};
  model.manager->PopulateFromSourceData(sources, false);
  FeatureServices& current = model.manager->GetFeatureServices();
  current.GetBooleanFeature(Top(kUserRestricted)).SetValue(false);
  model.manager->GetFeatureChangeObserverManagerRef().NotifyObservers();
  CXString link;
  EXPECT_TRUE(current.GetStringFeature(Top(kWebLink)).GetValue(link, FeatureRef::UFAE_IGNORE_UNSUPPORTED));
  EXPECT_EQ(link, CXString(u"http://printer/restrictions"));

  // After it the link is written at once, with its specified state.
  CbrSourceModel cbr;
  cbr.source.SetUserRestrictionsWebLink(CXString(u"http://printer/other"), false);
  bool specified = true;
  EXPECT_EQ(cbr.Link(specified), CXString(u"http://printer/other"));
  EXPECT_FALSE(specified);
}

TEST(CbrDataSourceTest, TheCurrentApplicationIsKnownOnlyAfterIntegration) {
  CbrDataSource alone;
  EXPECT_EQ(alone.GetCurrentApplication().GetValueEnum(), 8835);
  CbrSourceModel cbr;
  const ValueId application = cbr.source.GetCurrentApplication();
  EXPECT_NE(application.GetValueEnum(), 8835);
  EXPECT_TRUE(application.IsAssociatedWithThisFeature(F(kCreatorNamePdl)));
  EXPECT_EQ(application.GetValueName(), Application().GetCallingApplicationFilenameWithoutExtensionOrSpaces());
  EXPECT_EQ(cbr.source.GetCurrentApplication().GetValueEnum(), application.GetValueEnum());
}

}  // namespace
