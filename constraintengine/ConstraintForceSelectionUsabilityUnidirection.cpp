// ConstraintForceSelectionUsabilityUnidirection: construction and the one-way evaluation.
#include "ConstraintForceSelectionUsabilityUnidirection.h"

// Runs the force rule in one direction only, as a side effect that cannot fail for the caller.
ConstraintForceSelectionUsabilityUnidirection::ConstraintForceSelectionUsabilityUnidirection(
    std::unique_ptr<IDriverStateResult>& condition, std::unique_ptr<IDriverStateResult>& selection)
    : ConstraintForceSelection(condition, selection, CXString(), true, false, false, 0, false, false,
                               SharedPtr<IConstraintMsgRequest>(), false,
                               ConstraintMkIIOptions::CDBG_CONSTRAINT_DEBUG_NONE) {}

bool ConstraintForceSelectionUsabilityUnidirection::Evaluate(SettingIdWithContext const& changed,
                                                             ConstraintEngine& engine, bool hostInitialized, LONG role,
                                                             bool reverse) {
  // Passing false for checkSelectionSide means that a change on the selection's side does nothing.
  // Force's result is dropped, so a selection that could not be made true still counts as success.
  if (hostInitialized) Force(changed, engine, role, false, reverse);
  return true;
}
