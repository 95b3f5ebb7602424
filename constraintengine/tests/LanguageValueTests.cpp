// The small values of the constraint language: context sets, feature priorities, value sets,
// value and feature factories, and interpreted states.
#include <gtest/gtest.h>

#include <string>

#include "../../datamodel/attributes/tests/ModelFixture.h"
#include "../../datamodel/datamodeldll/settings/tests/NumberedPath.h"
#include "ConstrainableFeature.h"
#include "ContextSet.h"
#include "Dimension.h"
#include "ExceptionClasses.h"
#include "FeatureFactory.h"
#include "FeaturePriority.h"
#include "IntegerValue.h"
#include "InterpretedState.h"
#include "ListOfValues.h"
#include "OptionValue.h"
#include "TalmoException.h"
#include "ValSet.h"
#include "ValueFactory.h"

namespace {

using namespace model_fixture;
using numbered_path::Path;

std::u16string Text(CXString const& text) { return std::u16string(static_cast<LPCWSTR>(text)); }

class ContextSetTest : public ::testing::Test {
 protected:
  ModelFixture m_model;
  FeatureIdWithContext const job = Path({});
  FeatureIdWithContext const covers = Path({kCovers});
  FeatureIdWithContext const finishing = Path({kFinishing});
  FeatureIdWithContext const thirdCover = Path({kCovers, -3});
  FeatureIdWithContext const mediaColInCover = Path({kCovers, -3, kMediaCol});
};

TEST_F(ContextSetTest, MembershipIgnoresTheQuerysItemIdsButNeverReachesDeeper) {
  ContextSet set;
  set.Add(job);
  set.Add(covers);
  struct Case {
    char const* name;
    FeatureIdWithContext query;
    bool contained;
  } const cases[] = {
      {"job", job, true},
      {"job from tlmd-job", FeatureIdWithContext(FeatureId(Feature(kJob))), true},
      {"third cover", thirdCover, true},
      {"first cover", Path({kCovers, -1}), true},
      {"media-col inside a cover", mediaColInCover, false},
      {"finishing", finishing, false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(set.Contains(c.query), c.contained);
  }
  ContextSet const empty;
  EXPECT_FALSE(empty.Contains(job));
}

TEST_F(ContextSetTest, WildcardsAreHonouredOnEitherSide) {
  FeatureIdWithContext const anyInCover = Path({kCovers, 1});  // feature 1 is the wildcard
  ContextSet wild;
  wild.Add(anyInCover);
  EXPECT_TRUE(wild.HasWildcards());
  EXPECT_TRUE(wild.Contains(Path({kCovers, kMediaCol})));
  EXPECT_FALSE(wild.Contains(finishing));

  ContextSet plain;
  plain.Add(Path({kCovers, kMediaCol}));
  EXPECT_FALSE(plain.HasWildcards());
  EXPECT_TRUE(plain.Contains(anyInCover));  // the query's wildcard

  // Erasing the only wildcard member leaves the flag; answers stay those of the exact comparison.
  wild.Add(covers);
  wild.Erase(anyInCover);
  EXPECT_TRUE(wild.HasWildcards());
  EXPECT_EQ(wild.GetSize(), 1u);
  EXPECT_TRUE(wild.Contains(thirdCover));
  EXPECT_FALSE(wild.Contains(mediaColInCover));
}

TEST_F(ContextSetTest, OrderEqualityDuplicatesAndErase) {
  ContextSet a, ab, ba, aa;
  a.Add(covers);
  ab.Add(covers);
  ab.Add(finishing);
  ba.Add(finishing);
  ba.Add(covers);
  aa.Add(covers);
  aa.Add(covers);
  EXPECT_EQ(aa.GetSize(), 2u);
  EXPECT_FALSE(aa == a);
  EXPECT_FALSE(ab == ba);
  EXPECT_TRUE(a < ab);
  EXPECT_FALSE(ab < a);
  EXPECT_TRUE((ab < ba) != (ba < ab));
  EXPECT_FALSE(ab < ab);
  aa.Erase(thirdCover);  // differs by item ids only: nothing removed
  EXPECT_EQ(aa.GetSize(), 2u);
  aa.Erase(covers);
  EXPECT_TRUE(aa == a);
}

TEST_F(ContextSetTest, UnionAndAddAppendSharedMembersInOrder) {
  ContextSet a, b;
  a.Add(covers);
  b.Add(Path({kCovers, 1}));
  ContextSet const both = a | b;
  EXPECT_TRUE(both.HasWildcards());
  EXPECT_FALSE(a.HasWildcards());
  ContextSetIterator it = both.GetIterator();
  EXPECT_TRUE(&it.GetItemThenIncrement() == &a.GetIterator().GetItem());  // shared, not copied
  EXPECT_TRUE(it.GetItemThenIncrement().IsEqual(Path({kCovers, 1})));
  EXPECT_FALSE(it.MoreContexts());
  EXPECT_EQ((a | a).GetSize(), 2u);
  a.Add(b);
  EXPECT_EQ(a.GetSize(), 2u);
  EXPECT_TRUE(a.GetIterator().GetItem().IsEqual(covers));
  a.Add(a);
  EXPECT_EQ(a.GetSize(), 4u);
}

TEST_F(ContextSetTest, IteratorPastTheEndThrowsAndStaysPut) {
  ContextSet set;
  ContextSetIterator empty = set.GetIterator();
  EXPECT_FALSE(empty.MoreContexts());
  EXPECT_THROW(empty.GetItem(), TalmoException);
  set.Add(covers);
  ContextSetIterator it = set.GetIterator();
  it.GetItemThenIncrement();
  EXPECT_FALSE(it.MoreContexts());
  EXPECT_THROW(it.Increment(), TalmoException);
  EXPECT_THROW(it.GetItemThenIncrement(), TalmoException);
  EXPECT_FALSE(it.MoreContexts());
}

// ---- Constrainable features ----

TEST_F(ContextSetTest, RepresentedInstancesAndInvolvedContexts) {
  ContextSet coversOnly;
  coversOnly.Add(covers);
  ConstrainableFeature const atJob(Feature(kCopies));
  ConstrainableFeature const inCovers(FeatureId(Feature(kCopies)), coversOnly, DataModelIds::SET_INCLUDE);
  ConstrainableFeature const notInCovers(FeatureId(Feature(kCopies)), coversOnly, DataModelIds::SET_EXCLUDE);
  ConstrainableFeature const none;
  struct Case {
    char const* name;
    FeatureIdWithContext instance;
    bool job, included, excluded;
  } const cases[] = {
      {"at job level", Path({kCopies}), true, false, true},
      {"in a cover", Path({kCovers, -2, kCopies}), false, true, false},
      {"in a cover's media collection", Path({kCovers, -2, kMediaCol, kCopies}), false, false, true},
      {"another feature", Path({kMedia}), false, false, false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(atJob.IsRepresented(c.instance), c.job);
    EXPECT_EQ(inCovers.IsRepresented(c.instance), c.included);
    EXPECT_EQ(notInCovers.IsRepresented(c.instance), c.excluded);
    EXPECT_FALSE(none.IsRepresented(c.instance));
  }
  EXPECT_EQ(atJob.GetNumberOfContexts(), 1u);
  EXPECT_EQ(none.GetNumberOfContexts(), 0u);
  // A listed context concerns every context above it, itself included, and none below or beside.
  EXPECT_TRUE(inCovers.IsContextInvolved(covers));
  EXPECT_TRUE(inCovers.IsContextInvolved(job));
  EXPECT_FALSE(inCovers.IsContextInvolved(mediaColInCover));
  EXPECT_FALSE(inCovers.IsContextInvolved(finishing));
  EXPECT_TRUE(notInCovers.IsContextInvolved(finishing));  // excluded sets concern every context
  EXPECT_FALSE(none.IsContextInvolved(job));
}

TEST_F(ContextSetTest, ConstrainableFeaturesOrderStrictlyAndShareTheirSet) {
  ContextSet a, b;
  a.Add(covers);
  b.Add(finishing);
  ConstrainableFeature const inA(FeatureId(Feature(kCopies)), a, DataModelIds::SET_INCLUDE);
  ConstrainableFeature const inB(FeatureId(Feature(kCopies)), b, DataModelIds::SET_INCLUDE);
  ConstrainableFeature const notInA(FeatureId(Feature(kCopies)), a, DataModelIds::SET_EXCLUDE);
  EXPECT_FALSE(inA == inB);
  EXPECT_NE(inA < inB, inB < inA);
  EXPECT_TRUE(inA < notInA);  // include before exclude
  EXPECT_FALSE(notInA < inA);
  EXPECT_TRUE(ConstrainableFeature(Feature(kCopies)) == ConstrainableFeature(Feature(kCopies)));
  EXPECT_FALSE(ConstrainableFeature(Feature(kCopies)) < ConstrainableFeature(Feature(kCopies)));
  EXPECT_TRUE(ConstrainableFeature(Feature(kCopies)) < ConstrainableFeature(Feature(kMedia)));
  ConstrainableFeature const copy(inA);
  EXPECT_EQ(&copy.GetContextSetIterator().GetItem(), &inA.GetContextSetIterator().GetItem());
  ConstrainableFeature const fromAddress(Path({kCovers, -2, kCopies}));
  EXPECT_TRUE(fromAddress.GetContextSetIterator().GetItem().IsEqual(Path({kCovers, -2})));
}

// ---- Feature priority ----

TEST(FeaturePriorityTest, OrderTable) {
  FeaturePriority const none;
  FeaturePriority const mutableEmpty(false, {});
  FeaturePriority const mutableEmpty2(false, {});
  FeaturePriority const immutableEmpty(true, {});
  FeaturePriority const p10(false, {10});
  FeaturePriority const p10_2(false, {10, 2});
  FeaturePriority const p9(false, {9});
  FeaturePriority user(false, {10});
  user.SetFeatureChangePriority(FeaturePriority::FCPE_USER_INTENDED_CHANGE);
  FeaturePriority sync(false, {10});
  sync.SetFeatureChangePriority(FeaturePriority::FCPE_FEATURE_SYNC);
  // Deeper than most: more levels than a priority keeps in itself, against one that keeps them.
  std::vector<std::uint32_t> const deepNumbers{10, 2, 3, 4, 5, 6, 7, 8, 9, 11};
  FeaturePriority const deep(false, deepNumbers);
  FeaturePriority const deep2(false, deepNumbers);
  FeaturePriority deepCopy(p10);
  deepCopy = deep;
  std::vector<std::uint32_t> deeperNumbers = deepNumbers;
  deeperNumbers.push_back(1);
  FeaturePriority const deeper(false, deeperNumbers);
  std::vector<std::uint32_t> higherNumbers = deepNumbers;
  higherNumbers.back() = 1;
  FeaturePriority const deepHigher(false, higherNumbers);
  struct Case {
    char const* name;
    FeaturePriority const* a;
    FeaturePriority const* b;
    bool equal, less, greater;  // a == b, a < b (a lower), a > b
  } const cases[] = {
      {"uninitialized against itself", &none, &none, true, false, false},
      {"uninitialized against another", &none, &mutableEmpty, false, false, false},
      {"two mutable empties", &mutableEmpty, &mutableEmpty2, true, false, false},
      {"immutable outranks mutable", &immutableEmpty, &mutableEmpty, false, false, true},
      {"longer is lower", &p10_2, &p10, false, true, false},
      {"smaller number is higher", &p9, &p10, false, false, true},
      {"user change outranks", &user, &p10, false, false, true},
      {"feature sync outranks", &sync, &p10, false, false, true},
      {"user change outranks feature sync", &user, &sync, false, false, true},
      {"two deep ones", &deep, &deep2, true, false, false},
      {"a deep copy", &deepCopy, &deep, true, false, false},
      {"deep is lower than its prefix", &deep, &p10_2, false, true, false},
      {"deeper is lower", &deeper, &deep, false, true, false},
      {"a smaller last number is higher", &deepHigher, &deep, false, false, true},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(*c.a == *c.b, c.equal);
    EXPECT_EQ(*c.a < *c.b, c.less);
    EXPECT_EQ(*c.a > *c.b, c.greater);
  }
  EXPECT_EQ(deep.GetLevels().size(), deepNumbers.size() + 3);
  EXPECT_EQ(deeper.GetLevels().back(), 1u);
  FeaturePriority const other;
  EXPECT_FALSE(none == other);
  EXPECT_FALSE(none.IsImmutable());
}

TEST(FeaturePriorityTest, SetFeatureChangePriorityTouchesOnlyItsLevel) {
  FeaturePriority p(true, {7});
  for (LONG ignored : {6, -1}) p.SetFeatureChangePriority(static_cast<FeaturePriority::FeatureChangePriorityEnum>(ignored));
  EXPECT_TRUE(p == FeaturePriority(true, {7}));
  p.SetFeatureChangePriority(FeaturePriority::FCPE_MUTABLE);
  EXPECT_FALSE(p.IsImmutable());
  EXPECT_TRUE(p == FeaturePriority(false, {7}));
  FeaturePriority none;
  none.SetFeatureChangePriority(FeaturePriority::FCPE_MUTABLE);
  EXPECT_FALSE(none.IsInitialized());
}

TEST(FeaturePriorityTest, DisplayText) {
  EXPECT_EQ(Text(FeaturePriority().GetDumpDisplayString(false)), u"FeaturePriority: NOT INITIALIZED");
  EXPECT_EQ(Text(FeaturePriority(true, {7, 26010}).GetDumpDisplayString(true)),
            u"FeaturePriority: 0(immutable).3(non-user-intended-change).5(non-feature-sync).7.26010");
  FeaturePriority p(false, {});
  p.SetFeatureChangePriority(FeaturePriority::FCPE_USER_INTENDED_CHANGE);
  p.SetFeatureChangePriority(FeaturePriority::FCPE_FEATURE_SYNC);
  EXPECT_EQ(Text(p.GetDumpDisplayString(false)), u"FeaturePriority: 1(mutable).2(user-intended-change).4(feature-sync)");
}

// ---- Value sets and factories ----

class ValSetTest : public ::testing::Test {
 protected:
  ModelFixture m_model;
  static std::vector<LONG> Enums(ValSet const& set) {
    std::vector<LONG> enums;
    for (ValSetIterator it = set.GetIterator(); it.MoreValues();) enums.push_back(it.GetItemThenIncrement().GetValueEnum());
    return enums;
  }
};

TEST_F(ValSetTest, ThirtyFiveArgumentConstructorStopsAtTheFirstMinusOne) {
  EXPECT_EQ(Enums(ValSet(Value(7), Value(9), Value(7), Value(-1), Value(12))), (std::vector<LONG>{7, 9}));
  EXPECT_TRUE(Enums(ValSet(Value(-1), Value(3))).empty());
  ValSet const all(Value(1), Value(2), Value(3), Value(4), Value(5), Value(6), Value(7), Value(8), Value(9),
                   Value(10), Value(11), Value(12), Value(13), Value(14), Value(15), Value(16), Value(17), Value(18),
                   Value(19), Value(20), Value(21), Value(22), Value(23), Value(24), Value(25), Value(26), Value(27),
                   Value(28), Value(29), Value(30), Value(31), Value(32), Value(33), Value(34), Value(35));
  EXPECT_EQ(all.GetSize(), 35u);
  EXPECT_TRUE(ValSet(Value(3), Value(1)) == ValSet(Value(1), Value(3)));
}

TEST_F(ValSetTest, OrderContainsAndCommonValues) {
  ValSet const empty;
  ValSet const s12(Value(1), Value(2)), s13(Value(1), Value(3)), s123(Value(1), Value(2), Value(3));
  ValSet const s2(Value(2)), s15(Value(1), Value(5));
  struct Case {
    char const* name;
    ValSet const* a;
    ValSet const* b;
    bool less, contains, common;  // a < b, a contains b, any common
  } const cases[] = {
      {"{1,2} {1,3}", &s12, &s13, true, false, true},
      {"{1,2} {1,2,3}", &s12, &s123, true, false, true},
      {"{1,2,3} {1,2}", &s123, &s12, false, true, true},
      {"{} {2}", &empty, &s2, true, false, false},
      {"{2} {1,5}", &s2, &s15, false, false, false},
      {"{2} {}", &s2, &empty, false, true, false},
      {"{} {}", &empty, &empty, false, true, false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(*c.a < *c.b, c.less);
    EXPECT_EQ(c.a->Contains(*c.b), c.contains);
    EXPECT_EQ(c.a->AreAnyValuesCommon(*c.b), c.common);
  }
  ValSet s = s123;
  s.RemoveSet(s12);
  s.Remove(ValueId(Value(9)));
  EXPECT_EQ(Enums(s), (std::vector<LONG>{3}));
  EXPECT_EQ(*s123.GetValuesAsVectorOfValueId().Get(), (std::vector<ValueId>{ValueId(Value(1)), ValueId(Value(2)),
                                                                              ValueId(Value(3))}));
}

TEST_F(ValSetTest, FromListsAndIteratorEnd) {
  ListOfValues list;
  list.AddAttributeValue(std::make_unique<OptionValue>(ValueId(Value(kLetter))));
  list.AddAttributeValue(std::make_unique<OptionValue>(ValueId(Value(kA4))));
  EXPECT_EQ(Enums(ValSet(list)), (std::vector<LONG>{kA4, kLetter}));
  ListOfValues unspecified;
  unspecified.SetIsSpecified(false);
  EXPECT_EQ(Enums(ValSet(unspecified)), (std::vector<LONG>{5001}));

  ValSet const empty;
  ValSetIterator it = empty.GetIterator();
  EXPECT_FALSE(it.MoreValues());
  EXPECT_THROW(it.GetItemThenIncrement(), TalmoException);
  EXPECT_EQ(Text(empty.GetDumpDisplayString(false)), u"{}");
}

TEST_F(ValSetTest, ValueAndFeatureFactories) {
  ValueFactory const none(ValueFactory::VFE_NO_VALUE);
  EXPECT_EQ(none.GetValue(), nullptr);
  EXPECT_EQ(ValueFactory(none).GetValue(), nullptr);
  ValueFactory const four(4);
  std::unique_ptr<AttributeValue> first = four.GetValue(), second = ValueFactory(four).GetValue();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->IsEqual(IntegerValue(4)));
  EXPECT_TRUE(second->IsEqual(*first));
  EXPECT_NE(first.get(), second.get());
  EXPECT_TRUE(ValueFactory(Value(kA4)).GetValue()->IsEqual(OptionValue(ValueId(Value(kA4)))));

  // The root is the job, the empty path: a bare feature is the path of that feature alone.
  FeatureIdWithContext expected;
  expected.PushSetting(FeatureId(Feature(kCopies)));
  EXPECT_TRUE(FeatureFactory(Feature(kCopies)).GetFeatureIdWithContext().IsEqual(expected));
  EXPECT_FALSE(FeatureFactory(Feature(kCopies)).GetFeatureIdWithContext().ContainsWildcards());
  EXPECT_TRUE(FeatureFactory(Path({kCovers, -1, kMedia})).GetFeatureIdWithContext().IsEqual(Path({kCovers, -1, kMedia})));
}

TEST(InterpretedStateTest, ShortConstructorHasNoConstrainingPriority) {
  InterpretedState const state(true, CXString(), CXString());
  EXPECT_TRUE(state.IsDisabled());
  EXPECT_FALSE(state.IsCleared());
  EXPECT_FALSE(state.IsHidden());
  EXPECT_FALSE(state.HasInfoBtnMsg());
  EXPECT_FALSE(state.HasCbrBtnMsg());
  EXPECT_EQ(state.GetMaxConstrainingFeatPriority(), 10000000);
  EXPECT_TRUE(InterpretedState(false, CXString(u"i"), CXString()).HasInfoBtnMsg());
}

}  // namespace
