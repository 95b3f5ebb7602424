// CAddGroupMemberDlg: choosing further members from every individual entry of the book.
#include "CAddGroupMemberDlg.h"

#include "CPhonebook.h"
#include "CPhonebookEntryDlg.h"
#include "CPhonebookGroupDlg.h"
#include "EditorHelp.h"
#include "EditorText.h"
#include "IEditorUi.h"
#include "ListViewUIControl.h"

namespace {

using faxbook::SetText;

constexpr int kWindow = kAddMembersWindow;
constexpr int kTextSearchPrompt = 648;

}  // namespace

// Both lists report to Notify, which ignores them until the end of Start. The view-model is not
// touched yet; Start lends it the lists.
CAddGroupMemberDlg::CAddGroupMemberDlg(CPhonebookGroupDlg& groupDialog) : m_group(groupDialog) {
  IEditorUi& ui = m_group.GetUi();
  m_pEntries = std::make_unique<ListViewUIControl>(kEntries, &ui);
  m_pChosen = std::make_unique<ListViewUIControl>(kChosen, &ui);
  m_pEntries->Attach(0);
  m_pChosen->Attach(0);
  m_pEntries->AddObserver(this);
  m_pChosen->AddObserver(this);
}

CAddGroupMemberDlg::~CAddGroupMemberDlg() {
  if (!m_savedMain) return;  // never started: the view-model's lists were not lent
  CPhonebook& book = m_group.GetPhonebook();
  // The main window's list again, its rows refilled when the group dialog ends.
  book.AttachMainList(m_savedMain, CPhonebook::kMainLayout);
  // OnSearchChanged sets the filter in the view-model and in the database, so both are cleared
  // here.
  book.SetFilter(CXString());
  book.GetDB().SetPhonebookFilter(CXString());
  // The view-model must let go of m_pEntries and m_pChosen in this body, because the members are
  // destroyed right after it.
  book.AttachSecondList(&m_group.GetMemberList());
  book.SetMainActive(false);
}

void CAddGroupMemberDlg::Start() {
  IEditorUi& ui = m_group.GetUi();
  CPhonebook& book = m_group.GetPhonebook();
  // While the flag is down OnSearchChanged returns at once, so the prompt put into the box cannot
  // become a filter.
  m_bSearchNotify = false;
  SetText(ui, kWindow, kSearchBox, kTextSearchPrompt);
  m_bSearchNotify = true;
  SetText(ui, kWindow, 0, 1019);
  faxbook::SetBoldText(ui, kWindow, 1282, 1277);
  SetText(ui, kWindow, kEntryProperties, 1026);
  SetText(ui, kWindow, kMemberProperties, 1026);
  SetText(ui, kWindow, kRemoveButton, 1028);
  SetText(ui, kWindow, kAddButton, 1022);
  SetText(ui, kWindow, 1, 165);
  SetText(ui, kWindow, 2, 166);
  faxbook::SetImageButton(ui, kWindow, kEntryProperties, 232, 237);
  faxbook::SetImageButton(ui, kWindow, kAddButton, 230, 231);
  faxbook::SetImageButton(ui, kWindow, kMemberProperties, 232, 237);
  faxbook::SetImageButton(ui, kWindow, kRemoveButton, 240, 239);
  faxbook::SetImageButton(ui, kWindow, kHelpButton, 248, 0);
  ui.SetSideImage(kWindow, 1406, 253);
  ui.SetSideImage(kWindow, 1407, 201);
  // Read before AttachMainList replaces it. The destructor hands this list back and takes null to
  // mean that Start did not run.
  m_savedMain = book.GetMainList();
  book.AttachMainList(m_pEntries.get(), CPhonebook::kMainLayout);
  book.SetupColumns(*m_pEntries, CPhonebook::kMemberLayout);
  book.AttachSecondList(m_pChosen.get());
  book.SetupColumns(*m_pChosen, CPhonebook::kMemberLayout);
  book.SetFilter(CXString());
  book.Reload(false);
  m_pEntries->ClearSelection();
  // The dialog works on a copy of the group's members. Their own list changes only in OnOk, so
  // OnCancel has nothing to undo.
  book.CopyAllItems(m_group.GetMemberList(), *m_pChosen);
  m_pChosen->ClearSelection();
  ui.ShowRows(*m_pEntries);
  ui.ShowRows(*m_pChosen);
  UpdateEntryButtons();
  UpdateMemberButtons();
  faxbook::SetTooltip(ui, kWindow, kEntryProperties, 404);
  faxbook::SetTooltip(ui, kWindow, kMemberProperties, 404);
  faxbook::SetTooltip(ui, kWindow, kAddButton, 40255);
  faxbook::SetTooltip(ui, kWindow, kRemoveButton, 1028);
  // From here on Notify acts on the lists; the selection changes made while filling them are left
  // out.
  m_bInitialised = true;
}

