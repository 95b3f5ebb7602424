// The media handler's capability maintenance and its reactions to the current settings, as the
// data model delivers the changes: effective copies, coating values, mirrored sizes, required
// sizes' defaults, the delayed observations, the booklet trim range, the installed options' rules,
// the inserter and the custom-size units.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FeatureChangeNotification.h"
#include "BooleanFeatureRef.h"
#include "ListOfFeaturesRef.h"
#include "MediaModel.h"
#include "NotificationBundle.h"
#include "PageSizeDictionary.h"
#include "StringFeatureRef.h"
#include "tlmwin/SystemRoot.h"

namespace {

using namespace media_tests;

constexpr LONG kMedia = 162, kFront = 180, kBack = 181, kSides = 443, kCoating = 444, kByName = 572, kName = 573,
               kCoverFront = 197, kMediaColor = 174, kSizeUnits = 238, kFinishings = 209, kBooklet = 769,
               kTrimWidth = 759, kTrimDefault = 2275, kInstalled = 926, kOutputUnit = 263, kEngine = 492,
               kPack = 494, kInserter = 458, kInsertSheet = 200, kCustomWidth = 434;
constexpr LONG kPaperA = 7120;

Dimension Mm(double mm) { return Dimension(Number(mm), Dimension::MMs); }
double InMm(Dimension const& d) { return d.GetDoubleValue(Dimension::MMs); }
FeatureIdWithContext Trim() { return Path({kFinishings, kBooklet, kTrimWidth}); }

// The installed options as the device reports them: the first value of each is the setting
// population makes, which is the change the options' rules see.
struct Options {
  double widthMax = 488;  // the device's media width range: 100 mm to this
  LONG output = 7788, engine = 8660, pack = 8681, inserterUnit = 8300;
  bool backCoating = true;
  bool booklet = true;
  bool inserter = false;  // insert-sheet offers the post-fuser inserter
};

Device OptionsDevice(Options const& o) {
  Device device;
  device.extra = [o](ICapabilitiesIntegrator& caps) {
    caps.AddSupportedFeatures(FeatureIdWithContext(), {F(kMedia), F(kByName), F(kName), F(kCoverFront), F(kInstalled)},
                              true);
    caps.SetSupportedValues(Path({kMedia}), {V(kPaperA), V(7121)}, false);
    std::vector<FeatureId> coatings{F(kFront), F(kMediaColor)};
    if (o.backCoating) coatings.push_back(F(kBack));
    caps.AddSupportedFeatures(Path({kCoverFront}), {F(kMedia), F(kMediaCol), F(kByName), F(kName)}, true);
    caps.AddSupportedFeatures(Path({kCoverFront, kMediaCol}), coatings, true);
    caps.SetSupportedValues(Path({kCoverFront, kMediaCol, kFront}), {V(6930), V(6931), V(6935)}, false);
    if (o.backCoating) caps.SetSupportedValues(Path({kCoverFront, kMediaCol, kBack}), {V(6930), V(6931)}, false);
    caps.SetDimensionRange(Path({kMediaCol, kMediaSize, kX}), Mm(100), Mm(o.widthMax));
    caps.AddSupportedFeatures(Path({kInstalled}), {F(kOutputUnit), F(kEngine), F(kPack), F(kInserter)}, true);
    caps.SetSupportedValues(Path({kInstalled, kOutputUnit}), {V(o.output), V(7788), V(7824)}, false);
    caps.SetSupportedValues(Path({kInstalled, kEngine}), {V(o.engine), V(8660), V(8661)}, false);
    caps.SetSupportedValues(Path({kInstalled, kPack}), {V(o.pack), V(8681), V(8680)}, false);
    caps.SetSupportedValues(Path({kInstalled, kInserter}), {V(o.inserterUnit), V(8300), V(8301)}, false);
    if (o.inserter) {
      caps.AddSupportedFeatures(FeatureIdWithContext(), {F(kInsertSheet)}, true);
      caps.AddSupportedFeatures(Path({kInsertSheet}), {F(kMedia)}, true);
      caps.SetSupportedValues(Path({kInsertSheet, kMedia}), {V(8260)}, false);
    }
    if (o.booklet) {
      caps.AddSupportedFeatures(FeatureIdWithContext(), {F(kFinishings)}, true);
      caps.AddSupportedFeatures(Path({kFinishings}), {F(kBooklet)}, true);
      caps.AddSupportedFeatures(Path({kFinishings, kBooklet}), {F(kTrimWidth)}, true);
      caps.SetDimensionRange(Trim(), Mm(0), Mm(500));
    }
    caps.AddSupportedFeatures(Path({kEffectiveCol, kMediaCol, kMediaSize}), {F(kX), F(kY)}, true);
  };
  return device;
}

class OptionsModel : public MediaModel {
 public:
  explicit OptionsModel(Options const& o = {}) : MediaModel(OptionsDevice(o)) { Populate(); }
  ICapabilitiesIntegrator& Caps() { return Model().GetCapabilitiesIntegrator(); }
  /// The booklet maker's trim width becomes supported (as the handler observes it, at the job
  /// level), which brings the size-adjusted default.
  void OfferTrimWidth() {
    Caps().AddSupportedFeatures(FeatureIdWithContext(), {F(kBooklet)}, true);
    Caps().AddSupportedFeatures(Path({kBooklet}), {F(kTrimWidth)}, true);
  }
  bool Supported(FeatureIdWithContext const& path) { return Caps().IsFeatureSupported(path, false, false); }
  std::vector<LONG> Values(FeatureIdWithContext const& path) {
    std::vector<ValueId> values;
    Caps().GetSupportedValues(path, values);
    std::vector<LONG> numbers;
    for (ValueId const& v : values) numbers.push_back(v.GetValueEnum());
    std::sort(numbers.begin(), numbers.end());
    return numbers;
  }
  std::pair<double, double> Range(FeatureIdWithContext const& path) {
    Dimension low, high;
    Caps().GetDimensionRange(path, low, high);
    return {InMm(low), InMm(high)};
  }
  void Set(FeatureIdWithContext const& path, LONG value) {
    Model().GetOptionFeature(path).SetValue(V(value), true, false);
  }
};

}  // namespace

