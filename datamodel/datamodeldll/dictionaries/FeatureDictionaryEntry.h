// FeatureDictionaryEntry: the fixed description of one feature of the data model: its nested id,
// value syntax, mode, nineteen policies, CPSS syntax, features sharing its values and names.
#pragma once

#include "AttributeValue.h"
#include "CXString.h"
#include "CpssSyntax.h"
#include "DataModelIds.h"
#include "FeatureIdList.h"
#include "NestedAttributeId.h"

/// One row of the feature dictionary. The dictionary owns it; once stored it changes only when
/// its defaults name is first asked for and through the dictionary's in-place changes.
class FeatureDictionaryEntry {
 public:
  /// A row of the generated tables: the name is also the display string.
  FeatureDictionaryEntry(NestedAttributeId const& nestedId, AttributeValue::AttributeValueEnum syntax,
                         DataModelIds::DataModelModeEnum mode, DataModelIds::CapabilitySourceEnum capabilitySource,
                         DataModelIds::RequiredEnum required, DataModelIds::MutabilityEnum mutability,
                         DataModelIds::StatusEnum status, DataModelIds::JotfCapableEnum jotfCapable,
                         DataModelIds::CodeDrivenEnum codeDriven, DataModelIds::SaveInDevModeEnum saveInDevMode,
                         DataModelIds::LoadDevModeEnum loadFromDevMode,
                         DataModelIds::SavedSettingsSupportEnum savedSettings,
                         DataModelIds::LoadSettingsSupportEnum loadSettings,
                         DataModelIds::SaveDefaultsSupportEnum saveDefaults,
                         DataModelIds::LoadDefaultsSupportEnum loadDefaults,
                         DataModelIds::DriverDefaultsSupportEnum driverDefaults,
                         DataModelIds::StockListParticipateEnum stockList,
                         DataModelIds::ValidateCapabilitiesEnum validateCapabilities,
                         DataModelIds::KindOfFeatureEnum kind, DataModelIds::ParentFeatureEnum parentType,
                         DataModelIds::ManagedParentEnum managedParentType, DataModelIds::DefaultNameEnum defaultName,
                         FeatureIdList const& featuresWithSameValues, CpssSyntax const& cpssSyntax,
                         CXString const& name);
  /// A feature made at run time, with its own display string.
  FeatureDictionaryEntry(NestedAttributeId const& nestedId, AttributeValue::AttributeValueEnum syntax,
                         DataModelIds::DataModelModeEnum mode, DataModelIds::CapabilitySourceEnum capabilitySource,
                         DataModelIds::RequiredEnum required, DataModelIds::MutabilityEnum mutability,
                         DataModelIds::StatusEnum status, DataModelIds::JotfCapableEnum jotfCapable,
                         DataModelIds::CodeDrivenEnum codeDriven, DataModelIds::SaveInDevModeEnum saveInDevMode,
                         DataModelIds::LoadDevModeEnum loadFromDevMode,
                         DataModelIds::SavedSettingsSupportEnum savedSettings,
                         DataModelIds::LoadSettingsSupportEnum loadSettings,
                         DataModelIds::SaveDefaultsSupportEnum saveDefaults,
                         DataModelIds::LoadDefaultsSupportEnum loadDefaults,
                         DataModelIds::DriverDefaultsSupportEnum driverDefaults,
                         DataModelIds::StockListParticipateEnum stockList,
                         DataModelIds::ValidateCapabilitiesEnum validateCapabilities,
                         DataModelIds::KindOfFeatureEnum kind, DataModelIds::ParentFeatureEnum parentType,
                         DataModelIds::ManagedParentEnum managedParentType, DataModelIds::DefaultNameEnum defaultName,
                         FeatureIdList const& featuresWithSameValues, CpssSyntax const& cpssSyntax,
                         CXString const& name, CXString const& displayString);
  FeatureDictionaryEntry(FeatureDictionaryEntry const& other) = default;
  FeatureDictionaryEntry& operator=(FeatureDictionaryEntry const& other);
  ~FeatureDictionaryEntry() = default;

  /// Every field equal, the defaults name excepted (it is only a cache of the names).
  bool operator==(FeatureDictionaryEntry const& other) const;

  NestedAttributeId const& GetNestedAttributeId() const { return m_oNestedId; }
  /// The feature enum of the nested id's setting: the entry's key in the enum index.
  DataModelIds::tagFeatureEnum GetFeatureEnum() const;
  /// The nested name when there is one, else the entry's own name: the name key.
  CXString const& GetUniqueName() const;
  /// The entry's own (leaf) name.
  CXString const& GetFeatureLeafName() const { return m_sUniqueName; }
  CXString const& GetDisplayString() const { return m_sDisplayString; }
  /// The unique name, followed by "-default" unless the default-name policy is
  /// DNE_NO_DEFAULT_NAME; made on the first request and kept.
  CXString const& GetUniqueNameForDefaults() const;

