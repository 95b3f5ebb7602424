// CPhonebookEntryDlg: the presenter of the entry dialog: adds a recipient, changes the selected
// one or shows it read-only; required fields, saving, previous and next over the individual
// rows of the active list, and the copy into the user's personal phonebook.
#pragma once

#include <array>
#include <optional>

#include "CPhonebook.h"
#include "TextId.h"
#include "XEdit.h"

class CPhoneBookDlg;
class EditorHelp;
class IEditorUi;

class CPhonebookEntryDlg {
 public:
  enum Mode { ModeAdd, ModeModify, ModeView };
  // The controls of the dialog.
  enum Control { kName = 1226, kFax = 1227, kOrganization = 1228, kPhone = 1229, kEmail = 1230, kMailbox = 1231,
                 kPersonalBox = 1038, kHelpButton = 9, kPrevious = 1248, kNext = 1250 };
  static constexpr int kFieldControls[6] = {kName, kFax, kOrganization, kPhone, kEmail, kMailbox};
  static constexpr int kLimits[6] = {31, 46, 59, 46, 59, 3};

  /// On the view-model's active list; `owner` is the main window when it opened the dialog.
  CPhonebookEntryDlg(IEditorUi& ui, EditorHelp& help, CPhonebook& phonebook, CPhoneBookDlg* owner = nullptr);
  /// From the main window: its port and help.
  CPhonebookEntryDlg(CPhonebook& phonebook, CPhoneBookDlg* owner);

  /// Add mode is never read-only; view mode always is.
  void SetMode(Mode mode, bool readOnly);
  bool IsAddMode() const { return m_bAddMode; }
  bool IsReadOnly() const { return m_bReadOnly; }

  /// The dialog's start (WM_INITDIALOG).
  void Start();
  /// The user's edits: a field's whole text, a typed character (refused ones beep), the check box.
  void SetFieldText(int field, CXString const& text);
  void TypeCharacter(int field, WCHAR character);
  CXString const& GetFieldText(int field) const { return m_oFields[static_cast<std::size_t>(field)]; }
  /// The restricted edit of a field (0..5), set up by Start: what a front end lets be typed.
  XEdit const& GetEdit(int field) const { return m_oEdits[static_cast<std::size_t>(field)]; }
  void SetAddToPersonal(bool checked) { m_bAddToPersonal = checked; }
  bool IsPersonalBoxShown() const { return m_bPersonalBoxShown; }

  void LoadFromList(int row);
  bool CheckRequiredFields();
  bool HasChanges(int row);
  bool Save();
  void OnOk();
  void OnCancel() { m_oResult = 2; }
  void OnHelp();
  void OnPrevious() { Step(-1); }
  void OnNext() { Step(1); }
  /// Copies the fields into the personal phonebook ("default.tpb" in the personal folder),
  /// made when missing; an older "default.pb" there is offered for conversion.
  void AddToPersonalPhonebook();
  /// The personal phonebook's path; empty when the folder cannot be had.
  static CXString GetPersonalPhonebookPath();

  /// The result the dialog ended with (IDOK, IDCANCEL), none while it is open.
  std::optional<int> GetResult() const { return m_oResult; }

 private:
  void Step(int direction);
  void ShowRequiredMessage(tlm::texts::TextId textId, int focus);
  CPhonebook::Texts Fields() const;

  IEditorUi& m_ui;
  EditorHelp& m_help;
  CPhonebook& m_phonebook;
  CPhoneBookDlg* m_pOwner;
  bool m_bAddMode = true;
  bool m_bReadOnly = false;
  bool m_bAddToPersonal = false;
  bool m_bPersonalBoxShown = false;
  // The last Save stopped at a required field, which then has the focus.
  bool m_bRequiredFailed = false;
  std::array<XEdit, 6> m_oEdits;
  CPhonebook::Texts m_oFields;
  std::optional<int> m_oResult;
};
