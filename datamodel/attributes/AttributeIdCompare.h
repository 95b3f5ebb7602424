// AttributeIdCompare: the SharedPtr policy under which shared identifiers compare by the
// identifiers' own polymorphic equality and order.
#pragma once

#include "AttributeId.h"

/// Equality by IsEqual, order by LessThan of the pointed-to identifiers.
struct AttributeIdCompare {
  static bool IsEqual(AttributeId const* left, AttributeId const* right) { return left->IsEqual(*right); }
  static bool IsLess(AttributeId const* left, AttributeId const* right) { return left->LessThan(*right); }
};
