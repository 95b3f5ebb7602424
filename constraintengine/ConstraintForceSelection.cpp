// ConstraintForceSelection: its settings and the force rule.
#include "ConstraintForceSelection.h"

#include "ConstraintEngine.h"
#include "DriverStateResult.h"

using namespace driver_state;

// Enforces that a selection holds while a condition does. Evaluate hands each change to Force,
// where the role tells which side changed: 0 for the condition, another value for the selection.
// Force evaluates that side and asks one result to rectify itself, then the other if the first
// cannot. If either result is null, Force changes nothing and returns true.
ConstraintForceSelection::ConstraintForceSelection(std::unique_ptr<IDriverStateResult>& condition,
                                                   std::unique_ptr<IDriverStateResult>& selection,
                                                   CXString const& text, bool disablesNothing,
                                                   bool disablesRegardlessOfPriority, bool preventsCapabilityRemoval,
                                                   ULONG infoButtonMessageResourceId, bool clearsSetting,
                                                   bool preventsRollback, SharedPtr<IConstraintMsgRequest> msgRequest,
                                                   bool isCbr, ConstraintMkIIOptions::ConstraintDebugEnum debugOption)
    : Constraint(text, disablesNothing, disablesRegardlessOfPriority, preventsCapabilityRemoval,
                 infoButtonMessageResourceId, std::move(msgRequest), clearsSetting, preventsRollback, isCbr,
                 debugOption),
      m_condition(TakeDriverStateResult(condition)),
      m_selection(TakeDriverStateResult(selection)) {}

ConstraintForceSelection::~ConstraintForceSelection() = default;

// Role 0 gives the condition's settings and role 1 the selection's; another role, or a null side,
// gives an empty list.
std::vector<SettingIdWithContext const*> ConstraintForceSelection::GetParticipatingSettings(LONG role) {
  std::vector<SettingIdWithContext const*> settings;
  if (role == 0 && m_condition) m_condition->CollectAffectedSettings(settings);
  if (role == 1 && m_selection) m_selection->CollectAffectedSettings(settings);
  return settings;
}

bool ConstraintForceSelection::Evaluate(SettingIdWithContext const& changed, ConstraintEngine& engine, bool,
                                        LONG role, bool reverse) {
  return Force(changed, engine, role, true, reverse);
}

bool ConstraintForceSelection::Force(SettingIdWithContext const& changed, ConstraintEngine& engine, LONG role,
                                     bool checkSelectionSide, bool reverse) {
  RectificationReasonMap reasons;
  bool result = true;
  if (!m_selection) return result;
  // In reverse the sides swap, so role 1 runs the condition branch below; roles other than 0 and 1
  // stay as they are.
  if (reverse && m_condition) role = role == 0 ? 1 : (role == 1 ? 0 : role);
  if (role == 0) {
    if (!m_condition) return result;
    LONG const state = m_condition->EvaluatePositive(engine, changed, reasons);
    if (state != kNotApplicable) engine.ReportConstraint(*this, changed);
    // The condition is made false only if the selection could not be made true, and never for a
    // unidirectional constraint, whose result then stays true.
    if (state == kTrue && !m_selection->AttemptToRectify(changed, engine, true, reasons, *this, reverse) &&
        !IsUnidirectional()) {
      reasons.clear();
      result = m_condition->AttemptToRectify(changed, engine, false, reasons, *this, reverse);
    }
    return result;
  }
  if (!checkSelectionSide || !m_condition) return result;
  // A feature relation tries the selection first, and only while the condition is true. Either
  // early return skips ReportConstraint.
  if (m_selection->IsFeatureRelation()) {
    RectificationReasonMap conditionReasons;
    if (m_condition->EvaluatePositive(engine, changed, conditionReasons) != kTrue) return true;
    if (m_selection->AttemptToRectify(changed, engine, true, reasons, *this, reverse)) return true;
  }
  LONG const notHolding = m_selection->EvaluateNegative(engine, changed, reasons);
  engine.ReportConstraint(*this, changed);
  // After a change on the selection's side the order is the opposite of role 0: the condition
  // gives way first, and the selection is set back only if that fails.
  if (notHolding == kTrue && !m_condition->AttemptToRectify(changed, engine, false, reasons, *this, reverse)) {
    reasons.clear();
    // Evaluated again to refill the cleared reasons with the condition's own before the selection
    // is rectified.
    if (m_condition->EvaluatePositive(engine, changed, reasons) == kNotApplicable) return true;
    result = m_selection->AttemptToRectify(changed, engine, true, reasons, *this, reverse);
  }
  return result;
}
