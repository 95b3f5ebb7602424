// ValueDictionaryEntry: construction, copying and equality of a value row.
#include "ValueDictionaryEntry.h"

#include <utility>

ValueDictionaryEntry::ValueDictionaryEntry(DataModelIds::tagValueEnum value, FeatureIdList const& features,
                                           AttributeValue::AttributeValueEnum syntax, CXString const& name)
    : m_eValue(value), m_oFeatures(features), m_eSyntax(syntax), m_sName(name), m_sDisplayString(name) {}

ValueDictionaryEntry::ValueDictionaryEntry(DataModelIds::tagValueEnum value, FeatureIdList&& features,
                                           AttributeValue::AttributeValueEnum syntax, CXString const& name)
    : m_eValue(value), m_oFeatures(std::move(features)), m_eSyntax(syntax), m_sName(name), m_sDisplayString(name) {}

ValueDictionaryEntry& ValueDictionaryEntry::operator=(ValueDictionaryEntry const& other) {
  if (this == &other) return *this;
  // The list is copied first, so that a failure to copy leaves this entry as it was.
  FeatureIdList features(other.m_oFeatures);
  std::swap(m_oFeatures, features);
  m_eValue = other.m_eValue;
  m_eSyntax = other.m_eSyntax;
  m_sName = other.m_sName;
  m_sDisplayString = other.m_sDisplayString;
  return *this;
}

bool ValueDictionaryEntry::operator==(ValueDictionaryEntry const& other) const {
  return m_eValue == other.m_eValue && m_oFeatures == other.m_oFeatures && m_eSyntax == other.m_eSyntax &&
         m_sName == other.m_sName && m_sDisplayString == other.m_sDisplayString;
}
