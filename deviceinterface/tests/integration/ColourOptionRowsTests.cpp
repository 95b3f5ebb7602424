// The colour-option constraint set acting in a real data model with the real engine, over a
// Pendra PostScript device: the custom preset prefers the automatic output correction, a slider
// set under a ready-made preset goes back to 0, the custom output correction gives the source
// corrections and intents values, a monochrome preset carries its output correction, a device
// that prints black and white only or a monochrome output correction clears the colour sliders,
// and the three-part triggers of the custom adjustments hold only with every part true.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ColorOptionsConstraints.h"
#include "DeviceModel.h"
#include "DeviceRowGuards.h"
#include "IStateInfoManager.h"
#include "IntegerFeatureRef.h"
#include "InterpretedState.h"
#include "ListOfValuesItemId.h"
#include "OptionFeatureRef.h"

namespace {

using namespace devicemodel;

constexpr LONG kAdjustmentSet = 673, kOutputCorrection = 143, kLightness = 120, kSaturation = 122;
constexpr LONG kContrast = 121, kCyanRed = 140, kMagentaGreen = 141, kYellowBlue = 142;
constexpr LONG kSliders[] = {kLightness, kContrast, kSaturation, kCyanRed, kMagentaGreen, kYellowBlue};
constexpr LONG kBlackAndWhiteOnly = 652, kOnlyEnabled = 9430, kOnlyDisabled = 9431;
// The custom adjustments: a list of collections, each with an object type and a source space.
constexpr LONG kCustomAdjustments = 723, kObjectType = 725, kSourceSpace = 727, kRgbText = 125, kRgbImages = 123;
constexpr LONG kTextAndGraphics = 9636, kImages = 9635, kRgb = 9645, kCmyk = 9646;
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
  std::vector<FeatureId> features = {F(kAdjustmentSet), F(kOutputCorrection), F(kBlackAndWhiteOnly),
                                     F(kCustomAdjustments)};
  for (LONG feature : kSliders) features.push_back(F(feature));
  for (LONG feature : kCorrections) features.push_back(F(feature));
  for (LONG feature : kIntents) features.push_back(F(feature));
  caps.AddSupportedFeatures(job, features, true);
  caps.SetSupportedValues(FeatureIdWithContext(F(kAdjustmentSet)),
                          {V(kCustom), V(kAutomatic), V(kVivid), V(kMonochrome), V(kNone)}, false);
  caps.SetSupportedValues(FeatureIdWithContext(F(kOutputCorrection)),
                          {V(kCustom), V(kAutomatic), V(kVividRgb), V(kMonochrome), V(kNone)}, false);
  for (LONG feature : kCorrections)
    caps.SetSupportedValues(FeatureIdWithContext(F(feature)), {V(5001), V(kSrgb), V(kAutomatic), V(kMonochrome)},
                            false);
  for (LONG feature : kIntents)
    caps.SetSupportedValues(FeatureIdWithContext(F(feature)), {V(5001), V(kPerceptual), V(kSaturationIntent)}, false);
  caps.SetSupportedValues(FeatureIdWithContext(F(kBlackAndWhiteOnly)), {V(kOnlyEnabled), V(kOnlyDisabled)}, false);
  for (LONG feature : kSliders) caps.SetIntegerRange(FeatureIdWithContext(F(feature)), -10, 10);
  FeatureIdWithContext const adjustments(F(kCustomAdjustments));
  caps.AddSupportedFeatures(adjustments,
                            {F(kObjectType), F(kSourceSpace), F(kSaturation), F(kCyanRed), F(kMagentaGreen),
                             F(kYellowBlue), F(kLightness), F(kContrast)},
                            true);
  caps.SetSupportedValues(FeatureIdWithContext(adjustments).PushFeature(F(kObjectType)),
                          {V(kTextAndGraphics), V(kImages)}, false);
  caps.SetSupportedValues(FeatureIdWithContext(adjustments).PushFeature(F(kSourceSpace)), {V(kRgb), V(kCmyk)}, false);
  for (LONG feature : kSliders)
    caps.SetIntegerRange(FeatureIdWithContext(adjustments).PushFeature(F(feature)), -10, 10);
  ListOfFeaturesRef defaults = integrator.GetDefaultSettings();
  defaults.GetOptionFeature(F(kBlackAndWhiteOnly)).SetValue(V(kOnlyDisabled), true, false);
  defaults.GetOptionFeature(F(kAdjustmentSet)).SetValue(V(kAutomatic), true, false);
  defaults.GetOptionFeature(F(kOutputCorrection)).SetValue(V(kAutomatic), true, false);
  for (LONG feature : kSliders) defaults.GetIntegerFeature(F(feature)).SetValue(0);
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
  /// The path of a member of the first custom adjustment.
  static FeatureIdWithContext FirstAdjustment(LONG member) {
    FeatureIdWithContext path(F(kCustomAdjustments));
    path.PushListOfValuesItemId(ListOfValuesItemId(0));
    path.PushFeature(F(member));
    return path;
  }
  void SetAdjustment(LONG member, LONG value) {
    manager->GetFeatures().GetOptionFeature(FirstAdjustment(member)).SetValue(V(value), true, false);
  }
  LONG Adjustment(LONG member) {
    return manager->GetFeatures().GetOptionFeature(FirstAdjustment(member)).GetValue().GetValueEnum();
  }
  bool AdjustmentDisabled(LONG member) {
    SharedPtr<InterpretedState> const state =
        manager->GetStateInfoManagerPtr()->GetInterpretedState(FirstAdjustment(member));
    return state.Get() && state->IsDisabled();
  }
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

// A device set to print black and white only holds the monochrome preset, whose monochrome
// output correction brings every slider back to 0, however the custom preset had set them.
TEST(ColourOptionRowsAct, ADeviceThatPrintsBlackAndWhiteOnlyClearsTheColourAdjustments) {
  ColourModel model;
  model.SetOption(kAdjustmentSet, kCustom);
  model.SetOption(kOutputCorrection, kCustom);
  for (LONG feature : kSliders) model.SetInteger(feature, 4);
  ASSERT_EQ(model.Integer(kSaturation), 4);
  model.SetOption(kBlackAndWhiteOnly, kOnlyEnabled);
  EXPECT_EQ(model.Option(kAdjustmentSet), kMonochrome);
  EXPECT_EQ(model.Option(kOutputCorrection), kMonochrome);
  for (LONG feature : kSliders) EXPECT_EQ(model.Integer(feature), 0) << feature;
}

// The monochrome output correction under the custom preset clears saturation and the colour
// balance only: lightness and contrast are no colour adjustments and keep their values.
TEST(ColourOptionRowsAct, AMonochromeOutputCorrectionClearsTheColourSlidersOnly) {
  ColourModel model;
  model.SetOption(kAdjustmentSet, kCustom);
  for (LONG feature : kSliders) model.SetInteger(feature, 4);
  model.SetOption(kOutputCorrection, kMonochrome);
  ASSERT_EQ(model.Option(kAdjustmentSet), kCustom);
  struct Case {
    LONG slider;
    int value;
  } const cases[] = {{kLightness, 4}, {kContrast, 4}, {kSaturation, 0}, {kCyanRed, 0}, {kMagentaGreen, 0},
                     {kYellowBlue, 0}};
  for (Case const& c : cases) EXPECT_EQ(model.Integer(c.slider), c.value) << c.slider;
}

// The rows that disable a custom adjustment's colour members combine three conditions: the RGB
// correction of its object type at monochrome, that object type, and the RGB source space. Each
// part false alone leaves the members enabled.
TEST(ColourOptionRowsAct, ACustomAdjustmentsThreePartTriggerHoldsOnlyWithEveryPartTrue) {
  struct Case {
    LONG textCorrection, imagesCorrection, objectType, sourceSpace;
    bool disabled;
  } const cases[] = {
      {kMonochrome, kSrgb, kTextAndGraphics, kRgb, true},   // the text rows
      {kSrgb, kMonochrome, kImages, kRgb, true},            // the images rows
      {kSrgb, kSrgb, kTextAndGraphics, kRgb, false},        // the correction is not monochrome
      {kMonochrome, kSrgb, kImages, kRgb, false},           // another object type than the correction's
      {kSrgb, kMonochrome, kTextAndGraphics, kRgb, false},  // the same the other way round
      {kMonochrome, kSrgb, kTextAndGraphics, kCmyk, false}, // a CMYK source: the RGB rows never hold
      {kSrgb, kMonochrome, kImages, kCmyk, false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(testing::Message() << c.textCorrection << " " << c.imagesCorrection << " " << c.objectType << " "
                                    << c.sourceSpace);
    ColourModel model;
    model.SetOption(kAdjustmentSet, kCustom);
    model.SetOption(kOutputCorrection, kCustom);
    model.SetAdjustment(kObjectType, c.objectType);
    model.SetAdjustment(kSourceSpace, c.sourceSpace);
    model.SetOption(kRgbText, c.textCorrection);
    model.SetOption(kRgbImages, c.imagesCorrection);
    ASSERT_EQ(model.Adjustment(kObjectType), c.objectType);
    ASSERT_EQ(model.Adjustment(kSourceSpace), c.sourceSpace);
    ASSERT_EQ(model.Option(kRgbText), c.textCorrection);
    ASSERT_EQ(model.Option(kRgbImages), c.imagesCorrection);
    for (LONG member : {kSaturation, kCyanRed, kMagentaGreen, kYellowBlue})
      EXPECT_EQ(model.AdjustmentDisabled(member), c.disabled) << member;
    for (LONG member : {kLightness, kContrast}) EXPECT_FALSE(model.AdjustmentDisabled(member)) << member;
  }
}

}  // namespace
