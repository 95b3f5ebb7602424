// SettingsIntersecter: reduces the settings below one path of a settings tree to what they have
// in common with another list value. Settings that differ from the source, or that the source
// lacks, lose their specified state; the changes are reported as after an import.
#pragma once

#include <memory>

#include "AttributeTranslator.h"

class FeaturePolicies;
class ListValue;
class Settings;
class SettingIdWithContext;

/// Never adds a value: it only clears the specified state of values already there.
class SettingsIntersecter : public AttributeTranslator {
 public:
  /// `destinationList` is the list stored at `destinationPath` of `settings`; neither is owned.
  SettingsIntersecter(std::unique_ptr<AttributeFilter> filter, FeaturePolicies const& policies, Settings& settings,
                      SettingIdWithContext const& destinationPath, bool contextFlag, ListValue& destinationList);
  ~SettingsIntersecter() override;

  /// Reduces the destination list to its intersection with `source`; a null source has
  /// nothing in common with any setting.
  void IntersectSettings(ListValue const* source);

  std::unique_ptr<ImportState> CreateImportState(std::unique_ptr<AttributeFilter> filter) override;
  std::unique_ptr<SettingIdWithContext> GetUpdatedContextForAttribute(SettingIdWithContext const& parent,
                                                                      AttributeId const& id, bool flag,
                                                                      bool resolveContext) const override;

 private:
  /// True when a differing setting below stayed specified.
  bool IntersectListValue(ImportListOfValuesActionEnum action, SingleSettingsImportState& state,
                          SettingIdWithContext const& path, ListValue const* source, ListValue& destination);
  /// True when this setting differs from the source and stays specified.
  bool IntersectAttribute(ImportListOfValuesActionEnum action, SingleSettingsImportState& state,
                          SettingIdWithContext const& parentPath, ListValue const* source, unsigned sourceCount,
                          unsigned destinationCount, Attribute& attribute);
  /// Whether a differing setting at `path` (below `parentPath`) keeps its specified state.
  bool StaysSpecified(SettingIdWithContext const& parentPath, SettingIdWithContext const& path,
                      AttributeId const& id, AttributeValue const& value) const;

  FeaturePolicies const& m_policies;
  Settings& m_settings;
  std::unique_ptr<SettingIdWithContext> m_pDestinationPath;
  bool m_bContextFlag;
  ListValue* m_pDestinationList;
};
