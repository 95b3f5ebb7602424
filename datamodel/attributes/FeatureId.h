// FeatureId: names one feature of the data model by its feature enum and answers, through the
// calling thread's feature dictionary, its name, syntax, nesting and policy properties.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "SettingId.h"

class FeatureDictionary;
class FeatureDictionaryEntry;
class FeatureIdList;

/// A feature identifier; enum 1 is the wildcard, 2 the job level. An identifier that has cached
/// its dictionary entry stays on the thread that resolved it.
class FeatureId : public SettingId {
 public:
  static constexpr LONG kWildcardFeature = 1;
  static constexpr LONG kJobFeature = 2;
  /// The highest feature of the generated dictionary; higher ones are made at run time.
  static constexpr LONG kLastGeneratedFeature = 941;

  /// The wildcard feature.
  FeatureId();
  explicit FeatureId(DataModelIds::tagFeatureEnum feature);
  /// The feature with this unique name or name for defaults; ExceptionUnknownKeyRequest when none.
  explicit FeatureId(CXString const& name);
  FeatureId(FeatureId const& other);
  FeatureId& operator=(FeatureId const& other);
  ~FeatureId() override;

  /// Compare the enums only (the virtual comparisons also check the kind).
  bool operator==(FeatureId const& other) const { return m_eFeature == other.m_eFeature; }
  bool operator<(FeatureId const& other) const { return m_eFeature < other.m_eFeature; }

  // AttributeId
  bool IsDynamicallyGeneratedAttributeId() const override { return m_eFeature > kLastGeneratedFeature; }
  bool IsWildcard() const override { return m_eFeature == kWildcardFeature; }
  bool ContainsWildcard() const override { return IsWildcard(); }
  std::uint32_t GetValueForChecksum() const override { return static_cast<std::uint32_t>(m_eFeature); }
  CXString GetAsCpssString() const override { return GetUniqueName(); }
  std::unique_ptr<AttributeId> Clone() const override { return std::make_unique<FeatureId>(*this); }
  bool IsEqual(AttributeId const& other) const override;
  bool IsEqualWithWildcards(AttributeId const& other) const override;
  bool IsEqualWithWildcardsOnlyOnRight(AttributeId const& other) const override;
  bool LessThan(AttributeId const& other) const override;
  CXString GetDumpDisplayString(bool verbose) const override;

  // SettingId
  DataModelIds::tagFeatureEnum GetFeatureEnum() const override { return m_eFeature; }
  AttributeId const& GetAttributeId() const override;
  AttributeValue::AttributeValueEnum GetSyntax() const override;
  NestedAttributeId const& GetNestedAttributeId() const override;
  CXString const& GetUniqueName() const override;
  AttributeValue::AttributeValueEnum GetUniqueSyntax() const override;
  CpssSyntax GetCpssSyntax() const override;
  std::unique_ptr<SettingId> CloneSettingId() const override { return std::make_unique<FeatureId>(*this); }

  // What the dictionary entry records.
  DataModelIds::RequiredEnum GetRequiredEnum() const;
  DataModelIds::ParentFeatureEnum GetParentFeatureTypeEnum() const;
  DataModelIds::ManagedParentEnum GetManagedParentTypeEnum() const;
  DataModelIds::DefaultNameEnum GetDefaultNameEnum() const;
  FeatureIdList const& GetFeaturesWithSameValues() const;
  CXString const& GetFeatureLeafName() const;
  CXString const& GetDisplayString() const;
  /// The unique name, followed by "-default" unless the feature has no default name.
  CXString const& GetUniqueNameForDefaults() const;

  /// Only option features accept values created at run time.
  bool AreDynamicallyGeneratedValuesAllowed() const { return GetSyntax() == AttributeValue::AVTE_OPTION; }
  AttributeValue::AttributeValueEnum GetDynamicallyGeneratedValueSyntax() const { return GetSyntax(); }
  bool IsParentFeature() const;
  bool IsImpliedParentFeature() const;
  bool IsContextParentFeature() const;
  bool IsCpssContextFeature() const;
  /// Whether `feature` is one of the levels this feature is nested in.
  bool IsNestedBelow(FeatureId const& feature) const;
  /// The nearest enclosing feature, or none.
  std::unique_ptr<FeatureId> GetParentFeature() const;

  /// The job-ticket context companion ("<name>-context") of a parent feature, when it exists.
  std::unique_ptr<FeatureId> TryToGetCorrespondingContextFeature() const;
  /// The parent feature of a job-ticket context companion, when it exists.
  std::unique_ptr<FeatureId> TryToGetParentFeatureCorrespondingToThisContextFeature() const;
  CXString GetUniqueNameForFeatureCorrespondingToThisCpssContextFeature() const;
  CXString GetUniqueNameForCpssContextFeatureCorrespondingToThisFeature() const;
  static CXString GetCpssContextFeatureSuffix() { return CXString(u"-context"); }

