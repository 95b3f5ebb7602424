// The indexes of the page-size dictionary other than the dimension index: by value enum (the
// primary index), by type, by Windows paper id, by Windows form name and by display name.
#pragma once

#include "DataModelIds.h"
#include "DictionaryIndexWithDuplicate.h"
#include "DictionaryIndexWithUnique.h"
#include "DictionaryKeyTraits.h"
#include "PageSizeDictionaryEntry.h"

/// One key per entry: its value enum. Owns the entries.
class PageSizeValueEnumIndex
    : public DictionaryIndexWithUnique<DataModelIds::tagValueEnum, PageSizeDictionaryEntry> {
 public:
  DataModelIds::tagValueEnum GetKeyFromEntry(PageSizeDictionaryEntry const& entry, unsigned int keyNumber,
                                             bool& moreKeys) const override;
  CXString GetKeyNameForDebugDisplay(DataModelIds::tagValueEnum const& key) const override;
  void Dump() const override {}
};

/// One key per entry: its page-size type.
class PageSizeTypeIndex
    : public DictionaryIndexWithDuplicate<DataModelIds::PageSizeTypeEnum, PageSizeDictionaryEntry> {
 public:
  DataModelIds::PageSizeTypeEnum GetKeyFromEntry(PageSizeDictionaryEntry const& entry, unsigned int keyNumber,
                                                 bool& moreKeys) const override;
  CXString GetKeyNameForDebugDisplay(DataModelIds::PageSizeTypeEnum const& key) const override;
  void Dump() const override {}
};

/// One key per entry: its Windows paper id (0 for none).
class PageSizeMsIdIndex : public DictionaryIndexWithDuplicate<LONG, PageSizeDictionaryEntry> {
 public:
  LONG GetKeyFromEntry(PageSizeDictionaryEntry const& entry, unsigned int keyNumber, bool& moreKeys) const override;
  CXString GetKeyNameForDebugDisplay(LONG const& key) const override;
  void Dump() const override {}
};

/// One key per entry: its Windows form name, exactly (the empty text for none).
class PageSizeMsFormNameIndex
    : public DictionaryIndexWithDuplicate<CXString, PageSizeDictionaryEntry, CXStringHashTraits> {
 public:
  CXString GetKeyFromEntry(PageSizeDictionaryEntry const& entry, unsigned int keyNumber, bool& moreKeys) const override;
  CXString GetKeyNameForDebugDisplay(CXString const& key) const override { return key; }
  void Dump() const override {}
};

/// One key per entry: the override display string, or the default one when it is empty.
class PageSizeTalmoNameIndex
    : public DictionaryIndexWithDuplicate<CXString, PageSizeDictionaryEntry, CXStringHashTraits> {
 public:
  CXString GetKeyFromEntry(PageSizeDictionaryEntry const& entry, unsigned int keyNumber, bool& moreKeys) const override;
  CXString GetKeyNameForDebugDisplay(CXString const& key) const override { return key; }
  void Dump() const override {}
};
