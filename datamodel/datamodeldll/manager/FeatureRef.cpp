// FeatureRef: the type-checking construction, the base readers and writers and the observer
// registration of every feature reference.
#include "FeatureRef.h"

#include <vector>

#include "AttributeValue.h"
#include "CapabilitiesManager.h"
#include "DataModelFeatureServices.h"
#include "DefaultSettings.h"
#include "ExceptionClasses.h"
#include "ListOfValuesItemId.h"
#include "Settings.h"
#include "TalmoThrow.h"

namespace {

// Both throws in the constructor pass this name with kConstructorLine, so either mismatch reports
// the same place.
constexpr WCHAR kSourceFile[] = u"datamodel\\datamodeldll\\featureref";
// A reference built for a feature of another syntax names this fixed source line.
constexpr int kConstructorLine = 103;

/// The reference class that serves a setting of that syntax; every syntax without a class of
/// its own (unspecified, page size) is read as an option.
FeatureRefEnum FeatureRefTypeForSyntax(AttributeValue::AttributeValueEnum syntax) {
  // A syntax added without a case here raises no error; its settings are then accepted by option
  // references and refused by the others.
  switch (syntax) {
    case AttributeValue::AVTE_LISTOFATTRIBUTES: return FEATURE_REF_LIST_OF_FEATURES;
    case AttributeValue::AVTE_LISTOFVALUES: return FEATURE_REF_LIST_OF_VALUES;
    case AttributeValue::AVTE_INTEGER: return FEATURE_REF_INTEGER_FEATURE;
    case AttributeValue::AVTE_DIMENSION: return FEATURE_REF_DIMENSION_FEATURE;
    case AttributeValue::AVTE_STRING: return FEATURE_REF_STRING_FEATURE;
    case AttributeValue::AVTE_RESOLUTION: return FEATURE_REF_RESOLUTION_FEATURE;
    case AttributeValue::AVTE_RANGEOFINTEGER: return FEATURE_REF_RANGE_FEATURE;
    case AttributeValue::AVTE_RANGEOFDIMENSION: return FEATURE_REF_RANGE_OF_DIMENSION_FEATURE;
    case AttributeValue::AVTE_BOOLEAN: return FEATURE_REF_BOOLEAN_FEATURE;
    case AttributeValue::AVTE_BYTES: return FEATURE_REF_BYTES_FEATURE;
    case AttributeValue::AVTE_DATETIME: return FEATURE_REF_DATETIME_FEATURE;
    default: return FEATURE_REF_OPTION_FEATURE;
  }
}

}  // namespace

// Works on its own copy of the path, which it may extend, so the caller's path stays as it was.
// Construction succeeds only if the class wanted by the caller matches the syntax of the leaf
// feature.
FeatureRef::FeatureRef(FeatureRefComponents const& components, FeatureIdWithContext const& path,
                       FeatureRefEnum expected)
    : m_components(components), m_path(path) {
  // Comes before the leaf and its items are read, so the checks below apply to the path that the
  // reference keeps.
  m_path.EnsureParentListOfValuesHaveItemIds();
  std::vector<ListOfValuesItemId> items;
  FeatureId const& feature = m_path.GetFeatureId(items);
  // The wildcard feature has no dictionary row; it stands for any option.
  if (feature.IsWildcard()) {
    if (expected != FEATURE_REF_OPTION_FEATURE) {
      ThrowFeatureIsOfADifferentType(kSourceFile, kConstructorLine, u"FeatureRef::FeatureRef");
    }
    return;
  }
  AttributeValue::AttributeValueEnum syntax = feature.GetSyntax();
  // Take a list feature whose GetSyntax gives AVTE_INTEGER. Without items, a list reference is
  // accepted as the whole list, and an integer reference gets item 0 and is accepted too. With an
  // item id present this block is skipped, so the integer reference still fits but a list
  // reference throws.
  if (feature.GetUniqueSyntax() == AttributeValue::AVTE_LISTOFVALUES && items.empty()) {
    if (expected == FEATURE_REF_LIST_OF_VALUES) {
      syntax = AttributeValue::AVTE_LISTOFVALUES;
    } else {
      // Any other reference to a whole list addresses its first item.
      m_path.PushListOfValuesItemId(ListOfValuesItemId(0));
    }
  }
  if (FeatureRefTypeForSyntax(syntax) != expected) {
    ThrowFeatureIsOfADifferentType(kSourceFile, kConstructorLine, u"FeatureRef::FeatureRef");
  }
}

FeatureRef::~FeatureRef() = default;

FeatureRef& FeatureRef::operator=(FeatureRef const& other) {
  // Points this reference at another path and writes no setting; m_components stays as
  // constructed. CopyFrom is the call that copies a value.
  if (this != &other) m_path = other.m_path;
  return *this;
}

FeatureServices& FeatureRef::GetFeatureServices() const { return GetDataModelFeatureServicesRef(); }

SettingsInstanceId const& FeatureRef::GetSettingsInstanceId() const {
  return GetCurrentSettingsRef().GetSettingsInstanceId();
}

bool FeatureRef::IsSpecified() const { return GetCurrentSettingsRef().IsSettingSpecified(m_path); }

