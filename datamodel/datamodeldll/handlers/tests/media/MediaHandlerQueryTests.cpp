// The media handler's queries in a data model built by the data-model manager: what it forwards
// to the application feature services (and answers without them), the supported page sizes, the
// custom size checked and set onto the device's range, sizes in range upright or turned, custom
// size names, and the output size reset to the application's.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "MediaModel.h"
#include "ApplicationFeatureServices.h"
#include "DimensionFeatureRef.h"
#include "ExceptionClasses.h"
#include "FeatureRef.h"
#include "ICapabilitiesIntegrator.h"
#include "MediaHandler.h"
#include "Number.h"
#include "OptionFeatureRef.h"
#include "ConstraintEngineMkII.h"
#include "PageSizeDictionary.h"
#include "SourceDataIntegratorInterfaces.h"
#include "TempRoot.h"

namespace {
using namespace media_tests;
}  // namespace

// Splits the handler's calls into two groups for a model built without the application feature
// services. The first group must return a fixed fallback, and the second must throw
// ExceptionAccessPriorToInitialization. A new forwarded query belongs in one group or the other,
// depending on whether it has an answer to give without the services.
TEST(MediaHandlerQueries, WithoutApplicationServicesFallbacksAnswerAndRequiredOnesRaise) {
  MediaModel model(Device(), false);
  model.Populate();
  MediaHandler& media = model.Media();
  EXPECT_EQ(media.GetTrayMediaType(V(7000)), static_cast<tagValueEnum>(kUnspecified));
  EXPECT_EQ(media.GetTrayEnum(3), static_cast<tagValueEnum>(kUnspecified));
  EXPECT_FALSE(media.IsTrayMediaType(V(7000)));
  EXPECT_FALSE(media.IsTrayMappingEnabled());
  EXPECT_EQ(std::u16string(static_cast<LPCWSTR>(media.GetMappingDriverEmulation())), u"");
  EXPECT_EQ(std::u16string(static_cast<LPCWSTR>(media.GetMappingEntriesDebug(2))), u"No mapping debug entries");
  // Two records go in and two must remain, so without the services the call may neither empty the
  // caller's vector nor add to it.
  std::vector<_tag_InputBinRec> trays(2);
  media.GetMappedTrays(trays);
  EXPECT_EQ(trays.size(), 2U);
  CXString text;
  EXPECT_FALSE(media.PersistMappedTrayInformation(text));
  EXPECT_FALSE(media.PersistMappedTrayInformation(text, trays));
  // These four calls have no expectations because returning normally is the check: an exception
  // from any of them would end the test here, before the table below runs.
  media.ClearCaches();
  media.ClearPageSizeData();
  media.ClearResolutionMapping();
  media.ClearTrayMappings();

  Dimension d1, d2, d3, d4;
  CXString name;
  // Each row wraps one call in a closure, so that a throwing call can be tested in a loop. The
  // closures capture by reference, so the dimensions and the name declared above must outlive the
  // loop. Overloads get a row each but share a label, so a failure trace for "GetPageSizes" does
  // not tell which of its four rows failed.
  std::vector<std::pair<char const*, std::function<void()>>> const required{
      {"GetTrayName", [&] { media.GetTrayName(V(7000), true); }},
      {"GetTrayName", [&] { media.GetTrayName(3u); }},
      {"AnyExist", [&] { media.AnyExist(In(8.5), In(11)); }},
      {"Exists", [&] { media.Exists(V(kLetter)); }},
      {"GetPageSizes", [&] { media.GetPageSizes(In(8.5), In(11), true, true); }},
      {"GetPageSizes", [&] { media.GetPageSizes(PSTE_ENVELOPE); }},
      {"GetPageSizes", [&] { media.GetPageSizes(1); }},
      {"GetPageSizes", [&] { media.GetPageSizes(CXString(u"Letter")); }},
      {"GetPageSize", [&] { media.GetPageSize(V(kLetter)); }},
      {"GetBestMatchPageSize", [&] { media.GetBestMatchPageSize(In(8.5), In(11), V(6801), false, nullptr); }},
      {"IsTraySupported", [&] { media.IsTraySupported(V(7000)); }},
      {"IsTraySupported", [&] { media.IsTraySupported(3u); }},
      {"GetMsTrayId", [&] { media.GetMsTrayId(V(7000), true); }},
      {"GetTrayValueId", [&] { media.GetTrayValueId(3u); }},
      {"GetDefaultMargins", [&] { media.GetDefaultMargins(d1, d2, d3, d4); }},
      {"SetDefaultMargins", [&] { media.SetDefaultMargins(d1, d2, d3, d4); }},
      {"AddNewMsForm", [&] { media.AddNewMsForm(In(4), In(6), V(7492), false, 0, name); }},
      {"SetMsTrayId", [&] { media.SetMsTrayId(V(7000), 3u, CXString()); }},
      {"DoesCustomSizeNameAlreadyExist", [&] { media.DoesCustomSizeNameAlreadyExist(CXString(u"Card")); }},
      {"DefaultCustomSizeUnitsChanged", [&] { media.DefaultCustomSizeUnitsChanged(V(7491)); }},
      {"IsMediaSizeInRange", [&] { media.IsMediaSizeInRange(V(kLetter)); }},
  };
  for (auto const& [operation, call] : required) {
    SCOPED_TRACE(operation);
    try {
      call();
      // Reached only when the call returned normally. The failure is non-fatal, so the remaining
      // rows still run; an exception of an unrelated type is not caught here and ends the whole
      // test.
      ADD_FAILURE() << "no exception";
    } catch (ExceptionAccessPriorToInitialization const& e) {
      // Checking the text as well as the type shows that the exception is about the missing
      // services and not about some other uninitialized part.
      std::u16string const message(static_cast<LPCWSTR>(e.GetExceptionMesage()));
      EXPECT_NE(message.find(u"application feature services"), std::u16string::npos);
    }
  }
  // The capabilities' page sizes need the sizes too.
  std::vector<PageSize> sizes;
  EXPECT_THROW(model.Model().GetCapabilitiesIntegrator().GetSupportedPageSizes(Path({kMediaCol, kSizeOption}), sizes),
               TalmoException);
}

