// FeatureId: comparisons, texts and the questions answered from the calling thread's feature
// dictionary.
#include "FeatureId.h"

#include <algorithm>

#include "CoreDllPerThreadStorage.h"
#include "FeatureDictionary.h"
#include "FeatureDictionaryEntry.h"
#include "FeatureIdList.h"
#include "NestedAttributeId.h"
#include "TalmoUtilities.h"

namespace {

/// One enumerator of a policy column and its name.
struct EnumName {
  LONG value;
  WCHAR const* name;
};

/// The name of `value` in `names`, "UNKNOWN!" when absent; right-aligned with blanks to the
/// longest name of the column when `aligned`.
template <std::size_t N>
CXString NameOf(EnumName const (&names)[N], LONG value, bool aligned) {
  int width = 0;
  WCHAR const* found = nullptr;
  for (EnumName const& entry : names) {
    width = std::max(width, CXString(entry.name).GetLength());
    if (entry.value == value) found = entry.name;
  }
  if (!found) return CXString(u"UNKNOWN!");
  CXString name(found);
  if (!aligned || name.GetLength() >= width) return name;
  return CXString(u' ', width - name.GetLength()) + name;
}

constexpr EnumName kModes[] = {{1, u"DM_MODE_DOCUMENT"}, {2, u"DM_MODE_DEVICE"}, {3, u"DM_MODE_DOC_AND_DEVICE"}};
constexpr EnumName kCapabilitySources[] = {{110, u"E_CAPSOURCE_DEVICE"}, {111, u"E_CAPSOURCE_OTHER"}};
constexpr EnumName kRequired[] = {
    {21, u"RE_ALWAYS_REQUIRED"}, {22, u"RE_NEVER_REQUIRED"}, {23, u"RE_MAY_BE_REQUIRED"}};
constexpr EnumName kMutability[] = {
    {11, u"ME_ALWAYS_MUTABLE"}, {12, u"ME_ALWAYS_IMMUTABLE"}, {13, u"ME_MAY_BE_IMMUTABLE"}};
constexpr EnumName kStatus[] = {{31, u"SE_IS_STATUS"}, {32, u"SE_NOT_STATUS"}};
constexpr EnumName kJotfCapable[] = {
    {41, u"JCE_JOTF_NONE"},          {42, u"JCE_JOTF_PRINT_ONLY"},       {43, u"JCE_JOTF_EXPORT_ONLY"},
    {44, u"JCE_JOTF_IMPORT_ONLY"},   {45, u"JCE_JOTF_PRINT_AND_EXPORT"}, {46, u"JCE_JOTF_PRINT_AND_IMPORT"},
    {47, u"JCE_JOTF_EXPORT_AND_IMPORT"}, {48, u"JCE_JOTF_ALL"}};
constexpr EnumName kCodeDriven[] = {{51, u"CDE_IS_CODE_DRIVEN"}, {52, u"CDE_NOT_CODE_DRIVEN"}};
constexpr EnumName kSaveInDevMode[] = {{61, u"SIDE_SAVE_IN_DEVMODE"}, {62, u"SIDE_OMIT_FROM_DEVMODE"}};
constexpr EnumName kLoadDevMode[] = {{71, u"LDE_LOAD_DEVMODE_AFFECTS"}, {72, u"LDE_LOAD_DEVMODE_IGNORES"}};
constexpr EnumName kSavedSettings[] = {{81, u"SSSE_ADD_TO_SAVED_SETTINGS"}, {82, u"SSSE_OMIT_FROM_SAVED_SETTINGS"}};
constexpr EnumName kLoadSettings[] = {{91, u"LSSE_LOAD_SETTINGS_AFFECTS"}, {92, u"LSSE_LOAD_SETTINGS_IGNORES"}};
constexpr EnumName kSaveDefaults[] = {
    {141, u"SDSE_ADD_TO_DEFAULT_SETTINGS"}, {142, u"SDSE_OMIT_FROM_DEFAULT_SETTINGS"}};
constexpr EnumName kLoadDefaults[] = {
    {151, u"LDSE_LOAD_DEFAULT_SETTINGS_AFFECTS"}, {152, u"LDSE_LOAD_DEFAULT_SETTINGS_IGNORES"}};
constexpr EnumName kDriverDefaults[] = {
    {171, u"DDSE_DRIVER_DEFAULTS_AFFECTS"}, {172, u"DDSE_DRIVER_DEFAULTS_IGNORES"}};
constexpr EnumName kStockList[] = {{181, u"SLPE_NOT_IN_STOCK_LIST"},
                                   {182, u"SLPE_IN_STOCK_LIST_USER"},
                                   {183, u"SLPE_IN_STOCK_LIST_PRINTER"},
                                   {184, u"SLPE_IN_STOCK_LIST_ANY"},
                                   {185, u"SLPE_IN_STOCK_LIST_ANY_IF_PARENT"},
                                   {186, u"SLPE_IN_STOCK_LIST_PRINTER_OR_IF_PARENT"}};
constexpr EnumName kValidate[] = {{191, u"VCE_NOT_VALIDATED"},
                                  {192, u"VCE_FULLY_VALIDATED"},
                                  {193, u"VCE_FULLY_VALIDATE_IF_IN_EFFECTIVE_COL"},
                                  {194, u"VCE_VALIDATE_ONLY_CHILDREN"},
                                  {195, u"VCE_DO_NOT_VALIDATE_VALUE"}};
constexpr EnumName kKindOfFeature[] = {{101, u"KFE_NORMAL"}, {102, u"KFE_IS_UNKNOWN"}, {103, u"KFE_STATE_ONLY"}};
constexpr EnumName kParentTypes[] = {{131, u"PFE_NOT_A_PARENT"},
                                     {132, u"PFE_IMPLIED_PARENT"},
                                     {133, u"PFE_CONTEXT_PARENT"},
                                     {134, u"PFE_CPSS_CONTEXT_PARENT"}};
constexpr EnumName kManagedParentTypes[] = {
    {211, u"MPE_NOT_A_PARENT"}, {212, u"MPE_UNMANAGED_PARENT"}, {213, u"MPE_MANAGED_PARENT"}};
constexpr EnumName kDefaultNames[] = {{221, u"DNE_NO_DEFAULT_NAME"}, {222, u"DNE_XXX_DEFAULT_NAME"}};

/// The feature `name` names, when the dictionary has it.
std::unique_ptr<FeatureId> FeatureNamed(CXString const& name) {
  if (!FeatureId::DoesFeatureIdExist(name)) return nullptr;
  return std::make_unique<FeatureId>(name);
}

bool IsFeature(AttributeId const& id) { return id.GetAttributeIdType() == AttributeId::AIE_FEATUREID; }

/// The syntax of the innermost level of `nested` that is not a list item, else `own`. The
/// collection that encloses a member is passed over: the member keeps its own syntax, as it keeps
/// its own key and name.
AttributeValue::AttributeValueEnum UniqueSyntaxOf(NestedAttributeId const& nested,
                                                  AttributeValue::AttributeValueEnum own) {
  auto const& levels = nested.GetLevels();
  for (auto level = levels.rbegin(); level != levels.rend(); ++level) {
    if (level->m_eKind == NestedAttributeLevel::NESTED_IN_COLLECTION) continue;
    if (level->m_pId->GetAttributeIdType() != AttributeId::AIE_LISTOFVALUESITEMID) return level->m_eSyntax;
  }
  return own;
}

}  // namespace

