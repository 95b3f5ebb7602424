// SingleSettingsImportState: the state of one import into one settings tree.
#include "SingleSettingsImportState.h"

#include "FeatureIdWithContext.h"

namespace {

// Sets up and keeps the books of one import into a settings tree. The constructors give the state
// seven separate, empty change sets and two feature list caches, and clone the path so that the
// state owns its root context. Translators then fill the public fields directly, and
// GetSettingsAffectedByImport hands the reportable sets out by change kind. Meanwhile a map from
// setting path to parent list remembers which lists may have to be unspecified; settings, lists
// and translator are held as plain pointers and must outlive the state.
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
      destinationList(&destination) {}

SingleSettingsImportState::~SingleSettingsImportState() = default;

// Six entries come back even when nothing changed, so a caller has to test the sets themselves for
// emptiness. The set unspecifiedByPreparationSettings is left out on purpose of the result, since
// it is not a reported kind.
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

void SingleSettingsImportState::Initialize(SettingsContext&, AttributeFilter const&) {}

void SingleSettingsImportState::Finish(SettingsContext&, AttributeFilter const&) {}

void SingleSettingsImportState::RememberParentToUnspecify(SettingIdWithContext const& path, ListValue& list) {
  auto key = path.Clone();
  // The map compares paths by content through PathLess, so a fresh clone finds an entry stored
  // under another clone of the same path.
  auto found = parentsToUnspecifyIfNotFound.find(key);
  if (found != parentsToUnspecifyIfNotFound.end()) {
    found->second = &list;
    return;
  }
  // The key is moved only after the lookup has failed; the map then owns the clone but not the
  // list, which must stay alive while it is remembered.
  parentsToUnspecifyIfNotFound.emplace(std::move(key), &list);
}

bool SingleSettingsImportState::ForgetParentToUnspecify(SettingIdWithContext const& path) {
  auto key = path.Clone();
  return parentsToUnspecifyIfNotFound.erase(key) != 0;
}
