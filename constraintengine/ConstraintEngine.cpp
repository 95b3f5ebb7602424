// ConstraintEngine: construction and the integrator operations, which keep nothing yet.
#include "ConstraintEngine.h"

std::unique_ptr<ConstraintEngine> ConstraintEngine::Create(std::unique_ptr<ConstraintEngineHost> host,
                                                           ConstraintEngineMkII* engineMkII) {
  return std::unique_ptr<ConstraintEngine>(new ConstraintEngine(std::move(host), engineMkII));
}

ConstraintEngine::ConstraintEngine(std::unique_ptr<ConstraintEngineHost> host, ConstraintEngineMkII* engineMkII)
    : m_host(std::move(host)), m_pEngineMkII(engineMkII) {}

ConstraintEngine::~ConstraintEngine() = default;

void ConstraintEngine::AddConstraintDefinition(SharedPtr<ConstraintMkIIDefinition>) {}

void ConstraintEngine::AddContextSet(SharedPtr<ContextSet>) {}

void ConstraintEngine::SetFeatureRestrictions(std::vector<FeatureIdWithContext> const& features) {
  m_bRestricted = !features.empty();
}

void ConstraintEngine::AddOptionConstrAlias(FeatureIdWithContext const&, ValueId const&, FeatureIdWithContext const&,
                                            ValueId const&) {}
