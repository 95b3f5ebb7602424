// The resolution and bin checks of the application feature services: against the supported
// resolutions of a data model, without one, and the bins of a printer without tray mappings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../../datamodel/datamodeldll/manager/tests/ManagerFixture.h"
#include "ApplicationFeatureServices.h"
#include "FeatureIdWithContext.h"
#include "ICapabilitiesIntegrator.h"
#include "Resolution.h"
#include "SourceDataIntegratorInterfaces.h"
#include "TempRoot.h"

namespace {

using namespace DataModelIds;

constexpr LONG kResolution = 94;
constexpr int kDpi = 3;

FeatureIdWithContext ResolutionPath() { return FeatureIdWithContext(FeatureId(static_cast<tagFeatureEnum>(kResolution))); }

/// A data model whose device offers the given resolutions, the first one the default.
class ResolutionDevice {
 public:
  explicit ResolutionDevice(std::vector<Resolution> resolutions) : m_source("device", m_trace) {
    m_source.integrate = [resolutions](SourceDataIntegratorInterfaces& integrator) {
      ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
      caps.AddSupportedFeatures(FeatureIdWithContext(), {FeatureId(static_cast<tagFeatureEnum>(kResolution))}, true);
      if (!resolutions.empty()) caps.SetSupportedResolutions(ResolutionPath(), resolutions, false);
    };
    m_source.update = [](FeatureServices&) {};
    std::vector<DataSource*> sources{&m_source};
    m_fixture.manager->PopulateFromSourceData(sources, false);
  }
  DataModelManager& Model() { return *m_fixture.manager; }

 private:
  ManagerFixture m_fixture;
  std::vector<std::string> m_trace;
  TracingDataSource m_source;
};

TEST(ApplicationFeatureResolutionTest, ChecksAResolutionAgainstTheSupportedOnes) {
  tlm::testing::TempRoot root;
  ResolutionDevice device({Resolution(600, 600, kDpi), Resolution(1200, 600, kDpi)});
  ApplicationFeatureServices services(nullptr, false);
  services.SetDataModelInterfaces(&device.Model().GetFeatureServices(), &device.Model().GetCapabilitiesIntegrator(),
                                  nullptr, nullptr);
  struct Case {
    int crossFeed, feed;
    bool supported;
  };
  Case const cases[] = {{600, 600, true}, {1200, 600, true}, {600, 1200, false}, {300, 300, false}, {0, 0, false}};
  for (Case const& c : cases)
    EXPECT_EQ(services.IsResolutionSupported(c.crossFeed, c.feed), c.supported) << c.crossFeed << "x" << c.feed;
  int crossFeed = 0, feed = 0;
  ASSERT_TRUE(services.GetDefaultResolution(crossFeed, feed));
  EXPECT_EQ(crossFeed, 600);
  EXPECT_EQ(feed, 600);
}

// Without a data model, or with one that lists no resolutions, nothing is refused and no
// default is offered, so that a DEVMODE keeps the resolution it has.
TEST(ApplicationFeatureResolutionTest, RefusesNothingWithoutAListOfResolutions) {
  tlm::testing::TempRoot root;
  ApplicationFeatureServices alone(nullptr, false);
  EXPECT_TRUE(alone.IsResolutionSupported(300, 300));
  int crossFeed = -1, feed = -1;
  EXPECT_FALSE(alone.GetDefaultResolution(crossFeed, feed));
  EXPECT_EQ(crossFeed, -1);
  EXPECT_EQ(feed, -1);

  ResolutionDevice device({});
  ApplicationFeatureServices services(nullptr, false);
  services.SetDataModelInterfaces(&device.Model().GetFeatureServices(), &device.Model().GetCapabilitiesIntegrator(),
                                  nullptr, nullptr);
  EXPECT_TRUE(services.IsResolutionSupported(300, 300));
  EXPECT_FALSE(services.GetDefaultResolution(crossFeed, feed));
  EXPECT_EQ(crossFeed, -1);
}

// A printer without tray mappings accepts only the form source as a DEVMODE's bin.
TEST(ApplicationFeatureResolutionTest, OnlyTheFormSourceIsAValidBinWithoutTrayMappings) {
  tlm::testing::TempRoot root;
  ApplicationFeatureServices services(nullptr, false);
  struct Case {
    unsigned int bin;
    bool valid;
  };
  Case const cases[] = {{15, true}, {0, false}, {1, false}, {7, false}, {256, false}};
  for (Case const& c : cases) EXPECT_EQ(services.IsBinValid(c.bin), c.valid) << c.bin;
}

}  // namespace
