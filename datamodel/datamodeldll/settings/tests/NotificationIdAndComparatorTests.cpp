// The wildcard rules of change kinds and settings instances, and the comparison policies and
// comparators through which shared and plain-pointer identifiers, paths and lists compare.
#include <gtest/gtest.h>

#include <set>

#include "AttributeIdPointerComparators.h"
#include "FeatureChangeId.h"
#include "FeatureId.h"
#include "FeatureIdWithContext.h"
#include "IntegerValue.h"
#include "ListOfValues.h"
#include "SettingIdWithContextComparators.h"
#include "SettingsInstanceId.h"
#include "SharedFeatureIdSet.h"
#include "SharedPtr.h"
#include "ValueId.h"

namespace {

using namespace DataModelIds;

// Checks how change kinds and settings instances match through wildcards, and how shared pointers
// compare the objects they hold. The wildcard checks keep a symmetric match apart from one in
// which just the right operand may be the wildcard, so operand order matters. In the pointer
// checks the policy given to SharedPtr decides the result: ids and paths get an order, lists of
// values get equality without an order, and vectors of feature sets use the default policy.
TEST(FeatureChangeIdTest, WildcardsMatchEveryKindButWhatTheyLeaveOut) {
  // Both expectations belong to the same operand order: symmetric applies when either side may be
  // the wildcard, onlyOnRight when just the right side may.
  struct Case {
    FeatureChangeEnum left;
    FeatureChangeEnum right;
    bool symmetric;
    bool onlyOnRight;
  };
  // Pairs of a wildcard and another kind appear in both orders, because the right-only result can
  // change when the operands are swapped. Equal kinds match under both rules, even when the kind
  // is itself a wildcard.
  const Case cases[] = {
      {FEAT_CHANGE_VALUE_CHANGED, FEAT_CHANGE_VALUE_CHANGED, true, true},
      {FEAT_CHANGE_VALUE_CHANGED, FEAT_CHANGE_STATE_CHANGED, false, false},
      // 22013 matches 22003 both ways, but only the registration on the right is a wildcard.
      {FEAT_CHANGE_VALUE_CHANGED, FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED, true, true},
      {FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED, FEAT_CHANGE_VALUE_CHANGED, true, false},
      {FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED, FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED, true, true},
      // 22013 leaves out 22014 in either direction.
      {FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED, FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED, false, false},
      {FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED, FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED, false, false},
      // 22001 leaves out nothing.
      {FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED, FEAT_CHANGE_ANY, true, true},
      {FEAT_CHANGE_ANY, FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED, true, false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(static_cast<long>(c.left) * 100000 + c.right);
    EXPECT_EQ(FeatureChangeId(c.left).IsEqualWithWildcards(c.right), c.symmetric);
    EXPECT_EQ(FeatureChangeId(c.left).IsEqualWithWildcardsOnlyOnRight(c.right), c.onlyOnRight);
  }
  // Sorting goes by the number, without regard to wildcards: 22001 comes before 22003.
  EXPECT_TRUE(FeatureChangeId(FEAT_CHANGE_ANY) < FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED));
  // A default-constructed id is the widest wildcard, so it matches changes of any kind.
  EXPECT_EQ(FeatureChangeId().GetFeatureChangeEnum(), FEAT_CHANGE_ANY);
  EXPECT_EQ(std::u16string(static_cast<LPCWSTR>(FeatureChangeId(FEAT_CHANGE_NO_MORE_FEAT_CHANGES).GetEnumDebugDisplayString())),
            u"FEAT_CHANGE_NO_MORE_FEAT_CHANGES");
  EXPECT_EQ(std::u16string(static_cast<LPCWSTR>(FeatureChangeId::GetDebugDisplayString(static_cast<FeatureChangeEnum>(22016)))),
            u"UNKNOWN!");
}

TEST(SettingsInstanceIdTest, TheWildcardMatchesOnTheRightOrInEitherPlace) {
  const SettingsInstanceId current(SETTINGS_CURRENT);
  const SettingsInstanceId any(SETTINGS_ANY);
  EXPECT_TRUE(current.IsEqualWithWildcardsOnlyOnRight(any));
  EXPECT_FALSE(any.IsEqualWithWildcardsOnlyOnRight(current));
  EXPECT_TRUE(any.IsEqualWithWildcards(current));
  EXPECT_FALSE(current.IsEqualWithWildcards(SettingsInstanceId(SETTINGS_DEFAULT)));
  // The two ids match each other as wildcards, yet one still sorts before the other. Matching and
  // ordering therefore answer different questions.
  EXPECT_TRUE(any < current);
}

TEST(SharedPtrPolicyTest, SharedIdentifiersCompareTheirObjects) {
  using SharedId = SharedPtr<AttributeId, AttributeIdCompare>;
  // The first two pointers hold separate objects with equal contents, so their equality has to
  // come from the objects and not from the addresses. The feature id has the same number 3, which
  // shows that the kind of id counts too.
  const SharedId value(new ValueId(static_cast<tagValueEnum>(3)));
  const SharedId sameValue(new ValueId(static_cast<tagValueEnum>(3)));
  const SharedId feature(new FeatureId(static_cast<tagFeatureEnum>(3)));
  EXPECT_TRUE(value == sameValue);
  EXPECT_FALSE(value == feature);
  EXPECT_TRUE(feature < value);  // features sort before values
  EXPECT_FALSE(value < feature);

  AttributeIdPointerLessThanComparator less;
  AttributeIdPointerEqualToComparator equal;
  EXPECT_TRUE(less(feature.Get(), value.Get()));
  EXPECT_TRUE(equal(value.Get(), sameValue.Get()));
  // The set stores plain pointers and owns nothing, so the shared pointers above must outlive it.
  // The third pointer is equivalent to the first under the comparator and is dropped, which leaves
  // two members.
  std::set<AttributeId const*, AttributeIdPointerLessThanComparator> ids = {value.Get(), feature.Get(), sameValue.Get()};
  EXPECT_EQ(ids.size(), 2u);
}

TEST(SharedPtrPolicyTest, SharedPathsOrderConceptually) {
  using SharedPath = SharedPtr<SettingIdWithContext, SettingIdWithContextConceptualCompare>;
  FeatureIdWithContext low(FeatureId(static_cast<tagFeatureEnum>(5)));
  FeatureIdWithContext high(FeatureId(static_cast<tagFeatureEnum>(6)));
  // Clone returns a unique pointer, and release passes its object on to the shared pointer. Paths
  // a and c are thus two objects cloned from the same path.
  const SharedPath a(low.Clone().release());
  const SharedPath b(high.Clone().release());
  const SharedPath c(low.Clone().release());
  EXPECT_TRUE(a == c);
  EXPECT_TRUE(a < b);
  EXPECT_FALSE(b < a);
  // This comparator takes the paths themselves, not pointers to them, and has to agree with the
  // order of the policy.
  EXPECT_TRUE(SettingIdWithContextConceptualLessThanComparator()(low, high));
}

TEST(SharedPtrPolicyTest, SharedListsAreEqualRegardlessOfOrderAndNeverOrder) {
  using SharedList = SharedPtr<ListOfValues, SharedPtrCompare<ListOfValues>>;
  auto make = [](std::initializer_list<LONG> values) {
    auto* list = new ListOfValues();
    for (LONG v : values) list->AddAttributeValue(std::make_unique<IntegerValue>(v));
    return SharedList(list);
  };
  const SharedList a = make({1, 2, 3});
  const SharedList b = make({3, 2, 1});
  const SharedList c = make({1, 2});
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a == c);
  // The lists are unequal, yet neither is less than the other. A sorted container using this order
  // would take them for the same key, so this policy serves equality checks but not std::set or
  // std::map keys.
  EXPECT_FALSE(a < c);
  EXPECT_FALSE(c < a);
}