FeatureId::FeatureId() : FeatureId(static_cast<DataModelIds::tagFeatureEnum>(kWildcardFeature)) {}

FeatureId::FeatureId(DataModelIds::tagFeatureEnum feature) : SettingId(AIE_FEATUREID), m_eFeature(feature) {}

FeatureId::FeatureId(CXString const& name)
    : SettingId(AIE_FEATUREID),
      m_pEntry(&GetFeatureDictionaryInstance().GetFeatureEntryRef(name)),
      m_eFeature(m_pEntry->GetNestedAttributeId().GetSettingId().GetFeatureEnum()) {}

FeatureId::FeatureId(FeatureId const& other)
    : SettingId(other), m_pEntry(other.m_pEntry), m_eFeature(other.m_eFeature) {}

FeatureId& FeatureId::operator=(FeatureId const& other) {
  m_pEntry = other.m_pEntry;
  m_eFeature = other.m_eFeature;
  return *this;
}

FeatureId::~FeatureId() = default;

// ---- Comparisons ----------------------------------------------------------------------------

bool FeatureId::IsEqual(AttributeId const& other) const {
  return IsFeature(other) && static_cast<FeatureId const&>(other).m_eFeature == m_eFeature;
}

bool FeatureId::IsEqualWithWildcards(AttributeId const& other) const {
  if (!IsFeature(other)) return false;
  const LONG theirs = static_cast<FeatureId const&>(other).m_eFeature;
  return theirs == m_eFeature || theirs == kWildcardFeature || m_eFeature == kWildcardFeature;
}

