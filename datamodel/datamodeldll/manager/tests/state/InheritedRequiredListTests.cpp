// An inherited list of required features that narrows to nothing in a collection: the answer is
// empty and nothing is stored, so a model built from the saved state has the same capabilities.
#include <gtest/gtest.h>

#include <vector>

#include "../ManagerFixture.h"
#include "CapabilitiesManager.h"
#include "CapabilityIdWithContext.h"
#include "FeatureIdWithContext.h"
#include "ICapabilitiesIntegrator.h"
#include "ListOfFeaturesSettingsReference.h"
#include "Settings.h"
#include "SourceDataIntegratorInterfaces.h"

namespace {

using namespace DataModelIds;

constexpr LONG kCopies = 43, kMediaCol = 210, kApplicationCol = 478;

FeatureId F(LONG feature) { return FeatureId(static_cast<tagFeatureEnum>(feature)); }

TEST(InheritedRequiredList, ANarrowedEmptyListIsAnsweredButNotStored) {
  ManagerFixture model;
  std::vector<std::string> trace;
  TracingDataSource source("source", trace);
  source.integrate = [](SourceDataIntegratorInterfaces& integrator) {
    ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
    caps.AddSupportedFeatures(FeatureIdWithContext(), {F(kCopies), F(kMediaCol), F(kApplicationCol)}, true);
    caps.AddSupportedFeatures(FeatureIdWithContext(F(kApplicationCol)), {F(kMediaCol)}, true);
    // The job requires copies; the application collection shares media-col with the job, so it
    // inherits the job's list, narrowed to its own features: nothing.
    caps.SetRequiredFeatures(FeatureIdWithContext(), {F(kCopies)}, true);
  };
  std::vector<DataSource*> sources{&source};
  model.manager->PopulateFromSourceData(sources, false);
  CapabilitiesManager& capabilities = model.manager->GetCapabilitiesManager();
  EXPECT_EQ(capabilities.GetRequiredFeatures(FeatureIdWithContext(F(kApplicationCol))).GetSize(), 0U);
  std::unique_ptr<CapabilityIdWithContext> stored = CapabilityIdWithContext::CreateCapabilityIdWithContextWithoutImpliedParents(
      FeatureIdWithContext(F(kApplicationCol)), CapabilityId(static_cast<tagFeatureEnum>(2), CAPTYPE_REQUIRED_FEATURES));
  int state = Settings::SETTING_SPECIFIED;
  capabilities.GetWorkingSettings().GetListOfFeaturesSettingsReference(*stored, state);
  EXPECT_EQ(state, Settings::SETTING_NOT_FOUND);
  EXPECT_EQ(capabilities.GetRequiredFeatures(FeatureIdWithContext()).GetSize(), 1U);
}

}  // namespace
