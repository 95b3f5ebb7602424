// IListOfFeaturesNotifier: told by the capability settings when the features that a
// list-of-features capability lists have changed, so that what depends on them can follow.
#pragma once

#include <map>

#include "FeatureChangeId.h"
#include "SharedPtr.h"

class CapabilityIdWithContext;
class SetOfSettingIds;
class SharedFeatureIdSet;

class IListOfFeaturesNotifier {
 public:
  using ChangeMap = std::map<FeatureChangeId, SharedPtr<SetOfSettingIds>>;

  virtual ~IListOfFeaturesNotifier() = default;
  /// Forgets every cached answer about which features are supported.
  virtual void ClearSupportCache() = 0;
  /// Adds to `changes`, per change kind, the settings that the added and removed features of
  /// the list at `path` affect.
  virtual void CollectListOfFeaturesChanges(CapabilityIdWithContext const& path, SharedFeatureIdSet const& added,
                                            SharedFeatureIdSet const& removed, ChangeMap& changes) = 0;
  /// Announces what the added and removed features of the list at `path` change; nothing when
  /// both are empty.
  virtual void ReportListOfFeaturesChanges(CapabilityIdWithContext const& path, SharedFeatureIdSet const& added,
                                           SharedFeatureIdSet const& removed) = 0;

 protected:
  IListOfFeaturesNotifier() = default;
  IListOfFeaturesNotifier(IListOfFeaturesNotifier const&) = default;
  IListOfFeaturesNotifier& operator=(IListOfFeaturesNotifier const&) = default;
};
