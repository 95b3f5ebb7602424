// CapabilityId: comparisons, type texts and the questions answered from the calling thread's
// capability dictionary.
#include "CapabilityId.h"

#include "CapabilityDictionary.h"
#include "CapabilityDictionaryEntry.h"
#include "CoreDllPerThreadStorage.h"
#include "NestedAttributeId.h"
#include "TalmoUtilities.h"

namespace {

constexpr LONG kWildcardType = DataModelIds::CAPTYPE_ANY;

/// One capability type with its text in capability names and its enumerator name.
struct TypeRow {
  DataModelIds::CapabilityTypeEnum type;
  WCHAR const* text;
  WCHAR const* enumerator;
};

// The three state types have no text: they are never written by name.
constexpr TypeRow kTypeRows[] = {
    {DataModelIds::CAPTYPE_ANY, u"any", u"CAPTYPE_ANY"},
    {DataModelIds::CAPTYPE_INT_RANGE, u"range", u"CAPTYPE_INT_RANGE"},
    {DataModelIds::CAPTYPE_DIMENSION_RANGE, u"dimension-range", u"CAPTYPE_DIMENSION_RANGE"},
    {DataModelIds::CAPTYPE_SUPPORTED_FEATURES, u"features", u"CAPTYPE_SUPPORTED_FEATURES"},
    {DataModelIds::CAPTYPE_SUPPORTED_VALUES, u"values", u"CAPTYPE_SUPPORTED_VALUES"},
    {DataModelIds::CAPTYPE_SUPPORTED_CHARS, u"characters", u"CAPTYPE_SUPPORTED_CHARS"},
    {DataModelIds::CAPTYPE_REQUIRED_FEATURES, u"required", u"CAPTYPE_REQUIRED_FEATURES"},
    {DataModelIds::CAPTYPE_USER_DEFINABLE, u"user-definable", u"CAPTYPE_USER_DEFINABLE"},
    {DataModelIds::CAPTYPE_IS_SUPPORTED, u"is-supported", u"CAPTYPE_IS_SUPPORTED"},
    {DataModelIds::CAPTYPE_LIST_OF_RANGES, u"list-of-ranges", u"CAPTYPE_LIST_OF_RANGES"},
    {DataModelIds::CAPTYPE_FEATURE_STATE, nullptr, u"CAPTYPE_FEATURE_STATE"},
    {DataModelIds::CAPTYPE_OPTION_STATE, nullptr, u"CAPTYPE_OPTION_STATE"},
    {DataModelIds::CAPTYPE_UNSPECIFIED_STATE, nullptr, u"CAPTYPE_UNSPECIFIED_STATE"},
};

// The parser's order of the type texts; the first exact match wins.
constexpr DataModelIds::CapabilityTypeEnum kParseOrder[] = {
    DataModelIds::CAPTYPE_ANY,          DataModelIds::CAPTYPE_INT_RANGE,
    DataModelIds::CAPTYPE_IS_SUPPORTED, DataModelIds::CAPTYPE_LIST_OF_RANGES,
    DataModelIds::CAPTYPE_DIMENSION_RANGE, DataModelIds::CAPTYPE_SUPPORTED_FEATURES,
    DataModelIds::CAPTYPE_SUPPORTED_VALUES, DataModelIds::CAPTYPE_SUPPORTED_CHARS,
    DataModelIds::CAPTYPE_REQUIRED_FEATURES, DataModelIds::CAPTYPE_USER_DEFINABLE,
};

TypeRow const* FindType(LONG type) {
  for (TypeRow const& row : kTypeRows) {
    if (row.type == type) return &row;
  }
  return nullptr;
}

bool IsCapability(AttributeId const& id) { return id.GetAttributeIdType() == AttributeId::AIE_CAPABILITYID; }

}  // namespace

CapabilityId::CapabilityId()
    : CapabilityId(static_cast<DataModelIds::tagFeatureEnum>(FeatureId::kWildcardFeature), DataModelIds::CAPTYPE_ANY) {}

CapabilityId::CapabilityId(DataModelIds::tagFeatureEnum feature, DataModelIds::CapabilityTypeEnum type)
    : SettingId(AIE_CAPABILITYID), m_eFeature(feature), m_eType(type) {}

