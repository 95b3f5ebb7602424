// Shared feature-id sets and indexed collections: sharing between copies, deep copies,
// membership, intersection, order and the index rules of the collection.
#include <gtest/gtest.h>

#include <vector>

#include "SharedFeatureIdIndexedSets.h"
#include "SharedFeatureIdSet.h"

namespace {

// Each call makes a new FeatureId, so two handles for the same number point to different objects.
// The tests rely on this: equal Get() pointers mean one element is shared, not just that the
// numbers match. The number is cast to the enum without a check.
SharedFeatureIdSet::SharedFeatureId Shared(LONG feature) {
  return SharedFeatureIdSet::SharedFeatureId(new FeatureId(static_cast<DataModelIds::tagFeatureEnum>(feature)));
}

// Filling goes through GetSetRef, so the result holds elements rather than plain numbers. A
// repeated number adds nothing: {9, 5, 9} ends up as 5 and 9.
SharedFeatureIdSet SetOf(std::vector<LONG> const& features) {
  SharedFeatureIdSet set;
  for (LONG feature : features) set.GetSetRef().insert(Shared(feature));
  return set;
}

// GetSetRef makes the elements of a set that was kept as numbers, even through a const reference.
// Use NumbersIn instead where the set has to stay in number form.
std::vector<LONG> Enums(SharedFeatureIdSet const& set) {
  std::vector<LONG> enums;
  for (auto const& element : set.GetSetRef()) enums.push_back(element.Get()->GetFeatureEnum());
  return enums;
}

TEST(SharedFeatureIdSet, CopiesShareAndDeepCopiesDoNot) {
  SharedFeatureIdSet first = SetOf({5});
  SharedFeatureIdSet second;
  // The assignment makes second use the storage of first, so the 9 inserted through second shows
  // up in first.
  second = first;
  second.GetSetRef().insert(Shared(9));
  EXPECT_EQ(Enums(first), (std::vector<LONG>{5, 9}));

  // Only the container is duplicated, not the FeatureId objects its handles point to. After the
  // insert, deep holds 5, 9 and 12 while first still holds two elements.
  SharedFeatureIdSet deep = SharedFeatureIdSet::CreateDeepCopy(first);
  deep.GetSetRef().insert(Shared(12));
  EXPECT_EQ(first.GetSize(), 2u);
  // The elements themselves stay shared.
  EXPECT_EQ(deep.GetSetRef().begin()->Get(), first.GetSetRef().begin()->Get());
}

TEST(SharedFeatureIdSet, OneElementPerEnumAndMembershipByEnum) {
  SharedFeatureIdSet set = SetOf({9, 5, 9});
  EXPECT_EQ(Enums(set), (std::vector<LONG>{5, 9}));
  EXPECT_TRUE(set.IsFeatureIdInSet(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(9))));
  EXPECT_TRUE(set.IsFeatureIdInSet(Shared(5)));
  EXPECT_FALSE(set.IsFeatureIdInSet(Shared(6)));
  // A handle without a feature is a valid question and is answered with false.
  EXPECT_FALSE(set.IsFeatureIdInSet(SharedFeatureIdSet::SharedFeatureId()));
}

TEST(SharedFeatureIdSet, EqualityAndOrder) {
  struct Case {
    std::vector<LONG> left, right;
    bool equal, less;
  } const cases[] = {
      {{9, 5}, {5, 9}, true, false},  // insertion order does not matter
      {{5}, {5, 9}, false, true},     // a proper prefix is less
      {{9}, {5, 9}, false, false},    // the first differing enum decides
      {{}, {5}, false, true},
      {{5, 7}, {5, 9}, false, true},
  };
  // Both operands are built anew for each comparison, so the results rest on the numbers alone and
  // not on shared storage or shared elements.
  for (Case const& c : cases) {
    EXPECT_EQ(SetOf(c.left) == SetOf(c.right), c.equal);
    EXPECT_EQ(SetOf(c.left) < SetOf(c.right), c.less);
  }
}

