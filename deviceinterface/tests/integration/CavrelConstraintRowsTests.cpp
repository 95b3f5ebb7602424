// The Cavrel family's constraint set through a real device interface, data model, engine and
// media handler: the entry records the identity on every call, the Lustrin tray rows' triggers
// hold for the sizes outside their range only, and a monochrome device keeps its colour features
// at monochrome.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../../../datamodel/datamodeldll/handlers/tests/media/MediaModel.h"
#include "ConstraintEngineMkII.h"
#include "ConstraintMkII.h"
#include "DeviceInterfaceTestAccess.h"
#include "DeviceModel.h"
#include "DeviceRowGuards.h"
#include "IConditionMkII.h"
#include "IntegerFeatureRef.h"
#include "OptionFeatureRef.h"
#include "TriggerStates.h"

namespace {

using namespace devicemodel;
using Access = DeviceInterfaceTestAccess;

constexpr LONG kSizeOption = 168, kMediaCol = 210, kEffectiveCol = 477, kInputTray = 193, kDriverPdl = 231;
constexpr LONG kColorEffects = 115, kMsColorMode = 9;
constexpr LONG kDl = 6442, kC5 = 6443, kMonarch = 6447, kNumber10 = 6441, kNumber9 = 6510;
constexpr LONG kThreeByFive = 6462;  // 3 x 5 in, outside every tray range
constexpr LONG kPdlPcl5 = 7361, kMonochrome = 5971, kColor = 5970;
constexpr LONG kTrays[] = {7153, 7154, 7155, 7156, 7157};
constexpr LONG kCopies = 5, kCollation = 6, kAdjustmentSet = 673, kSides = 46, kPageDelivery = 154, kPrintRate = 250;
constexpr LONG kCollated = 5410, kUncollated = 5411, kAutomatic = 6019, kAdjustmentNone = 6017,
               kOneSided = 5420, kTwoSided = 5421, kReverseFaceUp = 7102, kPdlPs = 7363;

/// A data model of a Cavrel device of `id` with envelope and sheet sizes and five trays, whose
/// device interface runs the Cavrel entry once per element of `calls`, each with its facts.
class CavrelModel {
 public:
  CavrelModel(std::string const& id, std::vector<DeviceRowFacts> const& calls = {DeviceRowFacts{}}) {
    media_tests::Device media;
    media.sizes = {media_tests::kLetter, media_tests::kA4, kThreeByFive, kDl, kC5, kMonarch, kNumber10, kNumber9};
    media.extra = [](ICapabilitiesIntegrator& caps) {
      for (FeatureIdWithContext const& col : {media_tests::Path({kMediaCol})}) {
        caps.AddSupportedFeatures(col, {F(kInputTray)}, true);
        FeatureIdWithContext tray(col);
        std::vector<ValueId> trays;
        for (LONG value : kTrays) trays.push_back(V(value));
        caps.SetSupportedValues(tray.PushFeature(F(kInputTray)), trays, false);
      }
      caps.AddSupportedFeatures(FeatureIdWithContext(), {F(kDriverPdl), F(kColorEffects), F(kMsColorMode)}, true);
      caps.SetSupportedValues(media_tests::Path({kDriverPdl}), {V(5001), V(kPdlPcl5), V(kPdlPs)}, false);
      caps.SetSupportedValues(media_tests::Path({kColorEffects}), {V(kColor), V(kMonochrome)}, false);
      caps.SetSupportedValues(media_tests::Path({kMsColorMode}), {V(kColor), V(kMonochrome)}, false);
      // The job features of the first blocks' rows that the acting table drives.
      caps.AddSupportedFeatures(FeatureIdWithContext(),
                                {F(kCopies), F(kCollation), F(kAdjustmentSet), F(kSides), F(kPageDelivery),
                                 F(kPrintRate)},
                                true);
      caps.SetIntegerRange(media_tests::Path({kCopies}), 1, 999);
      caps.SetIntegerRange(media_tests::Path({kPrintRate}), 1, 200);
      caps.SetSupportedValues(media_tests::Path({kCollation}), {V(kCollated), V(kUncollated)}, false);
      caps.SetSupportedValues(media_tests::Path({kAdjustmentSet}), {V(kAutomatic), V(kAdjustmentNone)}, false);
      caps.SetSupportedValues(media_tests::Path({kSides}), {V(kOneSided), V(kTwoSided)}, false);
      caps.SetSupportedValues(media_tests::Path({kPageDelivery}), {V(7100), V(kReverseFaceUp)}, false);
    };
    media.integrate = [this, calls](SourceDataIntegratorInterfaces& integrator) {
      Access::BeginIntegration(*m_device, integrator);
      for (DeviceRowFacts const& facts : calls) {
        m_device->SetConstraintRowFacts(facts);
        (m_device.get()->*Access::Cavrel())(integrator);
        identities.push_back(Access::CavrelIdentity(*m_device));
      }
    };
    m_model = std::make_unique<media_tests::MediaModel>(media);
    m_printer = std::make_unique<FixturePrinter>("Model: Fixture Model\nCONTROLLERFAMILY: E\nFAMPATH: " + id + "\n",
                                                 u"pcl5");
    m_product = std::make_unique<ProductData>(m_printer->Handle(), u"Fixture Model",
                                              ProductData::MODEL_TYPE_MODEL_NAME, CXString());
    m_device = std::make_unique<DeviceInterface>(m_printer->Name().c_str(), u"", m_printer->Handle(),
                                                 DeviceInterface::BIDI_NONE, 0, m_product.get(), nullptr, u"", u"");
    m_model->Populate();
  }

