// Tests of what the download helpers write into a real data model: the media types at their three
// places, the seven colour features with the modes' names, feature 485 failing closed, and
// print-with among the job types as the connection and the hard disk change.
#include <gtest/gtest.h>

#include "DownloadModel.h"
#include "EventNotification.h"
#include "ListOfFeaturesRef.h"
#include "PrintWith.h"
#include "tlmwin/unicode.h"

namespace download_tests {

// Takes a bare value number and no model, so a test can check a name given at run time with only
// the number it expects, as with 6022 after ApplyModes.
std::string Shown(LONG value) {
  return tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(V(value).GetDisplayString()));
}

namespace {

// Feature numbers that serve as path parts. The same media-type feature hangs under different
// parents, so a single number does not identify a place; the whole path does.
constexpr LONG kMediaType = 175, kMediaCol = 210, kEffectiveCol = 477, kInputTraysCol = 192;
constexpr LONG kPlain = 6800;  // "stationery", a media type of the device's own

// The order matters, because tests pick single places by index: [1] is the three-level path and
// [2] the one under the input trays.
std::vector<FeatureIdWithContext> MediaTypePlaces() {
  return {Path({kMediaCol, kMediaType}), Path({kEffectiveCol, kMediaCol, kMediaType}),
          Path({kInputTraysCol, kMediaCol, kMediaType})};
}

// Parents are declared before their children, from the root down. Each place starts with one value
// of the device's own and two custom ones, 6840 and 6845, so a test can see stale custom values go
// while kPlain stays.
void MediaDevice(ICapabilitiesIntegrator& caps) {
  caps.AddSupportedFeatures(FeatureIdWithContext(), {F(kMediaCol), F(kEffectiveCol), F(kInputTraysCol)}, true);
  caps.AddSupportedFeatures(Path({kEffectiveCol}), {F(kMediaCol)}, true);
  caps.AddSupportedFeatures(Path({kInputTraysCol}), {F(kMediaCol)}, true);
  for (FeatureIdWithContext const& place : MediaTypePlaces()) {
    // The context of a place is its path without the last feature, so {210, 175} declares 175
    // under {210}.
    caps.AddSupportedFeatures(*place.GetContext(), {F(kMediaType)}, true);
    caps.SetSupportedValues(place, {V(kPlain), V(6840), V(6845)}, false);
  }
}

std::vector<CXString> Names(std::initializer_list<char16_t const*> names) {
  std::vector<CXString> out;
  for (char16_t const* name : names) out.emplace_back(name);
  return out;
}

}  // namespace

// Follows one helper through three lists in turn. Each step depends on what the step before left
// in the model, so the order of the ApplyNames calls is part of the test.
TEST(CustomTypesInTheModel, NamesBecomeMediaTypesAtTheThreePlaces) {
  DownloadModel model(MediaDevice);
  TestCustomType helper;
  helper.SetCapabilitiesIntegrator(&model.Caps());
  // A value that another source (a named paper) gave media-type stays whatever the lists say.
  ValueId const named = model.Caps().GetValueIdForStringValue(F(kMediaType), CXString(u"Named Paper 40"),
                                                               CXString(u"Named Paper 40"));
  // SetSupportedValues replaces the whole list, so the present values are read first and the named
  // one is added at the end. This gives every place kPlain, 6840, 6845, named.
  for (FeatureIdWithContext const& place : MediaTypePlaces()) {
    std::vector<ValueId> values;
    model.Caps().GetSupportedValues(place, values);
    values.push_back(named);
    model.Caps().SetSupportedValues(place, values, false);
  }
  // A name of the numbered form maps to a fixed value: "Custom Type 3" gives 6842, two above the
  // 6840 of "Custom Type 1". The other name has no such number and gets a value at run time. The
  // new values follow the kept ones, in list order, and the initial 6840 and 6845 go.
  helper.ApplyNames(Names({u"Custom Type 3", u"Heavy Gloss 300"}));
  ValueId const heavy = ValueId(F(kMediaType), CXString(u"Heavy Gloss 300"));
  EXPECT_EQ(Shown(heavy.GetValueEnum()), "Heavy Gloss 300");
  for (FeatureIdWithContext const& place : MediaTypePlaces())
    EXPECT_EQ(model.Values(place), (std::vector<LONG>{kPlain, named.GetValueEnum(), 6842, heavy.GetValueEnum()}));

  // The next list replaces this helper's values, its run-time ones too, and only those.
  helper.ApplyNames(Names({u"Custom Type 1", u"Named Paper 40"}));
  for (FeatureIdWithContext const& place : MediaTypePlaces())
    EXPECT_EQ(model.Values(place), (std::vector<LONG>{kPlain, named.GetValueEnum(), 6840}));
  // An empty list clears 6840 but not the named paper, although the list before contained that
  // name: finding a value already present does not make it the helper's own to remove.
  helper.ApplyNames({});
  for (FeatureIdWithContext const& place : MediaTypePlaces())
    EXPECT_EQ(model.Values(place), (std::vector<LONG>{kPlain, named.GetValueEnum()}));
}

