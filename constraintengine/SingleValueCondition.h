// SingleValueCondition: one constrainable feature compared with one value. So far it only holds
// what its writer stated (feature, comparison, value, options) so that definitions can be built
// and read back; it is not evaluated or rectified yet and represents no feature instances, so a
// definition holding it expands into no run-time constraint.
#pragma once

#include <memory>

#include "ConditionOptions.h"
#include "ConstrainableFeature.h"
#include "ConstraintEngineIds.h"
#include "IConditionMkII.h"

class AttributeValue;

class SingleValueCondition : public IConditionMkII {
 public:
  /// Copies the feature and the value and clones the options.
  SingleValueCondition(ConstrainableFeature const& feature, DataModelIds::tagComparisonEnum comparison,
                       AttributeValue const& value, ConditionOptions const& options);
  /// Shares the feature, the value and the options.
  SingleValueCondition(SingleValueCondition const& other);
  SingleValueCondition& operator=(SingleValueCondition const&) = delete;
  ~SingleValueCondition() override;

  ConstrainableFeature const& GetConstrainableFeature() const { return *m_feature; }
  DataModelIds::tagComparisonEnum GetComparison() const { return m_eComparison; }
  AttributeValue const& GetValue() const { return *m_value; }
  ConditionOptions const& GetConditionOptions() const { return *m_options; }

  bool DoesFeatureParticipate(FeatureIdWithContext const& feature) const override;
  bool DoesContextParticipate(FeatureIdWithContext const& context) const override;
  bool IsConditionInvalidDueToUnsupportedFeatures() override { return false; }
  ConditionExecutableStateEnum GetConditionExecutableState() override;
  bool IsConditionInvalidDueToInvolvingOnlyUnsupportedValues() override { return false; }
  bool CanCapabilityConstraintIncludeThisCondition(ConstraintEngineMkII&) const override { return false; }
  bool AreFeaturesApplicable() const override { return true; }
  ValueChangeEnum IsValueChanged() const override { return VCE_UNCHANGED; }
  void GetParticipatingFeatureIds(std::vector<FeatureId>& features) const override;
  DataModelIds::ConditionStateEnum EvaluateCondition() const override { return DataModelIds::CSE_INVALID; }
  RectifyConditionResultEnum AttemptToRectifyCondition(DataModelIds::ConditionStateEnum, ConstraintMkII&, bool,
                                                       RectifyConditionEnum, FeaturePriority&,
                                                       SharedPtr<IConditionMkII>&) override {
    return RCRE_FAILED;
  }
  FeaturePriority GetLowestNaturalPriority() const override { return FeaturePriority(); }
  FeaturePriority GetLowestPriority() const override { return FeaturePriority(); }
  void GetRepresentedFeatures(RepresentedFeatureGroups&) const override {}
  void Specialize(ConstraintMkII&, std::vector<SharedPtr<FeatureInfo>>&, unsigned int&, bool) override {}
  void GetDriverStateResults(std::vector<SharedPtr<DriverStateResult>>&) const override {}
  SharedPtr<IConditionMkII> Clone() const override;
  SharedPtr<IConditionMkII> CloneToPreSpecializeState() const override { return Clone(); }
  bool IsEqual(IConditionMkII const& other) const override;
  void ClearCachedFeatureAndValueStates(ConstraintMkII&, bool) override {}

 private:
  std::shared_ptr<ConstrainableFeature const> m_feature;
  DataModelIds::tagComparisonEnum m_eComparison;
  std::shared_ptr<AttributeValue const> m_value;
  std::shared_ptr<ConditionOptions const> m_options;
};
