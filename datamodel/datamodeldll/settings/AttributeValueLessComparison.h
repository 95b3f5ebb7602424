// AttributeValueLessComparison: orders attribute values by their own LessThan, for sorting copies
// of lists that are compared regardless of item order.
#pragma once

#include "AttributeValue.h"

/// Whether `a` is less than `b` by the LessThan of `a`.
class AttributeValueLessComparison {
 public:
  virtual ~AttributeValueLessComparison() = default;
  virtual bool operator()(AttributeValue const& a, AttributeValue const& b) const { return a.LessThan(b); }
};
