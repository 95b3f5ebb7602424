// IConstraintsIntegratorMkII: how generated device constraint sets and integrators add MkII
// constraint definitions and context sets to the engine.
#pragma once

#include "ContextSet.h"
#include "IConstraintsIntegrator.h"
#include "SharedPtr.h"

class ConstraintMkIIDefinition;

class IConstraintsIntegratorMkII : public IConstraintsIntegrator {
 public:
  ~IConstraintsIntegratorMkII() override = default;
  /// Adds a shared definition (unless the engine is frozen).
  virtual void AddConstraintDefinition(SharedPtr<ConstraintMkIIDefinition> definition) = 0;
  /// Registers a shared context set.
  virtual void AddContextSet(SharedPtr<ContextSet> contexts) = 0;

 protected:
  IConstraintsIntegratorMkII() = default;
};
