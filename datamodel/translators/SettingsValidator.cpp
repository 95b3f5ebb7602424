// SettingsValidator: walks a settings tree against the capabilities, removing unsupported
// features from collections, correcting values outside their capabilities and seeing to the
// required features of the collections it meets.
#include "SettingsValidator.h"

#include <climits>
#include <optional>

#include "Attribute.h"
#include "AttributeFilter.h"
#include "BasicExecutionContext.h"
#include "CapabilitiesManager.h"
#include "CapabilityId.h"
#include "DimensionValue.h"
#include "ExecutionContextIds.h"
#include "ExecutionContextLifetime.h"
#include "FeatureIdWithContext.h"
#include "IntegerValue.h"
#include "ListOfAttributes.h"
#include "ListOfFeaturesSettingsReference.h"
#include "ListOfValuesSettingsReference.h"
#include "ListValue.h"
#include "OptionValue.h"
#include "RangeOfDimensionValue.h"
#include "RangeOfIntegerValue.h"
#include "RequiredFeatureHandler.h"
#include "SetOfSettingIds.h"
#include "Settings.h"
#include "SettingsValidationAttributeFilter.h"
#include "SettingsValidatorProblem.h"
#include "SettingsValidatorProblemSet.h"
#include "ValueId.h"

namespace {

constexpr WCHAR kSourceFile[] = u"datamodel\\translators\\SettingsValidator.cpp";

/// The severity of a problem that a user chose: the value and every list above it specified.
constexpr int kSeverityChosen = 2;
constexpr int kSeverityNotChosen = 1;

ValueId const& Unspecified() {
  static const ValueId value(static_cast<DataModelIds::tagValueEnum>(ValueId::kWildcardValue));
  return value;
}

/// Whether a child path under a capability path differs from the one under the same settings
/// path: only a context companion feature is resolved to the feature it stands for.
bool IsResolvedForCapabilities(AttributeId const& id) {
  return id.GetAttributeIdType() == AttributeId::AIE_FEATUREID &&
         static_cast<FeatureId const&>(id).IsCpssContextFeature();
}

bool Within(LONG value, int min, int max) { return value >= min && value <= max; }
bool Within(Dimension const& value, Dimension const& min, Dimension const& max) {
  return !(value < min) && !(max < value);
}

/// Where an integer outside its range goes: the range's end nearest 0, or 0 inside the range.
LONG IntegerFallback(int min, int max) { return (min > 0 || max < 0) ? min : 0; }

/// The value id an option holds, or null for any other value.
ValueId const* ValueIdOf(AttributeValue const& value) {
  if (value.GetAttributeValueType() != AttributeValue::AVTE_OPTION) return nullptr;
  AttributeId const& id = static_cast<OptionValue const&>(value).GetValue();
  return id.GetAttributeIdType() == AttributeId::AIE_VALUEID ? &static_cast<ValueId const&>(id) : nullptr;
}

/// Runs a setter that would mark the value specified; whether the corrected value counts as
/// chosen is decided afterwards, from the value it replaces.
template <typename Setter>
void KeepingState(AttributeValue& value, Setter&& set) {
  bool const specified = value.IsSpecified();
  set();
  value.SetIsSpecified(specified);
}

FeatureIdWithContext const* AsFeaturePath(SettingIdWithContext const* path) {
  if (!path || !AttributeFilter::IsFeatureSetting(*path)) return nullptr;
  return &AttributeFilter::AsFeaturePath(*path);
}

/// As AsFeaturePath, and the job level (the empty feature path) too.
FeatureIdWithContext const* AsListPath(SettingIdWithContext const& path) {
  if (path.IsFeatJob()) return dynamic_cast<FeatureIdWithContext const*>(&path);
  return AsFeaturePath(&path);
}

/// A problem kept for the list it was found in, with the id of the attribute to remove.
struct ListProblem {
  std::unique_ptr<AttributeId> id;
  std::shared_ptr<UnsupportedFeatureProblem> problem;
};

}  // namespace

