// A constraints integrator for tests: keeps every definition and message generator it is given
// (sharing them, as the engine does) and writes definitions as one-line texts.
#pragma once

#include <string>
#include <vector>

#include "ConstraintDefinitionText.h"
#include "ConstraintMkIIDefinition.h"
#include "ConstraintMkIIOptions.h"
#include "IConstraintMsgGenerator.h"
#include "IConstraintsIntegratorMkII.h"

namespace recording_integrator {

/// Keeps what it is given, shared; `Lines` writes the definitions.
class RecordingConstraintsIntegrator : public IConstraintsIntegratorMkII {
 public:
  void AddConstraintDefinition(SharedPtr<ConstraintMkIIDefinition> definition) override {
    if (definition.Get()) definitions.push_back(definition);
  }
  void AddContextSet(SharedPtr<ContextSet>) override {}
  void AddConstraintMsgGenerator(SharedPtr<IConstraintMsgGenerator> generator) override {
    if (generator.Get()) generators.push_back(generator);
  }

  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (auto const& definition : definitions) lines.push_back(ConstraintDefinitionText(*definition.Get()));
    return lines;
  }

  std::vector<SharedPtr<ConstraintMkIIDefinition>> definitions;
  std::vector<SharedPtr<IConstraintMsgGenerator>> generators;
};

}  // namespace recording_integrator
