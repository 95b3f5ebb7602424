// SpecialPageSummaryItem: the anchor of the overview lines' virtual table.
#include "SpecialPageSummaryItem.h"

SpecialPageSummaryItem::~SpecialPageSummaryItem() = default;