bool FeatureId::IsEqualWithWildcardsOnlyOnRight(AttributeId const& other) const {
  if (!IsFeature(other)) return false;
  const LONG theirs = static_cast<FeatureId const&>(other).m_eFeature;
  return theirs == m_eFeature || theirs == kWildcardFeature;
}

bool FeatureId::LessThan(AttributeId const& other) const {
  if (!IsFeature(other)) return AIE_FEATUREID < other.GetAttributeIdType();
  return m_eFeature < static_cast<FeatureId const&>(other).m_eFeature;
}

CXString FeatureId::GetDumpDisplayString(bool verbose) const {
  if (!verbose) return TalmoUtilities::SafeFormatString(u"Feat=%ld (0x%lx)", m_eFeature, m_eFeature);
  CXString name = m_eFeature == kWildcardFeature ? CXString(u"any")
                  : m_eFeature == kJobFeature    ? CXString(u"job-level")
                                                 : GetUniqueName();
  return TalmoUtilities::SafeFormatString(u"Feat='%s' %ld (0x%lx)", static_cast<LPCWSTR>(name), m_eFeature,
                                          m_eFeature);
}

// ---- The dictionary entry -------------------------------------------------------------------

FeatureDictionary& FeatureId::GetFeatureDictionaryInstance() {
  CoreDllPerThreadStorage& storage = CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObject();
  if (!storage.GetFeatureDictionary()) storage.SetFeatureDictionary(std::make_unique<FeatureDictionary>());
  return *storage.GetFeatureDictionary();
}

FeatureDictionaryEntry const& FeatureId::GetFeatureDictionaryEntry() const {
  if (!m_pEntry) m_pEntry = &GetFeatureDictionaryInstance().GetFeatureEntryRef(m_eFeature);
  return *m_pEntry;
}

AttributeId const& FeatureId::GetAttributeId() const { return GetNestedAttributeId().GetAttributeId(); }

AttributeValue::AttributeValueEnum FeatureId::GetSyntax() const { return GetFeatureDictionaryEntry().GetSyntax(); }

NestedAttributeId const& FeatureId::GetNestedAttributeId() const {
  return GetFeatureDictionaryEntry().GetNestedAttributeId();
}

CXString const& FeatureId::GetUniqueName() const {
  return GetFeatureDictionaryEntry().GetUniqueName();
}

AttributeValue::AttributeValueEnum FeatureId::GetUniqueSyntax() const {
  return UniqueSyntaxOf(GetNestedAttributeId(), GetSyntax());
}

CpssSyntax FeatureId::GetCpssSyntax() const { return GetFeatureDictionaryEntry().GetCpssSyntax(); }