TEST(MediaHandlerQueries, ForwardedQueriesAndTheSupportedPageSizes) {
  MediaModel model(Device{.sizes = {kA4, kLetter, kMixed}});
  model.Populate();
  MediaHandler& media = model.Media();
  EXPECT_EQ(media.GetPageSize(V(kLetter)).GetValueId().GetValueEnum(), kLetter);
  EXPECT_TRUE(media.Exists(V(kA4)));
  // The same text comes back with the services present, so this answer cannot be used to tell
  // whether they exist.
  EXPECT_EQ(std::u16string(static_cast<LPCWSTR>(media.GetMappingEntriesDebug(1))), u"No mapping debug entries");
  std::vector<PageSize> sizes;
  model.Model().GetCapabilitiesIntegrator().GetSupportedPageSizes(Path({kMediaCol, kSizeOption}), sizes);
  std::vector<LONG> values;
  for (PageSize const& size : sizes) values.push_back(size.GetValueId().GetValueEnum());
  // The comparison covers order as well as content: the result follows the device's list, and the
  // unknown third size stays in as a second letter instead of being dropped, so duplicates are
  // possible.
  EXPECT_EQ(values, (std::vector<LONG>{kA4, kLetter, kLetter}));  // an unknown size reads as "na-letter"
  // Fatal, unlike the check before it, because the lines below index into the vector.
  ASSERT_EQ(sizes.size(), 3U);
  EXPECT_NEAR(Inches(sizes[1].GetWidth()), 8.5, 1e-6);
  EXPECT_NEAR(Inches(sizes[1].GetLength()), 11, 1e-6);
  // With the sizes' own sides the best match is the size itself.
  EXPECT_EQ(media.GetBestMatchPageSize(sizes[0].GetWidth(), sizes[0].GetLength(), V(6801), false, nullptr)
                .GetValueId()
                .GetValueEnum(),
            kA4);
}

