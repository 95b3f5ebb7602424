// The device capabilities and constraints every device gets: which of the fixed colour rules the
// device's facts select, the rules as the engine receives them, the facts read from a real data
// model and product data, the defaults, and one selected rule enforced by the real engine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConstraintDefinitionText.h"
#include "ConstraintEngineMkII.h"
#include "ConstraintMkIIDefinition.h"
#include "ConstraintMkIIOptions.h"
#include "DeviceInterfaceCommon.h"
#include "DeviceModel.h"
#include "OptionFeatureRef.h"
#include "StringFeatureRef.h"
#include "tlmwin/unicode.h"

namespace {

using namespace devicemodel;
using Rows = std::vector<int>;

/// A definition as one line: the engine's text, then the disable behaviour when it is not the default.
std::string Text(ConstraintMkIIDefinition const& definition) {
  std::string text = ConstraintDefinitionText(definition);
  auto behaviour = definition.GetConstraintOptions().GetDisableBehaviorEnum();
  if (behaviour != ConstraintMkIIOptions::DBE_DISABLE_VALUES_ONLY) text += " [" + std::to_string(behaviour) + "]";
  return text;
}

std::vector<std::string> Texts(Rows const& rows) {
  std::vector<std::string> texts;
  for (int row : rows) texts.push_back(Text(*BuildCommonDeviceConstraintRow(row).Get()));
  return texts;
}

CommonDeviceFacts Facts(bool colour, bool a, bool b, bool c, bool monochrome, int family = 5001, bool ps = false,
                        bool colourChange = true) {
  CommonDeviceFacts facts;
  facts.colorDevice = colour;
  facts.colorEffects = a;
  facts.forcedColorPdl = b;
  facts.adjustmentSets = c;
  facts.monochromeAllowed = monochrome;
  facts.family = family;
  facts.postScript = ps;
  facts.colorChangeOnDocAllowed = colourChange;
  return facts;
}

}  // namespace

TEST(CommonDeviceConstraints, TheFactsSelectTheRows) {
  struct Case {
    char const* device;
    CommonDeviceFacts facts;
    Rows rows;
  };
  Case const cases[] = {
      // Not a colour device: the colour-effects rows only when 115 is supported.
      {"mono, no 115", Facts(false, false, false, false, true), {24, 25, 26}},
      {"mono, no 115, no colour change", Facts(false, false, false, false, true, 5001, false, false), {23, 24, 25, 26}},
      {"mono, 115", Facts(false, true, true, true, true, 8434), {2, 3, 5, 24, 25, 26}},
      {"mono, 115, monochrome not allowed", Facts(false, true, false, false, false), {2, 4, 5, 24, 25, 26}},
      // A colour device without 115 gets row 1 and the rows of every device.
      {"colour, no 115", Facts(true, false, true, true, true, 8430, true), {1, 24, 25, 26}},
      // With the saved job's forced colour PDL the family does not matter.
      {"colour, 115, forced PDL", Facts(true, true, true, true, true, 8431), {1, 6, 7, 8, 9, 10, 12, 24, 25, 26}},
      {"colour, 115, forced PDL, monochrome not allowed", Facts(true, true, true, false, false),
       {1, 6, 11, 12, 24, 25, 26}},
      // Without it: adjustment sets and a family that has them, ...
      {"Sorvik with 673", Facts(true, true, false, true, true, 8434), {1, 13, 14, 24, 25, 26}},
      {"Cavrel with 673", Facts(true, true, false, true, true, 8431), {1, 13, 14, 24, 25, 26}},
      {"Olvarin with 673, monochrome not allowed", Facts(true, true, false, true, false, 8433), {1, 15, 24, 25, 26}},
      // ... a PostScript Pendra, which gets rows only with adjustment sets, ...
      {"PostScript Pendra with 673", Facts(true, true, false, true, true, 8430, true), {1, 16, 17, 24, 25, 26}},
      {"PostScript Pendra with 673, monochrome not allowed", Facts(true, true, false, true, false, 8430, true),
       {1, 18, 24, 25, 26}},
      {"PostScript Pendra without 673", Facts(true, true, false, false, true, 8430, true), {1, 24, 25, 26}},
      // ... and everything else.
      {"PCL Pendra with 673", Facts(true, true, false, true, true, 8430, false), {1, 19, 20, 21, 24, 25, 26}},
      {"PCL Pendra with 673, monochrome not allowed", Facts(true, true, false, true, false, 8430), {1, 22, 24, 25, 26}},
      {"Cavrel without 673", Facts(true, true, false, false, true, 8431), {1, 19, 20, 21, 24, 25, 26}},
      {"Cavrel without 673, monochrome not allowed", Facts(true, true, false, false, false, 8431), {1, 22, 24, 25, 26}},
      {"PostScript Sorvik without 673", Facts(true, true, false, false, true, 8434, true), {1, 19, 20, 21, 24, 25, 26}},
      {"no family, with 673", Facts(true, true, false, true, true, 5001), {1, 19, 20, 21, 24, 25, 26}},
      {"Morvane with 673, no colour change", Facts(true, true, false, true, true, 8432, false, false),
       {1, 19, 20, 21, 23, 24, 25, 26}},
  };
  for (Case const& c : cases) EXPECT_EQ(SelectCommonDeviceConstraintRows(c.facts), c.rows) << c.device;
}

