// IConstraintsIntegratorMkII: how generated device constraint sets and integrators add MkII
// constraint definitions and context sets to the engine.
#pragma once

#include "ContextSet.h"
#include "IConstraintsIntegrator.h"
#include "SharedPtr.h"

class ConstraintMkIIDefinition;
class IConstraintMsgGenerator;

class IConstraintsIntegratorMkII : public IConstraintsIntegrator {
 public:
  ~IConstraintsIntegratorMkII() override = default;
  /// Adds a shared definition (unless the engine is frozen).
  virtual void AddConstraintDefinition(SharedPtr<ConstraintMkIIDefinition> definition) = 0;
  /// Files a message generator under its message type; nothing for an empty pointer. An
  /// integrator that keeps no generators ignores it.
  virtual void AddConstraintMsgGenerator(SharedPtr<IConstraintMsgGenerator> generator) {}
  /// Registers a shared context set.
  virtual void AddContextSet(SharedPtr<ContextSet> contexts) = 0;

 protected:
  IConstraintsIntegratorMkII() = default;
};
