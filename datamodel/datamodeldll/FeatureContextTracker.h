// FeatureContextTracker: in which contexts a feature occurs, for the capabilities and for the
// current settings. For now only the two questions, answered with no context: the tracker learns
// its contexts from the capabilities' announcements once the data-model manager runs it.
#pragma once

#include <vector>

class FeatureChangeObserverManager;
class FeatureId;
class FeatureIdWithContext;

class FeatureContextTracker {
 public:
  explicit FeatureContextTracker(FeatureChangeObserverManager& observerManager);
  FeatureContextTracker(FeatureContextTracker const&) = delete;
  FeatureContextTracker& operator=(FeatureContextTracker const&) = delete;
  virtual ~FeatureContextTracker();

  /// Fills `contexts` with the context-parent paths in which the feature is supported.
  virtual void GetSupportedContexts(FeatureId const& feature, std::vector<FeatureIdWithContext>& contexts) const;
  /// Fills `contexts` with the concrete contexts of the current settings in which the feature can occur.
  virtual void GetCurrentSettingsContexts(FeatureId const& feature, std::vector<FeatureIdWithContext>& contexts) const;

 private:
  FeatureChangeObserverManager* m_pObserverManager;
};
