// ConstraintMkII: construction, specialisation and the run of one constraint by its type.
#include "ConstraintMkII.h"

#include <memory>
#include <vector>

#include "BasicExecutionContext.h"
#include "ConstraintEngineMkII.h"
#include "ConstraintMkIIOptions.h"
#include "DeferSettingsNotifications.h"
#include "ExecutionContextLifetime.h"
#include "FeaturePriority.h"
#include "IConditionMkII.h"
#include "IConstraintEngineMkIIHost.h"

// Runs one constraint between a trigger and a target condition. Run checks that both can be
// executed, opens a mass set on the host and hands over to the restriction, preference or
// synchronization step. That step works through a RunState, and its outcome is stored in the
// constraint only afterwards, so each step still sees what the previous run left. The conditions
// must have been specialised by the main constructor, or shared from another constraint, before
// Run has any effect.
std::atomic<std::uint32_t> ConstraintMkII::s_uiNextConstraintId{1};

namespace {

constexpr WCHAR kSourceFile[] = u"constraintengine\\ConstraintMkII.cpp";

using CS = DataModelIds::ConditionStateEnum;
using Mode = IConditionMkII::RectifyConditionEnum;

bool IsDisableCondition(IConditionMkII const& condition) {
  return condition.GetDerivedClassEnum() == IConditionMkII::DCE_DISABLE_CONDITION;
}

bool NotExecutable(IConditionMkII::ConditionExecutableStateEnum state) {
  return state == IConditionMkII::CESE_NOT_EXECUTABLE_UNSUPPORTED_FEATURE ||
         state == IConditionMkII::CESE_NOT_EXECUTABLE_UNSUPPORTED_VALUES;
}

}  // namespace

/// What one run keeps: the refusals of both sides and the run's own results.
class ConstraintMkII::RunState {
 public:
  // What the last attempt on one side reported: the priority behind a refusal and the part that
  // refused. SettleConflictByPriority compares the priorities, and Force goes to the part.
  struct Side {
    FeaturePriority priority;
    SharedPtr<IConditionMkII> refusal;
  };

  RunState(ConstraintMkII& constraint) : m_constraint(constraint) {}

  /// Asks the condition for the state; true when it refused.
  bool Rectify(IConditionMkII& condition, CS state, Mode mode, bool flag, Side& side) {
    return condition.AttemptToRectifyCondition(state, m_constraint, flag, mode, side.priority, side.refusal) ==
           IConditionMkII::RCRE_FAILED;
  }
  bool RectifyTrigger(CS state, Mode mode, bool flag) {
    return Rectify(m_constraint.GetTriggerCondition(), state, mode, flag, trigger);
  }
  bool RectifyTarget(CS state, Mode mode, bool flag) {
    return Rectify(m_constraint.GetTargetCondition(), state, mode, flag, target);
  }
  /// Forces the state on the part that refused before, or on the side's condition.
  void Force(IConditionMkII& condition, CS state, Side& side) {
    IConditionMkII& part = side.refusal.Get() ? *side.refusal.Get() : condition;
    Rectify(part, state, IConditionMkII::RCE_FORCE, false, side);
  }
  // Takes back what the constraint asked of the target, by requesting CSE_INVALID with respect for
  // priority; a refusal is ignored.
  void WithdrawTarget() { RectifyTarget(DataModelIds::CSE_INVALID, IConditionMkII::RCE_RESPECT_PRIORITY, false); }

  Side trigger;
  Side target;
  // Becomes m_bInForce after the run. It starts as true, so a step has to clear it when the
  // trigger does not hold.
  bool outcome = true;
  bool aligned = false;

 private:
  ConstraintMkII& m_constraint;
};

// Relaxed order is enough, since the ids need only differ from each other and guard no other data.
std::uint32_t ConstraintMkII::NextId() { return s_uiNextConstraintId.fetch_add(1, std::memory_order_relaxed); }

ConstraintMkII::ConstraintMkII() : m_uiId(NextId()) {}