DataModelIds::DataModelModeEnum FeatureId::GetMode() const { return GetFeatureDictionaryEntry().GetMode(); }
DataModelIds::CapabilitySourceEnum FeatureId::GetCapabilitySourceEnum() const {
  return GetFeatureDictionaryEntry().GetCapabilitySourceEnum();
}
DataModelIds::RequiredEnum FeatureId::GetRequiredEnum() const { return GetFeatureDictionaryEntry().GetRequiredEnum(); }
DataModelIds::MutabilityEnum FeatureId::GetMutabilityEnum() const {
  return GetFeatureDictionaryEntry().GetMutabilityEnum();
}
DataModelIds::StatusEnum FeatureId::GetStatusEnum() const { return GetFeatureDictionaryEntry().GetStatusEnum(); }
DataModelIds::JotfCapableEnum FeatureId::GetJotfCapableEnum() const {
  return GetFeatureDictionaryEntry().GetJotfCapableEnum();
}
DataModelIds::CodeDrivenEnum FeatureId::GetCodeDrivenEnum() const {
  return GetFeatureDictionaryEntry().GetCodeDrivenEnum();
}
DataModelIds::SaveInDevModeEnum FeatureId::GetSaveInDevModeEnum() const {
  return GetFeatureDictionaryEntry().GetSaveInDevModeEnum();
}
DataModelIds::LoadDevModeEnum FeatureId::GetLoadFromDevModeEnum() const {
  return GetFeatureDictionaryEntry().GetLoadFromDevModeEnum();
}
DataModelIds::SavedSettingsSupportEnum FeatureId::GetSavedSettingsSupportEnum() const {
  return GetFeatureDictionaryEntry().GetSavedSettingsSupportEnum();
}
DataModelIds::LoadSettingsSupportEnum FeatureId::GetLoadSettingsSupportEnum() const {
  return GetFeatureDictionaryEntry().GetLoadSettingsSupportEnum();
}
DataModelIds::SaveDefaultsSupportEnum FeatureId::GetSaveDefaultsSupportEnum() const {
  return GetFeatureDictionaryEntry().GetSaveDefaultsSupportEnum();
}
DataModelIds::LoadDefaultsSupportEnum FeatureId::GetLoadDefaultsSupportEnum() const {
  return GetFeatureDictionaryEntry().GetLoadDefaultsSupportEnum();
}
DataModelIds::DriverDefaultsSupportEnum FeatureId::GetDriverDefaultsSupportEnum() const {
  return GetFeatureDictionaryEntry().GetDriverDefaultsSupportEnum();
}
DataModelIds::StockListParticipateEnum FeatureId::GetStockListParticipateEnum() const {
  return GetFeatureDictionaryEntry().GetStockListParticipateEnum();
}
DataModelIds::ValidateCapabilitiesEnum FeatureId::GetValidateCapabilitiesEnum() const {
  return GetFeatureDictionaryEntry().GetValidateCapabilitiesEnum();
}
DataModelIds::KindOfFeatureEnum FeatureId::GetKindOfFeatureEnum() const {
  return GetFeatureDictionaryEntry().GetKindOfFeatureEnum();
}
DataModelIds::ParentFeatureEnum FeatureId::GetParentFeatureTypeEnum() const {
  return GetFeatureDictionaryEntry().GetParentFeatureTypeEnum();
}
DataModelIds::ManagedParentEnum FeatureId::GetManagedParentTypeEnum() const {
  return GetFeatureDictionaryEntry().GetManagedParentTypeEnum();
}
DataModelIds::DefaultNameEnum FeatureId::GetDefaultNameEnum() const {
  return GetFeatureDictionaryEntry().GetDefaultNameEnum();
}
FeatureIdList const& FeatureId::GetFeaturesWithSameValues() const {
  return GetFeatureDictionaryEntry().GetFeaturesWithSameValues();
}
CXString const& FeatureId::GetFeatureLeafName() const { return GetFeatureDictionaryEntry().GetFeatureLeafName(); }
CXString const& FeatureId::GetDisplayString() const { return GetFeatureDictionaryEntry().GetDisplayString(); }
CXString const& FeatureId::GetUniqueNameForDefaults() const {
  return GetFeatureDictionaryEntry().GetUniqueNameForDefaults();
}

