// AttributeBytesListTranslator: a settings tree as nested attribute-bytes lists and back: the
// attribute state of the DEVMODE's private part and of the data model's stored state. Ids made
// at run time travel by name, all others by number; a reader skips what it does not know.
#pragma once

#include <memory>

#include "AttributeBytesRawList.h"
#include "AttributeTranslator.h"

class AttributeBytes;
class AttributeBytesId;
class AttributeBytesList;
class AttributeBytesValue;
class ListValue;
class Settings;
class SettingIdWithContext;

class AttributeBytesListTranslator : public AttributeTranslator {
 public:
  /// Run-time values one import may create from names it does not know, and the longest such
  /// name; items past either bound, or past the bound of the thread's value dictionary, are
  /// skipped.
  static constexpr unsigned kMaxNewValuesPerImport = 256;
  static constexpr int kMaxNewValueNameLength = 255;

  /// Takes the filter over; the settings must outlive the translator.
  AttributeBytesListTranslator(std::unique_ptr<AttributeFilter> filter, Settings& settings);
  ~AttributeBytesListTranslator() override;

  Settings& GetSettings() { return m_settings; }
  Settings const& GetSettings() const { return m_settings; }

  /// The settings the filter passes, as attribute bytes.
  AttributeBytesRawList ExportSettings();
  /// Whether an export writes a list that holds nothing. Off, as most stored forms want it;
  /// saved model state turns it on, since a model built from the state would lack the list:
  /// then a specified empty list is written (unless the filter writes only lists with content),
  /// and an unspecified one too when the filter writes every value.
  void SetWritesEmptyLists(bool writes) { m_writesEmptyLists = writes; }
  /// Imports `list` into the settings. A failure part-way still reports what changed, then
  /// goes on to the caller. A list nested deeper than AttributeBytesListValue::kMaxNesting is
  /// skipped.
  void ImportSettings(AttributeBytesList const& list, SourceOfTranslatorDataEnum source,
                      ImportListOfValuesActionEnum action);

  std::unique_ptr<ImportState> CreateImportState(std::unique_ptr<AttributeFilter> filter) override;
  std::unique_ptr<SettingIdWithContext> GetUpdatedContextForAttribute(SettingIdWithContext const& parent,
                                                                      AttributeId const& id, bool flag,
                                                                      bool resolveContext) const override;

 private:
  void ExportAttributeList(ListValue const& list, AttributeFilter const& filter, SettingIdWithContext const& listId,
                           AttributeBytesRawList& out, bool& anyWritten);
  void ExportAttributeInstance(Attribute const& attribute, AttributeFilter const& filter,
                               SettingIdWithContext const& parentId, AttributeBytesRawList& out, bool& anyWritten);
  AttributeBytes ConvertToAttributeBytes(Attribute const& attribute) const;
  std::unique_ptr<AttributeBytesId> ConvertToAttributeBytesId(AttributeId const& id) const;

  /// `depth` is how deeply `destination` nests: 0 for the list the import starts at.
  void ImportAttributeBytesList(SourceOfTranslatorDataEnum source, ImportListOfValuesActionEnum action,
                                SingleSettingsImportState& state, SettingIdWithContext const& listId,
                                AttributeBytesList const& items, bool specified, bool forceWasUnspecified,
                                bool forceNowUnspecified, bool isFeatureList, ListValue& destination,
                                unsigned depth);
  void ImportAttributeBytesInstance(SourceOfTranslatorDataEnum source, ImportListOfValuesActionEnum action,
                                    SingleSettingsImportState& state, SettingIdWithContext const& parentId,
                                    AttributeBytes const& item, bool parentWasUnspecified, bool parentNowUnspecified,
                                    bool collectFeatures, bool oneItem, unsigned count, ListValue& destination,
                                    unsigned depth, std::unique_ptr<SettingIdWithContext>& itemPath);
  std::unique_ptr<AttributeValue> ConvertToAttributeValue(ListValue const& destination,
                                                          SettingIdWithContext const& childId,
                                                          AttributeBytesValue const& value);
  std::unique_ptr<AttributeId> ConvertToAttributeId(ListValue const& destination, AttributeBytesId const& id,
                                                    SettingIdWithContext const* parentId) const;
  /// The identifier an option at `path` may hold, or null for one that is not the path's: a
  /// value of another feature, or a feature outside a list of features.
  std::unique_ptr<AttributeId> ConvertToOptionAttributeId(ListValue const& destination, SettingIdWithContext const& path,
                                                          AttributeBytesId const& id);
  static DataModelIds::tagValueEnum ConvertDeprecatedValueEnumToReplacementEnum(DataModelIds::tagValueEnum value);

  Settings& m_settings;
  /// Run-time values the running import created so far.
  unsigned m_uiNewValuesThisImport = 0;
  bool m_writesEmptyLists = false;
};
