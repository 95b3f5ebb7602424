// The colour-option constraint set acting in a real data model with the real engine, over a
// Pendra PostScript device: the custom preset prefers the automatic output correction, a slider
// set under a ready-made preset goes back to 0, the custom output correction gives the source
// corrections and intents values, and a monochrome preset carries its output correction.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ColorOptionsConstraints.h"
#include "DeviceModel.h"
#include "DeviceRowGuards.h"
#include "IntegerFeatureRef.h"
#include "OptionFeatureRef.h"

namespace {

using namespace devicemodel;

constexpr LONG kAdjustmentSet = 673, kOutputCorrection = 143, kLightness = 120, kSaturation = 122;
constexpr LONG kCustom = 6087, kAutomatic = 6019, kVivid = 6041, kVividRgb = 6015, kMonochrome = 6018, kNone = 6017,
               kSrgb = 6012;
constexpr LONG kPerceptual = 6203, kSaturationIntent = 6200;
// The source corrections and intents that the custom output correction must give a value:
// RGB, gray and spot colours of undefined source, and the rendering intents; graphics, images, text.
constexpr LONG kCorrections[] = {124, 123, 125, 127, 126, 128, 294, 293, 295};
constexpr LONG kIntents[] = {137, 135, 136};

/// Declares the colour features the rows act on, with a device's defaults.
void Declare(SourceDataIntegratorInterfaces& integrator) {
  ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
  FeatureIdWithContext const job;
  std::vector<FeatureId> features = {F(kAdjustmentSet), F(kOutputCorrection), F(kLightness), F(kSaturation)};
  for (LONG feature : kCorrections) features.push_back(F(feature));
  for (LONG feature : kIntents) features.push_back(F(feature));
  caps.AddSupportedFeatures(job, features, true);
  caps.SetSupportedValues(FeatureIdWithContext(F(kAdjustmentSet)),
                          {V(kCustom), V(kAutomatic), V(kVivid), V(kMonochrome), V(kNone)}, false);
  caps.SetSupportedValues(FeatureIdWithContext(F(kOutputCorrection)),
                          {V(kCustom), V(kAutomatic), V(kVividRgb), V(kMonochrome), V(kNone)}, false);
  for (LONG feature : kCorrections)
    caps.SetSupportedValues(FeatureIdWithContext(F(feature)), {V(5001), V(kSrgb), V(kAutomatic)}, false);
  for (LONG feature : kIntents)
    caps.SetSupportedValues(FeatureIdWithContext(F(feature)), {V(5001), V(kPerceptual), V(kSaturationIntent)}, false);
  for (LONG feature : {kLightness, kSaturation}) caps.SetIntegerRange(FeatureIdWithContext(F(feature)), -10, 10);
  ListOfFeaturesRef defaults = integrator.GetDefaultSettings();
  defaults.GetOptionFeature(F(kAdjustmentSet)).SetValue(V(kAutomatic), true, false);
  defaults.GetOptionFeature(F(kOutputCorrection)).SetValue(V(kAutomatic), true, false);
  defaults.GetIntegerFeature(F(kLightness)).SetValue(0);
  defaults.GetIntegerFeature(F(kSaturation)).SetValue(0);
}

/// Hands the colour set of a Pendra PostScript device to the model being populated.
class ColourRowsSource : public DataSource {
 public:
  void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override {
    DeviceRowFacts facts;
    facts.pdlBits = 0x200;
    facts.productUniqueId = CXString(u"QKBD");
    facts.supported[286] = true;  // tlmd-print-jotf: the last block comes
    IConstraintsIntegratorMkII& constraints = integrator.GetConstraintsIntegrator();
    DeviceRowGuards device(nullptr, 0, &integrator, &integrator.GetCapabilitiesIntegrator(), constraints, &facts);
    colouroptions::AddColourOptionRows(constraints, device, [] { return 8430; });
  }
  void UpdateCurrentSettings(FeatureServices&) override {}
};

struct ColourModel : ManagerFixture {
  ColourModel() {
    TracingDataSource source("device", trace);
    source.integrate = [](SourceDataIntegratorInterfaces& integrator) { Declare(integrator); };
    ColourRowsSource rows;
    std::vector<DataSource*> sources{&source, &rows};
    manager->PopulateFromSourceData(sources, false);
  }
  LONG Option(LONG feature) { return manager->GetFeatures().GetOptionFeature(F(feature)).GetValue().GetValueEnum(); }
  void SetOption(LONG feature, LONG value) {
    manager->GetFeatures().GetOptionFeature(F(feature)).SetValue(V(value), true, false);
  }
  int Integer(LONG feature) {
    int value = -100;
    manager->GetFeatures().GetIntegerFeature(F(feature)).GetValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
    return value;
  }
  void SetInteger(LONG feature, int value) { manager->GetFeatures().GetIntegerFeature(F(feature)).SetValue(value); }
  std::vector<std::string> trace;
};

// Each ready-made preset restricts the output correction; the custom one only prefers automatic.
TEST(ColourOptionRowsAct, APresetCarriesItsOutputCorrection) {
  struct Case {
    LONG preset;
    LONG correction;
  } const cases[] = {{kVivid, kVividRgb}, {kMonochrome, kMonochrome}, {kNone, kNone}, {kAutomatic, kAutomatic}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.preset);
    ColourModel model;
    model.SetOption(kAdjustmentSet, c.preset);
    EXPECT_EQ(model.Option(kOutputCorrection), c.correction);
  }
  // From vivid to custom: the preference brings automatic, and a custom correction stays allowed.
  ColourModel model;
  model.SetOption(kAdjustmentSet, kVivid);
  model.SetOption(kAdjustmentSet, kCustom);
  EXPECT_EQ(model.Option(kOutputCorrection), kAutomatic);
  model.SetOption(kOutputCorrection, kCustom);
  EXPECT_EQ(model.Option(kOutputCorrection), kCustom);
  EXPECT_EQ(model.Option(kAdjustmentSet), kCustom);
}

// A slider moved under the custom preset goes back to 0 when a ready-made preset is chosen.
TEST(ColourOptionRowsAct, ASliderGoesBackToNeutralUnderAReadyMadePreset) {
  ColourModel model;
  model.SetOption(kAdjustmentSet, kCustom);
  model.SetInteger(kLightness, 5);
  EXPECT_EQ(model.Integer(kLightness), 5);
  model.SetOption(kAdjustmentSet, kVivid);
  EXPECT_EQ(model.Integer(kLightness), 0);
}

// Under the custom output correction every source correction and intent takes a value; under
// any other they are cleared.
TEST(ColourOptionRowsAct, TheCustomOutputCorrectionGivesTheCorrectionsValues) {
  ColourModel model;
  model.SetOption(kAdjustmentSet, kCustom);
  model.SetOption(kOutputCorrection, kCustom);
  ASSERT_EQ(model.Option(kOutputCorrection), kCustom);
  for (LONG feature : kCorrections) EXPECT_NE(model.Option(feature), 5001) << feature;
  for (LONG feature : kIntents) EXPECT_NE(model.Option(feature), 5001) << feature;
  model.SetOption(kAdjustmentSet, kNone);
  ASSERT_EQ(model.Option(kOutputCorrection), kNone);
  for (LONG feature : kCorrections) EXPECT_EQ(model.Option(feature), 5001) << feature;
  for (LONG feature : kIntents) EXPECT_EQ(model.Option(feature), 5001) << feature;
}

}  // namespace
