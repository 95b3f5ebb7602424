// Benchmark helper: a constraints integrator that keeps the definitions a constraint set hands it,
// as the engine does before it builds its constraints, so that a set's pass can be timed alone.
#pragma once

#include <vector>

#include "ConstraintMkIIDefinition.h"
#include "IConstraintsIntegratorMkII.h"

namespace tlm::bench {

class KeepingIntegrator : public IConstraintsIntegratorMkII {
 public:
  bool IsMkIIEngineInUse() override { return true; }
  void AddConstraintDefinition(SharedPtr<ConstraintMkIIDefinition> definition) override {
    definitions.push_back(definition);
  }
  void AddContextSet(SharedPtr<ContextSet>) override {}
  std::vector<SharedPtr<ConstraintMkIIDefinition>> definitions;
};

}  // namespace tlm::bench