TEST(SharedFeatureIdSet, IntersectionTakesThisSetsElements) {
  SharedFeatureIdSet mine = SetOf({3, 5, 9});
  SharedFeatureIdSet theirs = SetOf({5, 9, 11});
  SharedFeatureIdSet common = mine.GetIntersection(theirs);
  EXPECT_EQ(Enums(common), (std::vector<LONG>{5, 9}));
  // Feature 5 exists as two objects, one in each operand. The result has to hold the one from
  // mine, which is its second element, after 3.
  EXPECT_EQ(common.GetSetRef().begin()->Get(), std::next(mine.GetSetRef().begin())->Get());
  // The result has a container of its own, so emptying it must leave the three elements of mine in
  // place.
  common.GetSetRef().clear();
  EXPECT_EQ(mine.GetSize(), 3u);
}

TEST(SharedFeatureIdIndexedSets, DefaultHasOneEmptySet) {
  SharedFeatureIdIndexedSets sets;
  EXPECT_EQ(sets.GetNumSharedFeatureIdSets(), 1u);
  EXPECT_TRUE(sets.AreAllEmpty());
  EXPECT_EQ(sets.GetTotalSize(), 0u);
}

TEST(SharedFeatureIdIndexedSets, IndexRules) {
  SharedFeatureIdIndexedSets sets(SetOf({1}));
  sets.SetSharedFeatureIdSet(SetOf({7, 8}), 3);  // appends empty sets 1 and 2
  EXPECT_EQ(sets.GetNumSharedFeatureIdSets(), 4u);
  EXPECT_TRUE(sets.GetSharedFeatureIdSetRef(1).IsEmpty());
  EXPECT_TRUE(sets.GetSharedFeatureIdSetRef(2).IsEmpty());
  EXPECT_EQ(Enums(sets.GetSharedFeatureIdSetRef(3)), (std::vector<LONG>{7, 8}));
  // The fallback gives access to set 0 itself and appends nothing, so the total below stays at 1 +
  // 0 + 0 + 2 = 3.
  EXPECT_EQ(Enums(sets.GetSharedFeatureIdSetRef(5)), (std::vector<LONG>{1}));  // past the end: set 0
  EXPECT_EQ(sets.GetTotalSize(), 3u);
  EXPECT_TRUE(sets.IsFeatureIdInAnySet(Shared(8)));
  EXPECT_FALSE(sets.IsFeatureIdInAnySet(SharedFeatureIdSet::SharedFeatureId()));
  sets.SetSharedFeatureIdSet(SetOf({2}), 1);  // an existing index is replaced
  EXPECT_EQ(Enums(sets.GetSharedFeatureIdSetRef(1)), (std::vector<LONG>{2}));
}

TEST(SharedFeatureIdIndexedSets, CopiesShareDeepCopiesDoNot) {
  SharedFeatureIdIndexedSets sets;
  sets.SetSharedFeatureIdSet(SetOf({4}), 1);
  SharedFeatureIdIndexedSets shared = sets;
  SharedFeatureIdIndexedSets deep = SharedFeatureIdIndexedSets::CreateDeepCopy(sets);
  // Both inserts come after the copies were taken. The shared copy sees {2} and {4, 6}, three in
  // total, while the deep copy keeps its empty set 0 and {4}.
  sets.GetSharedFeatureIdSetRef(1).GetSetRef().insert(Shared(6));
  sets.GetSharedFeatureIdSetRef(0).GetSetRef().insert(Shared(2));
  EXPECT_EQ(shared.GetTotalSize(), 3u);
  EXPECT_EQ(deep.GetTotalSize(), 1u);
  EXPECT_EQ(deep.GetNumSharedFeatureIdSets(), 2u);
}

TEST(SharedFeatureIdIndexedSets, IntersectionOfTheUnions) {
  // The sets are merged before they are compared: {1, 5, 9} against {1, 2, 9} gives {1, 9}.
  // Matching index by index would find nothing, since {1, 5} shares nothing with {9} and index 1
  // of theirs is empty.
  SharedFeatureIdIndexedSets mine(SetOf({1, 5}));
  mine.SetSharedFeatureIdSet(SetOf({5, 9}), 1);
  SharedFeatureIdIndexedSets theirs(SetOf({9}));
  theirs.SetSharedFeatureIdSet(SetOf({1, 2}), 2);
  EXPECT_EQ(Enums(mine.GetIntersection(theirs)), (std::vector<LONG>{1, 9}));
}

// ---- Sets kept as feature numbers ----------------------------------------------------------------

