// ContextFeatureInfo: the record of a context feature (kind 1), a setting that opens a context
// for others and whose only question for a constraint is whether it is present. Making it absent
// empties a list or marks the setting unspecified; making it present marks it specified (a list
// is never made present here). It also counts the items of a list for the engine.
#pragma once

#include <cstdint>

#include "FeatureInfo.h"

class ContextFeatureInfo : public FeatureInfo {
 public:
  ContextFeatureInfo(FeatureIdWithContext const& address, ConstraintEngineMkII* engine);
  ~ContextFeatureInfo() override;

  /// The list's current item count, read from the host once per change of the list; 0 for a
  /// context that is not a list.
  std::uint32_t GetItemCount();
  /// The count the record read last before the current change of the list.
  std::uint32_t GetFirstItemCount() const { return m_uiFirstItemCount; }

  /// Keeps the count read so far as the count before the change; the constraint sets empty until
  /// the constraints run again.
  void ResetCurrentValueCache() override;

  bool IsValueSupported(SharedValue const& value) override;
  /// The comparison with "unspecified"; a result the typed record would settle is a match.
  LONG EvaluateValueCondition(DataModelIds::tagComparisonEnum comparison, SharedValue const& value,
                              ConditionOptions const& options) override;
  bool AttemptToSatisfyCondition(DataModelIds::ConditionStateEnum state, DataModelIds::tagComparisonEnum comparison,
                                 SharedValue const& value, ConditionOptions const& options, ConstraintMkII& constraint,
                                 bool skipChoice, bool force, bool recordChange, FeaturePriority& blocking) override;
  void RemoveConstraint(ConstraintMkII& constraint, bool evaluateFirst) override;
  void ApplyCapabilityRemoval(DataModelIds::tagComparisonEnum comparison, SharedValue const& value,
                              ConditionOptions const& options, ConstraintMkII& constraint) override;
  bool IsConditionSatisfiable(DataModelIds::tagComparisonEnum, SharedValue const&, ConditionOptions const&) override {
    return true;
  }

  /// The restrictions that require the context to be absent.
  ConstraintSet const& GetSpecifiedDisableSet() const { return m_specifiedDisable; }
  /// The preferences that ask for the context to be present.
  ConstraintSet const& GetSpecifiedPreferenceSet() const { return m_specifiedPreference; }
  FeaturePriority GetSpecifiedDisablePriority() const;

 private:
  bool IsList() const;
  /// Makes the context absent: a list is emptied and set back, anything else marked unspecified.
  void MakeAbsent(ConstraintMkII& constraint, bool recordChange);

  std::uint32_t m_uiFirstItemCount = 0;
  std::uint32_t m_uiItemCount = 0;
  bool m_bItemCountRead = false;
  ConstraintSet m_specifiedDisable;
  ConstraintSet m_specifiedPreference;
};
