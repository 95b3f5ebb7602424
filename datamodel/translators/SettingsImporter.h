// SettingsImporter: copies settings from one settings tree, or from one list value of it, into
// another settings tree through an attribute filter, announcing the changes to the target's
// observers as sets of changed settings.
#pragma once

#include <memory>

#include "AttributeTranslator.h"

class ListValue;
class Settings;
class SettingIdWithContext;

class SettingsImporter : public AttributeTranslator {
 public:
  /// Imports into the whole of `target`.
  SettingsImporter(std::unique_ptr<AttributeFilter> filter, Settings& target);
  /// Imports into `destination`, the list at `context` of `target`; `parentUnspecified` says it
  /// lies below an unspecified list.
  SettingsImporter(std::unique_ptr<AttributeFilter> filter, Settings& target, SettingIdWithContext const& context,
                   bool parentUnspecified, ListValue& destination);
  ~SettingsImporter() override;

  /// Imports the whole of `source`.
  void ImportSettings(Settings const& source);
  /// Imports the items of `source`; with `skipPreparation` the destination's settings that the
  /// source lacks keep their specified state.
  void ImportSettings(ListValue const& source, bool skipPreparation);

  std::unique_ptr<ImportState> CreateImportState(std::unique_ptr<AttributeFilter> filter) override;
  std::unique_ptr<SettingIdWithContext> GetUpdatedContextForAttribute(SettingIdWithContext const& parent,
                                                                      AttributeId const& id, bool flag,
                                                                      bool resolveContext) const override;

 private:
  void ImportAttributeList(SourceOfTranslatorDataEnum source, ImportListOfValuesActionEnum action, bool skipPreparation,
                           SingleSettingsImportState& state, SettingIdWithContext const& listId,
                           ListValue const& sourceList, bool forceWasUnspecified, bool forceNowUnspecified,
                           bool collectFeatures, ListValue& destination);
  void ImportAttributeInstance(SourceOfTranslatorDataEnum source, ImportListOfValuesActionEnum action,
                               bool skipPreparation, SingleSettingsImportState& state,
                               SettingIdWithContext const& parentId, Attribute const& item, bool parentWasUnspecified,
                               bool parentNowUnspecified, bool collectFeatures, unsigned sourceCount,
                               unsigned destinationCount, ListValue& destination);

  Settings& m_targetSettings;
  std::unique_ptr<SettingIdWithContext> m_pRootContext;
  bool m_bParentUnspecified;
  ListValue* m_pDestinationList;
};
