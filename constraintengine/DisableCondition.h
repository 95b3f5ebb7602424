// DisableCondition: the consequence of a disable constraint: values of one feature (included, or
// all but the excluded ones) that the constraint disables while its trigger holds; with no values,
// the whole feature.
#pragma once

#include "ConstrainableFeature.h"
#include "ConstraintEngineIds.h"
#include "IConditionMkII.h"
#include "ValSet.h"

class DisableCondition : public IConditionMkII {
 public:
  /// Copies the feature and the set; class code 14, not applicable until specialised.
  DisableCondition(ConstrainableFeature const& feature, DataModelIds::tagSetIncludeOrExcludeEnum includeOrExclude,
                   ValSet const& values);
  /// Shares feature and record, copies the set and the applicability flag; forced result 40.
  DisableCondition(DisableCondition const& other);
  ~DisableCondition() override;

  bool DoesFeatureParticipate(FeatureIdWithContext const& feature) const override;
  bool DoesContextParticipate(FeatureIdWithContext const& context) const override;
  bool IsConditionInvalidDueToUnsupportedFeatures() override;
  ConditionExecutableStateEnum GetConditionExecutableState() override;
  bool IsConditionInvalidDueToInvolvingOnlyUnsupportedValues() override { return false; }
  bool CanCapabilityConstraintIncludeThisCondition(ConstraintEngineMkII&) const override { return false; }
  bool AreFeaturesApplicable() const override;
  ValueChangeEnum IsValueChanged() const override;
  void GetParticipatingFeatureIds(std::vector<FeatureId>& features) const override;
  void Initialize(ConstraintEngineMkII* engine, DataModelIds::ObserverPriorityEnum priority) override;
  /// True (2) when the named values are disabled, or with no values when something disables the feature.
  DataModelIds::ConditionStateEnum EvaluateCondition() const override;
  /// Hands the state to the record, which disables or enables; always done (20).
  RectifyConditionResultEnum AttemptToRectifyCondition(DataModelIds::ConditionStateEnum state,
                                                       ConstraintMkII& constraint, bool flag, RectifyConditionEnum how,
                                                       FeaturePriority& blocking,
                                                       SharedPtr<IConditionMkII>& other) override;
  FeaturePriority GetLowestNaturalPriority() const override;
  FeaturePriority GetLowestPriority() const override;
  void GetRepresentedFeatures(RepresentedFeatureGroups& groups) const override;
  /// Takes the record at `index`; applicable from now on exactly when it is not the trigger.
  void Specialize(ConstraintMkII& constraint, std::vector<SharedPtr<FeatureInfo>>& records, unsigned int& index,
                  bool flag) override;
  void GetDriverStateResults(std::vector<SharedPtr<DriverStateResult>>&) const override {}
  SharedPtr<IConditionMkII> Clone() const override;
  SharedPtr<IConditionMkII> CloneToPreSpecializeState() const override;
  bool IsEqual(IConditionMkII const& other) const override;
  void ClearCachedFeatureAndValueStates(ConstraintMkII& constraint, bool flag) override;
  void Dump(bool, std::uint64_t) const override {}

  DataModelIds::tagSetIncludeOrExcludeEnum GetIncludeOrExcludeEnum() const { return m_eIncludeOrExclude; }
  SharedPtr<FeatureInfo> GetFeatureInfo() const { return m_record; }
  ConstrainableFeature const& GetConstrainableFeature() const { return *m_feature.Get(); }
  ValSet const& GetValueSet() const { return m_values; }

 private:
  DisableCondition();
  DisableCondition& operator=(DisableCondition const& other);

  SharedPtr<ConstrainableFeature> m_feature;
  SharedPtr<FeatureInfo> m_record;
  DataModelIds::tagSetIncludeOrExcludeEnum m_eIncludeOrExclude = DataModelIds::SET_INCLUDE;
  ValSet m_values;
  bool m_bApplicable = false;
};
