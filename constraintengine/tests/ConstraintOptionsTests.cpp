// Constraint and condition options: defaults, one-field constructors, merges (right wins for
// constraints, left wins for conditions), comparisons with unset parts and display strings.
#include <gtest/gtest.h>

#include <string>

#include "../../datamodel/attributes/tests/ModelFixture.h"
#include "ComplexConditionOptions.h"
#include "ConditionOptions.h"
#include "ConstraintMkIIOptions.h"
#include "IConstraintMsgRequest.h"
#include "IntegerValue.h"
#include "ListOfValues.h"
#include "OptionValue.h"
#include "ValSet.h"

namespace {

using O = ConstraintMkIIOptions;
using C = ConditionOptions;

// Copying into a std::u16string makes EXPECT_EQ compare the characters and not two addresses. The
// copy stops at the first terminator, so the text must not be a null pointer.
std::u16string Text(CXString const& text) { return std::u16string(static_cast<LPCWSTR>(text)); }

/// A request ordered by a number; counts the comparisons made through it.
class NumberedRequest : public IConstraintMsgRequest {
 public:
  // The same message type goes to the base for each request, so the number is what tells two of
  // them apart.
  explicit NumberedRequest(int n) : IConstraintMsgRequest(IConstraintMsgGenerator::CMTE_CBR_MESSAGE), m_n(n) {}
  // The cast is unchecked: the other request must also be a NumberedRequest. That holds here
  // because Request() is what builds the requests these tests compare.
  bool IsEqual(IConstraintMsgRequest const& other) const override {
    return m_n == static_cast<NumberedRequest const&>(other).m_n;
  }
  // Strictly less, so two requests with the same number are not less in either direction.
  bool LessThan(IConstraintMsgRequest const& other) const override {
    return m_n < static_cast<NumberedRequest const&>(other).m_n;
  }

