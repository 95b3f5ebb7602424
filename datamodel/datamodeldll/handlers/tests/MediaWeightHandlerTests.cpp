// The media weight handler in a data model built by the data-model manager: the weight classes
// of the three weight-groups products, single weights as option values, the widened range of a
// large-capacity output unit, and the two weight features kept in step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../manager/tests/ManagerFixture.h"
#include "ICapabilitiesIntegrator.h"
#include "IntegerFeatureRef.h"
#include "ListOfFeaturesRef.h"
#include "OptionFeatureRef.h"
#include "RangeOfInteger.h"
#include "SourceDataIntegratorInterfaces.h"
#include "StringFeatureRef.h"
#include "TempRoot.h"
#include "TextResourceLoader.h"
#include "tlmwin/unicode.h"

namespace {

using namespace DataModelIds;

constexpr LONG kWeight = 179, kMediaCol = 210, kOutputUnit = 263, kOption = 483, kPack = 494, kDepiction = 539,
               kGroups = 540, kProduct = 543, kInstalled = 926;
constexpr LONG kLight = 8510, kMedium = 8511, kHeavy = 8512, kNotInstalled = 8680, kInstalledPack = 8681,
               kProfessionalMff = 7824, kStacker = 7873;

std::string Utf8(CXString const& s) { return tlm::platform::Utf16ToUtf8(std::u16string_view(s, s.GetLength())); }
FeatureId F(LONG feature) { return FeatureId(static_cast<tagFeatureEnum>(feature)); }
ValueId V(LONG value) { return ValueId(static_cast<tagValueEnum>(value)); }
FeatureIdWithContext In(LONG context, LONG feature) { return FeatureIdWithContext(FeatureIdWithContext(F(context)), F(feature)); }
using Ranges = std::vector<RangeOfInteger>;

std::string Text(Ranges const& ranges) {
  std::string text;
  for (RangeOfInteger const& r : ranges)
    text += (text.empty() ? "" : ",") + std::to_string(r.GetLowerBound()) + "-" + std::to_string(r.GetUpperBound());
  return text;
}

// One device: its product, installed options and media-weight ranges, populated into a model.
struct Device {
  std::string product = "QKBN";
  LONG pack = kInstalledPack;
  LONG unit = kStacker;
  Ranges ranges{{64, 64}, {90, 90}, {105, 105}};
};

class WeightModel {
 public:
  explicit WeightModel(Device const& device) : m_source("device", m_trace) {
    m_source.integrate = [device](SourceDataIntegratorInterfaces& integrator) {
      ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
      caps.AddSupportedFeatures(FeatureIdWithContext(), {F(kMediaCol), F(kProduct), F(kInstalled)}, true);
      caps.AddSupportedFeatures(FeatureIdWithContext(F(kMediaCol)), {F(kWeight)}, true);
      caps.AddSupportedFeatures(FeatureIdWithContext(F(kInstalled)), {F(kPack), F(kOutputUnit)}, true);
      caps.SetListOfRanges(In(kMediaCol, kWeight), device.ranges, false);
      caps.SetSupportedValues(In(kInstalled, kPack), {V(kNotInstalled), V(kInstalledPack)}, false);
      caps.SetSupportedValues(In(kInstalled, kOutputUnit), {V(kProfessionalMff), V(kStacker)}, false);
    };
    m_source.update = [device](FeatureServices& services) {
      services.GetOptionFeature(In(kInstalled, kPack)).SetValue(V(device.pack), true, false);
      services.GetOptionFeature(In(kInstalled, kOutputUnit)).SetValue(V(device.unit), true, false);
      std::u16string product = tlm::platform::Utf8ToUtf16(device.product);
      services.GetStringFeature(FeatureIdWithContext(F(kProduct))).SetValue(CXString(product.c_str()));
    };
    std::vector<DataSource*> sources{&m_source};
    m_fixture.manager->PopulateFromSourceData(sources, true);
  }

