// CapabilityDictionary: every capability of the data model, found by feature and capability type,
// by name and by feature, and the naming rules that give a feature made at run time the
// capabilities its syntax calls for. One per thread, kept in the thread's storage.
#pragma once

#include <memory>
#include <set>
#include <vector>

#include "CapabilityDictionaryEntry.h"
#include "CapabilityDictionaryIndexes.h"
#include "CapabilityDictionaryTables.h"
#include "CapabilityId.h"
#include "DataModelIds.h"
#include "Dictionary.h"

/// The capabilities of the generated tables and those created on this thread. Lookups take no
/// lock; the name and feature indexes are built on first use.
class CapabilityDictionary {
 public:
  /// Fills the dictionary from the generated tables.
  CapabilityDictionary();
  /// Fills it from other tables of the same form (tests build small dictionaries this way).
  explicit CapabilityDictionary(CapabilityDictionaryTables const& tables);
  virtual ~CapabilityDictionary();
  CapabilityDictionary(CapabilityDictionary const&) = delete;
  CapabilityDictionary& operator=(CapabilityDictionary const&) = delete;

  /// Diagnostics; writes nothing.
  virtual void Dump() const {}

  bool Exists(DataModelIds::tagFeatureEnum const& feature, DataModelIds::CapabilityTypeEnum const& type) const;
  bool Exists(CXString const& name) const;
  bool AnyExist(DataModelIds::tagFeatureEnum const& feature) const;
  unsigned int NumberOfEntries(DataModelIds::tagFeatureEnum const& feature) const;
  /// ExceptionUnknownKeyRequest when no row has the key.
  CapabilityDictionaryEntry const& GetCapabilityEntryRef(DataModelIds::tagFeatureEnum const& feature,
                                                         DataModelIds::CapabilityTypeEnum const& type) const;
  CapabilityDictionaryEntry const& GetCapabilityEntryRef(CXString const& name) const;
  /// Every row of the feature; ExceptionUnknownKeyRequest when it has none.
  std::vector<CapabilityDictionaryEntry const*> GetCapabilityEntryRefs(
      DataModelIds::tagFeatureEnum const& feature) const;
  /// Appends the capability type of each row of the feature to `types`, in the order
  /// GetCapabilityEntryRefs gives the rows; nothing for a feature without rows.
  template <class Types>
  void AppendCapabilityTypes(DataModelIds::tagFeatureEnum feature, Types& types) const {
    GetCapabilityEnumIndex().VisitEntries(
        feature, [&types](CapabilityDictionaryEntry const& entry) { types.push_back(entry.GetCapabilityTypeEnum()); });
  }
  /// Stores a row in every index; a pair or name already held raises
  /// ExceptionDuplicateDictionaryIndexEntry and stores nothing.
  void AddNewEntry(std::unique_ptr<CapabilityDictionaryEntry> entry);

  /// Decides from the feature's syntax, CPSS syntax and name which capabilities it needs; with
  /// `create`, adds those missing, else appends a suggested table row for each to `suggestions`.
  /// The first three lists are not used.
  void AnalyzeFeatureAndValidateSuggestOrCreateCapability(FeatureId const& feature, bool create,
                                                          std::vector<CXString>& first, std::vector<CXString>& second,
                                                          std::vector<CXString>& third,
                                                          std::vector<CXString>& suggestions);

  DWORD GetThreadIdAtCreation() const { return m_oDictionary.GetThreadIdAtCreation(); }
  UtcTime const& GetUtcTimeAtCreation() const { return m_oDictionary.GetUtcTimeAtCreation(); }
  /// How many indexes exist so far (diagnostics: the lazy ones appear on first use).
  std::size_t GetNumberOfIndexes() const { return m_oDictionary.GetNumberOfIndexes(); }

 private:
  CapabilityNameIndex& GetCapabilityNameIndex() const;
  CapabilityEnumIndex const& GetCapabilityEnumIndex() const;
  void AddTable(CapabilityTable const& table);
  static void AddSet(std::set<CapabilityId>& set, CapabilityIdSet const& rows);
  void AdditionalEntries1();
  void AdditionalEntries2();
  void AdditionalEntries3();
  void AdditionalEntries4();
  void AdditionalEntries5();
  void AdditionalEntries6();

  void ValidateSuggestOrCreateCapability(FeatureId const& feature, DataModelIds::CapabilityTypeEnum type,
                                         AttributeValue::AttributeValueEnum valueType, CpssSyntax const& syntax,
                                         bool supportedEnding, DataModelIds::SpecScopeEnum const& scope, bool create,
                                         std::vector<CXString>& suggestions);
  // Reports of the analysis that this system does not make.
  void Analyze() {}
  void DisplayAllMissingCapabilityDictionaryEntries(std::vector<CXString>&) const {}
  void ReportOneFeatureSyntaxMismatch(FeatureId const&, AttributeValue::AttributeValueEnum, CpssSyntax const&,
                                      std::vector<CXString>&) const {}
  void ReportOneMissingContextFeature(FeatureId const&, CXString const&, std::vector<CXString>&,
                                      std::vector<CXString>&) const {}

  mutable Dictionary<CapabilityDictionaryEntry> m_oDictionary;
  CapabilityEnumAndTypeIndex* m_pCapabilityEnumAndTypeIndex = nullptr;
  mutable CapabilityNameIndex* m_pCapabilityNameIndex = nullptr;
  mutable CapabilityEnumIndex* m_pCapabilityEnumIndex = nullptr;
  std::set<CapabilityId> m_oScopeExceptionCapabilityIds;
  std::set<CapabilityId> m_oRangeNameCapabilityIds;
  std::set<CapabilityId> m_oPossibleNameCapabilityIds;
  CapabilityDictionaryTables const* m_pTables = nullptr;  // only while the constructor runs
};
