// ConstraintInvalidCombination: its settings and its evaluation, which makes the combination false.
#include "ConstraintInvalidCombination.h"

#include "ConstraintEngine.h"
#include "DriverStateResult.h"

// Keeps a combination of statements from holding. Evaluate asks the combination for its state and,
// where it applies, has it rectify itself to false, then reports the constraint to the engine. A
// null combination changes nothing and yields true.
ConstraintInvalidCombination::ConstraintInvalidCombination(std::unique_ptr<IDriverStateResult>& combination,
                                                           CXString const& text, bool disablesNothing,
                                                           bool disablesRegardlessOfPriority,
                                                           bool preventsCapabilityRemoval,
                                                           ULONG infoButtonMessageResourceId, bool preventsRollback)
    : Constraint(text, disablesNothing, disablesRegardlessOfPriority, preventsCapabilityRemoval,
                 infoButtonMessageResourceId, SharedPtr<IConstraintMsgRequest>(), false, preventsRollback, false,
                 ConstraintMkIIOptions::CDBG_CONSTRAINT_DEBUG_NONE),
      m_combination(TakeDriverStateResult(combination)) {}

ConstraintInvalidCombination::~ConstraintInvalidCombination() = default;

// The combination is the only side, so roles other than 0 give an empty list.
std::vector<SettingIdWithContext const*> ConstraintInvalidCombination::GetParticipatingSettings(LONG role) {
  std::vector<SettingIdWithContext const*> settings;
  if (role == 0 && m_combination) m_combination->CollectAffectedSettings(settings);
  return settings;
}

bool ConstraintInvalidCombination::Evaluate(SettingIdWithContext const& changed, ConstraintEngine& engine, bool, LONG,
                                            bool reverse) {
  RectificationReasonMap reasons;
  bool result = true;
  // The test is for applicability, not for truth: any state but kNotApplicable goes on to
  // AttemptToRectify. The reasons gathered here are cleared first, so that call starts with an
  // empty map.
  if (m_combination && m_combination->EvaluatePositive(engine, changed, reasons) != driver_state::kNotApplicable) {
    reasons.clear();
    result = m_combination->AttemptToRectify(changed, engine, false, reasons, *this, reverse);
  }
  // Reported on every path, even when the combination is null or not applicable.
  engine.ReportConstraint(*this, changed);
  return result;
}
