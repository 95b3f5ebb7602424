// Boolean records over the test host: flag comparisons, the removed-value sets of capability
// constraints, satisfiability and the scalar procedure's last resort of true, then false.
#include <gtest/gtest.h>

#include "BooleanFeatureInfo.h"
#include "BooleanValue.h"
#include "ConstraintMkIIOptions.h"
#include "EngineTestHost.h"

namespace {

using namespace engine_test;
using namespace model_fixture;
using O = ConstraintMkIIOptions;
using C = ConditionOptions;
using namespace DataModelIds;

SharedPtr<AttributeValue> Flag(bool b) { return SharedPtr<AttributeValue>(new BooleanValue(b)); }
// This is an option value, not a flag; the boolean record has to accept it as an operand.
SharedPtr<AttributeValue> Unspecified() { return EngineTestHost::Option(5001); }

/// A flag feature holding true.
class BooleanRecordTest : public ::testing::Test, protected EngineOverTestHost {
 protected:
  // The path acts as a boolean feature only because SetUp marks its row as a flag.
  FeatureIdWithContext const m_duplex = Path({kMediaType});
  // Records refer to constraints by address, so the fixture keeps every constraint alive until the
  // test ends.
  std::vector<std::unique_ptr<ConstraintMkII>> m_constraints;

  void SetUp() override {
    m_engine.Initialize();
    m_host->Row(m_duplex).flag = true;
    m_host->Row(m_duplex).value = 1;
  }
  BooleanFeatureInfo& Duplex() {
    // Passing true creates the record on first use; the reference cast throws if the record is of
    // another kind.
    return dynamic_cast<BooleanFeatureInfo&>(*m_host->GetOrCreateFeatureInfo(m_duplex, true).Get());
  }
  ConstraintMkII& Constraint(O const& options = O(), std::uint32_t priority = 20) {
    m_constraints.push_back(ScriptedConstraint(m_engine, kMedia, kMediaType, options, priority));
    // The reference is to the heap object, so it stays valid when later calls make the vector
    // grow.
    return *m_constraints.back();
  }
};

TEST_F(BooleanRecordTest, ComparisonsAndSatisfiability) {
  EXPECT_EQ(Duplex().EvaluateValueCondition(EQUAL_TO, Flag(true), C()), 1);
  EXPECT_EQ(Duplex().EvaluateValueCondition(EQUAL_TO, Flag(false), C()), 0);
  EXPECT_EQ(Duplex().EvaluateValueCondition(NOT_EQUAL_TO, Flag(false), C()), 1);
  // Flags are ordered with true before false: the held true is less than false, and nothing is
  // less than true, so the next check expects no solution.
  EXPECT_EQ(Duplex().EvaluateValueCondition(LESS_THAN, Flag(false), C()), 1);
  EXPECT_FALSE(Duplex().IsConditionSatisfiable(LESS_THAN, Flag(true), C()));
  EXPECT_TRUE(Duplex().IsConditionSatisfiable(NOT_EQUAL_TO, Unspecified(), C()));
  // The integer 1 is refused although the row stores true as 1: the kind of value counts.
  EXPECT_FALSE(Duplex().IsValueSupported(SharedPtr<AttributeValue>(new IntegerValue(1))));
}

TEST_F(BooleanRecordTest, CapabilityConstraintsRemoveValues) {
  // Requiring "equal to true" removes the other flag, so the constraint is listed under false and
  // not under true.
  Duplex().ApplyCapabilityRemoval(EQUAL_TO, Flag(true), C(), Constraint());
  EXPECT_EQ(Duplex().GetRemovedSet(false).size(), 1u);
  EXPECT_TRUE(Duplex().GetRemovedSet(true).empty());
  EXPECT_FALSE(Duplex().IsValueSupported(Flag(false)));
  EXPECT_TRUE(Duplex().IsValueSupported(Flag(true)));
  EXPECT_EQ(m_host->Count("make required [175]"), 1u);  // "unspecified" goes with the default treatment
  EXPECT_FALSE(Duplex().IsConditionSatisfiable(EQUAL_TO, Flag(false), C()));
  // The same condition as above becomes satisfiable, because the option lets an unspecified value
  // fulfil it.
  EXPECT_TRUE(Duplex().IsConditionSatisfiable(EQUAL_TO, Flag(false), C(C::OR_VALUE_IS_UNSPECIFIED)));

  // This removes true as well, but its option spares "unspecified", so the count of "make
  // required" stays at 1.
  Duplex().ApplyCapabilityRemoval(NOT_EQUAL_TO, Flag(true), C(C::OR_VALUE_IS_UNSPECIFIED), Constraint());
  EXPECT_EQ(Duplex().GetRemovedSet(true).size(), 1u);
  EXPECT_EQ(m_host->Count("make required [175]"), 1u);
  // With both flags removed no specified value is left; on an untouched record this condition was
  // satisfiable.
  EXPECT_FALSE(Duplex().IsConditionSatisfiable(NOT_EQUAL_TO, Unspecified(), C()));
  // A different constraint would remove false again; the set staying at size 1 shows that the
  // option stopped it.
  Duplex().ApplyCapabilityRemoval(EQUAL_TO, Flag(true), C(), Constraint(O(O::CRE_PREVENT_CAPABILITY_REMOVAL)));
  EXPECT_EQ(Duplex().GetRemovedSet(false).size(), 1u);
  Duplex().ResetCachedStates();
  EXPECT_TRUE(Duplex().GetRemovedSet(true).empty() && Duplex().GetRemovedSet(false).empty());
}

TEST_F(BooleanRecordTest, TrueIsRestrictedFalseIsSet) {
  FeaturePriority blocking;
  ConstraintMkII& notTrue = Constraint(O(), 30);
  // Only the recorded restriction is checked here, looked up by the constraint's address; the
  // return value is ignored.
  Duplex().AttemptToSatisfyCondition(CSE_TRUE, NOT_EQUAL_TO, Flag(true), C(), notTrue, true, false, false, blocking);
  EXPECT_EQ(Duplex().GetRestrictions().count(&notTrue), 1u);
  // Make "not unspecified" true: unspecified is rejected, true restricted, false free.
  ConstraintMkII& chooser = *m_constraints.emplace_back(ScriptedConstraint(m_engine, kMediaType, kMedia, O(), 20));
  EXPECT_TRUE(Duplex().AttemptToSatisfyCondition(CSE_TRUE, NOT_EQUAL_TO, Unspecified(), C(), chooser, false, false,
                                                 true, blocking));
  // True is blocked by the restriction of priority 30, so the procedure falls back to false,
  // stored as 0.
  EXPECT_EQ(m_host->Row(m_duplex).value, 0);
  // With false restricted too, nothing is free: the blocking priority is the restriction's.
  ConstraintMkII& notFalse = Constraint(O(), 40);
  Duplex().AttemptToSatisfyCondition(CSE_TRUE, NOT_EQUAL_TO, Flag(false), C(), notFalse, true, false, false, blocking);
  EXPECT_FALSE(Duplex().AttemptToSatisfyCondition(CSE_TRUE, NOT_EQUAL_TO, Unspecified(), C(), chooser, false, false,
                                                  true, blocking));
  // True is blocked at 30 and false at 40; the priority reported is 40. `blocking` is shared by
  // all the calls, so this checks what they left in it at the end.
  EXPECT_EQ(blocking, FeaturePriority(false, {40}));
}

}  // namespace
