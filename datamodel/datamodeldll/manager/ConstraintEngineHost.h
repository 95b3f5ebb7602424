// ConstraintEngineHost: the first-generation constraint engine's whole view of one data model:
// current and default values and their comparison, policies and capabilities, the resolution of
// features between the job level and the special-page contexts, the restrictions, and the
// observer through which the engine follows the value changes of its features and the job-ticket
// imports. It also hands out the fixed feature order of both engines.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "FeatureIdWithContext.h"
#include "IConstraintEngineHost.h"
#include "IObserver.h"
#include "SharedPtr.h"

class CapabilitiesManager;
class ConstraintEngine;
class ConstraintEngineMkIIHost;
class EventObserverManager;
class FeatureChangeObserverManager;
class FeaturePolicies;
class IConstraintsIntegratorMkII;
class Settings;
class SourceDataIntegratorInterfaces;

class ConstraintEngineHost : public IConstraintEngineHost, public IObserver {
 public:
  /// One step for a trace: "set" or "unspecify" (a value the host changed: the setting, and the
  /// value's text, "(hidden)" for a secret feature, empty for "unspecify"), or "limit" (the
  /// engine refused constraint number `constraint` an examination of the setting: it had run the
  /// limit's number of times in this change).
  struct TraceStep {
    char const* what;
    FeatureIdWithContext const* feature;
    CXString value;
    std::uint32_t constraint = 0;
  };
  using TraceSink = std::function<void(TraceStep const&)>;

  /// The observer priorities of the value changes: normally, and while a job ticket is imported
  /// for collections and parent features; the priority of the import events.
  static constexpr unsigned int kConstraintsPriority = 26012;
  static constexpr unsigned int kDelayedOnImportPriority = 26014;
  static constexpr unsigned int kEventPriority = 26022;

  /// Over the data model's current settings, capabilities and policies and the data-model
  /// manager (seen through its integrator interface); keeps one share of the MkII host.
  ConstraintEngineHost(Settings& settings, CapabilitiesManager& capabilities, FeaturePolicies const& policies,
                       SourceDataIntegratorInterfaces& manager, SharedPtr<ConstraintEngineMkIIHost> mkIIHost);
  ConstraintEngineHost(ConstraintEngineHost const&) = delete;
  ConstraintEngineHost& operator=(ConstraintEngineHost const&) = delete;
  ~ConstraintEngineHost() override;

  /// Lets the engine fill the registered features, then registers for their value changes (and
  /// those of the two collection features) and for the job-ticket import events.
  virtual void Initialize(ConstraintEngine& engine, FeatureChangeObserverManager& featureChanges,
                          EventObserverManager& events);
  /// The engine the data-model manager made over this host; null detaches it.
  void SetEngine(ConstraintEngine* engine) { m_pEngine = engine; }
  ConstraintEngine* GetEngine() const { return m_pEngine; }
  /// The features whose value changes the host follows, as the engine gave them.
  std::set<FeatureIdWithContext> const& GetRegisteredFeatures() const { return m_registeredFeatures; }
  /// The user's "IsProgrammaticInfoButtonMessageOn" setting, read anew from the current user's
  /// hive with read access only; false when the key or the value is missing or unreadable.
  bool IsProgrammaticInfoButtonMessageOn() const;
  /// Receives every value the host sets or unspecifies; an empty sink stops the trace.
  void SetTraceSink(TraceSink sink) { m_trace = std::move(sink); }

  void ProcessNotification(INotification const& notification, unsigned int priority) override;
  void Dump(bool) const override {}

