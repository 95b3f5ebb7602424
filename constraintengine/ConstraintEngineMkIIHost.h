// ConstraintEngineMkIIHost: the MkII engine's host over one data model. Until the host's own
// answers and observer registrations are built it constrains nothing: it answers support and
// mass sets through the data model's services, reports every other feature as plain and unset,
// and changes nothing.
#pragma once

#include "IConstraintEngineMkIIHost.h"

class DataModelFeatureServices;

class ConstraintEngineMkIIHost : public IConstraintEngineMkIIHost {
 public:
  explicit ConstraintEngineMkIIHost(DataModelFeatureServices& services) : m_pServices(&services) {}
  ~ConstraintEngineMkIIHost() override;

  bool IsFeatureAllowedInDataModelMode(FeatureIdWithContext const&) override { return true; }
  bool IsConstrainableFeature(FeatureId const&) override { return true; }
  bool IsFeatureSupported(FeatureIdWithContext const& feature) override;
  bool IsFeatureRequired(FeatureIdWithContext const&) override { return false; }
  bool IsFeatureListedInParent(FeatureIdWithContext const&) override { return false; }
  bool IsFeatureFixed(FeatureIdWithContext const&) override { return false; }
  bool IsFeatureStateOnly(FeatureIdWithContext const&) override { return false; }
  bool IsImmutable(FeatureIdWithContext const&) override { return false; }
  bool IsSettingSpecified(SettingIdWithContext const&) override { return false; }
  std::uint32_t GetListValueCount(SettingIdWithContext const&) override { return 0; }
  SharedPtr<AttributeValue> GetCurrentValue(SettingIdWithContext const& feature) override;
  SharedPtr<AttributeValue> GetDefaultValue(FeatureIdWithContext const& feature) override;
  SharedPtr<AttributeValue> GetSpecifiedDefaultValue(FeatureIdWithContext const& feature) override;
  void GetAllContextsForFeature(FeatureId const&, std::vector<FeatureIdWithContext>&) override {}
  ListOfValuesSettingsReference GetSupportedValues(FeatureIdWithContext const&) override;
  void GetIntegerRanges(FeatureIdWithContext const&, std::vector<RangeOfInteger>&) override {}
  void GetDimensionRange(FeatureIdWithContext const&, Dimension&, Dimension&) override {}
  std::unique_ptr<DeferSettingsNotifications> DeferCurrentSettingsNotifications() override;
  void SetValue(FeatureIdWithContext const&, AttributeValue const&, std::uint32_t) override {}
  void SetIsSpecified(SettingIdWithContext const&, bool, std::uint32_t, bool) override {}
  void SetValueIdList(SettingIdWithContext const&, std::vector<ValueId> const&, bool) override {}
  SharedFeatureInfo GetParentLevelFeatureInfo(FeatureIdWithContext const& feature) override;
  void RegisterForFeatureChanges(SharedFeatureInfo const&) override {}
  void ScheduleProcessing(DataModelIds::ObserverPriorityEnum, bool) override {}
  void PostFeatureChange(SharedPtr<FeatureIdWithContext> const&, DataModelIds::FeatureChangeEnum) override {}
  void SetIntegerRangesCapability(FeatureIdWithContext const&, std::vector<RangeOfInteger> const&) override {}
  void SetSupportedValuesCapability(FeatureIdWithContext const&, std::vector<ValueId> const&) override {}
  void RemoveFeatureFromParent(FeatureIdWithContext const&) override {}
  void RefreshCapability(FeatureIdWithContext const&) override {}
  void SetDimensionRangeCapability(FeatureIdWithContext const&, Dimension const&, Dimension const&) override {}
  void SetIntegerRangeCapability(FeatureIdWithContext const&, LONG, LONG) override {}
  void BeginMassSet() override;
  void EndMassSet() override;
  void MakeFeatureRequired(FeatureIdWithContext const&) override {}

 private:
  DataModelFeatureServices* m_pServices;
};