SettingsValidator::SettingsValidator(CapabilitiesManager& capabilities, std::unique_ptr<AttributeFilter> filter,
                                     Settings& settings)
    : m_pCapabilities(&capabilities),
      m_pFilter(std::move(filter)),
      m_pSettings(&settings),
      m_pValidationFilter(dynamic_cast<SettingsValidationAttributeFilter const*>(m_pFilter.get())) {}

SettingsValidator::~SettingsValidator() = default;

bool SettingsValidator::PassesEverySetting() const { return m_pFilter && m_pFilter->PassesEverySetting(); }

bool SettingsValidator::IsSupportValidated(SettingIdWithContext const& path) const {
  FeatureIdWithContext const* feature = AsFeaturePath(&path);
  return !m_pValidationFilter || (feature && m_pValidationFilter->IsSupportValidated(*feature));
}

bool SettingsValidator::AreValuesValidated(SettingIdWithContext const& path) const {
  FeatureIdWithContext const* feature = AsFeaturePath(&path);
  return !m_pValidationFilter || (feature && m_pValidationFilter->AreValuesValidated(*feature));
}

void SettingsValidator::ValidateSettings(SettingsValidatorModeEnum mode,
                                         FeatureServices::EnforceRequiredFeaturesEnum enforce) {
  ExecutionContextLifetime context(std::make_unique<BasicExecutionContext>(
      ECIE_SETTINGS_VALIDATOR, CXString(kSourceFile), CXString(u"SettingsValidator::ValidateSettings"), __LINE__, false,
      CXString()));
  SetOfSettingIds changed;
  SetOfSettingIds parents;
  ListOfAttributes* root = m_pSettings->GetRootList();
  if (!root) return;
  ListValue& rootList = *root;
  if (!rootList.IsSpecified() && !PassesEverySetting() && m_pFilter && m_pFilter->GetKindOfData() == 1) return;

  bool const correct = mode == SVME_CORRECT_SETTINGS || mode == SVME_CORRECT_SUPPLEMENTAL_DEFAULTS;
  bool const observed = m_pSettings->HasObservers();
  bool const held = m_pSettings->GetDisableCount() > 0;
  SettingsValidatorProblemSet problems;
  Walk walk{correct, enforce, observed && !held, observed && (!held || m_pSettings->GetPassWhileHeldFlag()),
            changed, parents, problems};
  FeatureIdWithContext const job;
  ValidateList(walk, job, job, SharedFeatures(), SharedFeatures(), false, rootList);
  ReportSettingsAffectedByOperation(*m_pSettings, changed, parents);
}

