// PageSizeDictionary: construction from the predefined sizes, the lookups, the indexes made on
// first use, the sizes a host adds and the changes of an entry through replace and re-index.
#include "PageSizeDictionary.h"

#include "CheckedFormatString.h"
#include "FeatureId.h"
#include "PageSizeDictionaryIndexes.h"
#include "PageSizeDimensionIndex.h"
#include "PageSizeTable.h"
#include "ProductStringLoader.h"
#include "TalmoException.h"
#include "TextResourceLoader.h"

namespace {

// Every margin starts as this many thousandths of a millimetre, which reads as "the default".
constexpr double kInitialMarginThousandths = 1.0;
// The name stem of a new size that has no name of its own.
constexpr UINT kNewSizeNameStemText = 34603;
// Used when the text resource comes back empty, so that a nameless size still gets a stem: the
// first candidate is then "Custom Size 1".
constexpr WCHAR kFallbackNewSizeNameStem[] = u"Custom Size";

// Whole thousandths of a millimetre to a length: 210000 stands for 210 mm.
Dimension Thousandths(LONG value) { return Dimension(Number(static_cast<double>(value)), Dimension::ThousandthsOfMMs); }

FeatureId MediaSizeOptionFeature() { return FeatureId(DataModelIds::FE_TLMD_MEDIA_SIZE_OPTION); }

}  // namespace

// The indexes by value, sides and type are made here, before any entry is added, and the lookups
// use their pointers without a null test. The indexes by paper id, form name and display name wait
// for their first use.
PageSizeDictionary::PageSizeDictionary(ProductStringLoader* strings, bool loadCustomSizes)
    : m_pStrings(strings), m_oInitialMargin(Number(kInitialMarginThousandths), Dimension::ThousandthsOfMMs) {
  // Until SetDefaultMargins is called, a side that reads as the default gives the initial margin
  // value itself.
  for (Dimension& margin : m_oDefaultMargins) margin = m_oInitialMargin;
  // The dictionary takes ownership of the index; the member only keeps a typed pointer to it. The
  // cast relies on AddIndex answering the very index it was given.
  m_pValueEnumIndex =
      static_cast<PageSizeValueEnumIndex*>(&m_oDictionary.AddIndex(std::make_unique<PageSizeValueEnumIndex>()));
  m_pDimensionIndex =
      static_cast<PageSizeDimensionIndex*>(&m_oDictionary.AddIndex(std::make_unique<PageSizeDimensionIndex>()));
  m_pTypeIndex = static_cast<PageSizeTypeIndex*>(&m_oDictionary.AddIndex(std::make_unique<PageSizeTypeIndex>()));
  PageSizeTable const& table = PageSizeTable::Generated();
  for (std::size_t i = 0; i < table.count; ++i) {
    PageSizeTableRow const& row = table.rows[i];
    // The units only say how the size is shown. Both sides are read as thousandths of a millimetre
    // even for a row marked as inches.
    ValueId units(row.inches ? DataModelIds::VE_DRV_UNITS_INCHES_7492 : DataModelIds::VE_DRV_UNITS_MILLIMETERS_7491);
    AddEntry(static_cast<DataModelIds::tagValueEnum>(row.value), Thousandths(row.width), Thousandths(row.length), units,
             row.type, CXString(row.adobeName), CXString(row.printSchemaName), row.predefined, row.paperId);
  }
  // Last, so that the predefined sizes come first in GetEntriesInOrder.
  if (loadCustomSizes) LoadCustomSizes();
}

PageSizeDictionary::~PageSizeDictionary() = default;

bool PageSizeDictionary::Exists(ValueId const& value) const {
  // The custom-size entry is kept in a member of its own and not in the index, so a lookup would
  // miss it.
  if (value.GetValueEnum() == DataModelIds::VE_TALMOCUSTOM_6730) return true;
  return m_pValueEnumIndex->Exists(value.GetValueEnum());
}

bool PageSizeDictionary::AnyExist(Dimension const& width, Dimension const& length) const {
  // Both sides become one key. The list lookup by sides builds its key with the same call, so the
  // two agree on what matches: 210 x 297 mm and 297 x 210 mm are one key.
  return m_pDimensionIndex->AnyExist(m_pDimensionIndex->CreateUniqueIdFromWidthAndLength(width, length));
}

bool PageSizeDictionary::AnyExist(DataModelIds::PageSizeTypeEnum type) const { return m_pTypeIndex->AnyExist(type); }

