// The Sorvik family's rows acting in a real data model with the real engine and media handler:
// which size-range rows hold for which sheet and custom sizes (the trays of QKAA, QKAT and QKAU,
// the duplex, offset and tray ranges of QKAV, the finisher ranges of QKAA and QKAU with their
// delivery units), one copy keeping the Windows collation at collated, a device without hard drive
// refusing the five job types that need one, a repair to a row's preferred value, the right-top bin
// and the job offset following the last choice without disabling either, parts that hold for
// unsupported features, and every row of both sets through the row harness.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../../../datamodel/datamodeldll/handlers/tests/media/MediaModel.h"
#include "ConstraintEngineMkII.h"
#include "ConstraintMkII.h"
#include "DeviceRowGuards.h"
#include "IConditionMkII.h"
#include "IStateInfoManager.h"
#include "IntegerFeatureRef.h"
#include "InterpretedState.h"
#include "ListOfFeaturesRef.h"
#include "OptionFeatureRef.h"
#include "PageSizeDictionary.h"
#include "RowActingHarness.h"
#include "SorvikConstraints.h"
#include "TriggerStates.h"
#include "tlmwin/unicode.h"

namespace {

using media_tests::F;
using media_tests::Path;
using media_tests::V;

constexpr LONG kLetter = 6430, kA4 = 6436, kA5 = 6437, kIsoB5 = 6455, kJisB5 = 6439, kLedger = 6431, kA3 = 6435,
               kSra3 = 6457, k12x19 = 6475;
constexpr LONG kCopies = 5, kCollation = 6, kCollated = 5410, kUncollated = 5411;
constexpr LONG kInstallable = 926, kHardDrive = 270, kNotInstalled = 7858, kInstalled = 7859;
constexpr LONG kJobType = 36, kNormalPrint = 7890, kCoverOptions = 272, kCoverNone = 7760, kCoverFront = 7761;
constexpr LONG kNeedsHardDrive[] = {7891, 7897, 7898, 7899, 7893};
constexpr LONG kDeliveryUnit = 263, kOffsetCatchTray = 7789, kOfficeFinisher = 7796, kHvf = 7804, kHvfBm = 7805,
               kCClassFinisherProfessional = 7812, kCTypeFinisher = 7865, kTypeSb = 8889;
constexpr LONG kHolePunchUnit = 264, kNoHolePunch = 7831, kPunch2And3 = 7834, kPunch2 = 7879;
constexpr LONG kFold = 323, kBooklet = 410, kUnspecifiedValue = 5001, kBifoldMultiStaple = 8058, kBooklet111 = 8039;
constexpr LONG kOutputBin = 139, kAutomaticBin = 6380, kRightTopBin = 6383;
constexpr LONG kJobOffset = 147, kNoOffset = 6360, kOffsetJob = 6361;

/// The shared sets the family calls add nothing here; the QKAT and QKAU members add their rows.
class ModelCalls : public sorvikconstraints::SorvikSetCalls {
 public:
  ModelCalls(IConstraintsIntegratorMkII& integrator, DeviceRowGuards& device)
      : m_integrator(integrator), m_device(device) {}
  void AddNewColorUIConstraints() override {}
  void AddEnvelopeSizeTypeConstraintsUnidirectionalUsability() override {}
  void AddQKATConstraints(sorvikconstraints::Area area) override {
    sorvikconstraints::AddQKATRows(m_integrator, m_device, area);
  }
  void AddQKAUConstraints(sorvikconstraints::Area area) override {
    sorvikconstraints::AddQKAURows(m_integrator, m_device, area);
  }

