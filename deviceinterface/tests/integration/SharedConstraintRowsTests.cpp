// The constraint rows every device shares, acting in a real data model with the real engine: the
// collation selection and the sheet collation follow each other both ways, and on a Quellis device
// the colour mode follows the colour effects and the darkness adjustment is taken away by driver
// language (their triggers; the engine keeps an integer feature's value); rows with size conditions fetch the media handler once per condition; rows offered
// after the engine has built its constraints leave no trace.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ConstraintEngineMkII.h"
#include "ConstraintMkII.h"
#include "IConditionMkII.h"
#include "ConstraintRows.h"
#include "ContextSet.h"
#include "../../../datamodel/datamodeldll/handlers/tests/media/MediaModel.h"
#include "DeviceModel.h"
#include "DeviceRowGuards.h"
#include "OptionFeatureRef.h"

namespace {

using namespace devicemodel;

constexpr LONG kMsColorMode = 9, kSheetCollate = 45, kColorEffects = 115, kDarkness = 152, kPdl = 231,
               kColorCapability = 233, kCollationSelection = 415;
constexpr LONG kUnspecified = 5001, kColor = 5970, kMono = 5971, kCollated = 5410, kUncollated = 5411;
constexpr LONG kPclXl = 7360, kPcl5 = 7361, kPostScript = 7363, kColorCapMono = 7421, kColorCapColour = 7420;
constexpr LONG kApplicationCollation = 8090, kPrinterDefault = 8091, kSelectedCollated = 8092,
               kSelectedUncollated = 8093;

/// What the device declares: the features of the shared rows, their values plus one the rows
/// never name, and the defaults of the case.
struct Offer {
  LONG pdl = kPclXl;
  LONG colorCapability = kColorCapColour;
  LONG colorEffects = kUnspecified;
  LONG msColorMode = kColor;
};

void Declare(SourceDataIntegratorInterfaces& integrator, Offer const& offer) {
  ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
  FeatureIdWithContext const job;
  for (LONG feature : {kMsColorMode, kSheetCollate, kColorEffects, kDarkness, kPdl, kColorCapability,
                       kCollationSelection})
    caps.AddSupportedFeature(job, F(feature), true);
  caps.SetSupportedValues(FeatureIdWithContext(F(kMsColorMode)), {V(kColor), V(kMono)}, false);
  caps.SetSupportedValues(FeatureIdWithContext(F(kColorEffects)), {V(kUnspecified), V(kColor), V(kMono)}, false);
  caps.SetSupportedValues(FeatureIdWithContext(F(kSheetCollate)), {V(kUnspecified), V(kCollated), V(kUncollated)},
                          false);
  caps.SetSupportedValues(FeatureIdWithContext(F(kCollationSelection)),
                          {V(kApplicationCollation), V(kPrinterDefault), V(kSelectedCollated), V(kSelectedUncollated)},
                          false);
  caps.SetSupportedValues(FeatureIdWithContext(F(kPdl)), {V(kPclXl), V(kPcl5), V(kPostScript), V(7362)}, false);
  caps.SetSupportedValues(FeatureIdWithContext(F(kColorCapability)), {V(kColorCapMono), V(kColorCapColour)}, false);
  caps.SetIntegerRange(FeatureIdWithContext(F(kDarkness)), -5, 5);
  ListOfFeaturesRef defaults = integrator.GetDefaultSettings();
  defaults.GetOptionFeature(F(kPdl)).SetValue(V(offer.pdl), true, false);
  defaults.GetOptionFeature(F(kColorCapability)).SetValue(V(offer.colorCapability), true, false);
  defaults.GetOptionFeature(F(kMsColorMode)).SetValue(V(offer.msColorMode), true, false);
  if (offer.colorEffects != kUnspecified)
    defaults.GetOptionFeature(F(kColorEffects)).SetValue(V(offer.colorEffects), true, false);
  defaults.GetOptionFeature(F(kCollationSelection)).SetValue(V(kApplicationCollation), true, false);
}

/// A model of a declaring source and the device interface, the interface told it is `productId`.
struct SharedRowsModel : ManagerFixture {
  explicit SharedRowsModel(Offer const& offer, char16_t const* productId = u"QFIX") {
    TracingDataSource source("device", trace);
    source.integrate = [&](SourceDataIntegratorInterfaces& integrator) { Declare(integrator, offer); };
    DeviceInterface device(u"Fixture", u"", nullptr, DeviceInterface::BIDI_NONE, 0, nullptr, nullptr, u"", u"");
    DeviceRowFacts facts;
    facts.productUniqueId = CXString(productId);
    device.SetConstraintRowFacts(facts);
    std::vector<DataSource*> sources{&source, &device};
    manager->PopulateFromSourceData(sources, false);
  }
  LONG Option(LONG feature) { return manager->GetFeatures().GetOptionFeature(F(feature)).GetValue().GetValueEnum(); }
  void SetOption(LONG feature, LONG value) {
    manager->GetFeatures().GetOptionFeature(F(feature)).SetValue(V(value), true, false);
  }
  std::vector<std::string> trace;
};

TEST(SharedConstraintRowsAct, TheSheetCollationFollowsTheCollationSelection) {
  struct Case {
    LONG selection;
    LONG sheetCollate;
  } const cases[] = {
      {kSelectedCollated, kCollated},      // row 2
      {kSelectedUncollated, kUncollated},  // row 3
      {kPrinterDefault, kUnspecified},     // row 1
      {kApplicationCollation, kUnspecified},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.selection);
    SharedRowsModel model({});
    // From the other end first, so that each case moves the sheet collation.
    model.SetOption(kCollationSelection, c.sheetCollate == kCollated ? kSelectedUncollated : kSelectedCollated);
    model.SetOption(kCollationSelection, c.selection);
    EXPECT_EQ(model.Option(kSheetCollate), c.sheetCollate);
  }
}

