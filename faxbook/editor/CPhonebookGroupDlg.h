// CPhonebookGroupDlg: the presenter of the group dialog: a new group or a group's name and
// members; the member list is the view-model's second list while the dialog is open, and the
// book changes only at OK.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "CXString.h"
#include "Observer.h"
#include "XEdit.h"

class CPhonebook;
class EditorHelp;
class IEditorUi;
class ListViewUIControl;

class CPhonebookGroupDlg : public Observer {
 public:
  enum Control { kName = 1259, kMembers = 1262, kPropertiesButton = 1264, kRemoveButton = 1018, kAddButton = 1046,
                 kHelpButton = 9 };
  static constexpr int kNameLimit = 29;

  CPhonebookGroupDlg(std::uint16_t groupId, IEditorUi& ui, EditorHelp& help);
  /// Gives the view-model its main list back and frees the book's group entry.
  ~CPhonebookGroupDlg() override;

  /// Whether the dialog may run: an existing group must be the one selected row of the main
  /// list and readable.
  bool Prepare(CPhonebook& phonebook, bool newGroup);
  /// The dialog's start (WM_INITDIALOG).
  void Start();
  void SetName(CXString const& name);
  void TypeCharacter(WCHAR character);
  CXString const& GetName() const { return m_sName; }
  /// The restricted edit of the name, set up by Start: what a front end lets be typed.
  XEdit const& GetNameEdit() const { return m_oNameEdit; }
  void OnOK();
  void OnCancel() { m_oResult = 2; }
  void OnHelp();
  /// Deletes the selected members from the list (the book changes at OK).
  void OnRemove();
  void OnAddMembers();
  void OnMemberProperties();
  void UpdateButtons();
  void Notify(int subjectId) override;

  ListViewUIControl& GetMemberList() { return *m_pMembers; }
  CPhonebook& GetPhonebook() { return *m_pPhonebook; }
  IEditorUi& GetUi() { return m_ui; }
  EditorHelp& GetHelp() { return m_help; }
  bool IsReadOnly() const { return m_bReadOnly; }
  bool IsNewGroup() const { return m_bNewGroup; }
  std::uint16_t GetGroupId() const { return m_nGroupId; }
  std::optional<int> GetResult() const { return m_oResult; }

 private:
  std::uint16_t m_nGroupId;
  IEditorUi& m_ui;
  EditorHelp& m_help;
  CPhonebook* m_pPhonebook = nullptr;
  bool m_bNewGroup = true;
  bool m_bReadOnly = false;
  std::unique_ptr<ListViewUIControl> m_pMembers;
  XEdit m_oNameEdit;
  CXString m_sName;
  std::optional<int> m_oResult;
};
