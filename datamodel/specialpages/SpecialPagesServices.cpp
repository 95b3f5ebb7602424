// SpecialPagesServices: construction and the summary hook.
#include "SpecialPagesServices.h"

SpecialPagesServices::~SpecialPagesServices() = default;

std::unique_ptr<SpecialPagesServices> SpecialPagesServices::PopulateSummaryList(Settings const&, int,
                                                                                SpecialPagesSummaryItemList&) {
  return nullptr;
}
