// SingleSettingsImportState: everything one import into one settings tree collects: the filter
// that decides which settings take part, the sets of changed settings reported when it ends,
// the list-of-features bookkeeping, the imported time-zone data and where the import writes.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "AttributeFilter.h"
#include "DataModelIds.h"
#include "FeatureListCache.h"
#include "ImportState.h"
#include "SetOfSettingIds.h"
#include "SettingIdWithContext.h"
#include "SharedFeatureIdSet.h"
#include "SharedPtr.h"

class Attribute;
class AttributeTranslator;
class ListValue;
class Settings;
class SettingsContext;

class SingleSettingsImportState : public ImportState {
 public:
  using SharedSettingIds = SharedPtr<SetOfSettingIds>;
  using ChangeMap = std::map<DataModelIds::FeatureChangeEnum, SharedSettingIds>;

  /// Parent lists by setting path, ordered by SettingIdWithContext::LessThan.
  struct PathLess {
    bool operator()(std::unique_ptr<SettingIdWithContext> const& a,
                    std::unique_ptr<SettingIdWithContext> const& b) const {
      return a->LessThan(*b);
    }
  };
  using ParentListMap = std::map<std::unique_ptr<SettingIdWithContext>, ListValue*, PathLess>;

  /// An import of the whole tree: the root context, not below an unspecified list.
  SingleSettingsImportState(AttributeTranslator* translator, std::unique_ptr<AttributeFilter> filter,
                            Settings& settings, ListValue& attributeList, ListValue& destinationList);
  /// An import into the list at `path`; `parentUnspecified` says the list lies below an
  /// unspecified list.
  SingleSettingsImportState(AttributeTranslator* translator, std::unique_ptr<AttributeFilter> filter,
                            Settings& settings, ListValue& attributeList, SettingIdWithContext const& path,
                            bool parentUnspecified, ListValue& destinationList);
  /// Takes the supported-feature notification manager out of its import mode when the
  /// constructor put it there.
  ~SingleSettingsImportState() override;

  /// The change sets by kind, in reporting order: 22003, 22006, 22014, 22007, 22008, 22009;
  /// each entry shares the state's set.
  ChangeMap GetSettingsAffectedByImport() const;

  /// Put the settings' supported-feature notification manager, when they have one, into its
  /// import mode for this filter, and take it out again; nothing for a filter that passes
  /// every setting.
  static void Initialize(SettingsContext& settings, AttributeFilter const& filter);
  static void Finish(SettingsContext& settings, AttributeFilter const& filter);

  /// Adds or replaces the parent list remembered for `path`.
  void RememberParentToUnspecify(SettingIdWithContext const& path, ListValue& list);
  /// Forgets the parent list of `path`; true when one was remembered.
  bool ForgetParentToUnspecify(SettingIdWithContext const& path);

  // Filled and read directly by the translators.
  std::unique_ptr<AttributeFilter> filter;
  AttributeTranslator* translator;
  SharedSettingIds valueChangedSettings;              // reported as 22003
  SharedSettingIds importedSettings;                  // reported as 22006, to the upgrade services
  SharedSettingIds parentSpecifiedOrCreatedSettings;  // reported as 22014
  SharedSettingIds supportedChangedSettings;          // reported as 22007
  SharedSettingIds requiredChangedSettings;           // reported as 22008
  SharedSettingIds userDefinableChangedSettings;      // reported as 22009
  SharedSettingIds unspecifiedByPreparationSettings;  // never reported by itself
  ParentListMap parentsToUnspecifyIfNotFound;
  FeatureListCache originalFeatureLists;
  FeatureListCache newFeatureLists;
  SharedFeatureIdSet collectedFeatures;
  Attribute* timeZoneAttribute = nullptr;
  std::vector<Attribute*> dateTimeAttributes;  // no duplicates
  bool importActive = true;
  Settings* targetSettings;
  ListValue* attributeList;
  std::unique_ptr<SettingIdWithContext> rootContext;
  bool parentUnspecified;
  ListValue* destinationList;

 private:
  /// Whether the constructor put a manager into its import mode.
  bool m_bManagerInitialized = false;
};