  // ---- IConstraintEngineHost ----
  bool IsFeatureRequired(FeatureIdWithContext const& feature) override;
  bool IsFeatureFixed(SettingIdWithContext const& setting) override;
  bool IsImmutable(SettingIdWithContext const& setting) override;
  bool IsFeatureAllowedInDataModelMode(SettingIdWithContext const& setting) override;
  bool IsFeatureWithinRestrictions(SettingIdWithContext const& setting) override;
  bool AreFeatureRestrictionsActive() override { return m_bRestrictionsActive; }
  bool CompareCurrentValue(SettingIdWithContext const& setting, AttributeValue const* reference,
                           LONG comparison) override;
  /// The first-generation comparison codes 1 to 6; null stands for the unspecified option value,
  /// and an option value is compared with a string value by its CPSS text.
  bool CompareValues(AttributeValue const* value, AttributeValue const* reference, LONG comparison) override;
  void RemoveFeatureFromParent(FeatureIdWithContext const& feature) override;
  bool RemoveSupportedValues(FeatureIdWithContext const& feature, std::vector<ValueId> const& values) override;
  void RefreshCapability(FeatureIdWithContext const& feature) override;
  /// The specified value, else the unspecified option value at the job level and on a special
  /// page itself, else (not disabled by a constraint) the value of the same feature at the
  /// main level.
  std::unique_ptr<AttributeValue> GetCurrentValue(SettingIdWithContext const& setting) override;
  std::unique_ptr<AttributeValue> GetDefaultValue(FeatureIdWithContext const& feature) override;
  /// Null and the option value 5001 make the setting unspecified (refused for a required
  /// feature or a setting that already holds unspecified).
  bool SetValue(SettingIdWithContext const& setting, AttributeValue const* value, bool& changed, bool testOnly,
                bool specifyOnly) override;
  LONG GetContextRootFeature(SettingIdWithContext const& setting, int& kind) override;
  int GetEnclosingContextKind(SettingIdWithContext const& context, SettingIdWithContext const& feature) override;
  /// Hands the vector to the list's item tracker, which answers the indices it knows.
  void SetListItemIndices(FeatureIdWithContext const& feature, std::vector<int>& indices) override;
  LONG GetListValueCount(SettingIdWithContext const& setting) override;
  std::unique_ptr<FeatureIdWithContext> FindFeatureInEnclosingContext(SettingIdWithContext const& context,
                                                                      SettingIdWithContext const& feature,
                                                                      bool& skipped,
                                                                      bool withoutSupportCheck) override;
  std::unique_ptr<FeatureIdWithContext> MapFeatureToContext(SettingIdWithContext const& base,
                                                            SettingIdWithContext const& feature) override;
  bool FindCorrespondingFeature(SettingIdWithContext const& feature, SettingIdWithContext const& first,
                                SettingIdWithContext const& second, SharedPtr<FeatureIdWithContext>& result,
                                bool& inherited) override;
  bool IsInSameContext(SettingIdWithContext const& first, SettingIdWithContext const& second) override;
  bool GetSupportedValues(FeatureIdWithContext const& feature, std::vector<ValueId>& values) override;
  bool GetAllowedValues(FeatureIdWithContext const& feature, std::vector<ValueId>& values) override;
  void NotifyFeatureStateChanged(FeatureIdWithContext const& feature) override;
  void NotifyUnspecifiedStateChanged(FeatureIdWithContext const& feature) override;
  void NotifyOptionStateChanged(FeatureIdWithContext const& feature) override;
  void DetachEngine() override { m_pEngine = nullptr; }
  /// The fixed order's entries whose features all exist, handed to the engine in order.
  void ProvideFeatureOrder(ConstraintEngine& engine) override;
  void SetFeatureRestrictions(std::vector<FeatureIdWithContext> const& features) override;
  void RemoveFeatureRestrictions() override;
  void AddContextSet(SharedPtr<ContextSet> contexts) override;
  void RunLimitReached(SettingIdWithContext const& setting, std::uint32_t constraint) override;
  std::uint64_t GetChangeGeneration() const override { return m_uChangeGeneration; }

  /// The fixed order as paths, entries with a feature that does not exist left out. Built once
  /// per thread and set of run-time features; valid until the thread's dictionary changes.
  static std::vector<FeatureIdWithContext> const& GetFeatureOrder();

 private:
  void RegisterValueChanges(FeatureIdWithContext const& feature, unsigned int priority, bool add);
  /// Moves the collections and parent features (and adds or drops the wildcard's second
  /// registration) between the normal and the import priority.
  void MoveImportRegistrations(bool toImport);
  void ProcessBundle(INotification const& notification);
  void Trace(char const* what, SettingIdWithContext const& setting, AttributeValue const* value);
  std::unique_ptr<FeatureIdWithContext> MainLevelFeature(SettingIdWithContext const& setting);

  Settings& m_settings;
  CapabilitiesManager& m_capabilities;
  FeaturePolicies const& m_policies;
  ConstraintEngine* m_pEngine = nullptr;
  FeatureChangeObserverManager* m_pFeatureChanges = nullptr;
  EventObserverManager* m_pEvents = nullptr;
  SourceDataIntegratorInterfaces& m_manager;
  SharedPtr<ConstraintEngineMkIIHost> m_mkIIHost;
  std::set<FeatureIdWithContext> m_registeredFeatures;
  std::vector<FeatureIdWithContext> m_collectionFeatures;
  bool m_bBundleSeen = false;
  /// The settings the host changed whose notification has not come back yet: their change is the
  /// engine's own, not the user's.
  std::multiset<FeatureIdWithContext> m_ownChanges;
  /// Moves with every value, capability or state change the host makes.
  std::uint64_t m_uChangeGeneration = 1;
  std::set<FeatureIdWithContext> m_exactRestrictions;
  std::set<FeatureIdWithContext> m_wildcardRestrictions;
  bool m_bRestrictionsActive = false;
  TraceSink m_trace;
};
