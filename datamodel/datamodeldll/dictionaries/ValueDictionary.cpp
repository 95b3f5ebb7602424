// ValueDictionary: construction from the generated tables, lookups, the indexes built on first
// use, and the in-place changes of a value.
#include "ValueDictionary.h"

#include <utility>

#include "DictionaryExceptions.h"
#include "ExceptionClasses.h"
#include "TalmoThrow.h"

ValueDictionary::ValueDictionary() : ValueDictionary(ValueDictionaryTables::Generated()) {}

ValueDictionary::ValueDictionary(ValueDictionaryTables const& tables) : m_pTables(&tables) {
  m_pValueEnumIndex = static_cast<ValueEnumIndex*>(&m_oDictionary.AddIndex(std::make_unique<ValueEnumIndex>()));
  AddSomeEntries();
  AddStockEntries();
  AddInputTrayEntries();
  AddMoreStatusEntries();
  AddMSEntries();
  AddColorEntries();
  AddFinishingEntries();
  AddLANFaxEntries();
  AddMoreEntries();
  AddMoreEntries2();
  m_pTables = nullptr;
}

ValueDictionary::~ValueDictionary() = default;

bool ValueDictionary::Exists(DataModelIds::tagFeatureEnum feature, CXString const& name) const {
  ValueNameIndex& index = GetValueNameIndex();
  return index.Exists(index.MakeKeyValue(feature, name));
}

bool ValueDictionary::AnyExist(DataModelIds::tagFeatureEnum feature) const {
  return GetValueFeatureEnumIndex().AnyExist(feature);
}

unsigned int ValueDictionary::NumberOfEntries(DataModelIds::tagFeatureEnum feature) const {
  return GetValueFeatureEnumIndex().NumberOfEntries(feature);
}

ValueDictionaryEntry const& ValueDictionary::GetValueEntryRef(DataModelIds::tagFeatureEnum feature,
                                                              CXString const& name) const {
  ValueNameIndex& index = GetValueNameIndex();
  return index.GetEntryRef(index.MakeKeyValue(feature, name));
}

std::vector<ValueDictionaryEntry const*> ValueDictionary::GetValueEntryRefs(
    DataModelIds::tagFeatureEnum const& feature) const {
  return GetValueFeatureEnumIndex().GetEntryRefs(feature, true);
}

void ValueDictionary::AddNewEntry(std::unique_ptr<ValueDictionaryEntry> entry) {
  if (!HasRoomForRunTimeValue())
    TLM_THROW_EXCEPTION(ExceptionIndexOutOfBounds, u"ValueDictionary::AddNewEntry", u"%u values made at run time",
                        kMaxRunTimeValues);
  m_oDictionary.AddEntry(std::move(entry));
  ++m_uiRunTimeValues;
}

ValueDictionaryEntry const& ValueDictionary::ChangeNonKeyValuesInEntry(ValueDictionaryEntry const& current,
                                                                       ValueDictionaryEntry& replacement) {
  return m_oDictionary.ChangeNonKeyValuesInEntry(current, replacement);
}

ValueDictionaryEntry const& ValueDictionary::ReplaceEntryAndReIndex(ValueDictionaryEntry const& current,
                                                                    ValueDictionaryEntry& replacement) {
  return m_oDictionary.ReplaceEntryAndReIndex(current, replacement);
}

ValueDictionaryEntry const& ValueDictionary::ReplaceEntryAndIndexForNewAssociatedFeature(
    ValueDictionaryEntry const& current, ValueDictionaryEntry& replacement, FeatureId const& feature) {
  // The stored entry must exist, and the feature must not own the keyword yet, before anything
  // changes: a refused key would otherwise leave the entry owned by a feature it is not found under.
  ValueDictionaryEntry* stored = m_pValueEnumIndex->GetActualIndexEntry(current);
  CXString nameKey;
  if (m_pValueNameIndex) {
    nameKey = m_pValueNameIndex->MakeKeyValue(feature.GetFeatureEnum(), stored->GetValueName());
    if (m_pValueNameIndex->Exists(nameKey))
      DictionaryExceptions::ThrowDuplicateDictionaryIndexEntry(
          DictionaryExceptions::kUniqueIndexSource, 292,
          DictionaryExceptions::MemberName(u"DictionaryIndexWithUnique",
                                           {DictionaryExceptions::ArgumentOf<CXString>(),
                                            DictionaryExceptions::ArgumentOf<ValueDictionaryEntry>(),
                                            DictionaryExceptions::ArgumentOf<CXStringHashTraits>()},
                                           u"AddIndexEntry"));
  }
  ValueDictionaryEntry previous(*stored);
  ValueDictionaryEntry const& result = m_oDictionary.ChangeNonKeyValuesInEntry(current, replacement);
  try {
    if (m_pValueNameIndex) m_pValueNameIndex->AddIndexEntry(stored, nameKey);
    if (m_pValueFeatureEnumIndex)
      m_pValueFeatureEnumIndex->AddIndexEntry(stored,
                                              m_pValueFeatureEnumIndex->GetKeyFromEntryForFeature(*stored, feature));
  } catch (...) {
    // Out of memory: the entry keeps its old owners and keys.
    if (m_pValueNameIndex) m_pValueNameIndex->ForgetIndexEntry(nameKey, stored);
    *stored = previous;
    throw;
  }
  return result;
}

ValueNameIndex& ValueDictionary::GetValueNameIndex() const {
  if (!m_pValueNameIndex)
    m_pValueNameIndex = static_cast<ValueNameIndex*>(&m_oDictionary.AddIndex(std::make_unique<ValueNameIndex>()));
  return *m_pValueNameIndex;
}

ValueFeatureEnumIndex& ValueDictionary::GetValueFeatureEnumIndex() const {
  if (!m_pValueFeatureEnumIndex)
    m_pValueFeatureEnumIndex =
        static_cast<ValueFeatureEnumIndex*>(&m_oDictionary.AddIndex(std::make_unique<ValueFeatureEnumIndex>()));
  return *m_pValueFeatureEnumIndex;
}

void ValueDictionary::AddTable(ValueTable const& table) {
  for (std::size_t i = 0; i < table.count; ++i) {
    ValueTableRow const& row = table.rows[i];
    FeatureIdList features;
    for (std::size_t n = 0; n < row.featureCount; ++n)
      features.AddFeature(static_cast<DataModelIds::tagFeatureEnum>(row.features[n]));
    m_oDictionary.AddEntry(std::make_unique<ValueDictionaryEntry>(static_cast<DataModelIds::tagValueEnum>(row.value),
                                                                  std::move(features), row.syntax, CXString(row.name)));
  }
}

void ValueDictionary::AddSomeEntries() { AddTable(m_pTables->some); }
void ValueDictionary::AddStockEntries() { AddTable(m_pTables->stock); }
void ValueDictionary::AddInputTrayEntries() { AddTable(m_pTables->inputTray); }
void ValueDictionary::AddMoreStatusEntries() { AddTable(m_pTables->moreStatus); }
void ValueDictionary::AddMSEntries() { AddTable(m_pTables->ms); }
void ValueDictionary::AddColorEntries() { AddTable(m_pTables->color); }
void ValueDictionary::AddFinishingEntries() { AddTable(m_pTables->finishing); }
void ValueDictionary::AddLANFaxEntries() { AddTable(m_pTables->lanFax); }
void ValueDictionary::AddMoreEntries() { AddTable(m_pTables->more); }
void ValueDictionary::AddMoreEntries2() { AddTable(m_pTables->more2); }
