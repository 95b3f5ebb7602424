// The media-size conditions: the sizes a range or a list of page-size types holds among the
// supported ones, their registration with the media handler, the registries as sequences, the
// recomputation with every change of the supported sizes, and equality.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../../../../constraintengine/tests/EngineTestHost.h"
#include "ConstraintMkII.h"
#include "ConstraintMkIIOptions.h"
#include "FeatureInfo.h"
#include "MediaModel.h"
#include "MediaSizeConditionRegistry.h"
#include "MediaSizeRangeCondition.h"
#include "MediaSizeTypeCondition.h"
#include "PageSizeDictionary.h"

namespace {

using namespace media_tests;
using C = ConditionOptions;

constexpr LONG kA5 = 6437, kLegal = 6432, kCustomEntry = 6730;
Dimension Mm(double mm) { return Dimension(Number(mm), Dimension::MMs); }

std::vector<LONG> Values(ValSet const& set) {
  std::vector<LONG> values;
  for (ValSetIterator it = set.GetIterator(); it.MoreValues();) values.push_back(it.GetItemThenIncrement().GetValueEnum());
  return values;
}

class ConditionModel : public MediaModel {
 public:
  explicit ConditionModel(std::vector<LONG> sizes)
      : MediaModel(Device{.sizes = std::move(sizes)}) {
    Populate();
  }
  FeatureIdWithContext Option() { return Path({kMediaCol, kSizeOption}); }
  /// The live copy of the condition that a constraint specialized on `option`, as the engine
  /// makes it: cloned to its pre-specialized state, then specialized (and so registered).
  template <class Condition>
  Condition& Live(Condition const& condition, FeatureIdWithContext const& option) {
    FeatureIdWithContext const typePath = Path({kMediaCol, kMediaType});
    MultiValueCondition const partner(ConstrainableFeature(typePath), NOT_EQUAL_TO, ValSet(), C());
    m_engine.AssignOrderNumber(option);
    m_engine.AssignOrderNumber(typePath);
    std::vector<SharedPtr<FeatureInfo>> records{FeatureInfo::CreateFeatureInfo(option, &m_engine),
                                                FeatureInfo::CreateFeatureInfo(typePath, &m_engine)};
    m_constraints.push_back(std::make_unique<ConstraintMkII>(&m_engine, condition, partner, ConstraintMkIIOptions(),
                                                             CXString(), CXString(), records));
    return dynamic_cast<Condition&>(m_constraints.back()->GetTriggerCondition());
  }
  template <class Condition>
  Condition& Live(Condition const& condition) {
    return Live(condition, Option());
  }
  MediaSizeRangeCondition Range(double minP, double maxP, double minX, double maxX,
                                tagComparisonEnum comparison = EQUAL_TO, C const& options = C()) {
    return MediaSizeRangeCondition(ConstrainableFeature(Option()), comparison, Mm(minP), Mm(maxP), Mm(minX), Mm(maxX),
                                   Media(), options);
  }
  void Offer(std::vector<LONG> const& sizes) {
    std::vector<ValueId> values;
    for (LONG size : sizes) values.push_back(V(size));
    Model().GetCapabilitiesIntegrator().SetSupportedValues(Option(), values, false);
  }

 private:
  // An engine over the engine tests' in-memory host: it ranks the records' features.
  SharedPtr<IConstraintEngineMkIIHost> m_host{new engine_test::EngineTestHost};
  ConstraintEngineMkII m_engine{m_host};
  std::vector<std::unique_ptr<ConstraintMkII>> m_constraints;
};

}  // namespace

TEST(MediaSizeConditions, SizesWithinARangeInEitherOrientation) {
  ConditionModel model({kLetter, kA4, kA5, kMixed, kUnspecified});
  PageSizeDictionary& dictionary = model.Application().GetPageSizeDictionary();
  CXString name(u"x");
  LONG const wide = model.Application().AddNewMsForm(Mm(220), Mm(300), V(7491), true, 0, name).GetValueId().GetValueEnum();
  LONG const narrow = model.Application().AddNewMsForm(Mm(216.4), Mm(300), V(7491), true, 0, name).GetValueId().GetValueEnum();
  LONG const over = model.Application().AddNewMsForm(Mm(216.5), Mm(300), V(7491), true, 0, name).GetValueId().GetValueEnum();
  ASSERT_EQ(dictionary.GetPageSizeEntryRef(V(narrow)).GetWidth(), Mm(216.4));
  model.Offer({kLetter, kA4, kA5, kMixed, kUnspecified, wide, narrow, over});
  ValSet set;
  // 257-356 mm in the process direction, 182-216 mm across: A4 and Letter (and 216.4 mm, which
  // rounds to the bound); neither 220 mm, nor 216.5 mm, nor A5; never 5001 or Mixed_Sizes.
  model.Media().GetSupportedMediaSizesInRange(model.Option(), set, Mm(257), Mm(356), Mm(182), Mm(216));
  std::vector<LONG> expected{kLetter, kA4, narrow};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Values(set), expected);
  // Turned: the same sizes when process and cross-process swap roles.
  model.Media().GetSupportedMediaSizesInRange(model.Option(), set, Mm(182), Mm(216), Mm(257), Mm(356));
  EXPECT_EQ(Values(set), expected);
}

