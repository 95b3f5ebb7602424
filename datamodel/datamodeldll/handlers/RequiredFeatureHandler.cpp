// RequiredFeatureHandler: the enforcement in the current settings and the walk that marks the
// required features of a collection specified.
#include "RequiredFeatureHandler.h"

#include <vector>

#include "BasicExecutionContext.h"
#include "CapabilitiesManager.h"
#include "DataModelFeatureServices.h"
#include "DeferSettingsNotifications.h"
#include "ExecutionContextIds.h"
#include "ExecutionContextLifetime.h"
#include "FeatureChangeNotification.h"
#include "FeatureIdWithContext.h"
#include "ListOfValues.h"
#include "ListOfValuesItemId.h"
#include "ListValue.h"
#include "NotificationBundle.h"
#include "Settings.h"

namespace {

constexpr unsigned int kPriorityRequiredFeatureEnforcement = 26004;

/// Every path of every context: the wildcard feature alone.
FeatureIdWithContext AnyPath() { return FeatureIdWithContext(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(1))); }

/// A list of values whose items are no collections: required means at least its first item.
bool IsPlainList(FeatureId const& feature) {
  return feature.GetUniqueSyntax() == AttributeValue::AVTE_LISTOFVALUES &&
         feature.GetSyntax() != AttributeValue::AVTE_LISTOFATTRIBUTES;
}

/// A single collection, whose own required features are walked in turn.
bool IsCollection(FeatureId const& feature) {
  return feature.GetUniqueSyntax() != AttributeValue::AVTE_LISTOFVALUES &&
         feature.GetSyntax() == AttributeValue::AVTE_LISTOFATTRIBUTES;
}

/// Whether the caller's value of the collection already satisfies the required feature.
bool IsSatisfiedByList(ListValue const* list, FeatureId const& feature) {
  if (!list) return false;
  Attribute const* attribute = list->FindAttribute(feature);
  AttributeValue const* value = attribute ? attribute->GetValue() : nullptr;
  if (!value || !value->IsSpecified()) return false;
  if (!IsPlainList(feature)) return true;
  auto const* items = dynamic_cast<ListValue const*>(value);
  return items && value->GetAttributeValueType() == AttributeValue::AVTE_LISTOFVALUES && !items->IsEmpty();
}

}  // namespace

RequiredFeatureHandler::~RequiredFeatureHandler() = default;

void RequiredFeatureHandler::StartEnforcingRequiredFeatures() {
  ExecutionContextLifetime context(std::make_unique<BasicExecutionContext>(
      ECIE_REQUIRED_FEATURES_ENFORCEMENT, CXString(u"datamodel\\datamodeldll\\RequiredFeatureHandler.cpp"),
      CXString(u"RequiredFeatureHandler::StartEnforcingRequiredFeatures"), __LINE__, false, CXString()));
  RegisterForChangeNotifications();
}

void RequiredFeatureHandler::StopEnforcingRequiredFeatures() { UnregisterForChangeNotifications(); }

void RequiredFeatureHandler::RegisterForChangeNotifications() {
  if (m_bRegistered) return;
  m_pServices->RegisterObserver(*this, SettingsInstanceId(DataModelIds::SETTINGS_CURRENT), AnyPath(),
                                FeatureChangeId(DataModelIds::FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED),
                                kPriorityRequiredFeatureEnforcement);
  m_bRegistered = true;
}

void RequiredFeatureHandler::UnregisterForChangeNotifications() {
  if (!m_bRegistered) return;
  m_pServices->UnregisterObserver(*this, SettingsInstanceId(DataModelIds::SETTINGS_CURRENT), AnyPath(),
                                  FeatureChangeId(DataModelIds::FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED),
                                  kPriorityRequiredFeatureEnforcement);
  m_bRegistered = false;
}

void RequiredFeatureHandler::EnsureJobLevelRequiredFeaturesAreSpecifiedInCurrentSettings() {
  EnsureRequiredFeaturesAreSpecified(FeatureIdWithContext());
}

void RequiredFeatureHandler::EnsureRequiredFeaturesAreSpecified(FeatureIdWithContext const& path) {
  RequiredFeaturesSettingsValidation(*m_pCurrent, *m_pCapabilities, path, path, true, nullptr, nullptr);
}

void RequiredFeatureHandler::ProcessNotification(INotification const& notification, unsigned int) {
  auto const* bundle = dynamic_cast<NotificationBundle const*>(&notification);
  if (!bundle) return;
  // The changes of the whole bundle reach the other observers together, after it.
  DeferSettingsNotifications defer(*m_pCurrent);
  for (NotificationBundleIterator it = bundle->GetIterator(); it.MoreNotifications();) {
    auto const* change = dynamic_cast<FeatureChangeNotification const*>(&it.GetNext());
    if (!change) continue;
    auto const* path = dynamic_cast<FeatureIdWithContext const*>(&change->GetSettingIdWithContext());
    if (!path) continue;
    // The job itself, named by its own feature, is the job level.
    if (*path == FeatureIdWithContext(FeatureId(DataModelIds::FE_TLMD_JOB))) {
      EnsureRequiredFeaturesAreSpecified(FeatureIdWithContext());
      continue;
    }
    std::vector<ListOfValuesItemId> items;
    FeatureId const& feature = path->GetFeatureId(items);
    AttributeValue::AttributeValueEnum syntax = items.empty() ? feature.GetUniqueSyntax() : feature.GetSyntax();
    if (syntax == AttributeValue::AVTE_LISTOFATTRIBUTES && m_pCurrent->IsSettingSpecified(*path))
      EnsureRequiredFeaturesAreSpecified(*path);
  }
}

void RequiredFeatureHandler::RequiredFeaturesSettingsValidation(Settings& settings, CapabilitiesManager const& capabilities,
                                                                FeatureIdWithContext const& settingsPath,
                                                                FeatureIdWithContext const& capabilityPath, bool fix,
                                                                ListValue const* list,
                                                                SettingsValidatorProblemSet* problems) {
  ExecutionContextLifetime context(std::make_unique<BasicExecutionContext>(
      ECIE_REQUIRED_FEATURES_ENFORCEMENT, CXString(u"datamodel\\datamodeldll\\RequiredFeatureHandler.cpp"),
      CXString(u"RequiredFeatureHandler::RequiredFeaturesSettingsValidation"), __LINE__, false, CXString()));
  // The changes of one walk reach the other observers together, after it.
  DeferSettingsNotifications defer(settings);
  // By number, in room on the stack: the list is read once, before the walk changes anything.
  CapabilitiesManager::RequiredFeatureEnums required;
  capabilities.GetEffectiveRequiredFeatureEnums(capabilityPath, required);
  for (DataModelIds::tagFeatureEnum number : required) {
    FeatureId const feature(number);
    if (IsSatisfiedByList(list, feature) || !fix) continue;
    // The feature's path under the settings path, made in place (the path of a feature child
    // of a feature path is always a feature path).
    FeatureIdWithContext featurePath(settingsPath);
    Settings::PlaceChildFeatureOnPath(featurePath, feature, false);
    if (IsPlainList(feature)) {
      featurePath.PushListOfValuesItemId(ListOfValuesItemId(0));
      settings.SetIsSpecified(featurePath, true);
      continue;
    }
    settings.SetIsSpecified(featurePath, true);
    if (IsCollection(feature))
      RequiredFeaturesSettingsValidation(settings, capabilities, featurePath, FeatureIdWithContext(capabilityPath, feature),
                                         fix, nullptr, problems);
  }
}