// The same naming by way of the cache: names are packed to bytes, unpacked into the helper, and
// reach the model with the cached update.
TEST(CustomTypesInTheModel, CachedNamesAndRepeatedUnpackingAddNoDuplicates) {
  DownloadModel model(MediaDevice);
  TestCustomType helper;
  helper.SetCapabilitiesIntegrator(&model.Caps());
  ByteBuffer bytes;
  // "Custom Type 2" is written twice on purpose; the expected list has its value 6841 once.
  K47CustomType::WriteCacheBytes(Names({u"Custom Type 2", u"Custom Type 2", u"Recycled"}), bytes);
  ASSERT_TRUE(helper.UnpackCachedDataBytes(bytes));
  // Unpacking the same record again must leave the same result as unpacking it once, with no name
  // doubled.
  ASSERT_TRUE(helper.UnpackCachedDataBytes(bytes));
  helper.UpdateDataModelWithCachedBidiInfo();
  LONG const recycled = ValueId(F(kMediaType), CXString(u"Recycled")).GetValueEnum();
  EXPECT_EQ(model.Values(MediaTypePlaces()[1]), (std::vector<LONG>{kPlain, 6841, recycled}));
  // Four zero bytes: no names; the custom values go.
  ByteBuffer empty(4, 0);
  ASSERT_TRUE(helper.UnpackCachedDataBytes(empty));
  helper.UpdateDataModelWithCachedBidiInfo();
  EXPECT_EQ(model.Values(MediaTypePlaces()[2]), std::vector<LONG>{kPlain});
  // An empty buffer is not the same as a record of no names: four zero bytes are accepted and
  // clear the custom values, while zero bytes of length are refused with false.
  ByteBuffer none;
  EXPECT_FALSE(helper.UnpackCachedDataBytes(none));
}

// ---- Colour modes -------------------------------------------------------------------------------

namespace {

constexpr LONG kRgbImages = 123, kRgbText = 125, kCmykImages = 129, kCmykText = 131, kCorrection = 143,
               kSpotImages = 293, kSpotText = 295, kAutomatic = 6019;

// 21 values: the automatic one, which the helper must leave alone, and 6021 to 6040, from which it
// chooses.
std::vector<ValueId> AllVcds() {
  std::vector<ValueId> values{V(kAutomatic)};
  for (LONG v = 6021; v <= 6040; ++v) values.push_back(V(v));
  return values;
}

// All seven features start with the full list, so whatever a test finds gone was removed by the
// helper.
void ColorDevice(ICapabilitiesIntegrator& caps) {
  std::vector<FeatureId> features;
  for (LONG f : {kRgbImages, kRgbText, kCmykImages, kCmykText, kCorrection, kSpotImages, kSpotText}) {
    features.push_back(F(f));
  }
  caps.AddSupportedFeatures(FeatureIdWithContext(), features, true);
  for (LONG f : {kRgbImages, kRgbText, kCmykImages, kCmykText, kCorrection, kSpotImages, kSpotText})
    caps.SetSupportedValues(Path({f}), AllVcds(), false);
}

}  // namespace