// Id 0 stands for "no paper id". Testing it first also keeps such a call from creating the paper
// id index.
bool PageSizeDictionary::AnyExist(LONG msId) const { return msId != 0 && GetMsIdIndex().AnyExist(msId); }

bool PageSizeDictionary::AnyExist(CXString const& name) const {
  // The form name index is consulted, and if need be created, only when no display name matches.
  return GetTalmoNameIndex().AnyExist(name) || GetMsFormNameIndex().AnyExist(name);
}

PageSizeDictionaryEntry const& PageSizeDictionary::GetPageSizeEntryRef(ValueId const& value) const {
  if (value.GetValueEnum() == DataModelIds::VE_TALMOCUSTOM_6730) return GetCustomPageSizeDictionaryEntryRef();
  // The index raises for a value it does not hold, and the handler turns that into the "na-letter"
  // entry. That second lookup is outside the try block, so an exception from it reaches the
  // caller.
  try {
    return m_pValueEnumIndex->GetEntryRef(value.GetValueEnum());
  } catch (TalmoException const&) {
    return m_pValueEnumIndex->GetEntryRef(DataModelIds::VE_NA_LETTER_6430);
  }
}

PageSizeDictionary::EntryRefs PageSizeDictionary::GetPageSizeEntryRefs(Dimension const& width,
                                                                      Dimension const& length) const {
  if (!AnyExist(width, length)) return {};
  return m_pDimensionIndex->GetEntryRefs(m_pDimensionIndex->CreateUniqueIdFromWidthAndLength(width, length), false);
}

PageSizeDictionary::EntryRefs PageSizeDictionary::GetPageSizeEntryRefs(DataModelIds::PageSizeTypeEnum type) const {
  if (!AnyExist(type)) return {};
  return m_pTypeIndex->GetEntryRefs(type, false);
}

PageSizeDictionary::EntryRefs PageSizeDictionary::GetPageSizeEntryRefs(LONG msId) const {
  if (!AnyExist(msId)) return {};
  return GetMsIdIndex().GetEntryRefs(msId, false);
}

PageSizeDictionary::EntryRefs PageSizeDictionary::GetPageSizeEntryRefs(CXString const& name) const {
  if (!AnyExist(name)) return {};
  // Both indexes are asked even if only one knows the name. The lists are joined without removing
  // duplicates, so a caller that counts matches must expect an entry whose display name and form
  // name are both this text to appear twice.
  EntryRefs entries = GetTalmoNameIndex().GetEntryRefs(name, false);
  EntryRefs byFormName = GetMsFormNameIndex().GetEntryRefs(name, false);
  entries.insert(entries.end(), byFormName.begin(), byFormName.end());
  return entries;
}

void PageSizeDictionary::GetDefaultMargins(Dimension& margin1, Dimension& margin2, Dimension& margin3,
                                           Dimension& margin4) const {
  margin1 = m_oDefaultMargins[0];
  margin2 = m_oDefaultMargins[1];
  margin3 = m_oDefaultMargins[2];
  margin4 = m_oDefaultMargins[3];
}

// No entry is touched. Entries whose margins still hold the initial value follow at once, because
// PageSize::GetMargins puts the defaults in when it reads.
void PageSizeDictionary::SetDefaultMargins(Dimension const& margin1, Dimension const& margin2,
                                           Dimension const& margin3, Dimension const& margin4) {
  m_oDefaultMargins[0] = margin1;
  m_oDefaultMargins[1] = margin2;
  m_oDefaultMargins[2] = margin3;
  m_oDefaultMargins[3] = margin4;
}