bool FeatureRef::IsDefaultSpecified() const {
  // The lookup may yield no value, which counts as not specified.
  std::unique_ptr<AttributeValue> value = GetEffectiveDefaultValue();
  return value && value->IsSpecified();
}

CXString FeatureRef::GetDebugDisplayString(LONG type) {
  // The order must follow FeatureRefEnum from FEATURE_REF_LIST_OF_FEATURES on, because the name is
  // found by subtracting that first value. An enumerator added or moved without changing this
  // table would give wrong names.
  static constexpr WCHAR const* kNames[] = {
      u"FEATURE_REF_LIST_OF_FEATURES",  u"FEATURE_REF_LIST_OF_VALUES",     u"FEATURE_REF_OPTION_FEATURE",
      u"FEATURE_REF_INTEGER_FEATURE",   u"FEATURE_REF_DIMENSION_FEATURE",  u"FEATURE_REF_STRING_FEATURE",
      u"FEATURE_REF_RESOLUTION_FEATURE", u"FEATURE_REF_RANGE_FEATURE",     u"FEATURE_REF_RANGE_OF_DIMENSION_FEATURE",
      u"FEATURE_REF_BOOLEAN_FEATURE",   u"FEATURE_REF_BYTES_FEATURE",      u"FEATURE_REF_DATETIME_FEATURE",
  };
  // Guards both ends of the table, so an unknown number gives a text and no read outside the
  // array.
  if (type < FEATURE_REF_LIST_OF_FEATURES || type > FEATURE_REF_DATETIME_FEATURE) return CXString(u"UNKNOWN!");
  return CXString(kNames[type - FEATURE_REF_LIST_OF_FEATURES]);
}

void FeatureRef::SetIsSpecified(bool specified) {
  Change([&](Settings& settings) { settings.SetIsSpecified(m_path, specified); });
}

void FeatureRef::SetToDefaultValue() {
  // The default is looked up inside the change itself, not beforehand. The path is passed twice
  // because the value is both taken for and written to this same setting.
  Change([&](Settings& settings) { settings.CopyValueFromDefaults(GetEffectiveDefaultValue(), m_path, m_path); });
}

void FeatureRef::CopyFrom(FeatureRef const& other) {
  // The source path is copied before the change starts, so the lambda does not depend on `other`
  // keeping its path.
  FeatureIdWithContext const source = other.m_path;
  Change([&](Settings& settings) { settings.CopySettingValue(source, m_path); });
}

void FeatureRef::CopyFromIfValuesLogicallyDiffer(FeatureRef const& other) {
  Settings const& settings = GetCurrentSettingsRef();
  int ownState = Settings::SETTING_NOT_FOUND;
  int otherState = Settings::SETTING_NOT_FOUND;
  std::unique_ptr<AttributeValue> own = settings.GetAttributeValueCopy(m_path, ownState);
  std::unique_ptr<AttributeValue> theirs = settings.GetAttributeValueCopy(other.m_path, otherState);
  const bool ownSpecified = ownState == Settings::SETTING_SPECIFIED;
  const bool otherSpecified = otherState == Settings::SETTING_SPECIFIED;
  // Copies when just one side is specified, or when both are and their values differ. Two
  // unspecified settings count as equal whatever they hold, and a setting that was not found
  // counts as unspecified. The values are dereferenced only once both sides are known to be
  // specified.
  if (ownSpecified != otherSpecified || (ownSpecified && !own->IsEqual(*theirs))) CopyFrom(other);
}

void FeatureRef::RegisterObserver(IObserver& observer, SettingsInstanceId const& settings, unsigned int priority) {
  // Hands on the current m_path. If the reference is assigned another path before
  // UnregisterObserver, that call names the new path and not the registered one.
  GetDataModelFeatureServicesRef().RegisterObserver(observer, settings, m_path, priority);
}

void FeatureRef::UnregisterObserver(IObserver& observer, SettingsInstanceId const& settings, unsigned int priority) {
  GetDataModelFeatureServicesRef().UnregisterObserver(observer, settings, m_path, priority);
}

std::unique_ptr<AttributeValue> FeatureRef::GetEffectiveDefaultValue() const {
  // `kind` and `foundAt` serve this one call; whatever the lookup leaves in them is dropped and
  // callers get only the value.
  DataModelIds::DefaultSettingsEnum kind = DataModelIds::DEFAULT_SETTINGS_ACTIVE;
  std::unique_ptr<FeatureIdWithContext> foundAt;
  return GetDefaultSettingsRef().GetEffectiveDefaultValue(m_path, kind, foundAt);
}

bool FeatureRef::IsFeatureSupportedForDefault() const {
  return GetCapabilitiesRef().IsFeatureSupported(m_path, true, true);
}

IStateInfoManager const* FeatureRef::GetStateInfoManager() const {
  return GetDataModelFeatureServicesRef().GetStateInfoManagerPtr();
}

// The constructor relies on this call not returning: nothing after its final type check would stop
// a reference of the wrong class from being built.
void FeatureRef::ThrowFeatureIsOfADifferentType(WCHAR const* source, int line, WCHAR const* function) {
  TalmoThrowSite::Throw(u"ExceptionFeatureIsOfADifferentType", &GetExceptionFeatureIsOfADifferentType, source, line,
                        function, [] { return CXString(); });
}
