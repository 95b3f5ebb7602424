// The Cavrel family's constraint set through a real device interface, data model, engine and
// media handler: the entry records the identity on every call, the Lustrin tray rows' triggers
// hold for the sizes outside their range only, a monochrome device keeps its colour features at
// monochrome, QKAJ's and QKAH's size rows take A5 as inside and outside their ranges, and the
// single models' rows act on their job: envelopes by print rate, sizes outside a bin's range, the
// offset and the top bin, the quality under PCL 5, trays and media types, a missing duplex unit.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../../../datamodel/datamodeldll/handlers/tests/media/MediaModel.h"
#include "BooleanFeatureRef.h"
#include "ConstraintEngineMkII.h"
#include "ConstraintMkII.h"
#include "DeviceInterfaceTestAccess.h"
#include "DeviceModel.h"
#include "DeviceRowGuards.h"
#include "IConditionMkII.h"
#include "IStateInfoManager.h"
#include "InterpretedState.h"
#include "IntegerFeatureRef.h"
#include "OptionCapability.h"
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
  /// `more` declares further features of the device and their defaults, before the entry runs.
  using Declare = std::function<void(SourceDataIntegratorInterfaces&)>;
  CavrelModel(std::string const& id, std::vector<DeviceRowFacts> const& calls = {DeviceRowFacts{}},
              Declare const& more = {}, std::vector<LONG> const& moreSizes = {}) {
    media_tests::Device media;
    media.sizes = {media_tests::kLetter, media_tests::kA4, kThreeByFive, kDl, kC5, kMonarch, kNumber10, kNumber9};
    media.sizes.insert(media.sizes.end(), moreSizes.begin(), moreSizes.end());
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
    media.integrate = [this, calls, more](SourceDataIntegratorInterfaces& integrator) {
      if (more) more(integrator);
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
  bool Boolean(LONG feature) {
    bool value = false;
    m_model->Model().GetBooleanFeature(media_tests::Path({feature})).GetValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
    return value;
  }
  void SetBoolean(LONG feature, bool value) { m_model->Model().GetBooleanFeature(media_tests::Path({feature})).SetValue(value); }
  SharedPtr<InterpretedState> State(FeatureIdWithContext const& path) {
    return m_model->Model().GetStateInfoManagerPtr()->GetInterpretedState(path);
  }
  /// Whether the feature at `path` offers `value` now.
  bool Offers(FeatureIdWithContext const& path, LONG value) {
    return m_model->Model().GetOptionFeature(path).GetOptionCapabilities()->ValueIsSupported(V(value));
  }
  /// Which of `values` of the feature at `path` the constraints leave enabled.
  std::vector<LONG> Enabled(FeatureIdWithContext const& path, std::vector<LONG> const& values) {
    std::vector<ValueId> ids;
    for (LONG value : values) ids.push_back(V(value));
    std::vector<InterpretedState> states;
    m_model->Model().GetStateInfoManagerPtr()->GetValueStates(path, ids, states, true, nullptr, nullptr);
    std::vector<LONG> enabled;
    for (std::size_t i = 0; i < states.size() && i < values.size(); ++i)
      if (!states[i].IsDisabled()) enabled.push_back(values[i]);
    return enabled;
  }
  static FeatureIdWithContext EffectiveSize() { return media_tests::Path({kEffectiveCol, kMediaCol, kSizeOption}); }

  /// Whether the trigger of each of the model's constraints holds now in some context, by origin.
  ConstraintEngineMkII& Engine() { return *m_model->Model().GetConstraintEngineMkII(); }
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

namespace models {

constexpr LONG kOptionsCol = 926, kOutputUnit = 263, kInstalledTrays = 262, kDuplexUnit = 271;
constexpr LONG kOutputBin = 139, kJobOffset = 147, kJobType = 36, kQuality = 52, kMediaType = 175;
constexpr LONG kBooklet = 216, kImageOrder = 51;
constexpr LONG kOfficeFinisher = 7796, kNoUnit = 7788, kTop = 6381, kAutomaticBin = 6380, kOffsetNone = 6360,
               kOffsetJob = 6361, kNormalPrint = 7890, kFax = 7894, kStandard = 5471, kEnhanced = 5470;
// Trays installed without a count: none of the rows by tray count holds for it.
constexpr LONG kTraysInstalled = 7780;
constexpr LONG kThreeTraysHigh = 9422, kFourTraysTandem = 8883, kDuplexMissing = 7860, kDuplexInstalled = 7861;
constexpr LONG kTray1 = 7153, kTray2 = 7154, kTray3 = 7155, kTray4 = 7156, kTray5 = 7157, kTray6 = 7158;
constexpr LONG kStationery = 6800, kTransparency = 6801, kLabels = 6805, kEnvelope = 6806, kHeavyweight = 6807,
               kCardstock = 6822, kLightweight = 6832, kBond = 6808;
constexpr LONG kA5 = 6437, kA6 = 6452, kThreeAndHalf = 6511, kJisB6 = 6454;
constexpr LONG kLeftFold = 5460;

FeatureIdWithContext Unit(LONG member) { return media_tests::Path({kOptionsCol, member}); }
FeatureIdWithContext EffectiveType() { return media_tests::Path({kEffectiveCol, kMediaCol, kMediaType}); }
FeatureIdWithContext JobTray() { return media_tests::Path({kMediaCol, kInputTray}); }

/// Declares an option feature at `path` with its values and its default.
void Offer(SourceDataIntegratorInterfaces& integrator, std::initializer_list<LONG> path, std::vector<LONG> const& values,
           LONG initial) {
  ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
  std::vector<LONG> const features(path);
  FeatureIdWithContext parent;
  for (std::size_t i = 0; i + 1 < features.size(); ++i) {
    caps.AddSupportedFeatures(parent, {F(features[i])}, true);
    parent.PushFeature(F(features[i]));
  }
  caps.AddSupportedFeatures(parent, {F(features.back())}, true);
  std::vector<ValueId> ids;
  for (LONG value : values) ids.push_back(V(value));
  FeatureIdWithContext const full = media_tests::Path(path);
  caps.SetSupportedValues(full, ids, false);
  integrator.GetDefaultSettings().GetOptionFeature(full).SetValue(V(initial), true, false);
}

/// The output unit, the bins and the offset of the QKAO rows, with the job type when `jobTypes` is
/// not empty.
CavrelModel::Declare OutputOffer(std::vector<LONG> jobTypes) {
  return [jobTypes](SourceDataIntegratorInterfaces& integrator) {
    Offer(integrator, {kOptionsCol, kOutputUnit}, {kNoUnit, kOfficeFinisher}, kOfficeFinisher);
    Offer(integrator, {kOutputBin}, {kAutomaticBin, kTop}, kAutomaticBin);
    Offer(integrator, {kJobOffset}, {kOffsetNone, kOffsetJob}, kOffsetJob);
    if (!jobTypes.empty()) Offer(integrator, {kJobType}, jobTypes, jobTypes.front());
  };
}

/// Whether the trigger of each constraint the engine can apply holds, by origin: a row over a
/// context set is a constraint per context, and those of contexts the device lacks never act.
std::map<std::string, bool> ApplicableTriggers(CavrelModel& model, std::string const& prefix) {
  std::map<std::string, bool> holds;
  for (ConstraintMkII* constraint : model.Engine().GetConstraints()) {
    if (!constraint->IsApplicable()) continue;
    std::string const origin =
        tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(constraint->GetDebugOriginLocationString()));
    if (origin.rfind(prefix, 0) != 0) continue;
    DataModelIds::ConditionStateEnum const state = constraint->GetTriggerCondition().EvaluateCondition();
    holds[origin] |= state == DataModelIds::CSE_TRUE || state == DataModelIds::CSE_TRUE_AND_FIXED;
  }
  return holds;
}

/// The front cover's effective media size and its print side (none, front, back) among the device's
/// features.
CavrelModel::Declare CoverOffer() {
  return [](SourceDataIntegratorInterfaces& integrator) {
    constexpr LONG kCoverFront = 197, kCoverType = 186;
    ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
    caps.AddSupportedFeatures(FeatureIdWithContext(), {F(kCoverFront)}, true);
    caps.AddSupportedFeatures(media_tests::Path({kCoverFront}), {F(kEffectiveCol), F(kCoverType)}, true);
    caps.SetSupportedValues(media_tests::Path({kCoverFront, kCoverType}), {V(5950), V(5951), V(5952)}, false);
    caps.AddSupportedFeatures(media_tests::Path({kCoverFront, kEffectiveCol}), {F(kMediaCol)}, true);
    caps.AddSupportedFeatures(media_tests::Path({kCoverFront, kEffectiveCol, kMediaCol}), {F(kSizeOption)}, true);
    caps.SetSupportedValues(media_tests::Path({kCoverFront, kEffectiveCol, kMediaCol, kSizeOption}),
                            {V(media_tests::kLetter), V(media_tests::kA4), V(6437), V(kThreeByFive)}, false);
  };
}

// A5 (148 x 210 mm) on the job and the front cover: QKAJ's size rows 49 and 50 take it as inside
// their range (140-216 by 210-356 mm), QKAH's rows 43 and 44 as outside theirs (210-1000 mm
// both ways); Letter is inside both, a 3 x 5 in card outside both. Only the constraints the engine
// can apply count: those of the page exceptions, which this device lacks, answer true on any size
// because their media handler's set is empty, but never act.
TEST(CavrelConstraintRows, QkajTakesA5AsInsideItsSizeRowsWhereQkahDoesNot) {
  constexpr LONG kA5 = 6437;
  FeatureIdWithContext const cover = media_tests::Path({197, kEffectiveCol, kMediaCol, kSizeOption});
  struct Case {
    char const* id;
    char const* jobRow;
    char const* coverRow;
  } const models[] = {{"QKAJ", "cavrel#C49", "cavrel#C50"}, {"QKAH", "cavrel#C43", "cavrel#C44"}};
  for (Case const& c : models) {
    SCOPED_TRACE(c.id);
    CavrelModel model(c.id, {DeviceRowFacts{}}, CoverOffer(), {kA5});
    for (LONG size : {media_tests::kLetter, kA5, kThreeByFive}) {
      SCOPED_TRACE(size);
      model.Set(CavrelModel::EffectiveSize(), size);
      model.Set(cover, size);
      ASSERT_EQ(model.Value(CavrelModel::EffectiveSize()), size);
      ASSERT_EQ(model.Value(cover), size);
      bool const outside = size == kThreeByFive || (size == kA5 && std::string(c.id) == "QKAH");
      std::map<std::string, bool> const holds = ApplicableTriggers(model, "cavrel#C");
      ASSERT_EQ(holds.count(c.jobRow), 1u);
      EXPECT_EQ(holds.at(c.jobRow), outside);
      ASSERT_EQ(holds.count(c.coverRow), 1u);
      EXPECT_EQ(holds.at(c.coverRow), outside);
    }
  }
}

// QKAD keeps envelopes away while its print rate lies from 65 to 75 pages a minute, both included:
// the rate is the device's, so the engine takes the envelope sizes out of the job's effective
// media and leaves the sheets; at 64 and 76 every size stays.
TEST(CavrelModelRows, QkadRefusesEnvelopesInsideItsPrintRateRangeOnly) {
  std::vector<LONG> const sheets = {media_tests::kLetter, media_tests::kA4, kThreeByFive};
  std::vector<LONG> const envelopes = {kDl, kC5, kMonarch, kNumber10, kNumber9};
  for (int rate : {64, 65, 75, 76}) {
    SCOPED_TRACE(rate);
    CavrelModel model("QKAD");
    model.SetInteger(kPrintRate, rate);
    ASSERT_EQ(model.Integer(kPrintRate), rate);
    bool const inside = rate >= 65 && rate <= 75;
    EXPECT_EQ(model.Triggers().at("cavrelModels#C1"), inside);
    for (LONG size : sheets) EXPECT_TRUE(model.Offers(CavrelModel::EffectiveSize(), size)) << size;
    for (LONG size : envelopes) EXPECT_EQ(model.Offers(CavrelModel::EffectiveSize(), size), !inside) << size;
  }
}

// QKAB keeps sizes outside its ranges off two bins: the stacker takes 182 to 486 mm both ways
// (row 5), the booklet maker 140 to 486 by 150 to 486 mm (row 6). Letter fits both, ISO B5
// (176 x 250 mm) only the booklet maker's, a 3 x 5 in card neither.
TEST(CavrelModelRows, QkabKeepsSizesOutsideItsRangesOffTheStackerAndTheBookletMaker) {
  constexpr LONG kStacker = 6386, kBookletMaker = 6390, kIsoB5 = 6455;
  std::vector<LONG> const bins = {kAutomaticBin, kStacker, kBookletMaker};
  struct Case {
    LONG size;
    std::vector<LONG> open;
  } const cases[] = {
      {media_tests::kLetter, bins},
      {kIsoB5, {kAutomaticBin, kBookletMaker}},
      {kThreeByFive, {kAutomaticBin}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.size);
    CavrelModel model("QKAB", {DeviceRowFacts{}}, [&bins](SourceDataIntegratorInterfaces& integrator) {
      Offer(integrator, {kOutputBin}, bins, kAutomaticBin);
    }, {kIsoB5});
    model.Set(CavrelModel::EffectiveSize(), c.size);
    ASSERT_EQ(model.Value(CavrelModel::EffectiveSize()), c.size);
    EXPECT_EQ(model.Enabled(media_tests::Path({kOutputBin}), bins), c.open);
  }
}

// QKAO's pair on the office finisher: a device without the job type counts as no fax job, so the
// top bin takes the offset away (row 6) and an offset keeps the top bin off (row 5); a fax job
// meets neither.
TEST(CavrelModelRows, QkaoOffsetRowsHoldWithoutTheJobTypeAndNotForAFax) {
  {
    CavrelModel model("QKAO", {DeviceRowFacts{}}, OutputOffer({}));
    std::map<std::string, bool> holds = model.Triggers();
    EXPECT_TRUE(holds.at("cavrelModels#F5"));
    EXPECT_FALSE(holds.at("cavrelModels#F6"));
    model.Set(media_tests::Path({kOutputBin}), kTop);
    EXPECT_EQ(model.Value(media_tests::Path({kOutputBin})), kTop);
    EXPECT_EQ(model.Value(media_tests::Path({kJobOffset})), kOffsetNone);
    EXPECT_TRUE(model.Triggers().at("cavrelModels#F6"));
    // With the offset back, the top bin does not stay.
    model.Set(media_tests::Path({kJobOffset}), kOffsetJob);
    EXPECT_FALSE(model.Value(media_tests::Path({kJobOffset})) == kOffsetJob &&
                 model.Value(media_tests::Path({kOutputBin})) == kTop);
  }
  for (LONG jobType : {kNormalPrint, kFax}) {
    SCOPED_TRACE(jobType);
    CavrelModel model("QKAO", {DeviceRowFacts{}}, OutputOffer({kNormalPrint, kFax}));
    model.Set(media_tests::Path({kJobType}), jobType);
    ASSERT_EQ(model.Value(media_tests::Path({kJobType})), jobType);
    model.Set(media_tests::Path({kOutputBin}), kTop);
    std::map<std::string, bool> const holds = model.Triggers();
    if (jobType == kFax) {
      EXPECT_FALSE(holds.at("cavrelModels#F5"));
      EXPECT_FALSE(holds.at("cavrelModels#F6"));
      EXPECT_EQ(model.Value(media_tests::Path({kOutputBin})), kTop);
      EXPECT_EQ(model.Value(media_tests::Path({kJobOffset})), kOffsetJob);
    } else {
      EXPECT_TRUE(holds.at("cavrelModels#F6"));
      EXPECT_EQ(model.Value(media_tests::Path({kJobOffset})), kOffsetNone);
    }
  }
}

// QKAM under PCL 5: the quality is standard and its control is disabled and hidden; another
// language leaves it free.
TEST(CavrelModelRows, QkamUnderPcl5HoldsTheQualityAtStandardHidden) {
  CavrelModel model("QKAM", {DeviceRowFacts{}}, [](SourceDataIntegratorInterfaces& integrator) {
    Offer(integrator, {kQuality}, {kEnhanced, kStandard}, kEnhanced);
  });
  FeatureIdWithContext const quality = media_tests::Path({kQuality});
  EXPECT_EQ(model.Value(quality), kEnhanced);
  SharedPtr<InterpretedState> before = model.State(quality);
  EXPECT_FALSE(before.Get() && before->IsHidden());
  model.Set(media_tests::Path({kDriverPdl}), kPdlPcl5);
  EXPECT_EQ(model.Value(quality), kStandard);
  SharedPtr<InterpretedState> const state = model.State(quality);
  ASSERT_TRUE(state.Get());
  EXPECT_TRUE(state->IsDisabled());
  EXPECT_TRUE(state->IsHidden());
  model.Set(media_tests::Path({kDriverPdl}), kPdlPs);
  SharedPtr<InterpretedState> const after = model.State(quality);
  EXPECT_FALSE(after.Get() && after->IsHidden());
}

CavrelModel::Declare TrayOffer(LONG installed) {
  return [installed](SourceDataIntegratorInterfaces& integrator) {
    Offer(integrator, {kOptionsCol, kInstalledTrays}, {kThreeTraysHigh, kFourTraysTandem, kTraysInstalled}, installed);
    std::vector<LONG> const types = {kStationery, kTransparency, kLabels, kEnvelope, kHeavyweight, kCardstock};
    for (FeatureIdWithContext const& col :
         {media_tests::Path({kMediaCol}), media_tests::Path({kEffectiveCol, kMediaCol})}) {
      ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
      caps.AddSupportedFeatures(col, {F(kMediaType)}, true);
      std::vector<ValueId> ids;
      for (LONG value : types) ids.push_back(V(value));
      FeatureIdWithContext type(col);
      caps.SetSupportedValues(type.PushFeature(F(kMediaType)), ids, false);
    }
    integrator.GetCapabilitiesIntegrator().SetSupportedValues(
        JobTray(), {V(kTray1), V(kTray2), V(kTray3), V(kTray4), V(kTray5), V(kTray6)}, false);
  };
}

// QKAM's media types by tray: with three trays of high capacity, tray 3 takes none of five types;
// with the tandem tray of four, tray 3 refuses only the three of every upper tray, tray 4 all five.
TEST(CavrelModelRows, QkamHighCapacityTraysRefuseTheirMediaTypes) {
  std::vector<LONG> const types = {kStationery, kTransparency, kLabels, kEnvelope, kHeavyweight, kCardstock};
  struct Case {
    LONG installed, tray;
    std::vector<LONG> open;
  } const cases[] = {
      {kThreeTraysHigh, kTray3, {kStationery}},
      {kFourTraysTandem, kTray3, {kStationery, kLabels, kCardstock}},
      {kFourTraysTandem, kTray4, {kStationery}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(std::to_string(c.installed) + " " + std::to_string(c.tray));
    CavrelModel model("QKAM", {DeviceRowFacts{}}, TrayOffer(c.installed));
    model.Set(CavrelModel::EffectiveSize(), media_tests::kLetter);
    model.Set(JobTray(), c.tray);
    ASSERT_EQ(model.Value(JobTray()), c.tray);
    EXPECT_EQ(model.Enabled(EffectiveType(), types), c.open);
  }
}

// QKAM on a 3 x 5 in card: trays 2 to 6 are closed, tray 1 stays open.
TEST(CavrelModelRows, QkamFeedsA3x5CardFromTray1Only) {
  CavrelModel model("QKAM", {DeviceRowFacts{}}, TrayOffer(kTraysInstalled));
  std::vector<LONG> const trays = {kTray1, kTray2, kTray3, kTray4, kTray5, kTray6};
  EXPECT_EQ(model.Enabled(JobTray(), trays), trays);
  model.Set(CavrelModel::EffectiveSize(), kThreeByFive);
  ASSERT_EQ(model.Value(CavrelModel::EffectiveSize()), kThreeByFive);
  EXPECT_EQ(model.Enabled(JobTray(), trays), std::vector<LONG>{kTray1});
}

CavrelModel::Declare DuplexOffer() {
  return [](SourceDataIntegratorInterfaces& integrator) {
    Offer(integrator, {kOptionsCol, kDuplexUnit}, {kDuplexMissing, kDuplexInstalled}, kDuplexInstalled);
    ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
    caps.AddSupportedFeatures(FeatureIdWithContext(), {F(kBooklet)}, true);
    integrator.GetDefaultSettings().GetBooleanFeature(F(kBooklet)).SetValue(false);
    Offer(integrator, {kImageOrder}, {5001, kLeftFold}, 5001);
  };
}

// Z105 without its duplex unit: one-sided, no booklet and no image order, whatever the job had.
TEST(CavrelModelRows, Z105WithoutADuplexUnitPrintsOneSidedWithoutABooklet) {
  CavrelModel model("Z105", {DeviceRowFacts{}}, DuplexOffer());
  model.Set(media_tests::Path({kSides}), kTwoSided);
  model.SetBoolean(kBooklet, true);
  model.Set(media_tests::Path({kImageOrder}), kLeftFold);
  ASSERT_EQ(model.Value(media_tests::Path({kSides})), kTwoSided);
  ASSERT_TRUE(model.Boolean(kBooklet));
  ASSERT_EQ(model.Value(media_tests::Path({kImageOrder})), kLeftFold);
  model.Set(Unit(kDuplexUnit), kDuplexMissing);
  ASSERT_EQ(model.Value(Unit(kDuplexUnit)), kDuplexMissing);
  EXPECT_EQ(model.Value(media_tests::Path({kSides})), kOneSided);
  EXPECT_FALSE(model.Boolean(kBooklet));
  EXPECT_EQ(model.Value(media_tests::Path({kImageOrder})), 5001);
  // Asking for two sides again does not leave two sides with the unit missing.
  model.Set(media_tests::Path({kSides}), kTwoSided);
  EXPECT_FALSE(model.Value(media_tests::Path({kSides})) == kTwoSided &&
               model.Value(Unit(kDuplexUnit)) == kDuplexMissing);
}

CavrelModel::Declare MediaTypeOffer() {
  return [](SourceDataIntegratorInterfaces& integrator) {
    std::vector<LONG> const types = {kStationery, kLightweight, kTransparency, kCardstock, kBond, kLabels};
    ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
    FeatureIdWithContext const col = media_tests::Path({kEffectiveCol, kMediaCol});
    caps.AddSupportedFeatures(col, {F(kMediaType)}, true);
    std::vector<ValueId> ids;
    for (LONG value : types) ids.push_back(V(value));
    caps.SetSupportedValues(EffectiveType(), ids, false);
  };
}

// Z105's small sizes repair the media type to the value each row prefers: a 3 x 5 in card or a
// 3.5 x 5.5 in one of stationery becomes card stock (row 14), A6 of lightweight stationery
// unspecified (row 15), A5 of transparency unspecified (row 16); Letter keeps a transparency.
TEST(CavrelModelRows, Z105SmallSizesRepairTheMediaTypeToThePreferredValue) {
  struct Case {
    LONG type, size, repaired;
    char const* row;
  } const cases[] = {
      {kStationery, kThreeByFive, kCardstock, "cavrelModels#X14"},
      {kStationery, kThreeAndHalf, kCardstock, "cavrelModels#X14"},
      {kLightweight, kA6, 5001, "cavrelModels#X15"},
      {kTransparency, kA5, 5001, "cavrelModels#X16"},
      {kTransparency, media_tests::kLetter, kTransparency, "cavrelModels#X16"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.row + std::string(" ") + std::to_string(c.size));
    CavrelModel model("Z105", {DeviceRowFacts{}}, MediaTypeOffer(), {kA5, kA6, kThreeAndHalf});
    model.Set(CavrelModel::EffectiveSize(), media_tests::kLetter);
    model.Set(EffectiveType(), c.type);
    ASSERT_EQ(model.Value(EffectiveType()), c.type);
    model.Set(CavrelModel::EffectiveSize(), c.size);
    EXPECT_EQ(model.Value(CavrelModel::EffectiveSize()), c.size);
    EXPECT_EQ(model.Value(EffectiveType()), c.repaired);
    EXPECT_EQ(model.Triggers().at(c.row), c.size != media_tests::kLetter);
  }
}

}  // namespace models

}  // namespace