// The last number of each mode is its slot. In the single-colour-space features a slot counts from
// 6020, so slot 2 is 6022 and slot 5 is 6025. The correction feature offers both kinds in one list
// and counts RGB from 6030, making slot 5 there 6035. The spot features take both modes from the
// lower range, and outside the correction feature 6031 to 6040 stay untouched.
TEST(ColorModesInTheModel, CmykSlot2AndRgbSlot5OverTheSevenFeatures) {
  DownloadModel model(ColorDevice);
  TestVcds helper;
  helper.SetCapabilitiesIntegrator(&model.Caps());
  helper.ApplyModes({{CXString(u"Press Proof"), 0, 1, 2}, {CXString(u"Vivid Photo"), 1, 2, 5}});
  struct Expected {
    LONG feature;
    std::vector<LONG> values;
  } const expected[] = {
      {kCorrection, {6022, 6035}},
      {kRgbImages, {6025, 6031, 6032, 6033, 6034, 6035, 6036, 6037, 6038, 6039, 6040}},
      {kRgbText, {6025, 6031, 6032, 6033, 6034, 6035, 6036, 6037, 6038, 6039, 6040}},
      {kCmykImages, {6022, 6031, 6032, 6033, 6034, 6035, 6036, 6037, 6038, 6039, 6040}},
      {kCmykText, {6022, 6031, 6032, 6033, 6034, 6035, 6036, 6037, 6038, 6039, 6040}},
      {kSpotImages, {6022, 6025, 6031, 6032, 6033, 6034, 6035, 6036, 6037, 6038, 6039, 6040}},
      {kSpotText, {6022, 6025, 6031, 6032, 6033, 6034, 6035, 6036, 6037, 6038, 6039, 6040}},
  };
  // The range check leaves out 6019, so a second check confirms that the automatic value is still
  // there and still first.
  for (auto const& e : expected) {
    EXPECT_EQ(model.ValuesWithin(Path({e.feature}), 6021, 6040), e.values) << e.feature;
    EXPECT_EQ(model.Values(Path({e.feature})).front(), kAutomatic) << e.feature;
  }
  EXPECT_EQ(Shown(6022), "Press Proof");
  // One RGB mode names two values, 6035 for the correction feature and 6025 for the others; both
  // must show the same text.
  EXPECT_EQ(Shown(6035), "Vivid Photo");
  EXPECT_EQ(Shown(6025), "Vivid Photo");
}

// With no modes the slots 6021 to 6030 must vanish from a feature of each kind. Only the
// correction feature is also checked up to 6040, because the upper range carries RGB slots there
// and nowhere else.
TEST(ColorModesInTheModel, NoModesRemoveEveryVcdValue) {
  DownloadModel model(ColorDevice);
  TestVcds helper;
  helper.SetCapabilitiesIntegrator(&model.Caps());
  helper.ApplyModes({});
  for (LONG f : {kCorrection, kRgbImages, kCmykImages, kSpotImages})
    EXPECT_EQ(model.ValuesWithin(Path({f}), 6021, 6030), std::vector<LONG>{}) << f;
  EXPECT_EQ(model.ValuesWithin(Path({kCorrection}), 6021, 6040), std::vector<LONG>{});
}

TEST(ColorModesInTheModel, OlderCacheTakesSlotsFromOrderAndUnpackingReplaces) {
  DownloadModel model(ColorDevice);
  TestVcds helper;
  helper.SetCapabilitiesIntegrator(&model.Caps());
  ByteBuffer old;
  // The length 12 is given because the text contains zero bytes; without it the string would end
  // at the first one, after a single byte.
  for (unsigned char b : std::string("\x01\x00\x00\x00" "\x02\x00" "Q\x00" "\x00\x00\x00\x00", 12)) old.push_back(b);
  ASSERT_TRUE(helper.UnpackCachedDataBytes(old));
  // The second unpacking must replace the first. If it added to it, slots taken from the order
  // would give the repeated mode slot 2 and 6022 would appear beside 6021.
  ASSERT_TRUE(helper.UnpackCachedDataBytes(old));
  helper.UpdateDataModelWithCachedBidiInfo();
  EXPECT_EQ(model.ValuesWithin(Path({kCorrection}), 6021, 6040), std::vector<LONG>{6021});
  EXPECT_EQ(Shown(6021), "Q");
}