// The rows as the engine receives them: "*" marks a feature in the job and every exception, 202/600
// the saved job's forced colour PDL; [22] hides the disabled controls, [24] disables nothing.
TEST(CommonDeviceConstraints, TheRowsAreTheFixedRules) {
  std::vector<std::string> const expected = {
      /* 1 */ "231!=5001 -> disable 33 [22]",
      /* 2 */ "231!=7363 -> 115=5971",
      /* 3 */ "231!=7363 -> 9=5971",
      /* 4 */ "231!=5001 -> 9=5970",
      /* 5 */ "231!=5001 -> disable 115 [22]",
      /* 6 */ "36=7900 & *115=5971 -> 202/203/600!=5001",
      /* 7 */ "*115!=5971 -> 9!=5971",
      /* 8 */ "36=7900 & *115=5971 -> 9!=5970",
      /* 9 */ "36=7900 & *115=5971 & 202/203/600=5971 -> 9!=5970",
      /* 10 */ "36=7900 & *115=5971 & 202/203/600=5970 -> 9!=5971",
      /* 11 */ "231!=5001 -> 9=5970",
      /* 12 */ "36=7900 & *115!=5971 -> 202/203/600=5970",
      /* 13 */ "143=6018 -> 9=5971 [24]",
      /* 14 */ "143!=6018 -> 9=5970 [24]",
      /* 15 */ "231!=5001 -> 9=5970",
      /* 16 */ "143=6018 -> 9=5971",
      /* 17 */ "143!=6018 -> 9=5970",
      /* 18 */ "231!=5001 -> 9=5970",
      /* 19 */ "*115=5001 -> 9=5970",
      /* 20 */ "*115=5970 -> 9=5970",
      /* 21 */ "*115=5971 -> 9=5971",
      /* 22 */ "231!=5001 -> 9=5970",
      /* 23 */ "231!=5001 -> 776=false",
      /* 24 */ "23=5150 -> 776=false",
      /* 25 */ "215!=7240 -> 776=false",
      /* 26 */ "*46!=5420 -> 776=false",
  };
  Rows all;
  for (int row = 1; row <= 26; ++row) all.push_back(row);
  EXPECT_EQ(Texts(all), expected);
}

// Each row names where it comes from as the generated rows do, set#label, the label its number.
TEST(CommonDeviceConstraints, EachRowCarriesItsOrigin) {
  for (int row = 1; row <= 26; ++row) {
    std::u16string const origin(
        static_cast<char16_t const*>(BuildCommonDeviceConstraintRow(row).Get()->GetDebugOriginLocationString()));
    EXPECT_EQ(origin, u"DeviceCommon#" + std::u16string(tlm::platform::Utf8ToUtf16(std::to_string(row)))) << row;
  }
}