// Works on clones of both conditions, so specialising them leaves the caller's conditions alone.
// The trigger is specialised before the target, with the same records and index variable.
ConstraintMkII::ConstraintMkII(ConstraintEngineMkII* engine, IConditionMkII const& trigger, IConditionMkII const& target,
                               ConstraintMkIIOptions const& options, CXString const& location, CXString const& macro,
                               std::vector<SharedPtr<FeatureInfo>>& records)
    : m_pEngine(engine),
      m_trigger(trigger.CloneToPreSpecializeState()),
      m_target(target.CloneToPreSpecializeState()),
      m_options(options.Clone()),
      m_sLocation(location),
      m_sMacro(macro),
      m_uiId(NextId()) {
  unsigned int index = 0;
  m_trigger->Specialize(*this, records, index, true);
  m_target->Specialize(*this, records, index, false);
  m_bTargetLeads = m_target->HigherNaturalPriorityThan(*m_trigger.Get());
  // A restriction lets the target lead only if more holds than natural priority: both sides have
  // supported features, the target's value is unchanged and the target is not a disable condition.
  if (m_bTargetLeads && m_options->GetConstraintType() == ConstraintMkIIOptions::CT_INTERATTRIBUTE_RESTRICTION) {
    m_bTargetLeads = !m_trigger->IsConditionInvalidDueToUnsupportedFeatures() &&
                     !m_target->IsConditionInvalidDueToUnsupportedFeatures() &&
                     m_target->IsValueChanged() == IConditionMkII::VCE_UNCHANGED && !IsDisableCondition(*m_target.Get());
  }
}

// The copy gets an id of its own, and its run count and run results are not taken from the other
// constraint.
ConstraintMkII::ConstraintMkII(ConstraintMkII const& other)
    : m_pEngine(other.m_pEngine),
      m_trigger(other.m_trigger),
      m_target(other.m_target),
      m_options(other.m_options),
      m_sLocation(other.m_sLocation),
      m_sMacro(other.m_sMacro),
      m_uiId(NextId()) {
  if (m_trigger.Get() && m_target.Get()) m_bTargetLeads = m_target->HigherNaturalPriorityThan(*m_trigger.Get());
}

// Takes over the engine, options and texts; the conditions, the id and the run results stay as
// they were.
ConstraintMkII& ConstraintMkII::operator=(ConstraintMkII const& other) {
  if (this == &other) return *this;
  m_pEngine = other.m_pEngine;
  m_options = other.m_options;
  m_sLocation = other.m_sLocation;
  m_sMacro = other.m_sMacro;
  return *this;
}

ConstraintMkII::~ConstraintMkII() = default;

DataModelIds::ObserverPriorityEnum ConstraintMkII::GetPriority() const { return m_options->GetPriority(); }

void ConstraintMkII::ValidateCachedFeatureAndValueStatesOnCondition(bool trigger) {
  (trigger ? m_trigger : m_target)->ClearCachedFeatureAndValueStates(*this, true);
}

// The trigger is asked first, so a feature found in both conditions is reported as part of the
// first.
DataModelIds::FeatureParticipationInConstraintEnum ConstraintMkII::DoesFeatureParticipate(
    FeatureIdWithContext const& feature) const {
  if (m_trigger->DoesFeatureParticipate(feature)) return DataModelIds::FPICE_FIRST_CONDITION;
  if (m_target->DoesFeatureParticipate(feature)) return DataModelIds::FPICE_SECOND_CONDITION;
  return DataModelIds::FPICE_NOT_PARTICIPATING;
}

DataModelIds::ConstraintDisableTypeEnum ConstraintMkII::GetConstraintDisableType() const {
  switch (m_options->GetDisableBehaviorEnum()) {
    case ConstraintMkIIOptions::DBE_DISABLE_CONTROLS:
    case ConstraintMkIIOptions::DBE_DISABLE_CONTROLS_AND_HIDE:
    case ConstraintMkIIOptions::DBE_DISABLE_CONTROLS_AND_CLEAR:
      return DataModelIds::CDTE_DISABLES_FEATURE;
    case ConstraintMkIIOptions::DBE_DISABLE_NOTHING:
      return DataModelIds::CDTE_DISABLES_NOTHING;
    default:
      return DataModelIds::CDTE_DISABLES_VALUES;
  }
}

