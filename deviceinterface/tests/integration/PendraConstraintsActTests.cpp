// The Pendra set in a real data model with the real engine and the landed media handler, on a
// QKBN device with a PostScript driver: row 82 takes a small custom size (5.5 x 8.3 inches, either
// way round) and leaves a predefined 5 x 7 inch size alone; rows 90 and 91 hold for every job
// type but a proof print; and a monochrome device keeps colour off through the colour-option rows.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../../../datamodel/datamodeldll/handlers/tests/media/MediaModel.h"
#include "BooleanFeatureRef.h"
#include "DeviceInterfaceTestAccess.h"
#include "DeviceModel.h"
#include "OptionFeatureRef.h"
#include "PageSizeDictionary.h"
#include "TriggerStates.h"

namespace {

using namespace devicemodel;
using Access = DeviceInterfaceTestAccess;
using media_tests::Path;

constexpr LONG kSizeOption = 168, kMediaCol = 210, kEffectiveCol = 477, kSides = 46, kJobType = 36;
constexpr LONG kDocNameAsJobName = 438, kJobName = 78, kBlackAndWhiteOnly = 652, kOutputCorrection = 143;
constexpr LONG kColourAccessPin = 485, kColourEffects = 115;
constexpr LONG kOneSided = 5420, kTwoSided = 5421, kNaFiveBySeven = 6459, kUnspecified = 5001;
constexpr LONG kNormalPrint = 7890, kProofPrint = 7899, kSecurePrint = 7893;
constexpr LONG kBlackAndWhiteEnabled = 9430, kBlackAndWhiteDisabled = 9431;
constexpr LONG kNoPermission = 8600, kHasPermission = 8601;
constexpr LONG kColour = 5970, kMonochrome = 5971, kCorrectionMonochrome = 6018, kCorrectionAutomatic = 6019;
constexpr LONG kPrintJotf = 286, kSizeName = 732, kCustomName = 6517;
constexpr auto kMillimetres = static_cast<DataModelIds::tagValueEnum>(7491);

Dimension Mm(double mm) { return Dimension(Number(mm), Dimension::MMs); }

/// A Pendra device of product `id` whose data model offers the sides, the job types, the job name
/// features and the colour features of the rows below; its device interface adds the Pendra set
/// (and the colour-UI set after it) to the real engine.
class PendraModel {
 public:
  /// `defaults`: option features and the default values the device gives them.
  /// With `jobTicket` the job ticket's print switch is supported and the media collection offers
  /// its size name.
  explicit PendraModel(std::string const& id = "QKBN", std::vector<std::pair<LONG, LONG>> defaults = {},
                       bool jobTicket = false) {
    media_tests::Device media;
    media.extra = [jobTicket](ICapabilitiesIntegrator& caps) {
      if (jobTicket) {
        caps.AddSupportedFeatures(FeatureIdWithContext(), {F(kPrintJotf)}, true);
        caps.AddSupportedFeatures(Path({kMediaCol}), {F(kSizeName)}, true);
        caps.SetSupportedValues(Path({kMediaCol, kSizeName}), {V(kCustomName), V(media_tests::kLetter)}, false);
      }
      caps.AddSupportedFeatures(FeatureIdWithContext(),
                                {F(kSides), F(kJobType), F(kDocNameAsJobName), F(kJobName), F(kBlackAndWhiteOnly),
                                 F(kOutputCorrection), F(kColourAccessPin), F(kColourEffects)},
                                true);
      caps.SetSupportedValues(Path({kSides}), {V(kOneSided), V(kTwoSided)}, false);
      caps.SetSupportedValues(Path({kJobType}), {V(kNormalPrint), V(kSecurePrint), V(kProofPrint)}, false);
      caps.SetSupportedValues(Path({kBlackAndWhiteOnly}), {V(kBlackAndWhiteEnabled), V(kBlackAndWhiteDisabled)}, false);
      caps.SetSupportedValues(Path({kOutputCorrection}), {V(kCorrectionMonochrome), V(kCorrectionAutomatic)}, false);
      caps.SetSupportedValues(Path({kColourAccessPin}), {V(kNoPermission), V(kHasPermission)}, false);
      caps.SetSupportedValues(Path({kColourEffects}), {V(kColour), V(kMonochrome)}, false);
    };
    media.integrate = [this, defaults](SourceDataIntegratorInterfaces& integrator) {
      for (auto const& [feature, value] : defaults)
        integrator.GetDefaultSettings().GetOptionFeature(F(feature)).SetValue(V(value), true, false);
      Access::BeginIntegration(*m_device, integrator);
      (m_device.get()->*Access::Pendra())(integrator);
    };
    m_model = std::make_unique<media_tests::MediaModel>(media);
    m_printer = std::make_unique<FixturePrinter>("Model: Fixture Model\nCONTROLLERFAMILY: M\nFAMPATH: " + id + "\n",
                                                 u"postscript");
    m_product = std::make_unique<ProductData>(m_printer->Handle(), u"Fixture Model",
                                              ProductData::MODEL_TYPE_MODEL_NAME, CXString());
    m_device = std::make_unique<DeviceInterface>(m_printer->Name().c_str(), u"", m_printer->Handle(),
                                                 DeviceInterface::BIDI_NONE, 0, m_product.get(), nullptr, u"", u"");
    m_model->Populate();
  }

