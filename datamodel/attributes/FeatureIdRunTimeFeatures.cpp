// FeatureId's features created at run time: their numbers from two process-wide counters, their
// dictionary rows, the sharing of a group's values, and the "-context" companion of a parent.
#include <atomic>

#include "CpssSyntax.h"
#include "ExceptionClasses.h"
#include "FeatureDictionary.h"
#include "FeatureDictionaryEntry.h"
#include "FeatureId.h"
#include "FeatureIdList.h"
#include "NestedAttributeId.h"
#include "TalmoThrow.h"
#include "ValueId.h"

namespace {

// Public numbers below this one are taken from the private counter instead.
constexpr LONG kFirstPublicRunTimeFeature = 2000;

// The CPSS syntax a feature made without one gets from its value syntax.
CpssSyntax::CpssSyntaxEnum CpssSyntaxForValueSyntax(AttributeValue::AttributeValueEnum syntax) {
  switch (syntax) {
    case AttributeValue::AVTE_INTEGER:
      return CpssSyntax::ECPSS_INTEGER;
    case AttributeValue::AVTE_DIMENSION:
      return CpssSyntax::ECPSS_DIMENSION;
    case AttributeValue::AVTE_STRING:
      return CpssSyntax::ECPSS_TEXT;
    case AttributeValue::AVTE_BOOLEAN:
      return CpssSyntax::ECPSS_BOOLEAN;
    case AttributeValue::AVTE_RANGEOFINTEGER:
      return CpssSyntax::ECPSS_RANGE;
    case AttributeValue::AVTE_RANGEOFDIMENSION:
      return CpssSyntax::ECPSS_RANGEOFDIMENSION;
    case AttributeValue::AVTE_RESOLUTION:
      return CpssSyntax::ECPSS_RESOLUTION;
    case AttributeValue::AVTE_LISTOFVALUES:
      return CpssSyntax::ECPSS_1SETOF;
    case AttributeValue::AVTE_LISTOFATTRIBUTES:
      return CpssSyntax::ECPSS_COLLECTION;
    case AttributeValue::AVTE_BYTES:
      return CpssSyntax::ECPSS_OCTETSTRING;
    case AttributeValue::AVTE_DATETIME:
      return CpssSyntax::ECPSS_DATETIME;
    default:
      return CpssSyntax::ECPSS_KEYWORD;
  }
}

[[noreturn]] void ThrowDuplicateFeature() {
  TLM_THROW_EXCEPTION(ExceptionDuplicateDictionaryIndexEntry, u"FeatureId::CreateNewFeature", u"");
}

}  // namespace

std::atomic<LONG> FeatureId::m_sfeNextAvailableFeatureEnum{942};
std::atomic<LONG> FeatureId::m_sfeNextAvailablePrivateFeatureEnum{2364};

LONG FeatureId::GetNextAvailableFeatureEnumForTests(bool privateNumber) {
  return privateNumber ? m_sfeNextAvailablePrivateFeatureEnum.load() : m_sfeNextAvailableFeatureEnum.load();
}

DataModelIds::tagFeatureEnum FeatureId::GenerateUniqueFeatureEnum(bool privateNumber) {
  FeatureDictionary const& dictionary = GetFeatureDictionaryInstance();
  // A number this thread's dictionary already holds (a feature made with that number asked for)
  // is passed over: it is used up like any other.
  for (;;) {
    LONG number = privateNumber ? m_sfeNextAvailablePrivateFeatureEnum.fetch_add(1)
                                : m_sfeNextAvailableFeatureEnum.fetch_add(1);
    if (!privateNumber && number < kFirstPublicRunTimeFeature) number = m_sfeNextAvailablePrivateFeatureEnum.fetch_add(1);
    auto feature = static_cast<DataModelIds::tagFeatureEnum>(number);
    if (!dictionary.Exists(feature)) return feature;
  }
}

