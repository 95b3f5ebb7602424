// FeatureDictionary: every feature of the data model, found by feature enum and by name, and the
// set of deprecated feature enums. One per thread, kept in the thread's storage.
#pragma once

#include <memory>
#include <set>

#include "DataModelIds.h"
#include "Dictionary.h"
#include "FeatureDictionaryEntry.h"
#include "FeatureDictionaryIndexes.h"
#include "FeatureDictionaryTables.h"

/// The features of the generated tables, and those made at run time on this thread. Lookups
/// take no lock; the name index is built on the first lookup by name.
class FeatureDictionary {
 public:
  /// Fills the dictionary from the generated tables.
  FeatureDictionary();
  /// Fills it from other tables of the same form (tests build small dictionaries this way).
  explicit FeatureDictionary(FeatureDictionaryTables const& tables);
  virtual ~FeatureDictionary();
  FeatureDictionary(FeatureDictionary const&) = delete;
  FeatureDictionary& operator=(FeatureDictionary const&) = delete;

  /// Diagnostics; writes nothing.
  virtual void Dump() const {}

  /// Inline: the lookup by number is the hot path of every identifier.
  bool Exists(DataModelIds::tagFeatureEnum feature) const { return m_pFeatureEnumIndex->Exists(feature); }
  /// Whether a feature has this unique name or this name for defaults (exact text).
  bool Exists(CXString const& name) const;
  /// ExceptionUnknownKeyRequest when no feature has the key.
  FeatureDictionaryEntry const& GetFeatureEntryRef(DataModelIds::tagFeatureEnum feature) const {
    return m_pFeatureEnumIndex->GetEntryRef(feature);
  }
  FeatureDictionaryEntry const& GetFeatureEntryRef(CXString const& name) const;
  /// Stores a feature made at run time in every index; a key already held raises
  /// ExceptionDuplicateDictionaryIndexEntry and stores nothing.
  void AddNewEntry(std::unique_ptr<FeatureDictionaryEntry> entry);
  /// How many features made at run time the dictionary holds: the features it knows change only
  /// when this does (an entry is never taken out).
  std::size_t GetRunTimeEntryCount() const { return m_runTimeEntries; }
  /// Gives the stored entry `current` names the values of `replacement`, which keeps its keys.
  FeatureDictionaryEntry const& ChangeNonKeyValuesInEntry(FeatureDictionaryEntry const& current,
                                                          FeatureDictionaryEntry& replacement);
  bool IsDeprecatedFeature(DataModelIds::tagFeatureEnum feature) const;

  DWORD GetThreadIdAtCreation() const { return m_oDictionary.GetThreadIdAtCreation(); }
  UtcTime const& GetUtcTimeAtCreation() const { return m_oDictionary.GetUtcTimeAtCreation(); }
  /// How many indexes exist so far (diagnostics: the lazy ones appear on first use).
  std::size_t GetNumberOfIndexes() const { return m_oDictionary.GetNumberOfIndexes(); }

 private:
  FeatureNameIndex& GetFeatureNameIndex() const;
  void AddTable(FeatureTable const& table);
  void AddCoreEntries();
  void AddLanFaxEntries();
  void AddMediaEntries();
  void AddFinishingEntries();
  void AddCbrAndQnmfEntries();
  void AddMiscEntries();
  void AddContextEntries();
  void PopulateSetOfDeprecatedFeatures();

  mutable Dictionary<FeatureDictionaryEntry> m_oDictionary;
  FeatureEnumIndex* m_pFeatureEnumIndex = nullptr;
  mutable FeatureNameIndex* m_pFeatureNameIndex = nullptr;
  std::set<DataModelIds::tagFeatureEnum> m_oDeprecatedFeatures;
  std::size_t m_runTimeEntries = 0;
  FeatureDictionaryTables const* m_pTables = nullptr;  // only while the constructor runs
};
