// ScalarFeatureInfo: the common part of the records of features whose value is one scalar
// (integer, dimension, boolean, string, bytes, date-time): the restriction and preference tables
// per constraint, and the one procedure that keeps them, rolls a feature back, chooses and sets a
// value and posts the changes. Each typed record supplies the hooks.
#pragma once

#include <map>
#include <utility>
#include <vector>

#include "FeatureInfo.h"

class ScalarFeatureInfo : public FeatureInfo {
 public:
  /// What one constraint requires or asks of the value: a comparison with an operand.
  using Entry = std::pair<DataModelIds::tagComparisonEnum, SharedValue>;
  using Table = std::map<ConstraintMkII const*, Entry>;
  /// A candidate with its verdict; -1 asks for the candidate test.
  using Candidate = std::pair<SharedValue, LONG>;

  ~ScalarFeatureInfo() override;

  bool AttemptToSatisfyCondition(DataModelIds::ConditionStateEnum state, DataModelIds::tagComparisonEnum comparison,
                                 SharedValue const& value, ConditionOptions const& options, ConstraintMkII& constraint,
                                 bool skipChoice, bool force, bool recordChange, FeaturePriority& priority) override;
  void RemoveConstraint(ConstraintMkII& constraint, bool evaluateFirst) override;
  void ResetCachedStates() override;

  Table const& GetRestrictions() const { return m_restrictions; }
  Table const& GetPreferences() const { return m_preferences; }

  /// Absent, not specified, or the option value 5001.
  static bool IsUnspecifiedValue(SharedValue const& value);
  static bool IsOption(SharedValue const& value);

 protected:
  ScalarFeatureInfo(FeatureInfoKindEnum kind, FeatureIdWithContext const& address, ConstraintEngineMkII* engine);

  // ---- Hooks ----
  virtual AttributeValue::AttributeValueEnum OwnValueKind() const = 0;
  /// Whether a preference of another constraint is met by the current value.
  virtual bool IsCurrentPreferredByOtherConstraint(ConstraintMkII const& constraint) = 0;
  /// 0 rejected, 1 free, 2 restricted.
  virtual LONG TestCandidateValue(SharedValue const& candidate, SharedValue const& operand,
                                  DataModelIds::tagComparisonEnum comparison, LONG treatment) = 0;
  virtual FeaturePriority GetCandidatePriority(SharedValue const& candidate) = 0;
  /// Candidates tried after the general ones.
  virtual std::vector<Candidate> GetLastResortCandidates(SharedValue const& operand,
                                                         DataModelIds::tagComparisonEnum comparison) = 0;
  /// The value actually set for a chosen one.
  virtual SharedValue ConvertAppliedValue(SharedValue const& chosen) { return chosen; }
  /// An unspecified value of the record's own kind.
  virtual SharedValue GetUnspecifiedPlaceholder() const = 0;

  void PostOptionsStateChanged();
  /// The candidate to test: the job-level value stands in for an unspecified one when the
  /// treatment is "or unspecified".
  SharedValue SubstituteJobLevel(SharedValue const& candidate, LONG treatment);
  /// The verdict on an unspecified candidate.
  LONG TestUnspecifiedCandidate(SharedValue const& operand, DataModelIds::tagComparisonEnum comparison, LONG treatment);
  /// The highest of the lowest priorities of the restrictions for which `violated` holds.
  template <class Violated>
  FeaturePriority HighestViolatedPriority(Violated violated) const;

 private:
  void KeepPreference(DataModelIds::ConditionStateEnum state, DataModelIds::tagComparisonEnum comparison,
                      SharedValue const& value, LONG treatment, ConstraintMkII& constraint);
  void RollBack(DataModelIds::tagComparisonEnum comparison, SharedValue const& value, LONG treatment,
                ConstraintMkII& constraint, bool recordChange);
  void KeepRestriction(DataModelIds::ConditionStateEnum state, DataModelIds::tagComparisonEnum comparison,
                       SharedValue const& value, LONG treatment, ConstraintMkII& constraint);
  void Apply(SharedValue const& chosen, ConstraintMkII& constraint, bool recordChange);
  bool InsertEntry(Table& table, ConstraintMkII const& constraint, Entry const& entry);
  static FeaturePriority LowestPriorityOf(ConstraintMkII const& constraint);

  Table m_restrictions;
  Table m_preferences;
};

template <class Violated>
FeaturePriority ScalarFeatureInfo::HighestViolatedPriority(Violated violated) const {
  FeaturePriority highest;
  bool first = true;
  for (auto const& [constraint, entry] : m_restrictions) {
    if (!violated(entry)) continue;
    FeaturePriority const lowest = LowestPriorityOf(*constraint);
    if (first || highest < lowest) highest = lowest;
    first = false;
  }
  return highest;
}