// First tries to merge a standard kind into a stored size, then falls back to a new value with a
// free name. Custom kinds skip the merge, so they get an entry of their own even when the sides
// match a stored size.
PageSizeDictionaryEntry const& PageSizeDictionary::AddNewEntry(Dimension const& width, Dimension const& length,
                                                               ValueId const& units,
                                                               DataModelIds::PageSizeTypeEnum type,
                                                               CXString const& overrideName, LONG msId,
                                                               CXString const& formName) {
  if (!IsCustomKind(type)) {
    for (PageSizeDictionaryEntry const* stored : GetPageSizeEntryRefs(width, length)) {
      // A custom size with the same sides must keep its own names, so the search goes on to the
      // next match.
      if (IsCustomKind(stored->GetType())) continue;
      // A standard size the host knows under another name: the stored size takes its names.
      PageSizeDictionaryEntry merged(*stored);
      // Only what the host supplied is taken over: an empty name or an id of 0 leaves the stored
      // one as it is. Value, type, sides and units stay those of the stored entry.
      if (!overrideName.IsEmpty()) merged.SetOverrideDisplayString(overrideName);
      if (!formName.IsEmpty()) merged.SetMsFormName(formName);
      if (msId != 0) merged.SetMsId(msId);
      // Returning at once means that only the first match is changed.
      return ReplaceEntry(*stored, merged);
    }
  }
  CXString const& name = overrideName.IsEmpty() ? formName : overrideName;
  // Bounded: every taken candidate is a stored entry, so at most one more than their number.
  ValueId value;
  // With "Legal" already taken, the candidates run "Legal", "Legal 2", "Legal 3" until one gives a
  // value that no entry has.
  for (int number = 1;; ++number) {
    value = ValueId::GetValueIdForStringValue(MediaSizeOptionFeature(), NewSizeName(name, number));
    if (!Exists(value)) break;
  }
  // All four margins start at the initial value, so they read as the dictionary's defaults until
  // someone sets them.
  auto entry = std::make_unique<PageSizeDictionaryEntry>(
      value, width, length, units, overrideName, msId, formName, m_oInitialMargin, m_oInitialMargin, m_oInitialMargin,
      m_oInitialMargin, type, CXString(), CXString(), false, true);
  return Store(std::move(entry), false);
}

// The caller keeps its own entry; later changes to it do not reach the stored copy.
PageSizeDictionaryEntry const& PageSizeDictionary::AddNewEntry(PageSizeDictionaryEntry const& entry) {
  return Store(std::make_unique<PageSizeDictionaryEntry>(entry), true);
}

PageSizeDictionaryEntry const& PageSizeDictionary::ReplaceEntry(PageSizeDictionaryEntry const& stored,
                                                                PageSizeDictionaryEntry const& newValues) {
  // The dictionary works on a private copy, so the caller's values are left alone. The stored
  // entry keeps its address, so handles and the list in order see the new values.
  PageSizeDictionaryEntry replacement(newValues);
  return m_oDictionary.ReplaceEntryAndReIndex(stored, replacement);
}

PageSizeDictionaryEntry const& PageSizeDictionary::SetDimensions(PageSizeDictionaryEntry const& stored,
                                                                 Dimension const& width, Dimension const& length) {
  // The pattern of the setters that follow: copy, change the copy, replace. Writing to the stored
  // entry directly would leave it indexed under its old key, so that a size changed from 210 x 297
  // mm to 148 x 210 mm would still be found by its former sides.
  PageSizeDictionaryEntry copy(stored);
  copy.SetDimensions(width, length);
  return ReplaceEntry(stored, copy);
}

PageSizeDictionaryEntry const& PageSizeDictionary::SetDisplayUnits(PageSizeDictionaryEntry const& stored,
                                                                   ValueId const& units) {
  PageSizeDictionaryEntry copy(stored);
  copy.SetDisplayUnits(units);
  return ReplaceEntry(stored, copy);
}

PageSizeDictionaryEntry const& PageSizeDictionary::SetOverrideDisplayString(PageSizeDictionaryEntry const& stored,
                                                                            CXString const& text) {
  PageSizeDictionaryEntry copy(stored);
  copy.SetOverrideDisplayString(text);
  return ReplaceEntry(stored, copy);
}

PageSizeDictionaryEntry const& PageSizeDictionary::SetMsId(PageSizeDictionaryEntry const& stored, LONG msId) {
  PageSizeDictionaryEntry copy(stored);
  // With 0 the entry can no longer be found by paper id, because those lookups refuse 0.
  copy.SetMsId(msId);
  return ReplaceEntry(stored, copy);
}

PageSizeDictionaryEntry const& PageSizeDictionary::SetMsFormName(PageSizeDictionaryEntry const& stored,
                                                                 CXString const& name) {
  PageSizeDictionaryEntry copy(stored);
  copy.SetMsFormName(name);
  return ReplaceEntry(stored, copy);
}

PageSizeDictionaryEntry const& PageSizeDictionary::SetPageSizeType(PageSizeDictionaryEntry const& stored,
                                                                   DataModelIds::PageSizeTypeEnum type) {
  PageSizeDictionaryEntry copy(stored);
  // The type also decides whether AddNewEntry may merge a host's standard size into this entry.
  copy.SetType(type);
  return ReplaceEntry(stored, copy);
}

// Skips the re-indexing that the other setters do. An index that keyed on margins would need
// ReplaceEntry here.
PageSizeDictionaryEntry const& PageSizeDictionary::SetMargins(PageSizeDictionaryEntry const& stored,
                                                              Dimension const& margin1, Dimension const& margin2,
                                                              Dimension const& margin3, Dimension const& margin4) {
  PageSizeDictionaryEntry copy(stored);
  copy.SetMargins(margin1, margin2, margin3, margin4);
  // No index keys on margins.
  return m_oDictionary.ChangeNonKeyValuesInEntry(stored, copy);
}

