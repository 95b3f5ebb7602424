// CapabilitiesTransformer: makes every context of a capabilities tree self-contained. A nested
// context that states nothing of its own gets copies of what the nearest enclosing context says
// (supported, required and user-definable features, per-feature capabilities), and its required
// and user-definable lists keep only the features it supports.
#pragma once

#include <set>
#include <vector>

#include "AttributeTransformer.h"
#include "FeatureId.h"
#include "FeatureIdWithContext.h"

class CapabilityId;
class FeaturePolicies;
class ListValue;
class Settings;
class SingleSettingsImportState;

class CapabilitiesTransformer : public AttributeTransformer {
 public:
  /// Over the capabilities tree (not owned) and the model's feature policies.
  CapabilitiesTransformer(FeaturePolicies const& policies, Settings& capabilities);
  ~CapabilitiesTransformer() override;

  /// Completes the whole tree from the root and reports what it created or filled to the tree's
  /// observers, as an import does.
  void FullyPopulateCapabilities();

 private:
  /// One enclosing context: its path and its list of attributes.
  struct ParentList {
    FeatureIdWithContext path;
    ListValue* list;
  };
  using ParentLists = std::vector<ParentList>;
  using FeatureSet = std::set<FeatureId>;
  struct ReportFlags {
    bool all;
    bool listItems;
  };

  /// Completes the context `id` below `context`; makes it when the tree lacks it and `mayCreate`
  /// (the enclosing list is the tree's own, not one this walk made).
  void FullyPopulateContext(SingleSettingsImportState& state, ParentLists parents, FeatureIdWithContext const& context,
                            ListValue& list, FeatureId const& id, ReportFlags flags, FeatureSet* seen, bool mayCreate);
  /// Copies `capability` into `list` from the nearest enclosing list that holds it; true when it did.
  bool InheritCapability(SingleSettingsImportState& state, ParentLists const& parents,
                         FeatureIdWithContext const& context, ListValue& list, CapabilityId const& capability,
                         ReportFlags flags);
  /// The features listed by `capability` in `list`, in order; false when it is absent or no list of values.
  static bool GetFeatureListCapability(ListValue const& list, CapabilityId const& capability,
                                       std::vector<FeatureId>& features);
  /// Follows implied parents, completes the plain features' capabilities and enters the
  /// context features; answers every feature the context supports.
  std::vector<FeatureId> PopulateSupportedFeatures(SingleSettingsImportState& state, ParentLists parents,
                                                   FeatureIdWithContext const& context, ListValue& list,
                                                   std::vector<FeatureId> const& supported, ReportFlags flags,
                                                   FeatureSet* seen, bool mayCreate);
  /// Drops from the list `listId` the features the context does not support.
  void CompleteFeatureListCapability(SingleSettingsImportState& state, FeatureIdWithContext const& context,
                                     std::vector<FeatureId> const& supportedAll, CapabilityId const& listId,
                                     ListValue& list, ReportFlags flags);
  /// Records a created or filled setting under the report rule.
  static void Record(SingleSettingsImportState& state, SettingIdWithContext const& path, ReportFlags flags);

  FeaturePolicies const& m_policies;
  Settings& m_settings;
};
