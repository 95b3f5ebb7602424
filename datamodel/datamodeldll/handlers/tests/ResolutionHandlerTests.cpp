// The resolution handler in a data model built by the data-model manager: the option's values
// made from the device's resolutions, supported and required following "printer-resolution"
// while capabilities are built, and the two features kept in step in the defaults and the job.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "../../manager/tests/ManagerFixture.h"
#include "../../settings/tests/RecordingObserver.h"
#include "HandlerIds.h"
#include "ICapabilitiesIntegrator.h"
#include "ListOfFeaturesRef.h"
#include "ListOfFeaturesSettingsReference.h"
#include "OptionFeatureRef.h"
#include "Resolution.h"
#include "ResolutionFeatureRef.h"
#include "ResolutionHandler.h"
#include "SourceDataIntegratorInterfaces.h"
#include "TempRoot.h"
#include "tlmwin/unicode.h"

namespace {

using namespace DataModelIds;
using handler_ids::F;
using handler_ids::Path;
using handler_ids::V;

constexpr LONG kResolution = 94, kOption = 470;
constexpr int kDpi = 3, kDpcm = 4;

std::string Utf8(CXString const& s) { return tlm::platform::Utf16ToUtf8(std::u16string_view(s, s.GetLength())); }

using Device = std::function<void(ICapabilitiesIntegrator&)>;

void TwoResolutions(ICapabilitiesIntegrator& caps) {
  caps.AddSupportedFeatures(FeatureIdWithContext(), {F(kResolution)}, true);
  caps.SetSupportedResolutions(Path({kResolution}), {Resolution(600, 600, kDpi), Resolution(1200, 1200, kDpi)}, false);
}

/// A model whose resolution handler is one of its own, beside the device.
class ResolutionModel {
 public:
  explicit ResolutionModel(Device device = TwoResolutions) : m_source("device", m_trace) {
    m_source.integrate = [device](SourceDataIntegratorInterfaces& integrator) {
      device(integrator.GetCapabilitiesIntegrator());
    };
    m_source.update = [](FeatureServices&) {};
    std::vector<DataSource*> sources{&m_source, &handler};
    m_fixture.manager->PopulateFromSourceData(sources, false);
  }

  DataModelManager& Model() { return *m_fixture.manager; }
  ICapabilitiesIntegrator& Caps() { return Model().GetCapabilitiesIntegrator(); }
  ListOfFeaturesRef SettingsOf(bool defaults) { return defaults ? Model().GetDefaultSettings() : Model().GetFeatures(); }

  /// The option's supported values as "name/display" texts.
  std::vector<std::string> OptionValues() {
    std::vector<ValueId> values;
    Caps().GetSupportedValues(Path({kOption}), values);
    std::vector<std::string> texts;
    for (ValueId const& value : values) texts.push_back(Utf8(value.GetValueName()) + "/" + Utf8(value.GetDisplayString()));
    return texts;
  }
  std::string OptionName(bool defaults = false) {
    OptionFeatureRef option = SettingsOf(defaults).GetOptionFeature(F(kOption));
    ValueId value;
    bool specified = defaults ? option.GetDefaultValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED)
                              : option.GetValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
    return specified ? Utf8(value.GetValueName()) : "-";
  }
  std::string ResolutionText(bool defaults = false) {
    ResolutionFeatureRef feature = SettingsOf(defaults).GetResolutionFeature(F(kResolution));
    Resolution r;
    bool specified = defaults ? feature.GetDefaultValue(r, FeatureRef::UFAE_IGNORE_UNSUPPORTED)
                              : feature.GetValue(r, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
    if (!specified) return "-";
    return std::to_string(r.GetCrossFeedValue()) + "x" + std::to_string(r.GetFeedValue()) + "/" +
           std::to_string(r.GetUnits());
  }
  ValueId OptionNamed(char16_t const* name) { return ValueId(F(kOption), CXString(name)); }

  ResolutionHandler handler;

 private:
  tlm::testing::TempRoot m_root;
  ManagerFixture m_fixture;
  std::vector<std::string> m_trace;
  TracingDataSource m_source;
};

}  // namespace

