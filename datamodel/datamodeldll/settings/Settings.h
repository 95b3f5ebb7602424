// Settings: one settings instance of a data model (the current settings, a default-settings
// instance, the capabilities, the restrictions or a temporary copy): every value of it as one
// tree of attribute values rooted in the job's list of attributes, read and written by path.
#pragma once

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "Attribute.h"
#include "AttributeId.h"
#include "CXString.h"
#include "Dimension.h"
#include "FeatureId.h"
#include "FeatureListCache.h"
#include "FeatureListSettingsLookup.h"
#include "ListOfValues.h"
#include "ListOfValuesItemId.h"
#include "SetOfSettingIds.h"
#include "SettingIdWithContext.h"
#include "SettingsContext.h"
#include "SharedFeatureIdSet.h"
#include "SharedPtr.h"
#include "UtcTime.h"
#include "ValueId.h"

class AttributeFilter;
class ListOfAttributes;
class ListOfFeaturesSettingsReference;
class ListOfValuesSettingsReference;
class ListItemCountTracker;
class ListValue;
class RangeOfInteger;
class Resolution;
class SettingId;

/// A settings tree. Reads never throw for an absent setting: they answer a state code. Every
/// write announces what it changed through the notification base.
class Settings : public SettingsContext, public FeatureListSettingsLookup {
 public:
  /// State codes of the readers.
  enum SettingStateEnum : int {
    /// The value exists, its own flag is set and every list that contains it is specified.
    SETTING_SPECIFIED = 1,
    /// The value exists but it or a containing list is unspecified.
    SETTING_UNSPECIFIED = 2,
    /// No value of the requested kind.
    SETTING_NOT_FOUND = 3,
  };

  using SharedPath = SetOfSettingIds::SharedPath;
  using SettingsList = std::vector<SharedPath>;
  using SharedAttributeId = SharedPtr<AttributeId, AttributeIdCompare>;
  using SharedAttributeValueVector = ListOfValues::SharedAttributeValueVector;
  using SharedFeatureIdOrderedSet = SharedFeatureIdSet::FeatureIdSet;
  using ItemIdVector = std::vector<ListOfValuesItemId>;
  using ItemIdPairs = std::vector<std::pair<ListOfValuesItemId, ListOfValuesItemId>>;

  /// An empty tree (the job's empty list of attributes) for the context.
  explicit Settings(SettingsContext const& context);
  /// The context part as a context copy, a deep copy of the tree and the feature-list caches;
  /// no list-item trackers.
  Settings(Settings const& other);
  /// Imports the other tree's values; context, notification tables and trackers stay.
  Settings& operator=(Settings const& other);
  ~Settings() override;

  // ---- Structure ----
  ListOfAttributes* GetRootList() const;
  /// The job attribute that holds the root list; the data model makes its root transactor the
  /// parent of this attribute so that the current settings' changes are recorded for undo.
  Attribute& GetRootAttribute() const { return *m_root; }
  /// The list that holds the path's leaf value (or, for an item of a list of values, that
  /// list); creates the missing lists in create mode. Null when a list is missing.
  ListValue* GetParentList(ListValue& root, SettingIdWithContext const& path, ItemIdVector& itemIds,
                           bool enterTrailingList, bool create, bool& created, bool& unspecified);
  /// GetParentList in create mode; ExceptionFeatureNotFound when no list can be made.
  ListValue* CreateParentLists(ListValue& root, SettingIdWithContext const& path, ItemIdVector& itemIds,
                               bool enterTrailingList, bool& created, bool& unspecified);
  AttributeValue* FindValue(ListValue& root, SettingIdWithContext const& path, bool& unspecified) const;
  AttributeValue* FindValueWithState(SettingIdWithContext const& path, int& state) const;
  Attribute* FindAttribute(ListValue& root, SettingIdWithContext const& path, bool& unspecified) const;
  /// A list of values whose item type is still open, equals `itemType` or `itemType` is 1.
  ListOfValues* FindListOfValues(ListValue& root, SettingIdWithContext const& path, ItemIdVector& itemIds,
                                 AttributeValue::AttributeValueEnum itemType, bool& unspecified) const;
  /// The value named by `setting` (and the item ids) in `parentList`: `usedId` points at the id
  /// used (the setting's own or the first of `itemIds`), null when the list itself is the value.
  static AttributeValue* FindValueInList(ListValue& parentList, SettingId const& setting, ItemIdVector const& itemIds,
                                         AttributeId const*& usedId);
  /// The path of the child `childId` of the list at `parentPath`; null for an id of another kind.
  std::unique_ptr<SettingIdWithContext> GetSettingIdWithContextForCapability(SettingIdWithContext const& parentPath,
                                                                             AttributeId const& childId,
                                                                             bool unusedFlag,
                                                                             bool resolveContextFeature) const;
  /// Turns `path` into the path of its child feature `feature`, as the feature case of
  /// GetSettingIdWithContextForCapability does, without a new path object.
  static void PlaceChildFeatureOnPath(SettingIdWithContext& path, FeatureId const& feature, bool resolveContextFeature);
  /// The paths of the children of the list at `path`, in list order.
  std::vector<SharedPath> GetSettingIdsInContext(SettingIdWithContext const& path) const;
  /// The tracker of the list at `path`, made and computed on first request; owned by the settings.
  ListItemCountTracker* CreateListItemCountTracker(SettingIdWithContext const& path);
  /// The setting's default value: from the default-values provider, or a new empty value.
  std::unique_ptr<AttributeValue> CreateAttributeValueForSetting(SettingIdWithContext const& path,
                                                                 SettingId const& setting, ItemIdVector const& itemIds,
                                                                 bool requireSpecifiedList) const;

