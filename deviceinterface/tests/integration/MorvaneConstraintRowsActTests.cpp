// The Morvane family's rows acting in a real data model with the real engine and media handler:
// which offered sizes the size ranges of rows 66, 68, 98 and 99 take, that no size-range row
// with != holds for an unspecified or mixed size, that a held job is held indefinitely, that a
// monochrome job clears the colour settings, and that row 33's target binds nowhere.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "../../../datamodel/datamodeldll/handlers/tests/media/MediaModel.h"
#include "ConstraintEngineMkII.h"
#include "ConstraintMkII.h"
#include "DeviceInterfaceTestAccess.h"
#include "DeviceModel.h"
#include "IConditionMkII.h"
#include "OptionFeatureRef.h"
#include "PageSizeDictionary.h"
#include "PageSizeDictionaryEntry.h"
#include "TriggerStates.h"

namespace {

using namespace devicemodel;

constexpr LONG kSizeOption = 168, kMediaCol = 210, kEffectiveCol = 477;
constexpr LONG kInstalledOptions = 926, kDeliveryUnit = 263, kBfm = 7825, kFtm = 7826;
constexpr LONG kJobType = 36, kHoldUntil = 153, kNormalPrint = 7890, kHoldJob = 7902, kIndefinite = 7090,
               kNoHold = 7091;
constexpr LONG kColorEffects = 115, kColour = 5970, kMonochrome = 5971;
constexpr LONG kA3 = 6435, kA4 = 6436, kHagaki = 6449, kMixed = 6732, kUnspecified = 5001;
constexpr LONG kMm = 7491;
constexpr LONG kSides = 46, kOneSided = 5420, kTwoSided = 5421, kMediaType = 175, kLabels = 6805;
// Option targets of rows 39 to 44 (the undefined-source settings for RGB, CMYK and grey images
// and text), with two values each.
constexpr LONG kColourSettings[] = {123, 125, 129, 131, 126, 128};

Dimension Mm(double mm) { return Dimension(Number(mm), Dimension::MMs); }

/// Sizes the page-size dictionary lacks, added for the test: width and length in millimetres.
struct ExtraSize {
  double width, length;
  char16_t const* name;
};

/// A data model of a Morvane device of product id `id` whose device offers `sizes` (predefined
/// values) and `extra` (added to the dictionary), the delivery unit, the job type and the
/// colour settings, populated with the device interface's own Morvane set.
class MorvaneModel {
 public:
  MorvaneModel(char16_t const* id, std::vector<LONG> sizes, std::vector<ExtraSize> const& extra = {}) {
    media_tests::Device media;
    media.extra = [this, sizes, extra](ICapabilitiesIntegrator& caps) {
      std::vector<ValueId> offered;
      for (LONG size : sizes) offered.push_back(V(size));
      PageSizeDictionary& dictionary = m_model->Application().GetPageSizeDictionary();
      for (ExtraSize const& size : extra) {
        ValueId const value = dictionary
                                  .AddNewEntry(Mm(size.width), Mm(size.length), V(kMm), DataModelIds::PSTE_STANDARD,
                                               CXString(size.name), 0, CXString(size.name))
                                  .GetValueId();
        m_extra.push_back(value.GetValueEnum());
        offered.push_back(value);
      }
      for (FeatureIdWithContext const& col : {media_tests::Path({kMediaCol}), media_tests::Path({kEffectiveCol, kMediaCol})}) {
        FeatureIdWithContext option(col);
        caps.SetSupportedValues(option.PushFeature(F(kSizeOption)), offered, false);
      }
      caps.AddSupportedFeatures(FeatureIdWithContext(), {F(kInstalledOptions), F(kJobType), F(kHoldUntil), F(kColorEffects)},
                                true);
      caps.AddSupportedFeatures(media_tests::Path({kInstalledOptions}), {F(kDeliveryUnit)}, true);
      caps.SetSupportedValues(media_tests::Path({kInstalledOptions, kDeliveryUnit}), {V(kBfm), V(kFtm)}, false);
      caps.SetSupportedValues(media_tests::Path({kJobType}), {V(kNormalPrint), V(kHoldJob)}, false);
      caps.SetSupportedValues(media_tests::Path({kHoldUntil}), {V(kNoHold), V(kIndefinite)}, false);
      caps.SetSupportedValues(media_tests::Path({kColorEffects}), {V(kUnspecified), V(kColour), V(kMonochrome)}, false);
      caps.AddSupportedFeatures(FeatureIdWithContext(), {F(kSides)}, true);
      caps.SetSupportedValues(media_tests::Path({kSides}), {V(kOneSided), V(kTwoSided)}, false);
      caps.SetSupportedValues(media_tests::Path({kMediaCol, kMediaType}), {V(6801), V(6806), V(kLabels)}, false);
      for (LONG feature : kColourSettings) {
        caps.AddSupportedFeatures(FeatureIdWithContext(), {F(feature)}, true);
        caps.SetSupportedValues(media_tests::Path({feature}), {V(kUnspecified), V(6012), V(6019)}, false);
      }
    };
    media.integrate = [this](SourceDataIntegratorInterfaces& integrator) {
      ListOfFeaturesRef defaults = integrator.GetDefaultSettings();
      defaults.GetOptionFeature(F(kJobType)).SetValue(V(kNormalPrint), true, false);
      defaults.GetOptionFeature(F(kColorEffects)).SetValue(V(kColour), true, false);
      defaults.GetOptionFeature(F(kSides)).SetValue(V(kTwoSided), true, false);
      for (LONG feature : kColourSettings) defaults.GetOptionFeature(F(feature)).SetValue(V(6012), true, false);
      DeviceInterfaceTestAccess::BeginIntegration(*m_device, integrator);
      m_device->AddMorvaneConstraints(integrator.GetConstraintsIntegrator());
    };
    m_model = std::make_unique<media_tests::MediaModel>(media);
    std::string const mapping = "Model: Fixture Model\nCONTROLLERFAMILY: D\nFAMPATH: " +
                                tlm::platform::Utf16ToUtf8(id) + "\n";
    m_printer = std::make_unique<FixturePrinter>(mapping, u"pclxl");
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
  static FeatureIdWithContext EffectiveSize() { return media_tests::Path({kEffectiveCol, kMediaCol, kSizeOption}); }
  ConstraintEngineMkII& Engine() { return *m_model->Model().GetConstraintEngineMkII(); }
  /// The value each added size got, in the order given.
  std::vector<LONG> const& Extra() const { return m_extra; }

  /// Whether the trigger of each of the model's constraints holds in some context, by origin.
  std::map<std::string, bool> Triggers() {
    return TriggersByOrigin(*m_model->Model().GetConstraintEngineMkII());
  }

 private:
  std::unique_ptr<media_tests::MediaModel> m_model;
  std::unique_ptr<FixturePrinter> m_printer;
  std::unique_ptr<ProductData> m_product;
  std::unique_ptr<DeviceInterface> m_device;
  std::vector<LONG> m_extra;
};

/// Whether `origin`'s trigger holds with the effective size set to `size`. The media handler may
/// show an unspecified effective size as mixed sizes: either must leave the rows alone.
bool Holds(MorvaneModel& model, LONG size, char const* origin) {
  model.Set(MorvaneModel::EffectiveSize(), size);
  LONG const shown = model.Value(MorvaneModel::EffectiveSize());
  if (size == kUnspecified)
    EXPECT_TRUE(shown == kUnspecified || shown == kMixed) << origin << " " << shown;
  else
    EXPECT_EQ(shown, size) << origin;
  std::map<std::string, bool> const holds = model.Triggers();
  EXPECT_EQ(holds.count(origin), 1u) << origin;
  return holds.count(origin) && holds.at(origin);
}

// Row 66 (QAA): one side at most 209 mm, 209.4 counting as 209; row 68: one side from 459 mm.
TEST(MorvaneConstraintRowsAct, TheQaaSizeRangesTakeTheSizesTheirBoundsAllow) {
  MorvaneModel model(u"QAA", {kA4, kA3, kUnspecified}, {{209.4, 300, u"Sheet 209x300"}, {320, 460, u"Sheet 320x460"}});
  ASSERT_EQ(model.Extra().size(), 2u);
  LONG const narrow = model.Extra()[0], tall = model.Extra()[1];
  struct Case {
    LONG size;
    bool row66, row68;
  } const cases[] = {{narrow, true, false}, {kA4, false, false}, {tall, false, true}, {kA3, false, false},
                     {kUnspecified, false, false}};
  for (Case const& c : cases) {
    EXPECT_EQ(Holds(model, c.size, "Morvane#66"), c.row66) << c.size;
    EXPECT_EQ(Holds(model, c.size, "Morvane#68"), c.row68) << c.size;
  }
}

// Rows 98 and 99 (QAC with the delivery unit bfm): a specified size outside 139.7-470 (491) by
// 203.2-3200.4 mm in either orientation; unspecified and mixed sizes never.
TEST(MorvaneConstraintRowsAct, TheOneSidedRowsHoldForSpecifiedSizesOutsideTheirRanges) {
  MorvaneModel model(u"QAC", {kA4, kHagaki, kMixed, kUnspecified},
                     {{330, 1200, u"Banner 330x1200"}, {480, 480, u"Square 480"}, {500, 500, u"Square 500"}});
  ASSERT_EQ(model.Extra().size(), 3u);
  struct Case {
    LONG size;
    bool row98, row99;
  } const cases[] = {{kA4, false, false},          {model.Extra()[0], false, false}, {model.Extra()[1], true, false},
                     {model.Extra()[2], true, true}, {kHagaki, true, true},           {kUnspecified, false, false},
                     {kMixed, false, false}};
  for (Case const& c : cases) {
    EXPECT_EQ(Holds(model, c.size, "Morvane#98"), c.row98) << c.size;
    EXPECT_EQ(Holds(model, c.size, "Morvane#99"), c.row99) << c.size;
  }
  // Another delivery unit: neither row, whatever the size.
  model.Set(media_tests::Path({kInstalledOptions, kDeliveryUnit}), kFtm);
  EXPECT_FALSE(Holds(model, model.Extra()[2], "Morvane#98"));
  EXPECT_FALSE(Holds(model, model.Extra()[2], "Morvane#99"));
}

// Rows 23 and 24: a held job is held indefinitely, any other is not held.
TEST(MorvaneConstraintRowsAct, AHeldJobIsHeldIndefinitely) {
  MorvaneModel model(u"QKBI", {kA4});
  model.Set(media_tests::Path({kJobType}), kHoldJob);
  EXPECT_EQ(model.Value(media_tests::Path({kHoldUntil})), kIndefinite);
  model.Set(media_tests::Path({kJobType}), kNormalPrint);
  EXPECT_EQ(model.Value(media_tests::Path({kHoldUntil})), kNoHold);
}

// Rows 39 to 44: a monochrome job leaves the colour settings unspecified; a colour job keeps them.
TEST(MorvaneConstraintRowsAct, AMonochromeJobClearsTheColourSettings) {
  MorvaneModel model(u"QKBP", {kA4});
  for (LONG feature : kColourSettings) EXPECT_EQ(model.Value(media_tests::Path({feature})), 6012) << feature;
  model.Set(media_tests::Path({kColorEffects}), kMonochrome);
  for (LONG feature : kColourSettings) EXPECT_EQ(model.Value(media_tests::Path({feature})), kUnspecified) << feature;
}

// Row 33 names the job's sides in the media collections of the job and the special pages, where
// no sides feature lives: its target binds in none of its contexts, so labels leave a two-sided
// job two-sided. The row stays as the family always had it.
TEST(MorvaneConstraintRowsAct, RowThirtyThreesTargetBindsNowhere) {
  MorvaneModel model(u"QKBI", {kA4});
  std::size_t contexts = 0;
  for (ConstraintMkII* constraint : model.Engine().GetConstraints()) {
    if (std::u16string_view(static_cast<LPCWSTR>(constraint->GetDebugOriginLocationString())) != u"Morvane#33")
      continue;
    ++contexts;
    EXPECT_EQ(constraint->GetTargetCondition().GetConditionExecutableState(),
              IConditionMkII::CESE_NOT_EXECUTABLE_UNSUPPORTED_FEATURE);
  }
  EXPECT_GT(contexts, 0u);
  ASSERT_EQ(model.Value(media_tests::Path({kSides})), kTwoSided);
  model.Set(media_tests::Path({kMediaCol, kMediaType}), kLabels);
  ASSERT_EQ(model.Value(media_tests::Path({kMediaCol, kMediaType})), kLabels);
  EXPECT_EQ(model.Value(media_tests::Path({kSides})), kTwoSided);
}

}  // namespace
