// ValueId: comparisons, texts, and the lookups, creation and sharing of values in the calling
// thread's value dictionary.
#include "ValueId.h"

#include <atomic>

#include "CoreDllPerThreadStorage.h"
#include "ExceptionClasses.h"
#include "FeatureIdList.h"
#include "TalmoThrow.h"
#include "TalmoUtilities.h"
#include "ValueDictionary.h"
#include "ValueDictionaryEntry.h"

namespace {

/// The next number of values made at run time; shared by all threads, never reused.
std::atomic<LONG> m_sveNextAvailableValueEnum{ValueId::kFirstDynamicValue};

bool IsValue(AttributeId const& id) { return id.GetAttributeIdType() == AttributeId::AIE_VALUEID; }

}  // namespace

ValueId::ValueId(FeatureId const& feature, CXString const& keyword)
    : AttributeId(AIE_VALUEID),
      m_eValue(GetValueDictionaryInstance().GetValueEntryRef(feature.GetFeatureEnum(), keyword).GetValueEnum()) {}

// ---- Comparisons ----------------------------------------------------------------------------

bool ValueId::IsEqual(AttributeId const& other) const {
  return IsValue(other) && static_cast<ValueId const&>(other).m_eValue == m_eValue;
}

bool ValueId::IsEqualWithWildcards(AttributeId const& other) const {
  if (!IsValue(other)) return false;
  const LONG theirs = static_cast<ValueId const&>(other).m_eValue;
  return theirs == m_eValue || theirs == kWildcardValue || m_eValue == kWildcardValue;
}

bool ValueId::IsEqualWithWildcardsOnlyOnRight(AttributeId const& other) const {
  if (!IsValue(other)) return false;
  const LONG theirs = static_cast<ValueId const&>(other).m_eValue;
  return theirs == m_eValue || theirs == kWildcardValue;
}

bool ValueId::LessThan(AttributeId const& other) const {
  if (!IsValue(other)) return AIE_VALUEID < other.GetAttributeIdType();
  return m_eValue < static_cast<ValueId const&>(other).m_eValue;
}

CXString ValueId::GetAsCpssString() const { return IsWildcard() ? CXString() : GetValueName(); }

CXString ValueId::GetDumpDisplayString(bool verbose) const {
  if (m_eValue < kFirstDynamicValue) {
    if (!verbose) return TalmoUtilities::SafeFormatString(u"%ld (0x%lx)", m_eValue, m_eValue);
    return TalmoUtilities::SafeFormatString(u"'%s' %ld (0x%lx)", static_cast<LPCWSTR>(GetValueName()), m_eValue,
                                            m_eValue);
  }
  // The first dynamic number is asked for before any value has it.
  CXString keyword = m_eValue == kFirstDynamicValue && !DoesValueIdExist(m_eValue) ? CXString(u"<first dynamic enum>")
                                                                                  : GetValueName();
  if (!verbose) return TalmoUtilities::SafeFormatString(u"%s %ld (0x%lx)", static_cast<LPCWSTR>(keyword), m_eValue, m_eValue);
  return TalmoUtilities::SafeFormatString(u"'%s' %s %ld (0x%lx)", static_cast<LPCWSTR>(keyword),
                                          static_cast<LPCWSTR>(keyword), m_eValue, m_eValue);
}

// ---- The dictionary entry -------------------------------------------------------------------

ValueDictionary& ValueId::GetValueDictionaryInstance() {
  CoreDllPerThreadStorage& storage = CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObject();
  if (!storage.GetValueDictionary()) storage.SetValueDictionary(std::make_unique<ValueDictionary>());
  return *storage.GetValueDictionary();
}

ValueDictionaryEntry const& ValueId::GetValueDictionaryEntry() const {
  return GetValueDictionaryInstance().GetValueEntryRef(m_eValue);
}

CXString const& ValueId::GetValueName() const { return GetValueDictionaryEntry().GetValueName(); }

CXString const& ValueId::GetDisplayString() const { return GetValueDictionaryEntry().GetDisplayString(); }

AttributeValue::AttributeValueEnum ValueId::GetSyntax() const {
  return GetValueDictionaryEntry().GetSyntax();
}

FeatureIdList const& ValueId::GetAssociatedFeatures() const { return GetValueDictionaryEntry().GetAssociatedFeatures(); }

bool ValueId::IsAssociatedWithThisFeature(FeatureId const& feature) const {
  return GetAssociatedFeatures().IsFeatureInList(feature);
}

bool ValueId::IsAssociatedWithAnyFeature() const {
  return GetAssociatedFeatures().IsFeatureInList(FeatureId());
}

void ValueId::ChangeAssociatedDisplayString(CXString const& text) const {
  ValueDictionaryEntry const& stored = GetValueDictionaryEntry();
  ValueDictionaryEntry changed(stored);
  changed.SetDisplayString(text);
  GetValueDictionaryInstance().ChangeNonKeyValuesInEntry(stored, changed);
}

// ---- Static services ------------------------------------------------------------------------

bool ValueId::DoesValueIdExist(FeatureId const& feature, CXString const& keyword) {
  return GetValueDictionaryInstance().Exists(feature.GetFeatureEnum(), keyword);
}

