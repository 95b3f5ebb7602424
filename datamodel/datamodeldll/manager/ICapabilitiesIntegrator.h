// ICapabilitiesIntegrator: the query and integration interface of the capabilities: which
// features are supported where, with which values, ranges and characters, and the operations by
// which data sources and handlers declare them, link one feature's capabilities to another's and
// create features and values the dictionaries do not know.
#pragma once

#include <utility>
#include <vector>

#include "CXString.h"
#include "CpssSyntax.h"
#include "DataModelIds.h"
#include "FeatureId.h"
#include "ValueId.h"

class Dimension;
class FeatureIdList;
class FeatureIdWithContext;
class ListOfFeaturesSettingsReference;
class ListOfValuesSettingsReference;
class MediaHandler;
class PageSize;
class RangeOfInteger;
class Resolution;
class SettingId;
class SettingIdWithContext;
class SharedFeatureIdIndexedSets;

/// The queries are const: they may still materialise inherited capabilities and fill caches
/// inside the capability store, which changes no answer.
class ICapabilitiesIntegrator {
 public:
  virtual ~ICapabilitiesIntegrator() = default;

  // ---- Queries ----
  /// The feature sets supported in that context (job-ticket context companions taken as their parents).
  virtual SharedFeatureIdIndexedSets GetSupportedFeatureSets(SettingIdWithContext const& context) const = 0;
  /// The features a user may define in the context of that path.
  virtual ListOfFeaturesSettingsReference GetUserDefinableFeatures(FeatureIdWithContext const& context) const = 0;
  /// The integer range; true when found (min and max are then written).
  virtual bool GetIntegerRange(FeatureIdWithContext const& feature, int& min, int& max) const = 0;
  virtual bool GetDimensionRange(FeatureIdWithContext const& feature, Dimension& min, Dimension& max) const = 0;
  /// Empties the vector, then adds the page size of every supported value.
  virtual void GetSupportedPageSizes(FeatureIdWithContext const& feature, std::vector<PageSize>& sizes) const = 0;
  /// Empties the vector, then fills it with the supported resolutions; true when found.
  virtual bool GetSupportedResolutions(FeatureIdWithContext const& feature, std::vector<Resolution>& resolutions) const = 0;
  /// Empties the vector, then fills it with the allowed integer ranges; true when found.
  virtual bool GetListOfRanges(FeatureIdWithContext const& feature, std::vector<RangeOfInteger>& ranges) const = 0;
  /// The supported option values in their stored order; true when found.
  virtual bool GetSupportedValues(FeatureIdWithContext const& feature, std::vector<ValueId>& values) const = 0;
  /// The supported option values as a view of the stored list; `found` is written when not null.
  virtual ListOfValuesSettingsReference GetSupportedValuesReference(FeatureIdWithContext const& feature,
                                                                    bool* found) const = 0;
  /// The allowed characters; `found` is written when not null and the feature can have them.
  virtual CXString GetSupportedCharacters(FeatureIdWithContext const& feature, bool* found) const = 0;
  /// The stored is-supported flag (false when absent); `found` is written when not null.
  virtual bool GetIsSupportedCapability(FeatureIdWithContext const& feature, bool* found) const = 0;
  /// Empties the vector, then adds the unknown features of the job's own list.
  virtual void GetUnknownFeatures(std::vector<FeatureId>& features) const = 0;
  /// Every context-parent path in which the feature is supported.
  virtual void GetAllSupportedContextsForFeature(FeatureId const& feature,
                                                 std::vector<FeatureIdWithContext>& contexts) const = 0;
  virtual bool IsFeatureRequired(FeatureIdWithContext const& feature) const = 0;
  /// Whether users may define values of the feature in that context (never for a status feature).
  virtual bool IsFeatureUserDefinableInContext(SettingIdWithContext const& context, FeatureId const& feature) const = 0;
  /// Whether the feature's setting parent lets users define values of it.
  virtual bool IsFeatureUserDefinable(FeatureIdWithContext const& feature, bool flag) const = 0;

