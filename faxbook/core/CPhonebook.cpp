// CPhonebook: rows and columns of the editor's lists, the field limits of both phonebook formats,
// the character check, and adding, changing, comparing and deleting entries by row.
#include "CPhonebook.h"

#include <algorithm>
#include <string>

#include "EditorPort.h"
#include "ListViewUIControl.h"
#include "PhonebookRecords.h"
#include "PhonebookText.h"
#include "TalmoUtilities.h"
#include "TextId.h"
#include "TextResourceLoader.h"
#include "tlmwin/ui.h"

namespace {

// Texts of the text library.
constexpr UINT kTextAllowedFax = 1618;
constexpr UINT kTextAllowedMailbox = 1619;
constexpr UINT kTextCannotRead = 1394;
constexpr UINT kTextCannotReadCaption = 1393;
constexpr tlm::texts::TextId kColumnHeaders[ListViewUIControl::kColumns] = {153, 614, 615, 616, 617, 618};
// Column widths in percent of the list's base width; 0 sizes a column to its header.
constexpr int kMainWidths[ListViewUIControl::kColumns] = {20, 16, 16, 16, 16, 16};
constexpr int kMemberWidths[ListViewUIControl::kColumns] = {50, 50, 0, 0, 0, 0};
// Fax number, phone number, e-mail address and mailbox read left to right in any layout: a
// right-to-left list would otherwise show "0711 1" as "1 0711".
constexpr bool kLeftToRight[ListViewUIControl::kColumns] = {false, true, false, true, true, true};
// Characters of a row's text read back.
constexpr int kRowTextCharacters = 60;

// Field limits, in column order: characters of a new-format (Unicode) entry, bytes without the
// terminator of an old-format (ANSI) one.
constexpr int kUnicodeLimits[ListViewUIControl::kColumns] = {31, 46, 59, 46, 59, 3};
constexpr int kAnsiLimits[ListViewUIControl::kColumns] = {31, 46, 59, 59, 59, 59};
// An old-format mailbox is right-aligned in this many positions ("%3s").
constexpr int kAnsiMailboxWidth = 3;

bool IsHighSurrogate(WCHAR c) { return c >= 0xD800 && c <= 0xDBFF; }

// The units of one character at `i`: a surrogate pair stays whole.
int CharacterUnits(LPCWSTR p, int i, int n) { return IsHighSurrogate(p[i]) && i + 1 < n ? 2 : 1; }

// At most `limit` UTF-16 units, never half a pair.
CXString CutUnits(CXString const& text, int limit) {
  LPCWSTR p = text;
  int n = text.GetLength();
  int kept = 0;
  while (kept < n) {
    int units = CharacterUnits(p, kept, n);
    if (kept + units > limit) break;
    kept += units;
  }
  return kept == n ? text : text.Left(kept);
}

// Every character of `text` occurs in `allowed`.
bool AllIn(CXString const& text, CXString const& allowed) {
  LPCWSTR p = text;
  for (int i = 0; i < text.GetLength(); ++i)
    if (allowed.Find(p[i]) < 0) return false;
  return true;
}

CXString Text(tlm::texts::TextId id) { return TextResourceLoader::LoadStringW(static_cast<UINT>(id.Value())); }

CPhonebook::Texts TextsOf(PhonebookEntry const& e) {
  return {e.name, e.faxNumber, e.organization, e.phoneNumber, e.emailAddress, e.mailbox};
}

}  // namespace

CPhonebook::CPhonebook(HWND owner, EditorPort& port) : m_port(port) {
  m_oDb.Initialize(owner, CXString(), false);
  m_sAllowedFax = Text(kTextAllowedFax);
  m_sAllowedMailbox = Text(kTextAllowedMailbox);
}

ListViewUIControl* CPhonebook::GetActiveList() const {
  return m_bMainActive || !m_pSecondList ? m_pMainList : m_pSecondList;
}

void CPhonebook::AttachMainList(ListViewUIControl* list, int columnCount) {
  m_pMainList = list;
  m_bMainActive = true;
  if (!list) return;
  list->DeleteAllItems();
  if (list->GetColumnCount() != columnCount) SetupColumns(*list, columnCount);
}

