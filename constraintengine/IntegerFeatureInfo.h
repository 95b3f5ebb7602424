// IntegerFeatureInfo: the record of an integer feature (kind 3). Its possible values are the
// allowed ranges of the capabilities; it compares the current integer with a condition's integer
// or range, chooses integers through the scalar procedure and narrows the range capability.
#pragma once

#include <optional>
#include <vector>

#include "ScalarFeatureInfo.h"

class IntegerFeatureInfo : public ScalarFeatureInfo {
 public:
  /// A closed range of integers.
  struct Range {
    LONG lo;
    LONG hi;
    bool operator==(Range const& other) const { return lo == other.lo && hi == other.hi; }
  };
  using Ranges = std::vector<Range>;

  IntegerFeatureInfo(FeatureIdWithContext const& address, ConstraintEngineMkII* engine);
  ~IntegerFeatureInfo() override;

  bool IsValueSupported(SharedValue const& value) override;
  void ResetCachedStates() override;
  LONG EvaluateValueCondition(DataModelIds::tagComparisonEnum comparison, SharedValue const& value,
                              ConditionOptions const& options) override;
  void ApplyCapabilityRemoval(DataModelIds::tagComparisonEnum comparison, SharedValue const& value,
                              ConditionOptions const& options, ConstraintMkII& constraint) override;
  bool IsConditionSatisfiable(DataModelIds::tagComparisonEnum comparison, SharedValue const& value,
                              ConditionOptions const& options) override;
  void ResetCurrentValueCache() override;

  /// The ranges of the capabilities; the whole 32-bit range when they give none.
  Ranges const& GetAllowedRanges();
  LONG GetCurrentIntegerValue();
  bool IsInAllowedRanges(LONG value);
  bool IsOnlyPossibleValue(LONG value);
  bool IsValueUnrestricted(LONG value) const;
  static bool CompareIntegers(LONG a, DataModelIds::tagComparisonEnum comparison, LONG b);
  /// Keeps, range by range and in place, the values that meet the comparison with the operand.
  static void RestrictRanges(Ranges& ranges, DataModelIds::tagComparisonEnum comparison, SharedValue const& operand);
  /// 0 in a range holding 0, the upper bound of a range open below, else the lower bound.
  static LONG PickValueFromRanges(Ranges const& ranges);
  /// 1 with a value free of every restriction, 2 with a value only the condition allows, 0 none.
  LONG FindValueInAllowedRanges(SharedValue const& operand, DataModelIds::tagComparisonEnum comparison,
                                LONG& value);

 protected:
  AttributeValue::AttributeValueEnum OwnValueKind() const override { return AttributeValue::AVTE_INTEGER; }
  bool IsCurrentPreferredByOtherConstraint(ConstraintMkII const& constraint) override;
  LONG TestCandidateValue(SharedValue const& candidate, SharedValue const& operand,
                          DataModelIds::tagComparisonEnum comparison, LONG treatment) override;
  FeaturePriority GetCandidatePriority(SharedValue const& candidate) override;
  std::vector<Candidate> GetLastResortCandidates(SharedValue const& operand,
                                                 DataModelIds::tagComparisonEnum comparison) override;
  SharedValue ConvertAppliedValue(SharedValue const& chosen) override;
  SharedValue GetUnspecifiedPlaceholder() const override;

 private:
  Ranges WorkingRanges();

  std::optional<Ranges> m_allowedRanges;
  std::optional<LONG> m_currentInteger;
};
