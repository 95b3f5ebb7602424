// InsertSummaryItem: the insert's item in the settings and the line's comparison.
#include "InsertSummaryItem.h"

#include "SpecialPageFeatures.h"

using namespace special_pages;

InsertItem::InsertItem(Settings& settings, std::uint32_t index)
    : SpecialPageItem(settings, ItemPath(kInsertSheet, index), index) {}

InsertItem::~InsertItem() = default;

FeatureIdWithContext const& InsertItem::GetRootFeatureIdWithContext() const {
  return FeatureIdWithContext::GetConstantFeatureIdWithContext(static_cast<DataModelIds::tagFeatureEnum>(kInsertSheet));
}

FeatureId const& InsertItem::GetRootFeatureId() const {
  return FeatureId::GetConstantFeatureId(static_cast<DataModelIds::tagFeatureEnum>(kInsertSheet));
}

FeatureId const* InsertItem::GetLocationFeatureIdPtr() const { return nullptr; }

FeatureIdWithContext const& InsertItem::GetLocationFeatureRelativeIdWithContext() const {
  static thread_local FeatureIdWithContext const empty;
  return empty;
}

InsertSummaryItem::~InsertSummaryItem() = default;

bool InsertSummaryItem::IsEqual(SpecialPageSummaryItem const& other) const {
  auto const* line = dynamic_cast<InsertSummaryItem const*>(&other);
  return line != nullptr && line->m_item->GetIndexInSettings() == m_item->GetIndexInSettings() &&
         line->m_lPosition == m_lPosition && line->m_lCount == m_lCount;
}
