// FeatureSelectionRelation: the current state of two features, their rectification (in a common
// list element or by adjusting the lower-ranked feature), the settings it names and its sentence.
#include "FeatureSelectionRelation.h"

#include "Constraint.h"
#include "ConstraintEngine.h"
#include "DimensionValue.h"
#include "FeatureId.h"
#include "FeatureSelection.h"
#include "IConstraintEngineHost.h"
#include "IntegerValue.h"

#include <algorithm>
#include <limits>

using namespace driver_state;

FeatureSelectionRelation::FeatureSelectionRelation(FeatureIdWithContext const& setting,
                                                   FeatureIdWithContext const& otherSetting,
                                                   OperatorComparisonEnum comparison, CXString const& messageText,
                                                   std::unique_ptr<AttributeValue> preferredAlternateValue,
                                                   ULONG messageTextId, LONG valueRelation)
    : FeatureSelectionBase(setting, comparison, messageText, std::move(preferredAlternateValue), messageTextId),
      m_otherSetting(otherSetting),
      m_lValueRelation(valueRelation) {}

FeatureSelectionRelation::FeatureSelectionRelation(FeatureSelectionRelation const& other)
    : FeatureSelectionBase(other), m_otherSetting(other.m_otherSetting), m_lValueRelation(other.m_lValueRelation) {}

std::unique_ptr<IDriverStateResult> FeatureSelectionRelation::Clone() const {
  return std::make_unique<FeatureSelectionRelation>(*this);
}

std::unique_ptr<AttributeValue> FeatureSelectionRelation::ApplyValueRelation(
    std::unique_ptr<AttributeValue> value) const {
  if (m_lValueRelation != RELATION_NEGATIVE || !value) return value;
  if (auto* integer = dynamic_cast<IntegerValue*>(value.get())) {
    // The negation of the smallest integer does not exist: it stays as it is.
    if (integer->GetInteger() != std::numeric_limits<LONG>::min()) integer->SetInteger(-integer->GetInteger());
  } else if (auto* dimension = dynamic_cast<DimensionValue*>(value.get())) {
    Dimension length = dimension->GetDimension();
    length.ReverseSign();
    dimension->SetDimension(length);
  }
  return value;
}

LONG FeatureSelectionRelation::EvaluateCurrentState(ConstraintEngine& engine,
                                                    SettingIdWithContext const& changed) const {
  Resolved first = Resolve(engine, changed, m_setting);
  Resolved second = Resolve(engine, changed, m_otherSetting);
  if (IsOutsideRestrictions(engine, first.setting.get()) || IsOutsideRestrictions(engine, second.setting.get())) {
    return kNotApplicable;
  }
  std::unique_ptr<AttributeValue> v1 = CurrentValue(engine, first.setting.get());
  std::unique_ptr<AttributeValue> v2 = CurrentValue(engine, second.setting.get());
  return engine.GetConstraintEngineHost()->CompareValues(v1.get(), v2.get(), m_eComparison) ? kTrue : kFalse;
}

LONG FeatureSelectionRelation::Record(ConstraintEngine& engine, SettingIdWithContext const& changed, bool mustHold,
                                      bool rankDirection, RectificationReasonMap& reasons) {
  Resolved first = Resolve(engine, changed, m_setting);
  Resolved second = Resolve(engine, changed, m_otherSetting);
  if (IsOutsideRestrictions(engine, first.setting.get()) || IsOutsideRestrictions(engine, second.setting.get())) {
    return kNotApplicable;
  }
  FeatureIdWithContext const s1 = first.setting ? *first.setting : FeatureIdWithContext();
  FeatureIdWithContext const s2 = second.setting ? *second.setting : FeatureIdWithContext();
  reasons.emplace(GetPriority(engine, rankDirection, changed), RectificationReason{this, {}, mustHold, {s1, s2}});
  return kTrue;
}

LONG FeatureSelectionRelation::EvaluatePositive(ConstraintEngine& engine, SettingIdWithContext const& changed,
                                                RectificationReasonMap& reasons) {
  LONG const state = EvaluateCurrentState(engine, changed);
  if (state != kTrue) return state;
  return Record(engine, changed, true, false, reasons);
}

