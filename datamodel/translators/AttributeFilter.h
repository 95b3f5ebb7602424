// AttributeFilter: decides which settings a translator writes (export) or reads (import). The
// base holds what every kind shares: the feature policies it asks, whether CPSS context parents
// take part, whether the kind's selection is used directly or inverted, which unspecified values
// are carried, and the pass-everything switch.
#pragma once

#include <memory>

#include "DataModelIds.h"

class Attribute;
class FeatureId;
class FeatureIdWithContext;
class FeaturePolicies;
class Settings;
class SettingIdWithContext;

/// The abstract base of the sixteen filter kinds.
class AttributeFilter {
 public:
  virtual ~AttributeFilter() = 0;

  /// No kind writes an unspecified value unless the filter passes every setting.
  virtual bool IsWrittenWhenUnspecified(Settings const& settings, Attribute const& attribute) const;
  /// Whether the setting is written by an export.
  virtual bool IsParticipatingInExport(SettingIdWithContext const& setting, bool isList) const = 0;
  /// Whether the setting is read by an import.
  virtual bool IsParticipatingInImport(SettingIdWithContext const& setting, bool isList) const = 0;
  /// When true the translators ask the two item tests for every feature-naming option item of a
  /// list of features.
  virtual bool RestrictsFeatureListItems() const;
  virtual bool IsFeatureListItemParticipatingInExport(SettingIdWithContext const& list,
                                                      SettingIdWithContext const& item,
                                                      FeatureId const& namedFeature) const;
  virtual bool IsFeatureListItemParticipatingInImport(SettingIdWithContext const& list,
                                                      SettingIdWithContext const& item,
                                                      FeatureId const& namedFeature) const;
  /// A managed parent allowed in this context mode: unspecified after an import that lacks it.
  virtual bool IsParentToUnspecifyIfNotFound(FeatureIdWithContext const& setting) const;
  /// A managed context parent allowed in this context mode: emptied before an import.
  virtual bool IsListReplacedWholesaleOnImport(FeatureIdWithContext const& setting) const;
  /// Whether the leaf's feature is in the kind's fixed feature list; false for kinds without one.
  virtual bool IsInFilterFeatureList(SettingIdWithContext const& setting) const;
  /// A new filter of the same kind with every field and list copied.
  virtual std::unique_ptr<AttributeFilter> Clone() const = 0;
  virtual void Dump() const {}

  /// False exactly when CPSS context parents are excluded and the setting's feature is one.
  bool IsAllowedInContextMode(FeatureIdWithContext const& setting) const;

  FeaturePolicies const* GetFeaturePolicies() const { return m_pPolicies; }
  DataModelIds::IncludeOrExcludeContextsEnum GetContextMode() const { return m_eContextMode; }
  DataModelIds::IncludeOrExcludeFeaturesEnum GetFeatureMode() const { return m_eFeatureMode; }
  /// 1: only specified values; 2: also unspecified lists that hold something carried; 3: every value.
  int GetKindOfData() const { return m_iKindOfData; }
  void SetKindOfData(int kind) { m_iKindOfData = kind; }
  /// When true the translators take every setting without asking the tests.
  bool PassesEverySetting() const { return m_bPassesEverySetting; }

  /// A setting path whose leaf kind is a feature (not a capability, list item or value).
  static bool IsFeatureSetting(SettingIdWithContext const& setting);
  /// The feature path that a feature setting is; only for paths of kind 1.
  static FeatureIdWithContext const& AsFeaturePath(SettingIdWithContext const& setting);

 protected:
  AttributeFilter(FeaturePolicies const* policies, DataModelIds::IncludeOrExcludeContextsEnum contexts,
                  DataModelIds::IncludeOrExcludeFeaturesEnum features, int kindOfData, bool passesEverySetting);
  AttributeFilter(AttributeFilter const& other) = default;
  AttributeFilter& operator=(AttributeFilter const&) = delete;

 private:
  FeaturePolicies const* m_pPolicies;
  DataModelIds::IncludeOrExcludeContextsEnum m_eContextMode;
  DataModelIds::IncludeOrExcludeFeaturesEnum m_eFeatureMode;
  int m_iKindOfData;
  bool m_bPassesEverySetting;
};
