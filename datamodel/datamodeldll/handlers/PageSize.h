// PageSize: a small copyable handle on one paper size of a page-size dictionary; its setters go
// through the dictionary so that the dictionary's indexes follow every change.
#pragma once

#include "CXString.h"
#include "DataModelIds.h"
#include "Dimension.h"

class PageSizeDictionary;
class PageSizeDictionaryEntry;
class ValueId;

/// Never owns its entry; a default-constructed handle refers to none. Entries keep their address
/// for the dictionary's life, so a handle stays valid across changes of its entry.
class PageSize {
 public:
  PageSize() = default;
  PageSize(PageSizeDictionary& dictionary, PageSizeDictionaryEntry const& entry)
      : m_pDictionary(&dictionary), m_pEntry(&entry) {}
  PageSize(PageSize const&) = default;
  PageSize& operator=(PageSize const&) = default;

  /// Whether the handle refers to a dictionary entry.
  bool IsValid() const { return m_pEntry != nullptr; }
  /// The entry itself (the handle must be valid).
  PageSizeDictionaryEntry const& GetEntry() const { return *m_pEntry; }

  ValueId GetValueId() const;
  Dimension const& GetWidth() const;
  Dimension const& GetLength() const;
  ValueId GetDisplayUnits() const;
  LONG GetMsId() const;
  CXString const& GetMsFormName() const;
  CXString const& GetMsPageMediaSizeOptionName() const;
  bool IsPredefinedMsOptionName() const;
  DataModelIds::PageSizeTypeEnum GetType() const;
  CXString const& GetDefaultDisplayString() const;
  CXString const& GetAdobeNameString() const;
  /// The override display string, else the Windows form name, else the default display string.
  CXString const& GetDisplayString() const;
  /// The entry's margins; one equal to the dictionary's initial margin value reads as the
  /// dictionary's default margin of the same position.
  void GetMargins(Dimension& margin1, Dimension& margin2, Dimension& margin3, Dimension& margin4) const;

  void SetDimensions(Dimension const& width, Dimension const& length);
  void SetDisplayUnits(ValueId const& units);
  void SetOverrideDisplayString(CXString const& text);
  void SetMsId(LONG msId);
  void SetMsFormName(CXString const& name);
  void SetMargins(Dimension const& margin1, Dimension const& margin2, Dimension const& margin3,
                  Dimension const& margin4);
  void SetType(DataModelIds::PageSizeTypeEnum type);

  /// Both refer to one entry; else false when exactly one is empty, else equal value enums.
  bool operator==(PageSize const& other) const;
  bool operator!=(PageSize const& other) const { return !(*this == other); }
  /// An empty handle comes first; else by value enum.
  bool operator<(PageSize const& other) const;

  /// "PageSize: " and the entry's value dump text.
  CXString GetDumpDisplayString(bool verbose) const;

 private:
  PageSizeDictionary* m_pDictionary = nullptr;
  PageSizeDictionaryEntry const* m_pEntry = nullptr;
};