LONG FeatureSelectionRelation::EvaluateNegative(ConstraintEngine& engine, SettingIdWithContext const& changed,
                                                RectificationReasonMap& reasons) {
  LONG const state = EvaluateCurrentState(engine, changed);
  if (state != kFalse) return Invert(state);
  return Record(engine, changed, false, true, reasons);
}

LONG FeatureSelectionRelation::GetPriority(ConstraintEngine& engine, bool, SettingIdWithContext const& changed) {
  return std::max(engine.GetTranslatedSettingRank(m_setting, changed),
                  engine.GetTranslatedSettingRank(m_otherSetting, changed));
}

bool FeatureSelectionRelation::RectifyInCommonContext(ConstraintEngine& engine, bool makeTrue,
                                                      SettingIdWithContext const& reference,
                                                      SettingIdWithContext const* target, bool answerOnly,
                                                      RectificationReasonMap& reasons, Constraint& constraint) {
  IConstraintEngineHost& host = *engine.GetConstraintEngineHost();
  OperatorComparisonEnum const op = ComparisonFor(makeTrue);
  if (target == nullptr) return host.CompareCurrentValue(reference, nullptr, op);
  LONG state = EvaluateCurrentState(engine, reference);
  if (!makeTrue) state = Invert(state);
  if (answerOnly) return state == kTrue;
  std::unique_ptr<AttributeValue> v = CurrentValue(engine, &reference);
  if (state != kTrue) {
    std::unique_ptr<AttributeValue> related = ApplyValueRelation(v->Clone());
    if (!engine.ApplyFeatureValue(*target, related.get(), op, m_preferredAlternateValue.get())) return false;
  }
  engine.ApplyOptionValue(*target, v.get(), op, reasons, constraint);
  std::unique_ptr<AttributeValue> targetValue = CurrentValue(engine, target);
  engine.ApplyOptionValue(reference, targetValue.get(), op, reasons, constraint);
  return true;
}

