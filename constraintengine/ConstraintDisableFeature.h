// ConstraintDisableFeature: while a condition holds, the target features (or all their option
// values) are disabled, cleared or hidden.
#pragma once

#include <memory>

#include "Constraint.h"
#include "FeatureIdWithContext.h"

class DriverStateResult;
class IDriverStateResult;

class ConstraintDisableFeature : public Constraint {
 public:
  /// 0 disable the controls, 1 only the option values, 2 disable and clear, 3 disable and hide,
  /// 4 disable tracked as option-value changes, not shown in the interpreted state.
  enum KindEnum : LONG { DISABLE_CONTROLS = 0, DISABLE_VALUES_ONLY = 1, DISABLE_AND_CLEAR = 2, DISABLE_AND_HIDE = 3,
                         DISABLE_TRACKED = 4 };

  ConstraintDisableFeature(std::unique_ptr<IDriverStateResult>& condition,
                           std::vector<FeatureIdWithContext> const& targets, CXString const& text, LONG kind,
                           ULONG infoButtonMessageResourceId, bool preventsRollback,
                           SharedPtr<IConstraintMsgRequest> msgRequest, bool isCbr);
  ~ConstraintDisableFeature() override;

  bool HidesSetting() const override { return m_lKind == DISABLE_AND_HIDE; }
  bool TracksOptionValueChanges() const override { return m_lKind == DISABLE_TRACKED; }
  std::vector<SettingIdWithContext const*> GetParticipatingSettings(LONG role) override;
  bool Evaluate(SettingIdWithContext const& changed, ConstraintEngine& engine, bool hostInitialized, LONG role,
                bool reverse) override;
  LONG GetPriority() const override { return m_lKind == DISABLE_TRACKED ? 1 : 2; }

  LONG GetKind() const { return m_lKind; }
  DriverStateResult const* GetCondition() const { return m_condition.get(); }
  std::vector<FeatureIdWithContext> const& GetTargets() const { return m_targets; }

 private:
  std::unique_ptr<DriverStateResult> m_condition;
  std::vector<FeatureIdWithContext> m_targets;
  LONG m_lKind;
};
