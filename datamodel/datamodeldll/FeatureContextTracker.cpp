// FeatureContextTracker: no context is known yet, so both questions answer an empty list.
#include "FeatureContextTracker.h"

#include "FeatureIdWithContext.h"

FeatureContextTracker::FeatureContextTracker(FeatureChangeObserverManager& observerManager)
    : m_pObserverManager(&observerManager) {}

FeatureContextTracker::~FeatureContextTracker() = default;

void FeatureContextTracker::GetSupportedContexts(FeatureId const&, std::vector<FeatureIdWithContext>& contexts) const {
  contexts.clear();
}

void FeatureContextTracker::GetCurrentSettingsContexts(FeatureId const&,
                                                       std::vector<FeatureIdWithContext>& contexts) const {
  contexts.clear();
}