// Checks the two refusals. The helper's proceed flag stays false, so the answer comes from the
// base class and not from the test override.
TEST(ColorModesInTheModel, ProceedsOnlyForPendraWithTheFirstVcdValue) {
  DownloadModel model(ColorDevice);
  TestVcds helper;
  // Must come before the integrator is set, since its absence is the condition under test.
  EXPECT_FALSE(helper.ProceedWithBidi()) << "no integrator";
  helper.SetCapabilitiesIntegrator(&model.Caps());
  EXPECT_FALSE(helper.ProceedWithBidi()) << "empty product data is no Pendra device";
}

// ---- Colour permission ---------------------------------------------------------------------------

namespace {

constexpr LONG kColorAccess = 55, kBidi = 256, kShowPin = 485, kBlackAndWhiteOnly = 652;
constexpr LONG kBidiOn = 7750, kBidiOff = 7751, kNoPermission = 8600, kHasPermission = 8601, kShowUi = 8602,
               kBwDisabled = 9431, kBwEnabled = 9430;

// The flag is captured by value because the returned function outlives this call. Feature 485 is
// left undeclared on purpose: the helper adds it itself during the cached update.
Capabilities PinDevice(bool blackAndWhite) {
  return [blackAndWhite](ICapabilitiesIntegrator& caps) {
    caps.AddSupportedFeatures(FeatureIdWithContext(), {F(kColorAccess), F(kBidi), F(kBlackAndWhiteOnly)}, true);
    caps.SetSupportedValues(Path({kBidi}), {V(kBidiOn), V(kBidiOff)}, false);
    caps.SetSupportedValues(Path({kBlackAndWhiteOnly}), {V(blackAndWhite ? kBwEnabled : kBwDisabled)}, false);
  };
}

}  // namespace

// Before the device answered, only a valid cache record can show a permission.
TEST(ColorPinInTheModel, FailsClosedUntilAnAnswerOrACacheRecord) {
  // Each row is a cache record and the state of feature 485 it must lead to. Black and white only
  // outranks the cache: a record that grants permission still ends in kNoPermission. Records carry
  // an explicit length because they contain zero bytes.
  struct Case {
    char const* what;
    bool blackAndWhite;
    std::string cache;  // "" : no record
    LONG expected;
  } const cases[] = {
      {"nothing known", false, "", kShowUi},
      {"cached permission", false, std::string("\x01\x00\x00\x00", 4), kHasPermission},
      {"cached refusal", false, std::string("\x00\x00\x00\x00", 4), kNoPermission},
      {"a record too short is no record", false, std::string("\x01\x00\x00", 3), kShowUi},
      {"black and white only, cached permission", true, std::string("\x01\x00\x00\x00", 4), kNoPermission},
      {"black and white only, nothing known", true, "", kNoPermission},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.what);
    // A new model and helper for each row, so that no permission carries over from the row before.
    DownloadModel model(PinDevice(c.blackAndWhite));
    model.SetOption(kBlackAndWhiteOnly, c.blackAndWhite ? kBwEnabled : kBwDisabled);
    TestColorPin helper;
    // The product data is null here; the helper works all the same because TestColorPin overrides
    // ProceedWithBidi to mark itself active.
    helper.InitializeWithDataModel(ThreadedBidi::TERMINATION_MODE_1, CXString(), nullptr, &model.Model(),
                                   &model.Caps());
    if (!c.cache.empty()) {
      ByteBuffer bytes(reinterpret_cast<unsigned char const*>(c.cache.data()), static_cast<DWORD>(c.cache.size()));
      // The result is not checked here, since one row passes a record that is too short; the value
      // of feature 485 below shows whether the record counted.
      helper.UnpackCachedDataBytes(bytes);
    }
    // Runs without a record too: this call declares feature 485 and gives it its closed state.
    helper.UpdateDataModelWithCachedBidiInfo();
    EXPECT_EQ(model.Option(kShowPin), c.expected);
    EXPECT_TRUE(model.Caps().IsFeatureRequired(Path({kShowPin})));
    // All three values stay supported whichever one is current.
    EXPECT_EQ(model.Values(Path({kShowPin})), (std::vector<LONG>{kNoPermission, kHasPermission, kShowUi}));
  }
}

