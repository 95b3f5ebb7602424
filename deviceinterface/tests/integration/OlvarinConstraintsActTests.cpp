// The Olvarin set in a real data model with the real engine and media handler, on a QKBD device:
// the collation row of a single copy holds for one copy of a job other than a fax only, and a
// saved job's rows hold (one copy, collated, one-sided, long edge first, no covers, no banner)
// while a proof print's do not, and none of them for a normal job.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../../../datamodel/datamodeldll/handlers/tests/media/MediaModel.h"
#include "ConstraintEngineMkII.h"
#include "ConstraintMkII.h"
#include "DeviceInterfaceTestAccess.h"
#include "DeviceModel.h"
#include "IConditionMkII.h"
#include "IntegerFeatureRef.h"
#include "OptionFeatureRef.h"
#include "TriggerStates.h"

namespace {

using namespace devicemodel;
using Access = DeviceInterfaceTestAccess;

constexpr LONG kCopies = 5, kCollation = 6, kJobType = 36;
constexpr LONG kCollated = 5410, kUncollated = 5411;  // the collations the model offers
constexpr LONG kNormalPrint = 7890, kFax = 7894, kSave = 7895, kProofPrint = 7899;

/// A QKBD device of the Olvarin family whose data model offers the job type, the copies and the
/// collation, and whose device interface adds the whole Olvarin set to the real engine.
class OlvarinModel {
 public:
  OlvarinModel() {
    media_tests::Device media;
    media.extra = [](ICapabilitiesIntegrator& caps) {
      caps.AddSupportedFeatures(FeatureIdWithContext(), {F(kJobType), F(kCopies), F(kCollation)}, true);
      DeclareJobTypeFeatures(caps, {kFax, kSave, kProofPrint});
      caps.SetSupportedValues(media_tests::Path({kCollation}), {V(kCollated), V(kUncollated)}, false);
      caps.SetIntegerRange(media_tests::Path({kCopies}), 1, 999);
    };
    media.integrate = [this](SourceDataIntegratorInterfaces& integrator) {
      integrator.GetDefaultSettings().GetOptionFeature(F(kJobType)).SetValue(V(kNormalPrint), true, false);
      Access::BeginIntegration(*m_device, integrator);
      (m_device.get()->*Access::Olvarin())(integrator);
    };
    m_model = std::make_unique<media_tests::MediaModel>(media);
    m_printer = std::make_unique<FixturePrinter>("Model: Fixture Model\nCONTROLLERFAMILY: G\nFAMPATH: QKBD\n", u"pclxl");
    m_product = std::make_unique<ProductData>(m_printer->Handle(), u"Fixture Model",
                                              ProductData::MODEL_TYPE_MODEL_NAME, CXString());
    m_device = std::make_unique<DeviceInterface>(m_printer->Name().c_str(), u"", m_printer->Handle(),
                                                 DeviceInterface::BIDI_NONE, 0, m_product.get(), nullptr, u"", u"");
    m_model->Populate();
  }

  LONG Value(LONG feature) {
    return m_model->Model().GetOptionFeature(media_tests::Path({feature})).GetValue().GetValueEnum();
  }
  void Set(LONG feature, LONG value) {
    m_model->Model().GetOptionFeature(media_tests::Path({feature})).SetValue(V(value), true, false);
  }
  void SetCopies(int copies) { m_model->Model().GetIntegerFeature(media_tests::Path({kCopies})).SetValue(copies); }

  /// Whether each Olvarin row's trigger holds now in some context of the row, by origin.
  std::map<std::string, bool> Triggers() {
    return TriggersByOrigin(*m_model->Model().GetConstraintEngineMkII(), "olvarin#");
  }

 private:
  std::unique_ptr<media_tests::MediaModel> m_model;
  std::unique_ptr<FixturePrinter> m_printer;
  std::unique_ptr<ProductData> m_product;
  std::unique_ptr<DeviceInterface> m_device;
};

// Row 1 needs both parts: one copy and a job other than a fax.
TEST(OlvarinConstraintsAct, TheSingleCopyRowHoldsForOneCopyOfAJobOtherThanAFax) {
  struct Case {
    LONG jobType;
    int copies;
    bool holds;
  } const cases[] = {
      {kNormalPrint, 1, true},
      {kNormalPrint, 2, false},
      {kFax, 1, false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(std::to_string(c.jobType) + " x" + std::to_string(c.copies));
    OlvarinModel model;
    model.Set(kJobType, c.jobType);
    model.SetCopies(c.copies);
    ASSERT_EQ(model.Value(kJobType), c.jobType);
    std::map<std::string, bool> const holds = model.Triggers();
    ASSERT_EQ(holds.count("olvarin#1"), 1u);
    EXPECT_EQ(holds.at("olvarin#1"), c.holds);
  }
}

// What a saved job implies holds for a saved job only; the proof print's rows for a proof print.
TEST(OlvarinConstraintsAct, ASavedJobGetsWhatItsRowsImply) {
  std::vector<std::string> const saveRows = {"olvarin#21", "olvarin#22", "olvarin#23", "olvarin#24", "olvarin#25",
                                             "olvarin#26", "olvarin#27", "olvarin#32", "olvarin#33", "olvarin#34",
                                             "olvarin#35", "olvarin#36", "olvarin#38"};
  std::vector<std::string> const proofRows = {"olvarin#28", "olvarin#29"};
  for (LONG jobType : {kNormalPrint, kSave, kProofPrint}) {
    SCOPED_TRACE(jobType);
    OlvarinModel model;
    model.Set(kJobType, jobType);
    ASSERT_EQ(model.Value(kJobType), jobType);
    std::map<std::string, bool> const holds = model.Triggers();
    for (std::string const& row : saveRows) {
      ASSERT_EQ(holds.count(row), 1u) << row;
      EXPECT_EQ(holds.at(row), jobType == kSave) << row;
    }
    for (std::string const& row : proofRows) {
      ASSERT_EQ(holds.count(row), 1u) << row;
      EXPECT_EQ(holds.at(row), jobType == kProofPrint) << row;
    }
  }
}

}  // namespace
