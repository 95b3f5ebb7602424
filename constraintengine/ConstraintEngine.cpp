// ConstraintEngine: construction and the integrator operations, forwarded to the second-generation
// engine.
#include "ConstraintEngine.h"

#include "ConstraintEngineMkII.h"
#include "IConstraintMsgGenerator.h"

std::unique_ptr<ConstraintEngine> ConstraintEngine::Create(std::unique_ptr<ConstraintEngineHost> host,
                                                           ConstraintEngineMkII* engineMkII) {
  return std::unique_ptr<ConstraintEngine>(new ConstraintEngine(std::move(host), engineMkII));
}

ConstraintEngine::ConstraintEngine(std::unique_ptr<ConstraintEngineHost> host, ConstraintEngineMkII* engineMkII)
    : m_host(std::move(host)), m_pEngineMkII(engineMkII) {}

ConstraintEngine::~ConstraintEngine() = default;

void ConstraintEngine::AddConstraintDefinition(SharedPtr<ConstraintMkIIDefinition> definition) {
  if (m_pEngineMkII) m_pEngineMkII->AddConstraintDefinition(definition);
}

void ConstraintEngine::AddContextSet(SharedPtr<ContextSet> contexts) {
  if (m_pEngineMkII) m_pEngineMkII->AddContextSet(contexts);
}

void ConstraintEngine::AddConstraintMsgGenerator(SharedPtr<IConstraintMsgGenerator> generator) {
  if (m_pEngineMkII) m_pEngineMkII->AddConstraintMsgGenerator(generator);
}

void ConstraintEngine::SetFeatureRestrictions(std::vector<FeatureIdWithContext> const& features) {
  m_bRestricted = !features.empty();
}

void ConstraintEngine::AddOptionConstrAlias(FeatureIdWithContext const&, ValueId const&, FeatureIdWithContext const&,
                                            ValueId const&) {}