CapabilityId::CapabilityId(CXString const& name) : SettingId(AIE_CAPABILITYID) {
  // The entry answers the keys of the capability id its nested path ends in.
  CapabilityDictionaryEntry const& entry = GetCapabilityDictionaryInstance().GetCapabilityEntryRef(name);
  m_pEntry = &entry;
  m_eFeature = entry.GetFeatureEnum();
  m_eType = entry.GetCapabilityTypeEnum();
}

CapabilityId::CapabilityId(CXString const& featureName, CXString const& typeText)
    : SettingId(AIE_CAPABILITYID),
      m_eFeature(FeatureId(featureName).GetFeatureEnum()),
      m_eType(GetCapabilityTypeFromString(typeText)) {}

CapabilityId::CapabilityId(CapabilityId const& other)
    : SettingId(other), m_pEntry(other.m_pEntry), m_eFeature(other.m_eFeature), m_eType(other.m_eType) {}

CapabilityId& CapabilityId::operator=(CapabilityId const& other) {
  m_pEntry = other.m_pEntry;
  m_eFeature = other.m_eFeature;
  m_eType = other.m_eType;
  return *this;
}

CapabilityId::~CapabilityId() = default;

// ---- Comparisons ----------------------------------------------------------------------------

bool CapabilityId::IsWildcard() const { return m_eFeature == FeatureId::kWildcardFeature && m_eType == kWildcardType; }

bool CapabilityId::ContainsWildcard() const {
  return m_eFeature == FeatureId::kWildcardFeature || m_eType == kWildcardType;
}

std::uint32_t CapabilityId::GetValueForChecksum() const {
  return (static_cast<std::uint32_t>(m_eType) << 16) + static_cast<std::uint32_t>(m_eFeature);
}

bool CapabilityId::IsEqual(AttributeId const& other) const {
  return IsCapability(other) && *this == static_cast<CapabilityId const&>(other);
}

bool CapabilityId::IsEqualWithWildcards(AttributeId const& other) const {
  if (!IsCapability(other)) return false;
  CapabilityId const& that = static_cast<CapabilityId const&>(other);
  const bool features = m_eFeature == that.m_eFeature || m_eFeature == FeatureId::kWildcardFeature ||
                        that.m_eFeature == FeatureId::kWildcardFeature;
  const bool types = m_eType == that.m_eType || m_eType == kWildcardType || that.m_eType == kWildcardType;
  return features && types;
}

bool CapabilityId::IsEqualWithWildcardsOnlyOnRight(AttributeId const& other) const {
  if (!IsCapability(other)) return false;
  CapabilityId const& that = static_cast<CapabilityId const&>(other);
  return (that.m_eFeature == FeatureId::kWildcardFeature || that.m_eFeature == m_eFeature) &&
         (that.m_eType == kWildcardType || that.m_eType == m_eType);
}

bool CapabilityId::LessThan(AttributeId const& other) const {
  if (!IsCapability(other)) return AIE_CAPABILITYID < other.GetAttributeIdType();
  return *this < static_cast<CapabilityId const&>(other);
}

CXString CapabilityId::GetDumpDisplayString(bool verbose) const {
  CXString feature;
  if (!verbose) {
    feature = TalmoUtilities::SafeFormatString(u"%ld (0x%lx)", m_eFeature, m_eFeature);
  } else if (DoesCapabilityIdExist(GetFeatureId(), m_eType)) {
    feature = TalmoUtilities::SafeFormatString(u"'%s' %ld (0x%lx)", static_cast<LPCWSTR>(GetUniqueName()), m_eFeature,
                                               m_eFeature);
  } else {
    feature = GetFeatureId().GetDumpDisplayString(true);
  }
  return TalmoUtilities::SafeFormatString(u"Cap=%s & %s (%ld / 0x%lx)", static_cast<LPCWSTR>(feature),
                                          static_cast<LPCWSTR>(GetCapTypeDebugDisplayString()), m_eType, m_eType);
}

// ---- Type texts -----------------------------------------------------------------------------

CXString CapabilityId::GetCapabilityTypeString() const { return GetCapabilityTypeString(m_eType); }

CXString CapabilityId::GetCapabilityTypeString(DataModelIds::CapabilityTypeEnum type) {
  TypeRow const* row = FindType(type);
  return CXString(row && row->text ? row->text : u"UNKNOWN!");
}