// The dictionary holds values for the common resolutions; others get a value made at run time,
// named with the units and shown without them.
TEST(ResolutionHandler, OptionValuesAreMadeFromTheDevicesResolutionsOnce) {
  Device device = [](ICapabilitiesIntegrator& caps) {
    caps.AddSupportedFeatures(FeatureIdWithContext(), {F(kResolution)}, true);
    caps.SetSupportedResolutions(Path({kResolution}),
                                 {Resolution(600, 600, kDpi), Resolution(720, 720, kDpi), Resolution(1200, 1200, kDpi)},
                                 false);
  };
  ResolutionModel model(device);
  EXPECT_TRUE(model.Caps().IsFeatureSupported(Path({kOption}), true, true));
  EXPECT_EQ(model.OptionValues(), (std::vector<std::string>{"600 x 600 x 3/600 x 600 x 3", "720 x 720 x 3/720 x 720",
                                                            "1200 x 1200 x 3/1200 x 1200 x 3"}));
  // A second model of the same thread asks for the same resolutions: the same values, no new ones.
  LONG made = model.OptionNamed(u"720 x 720 x 3").GetValueEnum();
  EXPECT_GE(made, 10210);
  ResolutionModel again(device);
  EXPECT_EQ(again.OptionNamed(u"720 x 720 x 3").GetValueEnum(), made);
  EXPECT_EQ(again.OptionValues(), model.OptionValues());
}

TEST(ResolutionHandler, SupportedAndRequiredFollowTheResolutionDuringPopulation) {
  struct Case {
    char const* name;
    Device device;
    bool supported;
    bool required;
    std::vector<std::string> values;
  } const cases[] = {
      {"required",
       [](ICapabilitiesIntegrator& caps) {
         TwoResolutions(caps);
         caps.SetRequiredFeatures(FeatureIdWithContext(), {F(kResolution)}, true);
       },
       true, true, {"600 x 600 x 3/600 x 600 x 3", "1200 x 1200 x 3/1200 x 1200 x 3"}},
      {"no longer supported",
       [](ICapabilitiesIntegrator& caps) {
         TwoResolutions(caps);
         caps.RemoveSupportedFeature(Path({kResolution}));
       },
       false, false, {}},
      {"no longer required",
       [](ICapabilitiesIntegrator& caps) {
         TwoResolutions(caps);
         caps.SetRequiredFeatures(FeatureIdWithContext(), {F(kResolution)}, true);
         caps.SetRequiredFeatures(FeatureIdWithContext(), {}, false);
       },
       true, false, {"600 x 600 x 3/600 x 600 x 3", "1200 x 1200 x 3/1200 x 1200 x 3"}},
      {"an empty list of resolutions",
       [](ICapabilitiesIntegrator& caps) {
         TwoResolutions(caps);
         caps.SetSupportedResolutions(Path({kResolution}), {}, false);
       },
       true, false, {}},
      {"dots per centimetre",
       [](ICapabilitiesIntegrator& caps) {
         caps.AddSupportedFeatures(FeatureIdWithContext(), {F(kResolution)}, true);
         caps.SetSupportedResolutions(Path({kResolution}), {Resolution(236, 236, kDpcm)}, false);
       },
       true, false, {"236 x 236 x 4/236 x 236"}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    ResolutionModel model(c.device);
    EXPECT_EQ(model.Caps().IsFeatureSupported(Path({kOption}), true, true), c.supported);
    std::vector<FeatureId> required;
    model.Caps().GetRequiredFeatures(FeatureIdWithContext()).GetVectorOfFeatures(required);
    bool optionRequired = false;
    for (FeatureId const& f : required) optionRequired |= f.GetFeatureEnum() == kOption;
    EXPECT_EQ(optionRequired, c.required);
    EXPECT_EQ(model.OptionValues(), c.values);
  }
}

// A change of the option's values reaching the handler on its own (during population it comes
// with the resolutions' own change, which is served first) narrows the resolutions.
TEST(ResolutionHandler, OptionValuesFollowBackToTheResolutions) {
  ResolutionModel model;
  model.Caps().SetSupportedValues(Path({kOption}), {model.OptionNamed(u"1200 x 1200 x 3"), V(9999)}, false);
  NotificationBundle bundle;
  bundle.AddNotification(FeatureChangeNotification(
      SettingsInstanceId(SETTINGS_CAPABILITIES),
      FeatureChangeObserverSubject::SharedPath(new FeatureIdWithContext(Path({kOption}))),
      FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED)));
  model.handler.ProcessNotification(bundle, 26003);
  std::vector<Resolution> resolutions;
  model.Caps().GetSupportedResolutions(Path({kResolution}), resolutions);
  ASSERT_EQ(resolutions.size(), 1u);
  EXPECT_EQ(resolutions[0].GetCrossFeedValue(), 1200);
  // No value the handler knows: every resolution goes.
  model.Caps().SetSupportedValues(Path({kOption}), {V(9999)}, false);
  model.handler.ProcessNotification(bundle, 26003);
  model.Caps().GetSupportedResolutions(Path({kResolution}), resolutions);
  EXPECT_TRUE(resolutions.empty());
}

