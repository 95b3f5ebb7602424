// CapabilityDictionary: construction from the generated tables, lookups by pair, name and feature,
// and the indexes built on first use.
#include "CapabilityDictionary.h"

#include <utility>

#include "ListOfValuesItemId.h"

namespace {

// The entry name of every generated list row: the row describes one item of the list.
constexpr WCHAR kListItemName[] = u"value";

}  // namespace

CapabilityDictionary::CapabilityDictionary() : CapabilityDictionary(CapabilityDictionaryTables::Generated()) {}

CapabilityDictionary::CapabilityDictionary(CapabilityDictionaryTables const& tables) : m_pTables(&tables) {
  m_pCapabilityEnumAndTypeIndex = static_cast<CapabilityEnumAndTypeIndex*>(
      &m_oDictionary.AddIndex(std::make_unique<CapabilityEnumAndTypeIndex>()));
  AddTable(tables.first);
  AdditionalEntries1();
  AdditionalEntries2();
  AdditionalEntries3();
  AdditionalEntries4();
  AdditionalEntries5();
  AdditionalEntries6();
  AddSet(m_oScopeExceptionCapabilityIds, tables.scopeExceptions);
  AddSet(m_oRangeNameCapabilityIds, tables.rangeNames);
  AddSet(m_oPossibleNameCapabilityIds, tables.possibleNames);
  m_pTables = nullptr;
}

CapabilityDictionary::~CapabilityDictionary() {
  m_oPossibleNameCapabilityIds.clear();
  m_oRangeNameCapabilityIds.clear();
  m_oScopeExceptionCapabilityIds.clear();
}

bool CapabilityDictionary::Exists(DataModelIds::tagFeatureEnum const& feature,
                                  DataModelIds::CapabilityTypeEnum const& type) const {
  return m_pCapabilityEnumAndTypeIndex->Exists(CapabilityEnumAndTypeIndex::MakeKey(feature, type));
}

bool CapabilityDictionary::Exists(CXString const& name) const { return GetCapabilityNameIndex().Exists(name); }

bool CapabilityDictionary::AnyExist(DataModelIds::tagFeatureEnum const& feature) const {
  return GetCapabilityEnumIndex().AnyExist(feature);
}

unsigned int CapabilityDictionary::NumberOfEntries(DataModelIds::tagFeatureEnum const& feature) const {
  return GetCapabilityEnumIndex().NumberOfEntries(feature);
}

CapabilityDictionaryEntry const& CapabilityDictionary::GetCapabilityEntryRef(
    DataModelIds::tagFeatureEnum const& feature, DataModelIds::CapabilityTypeEnum const& type) const {
  return m_pCapabilityEnumAndTypeIndex->GetEntryRef(CapabilityEnumAndTypeIndex::MakeKey(feature, type));
}

CapabilityDictionaryEntry const& CapabilityDictionary::GetCapabilityEntryRef(CXString const& name) const {
  return GetCapabilityNameIndex().GetEntryRef(name);
}

std::vector<CapabilityDictionaryEntry const*> CapabilityDictionary::GetCapabilityEntryRefs(
    DataModelIds::tagFeatureEnum const& feature) const {
  return GetCapabilityEnumIndex().GetEntryRefs(feature, true);
}

void CapabilityDictionary::AddNewEntry(std::unique_ptr<CapabilityDictionaryEntry> entry) {
  m_oDictionary.AddEntry(std::move(entry));
}

CapabilityNameIndex& CapabilityDictionary::GetCapabilityNameIndex() const {
  if (!m_pCapabilityNameIndex)
    m_pCapabilityNameIndex =
        static_cast<CapabilityNameIndex*>(&m_oDictionary.AddIndex(std::make_unique<CapabilityNameIndex>()));
  return *m_pCapabilityNameIndex;
}

CapabilityEnumIndex const& CapabilityDictionary::GetCapabilityEnumIndex() const {
  if (!m_pCapabilityEnumIndex)
    m_pCapabilityEnumIndex =
        static_cast<CapabilityEnumIndex*>(&m_oDictionary.AddIndex(std::make_unique<CapabilityEnumIndex>()));
  return *m_pCapabilityEnumIndex;
}

void CapabilityDictionary::AddTable(CapabilityTable const& table) {
  ListOfValuesItemId const item(0);
  CXString const itemName(kListItemName);
  for (std::size_t i = 0; i < table.count; ++i) {
    CapabilityTableRow const& row = table.rows[i];
    CapabilityId id(static_cast<DataModelIds::tagFeatureEnum>(row.feature), row.type);
    CXString name(row.name);
    NestedAttributeId nestedId = row.listForm ? NestedAttributeId(static_cast<AttributeId const&>(item))
                                              : NestedAttributeId(static_cast<SettingId const&>(id));
    if (row.listForm) nestedId.PushParentCapability(id, name);
    m_oDictionary.AddEntry(std::make_unique<CapabilityDictionaryEntry>(
        std::move(nestedId), row.listForm ? itemName : name, row.valueKind, CpssSyntax(row.syntax), row.scope));
  }
}

void CapabilityDictionary::AddSet(std::set<CapabilityId>& set, CapabilityIdSet const& rows) {
  for (std::size_t i = 0; i < rows.count; ++i)
    set.insert(CapabilityId(static_cast<DataModelIds::tagFeatureEnum>(rows.rows[i].feature), rows.rows[i].type));
}

void CapabilityDictionary::AdditionalEntries1() { AddTable(m_pTables->additional1); }
void CapabilityDictionary::AdditionalEntries2() { AddTable(m_pTables->additional2); }
void CapabilityDictionary::AdditionalEntries3() { AddTable(m_pTables->additional3); }
void CapabilityDictionary::AdditionalEntries4() { AddTable(m_pTables->additional4); }
void CapabilityDictionary::AdditionalEntries5() { AddTable(m_pTables->additional5); }
void CapabilityDictionary::AdditionalEntries6() { AddTable(m_pTables->additional6); }
