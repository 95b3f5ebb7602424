// CConvertPhonebookDlg: the prompt that offers to convert an old-format phonebook to the new
// format: its texts, help and the Yes and No answers.
#pragma once

class CPhonebook;
class EditorHelp;
class IEditorUi;

class CConvertPhonebookDlg {
 public:
  static constexpr int kTemplate = 245;
  static constexpr int kTemplateRightToLeft = 32798;
  static constexpr int kSideImage = 247;

  CConvertPhonebookDlg(IEditorUi& ui, EditorHelp& help, CPhonebook& phonebook) : m_ui(ui), m_help(help), m_phonebook(phonebook) {}
  virtual ~CConvertPhonebookDlg() = default;

  /// Puts the caption and texts of the prompt (WM_INITDIALOG).
  void Start();
  /// The answers: IDYES (6) and IDNO (7) end the prompt with them.
  virtual int OnYes() { return 6; }
  virtual int OnNo() { return 7; }
  /// The help button: the page of the conversion prompt.
  void OnHelp();
  CPhonebook& GetPhonebook() { return m_phonebook; }

 private:
  IEditorUi& m_ui;
  EditorHelp& m_help;
  CPhonebook& m_phonebook;
};