bool ValueId::DoesValueIdExist(DataModelIds::tagValueEnum value) { return GetValueDictionaryInstance().Exists(value); }

ValueId ValueId::GetValueIdForStringValue(FeatureId const& feature, CXString const& keyword) {
  return GetValueIdForStringValueHelper(feature, keyword, nullptr);
}

ValueId ValueId::GetValueIdForStringValue(FeatureId const& feature, CXString const& keyword,
                                          CXString const& displayText) {
  return GetValueIdForStringValueHelper(feature, keyword, &displayText);
}

ValueId ValueId::GetValueIdForStringValueHelper(FeatureId const& feature, CXString const& keyword,
                                                CXString const* displayText) {
  if (DoesValueIdExist(feature, keyword)) {
    ValueId existing(feature, keyword);
    if (displayText) existing.ChangeAssociatedDisplayString(*displayText);
    return existing;
  }
  if (feature.GetSyntax() == AttributeValue::AVTE_OPTION) {
    return CreateNewValueHelper(feature, keyword, displayText, static_cast<DataModelIds::tagValueEnum>(kWildcardValue));
  }
  // Values cannot be made up for features of other syntaxes: the lookup fails as it must.
  return ValueId(feature, keyword);
}

bool ValueId::CanCreateNewValue() { return GetValueDictionaryInstance().HasRoomForRunTimeValue(); }

ValueId ValueId::CreateNewValue(FeatureId const& feature, CXString const& keyword, DataModelIds::tagValueEnum wanted) {
  return CreateNewValueHelper(feature, keyword, nullptr, wanted);
}

ValueId ValueId::CreateNewValue(FeatureId const& feature, CXString const& keyword, CXString const& displayText,
                                DataModelIds::tagValueEnum wanted) {
  return CreateNewValueHelper(feature, keyword, &displayText, wanted);
}

DataModelIds::tagValueEnum ValueId::GenerateUniqueValueEnum() {
  return static_cast<DataModelIds::tagValueEnum>(m_sveNextAvailableValueEnum.fetch_add(1));
}

ValueId ValueId::CreateNewValueHelper(FeatureId const& feature, CXString const& keyword, CXString const* displayText,
                                      DataModelIds::tagValueEnum wanted) {
  if (DoesValueIdExist(feature, keyword)) {
    TLM_THROW_EXCEPTION(ExceptionDuplicateDictionaryIndexEntry, u"ValueId::CreateNewValueHelper", u"");
  }
  DataModelIds::tagValueEnum value = wanted;
  if (wanted == kWildcardValue) {
    value = GenerateUniqueValueEnum();
  } else if (DoesValueIdExist(wanted)) {
    TLM_THROW_EXCEPTION(ExceptionDuplicateDictionaryIndexEntry, u"ValueId::CreateNewValueHelper", u"");
  }
  FeatureIdList associated(feature.GetFeaturesWithSameValues());
  associated.AddFeature(feature);
  auto entry = std::make_unique<ValueDictionaryEntry>(value, associated, feature.GetSyntax(), keyword);
  if (displayText) entry->SetDisplayString(*displayText);
  GetValueDictionaryInstance().AddNewEntry(std::move(entry));
  return ValueId(value);
}

void ValueId::ShareValuesBetweenTheseFeatures(FeatureId const& first, FeatureId const& second) {
  ValueDictionary& dictionary = GetValueDictionaryInstance();
  // Both collections are taken before anything changes.
  auto valuesOf = [&](FeatureId const& feature) {
    return dictionary.AnyExist(feature.GetFeatureEnum()) ? dictionary.GetValueEntryRefs(feature.GetFeatureEnum())
                                                         : std::vector<ValueDictionaryEntry const*>();
  };
  std::vector<ValueDictionaryEntry const*> firstValues = valuesOf(first);
  std::vector<ValueDictionaryEntry const*> secondValues = valuesOf(second);
  AssociateFeatureWithValues(first, secondValues);
  AssociateFeatureWithValues(second, firstValues);
}

void ValueId::AssociateFeatureWithValues(FeatureId const& feature,
                                         std::vector<ValueDictionaryEntry const*> const& values) {
  ValueDictionary& dictionary = GetValueDictionaryInstance();
  for (ValueDictionaryEntry const* entry : values) {
    if (entry->GetAssociatedFeatures().IsFeatureInList(feature)) continue;
    ValueDictionaryEntry changed(*entry);
    changed.AddAssociatedFeature(feature);
    dictionary.ReplaceEntryAndIndexForNewAssociatedFeature(*entry, changed, feature);
  }
}

CXString ValueId::GetCpssDisplayStringForValueList(std::vector<ValueId> const& values) {
  CXString text;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text += u", ";
    text += values[i].GetAsCpssString();
  }
  return text;
}

CXString ValueId::GetVectorOfValuesDumpDisplayString(std::vector<ValueId> const& values) {
  CXString text;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text += u", ";
    text += values[i].GetDumpDisplayString(false);
  }
  return text;
}

CXString const& ValueId::GetValueEnumDumpString(DataModelIds::tagValueEnum, bool) {
  static const CXString empty;
  return empty;
}
