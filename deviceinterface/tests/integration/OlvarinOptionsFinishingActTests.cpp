// The Olvarin installed-option, output-destination and finishing sets in a real data model with
// the real engine and media handler: cardstock makes the job one-sided, its row covering the
// exception pages on QKBD and QKAX only, an envelope size makes a job one-sided and keeps booklets
// away, a saved job goes to the automatic bin, simple stapling on the A-type finisher is refused
// for the sizes and orientations the rows name, and the engine takes every row it is offered.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../../../datamodel/datamodeldll/handlers/tests/media/MediaModel.h"
#include "BooleanFeatureRef.h"
#include "ConstraintEngineMkII.h"
#include "ConstraintMkII.h"
#include "DeviceInterfaceTestAccess.h"
#include "DeviceModel.h"
#include "IConditionMkII.h"
#include "OptionCapability.h"
#include "OptionFeatureRef.h"
#include "TriggerStates.h"

namespace {

using namespace devicemodel;
using Access = DeviceInterfaceTestAccess;

constexpr LONG kSizeOption = 168, kMediaCol = 210, kEffectiveCol = 477, kMediaType = 175, kPageOverrides = 199;
constexpr LONG kSides = 46, kOneSided = 5420, kTwoSidedLong = 5421;
constexpr LONG kJobType = 36, kNormalPrint = 7890, kSave = 7895;
// The job-type handler offers "save" only while a save disposition with a mailbox is supported.
constexpr LONG kSaveDisposition = 202, kSaveInfo = 203, kMailboxNumber = 839;
constexpr LONG kOutputBin = 139, kAutomatic = 6380, kTop = 6381, kBottom = 6415;
constexpr LONG kInstalledOptions = 926, kDeliveryUnit = 263, kOffsetCatchTray = 7789, kATypeFinisher = 8888,
               kCTypeFinisher = 7865;
constexpr LONG kOrientation = 3, kPortrait = 5010, kLandscape = 5011;
constexpr LONG kSimpleStaple = 314, kStaple = 8061;
constexpr LONG kBooklet = 216;
constexpr LONG kStationery = 6800, kCardstock = 6822;
constexpr LONG kLetter = 6430, kA4 = 6436, kA3 = 6435, kJisB5 = 6439, kA6 = 6452, kEnvelope10 = 6441,
               kUnspecified = 5001;

/// An Olvarin device of product id `id` whose data model offers the job's sides, job type, output
/// bin, delivery unit, orientation, simple stapling, booklet, media types and sizes, populated
/// with the device interface's installed-option, output-destination and finishing sets.
class OptionsModel {
 public:
  explicit OptionsModel(std::string const& id) {
    media_tests::Device media;
    media.sizes = {kLetter, kA4, kA3, kJisB5, kA6, kEnvelope10};
    media.extra = [](ICapabilitiesIntegrator& caps) {
      FeatureIdWithContext const job;
      caps.AddSupportedFeatures(job, {F(kSides), F(kJobType), F(kOutputBin), F(kInstalledOptions), F(kOrientation),
                                      F(kSimpleStaple), F(kBooklet), F(kPageOverrides)},
                                true);
      caps.SetSupportedValues(media_tests::Path({kSides}), {V(kOneSided), V(kTwoSidedLong)}, false);
      caps.AddSupportedFeatures(job, {F(kSaveDisposition)}, true);
      caps.AddSupportedFeatures(media_tests::Path({kSaveDisposition}), {F(kSaveInfo)}, true);
      caps.AddSupportedFeatures(media_tests::Path({kSaveDisposition, kSaveInfo}), {F(kMailboxNumber)}, true);
      caps.SetSupportedValues(media_tests::Path({kOutputBin}), {V(kAutomatic), V(kTop), V(kBottom)}, false);
      caps.AddSupportedFeatures(media_tests::Path({kInstalledOptions}), {F(kDeliveryUnit)}, true);
      caps.SetSupportedValues(media_tests::Path({kInstalledOptions, kDeliveryUnit}),
                              {V(kOffsetCatchTray), V(kATypeFinisher), V(kCTypeFinisher)}, false);
      caps.SetSupportedValues(media_tests::Path({kOrientation}), {V(kPortrait), V(kLandscape)}, false);
      caps.SetSupportedValues(media_tests::Path({kSimpleStaple}), {V(kUnspecified), V(kStaple)}, false);
      caps.SetSupportedValues(media_tests::Path({kMediaCol, kMediaType}), {V(kStationery), V(kCardstock)}, false);
      caps.AddSupportedFeatures(media_tests::Path({kEffectiveCol, kMediaCol}), {F(kMediaType)}, true);
      caps.SetSupportedValues(media_tests::Path({kEffectiveCol, kMediaCol, kMediaType}), {V(kStationery), V(kCardstock)},
                              false);
      // An exception page's effective media type and its sides.
      caps.AddSupportedFeatures(media_tests::Path({kPageOverrides}), {F(kEffectiveCol), F(kSides)}, true);
      caps.AddSupportedFeatures(media_tests::Path({kPageOverrides, kEffectiveCol}), {F(kMediaCol)}, true);
      caps.AddSupportedFeatures(media_tests::Path({kPageOverrides, kEffectiveCol, kMediaCol}), {F(kMediaType)}, true);
      caps.SetSupportedValues(media_tests::Path({kPageOverrides, kEffectiveCol, kMediaCol, kMediaType}),
                              {V(kStationery), V(kCardstock)}, false);
      caps.SetSupportedValues(media_tests::Path({kPageOverrides, kSides}), {V(kOneSided), V(kTwoSidedLong)}, false);
    };
    media.integrate = [this](SourceDataIntegratorInterfaces& integrator) {
      ListOfFeaturesRef defaults = integrator.GetDefaultSettings();
      defaults.GetOptionFeature(F(kJobType)).SetValue(V(kNormalPrint), true, false);
      defaults.GetOptionFeature(F(kSides)).SetValue(V(kTwoSidedLong), true, false);
      defaults.GetOptionFeature(F(kOutputBin)).SetValue(V(kBottom), true, false);
      defaults.GetOptionFeature(F(kOrientation)).SetValue(V(kPortrait), true, false);
      defaults.GetBooleanFeature(F(kBooklet)).SetValue(false);
      Access::BeginIntegration(*m_device, integrator);
      IConstraintsIntegratorMkII& constraints = integrator.GetConstraintsIntegrator();
      for (auto member : {Access::OlvarinInstallableOpt(), Access::OlvarinOutputDestination(), Access::OlvarinFinishing()})
        (m_device.get()->*member)(constraints);
    };
    m_model = std::make_unique<media_tests::MediaModel>(media);
    m_printer = std::make_unique<FixturePrinter>("Model: Fixture Model\nCONTROLLERFAMILY: G\nFAMPATH: " + id + "\n", u"pclxl");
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
  bool Booklet() {
    bool on = false;
    m_model->Model().GetBooleanFeature(media_tests::Path({kBooklet})).GetValue(on, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
    return on;
  }
  void SetBooklet(bool on) { m_model->Model().GetFeatures().GetBooleanFeature(F(kBooklet)).SetValue(on); }
  /// The engine's constraints made from the row: one per context of its trigger and target.
  std::size_t Contexts(std::string const& origin) {
    std::size_t count = 0;
    for (ConstraintMkII* constraint : Engine().GetConstraints())
      count += tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(constraint->GetDebugOriginLocationString())) == origin;
    return count;
  }
  std::unique_ptr<OptionCapability const> Options(FeatureIdWithContext const& path) {
    return m_model->Model().GetOptionFeature(path).GetOptionCapabilities();
  }
  ConstraintEngineMkII& Engine() { return *m_model->Model().GetConstraintEngineMkII(); }
  std::map<std::string, bool> Triggers() { return TriggersByOrigin(Engine(), "olvarin2#"); }

 private:
  std::unique_ptr<media_tests::MediaModel> m_model;
  std::unique_ptr<FixturePrinter> m_printer;
  std::unique_ptr<ProductData> m_product;
  std::unique_ptr<DeviceInterface> m_device;
};

FeatureIdWithContext EffectiveSize() { return media_tests::Path({kEffectiveCol, kMediaCol, kSizeOption}); }
FeatureIdWithContext EffectiveType() { return media_tests::Path({kEffectiveCol, kMediaCol, kMediaType}); }
FeatureIdWithContext Sides() { return media_tests::Path({kSides}); }

// Row 3 (cardstock) on QKBD and QKAX is a constraint over the job's and each exception page's
// effective media (the job, page-overrides and the pages being edited), elsewhere over the job's
// alone; cardstock as the job's own media makes the job one-sided on each. (This fixture cannot
// give an exception page an effective media of its own: the page's effective collection stays
// unspecified, so the exception contexts are shown as the engine's constraints.)
TEST(OlvarinOptionsFinishingAct, CardstockMakesTheJobOneSidedAndCoversTheExceptionPagesOnQkbdAndQkaxOnly) {
  for (char const* id : {"QKBD", "QKAX", "QKBG", "QKBC"}) {
    SCOPED_TRACE(id);
    bool const covered = std::string(id) == "QKBD" || std::string(id) == "QKAX";
    OptionsModel model(id);
    EXPECT_EQ(model.Contexts("olvarin2#F3"), covered ? 3u : 1u);
    model.Set(EffectiveType(), kStationery);
    ASSERT_FALSE(model.Triggers().at("olvarin2#F3"));
    ASSERT_EQ(model.Value(Sides()), kTwoSidedLong);
    model.Set(EffectiveType(), kCardstock);
    EXPECT_TRUE(model.Triggers().at("olvarin2#F3"));
    EXPECT_EQ(model.Value(Sides()), kOneSided);
  }
}

// Rows 57, 54 and 66 act on the job's size: a size outside the model's two-sided range or an
// envelope size makes the job one-sided; A6 is outside the QKBA range but exempt from row 54.
TEST(OlvarinOptionsFinishingAct, SizesOutsideTheTwoSidedRangeOrEnvelopesMakeTheJobOneSided) {
  struct Case {
    char const* id;
    LONG size;
    bool oneSided;
  } const cases[] = {
      {"QKBD", kA4, false}, {"QKBD", kA6, true},       {"QKBD", kEnvelope10, true}, {"QKBA", kA4, false},
      {"QKBA", kA6, false}, {"QKBA", kEnvelope10, true}, {"QKBG", kA3, false},      {"QKBG", kEnvelope10, true},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " " + std::to_string(c.size));
    OptionsModel model(c.id);
    ASSERT_EQ(model.Value(Sides()), kTwoSidedLong);
    model.Set(EffectiveSize(), c.size);
    ASSERT_EQ(model.Value(EffectiveSize()), c.size);
    EXPECT_EQ(model.Value(Sides()), c.oneSided ? kOneSided : kTwoSidedLong);
  }
}

// A booklet job takes no envelope size anywhere and no A6 on QKAX: choosing such a size for a
// booklet job is refused (the engine gives up the booklet rather than keep both), while another
// size or another product keeps both.
TEST(OlvarinOptionsFinishingAct, ABookletRefusesTheSizesItsRowsName) {
  struct Case {
    char const* id;
    LONG size;
    bool refused;
  } const cases[] = {
      {"QKAX", kA6, true},         {"QKBD", kA6, false},        {"QKAX", kA4, false},
      {"QKAX", kEnvelope10, true}, {"QKBC", kEnvelope10, true}, {"QKZZ", kEnvelope10, true},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " " + std::to_string(c.size));
    OptionsModel model(c.id);
    model.Set(EffectiveSize(), kLetter);
    model.SetBooklet(true);
    ASSERT_TRUE(model.Booklet());
    model.Set(EffectiveSize(), c.size);
    bool const both = model.Booklet() && model.Value(EffectiveSize()) == c.size;
    EXPECT_EQ(both, !c.refused);
    // Without the booklet the size is taken.
    model.SetBooklet(false);
    model.Set(EffectiveSize(), c.size);
    EXPECT_EQ(model.Value(EffectiveSize()), c.size);
  }
}