 private:
  int m_n;
};

// Each call makes a new object, so calling it twice with 1 gives two addresses that compare equal.
// A test that checks which object came through must keep the pointer it passed in.
SharedPtr<IConstraintMsgRequest> Request(int n) { return SharedPtr<IConstraintMsgRequest>(new NumberedRequest(n)); }

// Filled by position, both in Read and in the table rows. Swapping two LONG fields would still
// compile and would quietly compare the wrong numbers, so change all three places together.
struct Effective {
  LONG type, disable, removal, byPriority, rollback, debug, priority;
  std::uint32_t infoId;
};

// Goes through the getters, so an unset field shows up as the default it resolves to and not as
// unset.
Effective Read(O const& o) {
  return {o.GetConstraintType(), o.GetDisableBehaviorEnum(), o.GetAllowOrPreventCapabilityRemovalEnum(),
          o.GetDisableBasedOnFeaturePriorityEnum(), o.GetAllowOrPreventRollbackEnum(), o.GetConstraintDebugEnum(),
          o.GetPriority(), o.GetInfoBtnMsgId()};
}

// A row sets at most one field, so any other column that departs from the "default" row is a
// default derived from the type. For the preference, disable goes from 20 to 24 and priority from
// 26012 to 26010. The restriction row matches the default row, which shows that an unset type
// reads as 10.
TEST(ConstraintOptionsTest, GettersSupplyTypeDependentDefaults) {
  struct Case {
    char const* name;
    O options;
    Effective expected;
  } const cases[] = {
      {"default", O(), {10, 20, 30, 40, 50, 70, 26012, 0}},
      {"restriction", O(O::CT_INTERATTRIBUTE_RESTRICTION), {10, 20, 30, 40, 50, 70, 26012, 0}},
      // A preference disables nothing and runs at 26010; a synchronisation also prevents rollback.
      {"preference", O(O::CT_INTERATTRIBUTE_PREFERENCE), {11, 24, 30, 40, 50, 70, 26010, 0}},
      {"synchronisation", O(O::CT_INTERATTRIBUTE_SYNCHRONIZATION), {12, 24, 30, 40, 51, 70, 26007, 0}},
      {"message id", O(std::uint32_t{5}), {10, 20, 30, 40, 50, 70, 26012, 5}},
      {"priority", O(DataModelIds::OBSERVER_PRIORITY_CONSTRAINTS_LOW), {10, 20, 30, 40, 50, 70, 26013, 0}},
      {"debug", O(O::CDBG_CONSTRAINT_DEBUG_TEST), {10, 20, 30, 40, 50, 72, 26012, 0}},
  };
  for (Case const& c : cases) {
    Effective const got = Read(c.options);
    // The checks below are the same source lines for every row, so the trace is what names the
    // failing row.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(got.type, c.expected.type);
    EXPECT_EQ(got.disable, c.expected.disable);
    EXPECT_EQ(got.removal, c.expected.removal);
    EXPECT_EQ(got.byPriority, c.expected.byPriority);
    EXPECT_EQ(got.rollback, c.expected.rollback);
    EXPECT_EQ(got.debug, c.expected.debug);
    EXPECT_EQ(got.priority, c.expected.priority);
    EXPECT_EQ(got.infoId, c.expected.infoId);
  }
  // The CBR flag and the request have no column in Effective, so they are checked separately.
  EXPECT_FALSE(O().IsCbr());
  EXPECT_TRUE(O(O::CBR_TRUE).IsCbr());
  EXPECT_EQ(O().GetConstraintMsgRequest().Get(), nullptr);
}

// The disable column is the point: DBE_DISABLE_CONTROLS reads back as 21 when the merged type is a
// restriction, but as 24 when it is a preference, even though the field was set explicitly.
TEST(ConstraintOptionsTest, MergesLetTheRightWinAndNeverLetANonRestrictionDisable) {
  struct Case {
    char const* name;
    // Holds the result of the merge, already computed when the table is built; the loop just reads
    // it.
    O merged;
    LONG type, disable;
    std::uint32_t infoId;
  } const cases[] = {
      {"preference | controls", O(O::CT_INTERATTRIBUTE_PREFERENCE) | O(O::DBE_DISABLE_CONTROLS), 11, 24, 0},
      {"restriction | controls", O(O::CT_INTERATTRIBUTE_RESTRICTION) | O(O::DBE_DISABLE_CONTROLS), 10, 21, 0},
      // The rule looks at the merged type, whichever side brought it.
      {"controls | preference", O(O::DBE_DISABLE_CONTROLS) | O(O::CT_INTERATTRIBUTE_PREFERENCE), 11, 24, 0},
      {"both ids", O(std::uint32_t{3}) | O(std::uint32_t{9}), 10, 20, 9},
      {"left id only", O(std::uint32_t{3}) | O(O::DBE_DISABLE_CONTROLS_AND_HIDE), 10, 22, 3},
      {"type on both", O(O::CT_INTERATTRIBUTE_PREFERENCE) | O(O::CT_INTERATTRIBUTE_RESTRICTION), 10, 20, 0},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.merged.GetConstraintType(), c.type);
    // In "type on both" neither side sets this field. The right side turns type 11 into 10, and
    // the default follows the merged type back to 20 instead of keeping the 24 of the left
    // operand.
    EXPECT_EQ(c.merged.GetDisableBehaviorEnum(), c.disable);
    EXPECT_EQ(c.merged.GetInfoBtnMsgId(), c.infoId);
  }
  SharedPtr<IConstraintMsgRequest> left = Request(1), right = Request(2);
  // Comparing addresses shows that the merge passes on the very same request object, which an
  // equal copy would not satisfy.
  EXPECT_EQ((O(left) | O(right)).GetConstraintMsgRequest().Get(), right.Get());
  // An unset right side does not erase what the left side brought.
  EXPECT_EQ((O(left) | O()).GetConstraintMsgRequest().Get(), left.Get());
}

// Contrast with merging: target | source would keep the preference and message id 4, because
// source leaves both unset. Assignment must drop them.
TEST(ConstraintOptionsTest, AssignmentTakesEveryFieldUnsetOnesIncluded) {
  O target = O(O::CT_INTERATTRIBUTE_PREFERENCE) | O(std::uint32_t{4}) | O(DataModelIds::OBSERVER_PRIORITY_DELAYED);
  O const source(DataModelIds::OBSERVER_PRIORITY_CONSTRAINTS_LOW);
  target = source;
  EXPECT_EQ(target.GetPriority(), 26013);
  // Target held type 11 before; 10 is the default of the now unset field.
  EXPECT_EQ(target.GetConstraintType(), 10);
  EXPECT_EQ(target.GetInfoBtnMsgId(), 0u);
  // Compares the dumps as well, to catch a leftover that the three getters above do not read.
  EXPECT_EQ(target.GetDumpDisplayString(false), source.GetDumpDisplayString(false));
}

