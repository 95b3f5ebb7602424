// CapabilityDictionaryEntry: construction, copying, equality and the keys a row is filed under.
#include "CapabilityDictionaryEntry.h"

#include <utility>

#include "CapabilityId.h"

CapabilityDictionaryEntry::CapabilityDictionaryEntry(NestedAttributeId const& nestedId, CXString const& name,
                                                     AttributeValue::AttributeValueEnum syntax,
                                                     CpssSyntax const& cpssSyntax, DataModelIds::SpecScopeEnum scope)
    : m_oNestedId(nestedId),
      m_sName(name),
      m_eSyntax(syntax),
      m_eCpssSyntax(cpssSyntax.GetSyntaxEnum()),
      m_eScope(scope) {}

CapabilityDictionaryEntry::CapabilityDictionaryEntry(NestedAttributeId&& nestedId, CXString const& name,
                                                     AttributeValue::AttributeValueEnum syntax,
                                                     CpssSyntax const& cpssSyntax, DataModelIds::SpecScopeEnum scope)
    : m_oNestedId(std::move(nestedId)),
      m_sName(name),
      m_eSyntax(syntax),
      m_eCpssSyntax(cpssSyntax.GetSyntaxEnum()),
      m_eScope(scope) {}

CapabilityDictionaryEntry& CapabilityDictionaryEntry::operator=(CapabilityDictionaryEntry const& other) {
  if (this == &other) return *this;
  // The nested id is copied first, so that a failure to copy leaves this entry as it was.
  NestedAttributeId nestedId(other.m_oNestedId);
  m_oNestedId = std::move(nestedId);
  m_sName = other.m_sName;
  m_eSyntax = other.m_eSyntax;
  m_eCpssSyntax = other.m_eCpssSyntax;
  m_eScope = other.m_eScope;
  return *this;
}

bool CapabilityDictionaryEntry::operator==(CapabilityDictionaryEntry const& other) const {
  return m_oNestedId == other.m_oNestedId && m_sName == other.m_sName && m_eSyntax == other.m_eSyntax &&
         m_eCpssSyntax == other.m_eCpssSyntax && m_eScope == other.m_eScope;
}

DataModelIds::tagFeatureEnum CapabilityDictionaryEntry::GetFeatureEnum() const {
  return m_oNestedId.GetSettingId().GetFeatureEnum();
}

DataModelIds::CapabilityTypeEnum CapabilityDictionaryEntry::GetCapabilityTypeEnum() const {
  auto const* id = dynamic_cast<CapabilityId const*>(&m_oNestedId.GetSettingId());
  return id ? id->GetCapabilityTypeEnum() : DataModelIds::CAPTYPE_ANY;
}

CXString const& CapabilityDictionaryEntry::GetUniqueName() const {
  CXString const& level = m_oNestedId.GetSettingName();
  return level.IsEmpty() ? m_sName : level;
}
