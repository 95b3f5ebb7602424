// RequiredFeatureHandler: the walk that marks the required features of a collection specified.
#include "RequiredFeatureHandler.h"

#include <vector>

#include "BasicExecutionContext.h"
#include "CapabilitiesManager.h"
#include "DeferSettingsNotifications.h"
#include "ExecutionContextIds.h"
#include "ExecutionContextLifetime.h"
#include "FeatureIdWithContext.h"
#include "ListOfValues.h"
#include "ListOfValuesItemId.h"
#include "ListValue.h"
#include "Settings.h"

namespace {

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
  SharedPtr<std::vector<FeatureId>> required = capabilities.GetEffectiveRequiredFeatures(capabilityPath);
  if (!required.Get()) return;
  for (FeatureId const& feature : *required.Get()) {
    if (IsSatisfiedByList(list, feature)) continue;
    std::unique_ptr<SettingIdWithContext> path =
        settings.GetSettingIdWithContextForCapability(settingsPath, feature, true, false);
    auto const* featurePath = dynamic_cast<FeatureIdWithContext const*>(path.get());
    if (!featurePath || !fix) continue;
    if (IsPlainList(feature)) {
      FeatureIdWithContext firstItem(*featurePath);
      firstItem.PushListOfValuesItemId(ListOfValuesItemId(0));
      settings.SetIsSpecified(firstItem, true);
      continue;
    }
    settings.SetIsSpecified(*featurePath, true);
    if (IsCollection(feature))
      RequiredFeaturesSettingsValidation(settings, capabilities, *featurePath, FeatureIdWithContext(capabilityPath, feature),
                                         fix, nullptr, problems);
  }
}