// With bidi communication off nothing downloads; feature 485 follows feature 652 alone.
TEST(ColorPinInTheModel, BidiOffShowsTheDialogStateWithoutDownload) {
  for (bool blackAndWhite : {false, true}) {
    DownloadModel model(PinDevice(blackAndWhite));
    model.SetOption(kBlackAndWhiteOnly, blackAndWhite ? kBwEnabled : kBwDisabled);
    model.SetOption(kBidi, kBidiOff);
    TestColorPin helper;
    helper.InitializeWithDataModel(ThreadedBidi::TERMINATION_MODE_1, CXString(), nullptr, &model.Model(),
                                   &model.Caps());
    helper.UpdateDataModelWithCachedBidiInfo();  // declares feature 485
    // A marker value that neither run expects at the end, so a later change proves that the helper
    // reacted. It is set before registering.
    model.SetOption(kShowPin, kHasPermission);
    helper.RegisterForCurrentSettingsChanges(model.Model());
    model.SetText(441, u"anna");
    EXPECT_EQ(model.Option(kShowPin), kHasPermission) << "no address yet";
    // This supplies the address the helper was waiting for; after it and the access text, the
    // state must leave the marker, for kNoPermission or kShowUi.
    model.SetText(257, u"127.0.0.1");
    model.SetText(kColorAccess, u"1234");
    EXPECT_EQ(model.Option(kShowPin), blackAndWhite ? kNoPermission : kShowUi);
    // The state changed without the worker being woken, which is how the test sees that no
    // download was asked for.
    EXPECT_FALSE(helper.IsWakeSignalled());
  }
}

// A device the helper does not serve (here empty product data): it registers for nothing.
TEST(ColorPinInTheModel, AnotherDeviceRegistersForNothing) {
  DownloadModel model(PinDevice(false));
  // A class of its own instead of TestColorPin, whose override would make the helper active and
  // defeat the test.
  class Inactive : public K47ColorPin {
   public:
    ~Inactive() override { ShutDownThreads(); }
    using K47ColorPin::IsWakeSignalled;
  } helper;
  helper.InitializeWithDataModel(ThreadedBidi::TERMINATION_MODE_5, CXString(u"127.0.0.1"), nullptr, &model.Model(),
                                 &model.Caps());
  helper.RegisterForCurrentSettingsChanges(model.Model());
  // The same three texts as in the test above, here without switching bidi off, so a helper that
  // had registered would have had cause to wake its worker.
  model.SetText(441, u"anna");
  model.SetText(257, u"127.0.0.1");
  model.SetText(kColorAccess, u"1234");
  EXPECT_FALSE(helper.IsWakeSignalled());
}

// ---- Print-with ----------------------------------------------------------------------------------

