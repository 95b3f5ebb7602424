// CAddGroupMemberDlg: the presenter of the add-members dialog: every individual entry of the
// book (searchable) beside the members being chosen, copied back to the group dialog at OK.
#pragma once

#include <memory>
#include <optional>

#include "CXString.h"
#include "Observer.h"

class CPhonebookGroupDlg;
class ListViewUIControl;

class CAddGroupMemberDlg : public Observer {
 public:
  enum Control { kSearchBox = 1027, kEntries = 1279, kChosen = 1280, kEntryProperties = 1283, kAddButton = 1046,
                 kMemberProperties = 1284, kRemoveButton = 1018, kHelpButton = 9 };

  explicit CAddGroupMemberDlg(CPhonebookGroupDlg& groupDialog);
  /// Gives the view-model the group dialog's lists back, the member list active.
  ~CAddGroupMemberDlg() override;

  void Start();
  void OnSearchChanged(CXString const& text);
  /// Copies the selected entries to the chosen members, each once.
  void OnAdd();
  void OnRemove();
  void OnEntryProperties();
  void OnMemberProperties();
  void OnOk();
  void OnCancel() { m_oResult = 2; }
  void OnHelp();
  void UpdateEntryButtons();
  void UpdateMemberButtons();
  void Notify(int subjectId) override;

  ListViewUIControl& GetEntries() { return *m_pEntries; }
  ListViewUIControl& GetChosen() { return *m_pChosen; }
  std::optional<int> GetResult() const { return m_oResult; }

 private:
  void View(bool mainActive);

  CPhonebookGroupDlg& m_group;
  ListViewUIControl* m_savedMain = nullptr;
  std::unique_ptr<ListViewUIControl> m_pEntries;
  std::unique_ptr<ListViewUIControl> m_pChosen;
  bool m_bInitialised = false;
  bool m_bSearchNotify = true;
  std::optional<int> m_oResult;
};