  LONG Value(FeatureIdWithContext const& path) {
    return m_model->Model().GetOptionFeature(path).GetValue().GetValueEnum();
  }
  LONG Value(LONG feature) { return Value(Path({feature})); }
  void Set(FeatureIdWithContext const& path, LONG value) {
    m_model->Model().GetOptionFeature(path).SetValue(V(value), true, false);
  }
  void Set(LONG feature, LONG value) { Set(Path({feature}), value); }
  bool Switch(LONG feature) {
    bool value = false;
    m_model->Model().GetBooleanFeature(Path({feature})).GetValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
    return value;
  }
  void SetSwitch(LONG feature, bool value) { m_model->Model().GetBooleanFeature(Path({feature})).SetValue(value); }
  static FeatureIdWithContext EffectiveSize() { return Path({kEffectiveCol, kMediaCol, kSizeOption}); }

  /// A user's custom size of these sides, offered as the job's effective size with a predefined
  /// 5 x 7 inch size and Letter.
  LONG CustomSize(char16_t const* name, double width, double length) {
    PageSizeDictionary& dictionary = m_model->Application().GetPageSizeDictionary();
    EXPECT_TRUE(dictionary.AddCustomSize(CXString(name), Mm(width), Mm(length), kMillimetres, 0));
    LONG const size =
        ValueId(FeatureId(F(kSizeOption)), PageSizeDictionary::CreateCustomSizeValueString(CXString(name))).GetValueEnum();
    m_offered.push_back(size);
    std::vector<ValueId> values;
    for (LONG offered : m_offered) values.push_back(V(offered));
    m_model->Model().GetCapabilitiesIntegrator().SetSupportedValues(EffectiveSize(), values, false);
    return size;
  }

  std::map<std::string, bool> Triggers() { return TriggersByOrigin(*m_model->Model().GetConstraintEngineMkII(), "pendra#"); }

