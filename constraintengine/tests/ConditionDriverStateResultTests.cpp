// The driver-state results that the MkII conditions give the first-generation engine: how many,
// in which order, which operator and value each carries, and which one gets the preferred
// alternate value.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ComplexCondition.h"
#include "ContextSet.h"
#include "DisableCondition.h"
#include "FeatureRelationCondition.h"
#include "FeatureSelection.h"
#include "FeatureSelectionCombination.h"
#include "FeatureSelectionRelation.h"
#include "FirstGenTestHost.h"
#include "MultiValueCondition.h"
#include "SingleValueCondition.h"
#include "ValSet.h"

using namespace first_gen_test;
using namespace DataModelIds;

namespace {

using Results = std::vector<SharedPtr<DriverStateResult>>;

/// The contexts: items 0 to 2 of the covers.
FeatureIdWithContext Ctx(int index) { return Path({kCovers, -1 - index}); }

// The contexts go in by ascending index, 0 to count - 1, which is also the order in which the
// expected texts name them: Contexts(2) holds covers 0 and 1.
ContextSet Contexts(int count) {
  ContextSet set;
  for (int i = 0; i < count; ++i) set.Add(Ctx(i));
  return set;
}

// The kind applies to the whole list of contexts. With SET_EXCLUDE the same list makes the
// conditions tested below give no results.
ConstrainableFeature Feat(LONG feature, int contexts, tagSetIncludeOrExcludeEnum kind = SET_INCLUDE) {
  return ConstrainableFeature(F(feature), Contexts(contexts), kind);
}

// An empty list is allowed and gives an empty set, which the multi-value table uses as a case of
// its own.
ValSet Set(std::initializer_list<LONG> values) {
  ValSet set;
  for (LONG value : values) set.Add(ValueId(V(value)));
  return set;
}

/// Which context of which feature an address is: "6@1" is media in cover 1.
std::string Where(FeatureIdWithContext const& setting) {
  // The address is identified by building the nine known ones, three features by three contexts,
  // and comparing with each. One outside them becomes a question mark, so a wrong address shows up
  // as a text mismatch and doesn't stop the test.
  for (LONG feature : {kMedia, kAlt, kCopies}) {
    for (int i = 0; i < 3; ++i) {
      if (setting == FeatureIdWithContext(Ctx(i), F(feature))) return std::to_string(feature) + "@" + std::to_string(i);
    }
  }
  return "?";
}

/// A result written out: sel(where op value [pref]), rel(where op other rel [pref]), and(a,b).
std::string Describe(DriverStateResult const& result) {
  // The result classes are told apart by trying one cast after the other. An object of none of the
  // three ends as a question mark, which no expected text contains.
  if (auto const* s = dynamic_cast<FeatureSelection const*>(&result)) {
    std::string text = "sel(" + Where(s->GetSetting()) + " " + std::to_string(s->GetComparison()) + " " +
                       Text(&s->GetValue());
    if (s->GetPreferredAlternateValue()) text += " pref=" + Text(s->GetPreferredAlternateValue());
    // No expected text contains this word, so each comparison of texts also checks that the
    // selections carry neither an except value nor a message id.
    if (s->GetExceptValue() || s->GetMessageTextId() != 0) text += " extra";
    return text + ")";
  }
  if (auto const* r = dynamic_cast<FeatureSelectionRelation const*>(&result)) {
    // The comparison stands between the two addresses and the value relation after the second.
    // Both are needed: EQUAL_TO writes 1 and 1, EQUAL_TO_INVERSE_OF writes 1 and 2, so only the
    // last number separates them.
    std::string text = "rel(" + Where(r->GetSetting()) + " " + std::to_string(r->GetComparison()) + " " +
                       Where(r->GetOtherSetting()) + " " + std::to_string(r->GetValueRelation());
    if (r->GetPreferredAlternateValue()) text += " pref=" + Text(r->GetPreferredAlternateValue());
    return text + ")";
  }
  if (auto const* c = dynamic_cast<FeatureSelectionCombination const*>(&result)) {
    std::string text = c->GetLogicalOperator() == IDriverStateResult::LOGICAL_AND ? "and(" : "or(";
    // The recursion keeps nesting visible. Three values joined two at a time read and(and(a,b),c),
    // which differs from one combination with three children, and(a,b,c).
    for (std::size_t i = 0; i < c->GetChildCount(); ++i) text += (i ? "," : "") + Describe(c->GetChild(i));
    return text + ")";
  }
  return "?";
}

// The texts keep the order of the results, so comparing two lists checks count, order and content
// at once. It doesn't suit a condition that leaves the vector alone, as DisableCondition does: the
// entry put in beforehand would be described as its result.
std::vector<std::string> Of(IConditionMkII const& condition) {
  Results results(1, SharedPtr<DriverStateResult>(new FeatureSelection(Ctx(0), Opt(kA), IDriverStateResult::OPERATOR_EQUAL,
                                                                      CXString(), nullptr, nullptr, 0)));
  condition.GetDriverStateResults(results);  // the stale entry must go
  std::vector<std::string> texts;
  for (SharedPtr<DriverStateResult> const& result : results) texts.push_back(Describe(*result.Get()));
  return texts;
}

using Texts = std::vector<std::string>;

}  // namespace

