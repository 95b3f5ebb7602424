// CPhonebook: the editor's view-model of the open phonebook: it owns the PhonebookDB, keeps the
// search filter and fills list row models with one row per entry or group; the dialogs read and
// change entries through it by row index.
#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "CXString.h"
#include "PhonebookDB.h"
#include "PhonebookEntry.h"

class EditorPort;
class ListViewUIControl;

class CPhonebook {
 public:
  /// The columns of a list, in order.
  enum Column { ColumnName, ColumnFax, ColumnOrganization, ColumnPhone, ColumnEmail, ColumnMailbox };
  /// The six texts of an entry, in column order.
  using Texts = std::array<CXString, 6>;
  /// InsertEntryRow's answer for an entry that is not shown.
  static constexpr int kNotInserted = 0xFFFF;
  /// The layouts of SetupColumns: the main window's and the member lists'.
  static constexpr int kMainLayout = 6;
  static constexpr int kMemberLayout = 2;

  /// A closed phonebook whose engine is looked for beside the program; the allowed characters of
  /// fax numbers and mailboxes from the text library.
  CPhonebook(HWND owner, EditorPort& port);
  CPhonebook(CPhonebook const&) = delete;
  CPhonebook& operator=(CPhonebook const&) = delete;

  PhonebookDB& GetDB() { return m_oDb; }
  EditorPort& GetPort() { return m_port; }

  /// The list row operations address from now on; its rows deleted, its columns set up when it
  /// has not `columnCount` of them.
  void AttachMainList(ListViewUIControl* list, int columnCount);
  /// The member list of an open group or add-members dialog (null: none).
  void AttachSecondList(ListViewUIControl* list) { m_pSecondList = list; }
  void SetMainActive(bool mainActive) { m_bMainActive = mainActive; }
  ListViewUIControl* GetActiveList() const;
  ListViewUIControl* GetMainList() const { return m_pMainList; }
  /// Leaves the list with the six columns of the layout (6: main window, 2: member lists).
  void SetupColumns(ListViewUIControl& list, int layout);

  /// Closes the phonebook, empties the filter and the rows of both lists.
  void Clear();
  void SetFilter(CXString const& filter) { m_sFilter = filter; }
  CXString const& GetFilter() const { return m_sFilter; }
  /// Loads the entries through the filter (groups too when asked) and fills the main list; false
  /// (the book closed, the user told) when the book could not be read.
  bool Reload(bool includeGroups);
  /// Fills the active list (the main one when asked or without a second list) from the records.
  void FillList(bool useMain);
  /// Appends a row for the entry to the active list; kNotInserted when its fax number or mailbox
  /// holds a character outside the allowed ones, or the list is absent or has no columns.
  int InsertEntryRow(PhonebookEntry const& entry, bool update);
  /// Every character of the fax number is allowed for fax numbers and of the mailbox for mailboxes.
  bool HasAllowedCharacters(CXString const& faxNumber, CXString const& mailbox) const;

  /// Adds an entry (a group when the fax number is empty) cut to the field limits: 0 added, 1 a
  /// blank name, 16 the phonebook is full, 18 it exists already, other values other refusals.
  /// With showInList the row is added to the main list, which is then sorted by name.
  int AddNewEntry(Texts const& texts, bool showMessages, bool showInList);
  /// Replaces the texts of the one selected row's entry; false without exactly one selection or
  /// when the phonebook refuses.
  bool ModifySelected(Texts const& texts);
  /// The stored record of a row of the active list (found by the row's item data).
  bool FindEntry(PhonebookEntry& entry, int row);
  /// Whether the six texts, written with the field limits, equal the row's stored entry.
  bool IsSameEntry(int row, Texts const& texts);
  /// Deletes the entries and groups of the selected rows, and the rows whose entry went.
  void DeleteSelected();
  /// Reads the group of a row into the phonebook's group entry; false for no group.
  bool LoadGroupEntry(int row);

  int GetSelectedIndex() const;
  int GetSelectedCount() const;
  int GetItemCount() const;
  /// The row's texts in the active list (a group's name without its brackets).
  CXString GetName(int row);
  CXString GetFaxNumber(int row) const { return ColumnText(row, ColumnFax); }
  CXString GetOrganization(int row) const { return ColumnText(row, ColumnOrganization); }
  CXString GetPhoneNumber(int row) const { return ColumnText(row, ColumnPhone); }
  CXString GetEmailAddress(int row) const { return ColumnText(row, ColumnEmail); }
  CXString GetMailbox(int row) const { return ColumnText(row, ColumnMailbox); }
  /// True for a row of an individual entry, by the stored record's kind (not by its text).
  bool IsIndividualEntry(int row);
  void SelectOnly(int row);
  /// Copies every row of one list to the other in order; answers the number copied.
  int CopyAllItems(ListViewUIControl& from, ListViewUIControl& to) const;
  bool ListContainsId(std::uint32_t id, ListViewUIControl const& list) const;
  /// Sorts the active list by the column, the other way each time.
  void SortByColumn(int column);
  bool IsOpen() const;
  /// Converts the old-format phonebook at `path` and opens the new one read-write.
  bool ConvertToNewFormat(CXString const& path);

  CXString const& GetAllowedFaxCharacters() const { return m_sAllowedFax; }
  CXString const& GetAllowedMailboxCharacters() const { return m_sAllowedMailbox; }
  std::vector<PhonebookEntry> const& GetRecords() const { return m_oRecords; }
  /// The six texts as an entry of the open phonebook's format stores them (characters or
  /// ANSI bytes beyond the limits dropped, never half a character; "%3s" mailbox in ANSI books).
  Texts ApplyLimits(Texts const& texts) const;
  /// A stored mailbox as the list shows it: without the padding of an ANSI book.
  CXString DisplayMailbox(CXString const& stored) const;

 private:
  CXString ColumnText(int row, int column) const;
  std::uint8_t KindOfRow(int row);

  PhonebookDB m_oDb;
  EditorPort& m_port;
  CXString m_sFilter;
  ListViewUIControl* m_pMainList = nullptr;
  ListViewUIControl* m_pSecondList = nullptr;
  bool m_bMainActive = true;
  std::vector<PhonebookEntry> m_oRecords;
  // The kind of every entry shown, by id: rows keep their kind even when a name has brackets.
  std::unordered_map<std::uint16_t, std::uint8_t> m_oKinds;
  std::array<std::array<bool, 6>, 2> m_oSortDescending{};
  CXString m_sAllowedFax;
  CXString m_sAllowedMailbox;
};