// Row 9: a saved job goes to the automatic bin unless the delivery unit is the offset catch tray;
// QKBE then keeps the bin off automatic (row 1), and QKBD has no saved-job row at all.
TEST(OlvarinOptionsFinishingAct, ASavedJobGoesToTheAutomaticBin) {
  struct Case {
    char const* id;
    LONG deliveryUnit;
    LONG bin;
  } const cases[] = {
      {"QKBC", kATypeFinisher, kAutomatic}, {"QKBE", kCTypeFinisher, kAutomatic}, {"QKZZ", kATypeFinisher, kAutomatic},
      {"QKBE", kOffsetCatchTray, kBottom},  {"QKBD", kATypeFinisher, kBottom},
  };
  FeatureIdWithContext const unit = media_tests::Path({kInstalledOptions, kDeliveryUnit});
  FeatureIdWithContext const bin = media_tests::Path({kOutputBin}), jobType = media_tests::Path({kJobType});
  for (Case const& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " " + std::to_string(c.deliveryUnit));
    OptionsModel model(c.id);
    model.Set(unit, c.deliveryUnit);
    ASSERT_EQ(model.Value(unit), c.deliveryUnit);
    ASSERT_EQ(model.Value(bin), kBottom);
    std::unique_ptr<OptionCapability const> const offered = model.Options(jobType);
    ASSERT_TRUE(offered);
    std::vector<LONG> types;
    for (int i = 0; i < offered->GetNumberOfValues(); ++i)
      types.push_back(offered->GetOptionWithState(static_cast<unsigned>(i)).GetValueId().GetValueEnum());
    ASSERT_NE(std::find(types.begin(), types.end(), kSave), types.end()) << "a saved job is not offered";
    model.Set(jobType, kSave);
    ASSERT_EQ(model.Value(jobType), kSave);
    EXPECT_EQ(model.Value(bin), c.bin);
  }
}