void SettingsValidator::ValidateList(Walk& walk, SettingIdWithContext const& listPath,
                                     SettingIdWithContext const& capabilityPath, SharedFeatures supported,
                                     SharedFeatures userDefinable, bool parentUnspecified, ListValue& list) {
  bool const isCollection = list.GetAttributeValueType() == AttributeValue::AVTE_LISTOFATTRIBUTES;
  FeatureIdWithContext const* capabilityFeature = AsListPath(capabilityPath);
  if (capabilityFeature && (isCollection || !supported.Get()))
    supported = SharedFeatures(new ListOfFeaturesSettingsReference(
        m_pCapabilities->GetListOfFeaturesSettingsReference(*capabilityFeature, nullptr, nullptr)));
  if (capabilityFeature && (isCollection || !userDefinable.Get()))
    userDefinable = SharedFeatures(
        new ListOfFeaturesSettingsReference(m_pCapabilities->GetUserDefinableFeatures(*capabilityFeature)));
  bool const unspecified = parentUnspecified || !list.IsSpecified();

  if (walk.enforce != FeatureServices::ERFE_IGNORE_REQUIRED_FEATURES && !unspecified && isCollection) {
    FeatureIdWithContext const* listFeature = AsListPath(listPath);
    if (walk.enforce == FeatureServices::ERFE_ENFORCE_REQUIRED_FEATURES) {
      if (listFeature && capabilityFeature)
        RequiredFeatureHandler::RequiredFeaturesSettingsValidation(*m_pSettings, *m_pCapabilities, *listFeature,
                                                                   *capabilityFeature, walk.correct, &list, &walk.problems);
    } else {
      walk.parents.InsertSetting(listPath);
    }
  }

  std::vector<ListProblem> listProblems;
  bool const passAll = PassesEverySetting();
  FeatureIdWithContext const* listFeaturePath = AsListPath(listPath);
  for (std::unique_ptr<ListValueIterator> it = list.CreateValuesIterator(); list.IsValid(*it); list.Increment(*it)) {
    Attribute& attribute = list.GetAttribute(*it);
    AttributeId const& id = attribute.GetAttributeId();
    AttributeValue* value = attribute.GetValue();
    if (!value) continue;
    bool const specified = value->IsSpecified();
    if (!specified && !passAll && m_pFilter && m_pFilter->GetKindOfData() == 1) continue;

    // A feature's path under a feature path (nearly every child) is made on the stack, as the
    // settings would make it; any other child's as the settings make it. A problem keeps a copy.
    std::optional<FeatureIdWithContext> featureChild;
    std::unique_ptr<SettingIdWithContext> otherChild;
    SettingIdWithContext const* settingsPath = nullptr;
    if (listFeaturePath && id.GetAttributeIdType() == AttributeId::AIE_FEATUREID) {
      featureChild.emplace(*listFeaturePath);
      Settings::PlaceChildFeatureOnPath(*featureChild, static_cast<FeatureId const&>(id), false);
      settingsPath = &*featureChild;
    } else {
      otherChild = m_pSettings->GetSettingIdWithContextForCapability(listPath, id, true, false);
      settingsPath = otherChild.get();
    }
    // The capability path resolves a context companion to the feature it stands for; resolved or
    // not, it is a path of the capability path's kind, so one of them tells whether it is a
    // feature path. Where the list is read at its own path (the walk starts so, and keeps it so
    // below), the child's capability path is its settings path unless a companion is resolved.
    std::unique_ptr<SettingIdWithContext> ownCapabilityPath;
    SettingIdWithContext const* itemCapabilityPath = settingsPath;
    if (&listPath != &capabilityPath || IsResolvedForCapabilities(id)) {
      ownCapabilityPath = m_pSettings->GetSettingIdWithContextForCapability(capabilityPath, id, true, true);
      itemCapabilityPath = ownCapabilityPath.get();
    }
    if (!AsFeaturePath(settingsPath) || !AsFeaturePath(itemCapabilityPath)) continue;

    bool const supportValidated = IsSupportValidated(*itemCapabilityPath);
    bool const valuesValidated = AreValuesValidated(*itemCapabilityPath);
    if (!passAll && !supportValidated && !valuesValidated) continue;

    if (isCollection && supportValidated && id.GetAttributeIdType() == AttributeId::AIE_FEATUREID) {
      FeatureIdWithContext const& item = *AsFeaturePath(itemCapabilityPath);
      FeatureId const& feature = item.GetFeatureId();
      bool isSupported = supported.Get() && supported.Get()->GetAsSharedFeatureIdIndexedSets().IsFeatureIdInAnySet(feature);
      if (!isSupported && CapabilityId::DoesCapabilityIdExist(feature, DataModelIds::CAPTYPE_IS_SUPPORTED)) {
        bool found = false;
        bool const answer = m_pCapabilities->GetIsSupportedCapability(item, &found);
        isSupported = found && answer;
      }
      if (!isSupported) {
        int const severity = specified && !unspecified ? kSeverityChosen : kSeverityNotChosen;
        FeatureIdWithContext collection;
        if (FeatureIdWithContext const* listFeature = AsListPath(listPath)) collection = *listFeature;
        listProblems.push_back(ListProblem{
            id.Clone(), std::make_shared<UnsupportedFeatureProblem>(
                            collection, supported, SettingsValidatorProblem::SharedPath(settingsPath->Clone().release()),
                            severity)});
        walk.problems.Add(listProblems.back().problem);
        continue;
      }
    }
    if (!valuesValidated) continue;
    if (value->IsList()) {
      ValidateList(walk, *settingsPath, *itemCapabilityPath, supported, userDefinable, unspecified,
                   static_cast<ListValue&>(*value));
    } else {
      ValidateValue(walk, *settingsPath, *itemCapabilityPath, userDefinable, unspecified, attribute);
    }
  }

  if (!walk.correct) return;
  for (ListProblem const& entry : listProblems) {
    Attribute* attribute = list.FindAttribute(*entry.id);
    if (!attribute) continue;
    if (entry.problem->GetKind() == kSeverityChosen &&
        (walk.reportAll || (walk.reportList && capabilityPath.IsListOfValuesOfListOfAttributes())))
      walk.changed.InsertSetting(capabilityPath);
    SettingIdWithContext const& removedPath = *entry.problem->GetOffendingSetting().Get();
    SetOfSettingIds removed;
    removed.InsertSetting(removedPath);
    if (AttributeValue const* value = attribute->GetValue(); value && value->IsList())
      m_pSettings->CollectChildSettingIds(removedPath, static_cast<ListValue const&>(*value), removed);
    list.DeleteAttribute(attribute);
    // What was still pending for the removed settings is withdrawn first, so that the removal
    // itself reaches the observers as a value change rather than being withdrawn with it.
    m_pSettings->RevokeNotifications(removed, FeatureChangeId(DataModelIds::FEAT_CHANGE_ANY));
    m_pSettings->NotifyObserversOfChange(removed, FeatureChangeId(DataModelIds::FEAT_CHANGE_VALUE_CHANGED));
  }
}

