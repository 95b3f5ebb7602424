// FeatureContextTracker: in which contexts a feature occurs, both for the capabilities (every
// context-parent path in which it is supported) and for the current settings (every concrete
// context, one per entry of a list-valued context parent, that exists now). It learns the
// context parents from the capabilities' supported-features announcements and follows the number
// of entries of list-valued context parents in the current settings.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "DataSource.h"
#include "IObserver.h"
#include "tlmwin/types.h"

class FeatureChangeObserverManager;
class FeatureId;
class FeatureIdWithContext;
class ICapabilitiesIntegrator;

class FeatureContextTracker : public IObserver, public DataSource {
 public:
  explicit FeatureContextTracker(FeatureChangeObserverManager& observerManager);
  FeatureContextTracker(FeatureContextTracker const&) = delete;
  FeatureContextTracker& operator=(FeatureContextTracker const&) = delete;
  ~FeatureContextTracker() override;

  // ---- IObserver ----
  /// Takes the supported-features announcements of the capabilities and the changes of the
  /// list-valued context parents of the current settings; everything else is ignored.
  void ProcessNotification(INotification const& notification, unsigned int priority) override;
  CXString GetDumpDisplayString(bool verbose) override;
  void Dump(bool verbose) const override;

  // ---- DataSource ----
  /// Keeps the interfaces and registers for the capabilities' supported-features announcements,
  /// for the life of the model.
  void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& interfaces) override;
  /// Keeps the capabilities integrator.
  void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override;
  /// Keeps the feature services; from now on list changes keep the contexts in step.
  void UpdateCurrentSettings(FeatureServices& services) override;
  /// The tracker exports nothing.
  bool ExportSettings(AttributeBytesNameSpacesId& nameSpaceId, AttributeBytesRawList& list) override;
  using DataSource::Dump;

  /// Fills `contexts` with the context-parent paths in which the feature is supported; the
  /// wildcard feature gives every known context parent.
  virtual void GetSupportedContexts(FeatureId const& feature, std::vector<FeatureIdWithContext>& contexts) const;
  /// Fills `contexts` with the concrete contexts of the current settings in which the feature
  /// can occur; the wildcard feature gives every current context.
  virtual void GetCurrentSettingsContexts(FeatureId const& feature, std::vector<FeatureIdWithContext>& contexts) const;

  void DumpAllContextsMap() const {}
  void DumpFeatureContextsMap() const {}

 private:
  struct PathLess {
    bool operator()(std::shared_ptr<FeatureIdWithContext const> const& left,
                    std::shared_ptr<FeatureIdWithContext const> const& right) const;
  };
  using SharedPath = std::shared_ptr<FeatureIdWithContext const>;
  using PathSet = std::set<SharedPath, PathLess>;

  void SupportedFeaturesChanged(FeatureIdWithContext const& changed);
  void SynchroniseContexts(FeatureIdWithContext const& path);
  /// Brings the contexts of one list-valued entry to the number of items of its list.
  void SynchroniseEntry(FeatureIdWithContext const& key, PathSet& contexts) const;
  PathSet const& StartTrackingFeature(FeatureId const& feature) const;
  void GetContextHelper(FeatureId const& feature, std::vector<FeatureIdWithContext>& contexts, bool current) const;

  // Queries start tracking a feature on first use, so the two maps are a cache to them.
  mutable std::map<LONG, PathSet> m_trackedFeatures;
  std::map<SharedPath, PathSet, PathLess> m_contexts;
  DataModelObserverInterfaces* m_pObserverInterfaces = nullptr;
  ICapabilitiesIntegrator* m_pCapabilities = nullptr;
  FeatureServices* m_pServices = nullptr;
  [[maybe_unused]] FeatureChangeObserverManager* m_pObserverManager;
};