  // ---- Readers ----
  bool IsSettingSpecified(SettingIdWithContext const& path) const;
  unsigned int GetListValueCount(SettingIdWithContext const& path) const;
  std::unique_ptr<AttributeValue> GetAttributeValueCopy(SettingIdWithContext const& path, int& state) const;
  std::unique_ptr<AttributeId> GetOptionAttributeId(SettingIdWithContext const& path, int& state) const;
  int GetOptionValue(SettingIdWithContext const& path, ValueId& value) const;
  int GetIntegerValue(SettingIdWithContext const& path, int& value) const;
  int GetDimensionValue(SettingIdWithContext const& path, Dimension& value) const;
  int GetStringValue(SettingIdWithContext const& path, CXString& value) const;
  int GetBooleanValue(SettingIdWithContext const& path, bool& value) const;
  int GetRangeValue(SettingIdWithContext const& path, int& low, int& high) const;
  int GetRangeOfDimensionValue(SettingIdWithContext const& path, Dimension& low, Dimension& high) const;
  int GetDateTimeValue(SettingIdWithContext const& path, UtcTime& value) const;
  int GetValueIdList(SettingIdWithContext const& path, std::vector<ValueId>& values) const;
  ListOfValuesSettingsReference GetListOfValuesSettingsReference(SettingIdWithContext const& path, int& state) const;
  ListOfFeaturesSettingsReference GetListOfFeaturesSettingsReference(SettingIdWithContext const& path,
                                                                     int& state) const;
  int GetResolutionList(SettingIdWithContext const& path, std::vector<Resolution>& values) const;
  int GetRangeOfIntegerList(SettingIdWithContext const& path, std::vector<RangeOfInteger>& values) const;

  /// The feature-list caches of this tree.
  FeatureListCache& GetFeatureListCache() const { return m_featureListCache; }
  /// FeatureListSettingsLookup: the value at `path`, found without creating.
  AttributeValue const* FindListValue(SettingIdWithContext const& path) const override;

  // ---- Writers ----
  /// The setter: stores, imports or flags the value at `path` and announces what changed.
  void SetValueHelper(SettingIdWithContext const& path, std::unique_ptr<AttributeValue> value, bool const* specified,
                      bool itemSyntax, bool onlyIfSpecified, SettingsList const* settingsList);
  void SetAttributeValue(SettingIdWithContext const& path, std::unique_ptr<AttributeValue> value);
  /// Stores a copy of any value.
  void SetListOfAttributesValue(SettingIdWithContext const& path, AttributeValue const& value);
  /// Sets or clears the flag, creating the setting with its default when absent.
  void SetIsSpecified(SettingIdWithContext const& path, bool specified);

  void SetOptionValue(SettingIdWithContext const& path, AttributeId const& id, bool specified = true);
  void SetIntegerValue(SettingIdWithContext const& path, int value);
  void SetDimensionValue(SettingIdWithContext const& path, Dimension const& value);
  void SetStringValue(SettingIdWithContext const& path, CXString const& value);
  void SetBooleanValue(SettingIdWithContext const& path, bool value);
  void SetRangeValue(SettingIdWithContext const& path, int low, int high);
  void SetRangeOfDimensionValue(SettingIdWithContext const& path, Dimension const& low, Dimension const& high);
  void SetResolutionValue(SettingIdWithContext const& path, int crossFeed, int feed, int units);

  /// The list setters answer whether the list changed.
  bool SetValueIdList(SettingIdWithContext const& path, std::vector<ValueId> const& values);
  bool SetValueIdListFromCapabilities(SettingIdWithContext const& path, std::vector<ValueId> const& values);
  bool SetResolutionList(SettingIdWithContext const& path, std::vector<Resolution> const& values);
  bool SetRangeOfIntegerList(SettingIdWithContext const& path, std::vector<RangeOfInteger> const& values);
  bool SetFeatureIdList(SettingIdWithContext const& path, std::vector<FeatureId> const& features);
  bool SetFeatureIdListFromSet(SettingIdWithContext const& path, std::vector<FeatureId> const& features);
  /// The list takes the items over.
  bool SetListOfValues(SettingIdWithContext const& path, SharedAttributeValueVector items, bool addMissing,
                       bool const* specified);
  bool SetListOfFeatures(SettingIdWithContext const& path, SharedFeatureIdOrderedSet const& features, bool addMissing,
                         bool const* specified);
  /// The same for the features' numbers (SharedFeatureIdSet::SortedNumbers gives them ascending
  /// and each once, as the walk reads them; others are sorted first).
  bool SetListOfFeatures(SettingIdWithContext const& path, SharedFeatureIdSet::FeatureEnums features, bool addMissing,
                         bool const* specified);
  bool RemoveFeatureFromList(SettingIdWithContext const& path, FeatureId const& feature,
                             ListOfFeaturesSettingsReference& reference);

