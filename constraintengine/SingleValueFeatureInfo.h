// SingleValueFeatureInfo: the family of records whose value the constraints can only test for
// equality (a text, a byte string, a moment): one template over the value class, its typed value,
// its equality and the typed value of a feature without a value. StringFeatureInfo,
// BytesFeatureInfo and DateTimeFeatureInfo instantiate it.
#pragma once

#include <optional>
#include <vector>

#include "ConditionOptions.h"
#include "ConstraintMkII.h"
#include "ConstraintMkIIOptions.h"
#include "IConstraintEngineMkIIHost.h"
#include "ScalarFeatureInfo.h"

/// Traits: Value (the attribute value class), Typed, kKind, kRecordKind, TypedOf(value),
/// Absent() (the typed value without a current value), Equal(a, b), PreferenceEqual(a, b).
template <class Traits>
class SingleValueFeatureInfo : public ScalarFeatureInfo {
 public:
  using Value = typename Traits::Value;
  using Typed = typename Traits::Typed;

  // Passes the traits' record kind to the base, so the three instantiations differ at run time by
  // this kind and by the value kind that OwnValueKind reports.
  SingleValueFeatureInfo(FeatureIdWithContext const& address, ConstraintEngineMkII* engine)
      : ScalarFeatureInfo(Traits::kRecordKind, address, engine) {}

  /// The current typed value; the class's value for none, kept until the cache is reset.
  Typed GetCurrentTypedValue() {
    // An engaged m_current also covers the feature without a value: Absent() is stored like any
    // other result, so later calls return it without reading the value again.
    if (!m_current) {
      Value const* value = AsOwn(GetCurrentValue());
      m_current = value ? Traits::TypedOf(*value) : Traits::Absent();
    }
    return *m_current;
  }

  // A null or unspecified value suits only a feature that is not required, and an unspecified one
  // must also be an option or of this record's own kind. A specified value needs only the right
  // kind.
  bool IsValueSupported(SharedValue const& value) override {
    if (!value.Get() || IsUnspecifiedValue(value)) {
      return (!value.Get() || IsOption(value) || AsOwn(value)) && !IsRequired();
    }
    return AsOwn(value) != nullptr;
  }

  // Answers 0 when the comparison fails, 1 when it holds, 2 when it holds on a fixed value and 4
  // when it holds through the job-level value. A result other than 5 from the base's
  // pre-evaluation is final and returned as it is.
  LONG EvaluateValueCondition(DataModelIds::tagComparisonEnum comparison, SharedValue const& value,
                              ConditionOptions const& options) override {
    LONG const pre = PreEvaluateValueCondition(comparison, value, options);
    if (pre != 5) return pre;
    SharedPtr<FeatureInfo> jobLevel = GetJobLevelFeatureInfo();
    // The cast also yields null when the job-level record is of another instantiation; the
    // feature's own value is then compared. The job level steps in only while this feature has no
    // current value and the options ask for it.
    auto* job = dynamic_cast<SingleValueFeatureInfo*>(jobLevel.Get());
    bool const throughJob = job && !HasCurrentValue() &&
                            options.GetInterpretedTreatmentOfUnspecifiedInSpecialPages() ==
                                ConditionOptions::USE_JOB_LEVEL_VALUE;
    // Comparisons other than equal and not equal answer 1 before the operand is looked at, so they
    // hold even against a foreign operand.
    if (comparison != DataModelIds::EQUAL_TO && comparison != DataModelIds::NOT_EQUAL_TO) return 1;
    Value const* operand = AsOwn(value);
    if (!operand) return 0;  // a foreign operand meets nothing
    Typed const current = throughJob ? job->GetCurrentTypedValue() : GetCurrentTypedValue();
    if (!Holds(current, comparison, Traits::TypedOf(*operand), Traits::Equal)) return 0;
    if (throughJob) return 4;
    return IsValueFixed() ? 2 : 1;
  }

  bool IsConditionSatisfiable(DataModelIds::tagComparisonEnum, SharedValue const&, ConditionOptions const&) override {
    return true;
  }

  // Acts only when the constraint allows capability removal and the operand is the unspecified
  // option. Equal to unspecified means the feature must go, so it is removed from its parent; not
  // equal to unspecified means it must have a value, so it is made required.
  void ApplyCapabilityRemoval(DataModelIds::tagComparisonEnum comparison, SharedValue const& value,
                              ConditionOptions const&, ConstraintMkII& constraint) override {
    if (constraint.GetConstraintOptions().GetAllowOrPreventCapabilityRemovalEnum() !=
            ConstraintMkIIOptions::CRE_ALLOW_CAPABILITY_REMOVAL ||
        !IsOption(value) || !IsUnspecifiedValue(value))
      return;
    if (comparison == DataModelIds::EQUAL_TO) {
      if (IsSupported()) {
        GetHost().RemoveFeatureFromParent(GetFeatureIdWithContext());
        // The cached states were computed while the feature was still supported, so they are
        // dropped after the removal.
        ResetCachedStatesAndPriority();
      }
    } else if (comparison == DataModelIds::NOT_EQUAL_TO && !IsRequired()) {
      GetHost().MakeFeatureRequired(GetFeatureIdWithContext());
    }
  }