void CAddGroupMemberDlg::OnSearchChanged(CXString const& text) {
  if (!m_bSearchNotify) return;
  CPhonebook& book = m_group.GetPhonebook();
  book.SetFilter(text);
  book.GetDB().SetPhonebookFilter(text);
  book.Reload(false);
  m_pEntries->ClearSelection();
  m_group.GetUi().ShowRows(*m_pEntries);
  UpdateEntryButtons();
}

void CAddGroupMemberDlg::OnAdd() {
  CPhonebook& book = m_group.GetPhonebook();
  // Rows are deselected but not deleted, so the indices hold during the loop. With rows 2 and 5
  // selected the search starts at 0, then 3, then 6, where a negative result ends it.
  for (int row = m_pEntries->GetNextSelected(0); row >= 0; row = m_pEntries->GetNextSelected(row + 1)) {
    m_pEntries->SetSelected(row, false);
    // Entries are compared by the id in their item data. One that is already chosen loses its
    // selection but is not copied a second time.
    if (!book.ListContainsId(m_pEntries->GetItemData(row), *m_pChosen)) m_pEntries->CopyItemTo(row, *m_pChosen);
  }
  m_group.GetUi().ShowRows(*m_pEntries);
  m_group.GetUi().ShowRows(*m_pChosen);
  UpdateEntryButtons();
  UpdateMemberButtons();
}

void CAddGroupMemberDlg::OnRemove() {
  m_pChosen->DeleteSelectedItems();
  m_group.GetUi().ShowRows(*m_pChosen);
  UpdateMemberButtons();
}

// The flag makes the entries (true) or the chosen members (false) the active list before the
// selected row is asked for. Without a selected row no dialog opens.
void CAddGroupMemberDlg::View(bool mainActive) {
  CPhonebook& book = m_group.GetPhonebook();
  book.SetMainActive(mainActive);
  if (book.GetSelectedIndex() < 0) return;
  CPhonebookEntryDlg dialog(m_group.GetUi(), m_group.GetHelp(), book);
  dialog.SetMode(CPhonebookEntryDlg::ModeView, true);
  m_group.GetUi().RunEntryDialog(dialog);
}

void CAddGroupMemberDlg::OnEntryProperties() { View(true); }
void CAddGroupMemberDlg::OnMemberProperties() { View(false); }

// The group's list is emptied first, so it ends up holding what was chosen here, with removed
// members gone and kept ones not doubled.
void CAddGroupMemberDlg::OnOk() {
  ListViewUIControl& members = m_group.GetMemberList();
  members.DeleteAllItems();
  m_group.GetPhonebook().CopyAllItems(*m_pChosen, members);
  m_oResult = 1;
}

void CAddGroupMemberDlg::OnHelp() { m_group.GetHelp().ShowTopic(EditorHelp::kAddMembers); }

// Adding takes one or more rows, the properties exactly one: with three rows selected Add is
// enabled and the properties button is not.
void CAddGroupMemberDlg::UpdateEntryButtons() {
  int selected = m_pEntries->GetSelectedCount();
  m_group.GetUi().EnableControl(kWindow, kAddButton, selected >= 1);
  m_group.GetUi().EnableControl(kWindow, kEntryProperties, selected == 1);
}

void CAddGroupMemberDlg::UpdateMemberButtons() {
  int selected = m_pChosen->GetSelectedCount();
  m_group.GetUi().EnableControl(kWindow, kRemoveButton, selected >= 1);
  m_group.GetUi().EnableControl(kWindow, kMemberProperties, selected == 1);
}

void CAddGroupMemberDlg::Notify(int subjectId) {
  if (!m_bInitialised) return;
  if (subjectId == m_pEntries->GetSubjectId()) {
    // A double click with nothing selected opens no dialog. The buttons are updated afterwards,
    // when the entry dialog has returned.
    if (m_pEntries->WasDoubleClicked() && m_pEntries->GetSelectedCount() > 0) OnEntryProperties();
    UpdateEntryButtons();
  } else if (subjectId == m_pChosen->GetSubjectId()) {
    if (m_pChosen->WasDoubleClicked() && m_pChosen->GetSelectedCount() > 0) OnMemberProperties();
    UpdateMemberButtons();
  }
}
