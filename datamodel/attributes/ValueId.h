// ValueId: names one keyword value by its value enum; its keyword, display text, syntax and
// features come from the calling thread's value dictionary. Values can be made at run time.
#pragma once

#include <memory>
#include <vector>

#include "FeatureId.h"

class ValueDictionary;
class ValueDictionaryEntry;

/// A value identifier; enum 5001 is the wildcard (no value).
class ValueId : public AttributeId {
 public:
  static constexpr LONG kWildcardValue = 5001;
  /// The first number of values made at run time.
  static constexpr LONG kFirstDynamicValue = 10210;

  /// The wildcard value.
  ValueId() : ValueId(static_cast<DataModelIds::tagValueEnum>(kWildcardValue)) {}
  explicit ValueId(DataModelIds::tagValueEnum value) : AttributeId(AIE_VALUEID), m_eValue(value) {}
  /// The value of `feature` with this keyword; ExceptionUnknownKeyRequest when none.
  ValueId(FeatureId const& feature, CXString const& keyword);
  ValueId(ValueId const& other) = default;
  ValueId& operator=(ValueId const& other) {
    m_eValue = other.m_eValue;
    return *this;
  }

  bool operator==(ValueId const& other) const { return m_eValue == other.m_eValue; }
  bool operator!=(ValueId const& other) const { return m_eValue != other.m_eValue; }
  bool operator<(ValueId const& other) const { return m_eValue < other.m_eValue; }

  DataModelIds::tagValueEnum GetValueEnum() const { return m_eValue; }

  // AttributeId
  bool IsDynamicallyGeneratedAttributeId() const override { return m_eValue >= kFirstDynamicValue; }
  bool IsWildcard() const override { return m_eValue == kWildcardValue; }
  bool ContainsWildcard() const override { return IsWildcard(); }
  std::uint32_t GetValueForChecksum() const override { return static_cast<std::uint32_t>(m_eValue); }
  /// The keyword; the empty text for the wildcard.
  CXString GetAsCpssString() const override;
  std::unique_ptr<AttributeId> Clone() const override { return std::make_unique<ValueId>(*this); }
  bool IsEqual(AttributeId const& other) const override;
  bool IsEqualWithWildcards(AttributeId const& other) const override;
  bool IsEqualWithWildcardsOnlyOnRight(AttributeId const& other) const override;
  bool LessThan(AttributeId const& other) const override;
  CXString GetDumpDisplayString(bool verbose) const override;
  void Dump(bool verbose) const override {}

  // What the dictionary entry records.
  CXString const& GetValueName() const;
  CXString const& GetDisplayString() const;
  AttributeValue::AttributeValueEnum GetSyntax() const;
  FeatureIdList const& GetAssociatedFeatures() const;
  ValueDictionaryEntry const& GetValueDictionaryEntry() const;

  /// Whether the feature's enum is among the associated features (no wildcard matching).
  bool IsAssociatedWithThisFeature(FeatureId const& feature) const;
  /// Whether the value is declared for every feature (feature 1 is associated).
  bool IsAssociatedWithAnyFeature() const;
  /// Replaces the display text in the thread's dictionary entry.
  void ChangeAssociatedDisplayString(CXString const& text) const;

  static bool DoesValueIdExist(FeatureId const& feature, CXString const& keyword);
  static bool DoesValueIdExist(DataModelIds::tagValueEnum value);
  /// The feature's value of this keyword; for an option feature it is created when missing.
  static ValueId GetValueIdForStringValue(FeatureId const& feature, CXString const& keyword);
  static ValueId GetValueIdForStringValue(FeatureId const& feature, CXString const& keyword,
                                          CXString const& displayText);
  /// Creates a value for the feature; `wanted` 5001 has a number generated.
  /// Whether this thread's dictionary takes another value made at run time.
  static bool CanCreateNewValue();
  static ValueId CreateNewValue(FeatureId const& feature, CXString const& keyword, DataModelIds::tagValueEnum wanted);
  static ValueId CreateNewValue(FeatureId const& feature, CXString const& keyword, CXString const& displayText,
                                DataModelIds::tagValueEnum wanted);
  /// Makes every value of either feature a value of both.
  static void ShareValuesBetweenTheseFeatures(FeatureId const& first, FeatureId const& second);

  static CXString GetCpssDisplayStringForValueList(std::vector<ValueId> const& values);
  static CXString GetVectorOfValuesDumpDisplayString(std::vector<ValueId> const& values);
  /// One shared empty text, whatever the arguments.
  static CXString const& GetValueEnumDumpString(DataModelIds::tagValueEnum value, bool verbose);

 private:
  static ValueDictionary& GetValueDictionaryInstance();
  static DataModelIds::tagValueEnum GenerateUniqueValueEnum();
  static ValueId GetValueIdForStringValueHelper(FeatureId const& feature, CXString const& keyword,
                                                CXString const* displayText);
  static ValueId CreateNewValueHelper(FeatureId const& feature, CXString const& keyword,
                                      CXString const* displayText, DataModelIds::tagValueEnum wanted);
  static void AssociateFeatureWithValues(FeatureId const& feature,
                                         std::vector<ValueDictionaryEntry const*> const& values);

  DataModelIds::tagValueEnum m_eValue;
};