void ConstraintMkII::Run() {
  if (!m_pEngine || !m_trigger.Get() || !m_target.Get()) return;  // a default-constructed constraint
  // Counted before the comparison, so exactly kMaxRunsPerChange runs get through and later ones
  // return at once. This bounds constraints that keep setting each other off; Run itself does not
  // reset the count.
  if (++m_uiRunCount > kMaxRunsPerChange) return;
  // The context's texts are made once: a run is the engine's most frequent step, and each text
  // made anew was a heap block (a shared text only counts one more user).
  static CXString const file(kSourceFile), function(u"ConstraintMkII::Run");
  ExecutionContextLifetime const context(std::make_unique<BasicExecutionContext>(
      ECIE_EXECUTE_CONSTRAINT, file, function, __LINE__, false, CXString()));
  IConstraintEngineMkIIHost& host = m_pEngine->GetHost();
  host.BeginMassSet();
  // The mass set this run began ends however the run ends; a condition's or the data model's
  // exception goes on to the caller.
  try {
    RunState run(*this);
    bool record = true;
    if (NotExecutable(m_trigger->GetConditionExecutableState())) {
      // Withdraws only what an earlier run put in force. Clearing m_bInForce keeps the next run
      // from withdrawing it again.
      if (m_bHasRun && m_bInForce) {
        run.WithdrawTarget();
        m_bInForce = false;
      }
      record = false;
    } else {
      IConditionMkII::ConditionExecutableStateEnum const target = m_target->GetConditionExecutableState();
      // A target with unsupported values still runs if the trigger's lowest priority is immutable;
      // one with an unsupported feature never does.
      if (target == IConditionMkII::CESE_NOT_EXECUTABLE_UNSUPPORTED_FEATURE ||
          (target == IConditionMkII::CESE_NOT_EXECUTABLE_UNSUPPORTED_VALUES &&
           !m_trigger->GetLowestPriority().IsImmutable())) {
        record = false;
      }
    }
    if (record) {
      switch (m_options->GetConstraintType()) {
        case ConstraintMkIIOptions::CT_INTERATTRIBUTE_RESTRICTION:
          RunRestriction(run);
          break;
        case ConstraintMkIIOptions::CT_INTERATTRIBUTE_PREFERENCE:
          RunPreference(run);
          break;
        case ConstraintMkIIOptions::CT_INTERATTRIBUTE_SYNCHRONIZATION:
          RunSynchronization(run);
          break;
      }
      // Written only after the step has returned, because the steps read m_bHasRun and m_bInForce
      // as the previous run's results. A skipped run or an exception does not reach these lines.
      m_bHasRun = true;
      m_bInForce = run.outcome;
      m_bTargetAligned = run.aligned;
    }
  } catch (...) {
    try {
      host.EndMassSet();
    } catch (...) {  // the first failure is the one the caller hears of
    }
    throw;
  }
  // Stands outside the try block, so an exception from this call cannot lead to a second
  // EndMassSet in the handler.
  host.EndMassSet();
}

void ConstraintMkII::RunRestriction(RunState& run) {
  bool const bothApplicable = m_target->AreFeaturesApplicable() && m_trigger->AreFeaturesApplicable();
  // m_bApplicable still holds the earlier state here, so the target is withdrawn once, on the
  // change from applicable to not applicable.
  if (!bothApplicable && m_bApplicable) {
    run.WithdrawTarget();
    m_bApplicable = false;
  }
  bool evaluated = false;
  CS d = DataModelIds::CSE_INVALID;
  CS c = DataModelIds::CSE_INVALID;
  if (bothApplicable) {
    evaluated = true;
    d = m_trigger->EvaluateCondition();
    // A trigger that is fixed to false asks nothing of the target, which is then not evaluated.
    if (d != DataModelIds::CSE_FALSE_AND_FIXED) {
      c = m_target->EvaluateCondition();
      // A trigger that is CSE_TRUE_AND_FIXED is left out: it cannot give way, so the switch below
      // forces the target instead.
      if (c == DataModelIds::CSE_FALSE_AND_FIXED &&
          (d == DataModelIds::CSE_FALSE || d == DataModelIds::CSE_TRUE || d == DataModelIds::CSE_TRUE_THROUGH_JOB_LEVEL)) {
        // The target cannot hold: the trigger must not either.
        run.RectifyTrigger(DataModelIds::CSE_FALSE_AND_FIXED, IConditionMkII::RCE_FORCE, d == DataModelIds::CSE_FALSE);
        return;
      }
    }
  }
  // When the target leads, the step above is the only one that acts; the trigger's state is not
  // carried over to the target.
  if (m_bTargetLeads) return;
  if (evaluated && d != DataModelIds::CSE_FALSE_AND_FIXED) {
    switch (d) {
      case DataModelIds::CSE_TRUE_AND_FIXED:
        if (c != DataModelIds::CSE_TRUE_AND_FIXED) {
          // Asks for CSE_TRUE instead of the fixed state if capabilities must not be removed or
          // the target is a disable condition. For example, a fixed trigger and a false target
          // with CRE_PREVENT_CAPABILITY_REMOVAL end in a forced CSE_TRUE.
          bool const mild = m_options->GetAllowOrPreventCapabilityRemovalEnum() ==
                                ConstraintMkIIOptions::CRE_PREVENT_CAPABILITY_REMOVAL ||
                            IsDisableCondition(*m_target.Get());
          run.RectifyTarget(mild ? DataModelIds::CSE_TRUE : DataModelIds::CSE_TRUE_AND_FIXED, IConditionMkII::RCE_FORCE,
                            c == DataModelIds::CSE_TRUE);
        }
        run.aligned = true;
        break;
      case DataModelIds::CSE_TRUE:
      case DataModelIds::CSE_TRUE_THROUGH_JOB_LEVEL:
        if (c != DataModelIds::CSE_FALSE) {
          // The target is asked for the trigger's own state, so CSE_TRUE_THROUGH_JOB_LEVEL is
          // passed on as such.
          run.RectifyTarget(d, IConditionMkII::RCE_RESPECT_PRIORITY, true);
          run.aligned = true;
        } else {
          SettleConflictByPriority(run);
        }
        break;
      case DataModelIds::CSE_FALSE:
        // On a first run, or after one whose trigger was already false, there is nothing to take
        // back.
        if (m_bHasRun && m_bInForce) run.WithdrawTarget();
        run.outcome = false;
        break;
      default:
        break;
    }
  }
  m_bApplicable = bothApplicable && d != DataModelIds::CSE_FALSE_AND_FIXED;
  if (!m_bApplicable) run.outcome = false;
}

