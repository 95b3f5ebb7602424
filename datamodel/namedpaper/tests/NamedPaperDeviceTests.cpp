// The named papers and the rest of the model: their capabilities declared once "media" is
// supported, the check of the user papers against the device, the marks of the papers the job,
// its covers and inserts use, and the current list following the active-list setting.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ListOfAttributes.h"
#include "ListOfValuesItemId.h"
#include "NamedPaperFixture.h"
#include "NamedPaperServices.h"
#include "RangeOfInteger.h"

namespace {

using namespace named_paper;
using named_paper_fixture::BelowAll;
using named_paper_fixture::Member;
using named_paper_fixture::Name;
using named_paper_fixture::NamedPaperFixture;
using named_paper_fixture::Utf8;

constexpr LONG kStationery = 6800, kLabels = 6805, kWhite = 6751, kBlue = 6754, kLetter = 6430;
// The covers and inserts of a job, and an insert's placement.
constexpr LONG kCoverFrontFeature = 197, kCoverBackFeature = 198, kInsertSheetFeature = 200, kInsertAfterPage = 189,
               kInsertSheetCount = 190, kCoverOptionFeature = 272, kCoverNoneValue = 7760, kCoverBothDifferentValue = 7764;

/// "media-type" (or the feature recorded) of each paper's records, by name: "A:-/media-type".
std::string Records(NamedPaperItemList const& list) {
  std::string text;
  for (std::size_t i = 0; i < list.GetSize(); ++i) {
    NamedPaperItem const& item = list.GetItem(i);
    auto names = [](std::vector<FeatureId> const* features) {
      std::string joined;
      if (features)
        for (FeatureId const& feature : *features) joined += (joined.empty() ? "" : "+") + std::to_string(feature.GetFeatureEnum());
      return joined.empty() ? std::string("-") : joined;
    };
    text += (i ? " " : "") + Utf8(NamedPaperKeyword(item.GetName())) + ":" + names(item.GetUnsupportedFeatures()) + "/" +
            names(item.GetFeaturesWithUnsupportedValues());
  }
  return text;
}

/// The papers marked as used in the job, as name#entry.
std::string Used(NamedPaperItemList const& list) {
  std::string text;
  for (std::size_t i = 0; i < list.GetSize(); ++i) {
    NamedPaperItem const& item = list.GetItem(i);
    if (!item.IsUsedInJob()) continue;
    text += (text.empty() ? "" : ",") + Utf8(NamedPaperKeyword(item.GetName())) + "#" +
            std::to_string(ItemIndexOf(item.GetFeatureIdWithContext()));
  }
  return text;
}

struct NamedPaperDevice : NamedPaperFixture {
  void ActivateUserList() { S().SetOptionValue(PathOf(kActiveNamedPaperList), Value(kNamedPaperUser)); }
  bool Supported(FeatureIdWithContext const& path) { return M().IsFeatureSupported(path, true); }
  std::vector<LONG> ValuesOf(FeatureIdWithContext const& path) {
    std::vector<ValueId> values;
    Caps().GetSupportedValues(path, values);
    std::vector<LONG> enums;
    for (ValueId const& value : values) enums.push_back(value.GetValueEnum());
    return enums;
  }
  /// The device's media description offers `members`.
  void DeviceOffers(std::vector<LONG> const& members) {
    std::vector<FeatureId> ids;
    for (LONG member : members) ids.push_back(Feature(member));
    Caps().AddSupportedFeatures(PathOf(kMediaCol), ids, true);
  }
};

// Nothing is declared while "media" is unsupported; the change that supports it declares all of
// the papers' features once, and a later change declares nothing again.
TEST_F(NamedPaperDevice, TheCapabilitiesAreDeclaredOnceWhenMediaBecomesSupported) {
  NamedPaperServices& services = M().GetNamedPaperServices();
  FeatureIdWithContext const userColor = Below(EntryPath(true, 3), {kMediaCol, kMediaColor});
  EXPECT_FALSE(Supported(userColor));
  EXPECT_TRUE(ValuesOf(PathOf(kActiveNamedPaperList)).empty());

  SupportMedia();
  M().NotifyObservers();
  struct Declared {
    char const* what;
    FeatureIdWithContext path;
  } const supported[] = {
      {"a: the user's papers at the job", PathOf(kUserPaperCol)},
      {"c: a printer paper's description", Below(EntryPath(false, 0), {kMediaCol})},
      {"e: a user paper's colour", userColor},
      {"e: the scratch paper's weight option", Below(PathOf(kNewEditCol), {kMediaCol, kWeightOption})},
      {"f: a printer paper's width", Below(EntryPath(false, 2), {kMediaCol, kMediaSize, kXDimension})},
      {"g: the scratch paper's use by name", Below(PathOf(kNewEditCol), {kUseMediaByName})},
      {"i: a user paper's effective size option", Below(EntryPath(true, 0), {kEffectiveCol, kMediaCol, kMediaSizeOption})},
      {"j: the scratch paper's effective height",
       Below(PathOf(kNewEditCol), {kEffectiveCol, kMediaCol, kMediaSize, kYDimension})},
  };
  for (Declared const& d : supported) EXPECT_TRUE(Supported(d.path)) << d.what;
  EXPECT_EQ(ValuesOf(PathOf(kActiveNamedPaperList)), (std::vector<LONG>{kNamedPaperPrinter, kNamedPaperUser}));
  EXPECT_EQ(ValuesOf(Below(ListPath(false), {kMediaCol, kMediaRecycled})),
            (std::vector<LONG>{kRecycledStandard, kRecycledNone}));
  std::vector<LONG> const userTypes = ValuesOf(Below(ListPath(true), {kEffectiveCol, kMediaCol, kMediaType}));
  EXPECT_EQ(userTypes.size(), 15u);
  EXPECT_NE(std::find(userTypes.begin(), userTypes.end(), kLabels), userTypes.end());
  std::vector<RangeOfInteger> ranges;
  ASSERT_TRUE(Caps().GetListOfRanges(Below(ListPath(true), {kMediaCol, kMediaOrderCount}), ranges));
  ASSERT_EQ(ranges.size(), 1u);
  EXPECT_EQ(ranges[0].GetLowerBound(), 1);
  EXPECT_EQ(ranges[0].GetUpperBound(), 254);
  EXPECT_FALSE(Caps().GetListOfRanges(Below(ListPath(false), {kMediaCol, kMediaOrderCount}), ranges))
      << "only the user's and the scratch paper's order counts are ranged";

  // Declared once: what a later capability change finds removed stays removed.
  Caps().RemoveSupportedValues(PathOf(kActiveNamedPaperList), {Value(kNamedPaperUser)});
  Caps().AddSupportedFeature(FeatureIdWithContext(), Feature(kMediaSizeUnits), true);
  M().NotifyObservers();
  EXPECT_EQ(ValuesOf(PathOf(kActiveNamedPaperList)), (std::vector<LONG>{kNamedPaperPrinter}));
  (void)services;
}

// Each case is a device and one user paper; the records are "unsupported/unsupported values" as
// feature numbers (175 media-type, 174 media-color, 179 media-weight-metric).
TEST_F(NamedPaperDevice, TheUserPapersAreCheckedAgainstTheDevice) {
  SupportMedia();
  ActivateUserList();
  DeviceOffers({kMediaType, kMediaColor, kMediaWeightMetric});
  Caps().SetSupportedValues(Below(PathOf(kMediaCol), {kMediaType}), {Value(kStationery)}, false);
  Caps().SetSupportedValues(Below(PathOf(kMediaCol), {kMediaColor}), {Value(kWhite), Value(kBlue)}, false);
  Caps().SetListOfRanges(Below(PathOf(kMediaCol), {kMediaWeightMetric}), {RangeOfInteger(60, 80), RangeOfInteger(100, 200)},
                         false);
  LONG const sunset = ValueId::GetValueIdForStringValue(Feature(kMediaColor), CXString(u"sunset")).GetValueEnum();
  StorePaper(true, 0, "a-labels", {{{kEffectiveCol, kMediaCol, kMediaType}, kLabels}});
  StorePaper(true, 1, "b-stationery", {{{kEffectiveCol, kMediaCol, kMediaType}, kStationery}, {{kMediaCol, kMediaColor}, kBlue}});
  StorePaper(true, 2, "c-sunset", {{{kMediaCol, kMediaColor}, sunset}});
  StorePaper(true, 3, "d-90g");
  S().SetIntegerValue(Below(EntryPath(true, 3), {kMediaCol, kMediaWeightMetric}), 90);
  StorePaper(true, 4, "e-80g");
  S().SetIntegerValue(Below(EntryPath(true, 4), {kMediaCol, kMediaWeightMetric}), 80);
  StorePaper(true, 5, "f-holes", {{{kMediaCol, kMediaHoleCount}, 6921}});
  NamedPaperServices& services = M().GetNamedPaperServices();
  // The device offers no hole count: the feature, not its value, is unsupported.
  EXPECT_EQ(Records(services.GetNamedPaperItemList()),
            "a-labels:-/175 b-stationery:-/- c-sunset:-/174 d-90g:-/179 e-80g:-/- f-holes:178/-");

  // A device that accepts colours of the user's own makes the run-time colour usable; one that
  // lacks the media type and the weight records the features themselves.
  Caps().SetUserDefinableFeatures(PathOf(kMediaCol), {Feature(kMediaColor)}, true);
  Caps().RemoveSupportedFeature(Below(PathOf(kMediaCol), {kMediaType}));
  Caps().RemoveSupportedFeature(Below(PathOf(kMediaCol), {kMediaWeightMetric}));
  services.ReinitializeFromSettings();
  EXPECT_EQ(Records(services.GetNamedPaperItemList()),
            "a-labels:175/- b-stationery:175/- c-sunset:-/- d-90g:179/- e-80g:179/- f-holes:178/-");
}

// Each case names a paper in collections that use it (the job's root, a cover or an insert); a
// paper of that name in the list it came from is marked when its attributes match that collection.
TEST_F(NamedPaperDevice, ThePapersTheJobUsesAreMarked) {
  SupportMedia();
  ActivateUserList();
  // The device offers both covers and inserts, each choosing its paper by name.
  FeatureIdWithContext const root;
  FeatureIdWithContext const front = PathOf(kCoverFrontFeature), back = PathOf(kCoverBackFeature);
  FeatureIdWithContext const scratch = PathOf(kNewEditCol);
  FeatureIdWithContext insert = PathOf(kInsertSheetFeature);
  insert.PushListOfValuesItemId(ListOfValuesItemId(0));
  Caps().AddSupportedFeatures(root, {Feature(kCoverFrontFeature), Feature(kCoverBackFeature), Feature(kInsertSheetFeature)},
                              true);
  for (FeatureIdWithContext const& collection : {front, back, insert})
    Caps().AddSupportedFeatures(collection, {Feature(kMedia), Feature(kMediaCol), Feature(kEffectiveCol)}, true);
  // The user asks for a front and a back cover of their own.
  Caps().AddSupportedFeature(root, Feature(kCoverOptionFeature), true);
  Caps().SetSupportedValues(PathOf(kCoverOptionFeature), {Value(kCoverNoneValue), Value(kCoverBothDifferentValue)}, true);
  M().NotifyObservers();
  S().SetOptionValue(PathOf(kCoverOptionFeature), Value(kCoverBothDifferentValue));
  M().NotifyObservers();
  // An insert is stored with the page it follows and its sheet count.
  S().SetIntegerValue(Below(insert, {kInsertAfterPage}), 1);
  S().SetIntegerValue(Below(insert, {kInsertSheetCount}), 1);
  // Two papers "Same" that match, one "Same" of another colour, a paper whose effective size is
  // unspecified, and tab stock with counts 5, 3 and none.
  StorePaper(true, 0, "Same", {{{kMediaCol, kMediaColor}, kWhite}});
  StorePaper(true, 1, "Same", {{{kMediaCol, kMediaColor}, kWhite}});
  StorePaper(true, 2, "Same", {{{kMediaCol, kMediaColor}, kBlue}});
  StorePaper(true, 3, "Loose", {{{kEffectiveCol, kMediaCol, kMediaSizeOption}, kUnspecifiedValue}});
  for (std::uint32_t i = 4; i < 7; ++i)
    StorePaper(true, i, "Tabs",
               {{{kEffectiveCol, kMediaCol, kMediaType}, kPreCutTabs}, {{kMediaCol, kMediaType}, kPreCutTabs},
                {{kEffectiveCol, kMediaCol, kMediaSizeOption}, kLetter}});
  S().SetIntegerValue(Below(EntryPath(true, 4), {kMediaCol, kMediaOrderCount}), 5);
  S().SetIntegerValue(Below(EntryPath(true, 5), {kMediaCol, kMediaOrderCount}), 3);
  std::vector<Member> const kTabUse = {{{kEffectiveCol, kMediaCol, kMediaType}, kPreCutTabs},
                                       {{kMediaCol, kMediaType}, kPreCutTabs},
                                       {{kEffectiveCol, kMediaCol, kMediaSizeOption}, kLetter}};
  std::vector<Member> const kSized = {{{kEffectiveCol, kMediaCol, kMediaSizeOption}, kLetter}};
  struct Use {
    FeatureIdWithContext context;
    std::string name;
    std::vector<Member> attributes;
  };
  struct Case {
    char const* what;
    std::vector<Use> uses;
    char const* used;
  } const cases[] = {
      {"two papers of one name both match", {{root, "Same", {{{kMediaCol, kMediaColor}, kWhite}}}}, "Same#0,Same#1"},
      {"a front cover with its own size does not take a paper without one", {{front, "Loose", kSized}}, ""},
      {"an insert with its own size does not either", {{insert, "Loose", kSized}}, ""},
      {"the job's root does", {{root, "Loose", kSized}}, "Loose#3"},
      {"a front cover's tab stock by its order count (5)", {{front, "Tabs", kTabUse}}, "Tabs#4"},
      {"an insert's tab stock by its order count (5)", {{insert, "Tabs", kTabUse}}, "Tabs#4"},
      {"the editor's scratch collection", {{scratch, "Tabs", kTabUse}}, "Tabs#4"},
      {"a back cover of one colour", {{back, "Same", {{{kMediaCol, kMediaColor}, kBlue}}}}, "Same#2"},
      {"a cover, an insert and the job's root at once",
       {{back, "Same", {{{kMediaCol, kMediaColor}, kBlue}}}, {insert, "Tabs", kTabUse}, {root, "Loose", {}}},
       "Loose#3,Same#2,Tabs#4"},
      {"a paper of the printer's list is not one of the user's", {{front, "Same", {}}}, ""},
  };
  NamedPaperServices& services = M().GetNamedPaperServices();
  services.GetNamedPaperItemList();
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    for (FeatureIdWithContext const& context : {root, front, back, insert, scratch}) {
      S().SetIsSpecified(Below(context, {kMediaOrMediaKeyName}), false);
      S().SetAttributeValue(Below(context, {kMediaCol}), std::make_unique<ListOfAttributes>());
      S().SetAttributeValue(Below(context, {kEffectiveCol}), std::make_unique<ListOfAttributes>());
    }
    bool const printer = std::string(c.what).find("printer") != std::string::npos;
    for (Use const& use : c.uses) {
      for (Member const& attribute : use.attributes)
        S().SetOptionValue(BelowAll(use.context, attribute.path), Value(attribute.value));
      if (use.name == "Tabs") S().SetIntegerValue(Below(use.context, {kMediaCol, kMediaOrderCount}), 5);
    }
    // The model's media handler clears a collection's paper name when its attributes change: the
    // names come after those changes are delivered, as choosing a paper sets them.
    M().NotifyObservers();
    for (Use const& use : c.uses) {
      S().SetOptionValue(Below(use.context, {kMediaOrMediaKeyName}), Name(use.name));
      S().SetOptionValue(Below(use.context, {kListOrigin}), Value(printer ? kNamedPaperPrinter : kNamedPaperUser));
    }
    services.ReinitializeFromSettings();
    EXPECT_EQ(Used(services.GetNamedPaperItemList()), c.used);
  }
}