std::unique_ptr<AttributeValue> SettingsValidator::ComputeReplacement(LONG type, SettingIdWithContext const& capabilityPath,
                                                                      SharedFeatures const& userDefinable,
                                                                      AttributeValue const& value,
                                                                      bool& keepUnspecified) const {
  FeatureIdWithContext const& path = *AsFeaturePath(&capabilityPath);
  std::vector<ListOfValuesItemId> items;
  FeatureId const& feature = path.GetFeatureId(items);
  auto makeReplacement = [&] { return m_pSettings->CreateAttributeValueForSetting(path, feature, items, false); };

  switch (type) {
    case DataModelIds::CAPTYPE_INT_RANGE: {
      int min = INT_MIN;
      int max = INT_MAX;
      if (!m_pCapabilities->GetIntegerRange(path, min, max)) return nullptr;
      if (value.GetAttributeValueType() == AttributeValue::AVTE_INTEGER) {
        if (Within(static_cast<IntegerValue const&>(value).GetInteger(), min, max)) return nullptr;
        std::unique_ptr<AttributeValue> replacement = makeReplacement();
        auto* integer = dynamic_cast<IntegerValue*>(replacement.get());
        if (integer && !Within(integer->GetInteger(), min, max)) KeepingState(*integer, [&] { integer->SetInteger(IntegerFallback(min, max)); });
        return replacement;
      }
      if (value.GetAttributeValueType() == AttributeValue::AVTE_RANGEOFINTEGER) {
        auto const& range = static_cast<RangeOfIntegerValue const&>(value);
        if (Within(range.GetLowerBound(), min, max) && Within(range.GetUpperBound(), min, max)) return nullptr;
        std::unique_ptr<AttributeValue> replacement = makeReplacement();
        auto* own = dynamic_cast<RangeOfIntegerValue*>(replacement.get());
        if (own && !(Within(own->GetLowerBound(), min, max) && Within(own->GetUpperBound(), min, max)))
          KeepingState(*own, [&] { own->SetRange(IntegerFallback(min, max), IntegerFallback(min, max)); });
        return replacement;
      }
      return nullptr;
    }
    case DataModelIds::CAPTYPE_DIMENSION_RANGE: {
      Dimension min;
      Dimension max;
      if (!m_pCapabilities->GetDimensionRange(path, min, max)) return nullptr;
      Dimension const zero;
      Dimension const fallback = Within(zero, min, max) ? zero : min;
      if (value.GetAttributeValueType() == AttributeValue::AVTE_DIMENSION) {
        if (Within(static_cast<DimensionValue const&>(value).GetDimension(), min, max)) return nullptr;
        std::unique_ptr<AttributeValue> replacement = makeReplacement();
        auto* own = dynamic_cast<DimensionValue*>(replacement.get());
        if (own && !Within(own->GetDimension(), min, max)) KeepingState(*own, [&] { own->SetDimension(fallback); });
        return replacement;
      }
      if (value.GetAttributeValueType() == AttributeValue::AVTE_RANGEOFDIMENSION) {
        auto const& range = static_cast<RangeOfDimensionValue const&>(value);
        if (Within(range.GetLowerBound(), min, max) && Within(range.GetUpperBound(), min, max)) return nullptr;
        std::unique_ptr<AttributeValue> replacement = makeReplacement();
        auto* own = dynamic_cast<RangeOfDimensionValue*>(replacement.get());
        if (own && !(Within(own->GetLowerBound(), min, max) && Within(own->GetUpperBound(), min, max)))
          KeepingState(*own, [&] { own->SetRange(fallback, fallback); });
        return replacement;
      }
      return nullptr;
    }
    case DataModelIds::CAPTYPE_SUPPORTED_VALUES: {
      ValueId const* chosen = ValueIdOf(value);
      if (!chosen) return nullptr;
      if (*chosen == Unspecified()) return nullptr;
      if (userDefinable.Get() && userDefinable.Get()->IsFeatureIdInList(feature) &&
          chosen->IsDynamicallyGeneratedAttributeId())
        return nullptr;
      ListOfValuesSettingsReference const values = m_pCapabilities->GetSupportedValuesReference(path, nullptr);
      if (values.IsValueIdInList(*chosen)) return nullptr;
      std::unique_ptr<AttributeValue> replacement = makeReplacement();
      auto* option = dynamic_cast<OptionValue*>(replacement.get());
      if (!option) return replacement;
      ValueId const* own = ValueIdOf(*option);
      bool const ownIsUnspecified = !own || *own == Unspecified();
      if (!ownIsUnspecified && values.IsValueIdInList(*own)) return replacement;
      bool const required = m_pCapabilities->IsFeatureRequired(path);
      if (required && values.GetSize() > 0) {
        std::vector<ValueId> supported;
        values.GetVectorOfValues(supported);
        KeepingState(*option, [&] { option->SetValue(supported.front().Clone()); });
      } else if (required || !ownIsUnspecified) {
        // Nothing supported fits: the setting is left open rather than holding a wrong value.
        KeepingState(*option, [&] { option->SetValue(Unspecified().Clone()); });
        keepUnspecified = true;
      }
      return replacement;
    }
    default:
      return nullptr;
  }
}

