// ValueDictionary: every keyword value of the data model, found by value enum, by feature and
// keyword, and among the values of a feature. One per thread, kept in the thread's storage.
#pragma once

#include <memory>
#include <vector>

#include "DataModelIds.h"
#include "Dictionary.h"
#include "ValueDictionaryEntry.h"
#include "ValueDictionaryIndexes.h"
#include "ValueDictionaryTables.h"

/// The values of the generated tables and those made at run time on this thread. Lookups take
/// no lock; the keyword and feature indexes are built on first use.
class ValueDictionary {
 public:
  /// Fills the dictionary from the generated tables.
  ValueDictionary();
  /// Fills it from other tables of the same form (tests build small dictionaries this way).
  explicit ValueDictionary(ValueDictionaryTables const& tables);
  virtual ~ValueDictionary();
  ValueDictionary(ValueDictionary const&) = delete;
  ValueDictionary& operator=(ValueDictionary const&) = delete;

  /// Diagnostics; writes nothing.
  virtual void Dump() const {}

  /// Inline: the lookup by number is the hot path of every identifier.
  bool Exists(DataModelIds::tagValueEnum value) const { return m_pValueEnumIndex->Exists(value); }
  /// Whether the feature owns a value of this keyword (exact text).
  bool Exists(DataModelIds::tagFeatureEnum feature, CXString const& name) const;
  bool AnyExist(DataModelIds::tagFeatureEnum feature) const;
  unsigned int NumberOfEntries(DataModelIds::tagFeatureEnum feature) const;
  /// ExceptionUnknownKeyRequest when no value has the key.
  ValueDictionaryEntry const& GetValueEntryRef(DataModelIds::tagValueEnum value) const {
    return m_pValueEnumIndex->GetEntryRef(value);
  }
  ValueDictionaryEntry const& GetValueEntryRef(DataModelIds::tagFeatureEnum feature, CXString const& name) const;
  /// Every value the feature owns; ExceptionUnknownKeyRequest when it owns none.
  std::vector<ValueDictionaryEntry const*> GetValueEntryRefs(DataModelIds::tagFeatureEnum const& feature) const;

  /// Values made at run time one thread's dictionary holds at most: outside data names values
  /// by keyword, and a long-lived thread must not grow its dictionary without end.
  static constexpr unsigned kMaxRunTimeValues = 4096;
  /// Stores a value made at run time in every index; a key already held raises
  /// ExceptionDuplicateDictionaryIndexEntry and one past kMaxRunTimeValues
  /// ExceptionIndexOutOfBounds, and nothing is stored.
  void AddNewEntry(std::unique_ptr<ValueDictionaryEntry> entry);
  unsigned GetNumberOfRunTimeValues() const { return m_uiRunTimeValues; }
  bool HasRoomForRunTimeValue() const { return m_uiRunTimeValues < kMaxRunTimeValues; }
  /// Gives the stored entry `current` names the values of `replacement`, which keeps its keys.
  ValueDictionaryEntry const& ChangeNonKeyValuesInEntry(ValueDictionaryEntry const& current,
                                                        ValueDictionaryEntry& replacement);
  /// Gives the stored entry the content and the keys of `replacement`; on a refused key nothing changes.
  ValueDictionaryEntry const& ReplaceEntryAndReIndex(ValueDictionaryEntry const& current,
                                                     ValueDictionaryEntry& replacement);
  /// Gives the stored entry the content of `replacement` (its owners plus `feature`) and indexes
  /// it under `feature`. When the feature already owns a value of the same keyword,
  /// ExceptionDuplicateDictionaryIndexEntry is raised and nothing changes.
  ValueDictionaryEntry const& ReplaceEntryAndIndexForNewAssociatedFeature(ValueDictionaryEntry const& current,
                                                                          ValueDictionaryEntry& replacement,
                                                                          FeatureId const& feature);

  DWORD GetThreadIdAtCreation() const { return m_oDictionary.GetThreadIdAtCreation(); }
  UtcTime const& GetUtcTimeAtCreation() const { return m_oDictionary.GetUtcTimeAtCreation(); }
  /// How many indexes exist so far (diagnostics: the lazy ones appear on first use).
  std::size_t GetNumberOfIndexes() const { return m_oDictionary.GetNumberOfIndexes(); }

 protected:
  void AddSomeEntries();
  void AddStockEntries();
  void AddInputTrayEntries();
  void AddMoreStatusEntries();
  void AddMSEntries();
  void AddColorEntries();
  void AddFinishingEntries();
  void AddLANFaxEntries();
  void AddMoreEntries();
  void AddMoreEntries2();

 private:
  ValueNameIndex& GetValueNameIndex() const;
  ValueFeatureEnumIndex& GetValueFeatureEnumIndex() const;
  void AddTable(ValueTable const& table);

  mutable Dictionary<ValueDictionaryEntry> m_oDictionary;
  ValueEnumIndex* m_pValueEnumIndex = nullptr;
  mutable ValueNameIndex* m_pValueNameIndex = nullptr;
  mutable ValueFeatureEnumIndex* m_pValueFeatureEnumIndex = nullptr;
  ValueDictionaryTables const* m_pTables = nullptr;  // only while the constructor runs
  unsigned m_uiRunTimeValues = 0;
};