// Tells whether the host reports every feature of the trigger as code-driven; a trigger without
// features is not derived. The answer is worked out once and kept in m_uiTriggerDerived: 0 is not
// yet known, 1 is derived, 2 is not.
bool ConstraintMkII::IsTriggerDerived() {
  if (m_uiTriggerDerived == 0) {
    std::vector<FeatureId> features;
    m_trigger->GetParticipatingFeatureIds(features);
    bool derived = !features.empty();
    for (FeatureId const& feature : features)
      derived = derived && m_pEngine->GetHost().IsFeatureCodeDriven(feature);
    m_uiTriggerDerived = derived ? 1 : 2;
  }
  return m_uiTriggerDerived == 1;
}

// Called when the trigger is true and the target false. One side must change: the target to true
// or the trigger to false. Each side is first asked with respect for priority, and force is used
// only after a refusal, by comparing the priorities that the refusals reported.
void ConstraintMkII::SettleConflictByPriority(RunState& run) {
  IConditionMkII& trigger = *m_trigger.Get();
  IConditionMkII& target = *m_target.Get();
  Mode const respect = IConditionMkII::RCE_RESPECT_PRIORITY;
  if (IsTriggerDerived()) {
    // The driver's code derives the trigger from other settings (the exception pages, the
    // document): setting it here would not change what it is derived from, and the next
    // derivation would set it back. The target gives way, whatever its priority, so the row
    // holds whichever of the two was set first.
    if (run.RectifyTarget(DataModelIds::CSE_TRUE, respect, false)) run.Force(target, DataModelIds::CSE_TRUE, run.target);
    run.aligned = true;
    return;
  }
  FeaturePriority const triggerLowest = trigger.GetLowestPriority();
  FeaturePriority const targetLowest = target.GetLowestPriority();
  auto targetSuccess = [&run] { run.aligned = true; };
  // The trigger no longer holds, so the constraint is not in force, and the target's cached states
  // are cleared.
  auto triggerSuccess = [&] {
    target.ClearCachedFeatureAndValueStates(*this, false);
    run.outcome = false;
  };
  // The trigger goes first only if its lowest priority is strictly below the target's. On a tie,
  // or with a disable condition as target, the target goes first.
  bool const changeTrigger = !IsDisableCondition(target) && triggerLowest < targetLowest;
  if (!changeTrigger) {
    if (!run.RectifyTarget(DataModelIds::CSE_TRUE, respect, false)) return targetSuccess();
    // The target refused. It is forced unless the refusal ranks above the trigger: with the
    // trigger at 5, a refusal at 5 is overridden, while one at 7 leads on to the trigger.
    if (!run.target.priority.IsInitialized() || !(triggerLowest < run.target.priority)) {
      run.Force(target, DataModelIds::CSE_TRUE, run.target);
      return targetSuccess();
    }
    if (!run.RectifyTrigger(DataModelIds::CSE_FALSE, respect, false)) return triggerSuccess();
    // Both refused, so the lower refusal gives way and a tie goes against the trigger. With the
    // target's refusal at 7, a trigger refusal at 6 or 7 is forced, and one at 8 forces the
    // target.
    if (run.target.priority.IsInitialized() && !(run.trigger.priority > run.target.priority)) {
      run.Force(trigger, DataModelIds::CSE_FALSE, run.trigger);
      return triggerSuccess();
    }
    run.Force(target, DataModelIds::CSE_TRUE, run.target);
    return targetSuccess();
  }
  if (!run.RectifyTrigger(DataModelIds::CSE_FALSE, respect, false)) return triggerSuccess();
  // The trigger refused. With the target's lowest priority at 5, a refusal at 4 is overridden at
  // once, while one at 5 gives the target its turn.
  if (!run.trigger.priority.IsInitialized() || run.trigger.priority < targetLowest) {
    run.Force(trigger, DataModelIds::CSE_FALSE, run.trigger);
    return triggerSuccess();
  }
  if (!run.RectifyTarget(DataModelIds::CSE_TRUE, respect, false)) return targetSuccess();
  // Both refused: the target is forced only if the trigger's refusal ranks strictly higher,
  // otherwise the trigger is.
  if (run.trigger.priority.IsInitialized() && run.trigger.priority > run.target.priority) {
    run.Force(target, DataModelIds::CSE_TRUE, run.target);
    return targetSuccess();
  }
  run.Force(trigger, DataModelIds::CSE_FALSE, run.trigger);
  triggerSuccess();
}