bool FeatureSelectionRelation::AttemptToRectify(SettingIdWithContext const& changed, ConstraintEngine& engine,
                                                bool makeTrue, RectificationReasonMap& reasons,
                                                Constraint& constraint, bool reverse) {
  IConstraintEngineHost& host = *engine.GetConstraintEngineHost();
  SharedPtr<FeatureIdWithContext> shared;
  bool fallback = false;
  if (host.FindCorrespondingFeature(changed, m_setting, m_otherSetting, shared, fallback)) {
    if (!reverse) return RectifyInCommonContext(engine, makeTrue, changed, shared.Get(), fallback, reasons, constraint);
    if (!shared.Get()) return false;
    FeatureIdWithContext const target = ToFeatureSetting(changed);
    return RectifyInCommonContext(engine, makeTrue, *shared.Get(), &target, false, reasons, constraint);
  }
  OperatorComparisonEnum const op = ComparisonFor(makeTrue);
  Resolved first = Resolve(engine, changed, m_setting);
  Resolved second = Resolve(engine, changed, m_otherSetting);
  if (IsOutsideRestrictions(engine, first.setting.get()) || IsOutsideRestrictions(engine, second.setting.get())) {
    return true;
  }
  LONG const r1 = first.setting ? engine.GetTranslatedSettingRank(*first.setting, changed) : 0;
  LONG const r2 = second.setting ? engine.GetTranslatedSettingRank(*second.setting, changed) : 0;
  // The preferred feature and the other one, each with its statement setting.
  bool const secondPreferred = r1 < r2;
  Resolved* preferred = secondPreferred ? &second : &first;
  Resolved* other = secondPreferred ? &first : &second;
  FeatureIdWithContext const& preferredStatement = secondPreferred ? m_otherSetting : m_setting;
  FeatureIdWithContext const& otherStatement = secondPreferred ? m_setting : m_otherSetting;
  Resolved* target = nullptr;
  if (!reverse) {
    target = preferredStatement.IsEqualWithWildcards(changed) ? other : preferred;
  } else {
    target = otherStatement.IsEqualWithWildcards(changed) ? preferred : other;
  }
  Resolved* remaining = target == preferred ? other : preferred;
  SettingIdWithContext const* t = target->setting.get();
  SettingIdWithContext const* r = remaining->setting.get();
  bool const f1 = target->skip;
  bool const f2 = remaining->skip;
  std::unique_ptr<AttributeValue> unspecified = MakeUnspecifiedOptionValue();
  if (t == nullptr && r == nullptr) return host.CompareValues(unspecified.get(), unspecified.get(), op);
  if (t == nullptr || r == nullptr) {
    SettingIdWithContext const& u = t != nullptr ? *t : *r;
    if (host.CompareCurrentValue(u, unspecified.get(), op) ||
        engine.ApplyFeatureValue(u, unspecified.get(), op, m_preferredAlternateValue.get())) {
      engine.ApplyOptionValue(u, unspecified.get(), op, reasons, constraint);
    }
    if (f1 && (r == nullptr || f2 || r->IsEqual(changed))) return EvaluateCurrentState(engine, changed) == kTrue;
    return false;
  }
  if (f1) {
    if (f2 || r->IsEqual(changed)) return EvaluateCurrentState(engine, changed) == kTrue;
    std::swap(t, r);
  }
  LONG const state = EvaluateCurrentState(engine, changed);
  std::unique_ptr<AttributeValue> v = CurrentValue(engine, r);
  std::unique_ptr<AttributeValue> w;
  bool success = state == kTrue;
  if (!success) {
    std::unique_ptr<AttributeValue> related = ApplyValueRelation(v->Clone());
    success = engine.ApplyFeatureValue(*t, related.get(), op, m_preferredAlternateValue.get());
    if (!success) {
      w = CurrentValue(engine, t);
      std::unique_ptr<AttributeValue> relatedW = ApplyValueRelation(w->Clone());
      success = engine.ApplyFeatureValue(*r, relatedW.get(), op, m_preferredAlternateValue.get());
      if (success) v = CurrentValue(engine, r);
    }
  }
  if (!success) return false;
  FeatureIdWithContext const tSetting = ToFeatureSetting(*t);
  FeatureIdWithContext const rSetting = ToFeatureSetting(*r);
  // The values that now hold, recorded as selections of their own.
  SharedPtr<DriverStateResult> holdsR(
      new FeatureSelection(rSetting, v->Clone(), OPERATOR_EQUAL, CXString(), nullptr, nullptr, 0));
  RectificationReasonMap working = reasons;
  working.emplace(engine.GetChangeProcessingRank(rSetting), RectificationReason{nullptr, holdsR, true, {rSetting}});
  engine.ApplyOptionValue(tSetting, v.get(), op, working, constraint);
  if (!w) w = CurrentValue(engine, t);
  SharedPtr<DriverStateResult> holdsT(
      new FeatureSelection(tSetting, w->Clone(), OPERATOR_EQUAL, CXString(), nullptr, nullptr, 0));
  working = reasons;
  working.emplace(engine.GetChangeProcessingRank(tSetting), RectificationReason{nullptr, holdsT, true, {tSetting}});
  engine.ApplyOptionValue(rSetting, w.get(), op, working, constraint);
  return true;
}

void FeatureSelectionRelation::CollectAffectedSettings(std::vector<SettingIdWithContext const*>& settings) {
  FeatureSelectionBase::CollectAffectedSettings(settings);
  settings.push_back(&m_otherSetting);
  if (m_otherSetting.GetFeatureId().GetSyntax() == AttributeValue::AVTE_LISTOFATTRIBUTES) {
    AppendListElement(m_otherSetting, m_otherListElementSetting, settings);
  }
}

bool FeatureSelectionRelation::InvolvesSetting(SettingIdWithContext const& setting) const {
  return m_setting.IsEqualWithWildcards(setting) || m_otherSetting.IsEqualWithWildcards(setting);
}

CXString FeatureSelectionRelation::ComposeMessageText() const {
  CXString const relation = m_lValueRelation == RELATION_NEGATIVE ? CXString(u" negative of ") : CXString();
  return GetSettingDisplayString(m_setting) + GetComparisonWording(m_eComparison) + relation +
         GetSettingDisplayString(m_otherSetting);
}
