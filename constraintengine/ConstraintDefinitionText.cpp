// ConstraintDefinitionText: a MkII constraint definition as one line of text, for listings and
// tests: "trigger -> target" with the conditions' features, comparisons, values and rollbacks.
#include "ConstraintDefinitionText.h"

#include "BooleanValue.h"
#include "ComplexCondition.h"
#include "ConditionOptions.h"
#include "ConstrainableFeature.h"
#include "ConstraintMkIIDefinition.h"
#include "ConstraintMkIIOptions.h"
#include "ContextSetIterator.h"
#include "DisableCondition.h"
#include "FeatureIdWithContext.h"
#include "FeatureRelationCondition.h"
#include "ListOfValuesItemId.h"
#include "MultiValueCondition.h"
#include "OptionValue.h"
#include "SingleValueCondition.h"
#include "ValSet.h"

namespace {

/// "a/b/" for a context path (item ids as "[i]"); "" for the job.
std::string ContextText(FeatureIdWithContext const& context) {
  std::string text;
  SettingIdWithContextIterator elements = context.GetIterator();
  while (elements.MoreAttributeIds()) {
    AttributeId const& element = elements.GetNext();
    if (element.GetAttributeIdType() == AttributeId::AIE_LISTOFVALUESITEMID)
      text += "[" + std::to_string(static_cast<ListOfValuesItemId const&>(element).GetItemIndex()) + "]/";
    else
      text += std::to_string(static_cast<SettingId const&>(element).GetFeatureEnum()) + "/";
  }
  return text;
}

/// The feature with its one context ("420/193"), or "*" before it for a set of contexts ("*46").
std::string FeatureText(ConstrainableFeature const& feature) {
  std::string where = "*";
  if (feature.GetNumberOfContexts() == 1) where = ContextText(feature.GetContextSetIterator().GetItem());
  return where + std::to_string(feature.GetFeatureId().GetFeatureEnum());
}

std::string ValueText(AttributeValue const& value) {
  if (auto const* flag = dynamic_cast<BooleanValue const*>(&value)) return flag->GetBoolean() ? "true" : "false";
  if (auto const* option = dynamic_cast<OptionValue const*>(&value))
    if (ValueId const* id = option->GetValueIdIfValue()) return std::to_string(id->GetValueEnum());
  return "?";
}

std::string RollbackText(ConditionOptions const& options) {
  auto preferred = options.GetPreferredAlternateValue();
  return preferred.Get() ? " <- " + ValueText(*preferred.Get()) : std::string();
}

std::string Text(IConditionMkII const& condition) {
  if (auto const* complex = dynamic_cast<ComplexCondition const*>(&condition)) {
    std::string text;
    for (auto const& part : complex->GetParts()) text += (text.empty() ? "" : " & ") + Text(*part.Get());
    return text;
  }
  if (auto const* multi = dynamic_cast<MultiValueCondition const*>(&condition)) {
    std::string values;
    const SharedPtr<std::vector<ValueId>> set = multi->GetValueSet().GetValuesAsVectorOfValueId();
    for (ValueId const& value : *set.Get())
      values += (values.empty() ? "" : ",") + std::to_string(value.GetValueEnum());
    return FeatureText(multi->GetConstrainableFeature()) +
           (multi->GetComparison() == DataModelIds::EQUAL_TO ? " in {" : " !in {") + values + "}" +
           RollbackText(multi->GetConditionOptions());
  }
  if (auto const* disable = dynamic_cast<DisableCondition const*>(&condition)) {
    std::string values;
    const SharedPtr<std::vector<ValueId>> set = disable->GetValueSet().GetValuesAsVectorOfValueId();
    for (ValueId const& value : *set.Get())
      values += (values.empty() ? " {" : ",") + std::to_string(value.GetValueEnum());
    return "disable " + std::string(disable->GetIncludeOrExcludeEnum() == DataModelIds::SET_EXCLUDE ? "all but " : "") +
           FeatureText(disable->GetConstrainableFeature()) + (values.empty() ? "" : values + "}");
  }
  if (auto const* relation = dynamic_cast<FeatureRelationCondition const*>(&condition))
    return FeatureText(relation->GetConstrainableFeature()) +
           (relation->GetComparison() == DataModelIds::EQUAL_TO ? " = " : " != ") + "feature " +
           FeatureText(relation->GetSecondConstrainableFeature());
  if (auto const* single = dynamic_cast<SingleValueCondition const*>(&condition))
    return FeatureText(single->GetConstrainableFeature()) +
           (single->GetComparison() == DataModelIds::EQUAL_TO ? "=" : "!=") + ValueText(single->GetValue()) +
           RollbackText(single->GetConditionOptions());
  return "?";
}

/// "trigger -> target", with " (request, keeps capabilities)" as the options say.
}  // namespace

std::string ConstraintDefinitionText(ConstraintMkIIDefinition const& definition) {
  if (!definition.HasConditions()) return "(no conditions)";
  std::string text = Text(definition.GetTriggerCondition()) + " -> " + Text(definition.GetTargetCondition());
  ConstraintMkIIOptions const& options = definition.GetConstraintOptions();
  if (options.GetConstraintMsgRequest().Get()) text += " [request]";
  if (options.GetAllowOrPreventCapabilityRemovalEnum() == ConstraintMkIIOptions::CRE_PREVENT_CAPABILITY_REMOVAL)
    text += " [keeps capabilities]";
  return text;
}