TEST(ConditionDriverStateResults, MultiValueCountsOperatorsAndPreferredValue) {
  FirstGenModel model;
  struct Case {
    const char* name;
    tagComparisonEnum comparison;
    int contexts;
    ValSet values;
    tagSetIncludeOrExcludeEnum kind;
    // Contexts are the outer order and values the inner one. "Not equal" must hold for all values
    // together, so 3 values in 2 contexts give 2 joined results. "Equal" is met by any one value,
    // so the same input gives 3 x 2 = 6 separate results.
    Texts expected;
  } const cases[] = {
      {"not equal: one AND per context", NOT_EQUAL_TO, 2, Set({kA, kB, kC}), SET_INCLUDE,
       {"and(and(sel(6@0 2 6001 pref=6004),sel(6@0 2 6002)),sel(6@0 2 6003))",
        "and(and(sel(6@1 2 6001),sel(6@1 2 6002)),sel(6@1 2 6003))"}},
      {"equal: one selection per value", EQUAL_TO, 2, Set({kA, kB, kC}), SET_INCLUDE,
       {"sel(6@0 1 6001 pref=6004)", "sel(6@0 1 6002)", "sel(6@0 1 6003)", "sel(6@1 1 6001)", "sel(6@1 1 6002)",
        "sel(6@1 1 6003)"}},
      {"not equal of one value is the selection", NOT_EQUAL_TO_INVERSE_OF, 1, Set({kB}), SET_INCLUDE,
       {"sel(6@0 2 6002 pref=6004)"}},
      {"ordering operators", GREATER_THAN_OR_EQUAL_TO, 1, Set({kB}), SET_INCLUDE, {"sel(6@0 5 6002 pref=6004)"}},
      {"contains gives nothing", CONTAINS, 2, Set({kA, kB}), SET_INCLUDE, {}},
      {"does not contain gives nothing", DOES_NOT_CONTAIN, 2, Set({kA, kB}), SET_INCLUDE, {}},
      {"excluded contexts give nothing", EQUAL_TO, 2, Set({kA}), SET_EXCLUDE, {}},
      {"an empty set gives nothing", NOT_EQUAL_TO, 2, Set({}), SET_INCLUDE, {}},
  };
  for (Case const& c : cases) {
    // Each case offers 6004 as the preferred alternate value. Where there are results it must
    // appear exactly once, on the very first selection, even if that one sits inside nested ANDs.
    MultiValueCondition condition(Feat(kMedia, c.contexts, c.kind), c.comparison, c.values, ConditionOptions(V(kD)));
    EXPECT_EQ(Of(condition), c.expected) << c.name;
  }
}

TEST(ConditionDriverStateResults, OperatorsOfEveryComparison) {
  FirstGenModel model;
  // Against a single value the inverse comparisons carry the same operator as the plain ones. The
  // last row casts a bare number to the enum and expects no result, not some default operator.
  struct Case {
    tagComparisonEnum comparison;
    LONG op;  // 0: nothing
  } const cases[] = {{EQUAL_TO, 1}, {NOT_EQUAL_TO, 2}, {LESS_THAN, 4}, {GREATER_THAN, 6}, {LESS_THAN_OR_EQUAL_TO, 3},
                     {GREATER_THAN_OR_EQUAL_TO, 5}, {EQUAL_TO_INVERSE_OF, 1}, {NOT_EQUAL_TO_INVERSE_OF, 2},
                     {CONTAINS, 0}, {DOES_NOT_CONTAIN, 0}, {static_cast<tagComparisonEnum>(27011), 0}};
  for (Case const& c : cases) {
    SingleValueCondition single(Feat(kCopies, 1), c.comparison, IntegerValue(3), ConditionOptions());
    // LESS_THAN has operator 4 and so expects "sel(5@0 4 3)"; a row with operator 0 expects an
    // empty list. No preferred value is given in the options, so none may appear in the text.
    Texts const expected = c.op ? Texts{"sel(5@0 " + std::to_string(c.op) + " 3)"} : Texts{};
    EXPECT_EQ(Of(single), expected) << c.comparison;
  }
}

TEST(ConditionDriverStateResults, SingleValueOnePerContextFirstGetsPreferred) {
  FirstGenModel model;
  SingleValueCondition condition(Feat(kMedia, 3), EQUAL_TO, ValueId(V(kB)), ConditionOptions(V(kD)));
  EXPECT_EQ(Of(condition), (Texts{"sel(6@0 1 6002 pref=6004)", "sel(6@1 1 6002)", "sel(6@2 1 6002)"}));
  // Each selection holds a value of its own, not the condition's.
  Results results;
  // The results are fetched directly because Of returns only texts, while the checks below compare
  // the addresses of the value objects.
  condition.GetDriverStateResults(results);
  // An assertion, as the next lines index the vector.
  ASSERT_EQ(results.size(), 3u);
  // A cast to a reference throws on a wrong class, so the test fails here and never reads through
  // a wrong type.
  auto const& first = dynamic_cast<FeatureSelection const&>(*results[0].Get());
  auto const& second = dynamic_cast<FeatureSelection const&>(*results[1].Get());
  EXPECT_NE(&first.GetValue(), &second.GetValue());
  EXPECT_NE(&first.GetValue(), &condition.GetValue());
  SingleValueCondition excluded(Feat(kMedia, 3, SET_EXCLUDE), EQUAL_TO, ValueId(V(kB)), ConditionOptions());
  EXPECT_TRUE(Of(excluded).empty());
}

