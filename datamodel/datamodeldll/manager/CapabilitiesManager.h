// CapabilitiesManager: what the data model knows about the device and driver capabilities. Every
// capability is a setting of one settings instance, the capability settings, written sparsely for
// the context where it applies and found for deeper contexts by an inheritance search; once the
// model is integrated, what the search inherits is copied into the asked context.
#pragma once

#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "CapabilityCache.h"
#include "InlineVector.h"
#include "FeatureIdWithContext.h"
#include "FeaturePolicies.h"
#include "ICapabilitiesIntegrator.h"
#include "IListOfFeaturesNotifier.h"
#include "IObserver.h"
#include "SharedFeatureIdIndexedSets.h"
#include "SharedPtr.h"

class AttributeBytesListTranslator;
class AttributeFilter;
class CapabilitiesHelper;
class CapabilityIdWithContext;
class DataModelFeatureServices;
class FeatureChangeObserverManager;
class Settings;
class SupportedFeatureNotificationManager;

/// One object behind four interfaces; deleting it through any of them deletes all of it.
class CapabilitiesManager : public ICapabilitiesIntegrator,
                            public FeaturePolicies,
                            public IListOfFeaturesNotifier,
                            public IObserver {
 public:
  /// Creates the three caches only; the capability settings come with the first query.
  CapabilitiesManager(DataModelFeatureServices& services, DataModelIds::DataModelModeEnum mode, bool allReadOnly,
                      FeatureChangeObserverManager* featureChangeObserverManager);
  CapabilitiesManager(CapabilitiesManager const&) = delete;
  CapabilitiesManager& operator=(CapabilitiesManager const&) = delete;
  ~CapabilitiesManager() override;

  // ---- ICapabilitiesIntegrator: queries ----
  SharedFeatureIdIndexedSets GetSupportedFeatureSets(SettingIdWithContext const& context) const override;
  ListOfFeaturesSettingsReference GetUserDefinableFeatures(FeatureIdWithContext const& context) const override;
  bool GetIntegerRange(FeatureIdWithContext const& feature, int& min, int& max) const override;
  bool GetDimensionRange(FeatureIdWithContext const& feature, Dimension& min, Dimension& max) const override;
  void GetSupportedPageSizes(FeatureIdWithContext const& feature, std::vector<PageSize>& sizes) const override;
  bool GetSupportedResolutions(FeatureIdWithContext const& feature, std::vector<Resolution>& resolutions) const override;
  bool GetListOfRanges(FeatureIdWithContext const& feature, std::vector<RangeOfInteger>& ranges) const override;
  bool GetSupportedValues(FeatureIdWithContext const& feature, std::vector<ValueId>& values) const override;
  ListOfValuesSettingsReference GetSupportedValuesReference(FeatureIdWithContext const& feature,
                                                            bool* found) const override;
  CXString GetSupportedCharacters(FeatureIdWithContext const& feature, bool* found) const override;
  bool GetIsSupportedCapability(FeatureIdWithContext const& feature, bool* found) const override;
  void GetUnknownFeatures(std::vector<FeatureId>& features) const override;
  void GetAllSupportedContextsForFeature(FeatureId const& feature,
                                         std::vector<FeatureIdWithContext>& contexts) const override;
  bool IsFeatureRequired(FeatureIdWithContext const& feature) const override;
  bool IsFeatureUserDefinableInContext(SettingIdWithContext const& context, FeatureId const& feature) const override;
  bool IsFeatureUserDefinable(FeatureIdWithContext const& feature, bool flag) const override;

  // ---- ICapabilitiesIntegrator: integration ----
  void AddSupportedFeature(FeatureIdWithContext const& context, FeatureId const& feature, bool merge) override;
  bool AddSupportedFeatures(FeatureIdWithContext const& context, std::vector<FeatureId> const& features,
                            bool merge) override;
  void AddRequiredFeature(FeatureIdWithContext const& context, FeatureId const& feature, bool merge) override;
  bool SetRequiredFeatures(FeatureIdWithContext const& context, std::vector<FeatureId> const& features,
                           bool merge) override;
  void AddUserDefinableFeature(FeatureIdWithContext const& context, FeatureId const& feature, bool merge) override;
  void SetUserDefinableFeatures(FeatureIdWithContext const& context, std::vector<FeatureId> const& features,
                                bool merge) override;
  void SetIntegerRange(FeatureIdWithContext const& feature, int min, int max) override;
  void SetDimensionRange(FeatureIdWithContext const& feature, Dimension const& min, Dimension const& max) override;
  void SetSupportedResolutions(FeatureIdWithContext const& feature, std::vector<Resolution> const& resolutions,
                               bool merge) override;
  void SetListOfRanges(FeatureIdWithContext const& feature, std::vector<RangeOfInteger> const& ranges,
                       bool merge) override;
  void SetSupportedValues(FeatureIdWithContext const& feature, std::vector<ValueId> const& values, bool merge) override;
  void SetSupportedCharacters(FeatureIdWithContext const& feature, CXString const& characters) override;
  void SetIsSupportedCapability(FeatureIdWithContext const& feature, bool supported) override;
  bool RemoveSupportedValues(FeatureIdWithContext const& feature, std::vector<ValueId> const& values) override;
  void RemoveSupportedResolutions(FeatureIdWithContext const& feature,
                                  std::vector<Resolution> const& resolutions) override;
  void RemoveRanges(FeatureIdWithContext const& feature, std::vector<RangeOfInteger> const& ranges) override;
  void RemoveSupportedFeature(FeatureIdWithContext const& feature) override;
  bool LinkCapabilities(FeatureIdWithContext const& target, FeatureIdWithContext const& source) override;
  void UnlinkCapabilities(FeatureIdWithContext const& target) override;
  bool GetLinkedCapabilitySource(FeatureIdWithContext const& target, FeatureIdWithContext& source) const override;
  void CopySupportedFeatures(FeatureIdWithContext const& to, FeatureIdWithContext const& from) override;
  void CopySupportedValues(FeatureIdWithContext const& to, FeatureIdWithContext const& from) override;
  void CopyIntegerRange(FeatureIdWithContext const& to, FeatureIdWithContext const& from) override;
  void CopyDimensionRange(FeatureIdWithContext const& to, FeatureIdWithContext const& from) override;
  void CopySupportedCharacters(FeatureIdWithContext const& to, FeatureIdWithContext const& from) override;
  void CopyIsSupportedCapability(FeatureIdWithContext const& to, FeatureIdWithContext const& from) override;
  FeatureId GetOrCreateUnknownFeature(CXString const& name, AttributeValue::AttributeValueEnum syntax,
                                      CpssSyntax const& cpss, DataModelIds::DataModelModeEnum mode,
                                      bool addToJob) override;
  void CreateStateOnlyFeatures(std::vector<std::pair<CXString, DataModelIds::tagFeatureEnum>> const& features,
                               DataModelIds::DataModelModeEnum mode, bool addToJob) override;
  FeatureId CreateStateOnlyFeature(CXString const& name, DataModelIds::tagFeatureEnum feature,
                                   DataModelIds::DataModelModeEnum mode, bool addToJob) override;
  FeatureId GetOrCreateFeature(CXString const& name, DataModelIds::tagFeatureEnum wanted,
                               AttributeValue::AttributeValueEnum syntax, DataModelIds::RequiredEnum required,
                               DataModelIds::MutabilityEnum mutability, DataModelIds::CodeDrivenEnum codeDriven,
                               DataModelIds::SaveInDevModeEnum saveInDevMode, DataModelIds::LoadDevModeEnum loadDevMode,
                               DataModelIds::SavedSettingsSupportEnum savedSettings,
                               DataModelIds::LoadSettingsSupportEnum loadSettings,
                               DataModelIds::SaveDefaultsSupportEnum saveDefaults,
                               DataModelIds::LoadDefaultsSupportEnum loadDefaults,
                               DataModelIds::DriverDefaultsSupportEnum driverDefaults,
                               DataModelIds::StockListParticipateEnum stockList,
                               DataModelIds::ValidateCapabilitiesEnum validate,
                               DataModelIds::ParentFeatureEnum parentType,
                               DataModelIds::ManagedParentEnum managedParentType,
                               DataModelIds::DefaultNameEnum defaultName, CpssSyntax const& cpss,
                               FeatureIdList const& children, DataModelIds::DataModelModeEnum mode,
                               CXString const* displayText = nullptr) override;
  ValueId GetOrCreateValue(FeatureId const& feature, CXString const& keyword, DataModelIds::tagValueEnum value,
                           CXString const* displayText) override;
  ValueId GetValueIdForStringValue(SettingId const& feature, CXString const& keyword,
                                   CXString const& displayText) override;
  ValueId GetValueIdForStringValue(SettingId const& feature, CXString const& keyword) override;
  void ChangeValueDisplayString(ValueId const& value, CXString const& text) override;

  // ---- ICapabilitiesIntegrator: further queries ----
  MediaHandler& GetMediaHandler() const override;
  ListOfFeaturesSettingsReference GetRequiredFeatures(FeatureIdWithContext const& context) const override;
  bool IsFeatureSupportedInContext(FeatureIdWithContext const& context, FeatureId const& feature, bool useCache,
                                   bool useCacheBelow) const override;
  bool IsFeatureSupported(FeatureIdWithContext const& feature, bool useCache, bool useCacheBelow) const override;
  void Dump() const override {}
  using IObserver::Dump;

  // ---- FeaturePolicies: the answers that consult the capabilities ----
  bool IsRequired(FeatureIdWithContext const& feature) const override;
  bool IsReadOnly(FeatureIdWithContext const& feature, bool flag) const override;
  bool IsExportableToJotf(FeatureIdWithContext const& feature) const override;
  bool IsImportableFromJotf(FeatureIdWithContext const& feature) const override;
  bool IsPrintedToJotf(FeatureIdWithContext const& feature) const override;

  // ---- IListOfFeaturesNotifier ----
  void ClearSupportCache() override { ClearIsSupportedCache(); }
  void CollectListOfFeaturesChanges(CapabilityIdWithContext const& path, SharedFeatureIdSet const& added,
                                    SharedFeatureIdSet const& removed, ChangeMap& changes) override;
  void ReportListOfFeaturesChanges(CapabilityIdWithContext const& path, SharedFeatureIdSet const& added,
                                   SharedFeatureIdSet const& removed) override;

  // ---- IObserver: changes of linked sources ----
  void ProcessNotification(INotification const& notification, unsigned int priority) override;

  // ---- Search and helpers ----
  /// The inheritance search for `capability` asked at `feature`: 1 specified, 2 unspecified,
  /// 3 absent. `inherited` tells that another context answered, `copied` that the answer was
  /// copied into the asked context (always with `copyAlways`, else once integration is complete).
  int FindCapability(FeatureIdWithContext const& feature, CapabilitiesHelper& helper,
                     CapabilityIdWithContext const& capability, bool& inherited, bool& copied, bool copyAlways) const;
  /// The value queries' search: FindCapability of `type` at `feature` without `copyAlways`;
  /// true when the capability was found, specified or not.
  bool FindCapabilityOfType(FeatureIdWithContext const& feature, CapabilitiesHelper& helper,
                            DataModelIds::CapabilityTypeEnum type) const;
  /// A list of features (24004, 24007, 24008) of the context; `search` walks the ancestors.
  ListOfFeaturesSettingsReference GetListOfFeatures(FeatureIdWithContext const& context,
                                                    DataModelIds::CapabilityTypeEnum type, int& state, bool& inherited,
                                                    bool& copied, bool search, bool copyAlways) const;
  /// Virtual, as the queries above, so that the validators' tests can answer it.
  virtual ListOfFeaturesSettingsReference GetListOfFeaturesSettingsReference(FeatureIdWithContext const& context,
                                                                             bool* inherited, bool* copied,
                                                                             bool search = true,
                                                                             bool copyAlways = false) const;
  /// `whenAbsent` answers when the context has no such list.
  bool IsFeatureInListOfFeatures(FeatureIdWithContext const& context, DataModelIds::CapabilityTypeEnum type,
                                 FeatureId const& feature, bool search, bool whenAbsent) const;
  /// Supported as a member of its parent collection, which must itself be supported in `context`.
  bool IsSupportedThroughParentFeature(FeatureIdWithContext const& context, FeatureId const& feature,
                                       bool useCache) const;
  void ClearIsSupportedCache() const {
    m_isSupportedCache.Clear();
    m_supportedLists.clear();
  }
  /// The supported features of the context that must have a value.
  virtual SharedPtr<std::vector<FeatureId>> GetEffectiveRequiredFeatures(FeatureIdWithContext const& context) const;
  /// The same features by number, into a vector that holds a collection's worth in place.
  using RequiredFeatureEnums = InlineVector<DataModelIds::tagFeatureEnum, 256>;
  void GetEffectiveRequiredFeatureEnums(FeatureIdWithContext const& context, RequiredFeatureEnums& required) const;
  /// Adds the feature to its parent's required features and delivers the changes.
  void MakeFeatureRequired(FeatureIdWithContext const& feature);
  /// The capability settings, made on first use.
  Settings& GetWorkingSettings() const;
  std::unique_ptr<AttributeBytesListTranslator> CreateAttributeBytesListTranslatorForCapabilities(
      std::unique_ptr<AttributeFilter> filter);
  /// Where the context's list of features of that type lives; null for other types.
  static std::unique_ptr<CapabilityIdWithContext> CapabilityIdForFeatureList(FeatureIdWithContext const& context,
                                                                             DataModelIds::CapabilityTypeEnum type);

  // ---- State kept for the data-model manager ----
  /// Set once population has integrated its sources; from then on inherited answers are copied.
  void SetIntegrationComplete(bool complete) { m_bIntegrationComplete = complete; }
  bool IsIntegrationComplete() const { return m_bIntegrationComplete; }
  /// The receiver of list-of-features changes; null until one is attached.
  SupportedFeatureNotificationManager* GetSupportedFeatureListener() const { return m_pSupportedFeatureListener; }
  void SetSupportedFeatureListener(SupportedFeatureNotificationManager* listener) {
    m_pSupportedFeatureListener = listener;
  }
  /// The "<IsSupported>" cache, for diagnostics and measurements.
  CapabilityCache const& GetIsSupportedCache() const { return m_isSupportedCache; }

 private:
  using LinkMap = std::multimap<FeatureIdWithContext, FeatureIdWithContext>;

  // Integration internals.
  bool AddSupportedFeaturesWithParents(FeatureIdWithContext const& context, std::vector<FeatureId> const& features,
                                       bool merge);
  bool AddFeaturesToSupportedList(FeatureIdWithContext const& context, std::vector<FeatureId> const& features,
                                  bool merge);
  bool SetFeatureList(FeatureIdWithContext const& context, DataModelIds::CapabilityTypeEnum type,
                      std::vector<FeatureId> const& features, bool merge);
  /// The path a write of capabilities of `feature` lands on: its link source, or itself.
  FeatureIdWithContext WriteTarget(FeatureIdWithContext const& feature) const;
  void CopyCapabilitiesToLinkedTargets(FeatureIdWithContext const& target, FeatureIdWithContext const& source);
  void CopyLinkedCapabilities(FeatureIdWithContext const& target, FeatureIdWithContext const& source,
                              bool& valuesWritten);
  void CopyCapability(FeatureIdWithContext const& to, FeatureIdWithContext const& from,
                      DataModelIds::CapabilityTypeEnum type);
  void RegisterForSource(FeatureIdWithContext const& source);
  /// The paths a changed list of features affects: the collection around an implied parent
  /// (a value change), the features added and removed, and the kind of change the list
  /// announces; tells the supported-feature listener. False when the list announces nothing.
  bool GatherListOfFeaturesChanges(CapabilityIdWithContext const& path, SharedFeatureIdSet const& added,
                                   SharedFeatureIdSet const& removed, DataModelIds::FeatureChangeEnum& change,
                                   SetOfSettingIds& parents, SetOfSettingIds& addedIds, SetOfSettingIds& removedIds);

  // Query internals.
  bool IsFeatureSupportedInContextUncached(FeatureIdWithContext const& context, FeatureId const& feature,
                                           bool useCache, bool useCacheBelow) const;
  bool IsSingleChoice(FeatureIdWithContext const& feature) const;
  /// Whether the supported-features list of `context` (searched as the support test searches it)
  /// names `feature`; with `useCache` from the list kept per context since the support cache
  /// was last emptied.
  bool IsFeatureInSupportedList(FeatureIdWithContext const& context, FeatureId const& feature, bool useCache) const;

  DataModelFeatureServices* m_pServices;
  FeatureChangeObserverManager* m_pFeatureChangeObserverManager;
  mutable std::unique_ptr<Settings> m_pCapabilitySettings;
  bool m_bAllReadOnly;
  LinkMap m_links;
  SupportedFeatureNotificationManager* m_pSupportedFeatureListener = nullptr;
  mutable CapabilityCache m_isSupportedCache;
  /// The supported-features lists the cached support test read, per context (none: no list);
  /// emptied with the support cache, by every write that changes such a list.
  struct SupportedList {
    bool found;
    SharedFeatureIdIndexedSets sets;
  };
  mutable std::unordered_map<CapabilityCache::SharedPath, SupportedList, SharedPathHash, SharedPathEqual>
      m_supportedLists;
  CapabilityCache m_isReadOnlyCache;
  CapabilityCache m_requiredFeatureListCache;
  bool m_bIntegrationComplete = false;
};
