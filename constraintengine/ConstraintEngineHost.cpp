// ConstraintEngineHost: construction and wiring.
#include "ConstraintEngineHost.h"

ConstraintEngineHost::ConstraintEngineHost(Settings& settings, CapabilitiesManager& capabilities,
                                           FeaturePolicies const& policies,
                                           SourceDataIntegratorInterfaces& integratorInterfaces,
                                           SharedPtr<ConstraintEngineMkIIHost> mkIIHost)
    : m_pSettings(&settings),
      m_pCapabilities(&capabilities),
      m_pPolicies(&policies),
      m_pIntegratorInterfaces(&integratorInterfaces),
      m_mkIIHost(std::move(mkIIHost)) {}

ConstraintEngineHost::~ConstraintEngineHost() = default;

// The host has no constraints to follow yet, so it registers for nothing.
void ConstraintEngineHost::Initialize(IConstraintsIntegratorMkII& integrator, FeatureChangeObserverManager&,
                                      EventObserverManager&) {
  m_pIntegrator = &integrator;
  m_bInitialized = true;
}

void ConstraintEngineHost::ProcessNotification(INotification const&, unsigned int) {}