void CPhonebook::SetupColumns(ListViewUIControl& list, int layout) {
  // Every old column goes, so the list is left with exactly the six (the old column 0 would
  // otherwise stay behind as a seventh).
  for (int i = list.GetColumnCount() - 1; i >= 0; --i) list.DeleteColumn(i);
  int const* widths = layout == kMemberLayout ? kMemberWidths : kMainWidths;
  for (int i = 0; i < ListViewUIControl::kColumns; ++i) list.InsertColumn(i, Text(kColumnHeaders[i]), widths[i], kLeftToRight[i]);
}

void CPhonebook::Clear() {
  m_oDb.ClosePhonebook();
  m_sFilter.Empty();
  m_oKinds.clear();
  if (m_pMainList) m_pMainList->DeleteAllItems();
  if (m_pSecondList) m_pSecondList->DeleteAllItems();
}

bool CPhonebook::Reload(bool includeGroups) {
  m_oRecords.clear();
  if (!IsOpen() || !m_pMainList) return true;
  bool read = false;
  {
    WaitCursor wait(m_port);
    m_oDb.SetPhonebookFilter(m_sFilter);
    read = m_oDb.LoadPhonebookEntries(m_oRecords, includeGroups) || m_oDb.GetReadError() == 0;
    FillList(true);
  }
  if (read) return true;
  // A book that could not be read is closed, never shown (and then written) as an empty one.
  CXString path = m_oDb.GetPhonebook();
  Clear();
  m_port.MessageBox(TalmoUtilities::SafeFormatString(static_cast<LPCWSTR>(Text(kTextCannotRead)), static_cast<LPCWSTR>(path)),
                    Text(kTextCannotReadCaption), MB_OK | MB_ICONWARNING);
  return false;
}

void CPhonebook::FillList(bool useMain) {
  m_bMainActive = useMain || !m_pSecondList;
  ListViewUIControl* list = GetActiveList();
  if (!list) return;
  list->DeleteAllItems();
  list->SetRedraw(false);
  for (PhonebookEntry const& entry : m_oRecords) InsertEntryRow(entry, false);
  list->ClearSelection();
  list->SetSelected(0, true);
  list->SetRedraw(true);
}

int CPhonebook::InsertEntryRow(PhonebookEntry const& entry, bool update) {
  ListViewUIControl* list = GetActiveList();
  CXString mailbox = DisplayMailbox(entry.mailbox);
  if (!HasAllowedCharacters(entry.faxNumber, mailbox) || !list || list->GetColumnCount() <= 0) return kNotInserted;
  m_oKinds[entry.id] = entry.type;
  int row = list->InsertItem(entry.id, false);
  if (entry.type == kPhonebookGroup) {
    list->SetItemText(row, ColumnName, u"[" + entry.name + u"]", false);
  } else {
    Texts texts = TextsOf(entry);
    texts[ColumnMailbox] = mailbox;
    for (int c = 0; c < ListViewUIControl::kColumns; ++c) list->SetItemText(row, c, texts[c], false);
  }
  if (update) list->RepaintRow(row);
  return row;
}

bool CPhonebook::HasAllowedCharacters(CXString const& faxNumber, CXString const& mailbox) const {
  return AllIn(faxNumber, m_sAllowedFax) && AllIn(mailbox, m_sAllowedMailbox);
}

CPhonebook::Texts CPhonebook::ApplyLimits(Texts const& texts) const {
  Texts out;
  bool unicode = m_oDb.IsPhonebookUnicode();
  for (int c = 0; c < ListViewUIControl::kColumns; ++c) {
    CXString text = texts[c];
    if (!unicode && c == ColumnMailbox && !text.IsEmpty() && text.GetLength() < kAnsiMailboxWidth)
      text = CXString(u' ', kAnsiMailboxWidth - text.GetLength()) + text;
    out[c] = unicode ? CutUnits(text, kUnicodeLimits[c]) : phonebooktext::CutToAnsiBytes(text, kAnsiLimits[c]);
  }
  return out;
}

CXString CPhonebook::DisplayMailbox(CXString const& stored) const {
  if (m_oDb.IsPhonebookUnicode()) return stored;
  CXString shown = stored;
  shown.TrimLeft(u' ');
  return shown;
}

