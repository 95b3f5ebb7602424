// ContextFeatureInfo: the record of a list of collections (kind 1). Only the item counts that the
// engine and the host's list handling read are here; choosing and restricting the list's value
// come with the typed records.
#pragma once

#include <cstdint>

#include "FeatureInfo.h"

class ContextFeatureInfo : public FeatureInfo {
 public:
  ContextFeatureInfo(FeatureIdWithContext const& address, ConstraintEngineMkII* engine);
  ~ContextFeatureInfo() override;

  /// The list's current item count, read from the host once per change of the list.
  std::uint32_t GetItemCount();
  /// The count the record read last before the current change of the list.
  std::uint32_t GetFirstItemCount() const { return m_uiFirstItemCount; }

  /// Keeps the count read so far as the count before the change.
  void ResetCurrentValueCache() override;

  // A list of collections is neither compared nor chosen here.
  bool IsValueSupported(SharedValue const&) override { return true; }
  LONG EvaluateValueCondition(DataModelIds::tagComparisonEnum, SharedValue const&, ConditionOptions const&) override {
    return 0;
  }
  bool AttemptToSatisfyCondition(DataModelIds::ConditionStateEnum, DataModelIds::tagComparisonEnum, SharedValue const&,
                                 ConditionOptions const&, ConstraintMkII&, bool, bool, bool, FeaturePriority&) override {
    return true;
  }
  void ApplyCapabilityRemoval(DataModelIds::tagComparisonEnum, SharedValue const&, ConditionOptions const&,
                              ConstraintMkII&) override {}
  bool IsConditionSatisfiable(DataModelIds::tagComparisonEnum, SharedValue const&, ConditionOptions const&) override {
    return true;
  }

 private:
  std::uint32_t m_uiFirstItemCount = 0;
  std::uint32_t m_uiItemCount = 0;
  bool m_bItemCountRead = false;
};
