// ConstraintEngineHost: what the first-generation constraint engine reads of the data model (the
// current settings, the capabilities and the policies) and the observer through which it follows
// feature changes and events. Only its construction and its wiring are here yet.
#pragma once

#include <utility>

#include "IObserver.h"
#include "SharedPtr.h"

class CapabilitiesManager;
class ConstraintEngineMkIIHost;
class EventObserverManager;
class FeatureChangeObserverManager;
class FeaturePolicies;
class IConstraintsIntegratorMkII;
class Settings;
class SourceDataIntegratorInterfaces;

class ConstraintEngineHost : public IObserver {
 public:
  ConstraintEngineHost(Settings& settings, CapabilitiesManager& capabilities, FeaturePolicies const& policies,
                       SourceDataIntegratorInterfaces& integratorInterfaces,
                       SharedPtr<ConstraintEngineMkIIHost> mkIIHost);
  ConstraintEngineHost(ConstraintEngineHost const&) = delete;
  ConstraintEngineHost& operator=(ConstraintEngineHost const&) = delete;
  ~ConstraintEngineHost() override;

  /// Links the host to the integrator and registers it with both observer managers.
  virtual void Initialize(IConstraintsIntegratorMkII& integrator, FeatureChangeObserverManager& featureChanges,
                          EventObserverManager& events);
  /// Takes the integrator that serves the host's engine.
  virtual void SetConstraintsIntegrator(IConstraintsIntegratorMkII* integrator) { m_pIntegrator = integrator; }
  IConstraintsIntegratorMkII* GetConstraintsIntegrator() const { return m_pIntegrator; }
  bool IsInitialized() const { return m_bInitialized; }

  void ProcessNotification(INotification const& notification, unsigned int priority) override;

 private:
  [[maybe_unused]] Settings* m_pSettings;
  [[maybe_unused]] CapabilitiesManager* m_pCapabilities;
  [[maybe_unused]] FeaturePolicies const* m_pPolicies;
  [[maybe_unused]] SourceDataIntegratorInterfaces* m_pIntegratorInterfaces;
  SharedPtr<ConstraintEngineMkIIHost> m_mkIIHost;
  IConstraintsIntegratorMkII* m_pIntegrator = nullptr;
  bool m_bInitialized = false;
};
