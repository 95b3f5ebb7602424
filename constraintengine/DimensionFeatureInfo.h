// DimensionFeatureInfo: the record of a length feature (kind 2). Its possible values are one
// allowed range of lengths; equality is tolerant to just under half a unit of the operand, and
// value choosing steps through whole units.
#pragma once

#include <optional>
#include <vector>

#include "Dimension.h"
#include "ScalarFeatureInfo.h"

class DimensionFeatureInfo : public ScalarFeatureInfo {
 public:
  /// A closed range of lengths.
  struct Span {
    Dimension lo;
    Dimension hi;
    bool Holds(Dimension const& d) const { return lo <= d && d <= hi; }
  };

  DimensionFeatureInfo(FeatureIdWithContext const& address, ConstraintEngineMkII* engine);
  ~DimensionFeatureInfo() override;

  bool IsValueSupported(SharedValue const& value) override;
  void ResetCachedStates() override;
  LONG EvaluateValueCondition(DataModelIds::tagComparisonEnum comparison, SharedValue const& value,
                              ConditionOptions const& options) override;
  void ApplyCapabilityRemoval(DataModelIds::tagComparisonEnum comparison, SharedValue const& value,
                              ConditionOptions const& options, ConstraintMkII& constraint) override;
  bool IsConditionSatisfiable(DataModelIds::tagComparisonEnum comparison, SharedValue const& value,
                              ConditionOptions const& options) override;
  void ResetCurrentValueCache() override;

  /// The capability's minimum and maximum; -1000 mm to 1000 mm when both are 0.
  Span const& GetAllowedRange();
  Dimension GetCurrentDimensionValue();
  bool IsOnlyPossibleValue(Dimension const& value);
  bool IsValueUnrestricted(Dimension const& value) const;
  /// Tolerant comparison: equal within just under half a unit of `units`.
  static bool CompareDimensions(Dimension const& a, DataModelIds::tagComparisonEnum comparison, Dimension const& b,
                                Dimension::UnitsEnum units);
  /// Narrows [lo, hi] to the values that meet the comparison; false when none remain.
  static bool NarrowRange(DataModelIds::tagComparisonEnum comparison, SharedValue const& operand, Dimension& lo,
                          Dimension& hi, std::vector<Span>& excluded);
  /// The first whole-unit step from lo below hi outside the excluded ranges; empty when none.
  static SharedValue PickValueFromRange(Dimension const& lo, Dimension const& hi, std::vector<Span> const& excluded,
                                        Dimension::UnitsEnum units);
  LONG FindValueInAllowedRange(SharedValue const& operand, DataModelIds::tagComparisonEnum comparison,
                               SharedValue& candidate);

 protected:
  AttributeValue::AttributeValueEnum OwnValueKind() const override { return AttributeValue::AVTE_DIMENSION; }
  bool IsCurrentPreferredByOtherConstraint(ConstraintMkII const& constraint) override;
  LONG TestCandidateValue(SharedValue const& candidate, SharedValue const& operand,
                          DataModelIds::tagComparisonEnum comparison, LONG treatment) override;
  FeaturePriority GetCandidatePriority(SharedValue const& candidate) override;
  std::vector<Candidate> GetLastResortCandidates(SharedValue const& operand,
                                                 DataModelIds::tagComparisonEnum comparison) override;
  SharedValue ConvertAppliedValue(SharedValue const& chosen) override;
  SharedValue GetUnspecifiedPlaceholder() const override;

 private:
  Span ReadLimits();

  std::optional<Span> m_allowedRange;
  std::optional<Dimension> m_currentDimension;
};