 private:
  IConstraintsIntegratorMkII& m_integrator;
  DeviceRowGuards& m_device;
};

/// What a device offers beyond the common fixture: the installed delivery units and hole-punch
/// units, the output bins and job offsets (the first of each is the default), the user's custom
/// sizes in millimetres, and the fold and booklet features with their values.
struct Offer {
  std::vector<LONG> deliveryUnits;
  std::vector<LONG> holePunchUnits;
  std::vector<LONG> outputBins;
  std::vector<LONG> jobOffsets;
  std::vector<std::pair<double, double>> customSizes;
  bool foldAndBooklet = false;
};

/// A data model whose device offers nine sheet sizes, the copies, collation, job types and the
/// hard drive as the device reports it (`hardDrive`), the cover options, what `offer` adds, and
/// whose Sorvik rows for `id` and `pdl` reach the real engine.
class SorvikModel {
 public:
  explicit SorvikModel(char16_t const* id, std::uint64_t pdl = 0x200, LONG hardDrive = kInstalled,
                       Offer const& offer = {}) {
    media_tests::Device media;
    media.sizes = {kLetter, kA4, kA5, kIsoB5, kJisB5, kLedger, kA3, kSra3, k12x19};
    media.extra = [this, hardDrive, offer](ICapabilitiesIntegrator& caps) {
      AddOffer(caps, offer);
      FeatureIdWithContext const job;
      caps.AddSupportedFeatures(job, {F(kCopies), F(kCollation), F(kJobType), F(kInstallable), F(kCoverOptions)},
                                true);
      caps.SetSupportedValues(Path({kCoverOptions}), {V(kCoverNone), V(kCoverFront)}, false);
      caps.SetIntegerRange(FeatureIdWithContext(F(kCopies)), 1, 999);
      caps.SetSupportedValues(Path({kCollation}), {V(kCollated), V(kUncollated)}, false);
      std::vector<ValueId> jobTypes = {V(kNormalPrint)};
      for (LONG type : kNeedsHardDrive) jobTypes.push_back(V(type));
      caps.SetSupportedValues(Path({kJobType}), jobTypes, false);
      caps.AddSupportedFeatures(Path({kInstallable}), {F(kHardDrive)}, true);
      caps.SetSupportedValues(Path({kInstallable, kHardDrive}), {V(hardDrive)}, false);
    };
    media.integrate = [id, pdl, offer](SourceDataIntegratorInterfaces& integrator) {
      ListOfFeaturesRef defaults = integrator.GetDefaultSettings();
      for (auto const& [feature, values] : {std::pair{kOutputBin, offer.outputBins},
                                            std::pair{kJobOffset, offer.jobOffsets}})
        if (!values.empty()) defaults.GetOptionFeature(F(feature)).SetValue(V(values.front()), true, false);
      defaults.GetIntegerFeature(F(kCopies)).SetValue(2);
      defaults.GetOptionFeature(F(kCollation)).SetValue(V(kUncollated), true, false);
      defaults.GetOptionFeature(F(kJobType)).SetValue(V(kNormalPrint), true, false);
      defaults.GetOptionFeature(F(kCoverOptions)).SetValue(V(kCoverNone), true, false);
      DeviceRowFacts facts;
      facts.productUniqueId = CXString(id);
      facts.pdlBits = pdl;
      DeviceRowGuards device(nullptr, 0, &integrator, &integrator.GetCapabilitiesIntegrator(),
                             integrator.GetConstraintsIntegrator(), &facts);
      ModelCalls calls(integrator.GetConstraintsIntegrator(), device);
      sorvikconstraints::AddSorvikConstraintRows(integrator.GetConstraintsIntegrator(), device, calls);
    };
    m_model = std::make_unique<media_tests::MediaModel>(media);
    m_model->Populate();
  }

  /// The custom sizes of the offer, in its order.
  std::vector<LONG> const& CustomSizes() const { return m_customSizes; }
  OptionFeatureRef Option(FeatureIdWithContext const& path) { return m_model->Model().GetOptionFeature(path); }
  LONG Value(FeatureIdWithContext const& path) { return Option(path).GetValue().GetValueEnum(); }
  void Set(FeatureIdWithContext const& path, LONG value) { Option(path).SetValue(V(value), true, false); }
  static FeatureIdWithContext EffectiveSize() {
    return Path({media_tests::kEffectiveCol, media_tests::kMediaCol, media_tests::kSizeOption});
  }
  DataModelManager& Model() { return m_model->Model(); }
  /// Whether the feature itself is disabled for the user interface now.
  bool Disabled(FeatureIdWithContext const& path) {
    SharedPtr<InterpretedState> const state = Model().GetStateInfoManagerPtr()->GetInterpretedState(path);
    return state.Get() && state->IsDisabled();
  }
  /// The option values of `values` that are disabled now; a value without a state counts as one,
  /// so an option whose values have no states never passes for open.
  std::vector<LONG> DisabledValues(FeatureIdWithContext const& path, std::vector<LONG> const& values) {
    std::vector<ValueId> candidates;
    for (LONG value : values) candidates.push_back(V(value));
    std::vector<InterpretedState> states;
    Model().GetStateInfoManagerPtr()->GetValueStates(path, candidates, states, true, nullptr, nullptr);
    std::vector<LONG> disabled;
    for (std::size_t i = 0; i < values.size(); ++i)
      if (i >= states.size() || states[i].IsDisabled()) disabled.push_back(values[i]);
    return disabled;
  }

