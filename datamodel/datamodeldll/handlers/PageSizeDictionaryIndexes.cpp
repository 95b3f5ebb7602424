// The keys of the page-size dictionary's indexes: one key per entry in each.
#include "PageSizeDictionaryIndexes.h"

#include "TalmoUtilities.h"

DataModelIds::tagValueEnum PageSizeValueEnumIndex::GetKeyFromEntry(PageSizeDictionaryEntry const& entry, unsigned int,
                                                                   bool& moreKeys) const {
  moreKeys = false;
  return entry.GetValueEnum();
}

CXString PageSizeValueEnumIndex::GetKeyNameForDebugDisplay(DataModelIds::tagValueEnum const& key) const {
  return TalmoUtilities::formatString(u"%ld", static_cast<LONG>(key));
}

DataModelIds::PageSizeTypeEnum PageSizeTypeIndex::GetKeyFromEntry(PageSizeDictionaryEntry const& entry, unsigned int,
                                                                   bool& moreKeys) const {
  moreKeys = false;
  return entry.GetType();
}

CXString PageSizeTypeIndex::GetKeyNameForDebugDisplay(DataModelIds::PageSizeTypeEnum const& key) const {
  return TalmoUtilities::formatString(u"%ld", static_cast<LONG>(key));
}

LONG PageSizeMsIdIndex::GetKeyFromEntry(PageSizeDictionaryEntry const& entry, unsigned int, bool& moreKeys) const {
  moreKeys = false;
  return entry.GetMsId();
}

CXString PageSizeMsIdIndex::GetKeyNameForDebugDisplay(LONG const& key) const {
  return TalmoUtilities::formatString(u"%ld", key);
}

CXString PageSizeMsFormNameIndex::GetKeyFromEntry(PageSizeDictionaryEntry const& entry, unsigned int,
                                                  bool& moreKeys) const {
  moreKeys = false;
  return entry.GetMsFormName();
}

CXString PageSizeTalmoNameIndex::GetKeyFromEntry(PageSizeDictionaryEntry const& entry, unsigned int,
                                                 bool& moreKeys) const {
  moreKeys = false;
  return entry.GetOverrideDisplayString().IsEmpty() ? entry.GetDefaultDisplayString()
                                                    : entry.GetOverrideDisplayString();
}
