// PageSizeDictionary: the driver's catalogue of paper sizes, every one a value of
// "tlmd-media-size-option": the predefined sizes, the user's named custom sizes, the single
// custom-size entry and the sizes a host adds. Not kept per thread: its owner constructs it.
#pragma once

#include <memory>
#include <vector>

#include "CXString.h"
#include "DataModelIds.h"
#include "Dictionary.h"
#include "Dimension.h"
#include "PageSizeDictionaryEntry.h"

class PageSizeDimensionIndex;
class PageSizeMsFormNameIndex;
class PageSizeMsIdIndex;
class PageSizeTalmoNameIndex;
class PageSizeTypeIndex;
class PageSizeValueEnumIndex;
class ProductStringLoader;

/// Lookups by value, sides, type, Windows paper id and name. Entries are never removed and never
/// move, so entry references and PageSize handles stay valid for the dictionary's life (the
/// custom-size entry aside, which DefaultCustomSizeUnitsChanged replaces). Belongs to one thread
/// of its owner; its lock guards the creation of indexes and the replacement of entries.
class PageSizeDictionary {
 public:
  using EntryRefs = std::vector<PageSizeDictionaryEntry const*>;

  /// The predefined sizes, then (outside the spooler) the current user's custom sizes. `strings`
  /// (may be null) gives the sizes' display names and the localized forms; it must outlive the
  /// dictionary. A host that lists only the predefined sizes passes false for `loadCustomSizes`.
  explicit PageSizeDictionary(ProductStringLoader* strings, bool loadCustomSizes = true);
  virtual ~PageSizeDictionary();
  PageSizeDictionary(PageSizeDictionary const&) = delete;
  PageSizeDictionary& operator=(PageSizeDictionary const&) = delete;

  /// Diagnostics; writes nothing.
  virtual void Dump() const {}

  /// True for the custom-size value 6730 without a lookup; else whether an entry has the value.
  bool Exists(ValueId const& value) const;
  /// Whether an entry has these sides (in either order, whole millimetres).
  bool AnyExist(Dimension const& width, Dimension const& length) const;
  bool AnyExist(DataModelIds::PageSizeTypeEnum type) const;
  /// False for paper id 0 without a lookup.
  bool AnyExist(LONG msId) const;
  /// Whether an entry has the name as its display name or as its Windows form name.
  bool AnyExist(CXString const& name) const;

  /// 6730 gives the custom-size entry; an unknown value gives the "na-letter" entry.
  PageSizeDictionaryEntry const& GetPageSizeEntryRef(ValueId const& value) const;
  /// Empty for what no entry has (paper id 0 included); never raises.
  EntryRefs GetPageSizeEntryRefs(Dimension const& width, Dimension const& length) const;
  EntryRefs GetPageSizeEntryRefs(DataModelIds::PageSizeTypeEnum type) const;
  EntryRefs GetPageSizeEntryRefs(LONG msId) const;
  /// The entries of that display name, then those of that form name (an entry may come twice).
  EntryRefs GetPageSizeEntryRefs(CXString const& name) const;
  /// How many indexes exist so far (diagnostics: the lazy ones appear on first use).
  std::size_t GetNumberOfIndexes() const { return m_oDictionary.GetNumberOfIndexes(); }
  /// Every stored entry in the order it was added (the custom-size entry is not among them).
  EntryRefs const& GetEntriesInOrder() const { return m_oEntriesInOrder; }

  Dimension const& GetInitialMarginValue() const { return m_oInitialMargin; }
  void GetDefaultMargins(Dimension& margin1, Dimension& margin2, Dimension& margin3, Dimension& margin4) const;
  void SetDefaultMargins(Dimension const& margin1, Dimension const& margin2, Dimension const& margin3,
                         Dimension const& margin4);

  /// A size a host asks for: a standard kind merges into the first stored size of the same sides
  /// that is no custom kind; otherwise a new value named after the override name, the form name
  /// or the name stem, numbered from 2 where the name is taken. Answers the stored entry.
  PageSizeDictionaryEntry const& AddNewEntry(Dimension const& width, Dimension const& length, ValueId const& units,
                                             DataModelIds::PageSizeTypeEnum type, CXString const& overrideName,
                                             LONG msId, CXString const& formName);
  /// Stores a copy under the lock; ExceptionDuplicateDictionaryIndexEntry when the value is held.
  PageSizeDictionaryEntry const& AddNewEntry(PageSizeDictionaryEntry const& entry);
  /// Gives the stored entry the new values and re-indexes it; answers the stored entry (`stored`
  /// itself when the dictionary does not hold it).
  PageSizeDictionaryEntry const& ReplaceEntry(PageSizeDictionaryEntry const& stored,
                                              PageSizeDictionaryEntry const& newValues);

  // Each changes one field of the stored entry and answers it.
  PageSizeDictionaryEntry const& SetDimensions(PageSizeDictionaryEntry const& stored, Dimension const& width,
                                               Dimension const& length);
  PageSizeDictionaryEntry const& SetDisplayUnits(PageSizeDictionaryEntry const& stored, ValueId const& units);
  PageSizeDictionaryEntry const& SetOverrideDisplayString(PageSizeDictionaryEntry const& stored,
                                                          CXString const& text);
  PageSizeDictionaryEntry const& SetMsId(PageSizeDictionaryEntry const& stored, LONG msId);
  PageSizeDictionaryEntry const& SetMsFormName(PageSizeDictionaryEntry const& stored, CXString const& name);
  PageSizeDictionaryEntry const& SetPageSizeType(PageSizeDictionaryEntry const& stored,
                                                 DataModelIds::PageSizeTypeEnum type);
  PageSizeDictionaryEntry const& SetMargins(PageSizeDictionaryEntry const& stored, Dimension const& margin1,
                                            Dimension const& margin2, Dimension const& margin3,
                                            Dimension const& margin4);

