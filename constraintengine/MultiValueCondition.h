// MultiValueCondition: an option feature compared with a set of values: it is one of them, none
// of them, contains them. Option and multi-option records decide; other records count as true.
#pragma once

#include "SimpleCondition.h"
#include "ValSet.h"

class MultiValueCondition : public SimpleCondition {
 public:
  /// Copies the set; on an option feature whose options set a treatment of unspecified, adds
  /// "unspecified" (5001) for 27001 with "or unspecified" and for 27002 with "and not unspecified".
  MultiValueCondition(ConstrainableFeature const& feature, DataModelIds::tagComparisonEnum comparison,
                      ValSet const& values, ConditionOptions const& options,
                      DerivedClassEnum kind = DCE_MULTI_VALUE_CONDITION);
  /// Shares feature, record, options and set; forced result 40.
  MultiValueCondition(MultiValueCondition const& other);
  ~MultiValueCondition() override;

  bool IsConditionInvalidDueToInvolvingOnlyUnsupportedValues() override;
  DataModelIds::ConditionStateEnum EvaluateCondition() const override;
  RectifyConditionResultEnum AttemptToRectifyCondition(DataModelIds::ConditionStateEnum state,
                                                       ConstraintMkII& constraint, bool flag, RectifyConditionEnum how,
                                                       FeaturePriority& blocking,
                                                       SharedPtr<IConditionMkII>& other) override;
  /// The common steps, then the treatment of unspecified when the options leave it unset.
  void Specialize(ConstraintMkII& constraint, std::vector<SharedPtr<FeatureInfo>>& records, unsigned int& index,
                  bool flag) override;
  /// Per context: one AND of "not equal" selections of every value, or one selection per value for
  /// the other comparisons; none for containment or excluded contexts.
  void GetDriverStateResults(std::vector<SharedPtr<DriverStateResult>>& results) const override;
  SharedPtr<IConditionMkII> Clone() const override;
  /// A new condition of class code 11 from the feature, comparison, set and options; no record.
  SharedPtr<IConditionMkII> CloneToPreSpecializeState() const override;
  bool IsEqual(IConditionMkII const& other) const override;
  void Dump(bool, std::uint64_t) const override {}

  ValSet const& GetValueSet() const { return *m_values.Get(); }
  /// From now on the condition (and each copy made later) compares with `values`, shared.
  void SetValSet(SharedPtr<ValSet> const& values) { m_values = values; }
  /// The set as "{a, b}".
  CXString GetValueToCompareDumpDisplayString(bool verbose) const;

 private:
  MultiValueCondition& operator=(MultiValueCondition const& other);
  /// Shares the set, unless "unspecified" must be added to it (as the copying constructor adds it).
  MultiValueCondition(ConstrainableFeature const& feature, DataModelIds::tagComparisonEnum comparison,
                      SharedPtr<ValSet> const& values, ConditionOptions const& options);
  static bool TakesUnspecified(ConstrainableFeature const& feature, DataModelIds::tagComparisonEnum comparison,
                               ConditionOptions const& options);

  SharedPtr<ValSet> m_values;
};