int CPhonebook::AddNewEntry(Texts const& texts, bool showMessages, bool showInList) {
  CXString name = texts[ColumnName];
  name.TrimLeft();
  name.TrimRight();
  if (name.IsEmpty()) return 1;
  Texts t = ApplyLimits(texts);
  PhonebookEntry entry;
  entry.name = t[ColumnName];
  entry.faxNumber = t[ColumnFax];
  int result;
  if (t[ColumnFax].IsEmpty()) {
    entry.type = kPhonebookGroup;
    std::uint16_t id = 0;
    result = m_oDb.AddGroup(t[ColumnName], id, showMessages);
  } else {
    entry.organization = t[ColumnOrganization];
    entry.phoneNumber = t[ColumnPhone];
    entry.emailAddress = t[ColumnEmail];
    entry.mailbox = t[ColumnMailbox];
    result = m_oDb.AddEntry(t[ColumnName], t[ColumnFax], t[ColumnOrganization], t[ColumnPhone], t[ColumnEmail],
                            t[ColumnMailbox], showMessages);
  }
  // The engine answers the new id, or 16 / 18, or a negative error.
  if (result == kPhonebookFull || result == kPhonebookNameExists) return result;
  if (result <= 0) return result == 0 ? -1 : result;
  entry.id = static_cast<std::uint16_t>(result);
  if (showInList && m_pMainList) {
    int row = InsertEntryRow(entry, true);
    if (row != kNotInserted) {
      m_pMainList->SortItems(ColumnName, false);
      m_pMainList->SetRedraw(true);
    }
  }
  return 0;
}

bool CPhonebook::ModifySelected(Texts const& texts) {
  m_bMainActive = true;
  ListViewUIControl* list = GetActiveList();
  if (!list || list->GetSelectedCount() != 1) return false;
  int row = list->GetNextSelected(0);
  PhonebookEntry stored;
  if (!FindEntry(stored, row)) return false;
  Texts t = ApplyLimits(texts);
  int error = m_oDb.ModifySelectedEntry(stored.id, t[ColumnName], t[ColumnFax], t[ColumnOrganization], t[ColumnPhone],
                                        t[ColumnEmail], t[ColumnMailbox]);
  if (error != 0) return false;
  if (stored.type == kPhonebookGroup) {
    list->SetItemText(row, ColumnName, u"[" + t[ColumnName] + u"]", true);
    return true;
  }
  t[ColumnMailbox] = DisplayMailbox(t[ColumnMailbox]);
  for (int c = 0; c < ListViewUIControl::kColumns; ++c) list->SetItemText(row, c, t[c], true);
  return true;
}

bool CPhonebook::FindEntry(PhonebookEntry& entry, int row) {
  ListViewUIControl* list = GetActiveList();
  if (!list) return false;
  std::uint32_t data = list->GetItemData(row);
  // The row's item data is the stored id: the texts of a row may not name it (brackets).
  if (data == ListViewUIControl::kNoData || data == 0) return false;
  if (!m_oDb.GetPhonebookEntry(entry, CXString(), CXString(), static_cast<std::uint16_t>(data))) return false;
  m_oKinds[entry.id] = entry.type;
  return true;
}

bool CPhonebook::IsSameEntry(int row, Texts const& texts) {
  PhonebookEntry stored;
  if (!FindEntry(stored, row)) return false;
  Texts have = TextsOf(stored);
  if (m_oDb.IsPhonebookUnicode()) return have == texts;
  // An old-format entry compares as stored: the texts written with the limits, byte for byte.
  Texts want = ApplyLimits(texts);
  for (int c = 0; c < ListViewUIControl::kColumns; ++c)
    if (phonebooktext::AnsiBytes(want[c]) != phonebooktext::AnsiBytes(have[c])) return false;
  return true;
}

