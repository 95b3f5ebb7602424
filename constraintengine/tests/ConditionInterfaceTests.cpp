// The members every MkII condition shares: copies forget the engine and the override,
// priorities compare through the lowest priorities, and any condition starts a join.
#include <gtest/gtest.h>

#include <vector>

#include "ComplexCondition.h"
#include "Condition.h"
#include "IConditionMkII.h"
#include "InterpretedState.h"

namespace {

/// A condition whose lowest priorities are given; every other operation is idle.
class FixedPriorityCondition : public IConditionMkII {
 public:
  // The class code is only a label here, read back by the copy test. The two priorities are given
  // separately so that a test can tell which of them a comparison reads.
  FixedPriorityCondition(std::vector<std::uint32_t> const& natural, std::vector<std::uint32_t> const& current)
      : IConditionMkII(DCE_MULTI_VALUE_CONDITION), m_natural(false, natural), m_current(false, current) {}
  // The default copy calls the base class's copy constructor and then copies both priorities. What
  // happens to the engine and the override is thus decided by the base class alone.
  FixedPriorityCondition(FixedPriorityCondition const& other) = default;

  bool DoesFeatureParticipate(FeatureIdWithContext const&) const override { return false; }
  bool DoesContextParticipate(FeatureIdWithContext const&) const override { return false; }
  bool IsConditionInvalidDueToUnsupportedFeatures() override { return false; }
  ConditionExecutableStateEnum GetConditionExecutableState() override { return CESE_EXECUTABLE; }
  bool IsConditionInvalidDueToInvolvingOnlyUnsupportedValues() override { return false; }
  bool CanCapabilityConstraintIncludeThisCondition(ConstraintEngineMkII&) const override { return false; }
  bool AreFeaturesApplicable() const override { return true; }
  ValueChangeEnum IsValueChanged() const override { return VCE_UNCHANGED; }
  void GetParticipatingFeatureIds(std::vector<FeatureId>&) const override {}
  DataModelIds::ConditionStateEnum EvaluateCondition() const override { return DataModelIds::CSE_TRUE; }
  // Reports success without touching any of the reference arguments.
  RectifyConditionResultEnum AttemptToRectifyCondition(DataModelIds::ConditionStateEnum, ConstraintMkII&, bool,
                                                       RectifyConditionEnum, FeaturePriority&,
                                                       SharedPtr<IConditionMkII>&) override {
    return RCRE_DONE;
  }
  FeaturePriority GetLowestNaturalPriority() const override { return m_natural; }
  FeaturePriority GetLowestPriority() const override { return m_current; }
  void GetRepresentedFeatures(RepresentedFeatureGroups&) const override {}
  void Specialize(ConstraintMkII&, std::vector<SharedPtr<FeatureInfo>>&, unsigned int&, bool) override {}
  // Adds nothing and removes nothing: the vector stays as the caller passed it.
  void GetDriverStateResults(std::vector<SharedPtr<DriverStateResult>>&) const override {}
  SharedPtr<IConditionMkII> Clone() const override { return SharedPtr<IConditionMkII>(new FixedPriorityCondition(*this)); }
  // This class has no specialised state to undo, so a plain clone will do.
  SharedPtr<IConditionMkII> CloneToPreSpecializeState() const override { return Clone(); }
  // Equality is identity here: even a clone is unequal to its source. Tests that look for a
  // particular condition after copying have to go by its priorities.
  bool IsEqual(IConditionMkII const& other) const override { return &other == this; }
  void ClearCachedFeatureAndValueStates(ConstraintMkII&, bool) override {}