  LONG Value(FeatureIdWithContext const& path) {
    return m_model->Model().GetOptionFeature(path).GetValue().GetValueEnum();
  }
  void Set(FeatureIdWithContext const& path, LONG value) {
    m_model->Model().GetOptionFeature(path).SetValue(V(value), true, false);
  }
  int Integer(LONG feature) {
    int value = -1;
    m_model->Model().GetIntegerFeature(media_tests::Path({feature})).GetValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
    return value;
  }
  void SetInteger(LONG feature, int value) { m_model->Model().GetIntegerFeature(media_tests::Path({feature})).SetValue(value); }
  static FeatureIdWithContext EffectiveSize() { return media_tests::Path({kEffectiveCol, kMediaCol, kSizeOption}); }

  /// Whether the trigger of each of the model's constraints holds now in some context, by origin.
  std::map<std::string, bool> Triggers() {
    return TriggersByOrigin(*m_model->Model().GetConstraintEngineMkII());
  }

  std::vector<std::tuple<CXString, CXString, bool>> identities;

 private:
  std::unique_ptr<media_tests::MediaModel> m_model;
  std::unique_ptr<FixturePrinter> m_printer;
  std::unique_ptr<ProductData> m_product;
  std::unique_ptr<DeviceInterface> m_device;
};

std::string Narrow(CXString const& text) { return tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(text)); }

// The entry writes the three members on every call from that call's product data: a second call
// with other facts rewrites all three, and the rows follow the second identity.
TEST(CavrelConstraintRows, EveryCallRecordsTheIdentityAgain) {
  DeviceRowFacts second;
  second.productUniqueId = CXString(u"QKAP");
  second.modelName = CXString(u"Talmo Model 22");
  second.colour = true;
  CavrelModel model("QKAE", {DeviceRowFacts{}, second});
  ASSERT_EQ(model.identities.size(), 2u);
  EXPECT_EQ(Narrow(std::get<0>(model.identities[0])), "QKAE");
  EXPECT_EQ(Narrow(std::get<1>(model.identities[0])), "Fixture Model");
  EXPECT_FALSE(std::get<2>(model.identities[0]));  // the fixture's device offers no colour
  EXPECT_EQ(Narrow(std::get<0>(model.identities[1])), "QKAP");
  EXPECT_EQ(Narrow(std::get<1>(model.identities[1])), "Talmo Model 22");
  EXPECT_TRUE(std::get<2>(model.identities[1]));
  std::map<std::string, bool> const holds = model.Triggers();
  // The first call's QKAE rows and the second's QKAP rows are both with the engine.
  EXPECT_EQ(holds.count("cavrel#G7"), 1u);
  EXPECT_EQ(holds.count("cavrel#F4"), 1u);
  EXPECT_EQ(holds.count("cavrel#A21"), 1u);
  EXPECT_EQ(holds.count("cavrel#A20"), 1u);
}

// On QKAP, rows 3 and 4 of the Lustrin set act apart: a size outside the range closes tray 1
// (row 3) and tray 2 (row 4), but row 4 leaves tray 2 open to the five envelope sizes, whatever
// their dimensions; Letter lies inside the range and is left alone by both.
TEST(CavrelConstraintRows, TheLustrinTrayRowsSpareTheEnvelopes) {
  CavrelModel model("QKAP");
  struct Case {
    LONG size;
    bool row3, row4;
  } const cases[] = {
      {media_tests::kLetter, false, false}, {kThreeByFive, true, true}, {kDl, false, false}, {kC5, false, false},
      {kMonarch, true, false},              {kNumber9, true, false},
      // 104.775 mm across, just under the range: the landed range check counts it inside.
      {kNumber10, false, false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.size);
    model.Set(CavrelModel::EffectiveSize(), c.size);
    ASSERT_EQ(model.Value(CavrelModel::EffectiveSize()), c.size);
    std::map<std::string, bool> const holds = model.Triggers();
    ASSERT_EQ(holds.count("cavrel#F3"), 1u);
    EXPECT_EQ(holds.at("cavrel#F3"), c.row3);
    EXPECT_EQ(holds.at("cavrel#F4"), c.row4);
    // Rows 6 and 5: the envelopes keep off trays 1, 3, 4 and 5.
    EXPECT_EQ(holds.at("cavrel#F6"), c.size == kDl || c.size == kC5 || c.size == kMonarch || c.size == kNumber10 ||
                                         c.size == kNumber9);
  }
}