  DataModelManager& Model() { return *m_fixture.manager; }
  ICapabilitiesIntegrator& Capabilities() { return Model().GetCapabilitiesIntegrator(); }
  ProductStringLoader& Strings() { return m_fixture.loader; }
  IntegerFeatureRef Weight() { return Model().GetIntegerFeature(In(kMediaCol, kWeight)); }
  OptionFeatureRef Option() { return Model().GetOptionFeature(In(kMediaCol, kOption)); }
  int WeightValue() {
    int grams = -1;
    Weight().GetValue(grams, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
    return grams;
  }
  std::string OptionName() { return Utf8(Option().GetValue().GetValueName()); }
  std::string OptionValues() {
    std::vector<ValueId> values;
    Capabilities().GetSupportedValues(In(kMediaCol, kOption), values);
    std::string text;
    for (ValueId const& v : values) text += (text.empty() ? "" : ",") + Utf8(v.GetValueName());
    return text;
  }
  std::string WeightRanges() {
    Ranges ranges;
    Capabilities().GetListOfRanges(In(kMediaCol, kWeight), ranges);
    return Text(ranges);
  }
  ValueId OptionNamed(char const* name) {
    std::u16string wide = tlm::platform::Utf8ToUtf16(name);
    return ValueId(F(kOption), CXString(wide.c_str()));
  }

 private:
  tlm::testing::TempRoot m_root;
  ManagerFixture m_fixture;
  std::vector<std::string> m_trace;
  TracingDataSource m_source;
};

Device WeightGroupsDevice() {
  Device device;
  device.product = "QAC";
  device.pack = kNotInstalled;
  return device;
}

}  // namespace

TEST(MediaWeightHandler, WeightGroupsKeepTheGramsAndTheClassInStep) {
  WeightModel model(WeightGroupsDevice());
  EXPECT_EQ(model.WeightRanges(), "75-75,100-100,199-199");
  EXPECT_EQ(model.OptionValues(), "weight-light,weight-medium,weight-heavy");
  Ranges groups;
  ASSERT_TRUE(model.Capabilities().GetListOfRanges(FeatureIdWithContext(F(kGroups)), groups));
  EXPECT_EQ(Text(groups), "56-84,85-105,106-200");
  EXPECT_TRUE(model.Capabilities().IsFeatureSupportedInContext(FeatureIdWithContext(), F(kDepiction), false, false));
  struct Case {
    int grams;             // set as media-weight-metric; 0: set the option instead
    LONG option;           // set as the option when grams is 0
    int expectedGrams;     // -1: not a class weight
    char const* expectedOption;
  } cases[] = {
      {90, 0, 100, "weight-medium"},
      {84, 0, 75, "weight-light"},
      {106, 0, 199, "weight-heavy"},
      {0, kHeavy, 199, "weight-heavy"},
      {0, kLight, 75, "weight-light"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.grams ? std::to_string(c.grams) : std::to_string(c.option));
    if (c.grams)
      model.Weight().SetValue(c.grams);
    else
      model.Option().SetValue(V(c.option), true, false);
    EXPECT_EQ(model.WeightValue(), c.expectedGrams);
    EXPECT_EQ(model.OptionName(), c.expectedOption);
  }
  // Outside every class both return to their defaults.
  model.Weight().SetValue(201);
  EXPECT_FALSE(model.Weight().IsSpecified());  // neither has a default here
  EXPECT_FALSE(model.Option().IsSpecified());
}

TEST(MediaWeightHandler, SingleWeightsBecomeOptionValues) {
  WeightModel model(Device{});
  EXPECT_EQ(model.OptionValues(), "64,90,105");
  EXPECT_EQ(model.WeightRanges(), "64-64,90-90,105-105");
  model.Option().SetValue(model.OptionNamed("90"), true, false);
  EXPECT_EQ(model.WeightValue(), 90);
  model.Weight().SetValue(105);
  EXPECT_EQ(model.OptionName(), "105");
  EXPECT_FALSE(model.Capabilities().IsFeatureUserDefinableInContext(FeatureIdWithContext(F(kMediaCol)), F(kOption)));
  // The option set to "unspecified" unspecifies the weight of a specified collection.
  model.Option().SetValue(V(5001), true, false);
  EXPECT_FALSE(model.Weight().IsSpecified());
}

TEST(MediaWeightHandler, ATrueRangeMakesTheOptionUserDefinable) {
  Device device;
  device.ranges = {{64, 64}, {60, 200}};
  WeightModel model(device);
  EXPECT_EQ(model.OptionValues(), "64");
  EXPECT_TRUE(model.Capabilities().IsFeatureUserDefinableInContext(FeatureIdWithContext(F(kMediaCol)), F(kOption)));
}

TEST(MediaWeightHandler, ALargeOutputUnitWidensTheFirstTrueRangeOfTheWeightGroupsProducts) {
  struct Case {
    char const* product;
    LONG unit;
    char const* expected;
  } cases[] = {
      {"QAC", kProfessionalMff, "60-60,52-220"},
      {"QKBQ", kProfessionalMff, "60-60,52-220"},
      {"QAC", kStacker, "60-60,64-176"},    // another output unit
      {"QKBN", kProfessionalMff, "60-60,64-176"},  // another product
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(std::string(c.product) + " " + std::to_string(c.unit));
    Device device;
    device.product = c.product;
    device.unit = c.unit;
    device.ranges = {{60, 60}, {64, 176}, {30, 40}};
    WeightModel model(device);
    EXPECT_EQ(model.WeightRanges(), std::string(c.expected) + ",30-40");
  }
}

TEST(MediaWeightHandler, TheWeightWinsWhenBothChangeInOneBundle) {
  WeightModel model(Device{});
  model.Model().BeginMassSet();
  model.Option().SetValue(model.OptionNamed("64"), true, false);
  model.Weight().SetValue(105);
  model.Model().EndMassSet();
  EXPECT_EQ(model.WeightValue(), 105);
  EXPECT_EQ(model.OptionName(), "105");
}

TEST(MediaWeightHandler, WeightClassTextsAreFormattedFromTheirOriginalTexts) {
  tlm::testing::TempRoot root;
  ASSERT_TRUE(TextResourceLoader::InitializeEnglishFromCurrentModulePath());
  WeightModel model(WeightGroupsDevice());
  EXPECT_EQ(Utf8(model.Strings().GetStringForValue(kMedium)), "Medium Weight (85-105 g/m\u00B2)");
  // A second product change formats from the same original text.
  model.Model().GetStringFeature(FeatureIdWithContext(F(kProduct))).SetValue(CXString(u"QAD"));
  EXPECT_EQ(Utf8(model.Strings().GetStringForValue(kLight)), "Light Weight (56-84 g/m\u00B2)");
  EXPECT_EQ(Utf8(model.Strings().GetStringForValue(kHeavy)), "Heavy Weight (106-200 g/m\u00B2)");
  EXPECT_EQ(model.OptionValues(), "weight-light,weight-medium,weight-heavy");
}

TEST(MediaWeightHandler, ANewMediaCollectionWithAWeightOffersTheOption) {
  for (char const* product : {"QKBN", "QAD"}) {
    SCOPED_TRACE(product);
    Device device;
    device.product = product;
    WeightModel model(device);
    // A media collection of its own inside the installed options, then a weight in it.
    FeatureIdWithContext media = In(kInstalled, kMediaCol);
    model.Capabilities().AddSupportedFeatures(FeatureIdWithContext(F(kInstalled)), {F(kMediaCol)}, true);
    model.Capabilities().AddSupportedFeatures(media, {F(kWeight)}, true);
    model.Model().NotifyObservers();
    EXPECT_TRUE(model.Capabilities().IsFeatureSupportedInContext(media, F(kOption), false, false));
    // The option's values there are those of the job's media collection.
    std::vector<ValueId> values;
    model.Capabilities().GetSupportedValues(FeatureIdWithContext(media, F(kOption)), values);
    EXPECT_EQ(values.size(), 3u);
  }
}
