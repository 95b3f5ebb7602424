// ListOfFeaturesSettingsReference: a read-mostly view of a list-of-features value of a settings
// tree, as the list itself or, once asked for, as shared feature-id sets.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "FeatureId.h"
#include "ListOfValues.h"
#include "SettingIdWithContext.h"
#include "SharedFeatureIdIndexedSets.h"
#include "SharedFeatureIdSet.h"
#include "SharedPtr.h"

class Settings;

/// Copies share the empty list and the set form; the list in use is never owned.
class ListOfFeaturesSettingsReference {
 public:
  /// Views an empty list.
  ListOfFeaturesSettingsReference(Settings const& settings, SettingIdWithContext const& path);
  /// Views `list` (an empty list for null); `flag` is kept and copied only.
  ListOfFeaturesSettingsReference(Settings const& settings, SettingIdWithContext const& path, ListOfValues* list,
                                  bool flag);
  ListOfFeaturesSettingsReference(ListOfFeaturesSettingsReference const& other);
  ListOfFeaturesSettingsReference& operator=(ListOfFeaturesSettingsReference const& other);
  ~ListOfFeaturesSettingsReference();

  bool IsEmpty() const;
  /// The number of features.
  std::uint64_t GetSize() const;
  /// The features as sets (built on first use from the settings' feature-list cache).
  SharedFeatureIdIndexedSets const& GetAsSharedFeatureIdIndexedSets() const;
  ListOfValues const& GetListOfValuesRef() const { return *m_pList; }
  bool IsFeatureIdInList(FeatureId const& feature) const;
  bool IsFeatureIdInList(SharedFeatureIdSet::SharedFeatureId const& feature) const;
  /// Clears `features`, then appends them in set order (set form built) or in list order.
  void GetVectorOfFeatures(std::vector<FeatureId>& features) const;
  /// Calls `visit` with the number of each feature, in the order GetVectorOfFeatures gives them:
  /// no feature object and no vector is made.
  void VisitFeatureEnums(std::function<void(DataModelIds::tagFeatureEnum)> const& visit) const;
  /// Adds the set's features to the set at `index`, or stores the set there when there is none
  /// yet; works on the set form as it stands, without building it.
  void AddFeaturesAtSpecificIndex(SharedFeatureIdSet& features, unsigned int index);
  bool HasAtLeastOneFeatureInCommon(ListOfFeaturesSettingsReference const& other) const;
  bool GetFlag() const { return m_bFlag; }
  SettingIdWithContext const& GetSettingIdWithContext() const { return *m_pPath; }

  void AssertIsValid() const {}
  void Dump() const {}

 private:
  friend class Settings;

  SharedFeatureIdIndexedSets& GetAsNonConstSharedFeatureIdIndexedSets() const;
  /// Calls `visit(number, item)` for each feature in order; `item` is the list's own feature
  /// where the list keeps items, else null.
  template <typename Visit>
  void ForEachFeature(Visit&& visit) const;
  /// Erases the first item naming the feature and drops the set form; false when none does.
  bool RemoveFeatureIdFromList(FeatureId const& feature);

  Settings const* m_pSettings;
  std::unique_ptr<SettingIdWithContext> m_pPath;
  SharedPtr<ListOfValues> m_emptyList;
  ListOfValues* m_pList;
  bool m_bFlag = false;
  mutable bool m_bSetFormBuilt = false;
  mutable SharedFeatureIdIndexedSets m_sets;
};