// ---- Parents and context features -----------------------------------------------------------

bool FeatureId::IsParentFeature() const { return GetParentFeatureTypeEnum() != DataModelIds::PFE_NOT_A_PARENT; }

bool FeatureId::IsImpliedParentFeature() const {
  return GetParentFeatureTypeEnum() == DataModelIds::PFE_IMPLIED_PARENT;
}

bool FeatureId::IsContextParentFeature() const {
  const DataModelIds::ParentFeatureEnum type = GetParentFeatureTypeEnum();
  return type == DataModelIds::PFE_CONTEXT_PARENT || type == DataModelIds::PFE_CPSS_CONTEXT_PARENT;
}

bool FeatureId::IsCpssContextFeature() const {
  return GetParentFeatureTypeEnum() == DataModelIds::PFE_CPSS_CONTEXT_PARENT;
}

bool FeatureId::IsNestedBelow(FeatureId const& feature) const { return GetNestedAttributeId().IsNestedBelow(feature); }

std::unique_ptr<FeatureId> FeatureId::GetParentFeature() const {
  NestedAttributeId const& nested = GetNestedAttributeId();
  if (nested.IsTopLevel()) return nullptr;
  for (std::size_t n = 0; n < nested.GetLevels().size(); ++n) {
    AttributeId const& level = *nested.GetAncestor(n).m_pId;
    if (IsFeature(level) && !level.IsEqual(*this)) return std::make_unique<FeatureId>(static_cast<FeatureId const&>(level));
  }
  return nullptr;
}

CXString FeatureId::GetUniqueNameForCpssContextFeatureCorrespondingToThisFeature() const {
  const DataModelIds::ParentFeatureEnum type = GetParentFeatureTypeEnum();
  if (type == DataModelIds::PFE_NOT_A_PARENT || type == DataModelIds::PFE_CPSS_CONTEXT_PARENT) return GetUniqueName();
  return GetUniqueName() + GetCpssContextFeatureSuffix();
}

CXString FeatureId::GetUniqueNameForFeatureCorrespondingToThisCpssContextFeature() const {
  if (!IsCpssContextFeature()) return GetUniqueName();
  CXString const& name = GetUniqueName();
  return name.Left(name.GetLength() - GetCpssContextFeatureSuffix().GetLength());
}

std::unique_ptr<FeatureId> FeatureId::TryToGetCorrespondingContextFeature() const {
  const DataModelIds::ParentFeatureEnum type = GetParentFeatureTypeEnum();
  if (type == DataModelIds::PFE_NOT_A_PARENT || type == DataModelIds::PFE_CPSS_CONTEXT_PARENT) return nullptr;
  return FeatureNamed(GetUniqueName() + GetCpssContextFeatureSuffix());
}

std::unique_ptr<FeatureId> FeatureId::TryToGetParentFeatureCorrespondingToThisContextFeature() const {
  if (!IsCpssContextFeature()) return nullptr;
  return FeatureNamed(GetUniqueNameForFeatureCorrespondingToThisCpssContextFeature());
}

// ---- Static services ------------------------------------------------------------------------

bool FeatureId::DoesFeatureIdExist(CXString const& name) { return GetFeatureDictionaryInstance().Exists(name); }

bool FeatureId::DoesFeatureIdExist(DataModelIds::tagFeatureEnum feature) {
  return GetFeatureDictionaryInstance().Exists(feature);
}