  static bool DoesFeatureIdExist(CXString const& name);
  static bool DoesFeatureIdExist(DataModelIds::tagFeatureEnum feature);
  static bool IsDeprecatedFeature(DataModelIds::tagFeatureEnum feature);
  /// A constant identifier kept in the calling thread's storage.
  static FeatureId const& GetConstantFeatureId(DataModelIds::tagFeatureEnum feature);
  /// Drops the cached dictionary entry: the next query reads the thread's dictionary again. For
  /// identifiers that outlive the dictionary they read.
  void ForgetDictionaryEntry() const { m_pEntry = nullptr; }

  /// Creates a feature at run time (numbered from 942, or from the private range) with its
  /// dictionary row, and answers it.
  static FeatureId CreateNewFeature(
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
      CXString const* displayText = nullptr);
  /// The next number of either counter, for tests.
  static LONG GetNextAvailableFeatureEnumForTests(bool privateNumber);

  /// The CPSS texts of the features joined with ", ".
  static CXString GetCpssDisplayStringForFeatureList(std::vector<FeatureId> const& features);
  static CXString GetVectorOfFeaturesDumpDisplayString(std::vector<FeatureId> const& features);
  /// One shared empty text, whatever the arguments.
  static CXString const& GetFeatureEnumDumpString(DataModelIds::tagFeatureEnum feature, bool verbose);

  static CXString GetDebugDisplayStringForMode(LONG value);
  static CXString GetDebugDisplayStringForCapabilitySource(LONG value);
  static CXString GetDebugDisplayStringForRequired(LONG value);
  static CXString GetDebugDisplayStringForMutability(LONG value);
  static CXString GetDebugDisplayStringForStatus(LONG value);
  static CXString GetDebugDisplayStringForJotfCapable(LONG value);
  static CXString GetDebugDisplayStringForCodeDriven(LONG value);
  static CXString GetDebugDisplayStringForSaveInDevMode(LONG value);
  static CXString GetDebugDisplayStringForLoadFromDevMode(LONG value);
  static CXString GetDebugDisplayStringForSavedSettings(LONG value);
  static CXString GetDebugDisplayStringForLoadSettings(LONG value);
  static CXString GetDebugDisplayStringForSaveDefaultSettings(LONG value);
  static CXString GetDebugDisplayStringForLoadDefaultSettings(LONG value);
  static CXString GetDebugDisplayStringForDriverDefaults(LONG value);
  static CXString GetDebugDisplayStringForStockListParticipate(LONG value);
  static CXString GetDebugDisplayStringForValidateCapabilities(LONG value);
  static CXString GetDebugDisplayStringForKindOfFeature(LONG value);
  static CXString GetDebugDisplayStringForParentType(LONG value);
  static CXString GetDebugDisplayStringForManagedParentType(LONG value);
  static CXString GetDebugDisplayStringForDefaultName(LONG value);

 private:
  friend class FeaturePolicies;

  // Read by the policy reader only.
  DataModelIds::DataModelModeEnum GetMode() const;
  DataModelIds::CapabilitySourceEnum GetCapabilitySourceEnum() const;
  DataModelIds::MutabilityEnum GetMutabilityEnum() const;
  DataModelIds::StatusEnum GetStatusEnum() const;
  DataModelIds::JotfCapableEnum GetJotfCapableEnum() const;
  DataModelIds::CodeDrivenEnum GetCodeDrivenEnum() const;
  DataModelIds::SaveInDevModeEnum GetSaveInDevModeEnum() const;
  DataModelIds::LoadDevModeEnum GetLoadFromDevModeEnum() const;
  DataModelIds::SavedSettingsSupportEnum GetSavedSettingsSupportEnum() const;
  DataModelIds::LoadSettingsSupportEnum GetLoadSettingsSupportEnum() const;
  DataModelIds::SaveDefaultsSupportEnum GetSaveDefaultsSupportEnum() const;
  DataModelIds::LoadDefaultsSupportEnum GetLoadDefaultsSupportEnum() const;
  DataModelIds::DriverDefaultsSupportEnum GetDriverDefaultsSupportEnum() const;
  DataModelIds::StockListParticipateEnum GetStockListParticipateEnum() const;
  DataModelIds::ValidateCapabilitiesEnum GetValidateCapabilitiesEnum() const;
  DataModelIds::KindOfFeatureEnum GetKindOfFeatureEnum() const;

  static DataModelIds::tagFeatureEnum GenerateUniqueFeatureEnum(bool privateNumber);
  void ShareValuesWithANewFeature(FeatureId const& newFeature) const;
  /// The numbering counters of features created at run time, shared by all threads.
  static std::atomic<LONG> m_sfeNextAvailableFeatureEnum;
  static std::atomic<LONG> m_sfeNextAvailablePrivateFeatureEnum;

  static FeatureDictionary& GetFeatureDictionaryInstance();
  FeatureDictionaryEntry const& GetFeatureDictionaryEntry() const;

  mutable FeatureDictionaryEntry const* m_pEntry = nullptr;
  DataModelIds::tagFeatureEnum m_eFeature;
};
