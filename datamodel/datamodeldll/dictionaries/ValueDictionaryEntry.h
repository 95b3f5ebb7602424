// ValueDictionaryEntry: one keyword value of the data model: its value enum, the features that
// own it, its syntax, keyword and display string.
#pragma once

#include "AttributeValue.h"
#include "CXString.h"
#include "DataModelIds.h"
#include "FeatureIdList.h"

/// A plain record, owned by the value dictionary once stored. Its keyword is unique within each
/// owning feature; its owning features hold at least one feature.
class ValueDictionaryEntry {
 public:
  /// The display string starts as the keyword.
  ValueDictionaryEntry(DataModelIds::tagValueEnum value, FeatureIdList const& features,
                       AttributeValue::AttributeValueEnum syntax, CXString const& name);
  /// The same, taking the list over (building the dictionary from its tables).
  ValueDictionaryEntry(DataModelIds::tagValueEnum value, FeatureIdList&& features,
                       AttributeValue::AttributeValueEnum syntax, CXString const& name);
  ValueDictionaryEntry(ValueDictionaryEntry const& other) = default;
  ValueDictionaryEntry& operator=(ValueDictionaryEntry const& other);
  ~ValueDictionaryEntry() = default;

  /// All five fields equal.
  bool operator==(ValueDictionaryEntry const& other) const;

  DataModelIds::tagValueEnum GetValueEnum() const { return m_eValue; }
  FeatureIdList const& GetAssociatedFeatures() const { return m_oFeatures; }
  AttributeValue::AttributeValueEnum GetSyntax() const { return m_eSyntax; }
  CXString const& GetValueName() const { return m_sName; }
  CXString const& GetDisplayString() const { return m_sDisplayString; }

  /// For the changed copies callers hand back to the dictionary.
  void AddAssociatedFeature(FeatureId const& feature) { m_oFeatures.AddFeature(feature); }
  void SetDisplayString(CXString const& text) { m_sDisplayString = text; }

 private:
  DataModelIds::tagValueEnum m_eValue;
  FeatureIdList m_oFeatures;
  AttributeValue::AttributeValueEnum m_eSyntax;
  CXString m_sName;
  CXString m_sDisplayString;
};