TEST(MediaSizeConditions, SizesOfTypes) {
  ConditionModel model({kLetter, kA4});
  PageSizeDictionary& dictionary = model.Application().GetPageSizeDictionary();
  ASSERT_TRUE(dictionary.AddCustomSize(CXString(u"Mine"), Mm(100), Mm(150), VE_DRV_UNITS_MILLIMETERS_7491, 0));
  LONG const mine = ValueId(FeatureId(FE_TLMD_MEDIA_SIZE_OPTION), PageSizeDictionary::CreateCustomSizeValueString(CXString(u"Mine"))).GetValueEnum();
  dictionary.SetPageSizeType(dictionary.GetPageSizeEntryRef(V(kA5)), PSTE_STANDARD_TURNED_CUSTOM);
  dictionary.SetPageSizeType(dictionary.GetPageSizeEntryRef(V(kLegal)), static_cast<PageSizeTypeEnum>(25005));
  model.Offer({kLetter, kA4, kA5, kLegal, mine, kCustomEntry});
  struct Case {
    char const* name;
    MediaSizeTypeCondition condition;
    std::vector<LONG> expected;
  };
  FeatureIdWithContext const option = model.Option();
  auto typed = [&](PageSizeTypeEnum type) {
    return MediaSizeTypeCondition(ConstrainableFeature(option), EQUAL_TO, type, model.Media(), C());
  };
  std::vector<Case> cases{
      // 25009 is a user's size or a standard size turned custom: not 25005, not the entry 25006.
      {"any custom kind", typed(static_cast<PageSizeTypeEnum>(25009)), {kA5, mine}},
      {"user custom", typed(PSTE_USER_CUSTOM), {mine}},
      {"standard", typed(PSTE_STANDARD), {kLetter, kA4}},
      {"the list as given",
       MediaSizeTypeCondition(ConstrainableFeature(option), EQUAL_TO,
                              std::vector<PageSizeTypeEnum>{static_cast<PageSizeTypeEnum>(25009), PSTE_CUSTOM_SIZE_ENTRY},
                              model.Media(), C()),
       {kCustomEntry}},
  };
  EXPECT_EQ(typed(static_cast<PageSizeTypeEnum>(25009)).GetPageSizeTypes(),
            (std::vector<PageSizeTypeEnum>{PSTE_USER_CUSTOM, PSTE_STANDARD_TURNED_CUSTOM}));
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    MediaSizeTypeCondition const& live = model.Live(c.condition);
    std::sort(c.expected.begin(), c.expected.end());
    EXPECT_EQ(Values(live.GetValueSet()), c.expected);
    EXPECT_EQ(c.condition.GetValueSet().GetSize(), 0u);  // the definition itself is never registered
  }
}

TEST(MediaSizeConditions, UnspecifiedAndMixedSizesJoinByComparisonAndTreatment) {
  struct Case {
    tagComparisonEnum comparison;
    int treatment;  // -1: left to Specialize
    bool added;
  } const cases[] = {
      {EQUAL_TO, C::OR_VALUE_IS_UNSPECIFIED, true},      {EQUAL_TO, C::AND_VALUE_IS_NOT_UNSPECIFIED, false},
      {NOT_EQUAL_TO, C::OR_VALUE_IS_UNSPECIFIED, false}, {NOT_EQUAL_TO, C::AND_VALUE_IS_NOT_UNSPECIFIED, true},
      {EQUAL_TO, -1, false},  // an empty operand: Specialize makes it "and not unspecified"
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(std::to_string(c.comparison) + " " + std::to_string(c.treatment));
    ConditionModel model({kLetter, kA4, kMixed});
    C const options = c.treatment < 0 ? C() : C(static_cast<C::TreatmentOfUnspecifiedEnum>(c.treatment));
    MediaSizeRangeCondition const& condition = model.Live(model.Range(257, 356, 182, 216, c.comparison, options));
    ValSet const& set = condition.GetValueSet();
    EXPECT_EQ(set.Contains(V(kUnspecified)), c.added);
    EXPECT_EQ(set.Contains(V(kMixed)), c.added);
    EXPECT_TRUE(set.Contains(V(kA4)));
    // The next change of the supported sizes recomputes the set the same way.
    model.Offer({kA4, kMixed});
    EXPECT_EQ(condition.GetValueSet().Contains(V(kLetter)), false);
    EXPECT_EQ(condition.GetValueSet().Contains(V(kMixed)), c.added);
  }
}

