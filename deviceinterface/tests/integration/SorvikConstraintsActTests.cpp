// The Sorvik family's rows acting in a real data model with the real engine and media handler:
// which size-range rows hold for which sheet sizes (the trays of QKAA, QKAT and QKAU, the duplex,
// offset and tray ranges of QKAV, the booklet maker's range of QKAA, ISO B5 within QKAV's duplex
// range by the handler's tolerance), one copy keeping the Windows collation at collated, and a device
// without hard drive refusing the five job types that need one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../../../datamodel/datamodeldll/handlers/tests/media/MediaModel.h"
#include "ConstraintEngineMkII.h"
#include "ConstraintMkII.h"
#include "DeviceRowGuards.h"
#include "IConditionMkII.h"
#include "IntegerFeatureRef.h"
#include "ListOfFeaturesRef.h"
#include "OptionFeatureRef.h"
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

/// A data model whose device offers nine sheet sizes, the copies, collation, job types and the
/// hard drive as the device reports it (`hardDrive`), the cover options, and whose Sorvik rows for
/// `id` and `pdl` reach the real engine.
class SorvikModel {
 public:
  explicit SorvikModel(char16_t const* id, std::uint64_t pdl = 0x200, LONG hardDrive = kInstalled) {
    media_tests::Device media;
    media.sizes = {kLetter, kA4, kA5, kIsoB5, kJisB5, kLedger, kA3, kSra3, k12x19};
    media.extra = [hardDrive](ICapabilitiesIntegrator& caps) {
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
    media.integrate = [id, pdl](SourceDataIntegratorInterfaces& integrator) {
      ListOfFeaturesRef defaults = integrator.GetDefaultSettings();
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

  OptionFeatureRef Option(FeatureIdWithContext const& path) { return m_model->Model().GetOptionFeature(path); }
  LONG Value(FeatureIdWithContext const& path) { return Option(path).GetValue().GetValueEnum(); }
  void Set(FeatureIdWithContext const& path, LONG value) { Option(path).SetValue(V(value), true, false); }
  static FeatureIdWithContext EffectiveSize() {
    return Path({media_tests::kEffectiveCol, media_tests::kMediaCol, media_tests::kSizeOption});
  }
  DataModelManager& Model() { return m_model->Model(); }

  /// Whether each row's trigger holds now in some context of the row, by origin.
  std::map<std::string, bool> Triggers() {
    return TriggersByOrigin(*m_model->Model().GetConstraintEngineMkII());
  }

 private:
  std::unique_ptr<media_tests::MediaModel> m_model;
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

}  // namespace