TEST(MediaHandlerCapabilities, EffectiveCopiesCoatingsAndNamedPaperFeatures) {
  for (bool back : {false, true}) {
    SCOPED_TRACE(back ? "front and back coatings" : "front coating only");
    OptionsModel model(Options{.backCoating = back});
    FeatureIdWithContext const cover = Path({kCoverFront, kMediaCol});
    std::vector<LONG> sides{6980, 6981};
    if (back) sides.push_back(6982);
    EXPECT_EQ(model.Values(FeatureIdWithContext(cover, F(kSides))), sides);
    EXPECT_EQ(model.Values(FeatureIdWithContext(cover, F(kCoating))), (std::vector<LONG>{6930, 6931, 6935}));
    // The media collection's context gets its effective copy and the named-paper features.
    EXPECT_TRUE(model.Supported(Path({kCoverFront, kEffectiveCol, kMediaCol})));
    EXPECT_TRUE(model.Supported(Path({kCoverFront, 579})));
    EXPECT_EQ(model.Values(Path({kCoverFront, 579})), (std::vector<LONG>{8710, 8711}));
  }
}

TEST(MediaHandlerCapabilities, TheDelayedObservationsFollowMediaAtTheJobLevel) {
  OptionsModel model;
  model.Caps().AddSupportedFeatures(Path({kMediaCol}), {F(kMediaColor)}, true);
  // The media given by its attributes, with a name beside it: a changed attribute clears the name.
  auto colorClearsTheName = [&](LONG color) {
    model.Model().GetBooleanFeature(Path({kByName})).SetValue(false);
    model.Set(Path({kName}), kPaperA);
    model.Model().GetListOfFeatures(Path({kMediaCol})).SetIsSpecified(true);
    model.Set(Path({kMediaCol, kMediaColor}), color);
    ValueId value;
    return !model.Model().GetOptionFeature(Path({kName})).GetValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
  };
  EXPECT_TRUE(colorClearsTheName(6750));
  // "media" leaves the job level: the delayed observations go with it.
  model.Caps().RemoveSupportedFeature(Path({kMedia}));
  EXPECT_FALSE(colorClearsTheName(6775));
}

