// FeatureDictionary: construction from the generated tables, lookups by enum and by name, and the
// name index built on first use.
#include "FeatureDictionary.h"

#include "ListOfValuesItemId.h"

// Fills a dictionary of features from static tables at construction, then answers lookups by enum,
// by name and by deprecation. Both constructors end in the one taking tables, which registers the
// enum index and then adds the tables' rows. Name lookups go through an index registered on the
// first such lookup, so even const calls can change the object. Features added later take a
// separate path that also counts them.
FeatureDictionary::FeatureDictionary() : FeatureDictionary(FeatureDictionaryTables::Generated()) {}

FeatureDictionary::FeatureDictionary(FeatureDictionaryTables const& tables) : m_pTables(&tables) {
  // The dictionary takes ownership of the index; this pointer only borrows it. The inline enum
  // lookups use it without a null check, so it is set before anything else runs.
  m_pFeatureEnumIndex = static_cast<FeatureEnumIndex*>(&m_oDictionary.AddIndex(std::make_unique<FeatureEnumIndex>()));
  AddCoreEntries();
  AddLanFaxEntries();
  AddMediaEntries();
  AddFinishingEntries();
  AddCbrAndQnmfEntries();
  AddMiscEntries();
  AddContextEntries();
  PopulateSetOfDeprecatedFeatures();
  // The tables belong to the caller and are read only during construction, so the pointer is not
  // kept.
  m_pTables = nullptr;
}

FeatureDictionary::~FeatureDictionary() = default;

bool FeatureDictionary::Exists(CXString const& name) const { return GetFeatureNameIndex().Exists(name); }

FeatureDictionaryEntry const& FeatureDictionary::GetFeatureEntryRef(CXString const& name) const {
  return GetFeatureNameIndex().GetEntryRef(name);
}

// Table rows bypass this method, so the count is still 0 after construction.
void FeatureDictionary::AddNewEntry(std::unique_ptr<FeatureDictionaryEntry> entry) {
  m_oDictionary.AddEntry(std::move(entry));
  ++m_runTimeEntries;  // only once stored: a duplicate key raised above
}

// Leaves the run-time count alone, so a caller watching that count does not notice this change.
FeatureDictionaryEntry const& FeatureDictionary::ChangeNonKeyValuesInEntry(FeatureDictionaryEntry const& current,
                                                                           FeatureDictionaryEntry& replacement) {
  return m_oDictionary.ChangeNonKeyValuesInEntry(current, replacement);
}

bool FeatureDictionary::IsDeprecatedFeature(DataModelIds::tagFeatureEnum feature) const {
  return m_oDeprecatedFeatures.count(feature) != 0;
}

FeatureNameIndex& FeatureDictionary::GetFeatureNameIndex() const {
  if (!m_pFeatureNameIndex)
    m_pFeatureNameIndex = static_cast<FeatureNameIndex*>(&m_oDictionary.AddIndex(std::make_unique<FeatureNameIndex>()));
  return *m_pFeatureNameIndex;
}

// During construction only the enum index exists, so a repeated enum raises here, while names are
// not yet compared.
void FeatureDictionary::AddTable(FeatureTable const& table) {
  for (std::size_t i = 0; i < table.count; ++i) {
    FeatureTableRow const& row = table.rows[i];
    auto feature = static_cast<DataModelIds::tagFeatureEnum>(row.feature);
    // A list feature is described by its item, filed under the list's enum and name; a member of
    // a collection has the collection as its outermost level, which leaves its key and name alone.
    NestedAttributeId nestedId = row.listName ? NestedAttributeId(ListOfValuesItemId(0)) : NestedAttributeId(feature);
    // A memberOf of 0 means no collection. When a row has both parents, the collection is pushed
    // before the list; swapping the pushes would exchange their levels.
    if (row.memberOf)
      nestedId.PushParentFeature(static_cast<DataModelIds::tagFeatureEnum>(row.memberOf), CXString(row.memberOfName),
                                 AttributeValue::AVTE_LISTOFATTRIBUTES, NestedAttributeLevel::NESTED_IN_COLLECTION);
    if (row.listName)
      nestedId.PushParentFeature(feature, CXString(row.listName), AttributeValue::AVTE_LISTOFVALUES,
                                 NestedAttributeLevel::NESTED_IN_LIST_OF_VALUES_FEATURE);
    FeatureIdList sameValues;
    for (std::size_t n = 0; n < row.sameValueCount; ++n)
      sameValues.AddFeature(static_cast<DataModelIds::tagFeatureEnum>(row.sameValues[n]));
    // The arguments are positional and must follow the constructor's parameter order.
    m_oDictionary.AddEntry(std::make_unique<FeatureDictionaryEntry>(
        nestedId, row.syntax, row.mode, row.capabilitySource, row.required, row.mutability, row.status,
        row.jotfCapable, row.codeDriven, row.saveInDevMode, row.loadFromDevMode, row.savedSettings, row.loadSettings,
        row.saveDefaults, row.loadDefaults, row.driverDefaults, row.stockList, row.validateCapabilities, row.kind,
        row.parentType, row.managedParentType, row.defaultName, sameValues, CpssSyntax(row.cpssSyntax),
        CXString(row.name)));
  }
}

// These helpers read m_pTables, so they work only while the constructor runs.
void FeatureDictionary::AddCoreEntries() { AddTable(m_pTables->core); }
void FeatureDictionary::AddLanFaxEntries() { AddTable(m_pTables->lanFax); }
void FeatureDictionary::AddMediaEntries() { AddTable(m_pTables->media); }
void FeatureDictionary::AddFinishingEntries() { AddTable(m_pTables->finishing); }
void FeatureDictionary::AddCbrAndQnmfEntries() { AddTable(m_pTables->cbrAndQnmf); }
void FeatureDictionary::AddMiscEntries() { AddTable(m_pTables->misc); }
void FeatureDictionary::AddContextEntries() { AddTable(m_pTables->context); }

void FeatureDictionary::PopulateSetOfDeprecatedFeatures() {
  for (std::size_t i = 0; i < m_pTables->deprecatedCount; ++i)
    m_oDeprecatedFeatures.insert(static_cast<DataModelIds::tagFeatureEnum>(m_pTables->deprecated[i]));
}