  AttributeValue::AttributeValueEnum GetSyntax() const { return m_eSyntax; }
  DataModelIds::DataModelModeEnum GetMode() const { return m_eMode; }
  DataModelIds::CapabilitySourceEnum GetCapabilitySourceEnum() const { return m_eCapabilitySource; }
  DataModelIds::RequiredEnum GetRequiredEnum() const { return m_eRequired; }
  DataModelIds::MutabilityEnum GetMutabilityEnum() const { return m_eMutability; }
  DataModelIds::StatusEnum GetStatusEnum() const { return m_eStatus; }
  DataModelIds::JotfCapableEnum GetJotfCapableEnum() const { return m_eJotfCapable; }
  DataModelIds::CodeDrivenEnum GetCodeDrivenEnum() const { return m_eCodeDriven; }
  DataModelIds::SaveInDevModeEnum GetSaveInDevModeEnum() const { return m_eSaveInDevMode; }
  DataModelIds::LoadDevModeEnum GetLoadFromDevModeEnum() const { return m_eLoadFromDevMode; }
  DataModelIds::SavedSettingsSupportEnum GetSavedSettingsSupportEnum() const { return m_eSavedSettings; }
  DataModelIds::LoadSettingsSupportEnum GetLoadSettingsSupportEnum() const { return m_eLoadSettings; }
  DataModelIds::SaveDefaultsSupportEnum GetSaveDefaultsSupportEnum() const { return m_eSaveDefaults; }
  DataModelIds::LoadDefaultsSupportEnum GetLoadDefaultsSupportEnum() const { return m_eLoadDefaults; }
  DataModelIds::DriverDefaultsSupportEnum GetDriverDefaultsSupportEnum() const { return m_eDriverDefaults; }
  DataModelIds::StockListParticipateEnum GetStockListParticipateEnum() const { return m_eStockList; }
  DataModelIds::ValidateCapabilitiesEnum GetValidateCapabilitiesEnum() const { return m_eValidateCapabilities; }
  DataModelIds::KindOfFeatureEnum GetKindOfFeatureEnum() const { return m_eKind; }
  DataModelIds::ParentFeatureEnum GetParentFeatureTypeEnum() const { return m_eParentType; }
  DataModelIds::ManagedParentEnum GetManagedParentTypeEnum() const { return m_eManagedParentType; }
  DataModelIds::DefaultNameEnum GetDefaultNameEnum() const { return m_eDefaultName; }
  CpssSyntax const& GetCpssSyntax() const { return m_oCpssSyntax; }
  FeatureIdList const& GetFeaturesWithSameValues() const { return m_oFeaturesWithSameValues; }
  /// The list the feature creator extends on a copy before storing it back.
  FeatureIdList& GetFeaturesWithSameValues() { return m_oFeaturesWithSameValues; }

 private:
  NestedAttributeId m_oNestedId;
  AttributeValue::AttributeValueEnum m_eSyntax;
  DataModelIds::DataModelModeEnum m_eMode;
  DataModelIds::CapabilitySourceEnum m_eCapabilitySource;
  DataModelIds::RequiredEnum m_eRequired;
  DataModelIds::MutabilityEnum m_eMutability;
  DataModelIds::StatusEnum m_eStatus;
  DataModelIds::JotfCapableEnum m_eJotfCapable;
  DataModelIds::CodeDrivenEnum m_eCodeDriven;
  DataModelIds::SaveInDevModeEnum m_eSaveInDevMode;
  DataModelIds::LoadDevModeEnum m_eLoadFromDevMode;
  DataModelIds::SavedSettingsSupportEnum m_eSavedSettings;
  DataModelIds::LoadSettingsSupportEnum m_eLoadSettings;
  DataModelIds::SaveDefaultsSupportEnum m_eSaveDefaults;
  DataModelIds::LoadDefaultsSupportEnum m_eLoadDefaults;
  DataModelIds::DriverDefaultsSupportEnum m_eDriverDefaults;
  DataModelIds::StockListParticipateEnum m_eStockList;
  DataModelIds::ValidateCapabilitiesEnum m_eValidateCapabilities;
  DataModelIds::KindOfFeatureEnum m_eKind;
  DataModelIds::ParentFeatureEnum m_eParentType;
  DataModelIds::ManagedParentEnum m_eManagedParentType;
  DataModelIds::DefaultNameEnum m_eDefaultName;
  CpssSyntax m_oCpssSyntax;
  FeatureIdList m_oFeaturesWithSameValues;
  CXString m_sUniqueName;
  mutable CXString m_sDefaultsName;
  CXString m_sDisplayString;
};