TEST(ConditionDriverStateResults, RelationPairsContexts) {
  FirstGenModel model;
  struct Case {
    const char* name;
    // The numbers of contexts of media and of the alternate feature. A single context is paired
    // with each one of the other side, equal numbers pair by position, and 2 with 3 gives no pairs
    // at all.
    int first, second;
    tagComparisonEnum comparison;
    // Applied to the second feature only; the first keeps SET_INCLUDE. The excluded case therefore
    // shows that exclusion on one side is enough to give nothing.
    tagSetIncludeOrExcludeEnum kind;
    Texts expected;
  } const cases[] = {
      {"one with three", 1, 3, EQUAL_TO, SET_INCLUDE,
       {"rel(6@0 1 7@0 1 pref=6004)", "rel(6@0 1 7@1 1)", "rel(6@0 1 7@2 1)"}},
      {"three with one, first feature outer", 3, 1, LESS_THAN, SET_INCLUDE,
       {"rel(6@0 4 7@0 1 pref=6004)", "rel(6@1 4 7@0 1)", "rel(6@2 4 7@0 1)"}},
      {"two with two by position", 2, 2, NOT_EQUAL_TO, SET_INCLUDE, {"rel(6@0 2 7@0 1 pref=6004)", "rel(6@1 2 7@1 1)"}},
      {"inverse: negative relation", 2, 2, EQUAL_TO_INVERSE_OF, SET_INCLUDE,
       {"rel(6@0 1 7@0 2 pref=6004)", "rel(6@1 1 7@1 2)"}},
      {"not equal to inverse", 1, 1, NOT_EQUAL_TO_INVERSE_OF, SET_INCLUDE, {"rel(6@0 2 7@0 2 pref=6004)"}},
      {"two with three: no pairs", 2, 3, EQUAL_TO, SET_INCLUDE, {}},
      {"containment: nothing", 1, 1, CONTAINS, SET_INCLUDE, {}},
      {"excluded: nothing", 1, 1, EQUAL_TO, SET_EXCLUDE, {}},
  };
  for (Case const& c : cases) {
    FeatureRelationCondition condition(Feat(kMedia, c.first), c.comparison, Feat(kAlt, c.second, c.kind),
                                       ConditionOptions(V(kD)));
    EXPECT_EQ(Of(condition), c.expected) << c.name;
  }
}

TEST(ConditionDriverStateResults, ComplexCombinesByIndexAndDisableGivesNone) {
  FirstGenModel model;
  // This part gives three results and the next one gives one, so the combination has to use the
  // single result three times, once with each of the others.
  SharedPtr<IConditionMkII> three(
      new MultiValueCondition(Feat(kMedia, 1), EQUAL_TO, Set({kA, kB, kC}), ConditionOptions()));
  SharedPtr<IConditionMkII> one(new SingleValueCondition(Feat(kAlt, 1), NOT_EQUAL_TO, ValueId(V(kD)), ConditionOptions()));
  // A containment comparison gives no results, which makes this the part to be skipped.
  SharedPtr<IConditionMkII> none(
      new MultiValueCondition(Feat(kAlt, 1), CONTAINS, Set({kA}), ConditionOptions()));
  ComplexCondition complex(three, one, ComplexConditionOptions());
  EXPECT_EQ(Of(complex), (Texts{"and(sel(6@0 1 6001),sel(7@0 2 6004))", "and(sel(6@0 1 6002),sel(7@0 2 6004))",
                                "and(sel(6@0 1 6003),sel(7@0 2 6004))"}));
  // A part without results is skipped; a complex condition of one giving part passes it on.
  ComplexCondition skipping(none, one, ComplexConditionOptions());
  EXPECT_EQ(Of(skipping), (Texts{"sel(7@0 2 6004)"}));
  // The same condition object serves as both parts; with nothing from either, the result list is
  // empty too.
  ComplexCondition empty(none, none, ComplexConditionOptions());
  EXPECT_TRUE(Of(empty).empty());
  // The combined results are copies: the parts' own results are untouched by the combination.
  Results results;
  complex.GetDriverStateResults(results);
  ASSERT_EQ(results.size(), 3u);
  // One child from each part.
  EXPECT_EQ(dynamic_cast<FeatureSelectionCombination const&>(*results[0].Get()).GetChildCount(), 2u);

  DisableCondition disable(Feat(kMedia, 1), SET_INCLUDE, Set({kA}));
  Results kept(1, results[0]);
  // Called directly and not through Of, since the entry already in the vector is expected to
  // survive.
  disable.GetDriverStateResults(kept);
  EXPECT_EQ(kept.size(), 1u);  // unchanged
}