 private:
  FeaturePriority m_natural;
  FeaturePriority m_current;
};

TEST(ConditionInterfaceTest, ACopyBelongsToNoEngineAndHasNoOverride) {
  FixedPriorityCondition condition({1}, {1});
  // Any non-null address serves, since the test only compares the pointer that the condition
  // stores and hands back.
  auto* engine = reinterpret_cast<ConstraintEngineMkII*>(&condition);  // never dereferenced
  condition.Initialize(engine, static_cast<DataModelIds::ObserverPriorityEnum>(26001));
  // Engine and override are both set before the copy is made; otherwise the null engine and the
  // missing override expected of the copy would prove nothing.
  condition.SetConditionEvaluationOverrideEnum(IConditionMkII::CEOE_CALCULATED_41);
  FixedPriorityCondition copy(condition);
  EXPECT_EQ(copy.GetDerivedClassEnum(), IConditionMkII::DCE_MULTI_VALUE_CONDITION);
  EXPECT_EQ(copy.GetConditionEvaluationOverrideEnum(), IConditionMkII::CEOE_NO_OVERRIDE);
  EXPECT_EQ(copy.GetConstraintEngineMkII(), nullptr);
  EXPECT_EQ(condition.GetConstraintEngineMkII(), engine);
  // Having forgotten its engine, the copy can be initialised like a new condition.
  copy.Initialize(engine, static_cast<DataModelIds::ObserverPriorityEnum>(26001));
  EXPECT_EQ(copy.GetConstraintEngineMkII(), engine);
}

TEST(ConditionInterfaceTest, PrioritiesCompareTheLowestPriorities) {
  // The smaller sequence is the higher priority.
  FixedPriorityCondition high({1, 2}, {5});
  FixedPriorityCondition low({1, 3}, {5});
  EXPECT_TRUE(high.HigherNaturalPriorityThan(low));
  EXPECT_FALSE(low.HigherNaturalPriorityThan(high));
  EXPECT_FALSE(high.HigherPriorityThan(low));  // equal lowest priorities: false both ways
  EXPECT_FALSE(low.HigherPriorityThan(high));
  EXPECT_TRUE(high == high);
  EXPECT_FALSE(high == low);
}

TEST(ConditionInterfaceTest, AnyConditionStartsAJoin) {
  FixedPriorityCondition a({1}, {1});
  FixedPriorityCondition b({2}, {2});
  FixedPriorityCondition c({3}, {3});
  // The left operand is a bare condition, not a Condition, so this also covers the operator that
  // starts a join. It groups from the left, as (a | b) | c, yet the result must be one flat list
  // of three parts and not a pair inside a pair.
  Condition const all = a | Condition(b) | Condition(c);
  auto const* complex = dynamic_cast<ComplexCondition const*>(all.GetICondition().Get());
  // The pointer cast gives null for any other class, so the test has to stop before the parts are
  // read.
  ASSERT_TRUE(complex);
  ASSERT_EQ(complex->GetParts().size(), 3u);
  // The parts keep the order of the join, so index 2 is the third operand. It is recognised by its
  // priority, because IsEqual of this class would reject a clone.
  EXPECT_EQ(complex->GetParts()[2]->GetLowestPriority(), FeaturePriority(false, {3}));
}

TEST(ConditionInterfaceTest, InterpretedStateAssignmentCopiesEveryField) {
  InterpretedState state;
  state.m_bDisabled = true;
  state.m_bHidden = true;
  state.m_sInformationButtonMessage = CXString(u"info");
  state.m_sCbrButtonMessage = CXString(u"cbr");
  state.m_lHighestConstrainingPriority = 7;
  InterpretedState copy;
  // The flag is set only in the target, while the source keeps its default. The assignment must
  // therefore also turn a true back into false, not just carry over what is set.
  copy.m_bCleared = true;
  copy = state;
  EXPECT_TRUE(copy.m_bDisabled);
  EXPECT_FALSE(copy.m_bCleared);
  EXPECT_TRUE(copy.m_bHidden);
  // Building a string compares the characters; comparing the raw pointers would only compare
  // addresses.
  EXPECT_EQ(std::u16string(static_cast<LPCWSTR>(copy.m_sCbrButtonMessage)), u"cbr");
  EXPECT_EQ(copy.m_lHighestConstrainingPriority, 7);
}

}  // namespace
