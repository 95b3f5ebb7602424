// CPhonebookGroupDlg: the group dialog's start, member list and the changes made at OK.
#include "CPhonebookGroupDlg.h"

#include <algorithm>

#include "CAddGroupMemberDlg.h"
#include "CPhonebook.h"
#include "CPhonebookEntryDlg.h"
#include "EditorHelp.h"
#include "EditorText.h"
#include "IEditorUi.h"
#include "ListViewUIControl.h"
#include "tlmwin/ui.h"

namespace {

using faxbook::SetBoldText;
using faxbook::SetText;
using faxbook::Text;

constexpr int kWindow = kGroupWindow;

}  // namespace

// The id passed in is provisional: Prepare replaces it with the selected group's, and OnOK with
// that of a newly added group.
CPhonebookGroupDlg::CPhonebookGroupDlg(std::uint16_t groupId, IEditorUi& ui, EditorHelp& help)
    : m_nGroupId(groupId), m_ui(ui), m_help(help) {}

CPhonebookGroupDlg::~CPhonebookGroupDlg() {
  // Without Prepare there is nothing to undo. Otherwise the member list is detached here, before
  // its unique_ptr destroys it, so the view-model keeps no pointer to a dead list; the main list
  // becomes active again and the group entry from Prepare is released.
  if (!m_pPhonebook) return;
  m_pPhonebook->AttachSecondList(nullptr);
  m_pPhonebook->SetMainActive(true);
  m_pPhonebook->GetDB().RemoveGroupEntry();
}

bool CPhonebookGroupDlg::Prepare(CPhonebook& phonebook, bool newGroup) {
  // Set before anything can fail, so the destructor also cleans up after a Prepare that returned
  // false.
  m_pPhonebook = &phonebook;
  m_bNewGroup = newGroup;
  m_bReadOnly = phonebook.GetDB().IsReadOnly();
  if (!phonebook.GetDB().AllocGroupEntry()) return false;
  if (!newGroup) {
    // The row number below comes from the main list, so that list must be the active one when the
    // view-model looks the row up.
    phonebook.SetMainActive(true);
    ListViewUIControl* main = phonebook.GetMainList();
    if (!main || main->GetSelectedCount() != 1) return false;
    int row = main->GetNextSelected(0);
    // Only a group row can be edited here; an individual entry or a group that does not load ends
    // the preparation.
    if (phonebook.IsIndividualEntry(row) || !phonebook.LoadGroupEntry(row)) return false;
    // A row's item data carries its 16-bit id; OnOK reads the members' ids the same way.
    m_nGroupId = static_cast<std::uint16_t>(main->GetItemData(row));
    m_sName = phonebook.GetName(row);
  }
  // Made last, so the list exists only when Prepare returns true. Observing it brings its clicks
  // and selection changes to Notify.
  m_pMembers = std::make_unique<ListViewUIControl>(kMembers, &m_ui);
  m_pMembers->Attach(0);
  m_pMembers->AddObserver(this);
  return true;
}

