// UserValueOverride: a value the user set in a change that a constraint of the same change did not
// let stand: the setting, the user's value, and the constraint that changed it first.
#pragma once

#include <cstdint>

#include "AttributeValue.h"
#include "FeatureIdWithContext.h"
#include "SharedPtr.h"

struct UserValueOverride {
  FeatureIdWithContext setting;
  /// The value as the user set it; empty when the setting held none.
  SharedPtr<AttributeValue> userValue;
  /// The id of the MkII constraint, or the number (registration index) of the first-generation
  /// constraint, whose rectification changed the setting.
  std::uint32_t constraint = 0;

  /// Whether `current` (empty: no value) is still the user's value.
  bool IsHeldBy(AttributeValue const* current) const {
    AttributeValue const* user = userValue.Get();
    if (user == nullptr || current == nullptr) return user == current;
    return user->IsSpecified() == current->IsSpecified() && (!user->IsSpecified() || user->IsEqual(*current));
  }
};
