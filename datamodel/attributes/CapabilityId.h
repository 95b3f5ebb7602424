// CapabilityId: names one capability of a feature (its supported values, range, characters ...)
// by feature enum and capability type, and answers through the capability dictionary.
#pragma once

#include <memory>
#include <vector>

#include "FeatureId.h"
#include "InlineVector.h"

class CapabilityDictionary;
class CapabilityDictionaryEntry;

/// A capability identifier; feature 1 and type 24001 are the wildcards of its two keys.
class CapabilityId : public SettingId {
 public:
  /// The full wildcard.
  CapabilityId();
  CapabilityId(DataModelIds::tagFeatureEnum feature, DataModelIds::CapabilityTypeEnum type);
  /// The capability with this name; ExceptionUnknownKeyRequest when none.
  explicit CapabilityId(CXString const& name);
  /// The feature named `featureName` (which must exist) with the type `typeText` names.
  CapabilityId(CXString const& featureName, CXString const& typeText);
  CapabilityId(CapabilityId const& other);
  CapabilityId& operator=(CapabilityId const& other);
  ~CapabilityId() override;

  bool operator==(CapabilityId const& other) const {
    return m_eFeature == other.m_eFeature && m_eType == other.m_eType;
  }
  bool operator<(CapabilityId const& other) const {
    return m_eFeature != other.m_eFeature ? m_eFeature < other.m_eFeature : m_eType < other.m_eType;
  }

  // AttributeId
  bool IsDynamicallyGeneratedAttributeId() const override { return m_eFeature > FeatureId::kLastGeneratedFeature; }
  bool IsWildcard() const override;
  bool ContainsWildcard() const override;
  /// The type shifted left by 16 bits plus the feature enum, wrapping in 32 bits.
  std::uint32_t GetValueForChecksum() const override;
  CXString GetAsCpssString() const override { return GetUniqueName(); }
  std::unique_ptr<AttributeId> Clone() const override { return std::make_unique<CapabilityId>(*this); }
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
  std::unique_ptr<SettingId> CloneSettingId() const override { return std::make_unique<CapabilityId>(*this); }

  FeatureId GetFeatureId() const { return FeatureId(m_eFeature); }
  DataModelIds::CapabilityTypeEnum GetCapabilityTypeEnum() const { return m_eType; }
  /// The type's text in capability names ("values", "range", ...); "UNKNOWN!" for the others.
  CXString GetCapabilityTypeString() const;
  DataModelIds::SpecScopeEnum GetSpecScopeEnum() const;
  CXString GetCapTypeDebugDisplayString() const { return GetCapTypeDebugDisplayString(m_eType); }
  static CXString GetCapTypeDebugDisplayString(DataModelIds::CapabilityTypeEnum type);
  static CXString GetCapabilityTypeString(DataModelIds::CapabilityTypeEnum type);

  /// The types the dictionary holds for the feature, in its feature index's order.
  static std::vector<DataModelIds::CapabilityTypeEnum> GetCapabilityTypes(DataModelIds::tagFeatureEnum feature);
  /// The same types, in room in place for a feature's usual few: no block on the heap.
  using CapabilityTypeList = InlineVector<DataModelIds::CapabilityTypeEnum, 8>;
  static void GetCapabilityTypes(DataModelIds::tagFeatureEnum feature, CapabilityTypeList& types);
  static bool DoesCapabilityIdExist(FeatureId const& feature, DataModelIds::CapabilityTypeEnum type);
  static bool DoesCapabilityIdExist(CXString const& name);
  /// A constant identifier kept in the calling thread's storage.
  static CapabilityId const& GetConstantCapabilityId(DataModelIds::tagFeatureEnum feature,
                                                     DataModelIds::CapabilityTypeEnum type);
  /// Drops the cached dictionary entry: the next query reads the thread's dictionary again.
  void ForgetDictionaryEntry() const { m_pEntry = nullptr; }
  /// Lets the capability dictionary create the capabilities a feature made at run time needs.
  static void EnsureCapabilityIdsExistForFeature(FeatureId const& feature);

  /// The type a text names (exact, case-sensitive); CAPTYPE_SUPPORTED_FEATURES for any other.
  static DataModelIds::CapabilityTypeEnum GetCapabilityTypeFromString(CXString const& text);

 private:
  static CapabilityDictionary& GetCapabilityDictionaryInstance();
  CapabilityDictionaryEntry const& GetCapabilityDictionaryEntry() const;

  mutable CapabilityDictionaryEntry const* m_pEntry = nullptr;
  DataModelIds::tagFeatureEnum m_eFeature;
  DataModelIds::CapabilityTypeEnum m_eType;
};
