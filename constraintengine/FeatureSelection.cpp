// FeatureSelection: evaluation (item by item for a list of values), rectification through the
// engine's services, the settings it names and its sentence.
#include "FeatureSelection.h"

#include "Constraint.h"
#include "ConstraintEngine.h"
#include "FeatureId.h"
#include "IConstraintEngineHost.h"
#include "ListOfValuesItemId.h"

using namespace driver_state;

// Tests one setting against a stored value and, on request, has the engine adjust the setting
// until the comparison, or its opposite, holds. Evaluation and rectification both begin by
// resolving the statement's setting in the context of the changed one. Evaluate gathers the
// settings it tested, and Record turns them into reasons only when the outcome is true. A null
// value given at construction is replaced by the unspecified one, so the other methods dereference
// m_value without a check.
FeatureSelection::FeatureSelection(FeatureIdWithContext const& setting, std::unique_ptr<AttributeValue> value,
                                   OperatorComparisonEnum comparison, CXString const& messageText,
                                   std::unique_ptr<AttributeValue> preferredAlternateValue,
                                   std::unique_ptr<AttributeValue> exceptValue, ULONG messageTextId)
    : FeatureSelectionBase(setting, comparison, messageText, std::move(preferredAlternateValue), messageTextId),
      m_value(value ? std::move(value) : MakeUnspecifiedOptionValue()),
      m_exceptValue(std::move(exceptValue)) {}

FeatureSelection::FeatureSelection(FeatureSelection const& other)
    : FeatureSelectionBase(other),
      m_value(other.m_value->Clone()),
      m_exceptValue(other.m_exceptValue ? other.m_exceptValue->Clone() : nullptr) {}

std::unique_ptr<IDriverStateResult> FeatureSelection::Clone() const { return std::make_unique<FeatureSelection>(*this); }

// True when the setting is a list but the stored value is one specified value. A stored list or
// the unspecified value is compared with the setting as a whole instead.
bool FeatureSelection::IsListCase() const {
  return m_value->IsSpecified() && m_value->GetAttributeValueType() != AttributeValue::AVTE_LISTOFVALUES &&
         m_setting.GetFeatureId().GetUniqueSyntax() == AttributeValue::AVTE_LISTOFVALUES;
}

// An except value adds a second way to be true. With "equal to A, except B", a current A passes
// the first test, a current C passes because it differs from B, and only a current B gives false.
// A null setting is tested as the unspecified value.
LONG FeatureSelection::TestSetting(ConstraintEngine& engine, SettingIdWithContext const* setting) const {
  IConstraintEngineHost& host = *engine.GetConstraintEngineHost();
  std::unique_ptr<AttributeValue> current = CurrentValue(engine, setting);
  if (host.CompareValues(current.get(), m_value.get(), m_eComparison)) return kTrue;
  if (m_exceptValue && !host.CompareValues(current.get(), m_exceptValue.get(), OPERATOR_EQUAL)) return kTrue;
  return kFalse;
}

LONG FeatureSelection::Evaluate(ConstraintEngine& engine, SettingIdWithContext const& changed, bool positive,
                                std::vector<FeatureIdWithContext>& collected) const {
  Resolved resolved = Resolve(engine, changed, m_setting);
  if (IsOutsideRestrictions(engine, resolved.setting.get())) return kNotApplicable;
  if (IsListCase()) {
    LONG state = kUndetermined;
    if (!resolved.setting) return state;
    LONG const count = engine.GetConstraintEngineHost()->GetListValueCount(*resolved.setting);
    // Inversion is applied to each item, so the negative direction needs every item to fail the
    // comparison. For items 3 and 5 tested as equal to 3, the positive direction stops at 5 and
    // the negative one at 3: both give false.
    for (LONG index = 0; index < count; ++index) {
      FeatureIdWithContext item(*resolved.setting);
      item.PushListOfValuesItemId(ListOfValuesItemId(static_cast<std::uint32_t>(index)));
      LONG itemState = TestSetting(engine, &item);
      if (!positive) itemState = Invert(itemState);
      if (itemState == kFalse) return kFalse;
      collected.push_back(item);
      state = itemState;
    }
    // A list without items never enters the loop and stays undetermined.
    return state;
  }
  if (resolved.setting) collected.push_back(*resolved.setting);
  LONG const state = TestSetting(engine, resolved.setting.get());
  return positive ? state : Invert(state);
}

// Uses the positive direction throughout; AttemptToRectify inverts the result itself when the
// statement is to become false.
LONG FeatureSelection::EvaluateCurrentState(ConstraintEngine& engine, SettingIdWithContext const& changed) const {
  std::vector<FeatureIdWithContext> dropped;
  return Evaluate(engine, changed, true, dropped);
}