// Changing the active list makes the user's list current at once, checked and marked.
TEST_F(NamedPaperDevice, SwitchingTheActiveListRebuildsWithCheckAndMarks) {
  SupportMedia();
  DeviceOffers({kMediaType});
  Caps().SetSupportedValues(Below(PathOf(kMediaCol), {kMediaType}), {Value(kStationery)}, false);
  StorePaper(false, 0, "Printer Paper");
  StorePaper(true, 0, "Mine", {{{kEffectiveCol, kMediaCol, kMediaType}, kLabels}, {{kMediaCol, kMediaType}, kLabels}});
  S().SetOptionValue(PathOf(kMediaOrMediaKeyName), Name("Mine"));
  S().SetOptionValue(PathOf(kListOrigin), Value(kNamedPaperUser));
  S().SetOptionValue(Below(PathOf(kEffectiveCol), {kMediaCol, kMediaType}), Value(kLabels));
  S().SetOptionValue(Below(PathOf(kMediaCol), {kMediaType}), Value(kLabels));
  NamedPaperServices& services = M().GetNamedPaperServices();
  EXPECT_EQ(Names(services.GetNamedPaperItemList()), "Printer Paper");
  EXPECT_FALSE(services.IsActiveListUser());
  ActivateUserList();
  M().NotifyObservers();
  EXPECT_TRUE(services.IsActiveListUser());
  NamedPaperItemList& list = services.GetNamedPaperItemList();
  EXPECT_EQ(Names(list), "Mine");
  EXPECT_EQ(Records(list), "Mine:-/175");  // the effective type (labels) is not the device's
  EXPECT_EQ(Used(list), "Mine#0");
}