namespace {

constexpr LONG kJobType = 36, kHardDrive = 270, kConnection = 421, kInstalledOptions = 926, kPrintWithSavedJobs = 636;
constexpr LONG kNormal = 7890, kPrintWithValue = 7901, kInstalled = 7859, kNotInstalled = 7858, kConnected = 8201,
               kConnectedWithData = 8202, kNotConnected = 8200;

// Without hard-disk support the whole installed-options branch is left undeclared, which differs
// from a disk that is supported but not installed.
Capabilities PrintWithDevice(bool hardDriveSupported) {
  return [hardDriveSupported](ICapabilitiesIntegrator& caps) {
    caps.AddSupportedFeatures(FeatureIdWithContext(), {F(kJobType), F(kConnection), F(kPrintWithSavedJobs)}, true);
    caps.SetSupportedValues(Path({kJobType}), {V(kNormal), V(kPrintWithValue)}, false);
    caps.SetSupportedValues(Path({kConnection}), {V(kNotConnected), V(kConnected), V(kConnectedWithData)}, false);
    if (!hardDriveSupported) return;
    caps.AddSupportedFeatures(FeatureIdWithContext(), {F(kInstalledOptions)}, true);
    caps.AddSupportedFeatures(Path({kInstalledOptions}), {F(kHardDrive)}, true);
    caps.SetSupportedValues(Path({kInstalledOptions, kHardDrive}), {V(kNotInstalled), V(kInstalled)}, false);
  };
}

}  // namespace

TEST(PrintWithInTheModel, PrintWithFollowsConnectionAndHardDisk) {
  // One change of the device state and whether print-with must then be among the job types.
  struct Step {
    LONG connection;
    LONG hardDrive;  // 0: not set
    bool offered;
  };
  struct Case {
    char const* what;
    bool hardDriveSupported;
    std::vector<Step> steps;
  } const cases[] = {
      {"both conditions",
       true,
       {{kConnected, kInstalled, true},
        {kConnected, kNotInstalled, false},
        {kNotConnected, kNotInstalled, false},
        {kConnectedWithData, kInstalled, true},
        {kNotConnected, kInstalled, false},
        {kConnected, kInstalled, true}}},
      {"no hard-disk setting: the connection alone", false,
       {{kNotConnected, 0, false}, {kConnectedWithData, 0, true}, {kConnected, 0, true}}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.what);
    // Declared before the model, so it is destroyed after it; the model is populated from a
    // pointer to this source.
    PrintWith printWith;
    DownloadModel model(PrintWithDevice(c.hardDriveSupported), {&printWith});
    // True before any connection is set: it tells that the device can offer print-with at all, not
    // that the job type is available at the moment.
    ASSERT_TRUE(printWith.IsPrintWithOffered());
    // The steps share one model, so each starts from the state the last one left. This shows that
    // the value comes back after it was removed.
    for (Step const& step : c.steps) {
      // Zero skips the hard disk, whose feature is not declared in that case.
      if (step.hardDrive)
        model.Model().GetOptionFeature(Path({kInstalledOptions, kHardDrive})).SetValue(V(step.hardDrive), true, false);
      model.SetOption(kConnection, step.connection);
      std::vector<LONG> types = model.Values(Path({kJobType}));
      // Counting, not just finding, catches a value added twice, as could happen when the
      // connection goes from kConnectedWithData to kConnected with print-with already listed.
      EXPECT_EQ(std::count(types.begin(), types.end(), kPrintWithValue), step.offered ? 1 : 0)
          << step.connection << " " << step.hardDrive;
    }
  }
}

// The device has a connection but lists only the normal job type. Connecting must not add
// print-with, even though no hard-disk setting stands in the way.
TEST(PrintWithInTheModel, NotOfferedWithoutThePrintWithJobType) {
  PrintWith printWith;
  DownloadModel model(
      [](ICapabilitiesIntegrator& caps) {
        caps.AddSupportedFeatures(FeatureIdWithContext(), {F(kJobType), F(kConnection)}, true);
        caps.SetSupportedValues(Path({kJobType}), {V(kNormal)}, false);
        caps.SetSupportedValues(Path({kConnection}), {V(kNotConnected), V(kConnected)}, false);
      },
      {&printWith});
  EXPECT_FALSE(printWith.IsPrintWithOffered());
  model.SetOption(kConnection, kConnected);
  EXPECT_EQ(model.Values(Path({kJobType})), std::vector<LONG>{kNormal});
}

}  // namespace download_tests