LONG FeatureSelection::Record(ConstraintEngine& engine, SettingIdWithContext const& changed, bool positive,
                              RectificationReasonMap& reasons) {
  std::vector<FeatureIdWithContext> collected;
  LONG const state = Evaluate(engine, changed, positive, collected);
  if (state != kTrue) return state;
  // Reached when the setting was not found but the unspecified value satisfies the test. The true
  // outcome still gets a reason, with rank 0 and a default setting.
  if (collected.empty()) {
    reasons.emplace(0, RectificationReason{this, {}, positive, {FeatureIdWithContext()}});
    return state;
  }
  for (FeatureIdWithContext const& setting : collected) {
    reasons.emplace(engine.GetChangeProcessingRank(setting), RectificationReason{this, {}, positive, {setting}});
  }
  return state;
}

LONG FeatureSelection::EvaluatePositive(ConstraintEngine& engine, SettingIdWithContext const& changed,
                                        RectificationReasonMap& reasons) {
  return Record(engine, changed, true, reasons);
}

LONG FeatureSelection::EvaluateNegative(ConstraintEngine& engine, SettingIdWithContext const& changed,
                                        RectificationReasonMap& reasons) {
  return Record(engine, changed, false, reasons);
}

// Returns whether the wanted state is accepted as reached; true also covers the early exits where
// nothing is changed.
bool FeatureSelection::AttemptToRectify(SettingIdWithContext const& changed, ConstraintEngine& engine, bool makeTrue,
                                        RectificationReasonMap& reasons, Constraint& constraint, bool reverse) {
  IConstraintEngineHost& host = *engine.GetConstraintEngineHost();
  Resolved resolved = Resolve(engine, changed, m_setting);
  if (IsOutsideRestrictions(engine, resolved.setting.get())) return true;
  OperatorComparisonEnum const op = ComparisonFor(makeTrue);
  // With no setting to change, the answer is whether the unspecified value already meets the
  // wanted comparison.
  if (!resolved.setting) {
    std::unique_ptr<AttributeValue> unspecified = MakeUnspecifiedOptionValue();
    return host.CompareValues(unspecified.get(), m_value.get(), op);
  }
  FeatureIdWithContext const& s = *resolved.setting;
  // A value the user chose is not overridden by a one-way constraint.
  if (constraint.IsUnidirectional() && engine.IsUserChange(s)) return true;
  if (m_exceptValue && !CurrentValue(engine, &s)->IsEqual(*m_exceptValue)) return true;
  // Normally the setting the user or engine just changed is left alone and other settings are
  // adjusted; with reverse set, only the changed setting itself is adjusted. A setting that may
  // not be adjusted must already satisfy the comparison, and then just its options are updated.
  bool const acts = reverse ? s.IsEqual(changed) : !s.IsEqual(changed);
  if (!acts) {
    if (!host.CompareCurrentValue(s, m_value.get(), op)) return false;
    engine.ApplyOptionValue(s, m_value.get(), op, reasons, constraint);
    return true;
  }
  // Read before the options are restricted below, so the state describes the setting as it was on
  // entry.
  LONG state = EvaluateCurrentState(engine, changed);
  if (state == kUndetermined) return false;
  if (!makeTrue) state = Invert(state);
  bool const restricted = engine.RestrictOptionValuesDirectly(s, m_value.get(), op, reasons, constraint);
  if (state != kTrue) {
    // When the lookup asked for a skip, the value is not altered: an unmet statement fails here,
    // and a met one succeeds without the option step below.
    if (resolved.skip) return false;
    if (!engine.ApplyFeatureValue(s, m_value.get(), op, m_preferredAlternateValue.get())) return false;
  }
  if (!resolved.skip && !restricted) engine.ApplyOptionValue(s, m_value.get(), op, reasons, constraint);
  return true;
}

// The base may add the same element setting again; AppendListElement recognises it by address, so
// it is listed once.
void FeatureSelection::CollectAffectedSettings(std::vector<SettingIdWithContext const*>& settings) {
  if (IsListCase()) AppendListElement(m_setting, m_listElementSetting, settings);
  FeatureSelectionBase::CollectAffectedSettings(settings);
}

bool FeatureSelection::InvolvesSetting(SettingIdWithContext const& setting) const {
  return m_setting.IsEqualWithWildcards(setting);
}

CXString FeatureSelection::ComposeMessageText() const {
  return GetSettingDisplayString(m_setting) + GetComparisonWording(m_eComparison) +
         GetValueDisplayString(m_setting, *m_value);
}
