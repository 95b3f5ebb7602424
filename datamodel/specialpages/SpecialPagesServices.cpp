// SpecialPagesServices: construction, the covers and exceptions it keeps, and the summary hook.
#include "SpecialPagesServices.h"

#include "Covers.h"
#include "DataModelFeatureServices.h"
#include "ExceptionList.h"

SpecialPagesServices::SpecialPagesServices(FeatureRefComponents const& components) : m_components(components) {}

SpecialPagesServices::~SpecialPagesServices() = default;

Covers& SpecialPagesServices::GetCovers() {
  if (!m_covers) m_covers = std::make_unique<Covers>(m_components.GetDataModelFeatureServices(), GetSettings());
  return *m_covers;
}

ExceptionList& SpecialPagesServices::GetExceptionList() {
  if (!m_exceptions)
    m_exceptions = std::make_unique<ExceptionList>(m_components.GetDataModelFeatureServices(), GetSettings());
  return *m_exceptions;
}

void SpecialPagesServices::AddInsertSummaryItems(SpecialPagesSummaryItemList&) {}

std::unique_ptr<SpecialPagesServices> SpecialPagesServices::PopulateSummaryList(Settings const&, int,
                                                                                SpecialPagesSummaryItemList&) {
  return nullptr;
}