void SettingsValidator::ValidateValue(Walk& walk, SettingIdWithContext const& settingsPath,
                                      SettingIdWithContext const& capabilityPath, SharedFeatures const& userDefinable,
                                      bool unspecified, Attribute& attribute) {
  AttributeValue* value = attribute.GetValue();
  if (!value || value->IsList()) return;
  FeatureIdWithContext const* capabilityFeature = AsFeaturePath(&capabilityPath);
  if (!capabilityFeature) return;
  bool const wasSpecified = value->IsSpecified();
  CapabilityId::CapabilityTypeList types;
  CapabilityId::GetCapabilityTypes(capabilityFeature->GetFeatureId().GetFeatureEnum(), types);
  for (DataModelIds::CapabilityTypeEnum type : types) {
    bool keepUnspecified = false;
    std::unique_ptr<AttributeValue> replacement =
        ComputeReplacement(type, capabilityPath, userDefinable, *value, keepUnspecified);
    if (!replacement) continue;
    if (!wasSpecified) {
      replacement->SetIsSpecified(false);
    } else if (!keepUnspecified && !replacement->IsSpecified() && !unspecified &&
               m_pCapabilities->IsFeatureRequired(*capabilityFeature)) {
      replacement->SetIsSpecified(true);
    }
    bool const report = !unspecified && (wasSpecified || replacement->IsSpecified());
    if (!walk.correct) continue;
    value->Assign(*replacement);
    if (walk.reportAll && report) walk.changed.InsertSetting(settingsPath);
  }
}
