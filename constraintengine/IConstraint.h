// IConstraint: a first-generation constraint as the engine holds it; the engine writes its index
// when it registers it.
#pragma once

#include "DataModelIds.h"

class IConstraint {
 public:
  IConstraint() = default;
  /// Copies nothing but the interface itself.
  IConstraint(IConstraint const&) {}
  IConstraint& operator=(IConstraint const&) { return *this; }
  virtual ~IConstraint() = default;

  /// The constraint's position in the engine's list.
  LONG index = -1;
};