// The rows show that < does not go field by field until one decides. With type 11 on both sides
// and requests 1 and 2 the result is false, so a tie in the type is not passed on to the requests.
// With types 10 and 11 and the same requests it is true.
TEST(ConstraintOptionsTest, EqualityAndOrderWithUnsetFieldsAndMissingRequests) {
  SharedPtr<IConstraintMsgRequest> one = Request(1), two = Request(2);
  struct Case {
    char const* name;
    O left, right;
    // Two separate columns, because a pair can be neither equal nor less, as in "present against
    // missing".
    bool equal, less;
  } const cases[] = {
      // The priority takes no part.
      {"shared request, priorities differ", O(one) | O(DataModelIds::OBSERVER_PRIORITY_DELAYED),
       O(one) | O(DataModelIds::OBSERVER_PRIORITY_CONSTRAINTS), true, false},
      {"no requests", O(), O(), true, false},
      // A missing request equals only a missing one and orders first.
      {"missing against present", O(), O(one), false, true},
      {"present against missing", O(one), O(), false, false},
      {"requests ordered", O(one), O(two), false, true},
      // Unset on one side only: not equal; an unset left field is passed over by <.
      {"unset type left", O(one), O(O::CT_INTERATTRIBUTE_PREFERENCE) | O(two), false, true},
      {"set type left, unset right", O(O::CT_INTERATTRIBUTE_PREFERENCE) | O(one), O(two), false, false},
      {"set both, strictly greater", O(O::CT_INTERATTRIBUTE_RESTRICTION) | O(one),
       O(O::CT_INTERATTRIBUTE_PREFERENCE) | O(two), false, true},
      {"set both, equal", O(O::CT_INTERATTRIBUTE_PREFERENCE) | O(one), O(O::CT_INTERATTRIBUTE_PREFERENCE) | O(two),
       false, false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.left == c.right, c.equal);
    EXPECT_EQ(c.left < c.right, c.less);
  }
  // An object compared with itself must be equal and not less, also when its type is unset.
  O const same(one);
  EXPECT_TRUE(same == same);
  EXPECT_FALSE(same < same);
}

TEST(ConstraintOptionsTest, DisplayStrings) {
  // Sets just the type, yet the dump also names the disable and rollback behaviour that follow
  // from it. The trailing comma and space are part of the expected text.
  O const sync(O::CT_INTERATTRIBUTE_SYNCHRONIZATION);
  EXPECT_EQ(Text(sync.GetDumpDisplayString(false)),
            u"CT_INTERATTRIBUTE_SYNCHRONIZATION, DBE_DISABLE_NOTHING, RB_PREVENT_ROLLBACK, ");
  // Even with the flag on, options with nothing set give an empty dump; the marked defaults appear
  // in the single-field strings below.
  EXPECT_EQ(Text(O().GetDumpDisplayString(true)), u"");
  // The four calls cover set and unset against both flag values: a set id reads the same either
  // way, while an unset one appears as 0 with true and vanishes with false.
  EXPECT_EQ(Text(O(std::uint32_t{5}).GetConstrInfoBtnMsgResIdDumpDisplayString(false)), u"InfoBtnMsgResId: 5");
  EXPECT_EQ(Text(O(std::uint32_t{5}).GetConstrInfoBtnMsgResIdDumpDisplayString(true)), u"InfoBtnMsgResId: 5");
  EXPECT_EQ(Text(O().GetConstrInfoBtnMsgResIdDumpDisplayString(true)), u"InfoBtnMsgResId: 0");
  EXPECT_EQ(Text(O().GetConstrInfoBtnMsgResIdDumpDisplayString(false)), u"");
  // Marked defaults are fixed texts, even where the type-dependent default differs.
  EXPECT_EQ(Text(sync.GetPriorityDumpDisplayString(true)), u"*OBSERVER_PRIORITY_CONSTRAINTS");
  // A priority that is set does not fall back to the marked default, even when its own text is
  // empty.
  EXPECT_EQ(Text(O(DataModelIds::OBSERVER_PRIORITY_RESERVED_26010).GetPriorityDumpDisplayString(true)), u"");
  EXPECT_EQ(Text(O(static_cast<O::ConstraintType>(13)).GetConstraintTypeDumpDisplayString(true)), u"");
}

// ---- Condition options ----

class ConditionOptionsTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so the model is created before the test body
  // and outlives the local options in it.
  model_fixture::ModelFixture m_model;
};