  /// Whether each row's trigger holds now in some context of the row, by origin.
  std::map<std::string, bool> Triggers() {
    return TriggersByOrigin(*m_model->Model().GetConstraintEngineMkII());
  }

 private:
  void AddOffer(ICapabilitiesIntegrator& caps, Offer const& offer) {
    FeatureIdWithContext const job;
    for (auto const& [feature, values] : {std::pair{kDeliveryUnit, offer.deliveryUnits},
                                          std::pair{kHolePunchUnit, offer.holePunchUnits}}) {
      if (values.empty()) continue;
      caps.AddSupportedFeatures(Path({kInstallable}), {F(feature)}, true);
      std::vector<ValueId> ids;
      for (LONG value : values) ids.push_back(V(value));
      caps.SetSupportedValues(Path({kInstallable, feature}), ids, false);
    }
    for (auto const& [feature, values] : {std::pair{kOutputBin, offer.outputBins},
                                          std::pair{kJobOffset, offer.jobOffsets}}) {
      if (values.empty()) continue;
      caps.AddSupportedFeatures(job, {F(feature)}, true);
      std::vector<ValueId> ids;
      for (LONG value : values) ids.push_back(V(value));
      caps.SetSupportedValues(Path({feature}), ids, false);
    }
    if (offer.foldAndBooklet) {
      caps.AddSupportedFeatures(job, {F(kFold), F(kBooklet)}, true);
      caps.SetSupportedValues(Path({kFold}), {V(kUnspecifiedValue), V(kBifoldMultiStaple)}, false);
      caps.SetSupportedValues(Path({kBooklet}), {V(kUnspecifiedValue), V(kBooklet111)}, false);
    }
    // The user's sizes join the dictionary first, then the sizes the three collections offer.
    PageSizeDictionary& dictionary = m_model->Application().GetPageSizeDictionary();
    for (auto const& [width, length] : offer.customSizes) {
      std::u16string const name = u"Custom " + std::u16string(1, static_cast<char16_t>(u'A' + m_customSizes.size()));
      EXPECT_TRUE(dictionary.AddCustomSize(CXString(name.c_str()), Mm(width), Mm(length), DataModelIds::VE_DRV_UNITS_MILLIMETERS_7491,
                                           0));
      m_customSizes.push_back(
          ValueId(FeatureId(DataModelIds::FE_TLMD_MEDIA_SIZE_OPTION), PageSizeDictionary::CreateCustomSizeValueString(CXString(name.c_str())))
              .GetValueEnum());
    }
    if (m_customSizes.empty()) return;
    std::vector<ValueId> customs;
    for (LONG size : m_customSizes) customs.push_back(V(size));
    for (FeatureIdWithContext const& col : {Path({media_tests::kMediaCol}),
                                             Path({media_tests::kEffectiveCol, media_tests::kMediaCol}),
                                             Path({media_tests::kApplicationCol, media_tests::kMediaCol})}) {
      FeatureIdWithContext option(col);
      caps.SetSupportedValues(option.PushFeature(F(media_tests::kSizeOption)), customs, true);
    }
  }
  static Dimension Mm(double mm) { return Dimension(Number(mm), Dimension::MMs); }