// Looking up a user paper builds the user's list beside the current one; the current list stays
// the one the setting names, as a model built from saved state holds it (no change is announced).
TEST_F(NamedPaperDevice, FindingAUserPaperKeepsTheActiveListCurrent) {
  for (bool user : {false, true}) {
    SCOPED_TRACE(user ? "user list active" : "printer list active");
    ManagerFixture model;
    std::vector<DataSource*> none;
    model.manager->PopulateFromSourceData(none, true);
    Settings& settings = model.manager->GetCurrentSettingsRef();
    settings.SetOptionValue(Below(EntryPath(false, 0), {kMediaCol, kMediaKey}), Name("Printer Paper"));
    settings.SetOptionValue(Below(EntryPath(true, 0), {kMediaCol, kMediaKey}), Name("Mine"));
    if (user) settings.SetOptionValue(PathOf(kActiveNamedPaperList), Value(kNamedPaperUser));
    model.manager->NotifyObservers();
    NamedPaperServices& services = model.manager->GetNamedPaperServices();
    EXPECT_NE(services.FindUserDefinedPaper(Name("Mine")), nullptr);
    EXPECT_EQ(Names(services.GetNamedPaperItemList()), user ? "Mine" : "Printer Paper");
    EXPECT_EQ(services.IsActiveListUser(), user);
  }
}

}  // namespace