TEST(SharedConstraintRowsAct, TheCollationSelectionPrefersWhatTheSheetCollationSays) {
  struct Case {
    LONG sheetCollate;
    LONG selection;
  } const cases[] = {
      {kCollated, kSelectedCollated},      // row 5
      {kUncollated, kSelectedUncollated},  // row 6
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.sheetCollate);
    SharedRowsModel model({});
    model.SetOption(kSheetCollate, c.sheetCollate);
    EXPECT_EQ(model.Option(kCollationSelection), c.selection);
    EXPECT_EQ(model.Option(kSheetCollate), c.sheetCollate);
  }
}

// A monochrome device with a PostScript driver: the rows every device gets leave its colour mode
// alone, so only the Quellis rows act on it.
TEST(SharedConstraintRowsAct, OnAQuellisDeviceTheColourModeFollowsTheColourEffects) {
  struct Case {
    char const* name;
    LONG effects;  // set first
    LONG asked;    // then the colour mode asked for, which the row forbids
    LONG forbidden;
  } const cases[] = {
      {"row 1: without colour effects the colour mode may not be colour", kUnspecified, kColor, kColor},
      {"row 2: with colour effects it may not be monochrome", kColor, kMono, kMono},
      {"row 3: with monochrome effects it may not be colour", kMono, kColor, kColor},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    for (char16_t const* id : {u"QLIS", u"QKBD"}) {
      SharedRowsModel model({kPostScript, kColorCapMono, kUnspecified, c.asked == kColor ? kMono : kColor}, id);
      model.SetOption(kColorEffects, c.effects);
      model.SetOption(kMsColorMode, c.asked);
      bool const quellis = std::u16string(id) == u"QLIS";
      // The engine keeps the pair out of the forbidden combination, by either feature; another
      // device gets none of the rows and keeps what was asked.
      bool const forbidden = model.Option(kColorEffects) == c.effects && model.Option(kMsColorMode) == c.forbidden;
      EXPECT_EQ(forbidden, !quellis) << tlm::platform::Utf16ToUtf8(id);
    }
  }
}