void PageSizeDictionary::AddEntry(DataModelIds::tagValueEnum value, Dimension const& width, Dimension const& length,
                                  ValueId const& units, DataModelIds::PageSizeTypeEnum type,
                                  CXString const& adobeName, CXString const& printSchemaName, bool predefined,
                                  LONG msId) {
  // The name is stored as the override text, which PageSize::GetDisplayString prefers. Without a
  // loader it is empty, and the default display string is shown as long as no form name is set.
  CXString displayName = m_pStrings ? m_pStrings->GetStringForValue(value) : CXString();
  Store(std::make_unique<PageSizeDictionaryEntry>(ValueId(value), width, length, units, displayName, msId, CXString(),
                                                  m_oInitialMargin, m_oInitialMargin, m_oInitialMargin,
                                                  m_oInitialMargin, type, adobeName, printSchemaName, predefined,
                                                  m_pStrings != nullptr),
        false);
}

// The list in order is extended only after the dictionary has accepted the entry. If the add
// raises, for example for a duplicate value, the list still matches what is stored.
PageSizeDictionaryEntry const& PageSizeDictionary::Store(std::unique_ptr<PageSizeDictionaryEntry> entry,
                                                         bool withLock) {
  m_oEntriesInOrder.reserve(m_oEntriesInOrder.size() + 1);  // nothing can fail once the entry is stored
  PageSizeDictionaryEntry& stored = withLock ? m_oDictionary.AddEntryWithThreadProtection(std::move(entry))
                                             : m_oDictionary.AddEntry(std::move(entry));
  m_oEntriesInOrder.push_back(&stored);
  return stored;
}

// AddNewEntry asks this of both the requested type and the stored one; a merge needs both to be
// standard.
bool PageSizeDictionary::IsCustomKind(DataModelIds::PageSizeTypeEnum type) const {
  return type == DataModelIds::PSTE_USER_CUSTOM || type == DataModelIds::PSTE_OTHER_CUSTOM ||
         type == DataModelIds::PSTE_STANDARD_TURNED_CUSTOM;
}

// A given name is tried unchanged first and numbered from 2. The stem for a nameless size is never
// used bare, so its numbers start at 1.
CXString PageSizeDictionary::NewSizeName(CXString const& name, int number) const {
  CXString stem = name;
  if (name.IsEmpty()) {
    stem = TextResourceLoader::LoadStringW(kNewSizeNameStemText);
    if (stem.IsEmpty()) stem = kFallbackNewSizeNameStem;
  } else if (number == 1) {
    return name;
  }
  CXString candidate;
  // The stem is passed as an argument and not as part of the format, so a percent sign in a host's
  // name stays plain text.
  TalmoUtilities::CheckedFormatString(candidate, CXString(u"%s %d"), {stem, number});
  return candidate;
}

// Made on the first lookup by paper id, when entries are already stored, so adding an index has to
// take those in too. The pointer test itself takes no lock and relies on the dictionary being used
// by one thread.
PageSizeMsIdIndex& PageSizeDictionary::GetMsIdIndex() const {
  if (!m_pMsIdIndex)
    m_pMsIdIndex = static_cast<PageSizeMsIdIndex*>(
        &m_oDictionary.AddIndexWithThreadProtection(std::make_unique<PageSizeMsIdIndex>()));
  return *m_pMsIdIndex;
}

// Made by the first name lookup that finds no display name, or by the first list lookup for a
// known name.
PageSizeMsFormNameIndex& PageSizeDictionary::GetMsFormNameIndex() const {
  if (!m_pMsFormNameIndex)
    m_pMsFormNameIndex = static_cast<PageSizeMsFormNameIndex*>(
        &m_oDictionary.AddIndexWithThreadProtection(std::make_unique<PageSizeMsFormNameIndex>()));
  return *m_pMsFormNameIndex;
}

// Made by the first lookup by name, since AnyExist asks this index before the one by form name.
PageSizeTalmoNameIndex& PageSizeDictionary::GetTalmoNameIndex() const {
  if (!m_pTalmoNameIndex)
    m_pTalmoNameIndex = static_cast<PageSizeTalmoNameIndex*>(
        &m_oDictionary.AddIndexWithThreadProtection(std::make_unique<PageSizeTalmoNameIndex>()));
  return *m_pTalmoNameIndex;
}
