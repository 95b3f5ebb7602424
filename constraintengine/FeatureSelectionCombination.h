// FeatureSelectionCombination: the AND or the OR of other driver-state results, with the
// children's priority order kept per context root and direction.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "DriverStateResult.h"

class FeatureSelectionCombination : public DriverStateResult {
 public:
  /// Takes both results over when both are present; otherwise starts without children.
  FeatureSelectionCombination(std::unique_ptr<IDriverStateResult>& first, std::unique_ptr<IDriverStateResult>& second,
                              OperatorLogicalEnum logicalOperator);
  FeatureSelectionCombination(FeatureSelectionCombination const& other);
  FeatureSelectionCombination& operator=(FeatureSelectionCombination const&) = delete;

  std::unique_ptr<IDriverStateResult> Clone() const override;
  void AddDriverStateResult(std::unique_ptr<IDriverStateResult>& result) override;
  bool IsFeatureRelation() const override { return false; }
  void ReservedOperation() override {}
  bool AttemptToRectify(SettingIdWithContext const& changed, ConstraintEngine& engine, bool makeTrue,
                        RectificationReasonMap& reasons, Constraint& constraint, bool reverse) override;
  void CollectAffectedSettings(std::vector<SettingIdWithContext const*>& settings) override;
  LONG GetPriority(ConstraintEngine& engine, bool makeTrue, SettingIdWithContext const& changed) override;
  LONG EvaluatePositive(ConstraintEngine& engine, SettingIdWithContext const& changed,
                        RectificationReasonMap& reasons) override;
  LONG EvaluateNegative(ConstraintEngine& engine, SettingIdWithContext const& changed,
                        RectificationReasonMap& reasons) override;

  OperatorLogicalEnum GetLogicalOperator() const { return m_eLogicalOperator; }
  std::size_t GetChildCount() const { return m_children.size(); }
  DriverStateResult& GetChild(std::size_t index) const { return *m_children[index]; }

 private:
  using PriorityOrder = std::multimap<LONG, DriverStateResult*>;
  /// The children by priority for the direction, computed once per context root.
  PriorityOrder const& ChildrenInPriorityOrder(ConstraintEngine& engine, SettingIdWithContext const& changed,
                                               bool direction);
  /// The AND/OR fold: `decisive` ends it, undetermined taints it, `otherwise` when neither.
  LONG Fold(ConstraintEngine& engine, SettingIdWithContext const& changed, RectificationReasonMap& reasons,
            bool positive, bool byPriority, LONG decisive, LONG otherwise);

  std::vector<std::unique_ptr<DriverStateResult>> m_children;
  std::map<LONG, SharedPtr<PriorityOrder>> m_positiveOrderCache;
  std::map<LONG, SharedPtr<PriorityOrder>> m_negativeOrderCache;
  OperatorLogicalEnum m_eLogicalOperator;
};