// Call only after Prepare returned true: the book and the member list are used without a check.
void CPhonebookGroupDlg::Start() {
  CPhonebook& book = *m_pPhonebook;
  SetText(m_ui, kWindow, 0, m_bNewGroup ? faxbook::TextId(1278) : faxbook::TextId(1275));
  SetBoldText(m_ui, kWindow, 1254, 1273);
  SetBoldText(m_ui, kWindow, 1256, 1076);
  SetBoldText(m_ui, kWindow, 1261, 1277);
  SetText(m_ui, kWindow, kPropertiesButton, 404);
  SetText(m_ui, kWindow, kRemoveButton, 1028);
  SetText(m_ui, kWindow, kAddButton, 1279);
  SetText(m_ui, kWindow, 1, 165);
  SetText(m_ui, kWindow, 2, 166);
  faxbook::SetImageButton(m_ui, kWindow, kPropertiesButton, 232, 237);
  faxbook::SetImageButton(m_ui, kWindow, kRemoveButton, 240, 239);
  faxbook::SetImageButton(m_ui, kWindow, kAddButton, 236, 238);
  faxbook::SetImageButton(m_ui, kWindow, kHelpButton, 248, 0);
  m_ui.SetSideImage(kWindow, 1380, 201);
  if (m_bReadOnly) {
    // The name edit is not set up in this case; SetName and TypeCharacter return before using it.
    m_ui.EnableControl(kWindow, kName, false);
  } else {
    m_ui.SetEditLimit(kWindow, kName, kNameLimit);
    m_oNameEdit.Attach(nullptr);
    m_oNameEdit.SetCharacters(u"|[]", false);
  }
  book.SetupColumns(*m_pMembers, CPhonebook::kMemberLayout);
  book.AttachSecondList(m_pMembers.get());
  if (m_bNewGroup) {
    // The individual entries selected in the main window start as members.
    ListViewUIControl* main = book.GetMainList();
    // With no main list the row starts at -1 and the loop does not run. Rows without a fax number
    // are skipped.
    for (int row = main ? main->GetNextSelected(0) : -1; row >= 0; row = main->GetNextSelected(row + 1))
      if (!main->GetItemText(row, CPhonebook::ColumnFax, 60).IsEmpty()) main->CopyItemTo(row, *m_pMembers);
    // CopyItemTo puts each at the top: back to the main list's order.
    std::vector<ListViewUIControl::Row> rows;
    // Selected rows A, B, C stand as C, B, A after copying; reading from the bottom gives A, B, C
    // again. The rows are copied out first because the list is then emptied and refilled.
    for (int i = m_pMembers->GetItemCount() - 1; i >= 0; --i) rows.push_back(m_pMembers->GetRow(i));
    m_pMembers->DeleteAllItems();
    for (auto const& r : rows) {
      int at = m_pMembers->InsertItem(r.data, false);
      for (int c = 0; c < ListViewUIControl::kColumns; ++c) m_pMembers->SetItemText(at, c, r.texts[static_cast<std::size_t>(c)], false);
    }
  } else {
    m_ui.SetControlText(kWindow, kName, 0, m_sName);
    // InsertEntryRow is given no list, so the member list has to be active before the rows go in.
    book.SetMainActive(false);
    for (std::uint16_t id : book.GetDB().GetCurrentGroupMemberIds()) {
      PhonebookEntry entry;
      // A member id whose entry cannot be read gets no row.
      if (book.GetDB().GetPhonebookEntry(entry, CXString(), CXString(), id)) book.InsertEntryRow(entry, false);
    }
  }
  m_pMembers->ClearSelection();
  // The new-group path has not switched lists yet; from here on both paths work on the member
  // list.
  book.SetMainActive(false);
  m_ui.ShowRows(*m_pMembers);
  UpdateButtons();
  faxbook::SetTooltip(m_ui, kWindow, kPropertiesButton, 1026);
  faxbook::SetTooltip(m_ui, kWindow, kRemoveButton, 1028);
  faxbook::SetTooltip(m_ui, kWindow, kAddButton, 1279);
}

void CPhonebookGroupDlg::SetName(CXString const& name) {
  if (m_bReadOnly) return;
  XEdit::Stripped kept = m_oNameEdit.StripRefused(name.Left(kNameLimit));
  if (kept.beep) m_ui.Beep(0xFFFFFFFF);
  // As in the entry dialog, the name is cut to its limit before refused characters are removed, so
  // it can end up shorter than the limit.
  m_sName = kept.text;
  m_ui.SetControlText(kWindow, kName, 0, m_sName);
}

void CPhonebookGroupDlg::TypeCharacter(WCHAR character) {
  if (m_bReadOnly) return;
  if (m_oNameEdit.OnChar(character) == XEdit::Typed::BeepAndSwallow) {
    m_ui.Beep(0xFFFFFFFF);
    return;
  }
  // Control characters are not appended, and a full name takes no more characters, without a beep.
  if (character < 0x20 || m_sName.GetLength() >= kNameLimit) return;
  m_sName += character;
  m_ui.SetControlText(kWindow, kName, 0, m_sName);
}

void CPhonebookGroupDlg::UpdateButtons() {
  // Properties needs exactly one selected member, removal at least one. A read-only book hides the
  // add and remove buttons instead of greying them.
  int selected = m_pMembers->GetSelectedCount();
  m_ui.EnableControl(kWindow, kPropertiesButton, selected == 1);
  if (m_bReadOnly) {
    m_ui.ShowControl(kWindow, kRemoveButton, false);
    m_ui.ShowControl(kWindow, kAddButton, false);
    return;
  }
  m_ui.EnableControl(kWindow, kAddButton, true);
  m_ui.EnableControl(kWindow, kRemoveButton, selected >= 1);
}