FeatureId FeatureId::CreateNewFeature(
    CXString const& name, AttributeValue::AttributeValueEnum syntax, DataModelIds::DataModelModeEnum mode,
    DataModelIds::CapabilitySourceEnum capabilitySource, DataModelIds::RequiredEnum required,
    DataModelIds::MutabilityEnum mutability, DataModelIds::StatusEnum status, DataModelIds::JotfCapableEnum jotf,
    DataModelIds::CodeDrivenEnum codeDriven, DataModelIds::SaveInDevModeEnum saveInDevMode,
    DataModelIds::LoadDevModeEnum loadDevMode, DataModelIds::SavedSettingsSupportEnum savedSettings,
    DataModelIds::LoadSettingsSupportEnum loadSettings, DataModelIds::SaveDefaultsSupportEnum saveDefaults,
    DataModelIds::LoadDefaultsSupportEnum loadDefaults, DataModelIds::DriverDefaultsSupportEnum driverDefaults,
    DataModelIds::StockListParticipateEnum stockList, DataModelIds::ValidateCapabilitiesEnum validate,
    DataModelIds::KindOfFeatureEnum kind, DataModelIds::ParentFeatureEnum parentType,
    DataModelIds::ManagedParentEnum managedParentType, DataModelIds::DefaultNameEnum defaultName,
    FeatureIdList const& sharesValuesWith, CpssSyntax const& cpssSyntax, DataModelIds::tagFeatureEnum wanted,
    CXString const* displayText) {
  FeatureDictionary& dictionary = GetFeatureDictionaryInstance();
  if (dictionary.Exists(name)) ThrowDuplicateFeature();
  DataModelIds::tagFeatureEnum feature = wanted;
  if (wanted == kWildcardFeature)
    feature = GenerateUniqueFeatureEnum(false);
  else if (dictionary.Exists(wanted))
    ThrowDuplicateFeature();

  CpssSyntax const cpss = cpssSyntax.GetSyntaxEnum() == CpssSyntax::ECPSS_INVALID
                              ? CpssSyntax(CpssSyntaxForValueSyntax(syntax))
                              : cpssSyntax;
  // The group: the features that share the first named feature's values, then that feature.
  FeatureIdList group;
  if (sharesValuesWith.GetNumberOfFeatures() > 0) {
    FeatureId first = sharesValuesWith.GetFeature(0);
    group = first.GetFeaturesWithSameValues();
    group.AddFeature(first);
  }

  dictionary.AddNewEntry(std::make_unique<FeatureDictionaryEntry>(
      NestedAttributeId(feature), syntax, mode, capabilitySource, required, mutability, status, jotf, codeDriven,
      saveInDevMode, loadDevMode, savedSettings, loadSettings, saveDefaults, loadDefaults, driverDefaults, stockList,
      validate, kind, parentType, managedParentType, defaultName, group, cpss, name, displayText ? *displayText : name));
  FeatureId created(feature);

  for (unsigned int i = 0; i < group.GetNumberOfFeatures(); ++i) group.GetFeature(i).ShareValuesWithANewFeature(created);
  if (group.GetNumberOfFeatures() > 0) ValueId::ShareValuesBetweenTheseFeatures(group.GetFeature(0), created);

  if (parentType != DataModelIds::PFE_NOT_A_PARENT && parentType != DataModelIds::PFE_CPSS_CONTEXT_PARENT) {
    CXString contextName = name + GetCpssContextFeatureSuffix();
    if (!dictionary.Exists(contextName)) {
      bool publicFeature = feature < kFirstPublicRunTimeFeature;
      DataModelIds::tagFeatureEnum contextFeature = GenerateUniqueFeatureEnum(!publicFeature);
      CreateNewFeature(
          contextName, AttributeValue::AVTE_LISTOFATTRIBUTES, mode, capabilitySource, DataModelIds::RE_NEVER_REQUIRED,
          DataModelIds::ME_MAY_BE_IMMUTABLE, DataModelIds::SE_NOT_STATUS, DataModelIds::JCE_JOTF_NONE,
          DataModelIds::CDE_NOT_CODE_DRIVEN, DataModelIds::SIDE_OMIT_FROM_DEVMODE, DataModelIds::LDE_LOAD_DEVMODE_IGNORES,
          DataModelIds::SSSE_OMIT_FROM_SAVED_SETTINGS, DataModelIds::LSSE_LOAD_SETTINGS_IGNORES,
          publicFeature ? DataModelIds::SDSE_ADD_TO_DEFAULT_SETTINGS : DataModelIds::SDSE_OMIT_FROM_DEFAULT_SETTINGS,
          publicFeature ? DataModelIds::LDSE_LOAD_DEFAULT_SETTINGS_AFFECTS
                        : DataModelIds::LDSE_LOAD_DEFAULT_SETTINGS_IGNORES,
          DataModelIds::DDSE_DRIVER_DEFAULTS_IGNORES, DataModelIds::SLPE_NOT_IN_STOCK_LIST,
          DataModelIds::VCE_VALIDATE_ONLY_CHILDREN, DataModelIds::KFE_NORMAL, DataModelIds::PFE_CPSS_CONTEXT_PARENT,
          DataModelIds::MPE_UNMANAGED_PARENT, DataModelIds::DNE_NO_DEFAULT_NAME, FeatureIdList(),
          CpssSyntax(CpssSyntax::ECPSS_COLLECTION), contextFeature);
    }
  }
  return created;
}

void FeatureId::ShareValuesWithANewFeature(FeatureId const& newFeature) const {
  FeatureDictionaryEntry const& entry = GetFeatureDictionaryEntry();
  if (entry.GetFeaturesWithSameValues().IsFeatureInList(newFeature)) return;
  FeatureDictionaryEntry changed(entry);
  changed.GetFeaturesWithSameValues().AddFeature(newFeature);
  GetFeatureDictionaryInstance().ChangeNonKeyValuesInEntry(entry, changed);
}