SharedFeatureIdSet NumbersOf(std::vector<LONG> const& features) {
  // The numbers are passed on unsorted and with their repeats; the set has to bring them into
  // order and drop duplicates itself.
  SharedFeatureIdSet::FeatureEnums numbers;
  for (LONG feature : features) numbers.push_back(static_cast<DataModelIds::tagFeatureEnum>(feature));
  return SharedFeatureIdSet(numbers);
}

// This works for both forms and does not turn numbers into elements, so a test can look at a set
// and go on testing its number form.
std::vector<LONG> NumbersIn(SharedFeatureIdSet const& set) {
  std::vector<LONG> numbers;
  for (DataModelIds::tagFeatureEnum feature : set.GetFeatureEnums()) numbers.push_back(feature);
  return numbers;
}

TEST(SharedFeatureIdSet, NumbersAnswerAsTheSetOfTheirFeatures) {
  // The lists cover an empty set, unsorted input with a repeat, a set that contains another one,
  // and {2, 4}, which shares nothing with the rest. Each is paired with every list, itself
  // included.
  std::vector<std::vector<LONG>> const contents = {{}, {5}, {9, 5, 9}, {3, 5, 9, 11}, {2, 4}};
  for (auto const& a : contents) {
    SharedFeatureIdSet const numbers = NumbersOf(a);
    SharedFeatureIdSet const set = SetOf(a);
    EXPECT_EQ(NumbersIn(numbers), NumbersIn(set));
    EXPECT_EQ(numbers.GetSize(), set.GetSize());
    EXPECT_EQ(numbers.IsEmpty(), set.IsEmpty());
    for (LONG f : {2, 3, 5, 6, 9, 11}) EXPECT_EQ(numbers.IsFeatureIdInSet(Shared(f)), set.IsFeatureIdInSet(Shared(f)));
    for (auto const& b : contents) {
      EXPECT_EQ(numbers == NumbersOf(b), set == SetOf(b));
      EXPECT_EQ(numbers == SetOf(b), set == SetOf(b));
      EXPECT_EQ(numbers < SetOf(b), set < SetOf(b));
      // The mixed comparison is run in both directions, so that the number form is tested as the
      // right operand as well as the left.
      EXPECT_EQ(SetOf(b) < numbers, SetOf(b) < set);
      EXPECT_EQ(NumbersIn(numbers.GetIntersection(SetOf(b))), NumbersIn(set.GetIntersection(NumbersOf(b))));
    }
    // Reading them leaves them numbers; GetSetRef makes the elements, in the same order.
    EXPECT_EQ(Enums(numbers), NumbersIn(set));
  }
}

TEST(SharedFeatureIdSet, SortedNumbersAreTheOrderAndContentOfTheSetOfTheFeatures) {
  std::vector<std::vector<LONG>> const contents = {{}, {5}, {3, 5, 9}, {9, 5, 9}, {5, 5}, {11, 3, 3, 2}};
  for (auto const& features : contents) {
    std::vector<FeatureId> ids;
    for (LONG f : features) ids.emplace_back(static_cast<DataModelIds::tagFeatureEnum>(f));
    std::vector<LONG> sorted;
    for (DataModelIds::tagFeatureEnum f : SharedFeatureIdSet::SortedNumbers(ids)) sorted.push_back(f);
    // The expected list comes from a set built element by element, so {11, 3, 3, 2} must give 2,
    // 3, 11 by both routes.
    EXPECT_EQ(sorted, NumbersIn(SetOf(features)));
  }
}