// Separates the two kinds of getter: the plain ones return a null holder for an unset field, while
// the interpreted ones turn unset into a default value. Dereference a plain one only after
// something was set.
TEST_F(ConditionOptionsTest, DefaultReadsDefaultsAndHoldsNothing) {
  C const options;
  EXPECT_EQ(options.GetPreferredAlternateValue().Get(), nullptr);
  EXPECT_EQ(options.GetTreatmentOfUnspecified().Get(), nullptr);
  EXPECT_EQ(options.GetFeatureRelationBehavior().Get(), nullptr);
  EXPECT_EQ(options.GetInterpretedTreatmentOfUnspecified(), C::AND_VALUE_IS_NOT_UNSPECIFIED);
  EXPECT_EQ(options.GetInterpretedTreatmentOfUnspecifiedInSpecialPages(), C::USE_JOB_LEVEL_VALUE);
  EXPECT_EQ(options.GetInterpretedTreatmentOfUnsupportedFeature(), C::CONDITION_INVALID_IF_FEATURE_UNSUPPORTED);
  EXPECT_EQ(options.GetInterpretedTreatmentIfOnlyInvolvesUnsupportedValues(),
            C::CONDITION_INVALID_IF_ALL_VALUES_UNSUPPORTED);
  EXPECT_EQ(options.GetInterpretedFeatureRelationBehavior(), C::FEATURE_RELATION_SET_LOWEST_PRIORITY_FEATURE);
  EXPECT_EQ(Text(options.GetDumpDisplayString(false)), u"");
}

// The first two checks swap the same pair of values, so the result must depend on the side and not
// on a ranking of the values.
TEST_F(ConditionOptionsTest, MergesLetTheLeftWin) {
  EXPECT_EQ(*(C(C::OR_VALUE_IS_UNSPECIFIED) | C(C::AND_VALUE_IS_NOT_UNSPECIFIED)).GetTreatmentOfUnspecified().Get(),
            C::OR_VALUE_IS_UNSPECIFIED);
  EXPECT_EQ(*(C(C::AND_VALUE_IS_NOT_UNSPECIFIED) | C(C::OR_VALUE_IS_UNSPECIFIED)).GetTreatmentOfUnspecified().Get(),
            C::AND_VALUE_IS_NOT_UNSPECIFIED);
  C five(5);
  // The integer and the bool both fill the preferred value, so the two sides really compete and 5
  // has to win.
  C merged = five | C(true);
  // Must stop the test here on null, because the next check dereferences the pointer.
  ASSERT_NE(merged.GetPreferredAlternateValue().Get(), nullptr);
  EXPECT_TRUE(merged.GetPreferredAlternateValue()->IsEqual(IntegerValue(5)));
  // The merge owns a fresh copy of the chosen value.
  EXPECT_NE(merged.GetPreferredAlternateValue().Get(), five.GetPreferredAlternateValue().Get());
  // The sides set different fields, so both survive. The dump follows a fixed field order: the
  // feature relation came from the left but is printed second.
  C both = C(C::FEATURE_RELATION_ONLY_SET_LEFT_FEATURE) | C(C::CONDITION_TRUE_IF_FEATURE_UNSUPPORTED);
  EXPECT_EQ(Text(both.GetDumpDisplayString(false)),
            u"Condition Options: CONDITION_TRUE_IF_FEATURE_UNSUPPORTED, FEATURE_RELATION_ONLY_SET_LEFT_FEATURE, ");
}

// Should a copy share its holder with the source, writing through that holder would change both
// objects. The setter has to install a new holder in the copy.
TEST_F(ConditionOptionsTest, SetterReplacesTheHolderOfTheCopyOnly) {
  C const original(C::AND_VALUE_IS_NOT_UNSPECIFIED);
  C copy(original);
  copy.SetTreatmentOfUnspecifiedEnum(C::OR_VALUE_IS_UNSPECIFIED);
  EXPECT_EQ(*original.GetTreatmentOfUnspecified().Get(), C::AND_VALUE_IS_NOT_UNSPECIFIED);
  EXPECT_EQ(*copy.GetTreatmentOfUnspecified().Get(), C::OR_VALUE_IS_UNSPECIFIED);
}

