// Copying a named paper into settings: by name alone or attribute by attribute, the coating of
// an uncoated paper, a paper without a size, the list a job's paper came from, and the printer
// tray's scratch collection that never takes the effective size.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Dimension.h"
#include "NamedPaperFixture.h"
#include "NamedPaperServices.h"

namespace {

using namespace named_paper;
using named_paper_fixture::Member;
using named_paper_fixture::Name;
using named_paper_fixture::NamedPaperFixture;
using named_paper_fixture::Utf8;

constexpr LONG kWhite = 6751, kGlossy = 6931, kHighGloss = 6932, kLetter = 6430, kLedger = 6431, kLabels = 6805;

struct NamedPaperCopy : NamedPaperFixture {
  NamedPaperCopy() {
    SupportMedia();
    // The job's media description, its effective collection and the tray's scratch collection.
    std::vector<FeatureId> members;
    for (LONG member : {kMediaKey, kMediaColor, kMediaType, kSidesCoated, kCoating, kMediaFrontCoating,
                        kMediaBackCoating, kMediaSize, kMediaSizeOption, kMediaInfo})
      members.push_back(Feature(member));
    for (FeatureIdWithContext const& root : {FeatureIdWithContext(), PathOf(kPclTrayTempCol)}) {
      Caps().AddSupportedFeatures(root, {Feature(kMedia), Feature(kMediaCol), Feature(kEffectiveCol),
                                         Feature(kUseMediaByName), Feature(kListOrigin), Feature(kPclTrayTempCol)},
                                  true);
      Caps().AddSupportedFeatures(Below(root, {kMediaCol}), members, true);
      Caps().AddSupportedFeatures(Below(root, {kEffectiveCol}), {Feature(kMediaCol)}, true);
      Caps().AddSupportedFeatures(Below(root, {kEffectiveCol, kMediaCol}),
                                  {Feature(kMediaType), Feature(kMediaSizeOption)}, true);
    }
  }
  NamedPaperServices& Services() { return M().GetNamedPaperServices(); }
  LONG OptionAt(FeatureIdWithContext const& path) {
    ValueId value = Value(kUnspecifiedValue);
    return S().GetOptionValue(path, value) == Settings::SETTING_SPECIFIED ? value.GetValueEnum() : 0;
  }
  std::string UseByName(FeatureIdWithContext const& root) {
    bool value = false;
    if (S().GetBooleanValue(Below(root, {kUseMediaByName}), value) != Settings::SETTING_SPECIFIED) return "-";
    return value ? "true" : "false";
  }
};

// Each case stores one paper, presets the job, copies and reads the job back. (Choosing the
// media by name makes the data model's media handler clear the job's description, and changing
// the description clears the job's media name: the copy's own writes are what the rows show.)
TEST_F(NamedPaperCopy, TheCopyRules) {
  FeatureIdWithContext const job;
  FeatureIdWithContext const jobCol = PathOf(kMediaCol);
  constexpr int kNotSet = -1;
  struct Case {
    char const* what;
    bool user;
    std::vector<Member> paper;
    int useByName;  // the paper's own "tlmd-use-media-by-name": kNotSet, 0 or 1
    char const* byName;
    LONG color;    // the job's colour afterwards (0: not specified)
    bool coating;  // whether the paper's high-gloss coating reaches the job, when copied by attribute
    LONG origin;
  } const cases[] = {
      {"a name-only paper goes by its name", true, {}, kNotSet, "true", 0, false, kNamedPaperUser},
      {"by name when the paper says so: its colour is not carried", true, {{{kMediaCol, kMediaColor}, kWhite}}, 1,
       "true", 0, false, kNamedPaperUser},
      {"a name-only paper that says no is copied by attribute", true, {}, 0, "false", 0, false, kNamedPaperUser},
      {"a described printer paper is copied with its colour", false, {{{kMediaCol, kMediaColor}, kWhite}}, kNotSet,
       "false", kWhite, false, kNamedPaperPrinter},
      {"uncoated: the coating value is not carried", true,
       {{{kMediaCol, kSidesCoated}, kUncoated}, {{kMediaCol, kCoating}, kHighGloss}}, kNotSet, "false", 0, false,
       kNamedPaperUser},
      {"one-sided: the coating value is carried", true,
       {{{kMediaCol, kSidesCoated}, kOneSided}, {{kMediaCol, kCoating}, kHighGloss}}, kNotSet, "false", 0, true,
       kNamedPaperUser},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    S().DeleteAllListItems(ListPath(true));
    S().DeleteAllListItems(ListPath(false));
    S().SetIsSpecified(PathOf(kMedia), false);
    S().SetOptionValue(Below(jobCol, {kCoating}), Value(kGlossy));
    StorePaper(c.user, 0, "Paper", c.paper);
    if (c.useByName != kNotSet) S().SetBooleanValue(Below(EntryPath(c.user, 0), {kUseMediaByName}), c.useByName == 1);
    Services().UseInJob(NamedPaperItem(S(), 0, c.user), job);
    bool const byName = c.byName[0] == 't';
    EXPECT_EQ(UseByName(job), c.byName);
    EXPECT_EQ(OptionAt(PathOf(kMedia)), byName ? Name("Paper").GetValueEnum() : 0) << "media";
    EXPECT_EQ(OptionAt(Below(jobCol, {kMediaColor})), c.color) << "media-color";
    if (!byName) {
      EXPECT_EQ(OptionAt(Below(jobCol, {kCoating})) == kHighGloss, c.coating) << "coating";
    }
    EXPECT_EQ(OptionAt(PathOf(kListOrigin)), c.origin) << "origin";
  }
}

// A paper without a size leaves the job's size and marks its size option unspecified.
TEST_F(NamedPaperCopy, APaperWithoutASizeLeavesTheSizeAndUnspecifiesItsOption) {
  FeatureIdWithContext const jobCol = PathOf(kMediaCol);
  Dimension width(Number(2100), Dimension::TenthsOfMMs);
  S().SetDimensionValue(Below(jobCol, {kMediaSize, kXDimension}), width);
  S().SetOptionValue(Below(jobCol, {kMediaSizeOption}), Value(kLetter));
  StorePaper(true, 0, "Sizeless", {{{kMediaCol, kMediaColor}, kWhite}});
  Services().UseInJob(NamedPaperItem(S(), 0, true), FeatureIdWithContext());
  Dimension kept;
  EXPECT_EQ(S().GetDimensionValue(Below(jobCol, {kMediaSize, kXDimension}), kept), Settings::SETTING_SPECIFIED);
  EXPECT_TRUE(kept == width);
  EXPECT_FALSE(S().IsSettingSpecified(Below(jobCol, {kMediaSizeOption})));
}

// The tray's scratch collection takes the effective media type but never the effective size
// option; the job takes both.
TEST_F(NamedPaperCopy, TheTrayScratchCollectionNeverTakesTheEffectiveSize) {
  StorePaper(true, 0, "Labels",
             {{{kMediaCol, kMediaType}, kLabels}, {{kEffectiveCol, kMediaCol, kMediaType}, kLabels},
              {{kEffectiveCol, kMediaCol, kMediaSizeOption}, kLetter}});
  NamedPaperItem const paper(S(), 0, true);
  for (FeatureIdWithContext const& target : {PathOf(kPclTrayTempCol), FeatureIdWithContext()}) {
    S().SetOptionValue(Below(target, {kEffectiveCol, kMediaCol, kMediaSizeOption}), Value(kLedger));
    Services().UseInJob(paper, target);
    bool const tray = !target.IsFeatJob();
    EXPECT_EQ(OptionAt(Below(target, {kEffectiveCol, kMediaCol, kMediaType})), kLabels) << tray;
    EXPECT_EQ(OptionAt(Below(target, {kEffectiveCol, kMediaCol, kMediaSizeOption})), tray ? kLedger : kLetter) << tray;
  }
}

// The editor's round: a paper into the scratch collection and back into a new entry, which gets
// no origin of its own.
TEST_F(NamedPaperCopy, TheScratchCollectionCarriesAPaperBackIntoAnEntry) {
  S().SetOptionValue(PathOf(kActiveNamedPaperList), Value(kNamedPaperUser));
  StorePaper(false, 0, "Printer Paper", {{{kMediaCol, kMediaColor}, kWhite}});
  NamedPaperServices& services = Services();
  services.GetNamedPaperItemList();
  NamedPaperItem const printerPaper(S(), 0, false);
  services.InitializeNewEditNamedPaper(&printerPaper);
  EXPECT_TRUE(S().IsSettingSpecified(PathOf(kNewEditCol)));
  EXPECT_EQ(OptionAt(Below(PathOf(kNewEditCol), {kMediaCol, kMediaColor})), kWhite);
  // The editor names the paper in the collection's name.
  S().SetOptionValue(Below(PathOf(kNewEditCol), {kMediaOrMediaKeyName}), Name("My Copy"));
  services.SaveNewEditNamedPaper(nullptr);
  EXPECT_FALSE(S().IsSettingSpecified(PathOf(kNewEditCol)));
  NamedPaperItemList& list = services.GetNamedPaperItemList();
  ASSERT_EQ(Names(list), "My Copy");
  EXPECT_EQ(OptionAt(Below(list.GetItem(0).GetFeatureIdWithContext(), {kMediaCol, kMediaColor})), kWhite);
  EXPECT_EQ(OptionAt(Below(list.GetItem(0).GetFeatureIdWithContext(), {kListOrigin})), 0);
}

}  // namespace