TEST(ResolutionHandler, NoCapabilitySynchronisationAfterPopulation) {
  ResolutionModel model;
  model.Caps().SetSupportedResolutions(Path({kResolution}), {Resolution(300, 300, kDpi)}, false);
  EXPECT_EQ(model.OptionValues(), (std::vector<std::string>{"600 x 600 x 3/600 x 600 x 3", "1200 x 1200 x 3/1200 x 1200 x 3"}));
}

TEST(ResolutionHandler, EitherFeatureSetsTheOtherInDefaultsAndJob) {
  for (bool defaults : {false, true}) {
    SCOPED_TRACE(defaults ? "defaults" : "current");
    ResolutionModel model;
    ListOfFeaturesRef settings = model.SettingsOf(defaults);
    settings.GetResolutionFeature(F(kResolution)).SetValue(Resolution(1200, 1200, kDpi));
    EXPECT_EQ(model.OptionName(defaults), "1200 x 1200 x 3");
    settings.GetOptionFeature(F(kOption)).SetValue(model.OptionNamed(u"600 x 600 x 3"), true, false);
    EXPECT_EQ(model.ResolutionText(defaults), "600x600/3");
    // A resolution no capability named gets a value of its own, shown without the units.
    settings.GetResolutionFeature(F(kResolution)).SetValue(Resolution(360, 360, kDpi));
    EXPECT_EQ(model.OptionName(defaults), "360 x 360 x 3");
    EXPECT_EQ(Utf8(model.OptionNamed(u"360 x 360 x 3").GetDisplayString()), "360 x 360");
    settings.GetOptionFeature(F(kOption)).SetValue(model.OptionNamed(u"1200 x 1200 x 3"), true, false);
    EXPECT_EQ(model.ResolutionText(defaults), "1200x1200/3");
    // Unspecified follows too.
    settings.GetResolutionFeature(F(kResolution)).SetIsSpecified(false);
    EXPECT_EQ(model.OptionName(defaults), "-");
  }
}

// Each change reaches the handler once, and its own writes do not come back to it.
TEST(ResolutionHandler, OwnWritesDoNotComeBack) {
  ResolutionModel model;
  std::vector<Delivery> log;
  RecordingObserver watcher("watcher", log);
  for (LONG feature : {kResolution, kOption})
    model.Model().RegisterObserver(watcher, SettingsInstanceId(SETTINGS_CURRENT), Path({feature}),
                                   FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), 26020);
  model.Model().GetFeatures().GetResolutionFeature(F(kResolution)).SetValue(Resolution(1200, 1200, kDpi));
  std::size_t changes = 0;
  for (Delivery const& delivery : log) changes += delivery.changes.size();
  EXPECT_EQ(changes, 2u);  // the user's and the handler's, nothing further
  EXPECT_EQ(model.ResolutionText(), "1200x1200/3");
}

// A failure while a registration is taken away around the handler's write does not leave it deaf.
TEST(ResolutionHandler, FailureDuringItsOwnWriteKeepsItRegistered) {
  ResolutionModel model;
  DataModelManager& facade = model.Model();
  std::vector<Delivery> log;
  RecordingObserver thrower("thrower", log);
  bool arm = false;
  thrower.m_react = [&](int) {
    if (arm) throw std::runtime_error("observer failed");
  };
  facade.RegisterObserver(thrower, SettingsInstanceId(SETTINGS_CURRENT), Path({kOption}),
                          FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), 26010);
  // The resolution changes while the handler does not listen; then the change reaches it outside
  // any delivery, so that its write of the option is delivered at once and the observer fails
  // while the handler's option registration is away.
  SettingsInstanceId current(SETTINGS_CURRENT);
  FeatureChangeId changed(FEAT_CHANGE_VALUE_CHANGED);
  facade.UnregisterObserver(model.handler, current, Path({kResolution}), changed, 26007);
  facade.GetFeatures().GetResolutionFeature(F(kResolution)).SetValue(Resolution(600, 600, kDpi));
  facade.RegisterObserver(model.handler, current, Path({kResolution}), changed, 26007);
  NotificationBundle bundle;
  bundle.AddNotification(FeatureChangeNotification(
      current, FeatureChangeObserverSubject::SharedPath(new FeatureIdWithContext(Path({kResolution}))), changed));
  arm = true;
  EXPECT_THROW(model.handler.ProcessNotification(bundle, 26007), std::runtime_error);
  arm = false;
  facade.GetFeatures().GetOptionFeature(F(kOption)).SetValue(model.OptionNamed(u"1200 x 1200 x 3"), true, false);
  EXPECT_EQ(model.ResolutionText(), "1200x1200/3");
}