void CPhonebookGroupDlg::OnHelp() { m_help.ShowTopic(m_bNewGroup ? EditorHelp::kNewGroup : EditorHelp::kGroupProperties); }

void CPhonebookGroupDlg::OnRemove() {
  if (m_bReadOnly) return;
  // Only the list changes here; the book's group is not altered until OnOK compares the two.
  m_pMembers->DeleteSelectedItems();
  m_ui.ShowRows(*m_pMembers);
  UpdateButtons();
}

void CPhonebookGroupDlg::OnAddMembers() {
  if (m_bReadOnly) return;
  {
    // The inner block ends the dialog's life before the list is shown again and the buttons are
    // updated.
    CAddGroupMemberDlg dialog(*this);
    m_ui.RunAddMembersDialog(dialog);
  }
  m_ui.ShowRows(*m_pMembers);
  UpdateButtons();
}

void CPhonebookGroupDlg::OnMemberProperties() {
  // GetSelectedIndex answers for the active list, and the row is then used on the member list, so
  // the two must be the same.
  m_pPhonebook->SetMainActive(false);
  int row = m_pPhonebook->GetSelectedIndex();
  if (row < 0 || m_pMembers->GetItemText(row, CPhonebook::ColumnFax, 60).IsEmpty()) return;
  // No owner is passed, so the entry dialog does not offer the personal copy.
  CPhonebookEntryDlg dialog(m_ui, m_help, *m_pPhonebook);
  dialog.SetMode(CPhonebookEntryDlg::ModeView, true);
  m_ui.RunEntryDialog(dialog);
  m_pPhonebook->SetMainActive(false);
}

void CPhonebookGroupDlg::OnOK() {
  PhonebookDB& db = m_pPhonebook->GetDB();
  if (m_sName.IsEmpty()) {
    m_ui.Beep(MB_ICONWARNING);
    m_ui.MessageBox(Text(1045), Text(1089), MB_OK | MB_ICONWARNING);
    m_ui.SetFocus(kWindow, kName);
    return;
  }
  if (m_bReadOnly) {
    m_oResult = 1;
    return;
  }
  // Stays empty for a new group, so every listed row is added below.
  std::vector<std::uint16_t> before;
  if (m_bNewGroup) {
    std::uint16_t id = 0;
    // Success is judged by the id: it starts at 0, and a 0 afterwards keeps the dialog open with
    // the focus on the name.
    db.AddGroup(m_sName, id, true);
    if (id == 0) {
      m_ui.SetFocus(kWindow, kName);
      return;
    }
    m_nGroupId = id;
  } else {
    // The rename comes first; if it fails, no member has been added or removed yet.
    if (!db.ModifyGroupName(m_nGroupId, m_sName)) {
      m_ui.SetFocus(kWindow, kName);
      return;
    }
    before = db.GetCurrentGroupMemberIds();
    // The ids are a snapshot taken before any change. With {3, 5} before and {5, 8} in the list, 3
    // is removed here, 8 is added below and 5 is left alone.
    for (std::uint16_t id : before)
      if (!m_pPhonebook->ListContainsId(id, *m_pMembers)) db.RemoveEntryFromGroup(m_nGroupId, id);
  }
  // Every member of the list; one already in the group is not added a second time.
  for (int row = 0; row < m_pMembers->GetItemCount(); ++row) {
    auto id = static_cast<std::uint16_t>(m_pMembers->GetItemData(row));
    if (std::find(before.begin(), before.end(), id) == before.end()) db.AddEntryToGroup(m_nGroupId, id);
  }
  m_oResult = 1;
}

void CPhonebookGroupDlg::Notify(int subjectId) {
  // Notifications from any other subject, or before the member list exists, are ignored.
  if (!m_pMembers || subjectId != m_pMembers->GetSubjectId()) return;
  if (m_pMembers->WasDoubleClicked() && m_pMembers->GetSelectedCount() > 0) OnMemberProperties();
  else if (m_pMembers->WasColumnClicked()) {
    // SortByColumn takes only the column, so the member list is made active first or the sort
    // would go to the main list.
    m_pPhonebook->SetMainActive(false);
    m_pPhonebook->SortByColumn(m_pMembers->GetClickedColumn());
    m_ui.ShowRows(*m_pMembers);
  }
  // Runs after every notification of the list, as the selection that decides the buttons may have
  // changed.
  UpdateButtons();
}
