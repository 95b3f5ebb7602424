// FeatureSelection: the statement that a feature, in a context, compares in a given way with a
// value (optionally: or differs from an except value).
#pragma once

#include "FeatureSelectionBase.h"

// Compares one setting with an owned value and can bring the setting in line with the result. The
// evaluating calls share one private path, Evaluate, and differ in direction and in whether
// reasons are recorded. Rectification takes its starting state from the same path.
class FeatureSelection : public FeatureSelectionBase {
 public:
  FeatureSelection(FeatureIdWithContext const& setting, std::unique_ptr<AttributeValue> value,
                   OperatorComparisonEnum comparison, CXString const& messageText,
                   std::unique_ptr<AttributeValue> preferredAlternateValue, std::unique_ptr<AttributeValue> exceptValue,
                   ULONG messageTextId);
  FeatureSelection(FeatureSelection const& other);

  std::unique_ptr<IDriverStateResult> Clone() const override;
  // With makeTrue false the opposite comparison is the goal; reverse selects whether the changed
  // setting or another one may be adjusted.
  bool AttemptToRectify(SettingIdWithContext const& changed, ConstraintEngine& engine, bool makeTrue,
                        RectificationReasonMap& reasons, Constraint& constraint, bool reverse) override;
  void CollectAffectedSettings(std::vector<SettingIdWithContext const*>& settings) override;
  LONG EvaluatePositive(ConstraintEngine& engine, SettingIdWithContext const& changed,
                        RectificationReasonMap& reasons) override;
  LONG EvaluateNegative(ConstraintEngine& engine, SettingIdWithContext const& changed,
                        RectificationReasonMap& reasons) override;
  CXString GetMessageText() const override { return MessageText(); }
  LONG EvaluateCurrentState(ConstraintEngine& engine, SettingIdWithContext const& changed) const override;
  bool InvolvesSetting(SettingIdWithContext const& setting) const override;

  AttributeValue const& GetValue() const { return *m_value; }
  // Null when the statement has no except value.
  AttributeValue const* GetExceptValue() const { return m_exceptValue.get(); }

 private:
  CXString ComposeMessageText() const override;
  /// A list of values compared item by item.
  bool IsListCase() const;
  // Accepts a null setting, and yields only true or false.
  LONG TestSetting(ConstraintEngine& engine, SettingIdWithContext const* setting) const;
  // Appends to collected without clearing it, and may leave items there when the result is false.
  LONG Evaluate(ConstraintEngine& engine, SettingIdWithContext const& changed, bool positive,
                std::vector<FeatureIdWithContext>& collected) const;
  LONG Record(ConstraintEngine& engine, SettingIdWithContext const& changed, bool positive,
              RectificationReasonMap& reasons);

  // Not null after construction; copies hold their own clone.
  std::unique_ptr<AttributeValue> m_value;
  std::unique_ptr<AttributeValue> m_exceptValue;
};