// A preference never forces: the target is only asked with respect for priority, and a refusal is
// left at that.
void ConstraintMkII::RunPreference(RunState& run) {
  // The current settings' notifications are held back for the whole step; the deferral ends
  // however the step ends.
  std::unique_ptr<DeferSettingsNotifications> deferral = m_pEngine->GetHost().DeferCurrentSettingsNotifications();
  if (!m_target->AreFeaturesApplicable() || !m_trigger->AreFeaturesApplicable()) {
    if (m_bApplicable) {
      run.WithdrawTarget();
      m_bApplicable = false;
    }
    return;
  }
  // False only if the trigger's value is not VCE_UNCHANGED and the target's is not VCE_CHANGED. A
  // changed target therefore makes this true whatever the trigger did.
  bool const yield = m_trigger->IsValueChanged() == IConditionMkII::VCE_UNCHANGED ||
                     m_target->IsValueChanged() == IConditionMkII::VCE_CHANGED;
  CS const h = m_trigger->EvaluateCondition();
  CS const j = m_target->EvaluateCondition();
  // CSE_TRUE_THROUGH_JOB_LEVEL does not count as holding here, unlike in RunRestriction.
  if (h == DataModelIds::CSE_TRUE || h == DataModelIds::CSE_TRUE_AND_FIXED) {
    run.RectifyTarget(h, IConditionMkII::RCE_RESPECT_PRIORITY, yield || j != DataModelIds::CSE_FALSE);
  } else {
    run.outcome = false;
    // A target that has itself been changed keeps its value when the trigger stops holding,
    // because yield is then true.
    if (!yield && m_bHasRun && m_bInForce) run.WithdrawTarget();
  }
  m_bApplicable = true;
}

// Sets neither condition: it evaluates them when at least one has changed and records whether the
// trigger holds. If both are unchanged, the outcome stays at its initial true.
void ConstraintMkII::RunSynchronization(RunState& run) {
  if (!m_target->AreFeaturesApplicable() || !m_trigger->AreFeaturesApplicable()) {
    m_bApplicable = false;
    return;
  }
  if (m_trigger->IsValueChanged() != IConditionMkII::VCE_UNCHANGED ||
      m_target->IsValueChanged() != IConditionMkII::VCE_UNCHANGED) {
    CS const h = m_trigger->EvaluateCondition();
    m_target->EvaluateCondition();
    run.outcome = h == DataModelIds::CSE_TRUE || h == DataModelIds::CSE_TRUE_AND_FIXED;
  }
  m_bApplicable = true;
}