TEST(SharedPtrPolicyTest, SharedVectorsOfFeatureSetsCompareSetBySet) {
  auto set = [](std::initializer_list<LONG> enums) {
    SharedFeatureIdSet result;
    // Each number gets a FeatureId object of its own, so two sets built from the same numbers can
    // be equal through the ids' contents alone.
    for (LONG e : enums) result.GetSetRef().insert(SharedFeatureIdSet::SharedFeatureId(new FeatureId(static_cast<tagFeatureEnum>(e))));
    return result;
  };
  using SharedSets = SharedPtr<std::vector<SharedFeatureIdSet>>;
  const SharedSets shorter(new std::vector<SharedFeatureIdSet>{set({5})});
  const SharedSets longer(new std::vector<SharedFeatureIdSet>{set({5}), set({9})});
  const SharedSets same(new std::vector<SharedFeatureIdSet>{set({5}), set({9})});
  // This is one set of two ids, whereas longer holds two sets of one id each.
  const SharedSets greater(new std::vector<SharedFeatureIdSet>{set({5, 9})});
  EXPECT_TRUE(shorter < longer);  // a proper prefix is less
  EXPECT_FALSE(longer < shorter);
  EXPECT_TRUE(longer == same);
  EXPECT_FALSE(shorter == longer);
  // Both vectors have one element, so their length decides nothing and the comparison falls to the
  // sets inside.
  EXPECT_TRUE(shorter < greater);  // {5} < {5, 9}
}

}  // namespace