  void DeleteListItem(SettingIdWithContext const& path);
  void DeleteListItems(SettingIdWithContext const& path, ItemIdVector const& items);
  void DeleteAllListItems(SettingIdWithContext const& path);
  void SwapListItems(SettingIdWithContext const& path, ListOfValuesItemId const& first,
                     ListOfValuesItemId const& second);

  // ---- Copying and comparing ----
  void CopySettingValue(SettingIdWithContext const& source, SettingIdWithContext const& destination);
  /// `unusedSource` is not read.
  void CopyValueFromDefaults(std::unique_ptr<AttributeValue> value, SettingIdWithContext const& unusedSource,
                             SettingIdWithContext const& destination);
  void CopySettingsSubtree(SettingIdWithContext const& source, SettingIdWithContext const& destination,
                           SettingsList const* settingsList);
  void ReplaceListItems(SettingIdWithContext const& source, SettingIdWithContext const& destination,
                        SettingsList const& settingsList);
  void InitializeTemporaryCollection(SettingIdWithContext const& source, SettingIdWithContext const& destination);
  bool AreSettingValuesEqual(SettingIdWithContext const& first, SettingIdWithContext const& second,
                             std::vector<SharedAttributeId> const& ignored) const;
  /// Adds the path of every descendant of `list` (at `path`), specified or not.
  void CollectChildSettingIds(SettingIdWithContext const& path, ListValue const& list, SetOfSettingIds& out) const;

  // ---- Reporting ----
  void ReportValueChanged(SettingIdWithContext const& path);
  void ReportValueChanges(SetOfSettingIds const& paths);
  void ReportListItemsDeleted(SettingIdWithContext const& listPath, ItemIdVector const& deleted,
                              unsigned int countBefore);
  void ReportListItemsReordered(SettingIdWithContext const& listPath, ItemIdPairs const& pairs);
  void ReportNewlySpecifiedParentAndLogicalSpecifiedStateChangesForChildren(SettingIdWithContext const& path,
                                                                            ListValue& list, bool created,
                                                                            bool parentSpecifiedOrCreated);
  /// `filter` is consulted only when a supported-feature manager is attached.
  void CollectLogicalSpecifiedStateChanges(SettingIdWithContext const& path, ListValue& list,
                                           AttributeFilter const* filter, bool becameUnspecified,
                                           SetOfSettingIds& valueChanged, SetOfSettingIds& parentSpecified,
                                           bool managerDone);

 private:
  struct SharedPathLess {
    bool operator()(SharedPath const& a, SharedPath const& b) const { return a.Get()->LessThan(*b.Get()); }
  };
  using TrackerMap = std::map<SharedPath, SharedPtr<ListItemCountTracker>, SharedPathLess>;

  /// The walk without creating, for the readers: null for a path no dictionary entry describes.
  ListValue* FindParentList(ListValue& root, SettingIdWithContext const& path, ItemIdVector& itemIds,
                            bool enterTrailingList, bool& unspecified) const;
  /// A typed reader's common part: the value of `syntax` at `path`, and its state code.
  AttributeValue const* FindTypedValue(SettingIdWithContext const& path, AttributeValue::AttributeValueEnum syntax,
                                       int& state) const;
  /// Fills a new item of a list of attributes that the walk appended with the setting's default.
  void FillNewListItemWithDefault(SettingIdWithContext const& parentPath, SettingId const& parentSetting,
                                  ItemIdVector const& parentItemIds, ListValue& newItem, bool unspecified);
  /// Places `feature` on `path`: in place of the path's setting when its nested id contains it.
  static void PlaceFeatureOnPath(SettingIdWithContext& path, FeatureId const& feature);
  /// A filter of the tree's contexts mode from the context's filter creator (the standard
  /// creation table for the tree's policies when none is attached).
  std::unique_ptr<AttributeFilter> CreateFilter(DataModelIds::FeaturesParticipatingInFormatEnum features,
                                                DataModelIds::IncludeOrExcludeFeaturesEnum meaning) const;
  /// Imports the items of `value` into `list`, the list at `path`, through a new importer.
  void ImportIntoList(SettingIdWithContext const& path, ListValue& list, ListValue const& value, bool unspecified,
                      std::unique_ptr<AttributeFilter> filter, bool skipPreparation);

  TrackerMap m_trackers;
  std::unique_ptr<Attribute> m_root;
  mutable FeatureListCache m_featureListCache;
};
