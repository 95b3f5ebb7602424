// FeatureSelectionRelation: the statement that one feature's value compares in a given way with
// another feature's value, optionally negated.
#pragma once

#include "FeatureSelectionBase.h"

class FeatureSelectionRelation : public FeatureSelectionBase {
 public:
  static constexpr LONG RELATION_SAME = 1;
  static constexpr LONG RELATION_NEGATIVE = 2;

  FeatureSelectionRelation(FeatureIdWithContext const& setting, FeatureIdWithContext const& otherSetting,
                           OperatorComparisonEnum comparison, CXString const& messageText,
                           std::unique_ptr<AttributeValue> preferredAlternateValue, ULONG messageTextId,
                           LONG valueRelation);
  FeatureSelectionRelation(FeatureSelectionRelation const& other);

  std::unique_ptr<IDriverStateResult> Clone() const override;
  bool IsFeatureRelation() const override { return true; }
  bool AttemptToRectify(SettingIdWithContext const& changed, ConstraintEngine& engine, bool makeTrue,
                        RectificationReasonMap& reasons, Constraint& constraint, bool reverse) override;
  void CollectAffectedSettings(std::vector<SettingIdWithContext const*>& settings) override;
  LONG GetPriority(ConstraintEngine& engine, bool makeTrue, SettingIdWithContext const& changed) override;
  LONG EvaluatePositive(ConstraintEngine& engine, SettingIdWithContext const& changed,
                        RectificationReasonMap& reasons) override;
  LONG EvaluateNegative(ConstraintEngine& engine, SettingIdWithContext const& changed,
                        RectificationReasonMap& reasons) override;
  CXString GetMessageText() const override { return MessageText(); }
  LONG EvaluateCurrentState(ConstraintEngine& engine, SettingIdWithContext const& changed) const override;
  bool InvolvesSetting(SettingIdWithContext const& setting) const override;

  FeatureIdWithContext const& GetOtherSetting() const { return m_otherSetting; }
  LONG GetValueRelation() const { return m_lValueRelation; }

 private:
  CXString ComposeMessageText() const override;
  std::unique_ptr<AttributeValue> ApplyValueRelation(std::unique_ptr<AttributeValue> value) const;
  LONG Record(ConstraintEngine& engine, SettingIdWithContext const& changed, bool mustHold, bool rankDirection,
              RectificationReasonMap& reasons);
  bool RectifyInCommonContext(ConstraintEngine& engine, bool makeTrue, SettingIdWithContext const& reference,
                              SettingIdWithContext const* target, bool answerOnly, RectificationReasonMap& reasons,
                              Constraint& constraint);

  FeatureIdWithContext m_otherSetting;
  std::unique_ptr<FeatureIdWithContext> m_otherListElementSetting;
  LONG m_lValueRelation;
};
