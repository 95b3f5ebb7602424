// SettingsIntersecter: what differs from the source or is missing from it loses its specified
// state and is reported; equal settings, list items, required features inside a collection and
// lists that are not managed parents keep theirs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ListOfAttributes.h"
#include "ListValue.h"
#include "SettingsIntersecter.h"
#include "TranslatorModel.h"

namespace {

using namespace translator_model;

constexpr LONG kCopies = 43;       // integer
constexpr LONG kPageRanges = 60;   // list of ranges
constexpr LONG kMediaCol = 210;    // collection, managed parent
constexpr LONG kMediaType = 175;   // option
constexpr LONG kStationery = 6800;
constexpr LONG kStationery2 = 6862;
constexpr LONG kMediaColor = 174;  // option
constexpr LONG kNoColor = 6750;
constexpr LONG kOrderCount = 176;  // integer
constexpr LONG kCoverContext = 528;  // CPSS context parent
constexpr LONG kCoverText = 364;     // string

ListValue* ListAt(Settings& settings, SettingIdWithContext const& path) {
  if (path.IsFeatJob()) return settings.GetRootList();
  bool unspecified = false;
  AttributeValue* value = settings.FindValue(*settings.GetRootList(), path, unspecified);
  return value && value->IsList() ? &value->GetListValue() : nullptr;
}

/// Intersects the list at `path` of `model` with `source` (may be null) through the filter the
/// settings would use.
void Intersect(Model& model, SettingIdWithContext const& path, ListValue const* source,
               IncludeOrExcludeContextsEnum contexts = IOECONTEXT_INCLUSIVE) {
  ListValue* destination = ListAt(model.settings, path);
  ASSERT_NE(destination, nullptr);
  SettingsIntersecter intersecter(model.Filter(FPE_ALL_FEATURES, contexts), model.policies, model.settings, path,
                                  false, *destination);
  intersecter.IntersectSettings(source);
}

/// The value's own specified flag, whatever its parents' are.
bool Specified(Model& model, SettingIdWithContext const& path) {
  bool unspecified = false;
  AttributeValue const* value = model.settings.FindValue(*model.settings.GetRootList(), path, unspecified);
  return value && value->IsSpecified();
}

class SettingsIntersecterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Fill(m_model.settings, kStationery, true);
    Fill(m_source.settings, kStationery, true);
    m_model.Observe();
    m_model.Delivered();
  }
  static void Fill(Settings& settings, LONG mediaType, bool withCount) {
    settings.SetOptionValue(Path({kMediaCol, kMediaType}), V(mediaType));
    settings.SetOptionValue(Path({kMediaCol, kMediaColor}), V(kNoColor));
    if (withCount) settings.SetIntegerValue(Path({kMediaCol, kOrderCount}), 2);
  }

  Model m_model;
  Model m_source;
};

TEST_F(SettingsIntersecterTest, OnlyWhatDiffersOrIsMissingLosesItsState) {
  Model source;
  Fill(source.settings, kStationery2, false);
  Intersect(m_model, Path({kMediaCol}), ListAt(source.settings, Path({kMediaCol})));

  EXPECT_FALSE(Specified(m_model, Path({kMediaCol, kMediaType})));
  EXPECT_TRUE(Specified(m_model, Path({kMediaCol, kMediaColor})));
  EXPECT_FALSE(Specified(m_model, Path({kMediaCol, kOrderCount})));
  const std::vector<std::string> expected = {"22003 210/175", "22003 210/176"};
  EXPECT_EQ(m_model.Delivered(), expected);
}

TEST_F(SettingsIntersecterTest, AnEqualCollectionIsLeftAloneAndNotReported) {
  Intersect(m_model, Path({kMediaCol}), ListAt(m_source.settings, Path({kMediaCol})));
  EXPECT_TRUE(Specified(m_model, Path({kMediaCol, kMediaType})));
  EXPECT_TRUE(Specified(m_model, Path({kMediaCol, kOrderCount})));
  EXPECT_TRUE(m_model.Delivered().empty());
}

TEST_F(SettingsIntersecterTest, WithoutASourceEveryValueDirectlyBelowGoes) {
  m_model.settings.SetRangeValue(Path({kPageRanges, -1}), 1, 3);
  m_model.settings.SetIntegerValue(Path({kCopies}), 2);
  Intersect(m_model, FeatureIdWithContext(), nullptr);

  struct Case {
    FeatureIdWithContext path;
    bool specified;
  } const cases[] = {
      {Path({kCopies}), false},
      {Path({kMediaCol}), false},             // a managed parent goes as a whole
      {Path({kMediaCol, kMediaType}), true},  // a list without a counterpart is not entered
      {Path({kPageRanges}), true},            // a list that is no managed parent stays
      {Path({kPageRanges, -1}), true},
  };
  for (Case const& c : cases) EXPECT_EQ(Specified(m_model, c.path), c.specified) << Model::Describe(c.path);
}

TEST_F(SettingsIntersecterTest, ARequiredFeatureGoesOnlyAtTheRoot) {
  m_model.settings.SetIntegerValue(Path({kCopies}), 2);
  m_model.policies.m_required = {kCopies, kMediaType};
  Model source;
  Fill(source.settings, kStationery2, true);
  Intersect(m_model, FeatureIdWithContext(), source.settings.GetRootList());

  struct Case {
    FeatureIdWithContext path;
    bool specified;
  } const cases[] = {
      {Path({kCopies}), false},               // required, but directly below the root
      {Path({kMediaCol, kMediaType}), true},  // required inside a collection: kept although it differs
      {Path({kMediaCol, kMediaColor}), true},
      {Path({kMediaCol}), false},             // a managed parent whose child stayed different
  };
  for (Case const& c : cases) EXPECT_EQ(Specified(m_model, c.path), c.specified) << Model::Describe(c.path);
}

TEST_F(SettingsIntersecterTest, AnUnspecifiedSourceListMakesEvenAMatchingListDecide) {
  // Every child matches, but the source's collection is unspecified: the managed parent goes.
  m_source.settings.SetIsSpecified(Path({kMediaCol}), false);
  Intersect(m_model, FeatureIdWithContext(), m_source.settings.GetRootList());
  EXPECT_FALSE(m_model.settings.IsSettingSpecified(Path({kMediaCol})));
  const std::vector<std::string> expected = {"22003 210"};
  EXPECT_EQ(m_model.Delivered(), expected);
}

TEST(SettingsIntersecterModeTest, AnExclusiveFilterSkipsContextParents) {
  for (IncludeOrExcludeContextsEnum contexts : {IOECONTEXT_INCLUSIVE, IOECONTEXT_EXCLUSIVE}) {
    Model model;
    model.settings.SetStringValue(Path({kCoverContext, kCoverText}), CXString(u"cover"));
    model.settings.SetIntegerValue(Path({kCopies}), 2);
    Model source;
    source.settings.SetStringValue(Path({kCoverContext, kCoverText}), CXString(u"other cover"));
    Intersect(model, FeatureIdWithContext(), source.settings.GetRootList(), contexts);
    EXPECT_EQ(Specified(model, Path({kCoverContext, kCoverText})), contexts == IOECONTEXT_EXCLUSIVE) << contexts;
    EXPECT_FALSE(Specified(model, Path({kCopies})));
  }
}

}  // namespace