// Rows 4 and 5 clear an integer feature (a target "= unspecified"); the engine keeps an integer
// feature's value, so this scenario drives their triggers: each holds exactly on the devices the
// rows name, in the model's own constraints.
TEST(SharedConstraintRowsAct, OnAQuellisDeviceTheDarknessRowsHoldByDriverLanguage) {
  struct Case {
    char const* name;
    LONG pdl;
    LONG colorCapability;
    char16_t const* productId;
    bool row4, row5;  // whether each row's trigger holds
    bool present;     // whether the rows are there at all
  } const cases[] = {
      {"PostScript", kPostScript, kColorCapMono, u"QLIS", true, false, true},
      {"colour PCL 5", kPcl5, kColorCapColour, u"QLIS", false, true, true},
      {"colour PCL XL", kPclXl, kColorCapColour, u"QLIS", false, true, true},
      {"mono PCL 5 keeps the darkness free", kPcl5, kColorCapMono, u"QLIS", false, false, true},
      {"another language keeps it free", 7362, kColorCapColour, u"QLIS", false, false, true},
      {"another device has neither row", kPostScript, kColorCapColour, u"QKBD", false, false, false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    SharedRowsModel model({c.pdl, c.colorCapability, kUnspecified, kMono}, c.productId);
    std::map<std::string, bool> holds;
    for (ConstraintMkII* constraint : model.manager->GetConstraintEngineMkII()->GetConstraints()) {
      std::string const origin =
          tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(constraint->GetDebugOriginLocationString()));
      DataModelIds::ConditionStateEnum const state = constraint->GetTriggerCondition().EvaluateCondition();
      if (origin == "Quellis#4" || origin == "Quellis#5")
        holds[origin] = state == DataModelIds::CSE_TRUE || state == DataModelIds::CSE_TRUE_AND_FIXED;
    }
    if (!c.present) {
      EXPECT_TRUE(holds.empty());
      continue;
    }
    EXPECT_EQ(holds["Quellis#4"], c.row4);
    EXPECT_EQ(holds["Quellis#5"], c.row5);
  }
}

// ---- The media handler and the engine, through a real data model ------------------------------

/// Guards over the integrator of the population, counting the media-handler fetches.
class CountingGuards : public DeviceRowGuards {
 public:
  CountingGuards(SourceDataIntegratorInterfaces& integrator)
      : DeviceRowGuards(nullptr, 0, &integrator, &integrator.GetCapabilitiesIntegrator(),
                        integrator.GetConstraintsIntegrator()) {}
  MediaHandler& GetMediaHandler() override {
    ++fetches;
    return DeviceRowGuards::GetMediaHandler();
  }
  int fetches = 0;
};

using namespace constraintrows;
constexpr LONG kSizeOptionPath[] = {168}, kPdlPath[] = {231};
constexpr LONG kAnyCustom[] = {25009}, kEnvelopeType[] = {25002}, kNotPs[] = {7363};
constexpr ContextSetGetter kEditable[] = {&ContextSet::AnyEditableMediaCol};
constexpr ConditionRecord kTwoSizeConditions[] = {
    {ConditionKind::SizeType, RowFeature{kSizeOptionPath, kEditable}, 27002, OperandKind::Integer, kAnyCustom, nullptr,
     RowFeature{}, {0, 0, 0, 0}, 5, {}},
    {ConditionKind::SizeRange, RowFeature{kSizeOptionPath, kEditable}, 27002, OperandKind::Integer, {}, nullptr,
     RowFeature{}, {182, 432, 140, 297}, 5, {}},
};
constexpr ConditionRecord kOneSizeType[] = {{ConditionKind::SizeType, RowFeature{kSizeOptionPath, kEditable}, 27001,
                                             OperandKind::Integer, kEnvelopeType, nullptr, RowFeature{},
                                             {0, 0, 0, 0}, 5, {}}};
constexpr ConditionRecord kPdlNotPs[] = {{ConditionKind::Compare, RowFeature{kPdlPath, {}}, 27002, OperandKind::Value,
                                          kNotPs, nullptr, RowFeature{}, {0, 0, 0, 0}, 5, {}}};
constexpr RowRecord kSizeRows[] = {
    {"Test", "1", u"Test#1", {}, kPdlNotPs, kTwoSizeConditions, {}},
    {"Test", "2", u"Test#2", {}, kOneSizeType, kPdlNotPs, {}},
    {"Test", "3", u"Test#3", {}, kPdlNotPs, kPdlNotPs, {}},
};