  std::unique_ptr<media_tests::MediaModel> m_model;
  std::vector<LONG> m_customSizes;
};

// Each range row holds for the sizes that fit its range in neither orientation, within the
// handler's tolerance of half a millimetre: ISO B5 (176 x 250) fits QKAV's duplex range of
// 250.1-356 x 176.1-216, Letter (215.9 x 279.4) fits the trays' 279 and 279.4 bounds, Ledger
// (279.4 x 431.8) the booklet maker's 279.4-431.8 exactly.
TEST(SorvikConstraintsAct, EachSizeRangeRowHoldsForTheSizesOutsideItsRange) {
  struct Case {
    char16_t const* id;
    char const* origin;
    std::vector<LONG> holding;  // of the seven sizes
  } const cases[] = {
      {u"QKAA", "sorvik#Q3", {}},
      {u"QKAA", "sorvik#Q5", {kA5, kIsoB5, kJisB5, kLedger, kA3}},
      {u"QKAA", "sorvik#Q6", {}},
      {u"QKAA", "sorvik#Q7", {kA5, kIsoB5, kJisB5}},
      {u"QKAA", "sorvik#Z4", {}},
      {u"QKAA", "sorvik#Z11", {kA5, kIsoB5, kJisB5}},
      {u"QKAV", "sorvik#F1", {kA5, kLedger, kA3}},
      {u"QKAV", "sorvik#F3", {kA5, kIsoB5, kLedger, kA3}},
      {u"QKAV", "sorvik#T2", {kLedger, kA3}},
      {u"QKAV", "sorvik#T3", {kA5, kIsoB5, kJisB5, kLedger, kA3}},
      {u"QKAV", "sorvik#T4", {kA5, kIsoB5, kLedger, kA3}},
  };
  std::map<std::u16string, std::unique_ptr<SorvikModel>> models;
  for (Case const& c : cases) {
    SCOPED_TRACE(c.origin);
    auto& model = models[c.id];
    if (!model) model = std::make_unique<SorvikModel>(c.id);
    for (LONG size : {kLetter, kA4, kA5, kIsoB5, kJisB5, kLedger, kA3}) {
      model->Set(SorvikModel::EffectiveSize(), size);
      ASSERT_EQ(model->Value(SorvikModel::EffectiveSize()), size);
      std::map<std::string, bool> const holds = model->Triggers();
      ASSERT_EQ(holds.count(c.origin), 1u);
      bool const expected = std::find(c.holding.begin(), c.holding.end(), size) != c.holding.end();
      EXPECT_EQ(holds.at(c.origin), expected) << size;
    }
  }
}

// The QKAT and QKAU tray ranges: A3 fits trays 1 and 2 turned, SRA3 (320 x 450) fits QKAU's
// tray 2 but not tray 1, 12 x 19 in (304.8 x 482.6) fits only tray 5 of QKAT.
TEST(SorvikConstraintsAct, TheQkatAndQkauTrayRangesHoldForTheSizesOutsideThem) {
  struct Case {
    char16_t const* id;
    char const* origin;
    std::vector<LONG> holding;  // of A3, A4, A5, SRA3 and 12 x 19
  } const cases[] = {
      {u"QKAT", "sorvikB#T1", {kSra3, k12x19}},
      {u"QKAT", "sorvikB#T2", {kA3, kA5, kSra3, k12x19}},
      {u"QKAT", "sorvikB#T3", {kA3, kA5, kSra3, k12x19}},
      {u"QKAT", "sorvikB#T4", {}},
      {u"QKAU", "sorvikB#U5", {kSra3, k12x19}},
      {u"QKAU", "sorvikB#U6", {}},
      {u"QKAU", "sorvikB#U7", {}},
  };
  std::map<std::u16string, std::unique_ptr<SorvikModel>> models;
  for (Case const& c : cases) {
    SCOPED_TRACE(c.origin);
    auto& model = models[c.id];
    if (!model) model = std::make_unique<SorvikModel>(c.id);
    for (LONG size : {kA3, kA4, kA5, kSra3, k12x19}) {
      model->Set(SorvikModel::EffectiveSize(), size);
      ASSERT_EQ(model->Value(SorvikModel::EffectiveSize()), size);
      std::map<std::string, bool> const holds = model->Triggers();
      ASSERT_EQ(holds.count(c.origin), 1u);
      bool const expected = std::find(c.holding.begin(), c.holding.end(), size) != c.holding.end();
      EXPECT_EQ(holds.at(c.origin), expected) << size;
    }
  }
}

// One copy needs no collation choice: the Windows collation goes to collated, and one copy is
// never left uncollated; so it does with a cover; two copies without covers leave it free.
TEST(SorvikConstraintsAct, OneCopyOrACoverKeepsTheWindowsCollationCollated) {
  SorvikModel model(u"QKBD");
  EXPECT_EQ(model.Value(Path({kCollation})), kUncollated);
  model.Model().GetIntegerFeature(Path({kCopies})).SetValue(1);
  EXPECT_EQ(model.Value(Path({kCollation})), kCollated);
  // Asking for uncollated again never leaves one copy uncollated.
  model.Set(Path({kCollation}), kUncollated);
  int copies = 0;
  model.Model().GetIntegerFeature(Path({kCopies})).GetValue(copies, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
  EXPECT_FALSE(copies == 1 && model.Value(Path({kCollation})) == kUncollated);
  model.Model().GetIntegerFeature(Path({kCopies})).SetValue(2);
  model.Set(Path({kCollation}), kUncollated);
  EXPECT_EQ(model.Value(Path({kCollation})), kUncollated);
  model.Set(Path({kCoverOptions}), kCoverFront);
  EXPECT_EQ(model.Value(Path({kCollation})), kCollated);
}

// Without a hard drive none of the secure, personal, personal saved, proof and delayed jobs can
// be chosen; with one each can.
TEST(SorvikConstraintsAct, NoHardDriveForbidsTheFiveStoredJobTypes) {
  for (LONG drive : {kInstalled, kNotInstalled}) {
    SorvikModel model(u"QKAV", 0x200, drive);
    ASSERT_EQ(model.Value(Path({kInstallable, kHardDrive})), drive);
    for (LONG type : kNeedsHardDrive) {
      model.Set(Path({kJobType}), type);
      EXPECT_EQ(model.Value(Path({kJobType})) == type, drive == kInstalled) << drive << " " << type;
      model.Set(Path({kJobType}), kNormalPrint);
    }
  }
}

// QKAA's delivery-unit rows hold only while both parts hold: the installed delivery unit and the
// size (a range or a list). Each row is checked for every unit and size, so a part that went
// missing (a row that held for any unit, or for any size) shows.
TEST(SorvikConstraintsAct, QkaaDeliveryUnitRowsHoldOnlyWithEveryPartTrue) {
  struct Case {
    char const* origin;
    std::vector<LONG> units, sizes;  // the row holds for these units with these sizes
  } const cases[] = {
      {"sorvik#Z6", {kOfficeFinisher}, {k12x19}},                       // top bin: 139-457.2 x 104-320
      {"sorvik#Z7", {kOfficeFinisher}, {kSra3, k12x19}},                // stacker: 150-432 x 139-297
      {"sorvik#Z8", {kHvf, kHvfBm}, {k12x19}},                          // top bin: 209-457.2 x 104-320
      {"sorvik#Z9", {kHvf, kHvfBm}, {kA5, kSra3, k12x19}},              // stacker: 210-432 x 176-297
      {"sorvik#Z10", {kOfficeFinisher}, {kJisB5}},                      // JIS B5 refused by name
      {"sorvik#Z22", {kHvf, kHvfBm}, {kA5, kJisB5, kSra3, k12x19}},     // outside the twelve sizes
      {"sorvik#Z23", {kOfficeFinisher}, {kJisB5, kSra3, k12x19}},       // outside the fourteen sizes
      {"sorvik#Z24", {kOfficeFinisher}, {kJisB5, kSra3, k12x19}},
      {"sorvik#Z25", {kHvf, kHvfBm}, {kA5, kJisB5, kSra3, k12x19}},
  };
  constexpr LONG kUnits[] = {kOffsetCatchTray, kOfficeFinisher, kHvf, kHvfBm};
  SorvikModel model(u"QKAA", 0x200, kInstalled,
                    Offer{.deliveryUnits = {kOffsetCatchTray, kOfficeFinisher, kHvf, kHvfBm}});
  for (LONG unit : kUnits) {
    model.Set(Path({kInstallable, kDeliveryUnit}), unit);
    ASSERT_EQ(model.Value(Path({kInstallable, kDeliveryUnit})), unit);
    for (LONG size : {kLetter, kA4, kA5, kIsoB5, kJisB5, kLedger, kA3, kSra3, k12x19}) {
      model.Set(SorvikModel::EffectiveSize(), size);
      ASSERT_EQ(model.Value(SorvikModel::EffectiveSize()), size);
      std::map<std::string, bool> const holds = model.Triggers();
      for (Case const& c : cases) {
        ASSERT_EQ(holds.count(c.origin), 1u) << c.origin;
        bool const unitPart = std::find(c.units.begin(), c.units.end(), unit) != c.units.end();
        bool const sizePart = std::find(c.sizes.begin(), c.sizes.end(), size) != c.sizes.end();
        EXPECT_EQ(holds.at(c.origin), unitPart && sizePart) << c.origin << " unit " << unit << " size " << size;
      }
    }
  }
}

// QKAT's staple and punch rows for custom sizes outside 182-432 x 203-297 mm: both rows share the
// same two conditions and each holds for such a custom size (each condition has a value set of
// its own), never for a custom size within the range nor for a standard size outside it. Tray 2
// of QKAT takes up to 215.9 mm across, which a 216.4 mm side still meets and a 216.5 mm side does
// not.
TEST(SorvikConstraintsAct, QkatCustomSizeRowsAndTheTrayBoundOfHalfAMillimetre) {
  SorvikModel model(u"QKAT", 0x200, kInstalled,
                    Offer{.customSizes = {{200, 250}, {150, 250}, {216.4, 280}, {216.5, 280}, {100, 150}}});
  ASSERT_EQ(model.CustomSizes().size(), 5u);
  LONG const c200x250 = model.CustomSizes()[0], c150x250 = model.CustomSizes()[1], c216_4 = model.CustomSizes()[2],
             c216_5 = model.CustomSizes()[3], c100x150 = model.CustomSizes()[4];
  struct Case {
    LONG size;
    bool staple, tray2, oneSided;  // F25 and F26 hold; T2 (tray 2 refused) holds; F7 (182-488 x 139.7-330.2) holds
  } const cases[] = {
      {c200x250, false, true, false}, {c150x250, true, true, false}, {c216_4, false, false, false},
      {c216_5, false, true, false},   {c100x150, true, true, true},  {kA5, false, true, false},
      {kA4, false, false, false},     {kLetter, false, false, false},
  };
  for (Case const& c : cases) {
    model.Set(SorvikModel::EffectiveSize(), c.size);
    ASSERT_EQ(model.Value(SorvikModel::EffectiveSize()), c.size);
    std::map<std::string, bool> const holds = model.Triggers();
    EXPECT_EQ(holds.at("sorvikB#F25"), c.staple) << c.size;
    EXPECT_EQ(holds.at("sorvikB#F26"), c.staple) << c.size;
    EXPECT_EQ(holds.at("sorvikB#T2"), c.tray2) << c.size;
    EXPECT_EQ(holds.at("sorvikB#F7"), c.oneSided) << c.size;
  }
}

// With the c-type finisher QKAU needs a hole-punch unit: one that is not installed is repaired to
// the 2-and-3-hole unit, the row's preferred value, not to the first unit by number.
TEST(SorvikConstraintsAct, QkauCTypeFinisherRepairsThePunchUnitToThePreferredOne) {
  SorvikModel model(u"QKAU", 0x200, kInstalled,
                    Offer{.deliveryUnits = {kOffsetCatchTray, kCTypeFinisher},
                          .holePunchUnits = {kNoHolePunch, 7832, kPunch2And3, kPunch2}});
  ASSERT_EQ(model.Value(Path({kInstallable, kDeliveryUnit})), kOffsetCatchTray);
  ASSERT_EQ(model.Value(Path({kInstallable, kHolePunchUnit})), kNoHolePunch);
  model.Set(Path({kInstallable, kDeliveryUnit}), kCTypeFinisher);
  ASSERT_EQ(model.Value(Path({kInstallable, kDeliveryUnit})), kCTypeFinisher);
  EXPECT_EQ(model.Value(Path({kInstallable, kHolePunchUnit})), kPunch2And3);
}

// QKAU's right-top bin cannot offset jobs: the two rows prefer the user's last choice and move the
// other setting (an offset takes the job off the right-top bin, the right-top bin ends the offset),
// and they disable nothing, so the bins and the offset stay open to choose. The offset is a list of
// options, whose values have no states of their own: the feature itself stays enabled.
TEST(SorvikConstraintsAct, QkauRightTopBinAndJobOffsetFollowTheLastChoiceAndDisableNothing) {
  SorvikModel model(u"QKAU", 0x200, kInstalled,
                    Offer{.outputBins = {kAutomaticBin, kRightTopBin}, .jobOffsets = {kNoOffset, kOffsetJob}});
  FeatureIdWithContext const bin = Path({kOutputBin}), offset = Path({kJobOffset});
  std::map<std::string, bool> const rows = model.Triggers();
  ASSERT_EQ(rows.count("sorvikB#P6"), 1u);
  ASSERT_EQ(rows.count("sorvikB#P7"), 1u);
  struct Step {
    FeatureIdWithContext const& feature;
    LONG value;
    bool rightTop;  // the bin reads right-top afterwards
    LONG offset;    // what the offset reads afterwards
  } const steps[] = {
      {offset, kOffsetJob, false, kOffsetJob},  // nothing to move: the bin is not right-top
      {bin, kRightTopBin, true, kNoOffset},     // the right-top bin ends the offset
      {offset, kOffsetJob, false, kOffsetJob},  // the offset takes the job off it
      {bin, kRightTopBin, true, kNoOffset},
  };
  ASSERT_EQ(model.Value(bin), kAutomaticBin);
  ASSERT_EQ(model.Value(offset), kNoOffset);
  int step = 0;
  for (Step const& s : steps) {
    SCOPED_TRACE(::testing::Message() << "step " << ++step);
    model.Set(s.feature, s.value);
    EXPECT_EQ(model.Value(bin) == kRightTopBin, s.rightTop);
    EXPECT_EQ(model.Value(offset), s.offset);
    EXPECT_THAT(model.DisabledValues(bin, {kAutomaticBin, kRightTopBin}), ::testing::IsEmpty());
    EXPECT_FALSE(model.Disabled(bin));
    EXPECT_FALSE(model.Disabled(offset));
  }
}

// QKAT's right-bottom row for the professional finisher: its fold and booklet parts hold while
// the device has neither feature, and while each is at a value outside its set; a bifold choice
// ends it, and so does another delivery unit.
TEST(SorvikConstraintsAct, QkatFoldAndBookletPartsHoldWhereTheFeaturesAreUnsupported) {
  Offer const units{.deliveryUnits = {kOffsetCatchTray, kCClassFinisherProfessional}};
  Offer withFeatures = units;
  withFeatures.foldAndBooklet = true;
  for (Offer const& offer : {units, withFeatures}) {
    SCOPED_TRACE(offer.foldAndBooklet ? "fold and booklet offered" : "neither offered");
    SorvikModel model(u"QKAT", 0x200, kInstalled, offer);
    EXPECT_FALSE(model.Triggers().at("sorvikB#O10"));
    model.Set(Path({kInstallable, kDeliveryUnit}), kCClassFinisherProfessional);
    ASSERT_EQ(model.Value(Path({kInstallable, kDeliveryUnit})), kCClassFinisherProfessional);
    EXPECT_TRUE(model.Triggers().at("sorvikB#O10"));
    if (!offer.foldAndBooklet) continue;
    model.Set(Path({kFold}), kBifoldMultiStaple);
    ASSERT_EQ(model.Value(Path({kFold})), kBifoldMultiStaple);
    EXPECT_FALSE(model.Triggers().at("sorvikB#O10"));
  }
}

// QKAU's finisher size rows hold only with their finisher and a size outside their range; its
// two-sided range (139.7-482.6 x 128-320) leaves out a 100 x 150 mm custom size only.
TEST(SorvikConstraintsAct, QkauFinisherSizeRowsHoldOnlyWithTheirFinisherAndASizeOutside) {
  struct Case {
    char const* origin;
    std::vector<LONG> units, sizes;  // the row holds for these units with these sizes
  } const cases[] = {
      {"sorvikB#G6", {kTypeSb}, {kA5, kIsoB5, kSra3, k12x19}},          // staple: 182-432 x 210-297
      {"sorvikB#G7", {kTypeSb}, {kA5, kIsoB5, kJisB5, kSra3, k12x19}},  // booklet: 279.4-432 x 210-297
      {"sorvikB#G8", {kCTypeFinisher}, {kA5, kIsoB5, kJisB5, kSra3, k12x19}},  // booklet: 279.4-457.2 x 210-304.8
      {"sorvikB#G9", {kCTypeFinisher}, {kA5, kIsoB5, kSra3, k12x19}},          // staple: 182-432 x 203-297
  };
  SorvikModel model(u"QKAU", 0x200, kInstalled,
                    Offer{.deliveryUnits = {kOffsetCatchTray, kTypeSb, kCTypeFinisher}, .customSizes = {{100, 150}}});
  LONG const small = model.CustomSizes().at(0);
  for (LONG unit : {kOffsetCatchTray, kTypeSb, kCTypeFinisher}) {
    model.Set(Path({kInstallable, kDeliveryUnit}), unit);
    ASSERT_EQ(model.Value(Path({kInstallable, kDeliveryUnit})), unit);
    for (LONG size : {kLetter, kA4, kA5, kIsoB5, kJisB5, kLedger, kA3, kSra3, k12x19, small}) {
      model.Set(SorvikModel::EffectiveSize(), size);
      ASSERT_EQ(model.Value(SorvikModel::EffectiveSize()), size);
      std::map<std::string, bool> const holds = model.Triggers();
      EXPECT_EQ(holds.at("sorvikB#G5"), size == small) << size;
      for (Case const& c : cases) {
        if (size == small) continue;  // outside every range: only the unit decides
        bool const unitPart = std::find(c.units.begin(), c.units.end(), unit) != c.units.end();
        bool const sizePart = std::find(c.sizes.begin(), c.sizes.end(), size) != c.sizes.end();
        EXPECT_EQ(holds.at(c.origin), unitPart && sizePart) << c.origin << " unit " << unit << " size " << size;
      }
    }
  }
}

// Every row of both Sorvik sets driven alone by the row harness, each in a data model of its own;
// the rows it cannot drive are named with the scenario that covers them or, where none does, why.
TEST(SorvikConstraintsAct, EveryRowActsOrIsNamed) {
  struct Named {
    char const* scenario;
    std::vector<char const*> origins;
  };
  std::vector<Named> const groups = {
      {"SorvikConstraintsAct.EachSizeRangeRowHoldsForTheSizesOutsideItsRange",
       {"sorvik#F1", "sorvik#F3", "sorvik#T2", "sorvik#T3", "sorvik#T4", "sorvik#Q3", "sorvik#Q5", "sorvik#Q6",
        "sorvik#Q7", "sorvik#Z4", "sorvik#Z11"}},
      {"SorvikConstraintsAct.QkaaDeliveryUnitRowsHoldOnlyWithEveryPartTrue",
       {"sorvik#Z6", "sorvik#Z7", "sorvik#Z8", "sorvik#Z9"}},
      {"SorvikConstraintsAct.QkatCustomSizeRowsAndTheTrayBoundOfHalfAMillimetre",
       {"sorvikB#F7", "sorvikB#F25", "sorvikB#F26"}},
      {"SorvikConstraintsAct.QkauFinisherSizeRowsHoldOnlyWithTheirFinisherAndASizeOutside",
       {"sorvikB#G5", "sorvikB#G6", "sorvikB#G7", "sorvikB#G8", "sorvikB#G9"}},
      {"SorvikConstraintsAct.TheQkatAndQkauTrayRangesHoldForTheSizesOutsideThem",
       {"sorvikB#T1", "sorvikB#T2", "sorvikB#T3", "sorvikB#T4", "sorvikB#U5", "sorvikB#U6", "sorvikB#U7"}},
      {"none: a size condition over the covers' media, which the scenarios' models have no covers for",
       {"sorvik#F2", "sorvik#Z5", "sorvikB#F8"}},
      {"none: a size-type condition on envelope sizes, which the scenarios' models do not offer",
       {"sorvik#11"}},
      {"none: a condition option on unspecified values",
       {"sorvik#12", "sorvik#13", "sorvik#Z18", "sorvik#Z19", "sorvik#Z20", "sorvikB#T7", "sorvikB#T8", "sorvikB#T9"}},
      {"none: a feature in listed contexts",
       {"sorvik#Z21", "sorvikB#T10"}},
  };
  std::map<std::string, std::string> named;
  for (Named const& group : groups)
    for (char const* origin : group.origins) named[origin] = group.scenario;
  rowacting::Definitions const rows = rowacting::EveryRowOf({"sorvik", "sorvikB"});
  ASSERT_EQ(rows.size(), 109u + 132u);
  rowacting::Report const report = rowacting::Drive(rows);
  EXPECT_THAT(rowacting::Unaccounted(report, named), ::testing::IsEmpty());
  EXPECT_THAT(rowacting::UnknownScenarios(named), ::testing::IsEmpty());
  EXPECT_EQ(report.acted.size() + named.size(), rows.size());
}

}  // namespace