// Job-level rows of the first blocks acting on a QKAE device: a change that makes the trigger
// hold brings the target, and choosing the value the target forbids afterwards leaves the
// trigger or the target standing, never the trigger with a broken target.
TEST(CavrelConstraintRows, TheFirstBlocksRowsActOnTheJob) {
  struct Case {
    char const* row;
    std::function<void(CavrelModel&)> trigger;
    std::function<void(CavrelModel&)> tryToBreak;
    std::function<bool(CavrelModel&)> holds;
  } const cases[] = {
      // A1: one copy is collated.
      {"A1", [](CavrelModel& m) { m.SetInteger(kCopies, 1); },
       [](CavrelModel& m) { m.Set(media_tests::Path({kCollation}), kUncollated); },
       [](CavrelModel& m) { return m.Value(media_tests::Path({kCollation})) == kCollated; }},
      // A17: PostScript keeps the colour adjustment set off none.
      {"A17", [](CavrelModel& m) { m.Set(media_tests::Path({kDriverPdl}), kPdlPs); },
       [](CavrelModel& m) { m.Set(media_tests::Path({kAdjustmentSet}), kAdjustmentNone); },
       [](CavrelModel& m) { return m.Value(media_tests::Path({kAdjustmentSet})) != kAdjustmentNone; }},
      // B11: two-sided output is not delivered face up in reverse order.
      {"B11", [](CavrelModel& m) { m.Set(media_tests::Path({kSides}), kTwoSided); },
       [](CavrelModel& m) { m.Set(media_tests::Path({kPageDelivery}), kReverseFaceUp); },
       [](CavrelModel& m) { return m.Value(media_tests::Path({kPageDelivery})) != kReverseFaceUp; }},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.row);
    CavrelModel model("QKAE");
    std::string const origin = std::string("cavrel#") + c.row;
    c.trigger(model);
    ASSERT_TRUE(model.Triggers().at(origin));
    EXPECT_TRUE(c.holds(model));
    // Breaking the target afterwards changes one side back: never both hold broken.
    c.tryToBreak(model);
    EXPECT_TRUE(!model.Triggers().at(origin) || c.holds(model));
  }
}

// QKAD's envelope row holds from 65 to 75 pages a minute, both included, and not beside them.
TEST(CavrelConstraintRows, QkadKeepsEnvelopesAwayInItsPrintRateRange) {
  CavrelModel model("QKAD");
  for (int rate : {64, 65, 70, 75, 76}) {
    SCOPED_TRACE(rate);
    model.SetInteger(kPrintRate, rate);
    ASSERT_EQ(model.Integer(kPrintRate), rate);
    EXPECT_EQ(model.Triggers().at("cavrelModels#C1"), rate >= 65 && rate <= 75);
  }
}

// A monochrome device: once a driver language is chosen, the colour effects and the colour mode
// are held at monochrome; a colour device gets neither row.
TEST(CavrelConstraintRows, AMonochromeDeviceHoldsItsColourFeaturesAtMonochrome) {
  CavrelModel model("QKAH");
  std::map<std::string, bool> holds = model.Triggers();
  ASSERT_EQ(holds.count("cavrel#A21"), 1u);
  EXPECT_EQ(holds.count("cavrel#A20"), 0u);
  model.Set(media_tests::Path({kDriverPdl}), kPdlPcl5);
  model.Set(media_tests::Path({kColorEffects}), kColor);
  model.Set(media_tests::Path({kMsColorMode}), kColor);
  EXPECT_EQ(model.Value(media_tests::Path({kColorEffects})), kMonochrome);
  EXPECT_EQ(model.Value(media_tests::Path({kMsColorMode})), kMonochrome);
  holds = model.Triggers();
  EXPECT_TRUE(holds.at("cavrel#A21"));
  EXPECT_TRUE(holds.at("cavrel#A22"));
  DeviceRowFacts colour;
  colour.colour = true;
  CavrelModel colourModel("QKAH", {colour});
  holds = colourModel.Triggers();
  EXPECT_EQ(holds.count("cavrel#A21"), 0u);
  EXPECT_EQ(holds.count("cavrel#A22"), 0u);
  EXPECT_EQ(holds.count("cavrel#A20"), 1u);
}

}  // namespace
