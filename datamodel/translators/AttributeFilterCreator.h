// AttributeFilterCreator: makes the attribute filter of each kind (the creation table), for one
// data model's feature policies and data-model mode.
#pragma once

#include <memory>

#include "IAttributeFilterCreator.h"

class FeaturePolicies;

class AttributeFilterCreator : public IAttributeFilterCreator {
 public:
  /// The policies are not owned and must outlive every filter made.
  AttributeFilterCreator(FeaturePolicies const* policies, DataModelIds::DataModelModeEnum modelMode);

  std::unique_ptr<AttributeFilter> CreateAttributeFilter(DataModelIds::FeaturesParticipatingInFormatEnum kind,
                                                         DataModelIds::IncludeOrExcludeContextsEnum contexts,
                                                         DataModelIds::IncludeOrExcludeFeaturesEnum features) override;

  /// The creation table itself; a kind outside 201 to 228 gives the user-preference filter.
  static std::unique_ptr<AttributeFilter> Create(FeaturePolicies const* policies,
                                                 DataModelIds::DataModelModeEnum modelMode,
                                                 DataModelIds::FeaturesParticipatingInFormatEnum kind,
                                                 DataModelIds::IncludeOrExcludeContextsEnum contexts,
                                                 DataModelIds::IncludeOrExcludeFeaturesEnum features);

 private:
  FeaturePolicies const* m_pPolicies;
  DataModelIds::DataModelModeEnum m_eModelMode;
};
