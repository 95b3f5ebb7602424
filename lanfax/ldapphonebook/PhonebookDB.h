// PhonebookDB: the one way the driver's fax dialogs and the phonebook editor read and change a
// local fax phonebook through the phonebook engine, in either of its character sets.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "CXString.h"
#include "FaxRecipient.h"
#include "PhonebookEntry.h"
#include "PhonebookRecords.h"
#include "TextId.h"

class PhonebookEngine;
struct PhonebookRow;

/// Binds the engine, picks the Unicode or the ANSI entry points by the kind of book, turns engine
/// records into fax recipients, keeps the 1000-record limit and shows the warnings. Used by one
/// thread. Without a complete engine every operation fails quietly.
class PhonebookDB {
 public:
  PhonebookDB();
  ~PhonebookDB();
  PhonebookDB(PhonebookDB const&) = delete;
  PhonebookDB& operator=(PhonebookDB const&) = delete;

  /// Keeps the owner window, the printer name and the recipient-kind flag, sets Unicode mode and
  /// looks for the engine.
  void Initialize(HWND owner, CXString const& printerName, bool recipientKindFlag);
  /// Whether the engine's file exists: the driver's file of the printer, else the file beside
  /// the running module. Worked out once.
  bool IsPhonebookDllPresent();
  /// Loads the engine once and binds both sets; true when at least one set bound.
  bool LoadPhonebookDll();
  bool HasPhonebookDllBeenLoaded() const;
  CXString const& GetLibraryPath() const { return m_sLibraryPath; }

  /// Opens a book (mode 0 normal, 1 read-only) through whichever set fits it; on failure shows
  /// the open warning and answers false.
  bool OpenPhonebook(CXString const& path, int mode);
  /// Creates a new book (the file must not exist) and keeps it open.
  bool CreatePhonebook(CXString const& path, bool unicode);
  void ClosePhonebook();
  bool isPhonebookOpen() const;
  bool IsPhonebookUnicode() const { return m_bUnicodeMode; }
  /// The new-format mark: the next open tries the Unicode set first when it is set.
  void SetUnicodeMode(bool unicode) { m_bUnicodeMode = unicode; }
  bool IsFileHandleValid() const;
  bool IsReady() const { return HasPhonebookDllBeenLoaded() && isPhonebookOpen(); }
  bool IsReadOnly() const { return m_bReadOnly; }
  bool IsRightToLeft() const { return m_bRightToLeft; }
  void SetPhonebook(CXString const& path) { m_sPath = path; }
  CXString GetPhonebook() const { return m_sPath; }

  /// The recipients of the book that pass the filter (groups too when asked); at most 1001. False
  /// when no book is open or the book could not be read (GetReadError says why).
  bool LoadPhonebook(std::vector<FAX_RECIPIENT>& recipients, bool includeGroups);
  /// Adds an individual entry from its texts (field 0, 3, 4 and the number as field 2). The
  /// engine's result: the new id, 16 (full), 18 (name exists) or another engine code; -1 when
  /// no book is open. Warnings for 16 and 18 when asked.
  int AddEntry(CXString const& name, CXString const& fax, CXString const& field0, CXString const& field3,
               CXString const& field4, CXString const& number, bool showWarnings);
  /// Adds an engine record (Unicode form; converted for an ANSI book).
  int AddEntry(WPBE const& record, bool showWarnings);
  /// The records of the book that pass the filter (groups too when asked) with all their texts;
  /// at most 1001, as LoadPhonebook.
  bool LoadPhonebookEntries(std::vector<PhonebookEntry>& entries, bool includeGroups);
  /// The engine's error of the last listing that failed to read the book (kPhonebookLockTimeout
  /// when another process held it too long); 0 after one that read it.
  int GetReadError() const { return m_nReadError; }
  /// The record with that id (id 0: with that name and fax number) with all its texts.
  bool GetPhonebookEntry(PhonebookEntry& entry, CXString const& name, CXString const& fax, std::uint16_t id);
  /// Appends the recipient of an engine record.
  void AddEntryToVector(WPBE const& record, std::vector<FAX_RECIPIENT>& recipients) const;
  /// The entry with that id (id 0: with that name and fax number); false when there is none.
  bool GetPhonebookEntry(FAX_RECIPIENT& recipient, CXString const& name, CXString const& fax, std::uint16_t id);
  /// The id of the entry with that name and fax number, -1 when there is none.
  int GetPhonebookEntryId(CXString const& name, CXString const& fax);
  /// Replaces the texts of an entry; the engine's error (0 on success), -1 without a book.
  int ModifySelectedEntry(std::uint16_t id, CXString const& name, CXString const& fax, CXString const& field0,
                          CXString const& field3, CXString const& field4, CXString const& number);
  bool DeleteEntryFromPhonebook(std::uint16_t id);
  /// Deletes every recipient's entry or group; false when one of them failed.
  bool DeletePhonebookEntries(std::vector<FAX_RECIPIENT> const& recipients);