bool FeatureId::IsDeprecatedFeature(DataModelIds::tagFeatureEnum feature) {
  return GetFeatureDictionaryInstance().IsDeprecatedFeature(feature);
}

FeatureId const& FeatureId::GetConstantFeatureId(DataModelIds::tagFeatureEnum feature) {
  return CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObject().GetConstantFeatureId(feature);
}

CXString FeatureId::GetCpssDisplayStringForFeatureList(std::vector<FeatureId> const& features) {
  CXString text;
  for (std::size_t i = 0; i < features.size(); ++i) {
    if (i > 0) text += u", ";
    text += features[i].GetAsCpssString();
  }
  return text;
}

CXString FeatureId::GetVectorOfFeaturesDumpDisplayString(std::vector<FeatureId> const& features) {
  CXString text;
  for (std::size_t i = 0; i < features.size(); ++i) {
    if (i > 0) text += u", ";
    text += features[i].GetDumpDisplayString(false);
  }
  return text;
}

CXString const& FeatureId::GetFeatureEnumDumpString(DataModelIds::tagFeatureEnum, bool) {
  static const CXString empty;
  return empty;
}

// ---- Names of the policy enumerations -------------------------------------------------------

CXString FeatureId::GetDebugDisplayStringForMode(LONG value) { return NameOf(kModes, value, false); }
CXString FeatureId::GetDebugDisplayStringForCapabilitySource(LONG value) {
  return NameOf(kCapabilitySources, value, true);
}
CXString FeatureId::GetDebugDisplayStringForRequired(LONG value) { return NameOf(kRequired, value, true); }
CXString FeatureId::GetDebugDisplayStringForMutability(LONG value) { return NameOf(kMutability, value, true); }
CXString FeatureId::GetDebugDisplayStringForStatus(LONG value) { return NameOf(kStatus, value, true); }
CXString FeatureId::GetDebugDisplayStringForJotfCapable(LONG value) { return NameOf(kJotfCapable, value, true); }
CXString FeatureId::GetDebugDisplayStringForCodeDriven(LONG value) { return NameOf(kCodeDriven, value, true); }
CXString FeatureId::GetDebugDisplayStringForSaveInDevMode(LONG value) { return NameOf(kSaveInDevMode, value, true); }
CXString FeatureId::GetDebugDisplayStringForLoadFromDevMode(LONG value) { return NameOf(kLoadDevMode, value, false); }
CXString FeatureId::GetDebugDisplayStringForSavedSettings(LONG value) { return NameOf(kSavedSettings, value, true); }
CXString FeatureId::GetDebugDisplayStringForLoadSettings(LONG value) { return NameOf(kLoadSettings, value, false); }
CXString FeatureId::GetDebugDisplayStringForSaveDefaultSettings(LONG value) {
  return NameOf(kSaveDefaults, value, true);
}
CXString FeatureId::GetDebugDisplayStringForLoadDefaultSettings(LONG value) {
  return NameOf(kLoadDefaults, value, false);
}
CXString FeatureId::GetDebugDisplayStringForDriverDefaults(LONG value) { return NameOf(kDriverDefaults, value, false); }
CXString FeatureId::GetDebugDisplayStringForStockListParticipate(LONG value) {
  return NameOf(kStockList, value, false);
}
CXString FeatureId::GetDebugDisplayStringForValidateCapabilities(LONG value) {
  return NameOf(kValidate, value, false);
}
CXString FeatureId::GetDebugDisplayStringForKindOfFeature(LONG value) { return NameOf(kKindOfFeature, value, true); }
CXString FeatureId::GetDebugDisplayStringForParentType(LONG value) { return NameOf(kParentTypes, value, false); }
CXString FeatureId::GetDebugDisplayStringForManagedParentType(LONG value) {
  return NameOf(kManagedParentTypes, value, false);
}
CXString FeatureId::GetDebugDisplayStringForDefaultName(LONG value) { return NameOf(kDefaultNames, value, false); }