void CPhonebook::DeleteSelected() {
  m_bMainActive = true;
  ListViewUIControl* list = GetActiveList();
  if (!list || list->GetSelectedCount() == 0) return;
  m_oRecords.clear();
  WaitCursor wait(m_port);
  std::vector<std::pair<int, bool>> pairs;
  for (int row = list->GetNextSelected(0); row >= 0; row = list->GetNextSelected(row + 1)) {
    PhonebookEntry entry;
    if (!FindEntry(entry, row)) continue;
    m_oRecords.push_back(entry);
    pairs.emplace_back(row, false);
  }
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    pairs[i].second = m_oDb.DeleteEntryFromPhonebook(m_oRecords[i].id);
    if (pairs[i].second) m_oKinds.erase(m_oRecords[i].id);
  }
  bool many = list->GetSelectedCount() > 1;
  if (many) list->SetRedraw(false);
  for (auto it = pairs.rbegin(); it != pairs.rend(); ++it)
    if (it->second) list->DeleteItem(it->first);
  list->ClearSelection();
  if (many) list->SetRedraw(true);
}

bool CPhonebook::LoadGroupEntry(int row) {
  if (!m_oDb.AllocGroupEntry()) return false;
  ListViewUIControl* list = GetActiveList();
  if (!list || row < 0 || row >= list->GetItemCount()) return false;
  PhonebookEntry entry;
  if (!FindEntry(entry, row) || entry.type != kPhonebookGroup) return false;
  m_oDb.SetCurrentGroupId(entry.id);
  return m_oDb.LoadGroupMembers();
}

int CPhonebook::GetSelectedIndex() const {
  ListViewUIControl* list = GetActiveList();
  return list && list->GetSelectedCount() == 1 ? list->GetNextSelected(0) : -1;
}

int CPhonebook::GetSelectedCount() const {
  ListViewUIControl* list = GetActiveList();
  return list ? list->GetSelectedCount() : 0;
}

int CPhonebook::GetItemCount() const {
  ListViewUIControl* list = GetActiveList();
  return list ? list->GetItemCount() : 0;
}

CXString CPhonebook::ColumnText(int row, int column) const {
  ListViewUIControl* list = GetActiveList();
  return list ? list->GetItemText(row, column, kRowTextCharacters) : CXString();
}

std::uint8_t CPhonebook::KindOfRow(int row) {
  ListViewUIControl* list = GetActiveList();
  if (!list) return 0;
  std::uint32_t data = list->GetItemData(row);
  if (data == ListViewUIControl::kNoData) return 0;
  auto it = m_oKinds.find(static_cast<std::uint16_t>(data));
  if (it != m_oKinds.end()) return it->second;
  PhonebookEntry entry;
  return FindEntry(entry, row) ? entry.type : 0;
}

CXString CPhonebook::GetName(int row) {
  CXString text = ColumnText(row, ColumnName);
  if (KindOfRow(row) == kPhonebookGroup && text.GetLength() >= 2 && text[0] == u'[' &&
      text[text.GetLength() - 1] == u']')
    return text.Mid(1, text.GetLength() - 2);
  return text;
}

bool CPhonebook::IsIndividualEntry(int row) { return KindOfRow(row) == kPhonebookEntry; }

void CPhonebook::SelectOnly(int row) {
  ListViewUIControl* list = GetActiveList();
  if (!list || row < 0 || row >= list->GetItemCount()) return;
  list->ClearSelection();
  list->SetSelected(row, true);
}

int CPhonebook::CopyAllItems(ListViewUIControl& from, ListViewUIControl& to) const {
  // Each copy goes to the top of the target, so the last row is copied first.
  int copied = 0;
  for (int row = from.GetItemCount() - 1; row >= 0; --row)
    if (from.CopyItemTo(row, to) >= 0) ++copied;
  return copied;
}

bool CPhonebook::ListContainsId(std::uint32_t id, ListViewUIControl const& list) const {
  return list.FindItemByData(id) >= 0;
}

void CPhonebook::SortByColumn(int column) {
  ListViewUIControl* list = GetActiveList();
  if (!list || column < 0 || column >= ListViewUIControl::kColumns) return;
  bool& descending = m_oSortDescending[list == m_pMainList ? 0 : 1][static_cast<std::size_t>(column)];
  list->SortItems(column, descending);
  descending = !descending;
}

bool CPhonebook::IsOpen() const { return !m_oDb.GetPhonebook().IsEmpty() && m_oDb.IsFileHandleValid(); }

bool CPhonebook::ConvertToNewFormat(CXString const& path) {
  m_oDb.SetPhonebook(path);
  if (!m_oDb.ConvertPhonebook()) return false;
  return m_oDb.OpenPhonebook(PhonebookDB::ConvertedBookPath(path), 0);
}