  /// Adds a group; the engine's result as AddEntry, the new id in `id`.
  int AddGroup(CXString const& name, std::uint16_t& id, bool showWarnings);
  bool ModifyGroupName(std::uint16_t id, CXString const& name);
  void SetCurrentGroupId(std::uint16_t id) { m_nCurrentGroup = id; }
  /// Reads the member ids of the current group.
  bool LoadGroupMembers();
  /// The member count of a group, -1 when it cannot be read.
  int GetGroupMemberCount(std::uint16_t id);
  int GetCurrentGroupSize() const { return static_cast<int>(m_oCurrentMembers.size()); }
  std::vector<std::uint16_t> const& GetCurrentGroupMemberIds() const { return m_oCurrentMembers; }
  /// The id of the group of that name, -1 when there is none.
  int GetGroupId(CXString const& name);
  void ResetCurrentGroup();
  bool AddEntryToGroup(std::uint16_t group, std::uint16_t member);
  bool AddEntryToGroup(std::uint16_t group, CXString const& name, CXString const& fax);
  /// Adds the entry (when the book has none of that name and number) and makes it a member.
  bool AddEntryToGroup(std::uint16_t group, CXString const& name, CXString const& fax, CXString const& field0,
                       CXString const& field3, CXString const& field4, CXString const& number);
  bool AddEntriesToGroup(std::uint16_t group, std::vector<std::uint16_t> const& members);
  bool RemoveEntryFromGroup(std::uint16_t group, std::uint16_t member);
  bool RemoveEntriesFromGroup(std::uint16_t group, std::vector<std::uint16_t> const& members);
  /// The work record of group operations, sized for the open book.
  bool AllocGroupEntry();
  void RemoveGroupEntry();

  /// Enumerations from now on list only names that start with the text (without case).
  void SetPhonebookFilter(CXString const& text);
  CXString GetFilter() const { return m_sFilter; }

  /// True exactly when `count` is 1000; shows the book-full warning then when asked.
  bool isPhonebookFull(int count, bool showWarnings);
  /// Turns the open ANSI book into a Unicode one beside it ("<name>.tpb") with every entry and
  /// group; the new book is open afterwards.
  bool ConvertPhonebook();

  /// The Unicode book path of an old book: the path up to its last '.' followed by "tpb".
  static CXString ConvertedBookPath(CXString const& oldPath);

 private:
  struct Book;
  using Row = PhonebookRow;
  bool OpenPhonebook(CXString const& path, int depth, int mode);
  bool FailOpen();
  void ShowWarning(tlm::texts::TextId captionId, CXString const& text);
  void ShowFullWarning();
  int AddRow(Row const& row, bool showWarnings);
  bool ReadRow(Row& row, CXString const& name, CXString const& fax, std::uint16_t id);
  /// Every record of the book (groups with their members when asked), through the filter when
  /// `filtered`; stops after 1001 rows.
  bool LoadRows(std::vector<Row>& rows, bool includeGroups, bool filtered);
  FAX_RECIPIENT ToRecipient(Row const& row) const;
  static PhonebookEntry ToEntry(Row const& row);
  template <typename F>
  auto WithSet(F&& f);

  std::unique_ptr<PhonebookEngine> m_pEngine;
  std::unique_ptr<Book> m_pBook;
  bool m_bLibraryLoaded = false;
  bool m_bLibraryLookedFor = false;
  bool m_bLibraryPresent = false;
  CXString m_sLibraryPath;
  CXString m_sPath;
  bool m_bReadOnly = false;
  bool m_bUnicodeMode = true;
  HWND m_hOwner = nullptr;
  CXString m_sPrinterName;
  bool m_bRecipientKindFlag = false;
  bool m_bRightToLeft = false;
  CXString m_sFilter;
  int m_nReadError = 0;
  std::uint16_t m_nCurrentGroup = 0;
  std::vector<std::uint16_t> m_oCurrentMembers;
};
