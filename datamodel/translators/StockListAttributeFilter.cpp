// StockListAttributeFilter: the export and import tests of the filter of the stock lists.
#include "StockListAttributeFilter.h"

#include "FeaturePolicies.h"
#include "StandardAttributeFilterTest.h"

// Decides whether a setting belongs to one stock list by passing it, with the stored list value,
// to a shared policy test that is told to ask FeaturePolicies::IsParticipatingInStockList.
StockListAttributeFilter::StockListAttributeFilter(FeaturePolicies const* policies,
                                                   DataModelIds::IncludeOrExcludeContextsEnum contexts,
                                                   DataModelIds::IncludeOrExcludeFeaturesEnum features,
                                                   DataModelIds::StockListParticipateEnum stockList)
    : AttributeFilter(policies, contexts, features, 2, false), m_eStockList(stockList) {}

// Copies the whole filter, base part included, so the clone keeps its stock list and belongs to
// the caller.
std::unique_ptr<AttributeFilter> StockListAttributeFilter::Clone() const {
  return std::make_unique<StockListAttributeFilter>(*this);
}

// The unnamed flag is ignored, so lists and single values get the same answer.
bool StockListAttributeFilter::IsParticipatingInExport(SettingIdWithContext const& setting, bool) const {
  return RunStandardPolicyTest(*this, setting, &FeaturePolicies::IsParticipatingInStockList, m_eStockList);
}

// Runs the same test as the export, so both directions agree on the settings of a list.
bool StockListAttributeFilter::IsParticipatingInImport(SettingIdWithContext const& setting, bool) const {
  return RunStandardPolicyTest(*this, setting, &FeaturePolicies::IsParticipatingInStockList, m_eStockList);
}