TEST(MediaHandlerCapabilities, TrayOptionsMirrorTheMainSizesAndRequiredSizesGetDefaults) {
  for (char const* lcid : {"1033", "1031"}) {
    SCOPED_TRACE(lcid);
    OptionsModel model;
    tlm::platform::HostProfile::Set("locale", "user_lcid", lcid);  // in the model's own root
    FeatureIdWithContext const option = Path({kCoverFront, kMediaCol, kSizeOption});
    model.Caps().AddSupportedFeatures(Path({kCoverFront, kMediaCol}), {F(kSizeOption), F(kMediaSize)}, true);
    model.Caps().SetSupportedValues(option, {V(kLetter)}, false);
    EXPECT_EQ(model.Values(option), model.Values(Path({kMediaCol, kSizeOption})));
    model.Caps().SetSupportedValues(Path({kMediaCol, kSizeOption}), {V(kA4)}, true);
    EXPECT_EQ(model.Values(option), model.Values(Path({kMediaCol, kSizeOption})));
    // Required: the locale's paper size becomes the supplemental default, with its sides.
    model.Caps().SetRequiredFeatures(Path({kCoverFront, kMediaCol}), {F(kSizeOption)}, true);
    LONG const expected = std::string(lcid) == "1033" ? kLetter : kA4;
    ListOfFeaturesRef supplemental = model.Model().GetSupplementalDefaultSettings();
    ValueId value;
    supplemental.GetOptionFeature(option).GetValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
    EXPECT_EQ(value.GetValueEnum(), expected);
    Dimension y;
    supplemental.GetDimensionFeature(Path({kCoverFront, kMediaCol, kMediaSize, kY})).GetValue(y, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
    EXPECT_NEAR(InMm(y), expected == kLetter ? 279.4 : 297, 0.001);
  }
}

TEST(MediaHandlerCapabilities, CustomRangesAndTheTrimDefaultsRange) {
  OptionsModel model;
  // A capability change of the media's width sets the custom ranges.
  model.Caps().SetDimensionRange(Path({kMediaCol, kMediaSize, kX}), Mm(90), Mm(400));
  EXPECT_NEAR(model.Range(Path({kCustomWidth})).second, 25400, 0.01);
  // The booklet trim width's capabilities bring the size-adjusted default with 0 to 10 m.
  model.OfferTrimWidth();
  EXPECT_TRUE(model.Supported(Path({kTrimDefault})));
  EXPECT_EQ(model.Range(Path({kTrimDefault})), (std::pair<double, double>{0, 10000}));
}

TEST(MediaHandlerReactions, BookletTrimRangeFollowsTheEffectiveLength) {
  struct Case {
    double length, low, high, fallback;
  } const cases[] = {{297, 128.5, 146.5, 140.5}, {420, 190, 208, 202}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.length);
    OptionsModel model;
    model.OfferTrimWidth();
    model.Model().GetDimensionFeature(Path({kEffectiveCol, kMediaCol, kMediaSize, kY})).SetValue(Mm(c.length));
    EXPECT_EQ(model.Range(Trim()), (std::pair<double, double>{c.low, c.high}));
    Dimension fallback;
    model.Model().GetDimensionFeature(Path({kTrimDefault})).GetValue(fallback, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
    EXPECT_NEAR(InMm(fallback), c.fallback, 0.001);
    Dimension supplemental;
    model.Model().GetSupplementalDefaultSettings().GetDimensionFeature(Trim()).GetValue(
        supplemental, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
    EXPECT_NEAR(InMm(supplemental), c.fallback, 0.001);
  }
}

TEST(MediaHandlerReactions, ASingleEngineCapsTheWidthAtMost470MmOnce) {
  struct Case {
    LONG engine;
    double deviceMax, capped;
  } const cases[] = {{8661, 488, 470}, {8661, 330, 330}, {8660, 488, 488}};
  for (Case const& c : cases) {
    SCOPED_TRACE(std::to_string(c.engine) + " " + std::to_string(c.deviceMax));
    OptionsModel model(Options{.widthMax = c.deviceMax, .engine = c.engine});
    FeatureIdWithContext const width = Path({kMediaCol, kMediaSize, kX});
    EXPECT_EQ(model.Range(width), (std::pair<double, double>{100, c.capped}));
    // The rule ran once: a later change of the engine is no longer delivered.
    model.Caps().SetDimensionRange(width, Mm(100), Mm(600));
    model.Set(Path({kInstalled, kEngine}), 8660);
    model.Set(Path({kInstalled, kEngine}), 8661);
    EXPECT_EQ(model.Range(width), (std::pair<double, double>{100, 600}));
  }
}

TEST(MediaHandlerReactions, InstalledOptionsRemoveTheFeaturesTheyRuleOut) {
  {
    OptionsModel plain;
    EXPECT_TRUE(plain.Supported(Path({kCoverFront, kMediaCol, kSides})));
    EXPECT_TRUE(plain.Supported(Path({kCoverFront, kMedia})));
  }
  // A professional output unit with the productivity pack: no coatings anywhere.
  OptionsModel coated(Options{.output = 7824});
  EXPECT_FALSE(coated.Supported(Path({kCoverFront, kMediaCol, kSides})));
  EXPECT_FALSE(coated.Supported(Path({kCoverFront, kMediaCol, kFront})));
  EXPECT_TRUE(coated.Supported(Path({kCoverFront, kMedia})));
  // Without the productivity pack no context offers media by name.
  OptionsModel named(Options{.pack = 8680});
  EXPECT_FALSE(named.Supported(Path({kCoverFront, kMedia})));
  EXPECT_FALSE(named.Supported(Path({kCoverFront, kName})));
  EXPECT_FALSE(named.Supported(Path({kMedia})));
  EXPECT_TRUE(named.Supported(Path({kCoverFront, kMediaCol, kSides})));
}

TEST(MediaHandlerReactions, TheInserterDecidesTheNamedMediaFeatures) {
  for (LONG inserter : {8301L, 8300L}) {
    SCOPED_TRACE(inserter);
    OptionsModel model(Options{.inserterUnit = inserter, .inserter = true});
    EXPECT_FALSE(model.Supported(Path({kCoverFront, kName})));
    EXPECT_EQ(model.Supported(Path({kCoverFront, kMedia})), inserter == 8301);
    if (inserter == 8301) {
      EXPECT_TRUE(model.Supported(Path({kCoverFront, kByName})));  // required while media is offered
    }
  }
  // Without the post-fuser inserter among the insert sheet's media the rule does nothing.
  OptionsModel model(Options{.inserterUnit = 8300});
  EXPECT_TRUE(model.Supported(Path({kCoverFront, kName})));
  EXPECT_TRUE(model.Supported(Path({kCoverFront, kMedia})));
}

TEST(MediaHandlerReactions, SpecifiedSizeUnitsReachTheCustomSizeEntry) {
  OptionsModel model;
  PageSizeDictionary& dictionary = model.Application().GetPageSizeDictionary();
  FeatureIdWithContext const units = Path({kMediaCol, kSizeUnits});
  model.Set(units, 7491);
  EXPECT_EQ(dictionary.GetPageSizeEntryRef(V(6730)).GetDisplayUnits().GetValueEnum(), 7491);
  model.Set(units, 7492);
  EXPECT_EQ(dictionary.GetPageSizeEntryRef(V(6730)).GetDisplayUnits().GetValueEnum(), 7492);
  // Made unspecified, the units do not reach the custom-size entry.
  model.Model().GetOptionFeature(units).SetIsSpecified(false);
  EXPECT_EQ(dictionary.GetPageSizeEntryRef(V(6730)).GetDisplayUnits().GetValueEnum(), 7492);
}
