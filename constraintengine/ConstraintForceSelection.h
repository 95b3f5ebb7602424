// ConstraintForceSelection: while a condition holds, a selection must hold; when it does not, the
// selection is made true or, failing that, the condition false.
#pragma once

#include <memory>

#include "Constraint.h"

class DriverStateResult;
class IDriverStateResult;

class ConstraintForceSelection : public Constraint {
 public:
  ConstraintForceSelection(std::unique_ptr<IDriverStateResult>& condition, std::unique_ptr<IDriverStateResult>& selection,
                           CXString const& text, bool disablesNothing, bool disablesRegardlessOfPriority,
                           bool preventsCapabilityRemoval, ULONG infoButtonMessageResourceId, bool clearsSetting,
                           bool preventsRollback, SharedPtr<IConstraintMsgRequest> msgRequest, bool isCbr,
                           ConstraintMkIIOptions::ConstraintDebugEnum debugOption);
  ~ConstraintForceSelection() override;

  std::vector<SettingIdWithContext const*> GetParticipatingSettings(LONG role) override;
  bool Evaluate(SettingIdWithContext const& changed, ConstraintEngine& engine, bool hostInitialized, LONG role,
                bool reverse) override;

  DriverStateResult const* GetCondition() const { return m_condition.get(); }
  DriverStateResult const* GetSelection() const { return m_selection.get(); }

 protected:
  /// The force rule; `checkSelectionSide` lets a change on the selection's side act.
  bool Force(SettingIdWithContext const& changed, ConstraintEngine& engine, LONG role, bool checkSelectionSide,
             bool reverse);

 private:
  std::unique_ptr<DriverStateResult> m_condition;
  std::unique_ptr<DriverStateResult> m_selection;
};
