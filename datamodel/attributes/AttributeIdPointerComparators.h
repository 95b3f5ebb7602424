// AttributeIdPointerComparators: order and equality of identifiers held by plain pointers, for
// ordered and hashed containers of AttributeId pointers.
#pragma once

#include "AttributeId.h"

/// The first's LessThan of the second.
struct AttributeIdPointerLessThanComparator {
  bool operator()(AttributeId const* a, AttributeId const* b) const { return a->LessThan(*b); }
};

/// The first's IsEqual of the second.
struct AttributeIdPointerEqualToComparator {
  bool operator()(AttributeId const* a, AttributeId const* b) const { return a->IsEqual(*b); }
};
