// FeatureDictionaryEntry: construction, copying and the names a feature is known by.
#include "FeatureDictionaryEntry.h"

namespace {

// Joined to a feature's unique name to name it in default settings.
constexpr WCHAR kDefaultsSuffix[] = u"-default";

}  // namespace

// Delegates with the name passed twice, so the display string of a table row equals its own name.
// The field initialisation lives only in the constructor below.
FeatureDictionaryEntry::FeatureDictionaryEntry(
    NestedAttributeId const& nestedId, AttributeValue::AttributeValueEnum syntax, DataModelIds::DataModelModeEnum mode,
    DataModelIds::CapabilitySourceEnum capabilitySource, DataModelIds::RequiredEnum required,
    DataModelIds::MutabilityEnum mutability, DataModelIds::StatusEnum status, DataModelIds::JotfCapableEnum jotfCapable,
    DataModelIds::CodeDrivenEnum codeDriven, DataModelIds::SaveInDevModeEnum saveInDevMode,
    DataModelIds::LoadDevModeEnum loadFromDevMode, DataModelIds::SavedSettingsSupportEnum savedSettings,
    DataModelIds::LoadSettingsSupportEnum loadSettings, DataModelIds::SaveDefaultsSupportEnum saveDefaults,
    DataModelIds::LoadDefaultsSupportEnum loadDefaults, DataModelIds::DriverDefaultsSupportEnum driverDefaults,
    DataModelIds::StockListParticipateEnum stockList, DataModelIds::ValidateCapabilitiesEnum validateCapabilities,
    DataModelIds::KindOfFeatureEnum kind, DataModelIds::ParentFeatureEnum parentType,
    DataModelIds::ManagedParentEnum managedParentType, DataModelIds::DefaultNameEnum defaultName,
    FeatureIdList const& featuresWithSameValues, CpssSyntax const& cpssSyntax, CXString const& name)
    : FeatureDictionaryEntry(nestedId, syntax, mode, capabilitySource, required, mutability, status, jotfCapable,
                             codeDriven, saveInDevMode, loadFromDevMode, savedSettings, loadSettings, saveDefaults,
                             loadDefaults, driverDefaults, stockList, validateCapabilities, kind, parentType,
                             managedParentType, defaultName, featuresWithSameValues, cpssSyntax, name, name) {}

// Every field is set here except m_sDefaultsName, which starts empty to show that it has not been
// made yet. A new field has to be added to this list, to operator= and to operator==; the
// defaulted copy constructor picks it up by itself.
FeatureDictionaryEntry::FeatureDictionaryEntry(
    NestedAttributeId const& nestedId, AttributeValue::AttributeValueEnum syntax, DataModelIds::DataModelModeEnum mode,
    DataModelIds::CapabilitySourceEnum capabilitySource, DataModelIds::RequiredEnum required,
    DataModelIds::MutabilityEnum mutability, DataModelIds::StatusEnum status, DataModelIds::JotfCapableEnum jotfCapable,
    DataModelIds::CodeDrivenEnum codeDriven, DataModelIds::SaveInDevModeEnum saveInDevMode,
    DataModelIds::LoadDevModeEnum loadFromDevMode, DataModelIds::SavedSettingsSupportEnum savedSettings,
    DataModelIds::LoadSettingsSupportEnum loadSettings, DataModelIds::SaveDefaultsSupportEnum saveDefaults,
    DataModelIds::LoadDefaultsSupportEnum loadDefaults, DataModelIds::DriverDefaultsSupportEnum driverDefaults,
    DataModelIds::StockListParticipateEnum stockList, DataModelIds::ValidateCapabilitiesEnum validateCapabilities,
    DataModelIds::KindOfFeatureEnum kind, DataModelIds::ParentFeatureEnum parentType,
    DataModelIds::ManagedParentEnum managedParentType, DataModelIds::DefaultNameEnum defaultName,
    FeatureIdList const& featuresWithSameValues, CpssSyntax const& cpssSyntax, CXString const& name,
    CXString const& displayString)
    : m_oNestedId(nestedId),
      m_eSyntax(syntax),
      m_eMode(mode),
      m_eCapabilitySource(capabilitySource),
      m_eRequired(required),
      m_eMutability(mutability),
      m_eStatus(status),
      m_eJotfCapable(jotfCapable),
      m_eCodeDriven(codeDriven),
      m_eSaveInDevMode(saveInDevMode),
      m_eLoadFromDevMode(loadFromDevMode),
      m_eSavedSettings(savedSettings),
      m_eLoadSettings(loadSettings),
      m_eSaveDefaults(saveDefaults),
      m_eLoadDefaults(loadDefaults),
      m_eDriverDefaults(driverDefaults),
      m_eStockList(stockList),
      m_eValidateCapabilities(validateCapabilities),
      m_eKind(kind),
      m_eParentType(parentType),
      m_eManagedParentType(managedParentType),
      m_eDefaultName(defaultName),
      m_oCpssSyntax(cpssSyntax),
      m_oFeaturesWithSameValues(featuresWithSameValues),
      m_sUniqueName(name),
      m_sDisplayString(displayString) {}