  // ---- Declaring supported features ----
  virtual void AddSupportedFeature(FeatureIdWithContext const& context, FeatureId const& feature, bool merge) = 0;
  /// Members of collections go to their collection's list; true when any list changed.
  virtual bool AddSupportedFeatures(FeatureIdWithContext const& context, std::vector<FeatureId> const& features,
                                    bool merge) = 0;
  virtual void AddRequiredFeature(FeatureIdWithContext const& context, FeatureId const& feature, bool merge) = 0;
  /// True when the list changed.
  virtual bool SetRequiredFeatures(FeatureIdWithContext const& context, std::vector<FeatureId> const& features,
                                   bool merge) = 0;
  virtual void AddUserDefinableFeature(FeatureIdWithContext const& context, FeatureId const& feature, bool merge) = 0;
  virtual void SetUserDefinableFeatures(FeatureIdWithContext const& context, std::vector<FeatureId> const& features,
                                        bool merge) = 0;

  // ---- Declaring values; a linked target writes to its source ----
  virtual void SetIntegerRange(FeatureIdWithContext const& feature, int min, int max) = 0;
  virtual void SetDimensionRange(FeatureIdWithContext const& feature, Dimension const& min, Dimension const& max) = 0;
  virtual void SetSupportedResolutions(FeatureIdWithContext const& feature, std::vector<Resolution> const& resolutions,
                                       bool merge) = 0;
  virtual void SetListOfRanges(FeatureIdWithContext const& feature, std::vector<RangeOfInteger> const& ranges,
                               bool merge) = 0;
  virtual void SetSupportedValues(FeatureIdWithContext const& feature, std::vector<ValueId> const& values,
                                  bool merge) = 0;
  virtual void SetSupportedCharacters(FeatureIdWithContext const& feature, CXString const& characters) = 0;
  virtual void SetIsSupportedCapability(FeatureIdWithContext const& feature, bool supported) = 0;
  /// Removes the first stored occurrence of each value; true (and nothing done) for a status feature.
  virtual bool RemoveSupportedValues(FeatureIdWithContext const& feature, std::vector<ValueId> const& values) = 0;
  virtual void RemoveSupportedResolutions(FeatureIdWithContext const& feature,
                                          std::vector<Resolution> const& resolutions) = 0;
  virtual void RemoveRanges(FeatureIdWithContext const& feature, std::vector<RangeOfInteger> const& ranges) = 0;
  /// Takes the feature out of its context's supported-features list.
  virtual void RemoveSupportedFeature(FeatureIdWithContext const& feature) = 0;

  // ---- Links and copies ----
  /// The target follows the source's capabilities from now on; true (nothing done) for status features.
  virtual bool LinkCapabilities(FeatureIdWithContext const& target, FeatureIdWithContext const& source) = 0;
  virtual void UnlinkCapabilities(FeatureIdWithContext const& target) = 0;
  /// True when the target is linked; its source is then assigned to `source`.
  virtual bool GetLinkedCapabilitySource(FeatureIdWithContext const& target, FeatureIdWithContext& source) const = 0;
  /// Both paths must end in a collection.
  virtual void CopySupportedFeatures(FeatureIdWithContext const& to, FeatureIdWithContext const& from) = 0;
  virtual void CopySupportedValues(FeatureIdWithContext const& to, FeatureIdWithContext const& from) = 0;
  virtual void CopyIntegerRange(FeatureIdWithContext const& to, FeatureIdWithContext const& from) = 0;
  virtual void CopyDimensionRange(FeatureIdWithContext const& to, FeatureIdWithContext const& from) = 0;
  virtual void CopySupportedCharacters(FeatureIdWithContext const& to, FeatureIdWithContext const& from) = 0;
  virtual void CopyIsSupportedCapability(FeatureIdWithContext const& to, FeatureIdWithContext const& from) = 0;