namespace {

/// A data model of a device source and the device interface, with the interface's constraints recorded.
struct IntegratedDevice : ManagerFixture {
  IntegratedDevice(DeviceCapabilities const& device, ProductData* product, HANDLE printer) {
    TracingDataSource source("device", trace);
    source.integrate = [&](SourceDataIntegratorInterfaces& integrator) { DeclareCapabilities(integrator, device); };
    DeviceInterface deviceInterface(u"Fixture", u"", printer, DeviceInterface::BIDI_NONE, 0, product, nullptr, u"",
                                    u"");
    TracingDataSource recorded("interface", trace);
    recorded.integrate = [&](SourceDataIntegratorInterfaces& integrator) {
      RecordingIntegrator recording(integrator);
      deviceInterface.IntegrateSourceData(recording);
      // The common set's own rows, the colour-option set a Pendra device gets, and the Pendra, Olvarin
      // and Sorvik families' sets with the envelope rules they hand over have tests of their own;
      // these are the rules around them.
      for (auto const& definition : recording.constraints.definitions) {
        CXString const origin(definition->GetDebugOriginLocationString());
        if (origin.Find(u"Common#") != 0 && origin.Find(u"Colour#") != 0 && origin.Find(u"olvarin#") != 0 &&
            origin.Find(u"olvarin2#") != 0 && origin.Find(u"sorvik") != 0 && origin.Find(u"EnvelopeSizeType#") != 0 &&
            origin.Find(u"pendra#") != 0)
          texts.push_back(Text(*definition.Get()));
      }
    };
    std::vector<DataSource*> sources{&source, &recorded};
    manager->PopulateFromSourceData(sources, false);
  }
  std::vector<std::string> trace, texts;
};

}  // namespace

// The facts come from the model (247's default, the support of 115, of the saved job's forced
// colour PDL and of 673), the product data (monochrome, colour change, family) and the driver's
// language; without product data the device counts as of no family and allowing both.
TEST(CommonDeviceConstraints, TheDeviceInterfaceReadsTheFactsFromModelAndProductData) {
  tlm::testing::TempRoot root;
  std::string const sorvik = "Model: Fixture Model\nCONTROLLERFAMILY: Y\n";
  std::string const olvarin = "Model: Fixture Model\nCONTROLLERFAMILY: G\n";
  std::string const pendraNoMonochrome = "Model: Fixture Model\nCONTROLLERFAMILY: M\nALLOWBWDEVMODE: No\n";
  std::string const pendra = "Model: Fixture Model\nCONTROLLERFAMILY: M\n";
  struct Case {
    char const* device;
    std::string mapping;  // empty: no product data
    std::u16string pdl;
    DeviceCapabilities capabilities;
    Rows rows;
  };
  Case const cases[] = {
      {"no product data", "", u"pclxl", {true, true, false, true}, {1, 19, 20, 21, 24, 25, 26}},
      {"Sorvik", sorvik, u"pclxl", {true, true, false, true}, {1, 13, 14, 24, 25, 26}},
      {"Sorvik, forced PDL", sorvik, u"pclxl", {true, true, true, true}, {1, 6, 7, 8, 9, 10, 12, 24, 25, 26}},
      {"PostScript Pendra, no monochrome", pendraNoMonochrome, u"postscript", {true, true, false, true},
       {1, 18, 23, 24, 25, 26}},
      {"PCL Pendra", pendra, u"pclxl", {true, true, false, true}, {1, 19, 20, 21, 24, 25, 26}},
      {"PostScript Pendra without 673", pendra, u"postscript", {true, true, false, false}, {1, 24, 25, 26}},
      {"monochrome Olvarin", olvarin, u"pclxl", {false, true, false, false}, {2, 3, 5, 23, 24, 25, 26}},
      {"colour, no 115", sorvik, u"pclxl", {true, false, true, true}, {1, 24, 25, 26}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.device);
    FixturePrinter printer(c.mapping.empty() ? "Model: Other\nCONTROLLERFAMILY: Y\n" : c.mapping, c.pdl);
    ProductData product(printer.Handle(), u"Fixture Model", ProductData::MODEL_TYPE_MODEL_NAME, CXString());
    if (!c.mapping.empty()) {
      ASSERT_TRUE(product.IsValidated());
    }
    IntegratedDevice model(c.capabilities, c.mapping.empty() ? nullptr : &product, printer.Handle());
    // The common set opens with the six collation sync rows, whatever the device.
    std::vector<std::string> expected = {
        "415 in {8090,8091} -> 45=5001 [keeps capabilities] [24]", "415=8092 -> 45=5410 [24]",
        "415=8093 -> 45=5411 [24]", "45=5001 -> 415=8090 [24]", "45=5410 -> 415=8092 [24]",
        "45=5411 -> 415=8093 [24]"};
    for (std::string const& text : Texts(c.rows)) expected.push_back(text);
    EXPECT_EQ(model.texts, expected);
  }
}