TEST(SharedFeatureIdSet, NumbersTakeInsertionsAndRemovalsAndStaySharedOnceMade) {
  SharedFeatureIdSet numbers = NumbersOf({4, 8});
  SharedFeatureIdSet copy = numbers;
  SharedFeatureIdSet deep = SharedFeatureIdSet::CreateDeepCopy(numbers);
  SharedFeatureIdSet::FeatureIdSet more;
  for (LONG f : {8, 2, 10}) more.insert(Shared(f));
  // Merging {2, 8, 10} into {4, 8} adds only 2 and 10. The copy shares the storage and sees them;
  // the deep copy taken before does not.
  numbers.Insert(more);
  EXPECT_EQ(NumbersIn(copy), (std::vector<LONG>{2, 4, 8, 10}));
  EXPECT_EQ(NumbersIn(deep), (std::vector<LONG>{4, 8}));
  // Erase reports whether the number was there, so the second call returns false. The removal is
  // made through copy and read back through numbers.
  EXPECT_TRUE(copy.Erase(static_cast<DataModelIds::tagFeatureEnum>(4)));
  EXPECT_FALSE(copy.Erase(static_cast<DataModelIds::tagFeatureEnum>(4)));
  EXPECT_EQ(NumbersIn(numbers), (std::vector<LONG>{2, 8, 10}));

  // A reference to the made set sees later changes through every copy.
  SharedFeatureIdSet::FeatureIdSet& made = numbers.GetSetRef();
  EXPECT_EQ(made.size(), 3u);
  // All three features are present already, so this adds nothing. Erasing 10 and inserting 1 then
  // leaves {1, 2, 8}, and made must still refer to that same set, changed in place.
  copy.Insert(more);
  EXPECT_TRUE(copy.Erase(static_cast<DataModelIds::tagFeatureEnum>(10)));
  SharedFeatureIdSet::FeatureIdSet one;
  one.insert(Shared(1));
  copy.Insert(one);
  EXPECT_EQ(Enums(numbers), (std::vector<LONG>{1, 2, 8}));
  EXPECT_EQ(made.size(), 3u);
  EXPECT_EQ(made.begin()->Get()->GetFeatureEnum(), 1);

  // Numbers merge in as numbers into a set kept so (an empty one among them) and as elements
  // into a made one; a set kept as numbers lends them until it is made.
  auto const asEnums = [](std::initializer_list<LONG> list) {
    SharedFeatureIdSet::FeatureEnums enums;
    for (LONG f : list) enums.push_back(static_cast<DataModelIds::tagFeatureEnum>(f));
    return enums;
  };
  // An explicit empty list starts the set in number form, unlike the default constructor used
  // further down.
  SharedFeatureIdSet empty{SharedFeatureIdSet::FeatureEnums()};
  empty.Insert(asEnums({3, 7}));
  // A null result means that the set holds elements. The assertion stops the test here because the
  // next line dereferences the pointer.
  ASSERT_NE(empty.GetCompactFeatureEnums(), nullptr);
  EXPECT_EQ(*empty.GetCompactFeatureEnums(), asEnums({3, 7}));
  SharedFeatureIdSet elements;  // a new set holds elements from the start
  elements.Insert(asEnums({3, 7}));
  EXPECT_EQ(elements.GetCompactFeatureEnums(), nullptr);
  EXPECT_EQ(elements.GetSetRef().size(), 2u);
  SharedFeatureIdSet compact = NumbersOf({2, 7, 9});
  compact.Insert(asEnums({1, 7, 8, 12}));
  EXPECT_EQ(NumbersIn(compact), (std::vector<LONG>{1, 2, 7, 8, 9, 12}));
  ASSERT_NE(compact.GetCompactFeatureEnums(), nullptr);
  // This call switches the form for good: the list of numbers is gone afterwards, and the next
  // insert has to reach the set that this reference names. Of 0, 8 and 20 only two are new, so six
  // elements become eight.
  SharedFeatureIdSet::FeatureIdSet const& madeElements = compact.GetSetRef();
  EXPECT_EQ(compact.GetCompactFeatureEnums(), nullptr);
  compact.Insert(asEnums({0, 8, 20}));
  EXPECT_EQ(madeElements.size(), 8u);
  EXPECT_EQ(Enums(compact), (std::vector<LONG>{0, 1, 2, 7, 8, 9, 12, 20}));

  // The indexed sets compute their intersection and deep copies without making elements.
  SharedFeatureIdIndexedSets sets(NumbersOf({1, 5}));
  sets.SetSharedFeatureIdSet(NumbersOf({9}), 1);
  SharedFeatureIdIndexedSets const deepSets = SharedFeatureIdIndexedSets::CreateDeepCopy(sets);
  // The erase comes after the deep copy, which therefore still counts {1, 5} and {9}. Its union
  // {1, 5, 9} is then intersected with a set held as elements.
  sets.GetSharedFeatureIdSetRef(0).Erase(static_cast<DataModelIds::tagFeatureEnum>(5));
  EXPECT_EQ(deepSets.GetTotalSize(), 3u);
  EXPECT_EQ(NumbersIn(deepSets.GetIntersection(SharedFeatureIdIndexedSets(SetOf({5, 9, 12})))),
            (std::vector<LONG>{5, 9}));
}

}  // namespace
