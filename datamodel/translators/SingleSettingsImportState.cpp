// SingleSettingsImportState: the state of one import into one settings tree.
#include "SingleSettingsImportState.h"

#include "FeatureIdWithContext.h"
#include "Settings.h"
#include "SupportedFeatureNotificationManager.h"

namespace {

SingleSettingsImportState::SharedSettingIds NewSet() {
  return SingleSettingsImportState::SharedSettingIds(new SetOfSettingIds());
}

}  // namespace

SingleSettingsImportState::SingleSettingsImportState(AttributeTranslator* translator,
                                                     std::unique_ptr<AttributeFilter> filterTaken, Settings& settings,
                                                     ListValue& attributeListOfSettings, ListValue& destination)
    : SingleSettingsImportState(translator, std::move(filterTaken), settings, attributeListOfSettings,
                                FeatureIdWithContext(), false, destination) {}

SingleSettingsImportState::SingleSettingsImportState(AttributeTranslator* translatorRunning,
                                                     std::unique_ptr<AttributeFilter> filterTaken, Settings& settings,
                                                     ListValue& attributeListOfSettings,
                                                     SettingIdWithContext const& path, bool belowUnspecified,
                                                     ListValue& destination)
    : filter(std::move(filterTaken)),
      translator(translatorRunning),
      valueChangedSettings(NewSet()),
      importedSettings(NewSet()),
      parentSpecifiedOrCreatedSettings(NewSet()),
      supportedChangedSettings(NewSet()),
      requiredChangedSettings(NewSet()),
      userDefinableChangedSettings(NewSet()),
      unspecifiedByPreparationSettings(NewSet()),
      originalFeatureLists(CXString(u"Original Feature List Cache")),
      newFeatureLists(CXString(u"New Features Cache")),
      targetSettings(&settings),
      attributeList(&attributeListOfSettings),
      rootContext(path.Clone()),
      parentUnspecified(belowUnspecified),
      destinationList(&destination) {
  if (translator && settings.GetSupportedFeatureNotificationManager()) {
    Initialize(settings, *filter);
    m_bManagerInitialized = true;
  }
}

SingleSettingsImportState::~SingleSettingsImportState() {
  if (!m_bManagerInitialized) return;
  try {
    Finish(*targetSettings, *filter);
  } catch (...) {
    // A destructor runs while an import's own error may be on its way out: it must not throw.
  }
}

SingleSettingsImportState::ChangeMap SingleSettingsImportState::GetSettingsAffectedByImport() const {
  ChangeMap changes;
  changes.emplace(DataModelIds::FEAT_CHANGE_VALUE_CHANGED, valueChangedSettings);
  changes.emplace(DataModelIds::FEAT_CHANGE_FEATURE_IMPORTED, importedSettings);
  changes.emplace(DataModelIds::FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED, parentSpecifiedOrCreatedSettings);
  changes.emplace(DataModelIds::FEAT_CHANGE_SUPPORTED_CHANGED, supportedChangedSettings);
  changes.emplace(DataModelIds::FEAT_CHANGE_REQUIRED_CHANGED, requiredChangedSettings);
  changes.emplace(DataModelIds::FEAT_CHANGE_USER_DEFINABLE_CHANGED, userDefinableChangedSettings);
  return changes;
}

void SingleSettingsImportState::Initialize(SettingsContext& settings, AttributeFilter const& filter) {
  SupportedFeatureNotificationManager* manager = settings.GetSupportedFeatureNotificationManager();
  if (manager && !filter.PassesEverySetting()) manager->RegisterForParentChanges(settings, filter);
}

void SingleSettingsImportState::Finish(SettingsContext& settings, AttributeFilter const& filter) {
  SupportedFeatureNotificationManager* manager = settings.GetSupportedFeatureNotificationManager();
  if (manager && !filter.PassesEverySetting()) manager->UnregisterForParentChanges(settings, filter);
}

void SingleSettingsImportState::RememberParentToUnspecify(SettingIdWithContext const& path, ListValue& list) {
  auto found = parentsToUnspecifyIfNotFound.find(path);
  if (found != parentsToUnspecifyIfNotFound.end()) {
    found->second = &list;
    return;
  }
  parentsToUnspecifyIfNotFound.emplace(path.Clone(), &list);
}

bool SingleSettingsImportState::ForgetParentToUnspecify(SettingIdWithContext const& path) {
  auto found = parentsToUnspecifyIfNotFound.find(path);
  if (found == parentsToUnspecifyIfNotFound.end()) return false;
  parentsToUnspecifyIfNotFound.erase(found);
  return true;
}