  // m_current is derived from the value the base caches, so both must be dropped together;
  // otherwise GetCurrentTypedValue would go on answering the old value.
  void ResetCurrentValueCache() override {
    m_current.reset();
    FeatureInfo::ResetCurrentValueCache();
  }

  /// No restriction rejects the value.
  bool IsValueUnrestricted(Typed const& typed) const { return !FirstRejects(typed); }

  /// The comparison rule: EQUAL_TO equal, NOT_EQUAL_TO unequal, any other always.
  template <class Equal>
  static bool Holds(Typed const& a, DataModelIds::tagComparisonEnum comparison, Typed const& b, Equal equal) {
    if (comparison == DataModelIds::EQUAL_TO) return equal(a, b);
    if (comparison == DataModelIds::NOT_EQUAL_TO) return !equal(a, b);
    return true;
  }

 protected:
  AttributeValue::AttributeValueEnum OwnValueKind() const override { return Traits::kKind; }

  // Preferences of the asking constraint are skipped, so that it cannot count itself as support.
  // Operands of another kind are passed over, and PreferenceEqual may be looser or stricter than
  // the Equal used for conditions.
  bool IsCurrentPreferredByOtherConstraint(ConstraintMkII const& constraint) override {
    Typed const current = GetCurrentTypedValue();
    for (auto const& [owner, entry] : GetPreferences()) {
      if (owner == &constraint) continue;
      Value const* operand = AsOwn(entry.second);
      if (operand && Holds(current, entry.first, Traits::TypedOf(*operand), Traits::PreferenceEqual)) return true;
    }
    return false;
  }

  // Answers 0 when the candidate does not meet the condition, 1 when it does and no restriction is
  // in the way, and 2 when it does but is restricted.
  LONG TestCandidateValue(SharedValue const& candidate, SharedValue const& operand,
                          DataModelIds::tagComparisonEnum comparison, LONG treatment) override {
    // The local keeps the substituted value alive while own points into it.
    SharedValue const tested = SubstituteJobLevel(candidate, treatment);
    Value const* own = AsOwn(tested);
    if (!own || !own->IsSpecified()) {
      // No value satisfies "not equal to X" for an own operand X, and "equal to unspecified". With
      // other pairs it passes only under treatment 0, and a required feature refuses it in either
      // case.
      bool const suits = (AsOwn(operand) && comparison == DataModelIds::NOT_EQUAL_TO) ||
                         (IsOption(operand) && comparison == DataModelIds::EQUAL_TO);
      if (!suits && treatment != 0) return 0;
      if (IsRequired()) return 0;
      return GetUnspecifiedDisableSet().empty() ? 1 : 2;
    }
    Typed const typed = Traits::TypedOf(*own);
    if (Value const* condition = AsOwn(operand)) {
      if (!Holds(typed, comparison, Traits::TypedOf(*condition), Traits::Equal)) return 0;
    } else if (!IsOption(operand) || comparison == DataModelIds::EQUAL_TO) {
      return 0;  // the unspecified value to equal, or a foreign operand
    }
    return IsValueUnrestricted(typed) ? 1 : 2;
  }

  FeaturePriority GetCandidatePriority(SharedValue const& candidate) override {
    Value const* own = AsOwn(candidate);
    if (!own) return FeaturePriority();
    Typed const typed = Traits::TypedOf(*own);
    // Uses the same Rejects test as IsValueUnrestricted, so the priority comes from the entries
    // that make TestCandidateValue answer 2 for a specified value.
    return HighestViolatedPriority([&typed](Entry const& entry) { return Rejects(entry, typed); });
  }

  std::vector<Candidate> GetLastResortCandidates(SharedValue const&, DataModelIds::tagComparisonEnum) override {
    return {};
  }

  SharedValue GetUnspecifiedPlaceholder() const override { return SharedValue(new Value()); }

 private:
  // Null and foreign values both come back as null, so callers need one test; the kind check is
  // what makes the static cast valid. The pointer does not own the value.
  static Value const* AsOwn(SharedValue const& value) {
    return value.Get() && value->GetAttributeValueType() == Traits::kKind ? static_cast<Value const*>(value.Get())
                                                                           : nullptr;
  }
  /// Whether one restriction entry rejects the value.
  static bool Rejects(Entry const& entry, Typed const& typed) {
    // A restriction to equal the unspecified option rejects every typed value, while one to differ
    // from it rejects none. An operand of another kind rejects nothing.
    if (IsOption(entry.second)) return entry.first == DataModelIds::EQUAL_TO;
    Value const* operand = AsOwn(entry.second);
    return operand && !Holds(typed, entry.first, Traits::TypedOf(*operand), Traits::Equal);
  }
  bool FirstRejects(Typed const& typed) const {
    for (auto const& [constraint, entry] : GetRestrictions()) {
      if (Rejects(entry, typed)) return true;
    }
    return false;
  }

  // Empty means not read since the last reset, which differs from holding Absent().
  std::optional<Typed> m_current;
};