TEST(MediaSizeConditions, EveryRegistrationIsAnEntryRecomputedWithItsPath) {
  ConditionModel model({kLetter, kA4});
  FeatureIdWithContext const effective = Path({kEffectiveCol, kMediaCol, kSizeOption});
  MediaSizeRangeCondition& first = model.Live(model.Range(257, 356, 182, 216));
  model.Live(model.Range(100, 500, 100, 500), effective);
  MediaSizeRangeCondition& second = model.Live(model.Range(257, 356, 182, 216));
  EXPECT_TRUE(first == second);
  EXPECT_TRUE(first < second);  // and second < first: no order to keep them by
  EXPECT_TRUE(second < first);
  auto const& entries = model.Media().GetMediaSizeRangeConditions().Entries();
  ASSERT_EQ(entries.size(), 3u);
  // Descending option path; within one path the latest registration first.
  for (std::size_t i = 1; i < entries.size(); ++i)
    EXPECT_FALSE(entries[i - 1].condition.Get()->GetMediaSizeOptionFeature().Get()->LessThan(
        *entries[i].condition.Get()->GetMediaSizeOptionFeature().Get()));
  std::vector<ValSet const*> ofJob;
  for (auto const& entry : entries)
    if (entry.condition.Get()->GetMediaSizeOptionFeature().Get()->IsEqual(model.Option())) ofJob.push_back(entry.values.Get());
  ASSERT_EQ(ofJob.size(), 2u);
  EXPECT_NE(ofJob[0], ofJob[1]);
  EXPECT_EQ(ofJob[0], &second.GetValueSet());
  EXPECT_EQ(ofJob[1], &first.GetValueSet());
  // A clone shares the registered set and follows the recomputation without an entry of its own.
  SharedPtr<IConditionMkII> const clone = first.Clone();
  model.Offer({kLetter});
  EXPECT_EQ(Values(first.GetValueSet()), std::vector<LONG>{kLetter});
  EXPECT_EQ(Values(second.GetValueSet()), std::vector<LONG>{kLetter});
  EXPECT_EQ(Values(dynamic_cast<MultiValueCondition const&>(*clone.Get()).GetValueSet()), std::vector<LONG>{kLetter});
  EXPECT_EQ(entries.size(), 3u);
  // A fresh life: unspecialized, unregistered, empty.
  SharedPtr<IConditionMkII> const fresh = first.CloneToPreSpecializeState();
  EXPECT_EQ(dynamic_cast<MultiValueCondition const&>(*fresh.Get()).GetValueSet().GetSize(), 0u);
  EXPECT_EQ(fresh.Get()->GetDerivedClassEnum(), static_cast<IConditionMkII::DerivedClassEnum>(15));
}

TEST(MediaSizeConditions, Equality) {
  ConditionModel model({kLetter, kA4});
  MediaSizeRangeCondition const equal = model.Range(257, 356, 182, 216, EQUAL_TO);
  MediaSizeRangeCondition const notEqual = model.Range(257, 356, 182, 216, NOT_EQUAL_TO);
  MediaSizeRangeCondition const wider = model.Range(257, 356, 182, 217, EQUAL_TO);
  MediaSizeTypeCondition const typed(ConstrainableFeature(model.Option()), EQUAL_TO, PSTE_USER_CUSTOM, model.Media(), C());
  EXPECT_TRUE(equal == notEqual);  // the comparison takes no part
  EXPECT_FALSE(equal == wider);
  EXPECT_TRUE(equal.IsEqual(equal));
  EXPECT_FALSE(equal.IsEqual(wider));
  EXPECT_FALSE(equal.IsEqual(typed));  // other class kinds
  EXPECT_FALSE(typed.IsEqual(equal));
}