TEST_F(ConditionOptionsTest, ValueSetBecomesAListInTheSetsOrder) {
  using model_fixture::Value;
  // Passed as 6003, 6001, 6002 and read back ascending, so the order comes from the set and not
  // from the arguments.
  C const options(ValSet(Value(6003), Value(6001), Value(6002)));
  // Gives null when the value is not a list. The list is borrowed from options, which stays alive
  // to the end of the test.
  auto const* list = dynamic_cast<ListOfValues const*>(options.GetPreferredAlternateValue().Get());
  ASSERT_NE(list, nullptr);
  // Guards the fixed indexes 0 to 2 used in the loop.
  ASSERT_EQ(list->GetSize(), 3u);
  LONG const expected[] = {6001, 6002, 6003};
  for (std::uint32_t i = 0; i < 3; ++i) {
    // Unchecked cast: it relies on the list elements being option values.
    auto const* option = static_cast<OptionValue const*>(list->FindAttributeByIndex(i)->GetValue());
    ValueId const* value = option->GetValueIdIfValue();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->GetValueEnum(), expected[i]);
  }
}

// Unlike the constraint options, an earlier part settles the order here. In "value decides first"
// 4 is less than 5, although the second field alone would order the pair the other way round.
TEST_F(ConditionOptionsTest, EqualityAndOrderWithUnsetParts) {
  struct Case {
    char const* name;
    C left, right;
    bool equal, less;
  } const cases[] = {
      {"both empty", C(), C(), true, false},
      // Fields 5 and 6 take no part.
      {"differ in 5 and 6 only", C(C::CONDITION_TRUE_IF_ALL_VALUES_UNSUPPORTED),
       C(C::FEATURE_RELATION_ONLY_SET_LEFT_FEATURE), true, false},
      {"same value", C(5), C(5), true, false},
      // An unset part equals only an unset one and orders before a set one.
      {"value unset left", C(), C(5), false, true},
      {"value unset right", C(5), C(), false, false},
      {"values ordered", C(4), C(5), false, true},
      {"field 2 unset left", C(), C(C::OR_VALUE_IS_UNSPECIFIED), false, true},
      {"field 2 ordered", C(C::OR_VALUE_IS_UNSPECIFIED), C(C::AND_VALUE_IS_NOT_UNSPECIFIED), false, true},
      {"value decides first", C(4) | C(C::AND_VALUE_IS_NOT_UNSPECIFIED), C(5) | C(C::OR_VALUE_IS_UNSPECIFIED), false,
       true},
      {"field 4", C(C::CONDITION_FALSE_IF_FEATURE_UNSUPPORTED), C(C::CONDITION_TRUE_IF_FEATURE_UNSUPPORTED), false,
       false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.left == c.right, c.equal);
    EXPECT_EQ(c.left < c.right, c.less);
  }
}

// Each merged operand sets a different field, so a field lost in cloning cannot be hidden by
// another one.
TEST_F(ConditionOptionsTest, CloneKeepsEveryField) {
  C options = C(7) | C(C::OR_VALUE_IS_UNSPECIFIED) | C(C::FEATURE_RELATION_PREFER_SET_LEFT_FEATURE);
  std::unique_ptr<C> clone = options.Clone();
  // Equality passes over the feature relation set above, so the dump comparison below is what
  // covers that field.
  EXPECT_TRUE(*clone == options);
  EXPECT_EQ(Text(clone->GetDumpDisplayString(false)), Text(options.GetDumpDisplayString(false)));
}

// The null pointer tells an unset preference from an explicit one, while the enum getter already
// gives the default. In the dump the same difference shows as "(Implicit)".
TEST(ComplexConditionOptionsTest, DefaultsAndDisplay) {
  ComplexConditionOptions const unset;
  EXPECT_EQ(unset.GetChangePreferenceEnum(), ComplexConditionOptions::CHANGE_LOWEST_PRIORITY);
  EXPECT_EQ(unset.GetChangePreferencePtr(), nullptr);
  EXPECT_EQ(Text(unset.GetDumpDisplayString(false)), u"");
  EXPECT_EQ(Text(unset.GetDumpDisplayString(true)), u"Complex Condition Options: CHANGE_LOWEST_PRIORITY (Implicit)");
  ComplexConditionOptions const all(ComplexConditionOptions::CHANGE_ALL);
  EXPECT_EQ(Text(all.GetDumpDisplayString(false)), u"Complex Condition Options: CHANGE_ALL");
  EXPECT_EQ(Text(all.GetDumpDisplayString(true)), u"Complex Condition Options: CHANGE_ALL");
  EXPECT_FALSE(unset == all);
  EXPECT_TRUE(ComplexConditionOptions(ComplexConditionOptions::CHANGE_ALL) == all);
  // Unset does not order before a set value here, unlike the parts of ConditionOptions.
  EXPECT_FALSE(unset < all);
}

}  // namespace
