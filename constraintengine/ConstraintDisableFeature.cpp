// ConstraintDisableFeature: its settings and its evaluation, which restricts each target found in
// the changed setting's context while the condition holds.
#include "ConstraintDisableFeature.h"

#include "ConstraintEngine.h"
#include "DriverStateResult.h"
#include "FeatureSelectionBase.h"
#include "IConstraintEngineHost.h"
#include "OptionValue.h"
#include "ValueId.h"

// Holds a condition, a list of targets and a kind, and acts on them when the engine evaluates a
// change. Evaluation works out the condition and gathers its reasons, reports to the engine
// whatever the outcome, and for a true condition looks up each target through the host and hands
// the restriction back to the engine. One kind sets the target to unspecified and then restricts
// its option values; the others restrict the feature as a whole.
ConstraintDisableFeature::ConstraintDisableFeature(std::unique_ptr<IDriverStateResult>& condition,
                                                   std::vector<FeatureIdWithContext> const& targets,
                                                   CXString const& text, LONG kind, ULONG infoButtonMessageResourceId,
                                                   bool preventsRollback, SharedPtr<IConstraintMsgRequest> msgRequest,
                                                   bool isCbr)
    : Constraint(text, kind == DISABLE_TRACKED, true, false, infoButtonMessageResourceId, std::move(msgRequest),
                 kind == DISABLE_AND_CLEAR, preventsRollback, isCbr, ConstraintMkIIOptions::CDBG_CONSTRAINT_DEBUG_NONE),
      m_condition(TakeDriverStateResult(condition)),
      m_targets(targets),
      m_lKind(kind) {}

ConstraintDisableFeature::~ConstraintDisableFeature() = default;

// Role 0 alone has settings here. The pointers to targets lead into m_targets, so they are valid
// no longer than this constraint lives. For DISABLE_VALUES_ONLY the targets take part too, so that
// a change to a target itself runs the constraint again and its value is brought back to
// unspecified.
std::vector<SettingIdWithContext const*> ConstraintDisableFeature::GetParticipatingSettings(LONG role) {
  std::vector<SettingIdWithContext const*> settings;
  if (role != 0) return settings;
  if (m_condition) m_condition->CollectAffectedSettings(settings);
  if (m_lKind == DISABLE_VALUES_ONLY) {
    for (FeatureIdWithContext const& target : m_targets) settings.push_back(&target);
  }
  return settings;
}

bool ConstraintDisableFeature::Evaluate(SettingIdWithContext const& changed, ConstraintEngine& engine, bool, LONG,
                                        bool) {
  RectificationReasonMap reasons;
  LONG const state = m_condition ? m_condition->EvaluatePositive(engine, changed, reasons) : driver_state::kFalse;
  engine.ReportConstraint(*this, changed);
  if (state != driver_state::kTrue) return true;
  IConstraintEngineHost& host = *engine.GetConstraintEngineHost();
  bool const restrictionsActive = host.AreFeatureRestrictionsActive();
  bool result = true;
  for (FeatureIdWithContext const& target : m_targets) {
    bool skip = false;
    std::unique_ptr<FeatureIdWithContext> setting = host.FindFeatureInEnclosingContext(changed, target, skip, false);
    // A target without a setting in this context cannot be disabled here.
    if (skip || !setting) continue;
    if (restrictionsActive && !host.IsFeatureWithinRestrictions(*setting)) continue;
    if (m_lKind != DISABLE_VALUES_ONLY) {
      // The null reference keeps the engine from removing capabilities directly, so the
      // restriction becomes a record on the whole feature.
      engine.ApplyOptionValue(*setting, nullptr, IDriverStateResult::OPERATOR_EQUAL, reasons, *this);
      continue;
    }
    std::vector<ValueId> supported;
    host.GetSupportedValues(*setting, supported);
    if (supported.empty()) continue;
    // With supported values 10, 20 and 30 the reference is 10: less-or-equal rules out 20 and 30,
    // greater rules out 10.
    OptionValue const first(supported.front());
    std::unique_ptr<AttributeValue> unspecified = MakeUnspecifiedOptionValue();
    result = engine.ApplyFeatureValue(*setting, unspecified.get(), IDriverStateResult::OPERATOR_EQUAL, nullptr);
    if (result) {
      // Between them the two comparisons restrict every option value.
      engine.ApplyOptionValue(*setting, &first, IDriverStateResult::OPERATOR_LESS_OR_EQUAL, reasons, *this);
      engine.ApplyOptionValue(*setting, &first, IDriverStateResult::OPERATOR_GREATER, reasons, *this);
    }
  }
  return result;
}
