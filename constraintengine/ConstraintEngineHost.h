// ConstraintEngineHost: what the first-generation constraint engine reads of the data model (the
// current settings, the capabilities and the policies) and the observer through which it follows
// feature changes and events. Only its construction, its wiring and the restrictions are built
// yet: it answers as if nothing were constrained.
#pragma once

#include <set>
#include <utility>

#include "FeatureIdWithContext.h"
#include "IConstraintEngineHost.h"
#include "IObserver.h"
#include "SharedPtr.h"

// Declares the host through which a constraint engine reads settings, compares values and applies
// feature restrictions, and which also receives notifications as an observer. The inline methods
// give constant answers that amount to an unconstrained model, and the others are defined in the
// source file. The constructor stores the data model objects, then Initialize or
// SetConstraintsIntegrator supplies the integrator to which context sets are forwarded.
// Restrictions are state of the host itself and do not depend on that wiring.
class CapabilitiesManager;
class ConstraintEngineMkIIHost;
class EventObserverManager;
class FeatureChangeObserverManager;
class FeaturePolicies;
class IConstraintsIntegratorMkII;
class Settings;
class SourceDataIntegratorInterfaces;

// Two interfaces meet here: the engine calls in through IConstraintEngineHost, and notifications
// come in through IObserver. An override that changes one answer can alter others, since
// CompareCurrentValue calls GetCurrentValue and GetAllowedValues calls IsFeatureRequired.
class ConstraintEngineHost : public IConstraintEngineHost, public IObserver {
 public:
  // The four references are stored as plain pointers, so those objects must outlive the host. The
  // last argument is moved into a SharedPtr member and is held for as long as the host lives.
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
  // Stays true after DetachEngine, so it does not tell whether an integrator is present; test
  // GetConstraintsIntegrator for that.
  bool IsInitialized() const { return m_bInitialized; }
  /// The user's "IsProgrammaticInfoButtonMessageOn" setting; false when it cannot be read.
  bool IsProgrammaticInfoButtonMessageOn() const;

  void ProcessNotification(INotification const& notification, unsigned int priority) override;

  // ---- IConstraintEngineHost ----
  bool IsFeatureRequired(FeatureIdWithContext const&) override { return false; }
  bool IsFeatureFixed(SettingIdWithContext const&) override { return false; }
  bool IsImmutable(SettingIdWithContext const&) override { return false; }
  bool IsFeatureAllowedInDataModelMode(SettingIdWithContext const&) override { return true; }
  bool IsFeatureWithinRestrictions(SettingIdWithContext const& setting) override;
  // Reports the flag, not the sizes of the sets. It is true after SetFeatureRestrictions with at
  // least one address and false again after an empty list or a removal.
  bool AreFeatureRestrictionsActive() override { return m_bRestrictionsActive; }
  bool CompareCurrentValue(SettingIdWithContext const& setting, AttributeValue const* reference,
                           LONG comparison) override;
  bool CompareValues(AttributeValue const* value, AttributeValue const* reference, LONG comparison) override;
  void RemoveFeatureFromParent(FeatureIdWithContext const&) override {}
  // Returns false and removes nothing, in line with GetSupportedValues, which has no values to
  // offer.
  bool RemoveSupportedValues(FeatureIdWithContext const&, std::vector<ValueId> const&) override { return false; }
  void RefreshCapability(FeatureIdWithContext const&) override {}
  // Null stands for having no value to report, so callers must test the pointer before they use
  // it.
  std::unique_ptr<AttributeValue> GetCurrentValue(SettingIdWithContext const&) override { return nullptr; }
  std::unique_ptr<AttributeValue> GetDefaultValue(FeatureIdWithContext const& feature) override;
  // Nothing is stored and the bool reference is left as the caller set it, so it must be
  // initialised before the call if it is read afterwards.
  bool SetValue(SettingIdWithContext const&, AttributeValue const*, bool&, bool, bool) override { return false; }
  LONG GetContextRootFeature(SettingIdWithContext const& setting, int& kind) override;
  int GetEnclosingContextKind(SettingIdWithContext const&, SettingIdWithContext const&) override { return 0; }
  void SetListItemIndices(FeatureIdWithContext const&, std::vector<int> const&) override {}
  // Zero is consistent with SetListItemIndices, which discards the indices it is given.
  LONG GetListValueCount(SettingIdWithContext const&) override { return 0; }
  std::unique_ptr<FeatureIdWithContext> FindFeatureInEnclosingContext(SettingIdWithContext const& context,
                                                                      SettingIdWithContext const& feature,
                                                                      bool& skipped,
                                                                      bool withoutSupportCheck) override;
  std::unique_ptr<FeatureIdWithContext> MapFeatureToContext(SettingIdWithContext const& base,
                                                            SettingIdWithContext const& feature) override;
  // On the false result only inherited is written; the SharedPtr argument keeps whatever it held,
  // so a caller must go by the return value and not by the pointer.
  bool FindCorrespondingFeature(SettingIdWithContext const&, SettingIdWithContext const&, SettingIdWithContext const&,
                                SharedPtr<FeatureIdWithContext>&, bool& inherited) override;
  // Every pair counts as sharing a context, which agrees with MapFeatureToContext handing back the
  // feature's address unchanged.
  bool IsInSameContext(SettingIdWithContext const&, SettingIdWithContext const&) override { return true; }
  // Clears the vector even though it returns false, so a caller cannot keep earlier contents in
  // it.
  bool GetSupportedValues(FeatureIdWithContext const&, std::vector<ValueId>& values) override;
  bool GetAllowedValues(FeatureIdWithContext const& feature, std::vector<ValueId>& values) override;
  void NotifyFeatureStateChanged(FeatureIdWithContext const&) override {}
  void NotifyUnspecifiedStateChanged(FeatureIdWithContext const&) override {}
  void NotifyOptionStateChanged(FeatureIdWithContext const&) override {}
  // Clears the link without deleting anything, as the host does not own the integrator.
  // Restrictions and the initialised flag are untouched, and a later SetConstraintsIntegrator can
  // link the host again.
  void DetachEngine() override { m_pIntegrator = nullptr; }
  void ProvideFeatureOrder(ConstraintEngine&) override {}
  void SetFeatureRestrictions(std::vector<FeatureIdWithContext> const& features) override;
  void RemoveFeatureRestrictions() override;
  void AddContextSet(SharedPtr<ContextSet> contexts) override;

 private:
  // These four are set in the constructor and not read by the methods here; the attribute keeps
  // compilers from warning about that.
  [[maybe_unused]] Settings* m_pSettings;
  [[maybe_unused]] CapabilitiesManager* m_pCapabilities;
  [[maybe_unused]] FeaturePolicies const* m_pPolicies;
  [[maybe_unused]] SourceDataIntegratorInterfaces* m_pIntegratorInterfaces;
  SharedPtr<ConstraintEngineMkIIHost> m_mkIIHost;
  IConstraintsIntegratorMkII* m_pIntegrator = nullptr;
  bool m_bInitialized = false;
  // An address is in one of the two sets, chosen by ContainsWildcards, and duplicates collapse as
  // in any std::set. Both are filled and emptied together with the flag below.
  std::set<FeatureIdWithContext> m_exactRestrictions;
  std::set<FeatureIdWithContext> m_wildcardRestrictions;
  // Kept apart from the sets so that filling them has no effect until it is complete.
  bool m_bRestrictionsActive = false;
};