  // ---- Custom sizes (PageSizeDictionaryCustomSizes.cpp) ----------------------------------------

  /// "custom_size[" + name + "]": the value keyword of a named custom size.
  static CXString CreateCustomSizeValueString(CXString const& name);
  /// Whether a text may name a custom size, as a registry key and a value name of its own: 1 to
  /// kMaximumCustomSizeNameLength characters, no backslash, shown as written as a printer's name
  /// is (no control, bidirectional or zero-width character, no lone surrogate), and not the
  /// form-id counter's name (compared without case, as the registry compares).
  static bool IsValidCustomSizeName(CXString const& name);
  /// The Windows paper id of a custom size name, handed out once per name from 10000 on by a
  /// per-user counter, under a lock that all processes share. 0 (none) for a name that fails
  /// IsValidCustomSizeName, when the ids up to kLastCustomFormId are used up, or when the
  /// registry cannot be written.
  static LONG GetCustomSizeMsId(CXString const& name);
  /// Writes the named size's key below the user's custom sizes: both sides in whole thousandths
  /// of a millimetre and whether it is shown in millimetres. Nothing for a name that fails
  /// IsValidCustomSizeName or a size that fails IsLargeEnoughForACustomSize; a registry failure
  /// is ignored.
  static void StoreCustomSize(CXString const& name, Dimension const& width, Dimension const& length, bool metric);
  /// Deletes the named size's own key (never another); nothing for a name that fails
  /// IsValidCustomSizeName.
  static void DeleteCustomSize(CXString const& name);
  /// Whether the user's registry holds a size of that name (compared as the registry compares
  /// key names), whoever saved it: this process or another one.
  static bool IsCustomSizeStored(CXString const& name);
  /// The name of the lock all the user's processes share while they hand out form ids and save
  /// sizes: a check of a name and the save under it are one step under it.
  static constexpr WCHAR kCustomSizesLockName[] = u"TalmoCustomFormIdMutex";
  /// Deletes the form id handed out to the name; nothing for a name that fails
  /// IsValidCustomSizeName, so the counter is never deleted.
  static void DeleteCustomSizeMsId(CXString const& name);
  /// The smallest side a custom size may have, one inch, in thousandths of a millimetre: no size
  /// the user saves may have a side below it.
  static LONG GetSmallestSideInThousandthsOfMMs();
  /// Whether both sides are at least GetSmallestSideInThousandthsOfMMs().
  static bool IsLargeEnoughForACustomSize(Dimension const& width, Dimension const& length);
  /// The user's saved custom size (type 25003, not flagged for deletion) of that name, compared
  /// as the registry that keeps the sizes compares key names (without case: "MYSIZE" is the key
  /// of "MySize"); null when there is none.
  PageSizeDictionaryEntry const* FindCustomSize(CXString const& name) const;
  /// Adds the named custom size (type 25003); false when its value is in the dictionary already
  /// or FindCustomSize finds a size of that name.
  bool AddCustomSize(CXString const& name, Dimension const& width, Dimension const& length,
                     DataModelIds::tagValueEnum units, LONG msId);
  /// Puts a new custom-size entry for these units in place of the old one, which is destroyed.
  void DefaultCustomSizeUnitsChanged(ValueId const& units);

  static constexpr int kMaximumCustomSizeNameLength = 31;
  static constexpr LONG kFirstCustomFormId = 10000;
  /// Paper ids travel in the DEVMODE's signed 16-bit paper-size field.
  static constexpr LONG kLastCustomFormId = 32767;

 private:
  void AddEntry(DataModelIds::tagValueEnum value, Dimension const& width, Dimension const& length,
                ValueId const& units, DataModelIds::PageSizeTypeEnum type, CXString const& adobeName,
                CXString const& printSchemaName, bool predefined, LONG msId);
  PageSizeDictionaryEntry const& Store(std::unique_ptr<PageSizeDictionaryEntry> entry, bool withLock);
  void LoadCustomSizes();
  PageSizeDictionaryEntry const& GetCustomPageSizeDictionaryEntryRef() const;
  std::unique_ptr<PageSizeDictionaryEntry> MakeCustomSizeEntry(ValueId const& units) const;
  bool IsCustomKind(DataModelIds::PageSizeTypeEnum type) const;
  CXString NewSizeName(CXString const& name, int number) const;

  PageSizeMsIdIndex& GetMsIdIndex() const;
  PageSizeMsFormNameIndex& GetMsFormNameIndex() const;
  PageSizeTalmoNameIndex& GetTalmoNameIndex() const;

  mutable Dictionary<PageSizeDictionaryEntry> m_oDictionary;
  ProductStringLoader* m_pStrings;
  PageSizeValueEnumIndex* m_pValueEnumIndex = nullptr;
  PageSizeDimensionIndex* m_pDimensionIndex = nullptr;
  PageSizeTypeIndex* m_pTypeIndex = nullptr;
  mutable PageSizeMsIdIndex* m_pMsIdIndex = nullptr;
  mutable PageSizeMsFormNameIndex* m_pMsFormNameIndex = nullptr;
  mutable PageSizeTalmoNameIndex* m_pTalmoNameIndex = nullptr;
  Dimension m_oInitialMargin;
  Dimension m_oDefaultMargins[4];
  EntryRefs m_oEntriesInOrder;
  mutable std::unique_ptr<PageSizeDictionaryEntry> m_pCustomSizeEntry;
};