TEST(SharedConstraintRowsModel, EachSizeConditionFetchesTheHandlerOnceAndLateRowsLeaveNoTrace) {
  int fetches = -1;
  SourceDataIntegratorInterfaces* interfaces = nullptr;
  media_tests::Device device;
  device.integrate = [&](SourceDataIntegratorInterfaces& integrator) {
    Declare(integrator, {});
    CountingGuards guards(integrator);
    AddRows(integrator.GetConstraintsIntegrator(), kSizeRows, guards);
    fetches = guards.fetches;
    interfaces = &integrator;
  };
  media_tests::MediaModel model(device);
  model.Populate();
  EXPECT_EQ(fetches, 3);
  ConstraintEngineMkII* engine = model.Model().GetConstraintEngineMkII();
  ASSERT_NE(engine, nullptr);
  ASSERT_NE(interfaces, nullptr);
  std::size_t const held = engine->GetDefinitionCount();
  std::vector<std::string> origins;
  for (auto const& definition : engine->GetDefinitions()) {
    std::u16string const origin(static_cast<LPCWSTR>(definition->GetDebugOriginLocationString()));
    if (origin.rfind(u"Test#", 0) == 0) origins.push_back(tlm::platform::Utf16ToUtf8(origin));
  }
  EXPECT_EQ(origins, (std::vector<std::string>{"Test#1", "Test#2", "Test#3"}));
  // The engine has built its constraints: what comes now is dropped without a word.
  CountingGuards late(*interfaces);
  AddRows(model.Model().GetConstraintsIntegrator(), kSizeRows, late);
  EXPECT_EQ(late.fetches, 3);
  EXPECT_EQ(engine->GetDefinitionCount(), held);
}

}  // namespace

// The facts the device's constraint sets ask beyond the guards: required features from the data
// model being populated unless a fact replaces them, product information and measurement from the
// facts, and each answer logged as asked.
TEST(DeviceRowFactsAnswer, RequiredFeaturesInfoAndMeasurementComeFromTheModelOrTheFacts) {
  struct Case {
    char const* name;
    DeviceRowFacts facts;
    bool sheetCollateRequired, darknessRequired;
    std::string info;
    std::vector<std::string> asked;
  };
  DeviceRowFacts replaced;
  replaced.required[kSheetCollate] = false;
  replaced.required[kDarkness] = true;
  replaced.productInfo["ZVTK_SUPPORT"] = CXString(u"0.9");
  replaced.metric = false;
  DeviceRowFacts none;
  none.noProductData = true;
  Case cases[] = {
      {"the model's own", {}, true, false, "", {"required\tsheet-collate=yes", "required\tadjust-bw-darkness-value=no",
                                               "info\tZVTK_SUPPORT="}},
      {"replaced", replaced, false, true, "0.9", {"required\tsheet-collate=no", "required\tadjust-bw-darkness-value=yes",
                                                  "info\tZVTK_SUPPORT=0.9", "measurement\tinch"}},
      {"no product data", none, true, false, "", {"required\tsheet-collate=yes",
                                                  "required\tadjust-bw-darkness-value=no", "info\tZVTK_SUPPORT=",
                                                  "id\t"}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> asked;
    c.facts.queries = &asked;
    ManagerFixture model;
    std::vector<std::string> trace;
    TracingDataSource source("device", trace);
    bool sheetCollate = false, darkness = true, metric = false;
    std::string info = "?";
    source.integrate = [&](SourceDataIntegratorInterfaces& integrator) {
      Declare(integrator, {});
      ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
      caps.AddRequiredFeature(FeatureIdWithContext(), F(kSheetCollate), true);
      DeviceRowGuards guards(&model.product, 0, &integrator, &caps, integrator.GetConstraintsIntegrator(), &c.facts);
      sheetCollate = guards.IsFeatureRequired(static_cast<DataModelIds::tagFeatureEnum>(kSheetCollate));
      darkness = guards.IsFeatureRequired(static_cast<DataModelIds::tagFeatureEnum>(kDarkness));
      info = tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(guards.GetProductInfo(std::string("ZVTK_SUPPORT"))));
      if (c.facts.metric) metric = guards.IsMetric();
      if (c.facts.noProductData) {
        EXPECT_TRUE(guards.GetProductUniqueId().IsEmpty());
      }
    };
    std::vector<DataSource*> sources{&source};
    model.manager->PopulateFromSourceData(sources, false);
    EXPECT_EQ(sheetCollate, c.sheetCollateRequired);
    EXPECT_EQ(darkness, c.darknessRequired);
    EXPECT_EQ(info, c.info);
    EXPECT_EQ(metric, false);
    EXPECT_EQ(asked, c.asked);
  }
}