// Replaces every field, the keys included. An entry already filed in an index must therefore not
// be given a different enum or name this way, or the index would still hold it under the old key.
FeatureDictionaryEntry& FeatureDictionaryEntry::operator=(FeatureDictionaryEntry const& other) {
  // Self-assignment would give the same values through the temporary; leaving early only saves the
  // copying.
  if (this == &other) return *this;
  // Copied into a temporary first, so that a failure to copy leaves this entry as it was.
  FeatureDictionaryEntry copy(other);
  m_oNestedId = std::move(copy.m_oNestedId);
  m_eSyntax = copy.m_eSyntax;
  m_eMode = copy.m_eMode;
  m_eCapabilitySource = copy.m_eCapabilitySource;
  m_eRequired = copy.m_eRequired;
  m_eMutability = copy.m_eMutability;
  m_eStatus = copy.m_eStatus;
  m_eJotfCapable = copy.m_eJotfCapable;
  m_eCodeDriven = copy.m_eCodeDriven;
  m_eSaveInDevMode = copy.m_eSaveInDevMode;
  m_eLoadFromDevMode = copy.m_eLoadFromDevMode;
  m_eSavedSettings = copy.m_eSavedSettings;
  m_eLoadSettings = copy.m_eLoadSettings;
  m_eSaveDefaults = copy.m_eSaveDefaults;
  m_eLoadDefaults = copy.m_eLoadDefaults;
  m_eDriverDefaults = copy.m_eDriverDefaults;
  m_eStockList = copy.m_eStockList;
  m_eValidateCapabilities = copy.m_eValidateCapabilities;
  m_eKind = copy.m_eKind;
  m_eParentType = copy.m_eParentType;
  m_eManagedParentType = copy.m_eManagedParentType;
  m_eDefaultName = copy.m_eDefaultName;
  m_oCpssSyntax = copy.m_oCpssSyntax;
  // The swaps hand this entry's old list and strings to the temporary, which releases them when
  // the method returns.
  std::swap(m_oFeaturesWithSameValues, copy.m_oFeaturesWithSameValues);
  std::swap(m_sUniqueName, copy.m_sUniqueName);
  // The cached defaults name has to travel with the names it was made from. If an entry named
  // "Duplex" with a filled cache took over the values of "Staple" without this line, it would go
  // on answering "Duplex-default".
  std::swap(m_sDefaultsName, copy.m_sDefaultsName);
  std::swap(m_sDisplayString, copy.m_sDisplayString);
  return *this;
}

// The defaults name is left out because it depends on whether somebody has asked for it: an entry
// that has built "Duplex-default" still equals a copy taken before that request. The names
// compared are the nested id's, as part of that id, and the entry's own name.
bool FeatureDictionaryEntry::operator==(FeatureDictionaryEntry const& other) const {
  return m_oNestedId == other.m_oNestedId && m_eSyntax == other.m_eSyntax && m_eMode == other.m_eMode &&
         m_eCapabilitySource == other.m_eCapabilitySource && m_eRequired == other.m_eRequired &&
         m_eMutability == other.m_eMutability && m_eStatus == other.m_eStatus &&
         m_eJotfCapable == other.m_eJotfCapable && m_eCodeDriven == other.m_eCodeDriven &&
         m_eSaveInDevMode == other.m_eSaveInDevMode && m_eLoadFromDevMode == other.m_eLoadFromDevMode &&
         m_eSavedSettings == other.m_eSavedSettings && m_eLoadSettings == other.m_eLoadSettings &&
         m_eSaveDefaults == other.m_eSaveDefaults && m_eLoadDefaults == other.m_eLoadDefaults &&
         m_eDriverDefaults == other.m_eDriverDefaults && m_eStockList == other.m_eStockList &&
         m_eValidateCapabilities == other.m_eValidateCapabilities && m_eKind == other.m_eKind &&
         m_eParentType == other.m_eParentType && m_eManagedParentType == other.m_eManagedParentType &&
         m_eDefaultName == other.m_eDefaultName && m_oCpssSyntax == other.m_oCpssSyntax &&
         m_oFeaturesWithSameValues == other.m_oFeaturesWithSameValues && m_sUniqueName == other.m_sUniqueName &&
         m_sDisplayString == other.m_sDisplayString;
}

// The enum is not stored a second time but read from the nested id, so the key cannot drift away
// from the id. For a list feature this is what files the entry under the list's enum rather than
// under its item.
DataModelIds::tagFeatureEnum FeatureDictionaryEntry::GetFeatureEnum() const {
  return m_oNestedId.GetSettingId().GetFeatureEnum();
}

// With an own name of "Tray", an empty nested name gives "Tray", while a nested name of "Trays"
// gives "Trays". The result refers to a string inside the entry, so it lasts no longer than the
// entry and changes when the entry is assigned to.
CXString const& FeatureDictionaryEntry::GetUniqueName() const {
  CXString const& nested = m_oNestedId.GetSettingName();
  return nested.IsEmpty() ? m_sUniqueName : nested;
}

// Although const, this may write the mutable cache, so an entry shared between threads would need
// a lock; the dictionary avoids that by being kept one per thread.
CXString const& FeatureDictionaryEntry::GetUniqueNameForDefaults() const {
  // Without a default name the answer is the unique name itself, and the cache is neither read nor
  // filled.
  if (m_eDefaultName == DataModelIds::DNE_NO_DEFAULT_NAME) return GetUniqueName();
  // An empty cache means not made yet. As the suffix is never empty, the joined text is not empty
  // either, so it is built once: "Duplex" becomes "Duplex-default", and later calls return the
  // same string.
  if (m_sDefaultsName.IsEmpty()) m_sDefaultsName = GetUniqueName() + kDefaultsSuffix;
  return m_sDefaultsName;
}
