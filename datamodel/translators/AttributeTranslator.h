// AttributeTranslator: the base of every translator between a settings tree and an outside form.
// It owns the translator's attribute filter, prepares the destination of an import (what loses
// its specified state, which lists are emptied) and supplies the primitives with which a
// concrete translator writes each imported item into the tree.
#pragma once

#include <memory>

#include "AttributeTransformer.h"
#include "AttributeValue.h"
#include "CXString.h"

class Attribute;
class AttributeFilter;
class AttributeId;
class ImportState;
class ListValue;
class SettingIdWithContext;
class SupportedFeatureNotificationManager;

class AttributeTranslator : public AttributeTransformer {
 public:
  /// What an import does with the lists of values it meets.
  enum ImportListOfValuesActionEnum : LONG {
    E_ACTION_REPLACE = 1,  // emptied before the source's items are added
    E_ACTION_ADD = 2,      // the source's items are appended
    E_ACTION_MERGE = 3,    // only items not yet present are added
  };
  /// Where imported data comes from.
  enum SourceOfTranslatorDataEnum : LONG {
    E_INTERNAL_DATA_CURRENT_VERSION = 5,     // written by this driver version
    E_EXTERNAL_DATA_MAY_BE_OLD_VERSION = 6,  // a DEVMODE, a file, another driver version
  };
  static CXString GetDebugDisplayString(ImportListOfValuesActionEnum action);
  static CXString GetDebugDisplayString(SourceOfTranslatorDataEnum source);

  ~AttributeTranslator() override;

  AttributeFilter& GetAttributeFilter() { return *m_pFilter; }
  AttributeFilter const& GetAttributeFilter() const { return *m_pFilter; }

  /// A new import state that takes the filter clone over.
  virtual std::unique_ptr<ImportState> CreateImportState(std::unique_ptr<AttributeFilter> filter) = 0;
  /// The path of the attribute `id` below `parent`; null when it has no setting there.
  virtual std::unique_ptr<SettingIdWithContext> GetUpdatedContextForAttribute(SettingIdWithContext const& parent,
                                                                              AttributeId const& id, bool flag,
                                                                              bool resolveContext) const = 0;
  /// Unspecifies what the filter's scope holds in the destination and empties the lists the
  /// import replaces. Nothing for a state that is not a single-settings import state.
  virtual void PrepareDestinationForImport(SourceOfTranslatorDataEnum source, ImportListOfValuesActionEnum action,
                                           ImportState& state);

 protected:
  /// Takes the filter over.
  explicit AttributeTranslator(std::unique_ptr<AttributeFilter> filter);

  void PrepareAttributeListForImport(AttributeFilter const& filter, SourceOfTranslatorDataEnum source,
                                     ImportListOfValuesActionEnum action, SingleSettingsImportState& state,
                                     SettingIdWithContext const& listId, ListValue& list, bool parentCleared,
                                     bool keepLists) const;
  void PrepareAttributeInstanceForImport(AttributeFilter const& filter, SourceOfTranslatorDataEnum source,
                                         ImportListOfValuesActionEnum action, SingleSettingsImportState& state,
                                         SettingIdWithContext const& parentId, Attribute& attribute, bool parentCleared,
                                         bool keepLists) const;
  /// Empties a list of values that is about to be replaced and reports it.
  void PrepareToReplaceListOfValues(Settings& settings, SingleSettingsImportState& state,
                                    SettingIdWithContext const& listId, ListValue& list, bool isFeatureList) const;
  /// Unspecifies the remembered parent lists that the source did not mention.
  void UnspecifyTheseParents(SingleSettingsImportState& state);

  /// The nested list of `parent` named `id` (a list of attributes), or its lone item (a list of
  /// values being merged); a new empty list of `kind` when there is none and `create` is set.
  /// `found` tells whether the list was already there.
  SharedPtr<ListValue> GetOrCreateChildAttributeList(ListValue& parent, unsigned parentItemCount, AttributeId const& id,
                                                     AttributeValue::AttributeValueEnum kind,
                                                     ImportListOfValuesActionEnum action, bool sourceHasOneItem,
                                                     bool& found, bool create);
  SharedPtr<ListValue> GetChildAttributeList(ListValue const& parent, unsigned parentItemCount, AttributeId const& id,
                                             AttributeValue::AttributeValueEnum kind,
                                             ImportListOfValuesActionEnum action, bool sourceHasOneItem);
  /// Carries the source list's specified state to the destination list and answers the
  /// effective (was, now) unspecified states handed to its items.
  void ProcessListValueSpecifiedState(SingleSettingsImportState& state, SettingIdWithContext const& id, ListValue& list,
                                      bool newSpecified, bool forceWasUnspecified, bool forceNowUnspecified,
                                      bool& wasUnspecified, bool& nowUnspecified);
  /// Adds or replaces one imported value in `destination`; true only when an item was added to
  /// a list of values.
  bool ImportNewAttribute(ImportListOfValuesActionEnum action, SingleSettingsImportState& state,
                          SettingIdWithContext const& parentId, ListValue& destination,
                          SettingIdWithContext const& childId, bool parentWasUnspecified, bool parentNowUnspecified,
                          bool collectFeatures, std::unique_ptr<AttributeId> id, std::unique_ptr<AttributeValue> value);

  /// The syntax a value written at `path` must have: that of the whole setting when the path
  /// ends at the setting, that of its items when it ends at an item.
  static AttributeValue::AttributeValueEnum ExpectedSyntax(SettingIdWithContext const& path);

  static void SetupBeforeTranslatorImport(Settings& settings, AttributeFilter const& filter);
  static void CleanUpAfterTranslatorImport(Settings& settings, AttributeFilter const& filter);
  /// Lets the supported-feature notification manager add its notifications for the lists the
  /// import touched.
  void UseSupportedFeatureNotificationManagerToAddNotifications(AttributeFilter const& filter,
                                                                SingleSettingsImportState& state);

  /// The common end of an import: unspecified parents, the supported-feature manager or the
  /// preparation's unspecified settings, then the report.
  void FinishImport(SingleSettingsImportState& state);
  /// After an import failed part-way: tells the target's observers what it changed so far.
  /// Never throws, so that the import's own error is the one that goes on.
  void ReportChangesOfFailedImport(SingleSettingsImportState& state) noexcept;

 private:
  void ProcessParticipatingParentListsWithSupportedFeatureNotificationManager(
      SupportedFeatureNotificationManager& manager, AttributeFilter const& filter, SingleSettingsImportState& state,
      SettingIdWithContext const& id, bool parentUnspecified, ListValue& list, bool skip);
  bool CollectTimeZoneRelatedAttributes(SingleSettingsImportState& state, SettingIdWithContext const& id,
                                        Attribute* attribute);

  std::unique_ptr<AttributeFilter> m_pFilter;
};
