// CapabilityDictionaryEntry: one capability of the data model: its nested id (ending in its
// capability id), its entry name, value type, CPSS syntax and scope.
#pragma once

#include "AttributeValue.h"
#include "CXString.h"
#include "CpssSyntax.h"
#include "DataModelIds.h"
#include "NestedAttributeId.h"

/// A plain row, owned by the capability dictionary once stored. A plain row's nested id is the
/// capability id alone and its entry name the capability name; a list row's nested id is item 0
/// of a list whose level is the capability id under the capability name.
class CapabilityDictionaryEntry {
 public:
  CapabilityDictionaryEntry(NestedAttributeId const& nestedId, CXString const& name,
                            AttributeValue::AttributeValueEnum syntax, CpssSyntax const& cpssSyntax,
                            DataModelIds::SpecScopeEnum scope);
  /// The same, taking the nested id over (building the dictionary from its tables).
  CapabilityDictionaryEntry(NestedAttributeId&& nestedId, CXString const& name,
                            AttributeValue::AttributeValueEnum syntax, CpssSyntax const& cpssSyntax,
                            DataModelIds::SpecScopeEnum scope);
  CapabilityDictionaryEntry(CapabilityDictionaryEntry const& other) = default;
  CapabilityDictionaryEntry& operator=(CapabilityDictionaryEntry const& other);
  ~CapabilityDictionaryEntry() = default;

  /// All five fields equal.
  bool operator==(CapabilityDictionaryEntry const& other) const;

  NestedAttributeId const& GetNestedAttributeId() const { return m_oNestedId; }
  /// The feature and type of the nested id's setting id.
  DataModelIds::tagFeatureEnum GetFeatureEnum() const;
  DataModelIds::CapabilityTypeEnum GetCapabilityTypeEnum() const;
  /// The nested id's level name when there is one, else the entry name.
  CXString const& GetUniqueName() const;
  CXString const& GetEntryName() const { return m_sName; }
  AttributeValue::AttributeValueEnum GetSyntax() const { return m_eSyntax; }
  CpssSyntax GetCpssSyntax() const { return CpssSyntax(m_eCpssSyntax); }
  DataModelIds::SpecScopeEnum GetSpecScopeEnum() const { return m_eScope; }

 private:
  NestedAttributeId m_oNestedId;
  CXString m_sName;
  AttributeValue::AttributeValueEnum m_eSyntax;
  CpssSyntax::CpssSyntaxEnum m_eCpssSyntax;
  DataModelIds::SpecScopeEnum m_eScope;
};