  // ---- Features and values made at run time ----
  /// The feature of that name, created as an unknown device feature when there is none.
  virtual FeatureId GetOrCreateUnknownFeature(CXString const& name, AttributeValue::AttributeValueEnum syntax,
                                              CpssSyntax const& cpss, DataModelIds::DataModelModeEnum mode,
                                              bool addToJob) = 0;
  virtual void CreateStateOnlyFeatures(std::vector<std::pair<CXString, DataModelIds::tagFeatureEnum>> const& features,
                                       DataModelIds::DataModelModeEnum mode, bool addToJob) = 0;
  /// The feature found or created for that name and enum.
  virtual FeatureId CreateStateOnlyFeature(CXString const& name, DataModelIds::tagFeatureEnum feature,
                                           DataModelIds::DataModelModeEnum mode, bool addToJob) = 0;
  /// The feature of that name (or of the requested enum), else a new one with the caller's policies.
  virtual FeatureId GetOrCreateFeature(
      CXString const& name, DataModelIds::tagFeatureEnum wanted, AttributeValue::AttributeValueEnum syntax,
      DataModelIds::RequiredEnum required, DataModelIds::MutabilityEnum mutability,
      DataModelIds::CodeDrivenEnum codeDriven, DataModelIds::SaveInDevModeEnum saveInDevMode,
      DataModelIds::LoadDevModeEnum loadDevMode, DataModelIds::SavedSettingsSupportEnum savedSettings,
      DataModelIds::LoadSettingsSupportEnum loadSettings, DataModelIds::SaveDefaultsSupportEnum saveDefaults,
      DataModelIds::LoadDefaultsSupportEnum loadDefaults, DataModelIds::DriverDefaultsSupportEnum driverDefaults,
      DataModelIds::StockListParticipateEnum stockList, DataModelIds::ValidateCapabilitiesEnum validate,
      DataModelIds::ParentFeatureEnum parentType, DataModelIds::ManagedParentEnum managedParentType,
      DataModelIds::DefaultNameEnum defaultName, CpssSyntax const& cpss, FeatureIdList const& children,
      DataModelIds::DataModelModeEnum mode, CXString const* displayText = nullptr) = 0;
  /// The value of that keyword for the feature (or of the requested enum), else a new one.
  virtual ValueId GetOrCreateValue(FeatureId const& feature, CXString const& keyword, DataModelIds::tagValueEnum value,
                                   CXString const* displayText) = 0;
  virtual ValueId GetValueIdForStringValue(SettingId const& feature, CXString const& keyword,
                                           CXString const& displayText) = 0;
  virtual ValueId GetValueIdForStringValue(SettingId const& feature, CXString const& keyword) = 0;
  virtual void ChangeValueDisplayString(ValueId const& value, CXString const& text) = 0;

  // ---- Further queries ----
  virtual MediaHandler& GetMediaHandler() const = 0;
  /// The features required in the context of that path.
  virtual ListOfFeaturesSettingsReference GetRequiredFeatures(FeatureIdWithContext const& context) const = 0;
  /// Whether `feature` is supported in `context`; the caches may answer at this level and below.
  virtual bool IsFeatureSupportedInContext(FeatureIdWithContext const& context, FeatureId const& feature, bool useCache,
                                           bool useCacheBelow) const = 0;
  /// Whether the feature is supported at that path; the empty path always is.
  virtual bool IsFeatureSupported(FeatureIdWithContext const& feature, bool useCache, bool useCacheBelow) const = 0;
  /// Diagnostic hook; does nothing.
  virtual void Dump() const = 0;

 protected:
  ICapabilitiesIntegrator() = default;
  ICapabilitiesIntegrator(ICapabilitiesIntegrator const&) = default;
  ICapabilitiesIntegrator& operator=(ICapabilitiesIntegrator const&) = default;
};