TEST(MediaHandlerQueries, CustomSizeIsCheckedAndSetOntoTheRange) {
  // Each row gives a device range, the sides entered, the verdict and the sides afterwards. A side
  // 0.04 outside a bound is moved onto it (2.96 becomes 3), while one 0.1 outside fails. In the
  // last row 5.04 x 5.97 fits only turned: the width is held to the y maximum, giving 5, and the
  // length to the x minimum, giving 6.
  struct Case {
    char const* name;
    Device device;
    double width, length;
    bool valid;
    // For a rejected size these equal the input, since a failed check must leave both sides as
    // entered.
    double expectedWidth, expectedLength;
  } const cases[] = {
      {"inside", {}, 4, 8, true, 4, 8},
      {"just under the x minimum is set onto it", {}, 2.96, 8, true, 3, 8},
      {"just over the y maximum is set onto it", {}, 4, 18.04, true, 4, 18},
      {"the bounds themselves", {}, 3, 18, true, 3, 18},
      {"a tenth under the x minimum fails", {}, 2.9, 8, false, 2.9, 8},
      {"too long", {}, 4, 19, false, 4, 19},
      {"fits turned", {.xmin = 3, .xmax = 12, .ymin = 2, .ymax = 18}, 2.9, 6, true, 2.9, 6},
      {"turned and set onto the crossed bounds", {.xmin = 6, .xmax = 12, .ymin = 2, .ymax = 5}, 5.04, 5.97, true, 5, 6},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    // A new model for each row keeps one row's range and custom size from reaching the next.
    MediaModel model(c.device);
    model.Populate();
    model.SetCustomSize(c.width, c.length);
    EXPECT_EQ(model.Media().IsCustomSizeValid(), c.valid);
    // The sides are read after the validity check, so they show what the settings hold once it has
    // run.
    EXPECT_NEAR(model.CustomSide(kWidth), c.expectedWidth, 1e-6);
    EXPECT_NEAR(model.CustomSide(kLength), c.expectedLength, 1e-6);
  }
}

