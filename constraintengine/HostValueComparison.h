// HostValueComparison: how an engine host compares a value with a reference for the
// first-generation constraints: a missing value is the unspecified option value, and an option
// value compared with a string compares by its text.
#pragma once

#include "DataModelIds.h"

class AttributeValue;

class HostValueComparison {
 public:
  /// Whether `value` satisfies the comparison (1 to 6) against `reference`; either may be null.
  static bool Satisfies(AttributeValue const* value, AttributeValue const* reference, LONG comparison);
};