CXString CapabilityId::GetCapTypeDebugDisplayString(DataModelIds::CapabilityTypeEnum type) {
  TypeRow const* row = FindType(type);
  return CXString(row ? row->enumerator : u"UNKNOWN!");
}

DataModelIds::CapabilityTypeEnum CapabilityId::GetCapabilityTypeFromString(CXString const& text) {
  for (DataModelIds::CapabilityTypeEnum type : kParseOrder) {
    if (text.Compare(FindType(type)->text) == 0) return type;
  }
  return DataModelIds::CAPTYPE_SUPPORTED_FEATURES;
}

// ---- The dictionary entry -------------------------------------------------------------------

CapabilityDictionary& CapabilityId::GetCapabilityDictionaryInstance() {
  CoreDllPerThreadStorage& storage = CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObject();
  if (!storage.GetCapabilityDictionary()) storage.SetCapabilityDictionary(std::make_unique<CapabilityDictionary>());
  return *storage.GetCapabilityDictionary();
}

CapabilityDictionaryEntry const& CapabilityId::GetCapabilityDictionaryEntry() const {
  if (!m_pEntry) m_pEntry = &GetCapabilityDictionaryInstance().GetCapabilityEntryRef(m_eFeature, m_eType);
  return *m_pEntry;
}

AttributeId const& CapabilityId::GetAttributeId() const { return GetNestedAttributeId().GetAttributeId(); }

NestedAttributeId const& CapabilityId::GetNestedAttributeId() const {
  return GetCapabilityDictionaryEntry().GetNestedAttributeId();
}

AttributeValue::AttributeValueEnum CapabilityId::GetSyntax() const { return GetCapabilityDictionaryEntry().GetSyntax(); }

CpssSyntax CapabilityId::GetCpssSyntax() const { return GetCapabilityDictionaryEntry().GetCpssSyntax(); }

DataModelIds::SpecScopeEnum CapabilityId::GetSpecScopeEnum() const {
  return GetCapabilityDictionaryEntry().GetSpecScopeEnum();
}

CXString const& CapabilityId::GetUniqueName() const {
  return GetCapabilityDictionaryEntry().GetUniqueName();
}

AttributeValue::AttributeValueEnum CapabilityId::GetUniqueSyntax() const {
  auto const& levels = GetNestedAttributeId().GetLevels();
  for (auto level = levels.rbegin(); level != levels.rend(); ++level) {
    if (level->m_pId->GetAttributeIdType() != AIE_LISTOFVALUESITEMID) return level->m_eSyntax;
  }
  return GetSyntax();
}

// ---- Static services ------------------------------------------------------------------------

std::vector<DataModelIds::CapabilityTypeEnum> CapabilityId::GetCapabilityTypes(DataModelIds::tagFeatureEnum feature) {
  std::vector<DataModelIds::CapabilityTypeEnum> types;
  GetCapabilityDictionaryInstance().AppendCapabilityTypes(feature, types);
  return types;
}

void CapabilityId::GetCapabilityTypes(DataModelIds::tagFeatureEnum feature, CapabilityTypeList& types) {
  types.clear();
  GetCapabilityDictionaryInstance().AppendCapabilityTypes(feature, types);
}

bool CapabilityId::DoesCapabilityIdExist(FeatureId const& feature, DataModelIds::CapabilityTypeEnum type) {
  return GetCapabilityDictionaryInstance().Exists(feature.GetFeatureEnum(), type);
}

bool CapabilityId::DoesCapabilityIdExist(CXString const& name) { return GetCapabilityDictionaryInstance().Exists(name); }

CapabilityId const& CapabilityId::GetConstantCapabilityId(DataModelIds::tagFeatureEnum feature,
                                                          DataModelIds::CapabilityTypeEnum type) {
  return CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObject().GetConstantCapabilityId(feature, type);
}

void CapabilityId::EnsureCapabilityIdsExistForFeature(FeatureId const& feature) {
  // The dictionary's reports are not wanted here.
  std::vector<CXString> errors, warnings, suggestions, created;
  GetCapabilityDictionaryInstance().AnalyzeFeatureAndValidateSuggestOrCreateCapability(feature, true, errors, warnings,
                                                                                     suggestions, created);
}