TEST(MediaHandlerQueries, SizesInRangeUprightTurnedOrAsSupportedEnvelopes) {
  // This model is never populated; it only lends its dictionary, from which the first envelope's
  // value and length are copied to build the rows below.
  MediaModel probe(Device{});
  PageSizeDictionary& dictionary = probe.Application().GetPageSizeDictionary();
  PageSizeDictionaryEntry const* envelope = dictionary.GetPageSizeEntryRefs(PSTE_ENVELOPE).front();
  LONG const envelopeValue = envelope->GetValueEnum();
  double const envelopeLength = Inches(envelope->GetLength());
  // Letter is 8.5 x 11. With x 10 to 12 and y 8 to 9 it fits only turned, 11 along x and 8.5 along
  // y. With x from 9 and y from 12 it fails both ways, as 8.5 is under either minimum. The
  // envelope rows set the y maximum one inch below the envelope's length and differ only in the
  // device's size list, so that list decides the result.
  struct Case {
    char const* name;
    Device device;
    LONG value;
    bool inRange;
  } const cases[] = {
      {"unspecified without a range", {.xmin = 20, .xmax = 30, .ymin = 20, .ymax = 30}, kUnspecified, true},
      {"mixed sizes without a range", {.xmin = 20, .xmax = 30, .ymin = 20, .ymax = 30}, kMixed, true},
      {"letter upright", {}, kLetter, true},
      {"letter only turned", {.xmin = 10, .xmax = 12, .ymin = 8, .ymax = 9}, kLetter, true},
      {"letter too small", {.xmin = 9, .xmax = 12, .ymin = 12, .ymax = 18}, kLetter, false},
      {"a supported envelope beyond the range", {.xmin = 1, .xmax = 2, .ymin = 1, .ymax = envelopeLength - 1, .sizes = {envelopeValue}},
       envelopeValue, true},
      {"an unsupported envelope beyond the range", {.xmin = 1, .xmax = 2, .ymin = 1, .ymax = envelopeLength - 1}, envelopeValue,
       false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    MediaModel model(c.device);
    model.Populate();
    EXPECT_EQ(model.Media().IsMediaSizeInRange(V(c.value)), c.inRange);
  }
}

TEST(MediaHandlerQueries, ACustomSizeFlaggedForDeletionDoesNotHoldItsName) {
  MediaModel model(Device{});
  model.Populate();
  PageSizeDictionary& dictionary = model.Application().GetPageSizeDictionary();
  // Fatal on failure, because the entry lookup further down depends on this size being stored.
  ASSERT_TRUE(dictionary.AddCustomSize(CXString(u"Card"), In(3.5), In(5), VE_DRV_UNITS_INCHES_7492, 0));
  EXPECT_TRUE(model.Media().DoesCustomSizeNameAlreadyExist(CXString(u"Card")));
  EXPECT_FALSE(model.Media().DoesCustomSizeNameAlreadyExist(CXString(u"Other")));
  ValueId const card(FeatureId(FE_TLMD_MEDIA_SIZE_OPTION), PageSizeDictionary::CreateCustomSizeValueString(CXString(u"Card")));
  PageSizeDictionaryEntry const& stored = dictionary.GetPageSizeEntryRef(card);
  // The stored entry is reached through a const reference, so the flag is set on a copy, which
  // then replaces the original. The reference is not used again after the replacement.
  PageSizeDictionaryEntry flagged(stored);
  flagged.SetFlagForDeletion(true);
  dictionary.ReplaceEntry(stored, flagged);
  // The flag is the only difference from the entry that held the name above, so a flagged size
  // frees its name while its entry is still in the dictionary.
  EXPECT_FALSE(model.Media().DoesCustomSizeNameAlreadyExist(CXString(u"Card")));
}

TEST(MediaHandlerQueries, OutputSizeResetToTheApplicationsSize) {
  MediaModel model(Device{});
  // Before the settings phase nothing changes (and nothing is read).
  model.Media().ResetOutputSizeToMatchApplicationSize();
  model.Populate();
  DataModelManager& m = model.Model();
  // The two sizes start out different, and the honor option starts at 9685, so that both effects
  // of the reset show: the effective size takes the application's A4 and the option moves to 9686.
  m.GetOptionFeature(Path({kApplicationCol, kMediaCol, kSizeOption})).SetValue(V(kA4), true, false);
  m.GetOptionFeature(Path({kEffectiveCol, kMediaCol, kSizeOption})).SetValue(V(kLetter), true, false);
  m.GetOptionFeature(Path({kHonor})).SetValue(V(9685), true, false);
  model.Media().ResetOutputSizeToMatchApplicationSize();
  EXPECT_EQ(m.GetOptionFeature(Path({kEffectiveCol, kMediaCol, kSizeOption})).GetValue().GetValueEnum(), kA4);
  EXPECT_EQ(m.GetOptionFeature(Path({kHonor})).GetValue().GetValueEnum(), 9686);
}

// Without application services the default size has no dictionary to come from, but the media
// collections' constraints still reach the engine.
TEST(MediaHandlerQueries, WithoutApplicationServicesTheConstraintsStillReachTheEngine) {
  // The model with services supplies the expected count, so the test need not change when
  // definitions are added.
  MediaModel with(Device{});
  with.Populate();
  MediaModel without(Device(), false);
  without.Populate();
  std::size_t const definitions = with.Model().GetConstraintEngineMkII()->GetDefinitionCount();
  // A lower bound keeps the comparison below from passing merely because both engines are empty.
  EXPECT_GE(definitions, 7u);
  EXPECT_EQ(without.Model().GetConstraintEngineMkII()->GetDefinitionCount(), definitions);
}
