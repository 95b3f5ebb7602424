// The device interface's answers to changes of the real data model: the colour permission of
// 658 and the group list 659 into 660, with the directory the platform reaches unreachable.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DeviceModel.h"
#include "OptionFeatureRef.h"
#include "StringFeatureRef.h"
#include "TextResourceLoader.h"
#include "tlmwin/SystemRoot.h"

namespace {

using namespace devicemodel;
using tlm::platform::HostProfile;

constexpr LONG kEnabled = 9466, kDisabled = 9467, kYes = 9468, kNo = 9469;

/// A model whose device source declares 658, 659 and 660, and a device interface without a port.
struct ColorPermissionModel : ManagerFixture {
  ColorPermissionModel() {
    TextResourceLoader::InitializeEnglishFromCurrentModulePath();
    TracingDataSource source("device", trace);
    source.integrate = [](SourceDataIntegratorInterfaces& integrator) {
      ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
      FeatureIdWithContext const job;
      for (LONG feature : {658, 659, 660}) caps.AddSupportedFeature(job, F(feature), true);
      caps.SetSupportedValues(FeatureIdWithContext(F(658)), {V(kEnabled), V(kDisabled)}, false);
      caps.SetSupportedValues(FeatureIdWithContext(F(660)), {V(kYes), V(kNo)}, false);
      integrator.GetDefaultSettings().GetOptionFeature(F(658)).SetValue(V(kDisabled), true, false);
      integrator.GetDefaultSettings().GetOptionFeature(F(660)).SetValue(V(kYes), true, false);
    };
    device = std::make_unique<DeviceInterface>(u"Printer", u"", nullptr, DeviceInterface::BIDI_NONE, 0, nullptr,
                                               nullptr, u"", u"");
    std::vector<DataSource*> sources{&source, device.get()};
    manager->PopulateFromSourceData(sources, false);
  }
  LONG Privileged() { return manager->GetFeatures().GetOptionFeature(F(660)).GetValue().GetValueEnum(); }

  std::vector<std::string> trace;
  std::unique_ptr<DeviceInterface> device;
};

}  // namespace

TEST(DeviceNotifications, ColourPermissionOf658AndTheGroupListInto660) {
  tlm::testing::TempRoot root;
  // No directory answers: a named group never grants colour.
  HostProfile::Set("directory", "server", "ldap://127.0.0.1:1");
  HostProfile::Set("directory", "network_alive", "on");
  struct Case {
    char const* name;
    LONG access;
    char16_t const* groups;
    LONG privileged;
  } const cases[] = {
      {"enabled without groups", kEnabled, u"", kYes},
      {"enabled with a group the directory does not confirm", kEnabled, u"Colour Printing", kNo},
      {"disabled with a group", kDisabled, u"Colour Printing", kYes},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    ColorPermissionModel model;
    ListOfFeaturesRef features = model.manager->GetFeatures();
    features.GetStringFeature(F(659)).SetValue(CXString(c.groups));
    // The opposite first, so that the change under test changes 658.
    features.GetOptionFeature(F(658)).SetValue(V(c.access == kEnabled ? kDisabled : kEnabled), true, false);
    features.GetOptionFeature(F(660)).SetValue(V(c.privileged == kYes ? kNo : kYes), true, false);
    features.GetOptionFeature(F(658)).SetValue(V(c.access), true, false);
    EXPECT_EQ(c.privileged, model.Privileged());
  }
}