// Rows 63 and 64 with the A-type finisher: simple stapling is refused for A3 in portrait and for
// JIS B5 in landscape (the engine gives up the size rather than keep both); the other
// orientation, another delivery unit or another product keeps both.
TEST(OlvarinOptionsFinishingAct, SimpleStaplingOnTheATypeFinisherIsRefusedForTheSizesTheRowsName) {
  struct Case {
    char const* id;
    LONG deliveryUnit, size, orientation;
    bool refused;
  } const cases[] = {
      {"QKBD", kATypeFinisher, kA3, kPortrait, true},     {"QKBD", kATypeFinisher, kA3, kLandscape, false},
      {"QKBD", kATypeFinisher, kJisB5, kLandscape, true}, {"QKBD", kATypeFinisher, kJisB5, kPortrait, false},
      {"QKBG", kATypeFinisher, kA3, kPortrait, true},     {"QKAX", kATypeFinisher, kJisB5, kLandscape, true},
      {"QKBD", kCTypeFinisher, kA3, kPortrait, false},    {"QKBC", kATypeFinisher, kA3, kPortrait, false},
  };
  FeatureIdWithContext const unit = media_tests::Path({kInstalledOptions, kDeliveryUnit});
  FeatureIdWithContext const staple = media_tests::Path({kSimpleStaple}), orientation = media_tests::Path({kOrientation});
  for (Case const& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " " + std::to_string(c.size) + " " + std::to_string(c.orientation));
    OptionsModel model(c.id);
    model.Set(unit, c.deliveryUnit);
    model.Set(orientation, c.orientation);
    model.Set(EffectiveSize(), c.size);
    ASSERT_EQ(model.Value(EffectiveSize()), c.size);
    ASSERT_TRUE(model.Triggers().count("olvarin2#F63") == 0 || model.Value(staple) == kUnspecified);
    model.Set(staple, kStaple);
    bool const both = model.Value(staple) == kStaple && model.Value(EffectiveSize()) == c.size &&
                      model.Value(orientation) == c.orientation && model.Value(unit) == c.deliveryUnit;
    EXPECT_EQ(both, !c.refused);
  }
}

}  // namespace
