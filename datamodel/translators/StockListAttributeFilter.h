// StockListAttributeFilter: the attribute filter of the settings that take part in the user's or the printer's stock
// list.
#pragma once

#include "AttributeFilter.h"

// Ties an attribute filter to one stock list, whose value both participation tests pass on to the
// policies.
class StockListAttributeFilter : public AttributeFilter {
 public:
  StockListAttributeFilter(FeaturePolicies const* policies, DataModelIds::IncludeOrExcludeContextsEnum contexts,
                           DataModelIds::IncludeOrExcludeFeaturesEnum features,
                           DataModelIds::StockListParticipateEnum stockList);

  bool IsParticipatingInExport(SettingIdWithContext const& setting, bool isList) const override;
  bool IsParticipatingInImport(SettingIdWithContext const& setting, bool isList) const override;
  std::unique_ptr<AttributeFilter> Clone() const override;
  // Answers false for each feature, so this filter asks for no parent to be unspecified, whatever
  // its context.
  bool IsParentToUnspecifyIfNotFound(FeatureIdWithContext const&) const override { return false; }
  bool IsListReplacedWholesaleOnImport(FeatureIdWithContext const&) const override { return false; }

  DataModelIds::StockListParticipateEnum GetStockList() const { return m_eStockList; }

 private:
  // Set by the constructor and without a setter; a filter for another list has to be constructed
  // anew.
  DataModelIds::StockListParticipateEnum m_eStockList;
};
