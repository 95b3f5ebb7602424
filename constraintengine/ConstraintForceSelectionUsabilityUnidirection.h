// ConstraintForceSelectionUsabilityUnidirection: a force-selection that acts in one direction
// only, once the host is initialised, and is left out of the interpreted state of settings.
#pragma once

#include "ConstraintForceSelection.h"

class ConstraintForceSelectionUsabilityUnidirection : public ConstraintForceSelection {
 public:
  ConstraintForceSelectionUsabilityUnidirection(std::unique_ptr<IDriverStateResult>& condition,
                                                std::unique_ptr<IDriverStateResult>& selection);

  bool Evaluate(SettingIdWithContext const& changed, ConstraintEngine& engine, bool hostInitialized, LONG role,
                bool reverse) override;
  bool IsUnidirectional() const override { return true; }
};
