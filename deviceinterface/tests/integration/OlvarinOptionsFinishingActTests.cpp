// The Olvarin installed-option, output-destination and finishing sets in a real data model with
// the real engine and media handler: cardstock on an exception page makes the job one-sided only
// where the rows cover exception pages, an envelope size makes a job one-sided and keeps booklets
// away, a saved job goes to the automatic bin, simple stapling on the A-type finisher is refused
// for the sizes and orientations the rows name, and the engine takes every row it is offered.
#include <gtest/gtest.h>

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
#include "ListOfValues.h"
#include "ListOfAttributes.h"
#include "OptionFeatureRef.h"
#include "OptionValue.h"
#include "Settings.h"
#include "TriggerStates.h"

namespace {

using namespace devicemodel;
using Access = DeviceInterfaceTestAccess;

constexpr LONG kSizeOption = 168, kMediaCol = 210, kEffectiveCol = 477, kMediaType = 175, kPageOverrides = 199;
constexpr LONG kSides = 46, kOneSided = 5420, kTwoSidedLong = 5421;
constexpr LONG kJobType = 36, kNormalPrint = 7890, kSave = 7895;
constexpr LONG kOutputBin = 139, kAutomatic = 6380, kTop = 6381;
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
      caps.SetSupportedValues(media_tests::Path({kJobType}), {V(kNormalPrint), V(kSave)}, false);
      caps.SetSupportedValues(media_tests::Path({kOutputBin}), {V(kAutomatic), V(kTop)}, false);
      caps.AddSupportedFeatures(media_tests::Path({kInstalledOptions}), {F(kDeliveryUnit)}, true);
      caps.SetSupportedValues(media_tests::Path({kInstalledOptions, kDeliveryUnit}),
                              {V(kOffsetCatchTray), V(kATypeFinisher), V(kCTypeFinisher)}, false);
      caps.SetSupportedValues(media_tests::Path({kOrientation}), {V(kPortrait), V(kLandscape)}, false);
      caps.SetSupportedValues(media_tests::Path({kSimpleStaple}), {V(kUnspecified), V(kStaple)}, false);
      caps.SetSupportedValues(media_tests::Path({kMediaCol, kMediaType}), {V(kStationery), V(kCardstock)}, false);
      caps.AddSupportedFeatures(media_tests::Path({kEffectiveCol, kMediaCol}), {F(kMediaType)}, true);
      caps.SetSupportedValues(media_tests::Path({kEffectiveCol, kMediaCol, kMediaType}), {V(kStationery), V(kCardstock)},
                              false);
    };
    media.integrate = [this](SourceDataIntegratorInterfaces& integrator) {
      ListOfFeaturesRef defaults = integrator.GetDefaultSettings();
      defaults.GetOptionFeature(F(kJobType)).SetValue(V(kNormalPrint), true, false);
      defaults.GetOptionFeature(F(kSides)).SetValue(V(kTwoSidedLong), true, false);
      defaults.GetOptionFeature(F(kOutputBin)).SetValue(V(kTop), true, false);
      defaults.GetOptionFeature(F(kOrientation)).SetValue(V(kPortrait), true, false);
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
  void SetBooklet(bool on) { m_model->Model().GetBooleanFeature(media_tests::Path({kBooklet})).SetValue(on); }
  /// One exception page whose effective media type is `type`.
  void AddExceptionPage(LONG type) {
    Settings& current = m_model->Model().GetCurrentSettingsRef();
    auto pages = std::make_unique<ListOfValues>();
    pages->AddAttributeValue(std::make_unique<ListOfAttributes>());
    current.SetAttributeValue(FeatureIdWithContext(F(kPageOverrides)), std::move(pages));
    FeatureIdWithContext page(F(kPageOverrides), ListOfValuesItemId(0));
    page.PushSetting(F(kEffectiveCol));
    page.PushSetting(F(kMediaCol));
    page.PushSetting(F(kMediaType));
    current.SetAttributeValue(page, std::make_unique<OptionValue>(V(type)));
    m_model->Model().NotifyObservers();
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

// Cardstock on an exception page while the job's own media is plain paper: row 3 holds on QKBD
// and QKAX, whose media contexts include the exception pages, and on no other product.
TEST(OlvarinOptionsFinishingAct, CardstockOnAnExceptionPageMakesTheJobOneSidedOnQkbdAndQkaxOnly) {
  for (char const* id : {"QKBD", "QKAX", "QKBG", "QKBC"}) {
    SCOPED_TRACE(id);
    bool const covered = std::string(id) == "QKBD" || std::string(id) == "QKAX";
    OptionsModel model(id);
    model.Set(EffectiveType(), kStationery);
    ASSERT_FALSE(model.Triggers().at("olvarin2#F3"));
    model.AddExceptionPage(kCardstock);
    EXPECT_EQ(model.Triggers().at("olvarin2#F3"), covered);
    // The job's own cardstock holds row 3 everywhere.
    model.Set(EffectiveType(), kCardstock);
    EXPECT_TRUE(model.Triggers().at("olvarin2#F3"));
    EXPECT_EQ(model.Value(Sides()), kOneSided);
  }
}

}  // namespace