// Whatever the device, 487 offers 8626 and 8625 and defaults to 8626, 488 is empty and 776 is on.
TEST(CommonDeviceConstraints, TheAdministratorOverrideAndColourChangeDefaults) {
  for (bool colour : {false, true}) {
    IntegratedDevice model({colour, colour, false, false}, nullptr, nullptr);
    ListOfFeaturesRef defaults = model.manager->GetDefaultSettings();
    EXPECT_EQ(defaults.GetOptionFeature(F(487)).GetValue().GetValueEnum(), 8626);
    CXString location(u"x");
    defaults.GetStringFeature(F(488)).GetValue(location, FeatureRef::UFAE_ASSERT_IF_UNSUPPORTED);
    EXPECT_TRUE(location.IsEmpty());
    bool change = false;
    defaults.GetBooleanFeature(F(776)).GetValue(change, FeatureRef::UFAE_ASSERT_IF_UNSUPPORTED);
    EXPECT_TRUE(change);
    std::vector<ValueId> values;
    ASSERT_TRUE(model.manager->GetCapabilitiesIntegrator().GetSupportedValues(FeatureIdWithContext(F(487)), values));
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].GetValueEnum(), 8626);
    EXPECT_EQ(values[1].GetValueEnum(), 8625);
  }
}

// A monochrome device with colour effects: a PCL driver's colour mode is held at monochrome, so a
// user who chooses colour is rolled back.
TEST(CommonDeviceConstraints, AMonochromeDeviceRollsBackColour) {
  ManagerFixture fixture;
  std::vector<std::string> trace;
  TracingDataSource source("device", trace);
  source.integrate = [&](SourceDataIntegratorInterfaces& integrator) {
    DeclareCapabilities(integrator, {false, true, false, false});
    ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
    for (LONG feature : {9, 231}) caps.AddSupportedFeature(FeatureIdWithContext(), F(feature), true);
    caps.SetSupportedValues(FeatureIdWithContext(F(9)), {V(5970), V(5971)}, false);
    caps.SetSupportedValues(FeatureIdWithContext(F(231)), {V(7360), V(7363)}, false);
    integrator.GetDefaultSettings().GetOptionFeature(F(231)).SetValue(V(7360), true, false);
    integrator.GetDefaultSettings().GetOptionFeature(F(9)).SetValue(V(5971), true, false);
    integrator.GetDefaultSettings().GetOptionFeature(F(115)).SetValue(V(5971), true, false);
  };
  DeviceInterface device(u"Fixture", u"", nullptr, DeviceInterface::BIDI_NONE, 0, nullptr, nullptr, u"", u"");
  std::vector<DataSource*> sources{&source, &device};
  fixture.manager->PopulateFromSourceData(sources, false);
  ListOfFeaturesRef features = fixture.manager->GetFeatures();
  ASSERT_EQ(features.GetOptionFeature(F(9)).GetValue().GetValueEnum(), 5971);
  features.GetOptionFeature(F(9)).SetValue(V(5970), true, false);
  EXPECT_EQ(features.GetOptionFeature(F(9)).GetValue().GetValueEnum(), 5971);
}

// 285 offers only the device's controller family and defaults to it; without product data the
// family counts as 5001.
TEST(CommonDeviceConstraints, TheControllerFamilyIsTheOnlyValueAndDefaultOf285) {
  tlm::testing::TempRoot root;
  struct Case {
    char const* letter;  // empty: no product data
    LONG family;
  } const cases[] = {{"Y", 8434}, {"G", 8433}, {"M", 8430}, {"", 5001}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.family);
    std::string const mapping = std::string("Model: Fixture Model\nCONTROLLERFAMILY: ") +
                                (*c.letter ? c.letter : "Y") + "\n";
    FixturePrinter printer(mapping, u"pclxl");
    ProductData product(printer.Handle(), u"Fixture Model", ProductData::MODEL_TYPE_MODEL_NAME, CXString());
    IntegratedDevice model({true, true, false, true}, *c.letter ? &product : nullptr, printer.Handle());
    EXPECT_EQ(c.family, model.manager->GetFeatures().GetOptionFeature(F(285)).GetValue().GetValueEnum());
    std::vector<ValueId> supported;
    model.manager->GetCapabilitiesIntegrator().GetSupportedValues(FeatureIdWithContext(F(285)), supported);
    ASSERT_EQ(1u, supported.size());
    EXPECT_EQ(c.family, supported[0].GetValueEnum());
  }
}