 private:
  std::unique_ptr<media_tests::MediaModel> m_model;
  std::unique_ptr<FixturePrinter> m_printer;
  std::unique_ptr<ProductData> m_product;
  std::unique_ptr<DeviceInterface> m_device;
  std::vector<LONG> m_offered{media_tests::kLetter, kNaFiveBySeven};
};

// Row 82 holds for a custom size within 5.5 by 8.3 inches either way round, on its bounds
// included, and not for a predefined 5 x 7 inch size, a larger custom size or no size.
TEST(PendraConstraintsAct, TheSmallCustomSizeRowTakesOnlyCustomSizesInItsRange) {
  struct Case {
    char const* name;
    double width, length;  // millimetres; 0: the predefined 5 x 7 inch size
    bool holds;
  } const cases[] = {
      {"custom 5.5 x 8.3 in", 139.7, 210.82, true},
      {"custom 8.3 x 5.5 in", 210.82, 139.7, true},
      {"custom 5 x 7 in", 127, 177.8, true},
      {"predefined 5 x 7 in", 0, 0, false},
      {"custom 6 x 9 in", 152.4, 228.6, false},
      {"custom 5.5 x 8.5 in", 139.7, 215.9, false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    PendraModel model;
    LONG const size = c.width == 0 ? kNaFiveBySeven : model.CustomSize(u"Card", c.width, c.length);
    if (c.width == 0) model.CustomSize(u"Other", 139.7, 210.82);
    model.Set(PendraModel::EffectiveSize(), size);
    ASSERT_EQ(model.Value(PendraModel::EffectiveSize()), size);
    std::map<std::string, bool> const holds = model.Triggers();
    ASSERT_EQ(holds.count("pendra#82"), 1u);
    EXPECT_EQ(holds.at("pendra#82"), c.holds);
  }
  PendraModel none;
  none.CustomSize(u"Card", 139.7, 210.82);
  EXPECT_FALSE(none.Triggers().at("pendra#82")) << "no size chosen";
}

// Choosing the small custom size on a two-sided job makes it one-sided; the predefined size
// leaves the sides as they were.
TEST(PendraConstraintsAct, TheSmallCustomSizePrintsOneSided) {
  for (bool custom : {true, false}) {
    SCOPED_TRACE(custom ? "custom" : "predefined");
    PendraModel model;
    LONG const card = model.CustomSize(u"Card", 139.7, 210.82);
    model.Set(kSides, kTwoSided);
    ASSERT_EQ(model.Value(kSides), kTwoSided);
    model.Set(PendraModel::EffectiveSize(), custom ? card : kNaFiveBySeven);
    EXPECT_EQ(model.Value(kSides), custom ? kOneSided : kTwoSided);
  }
}

// The job-ticket rows follow the kind of the job's effective size: row J1 holds while it is a
// custom size, row J2 while it is a predefined one.
TEST(PendraConstraintsAct, TheJobTicketRowsFollowTheKindOfTheSize) {
  PendraModel model("QKBN", {}, true);
  LONG const card = model.CustomSize(u"Card", 139.7, 210.82);
  model.Set(PendraModel::EffectiveSize(), card);
  EXPECT_TRUE(model.Triggers().at("pendra#J1"));
  EXPECT_FALSE(model.Triggers().at("pendra#J2"));
  model.Set(PendraModel::EffectiveSize(), media_tests::kLetter);
  EXPECT_FALSE(model.Triggers().at("pendra#J1"));
  EXPECT_TRUE(model.Triggers().at("pendra#J2"));
}

// Rows 90 and 91 hold for every job type but a proof print, also for none; under them a job
// keeps the document name as its job name, and a proof print may turn it off.
TEST(PendraConstraintsAct, TheJobNameRowsHoldForEveryJobTypeButAProofPrint) {
  struct Case {
    LONG jobType;
    bool holds;
  } const cases[] = {{kUnspecified, true}, {kNormalPrint, true}, {kSecurePrint, true}, {kProofPrint, false}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.jobType);
    PendraModel model;
    model.Set(kJobType, c.jobType);
    ASSERT_EQ(model.Value(kJobType), c.jobType);
    std::map<std::string, bool> const holds = model.Triggers();
    EXPECT_EQ(holds.at("pendra#90"), c.holds);
    EXPECT_EQ(holds.at("pendra#91"), c.holds);
    model.SetSwitch(kDocNameAsJobName, false);
    EXPECT_EQ(model.Switch(kDocNameAsJobName), c.holds);
  }
}

// These rows steer the driver's colour settings only; whether the user may print in colour is
// decided elsewhere (the device's own permission check), never by them. A monochrome device (its
// black-and-white-only setting on) gets its output correction held at monochrome (row C1); a
// later change to another correction never leaves the row's trigger holding with its target
// broken: the engine takes the device setting back instead.
TEST(PendraConstraintsAct, AMonochromeDeviceKeepsColourOffThroughTheColourOptionRows) {
  PendraModel model("QKBN", {{kBlackAndWhiteOnly, kBlackAndWhiteEnabled}});
  ASSERT_EQ(model.Value(kBlackAndWhiteOnly), kBlackAndWhiteEnabled);
  EXPECT_TRUE(model.Triggers().at("pendra#C1"));
  EXPECT_EQ(model.Value(kOutputCorrection), kCorrectionMonochrome);
  model.Set(kOutputCorrection, kCorrectionAutomatic);
  EXPECT_TRUE(!model.Triggers().at("pendra#C1") || model.Value(kOutputCorrection) == kCorrectionMonochrome);

  // A device that may print in colour keeps the correction it is given.
  PendraModel colour("QKBN", {{kBlackAndWhiteOnly, kBlackAndWhiteDisabled}});
  EXPECT_FALSE(colour.Triggers().at("pendra#C1"));
  colour.Set(kOutputCorrection, kCorrectionAutomatic);
  EXPECT_EQ(colour.Value(kOutputCorrection), kCorrectionAutomatic);
}

// The colour PIN's rows C7 and C8 take their trigger from the PIN the interface shows: with no
// permission both hold on this PostScript device, with permission neither.
TEST(PendraConstraintsAct, TheColourPinRowsHoldWithoutPermission) {
  for (LONG pin : {kNoPermission, kHasPermission}) {
    SCOPED_TRACE(pin);
    PendraModel model("QKBN", {{kColourAccessPin, pin}});
    std::map<std::string, bool> const holds = model.Triggers();
    EXPECT_EQ(holds.at("pendra#C7"), pin == kNoPermission);
    EXPECT_EQ(holds.at("pendra#C8"), pin == kNoPermission);
  }
}

}  // namespace
