// CConvertPhonebookDlg: texts and answers of the conversion prompt.
#include "CConvertPhonebookDlg.h"

#include "EditorHelp.h"
#include "EditorText.h"
#include "IEditorUi.h"

namespace {
constexpr int kWindow = CConvertPhonebookDlg::kTemplate;
}  // namespace

// Control 0 stands for the window's caption. Controls 6 and 7 are the Yes and No buttons, whose
// ids equal the values that OnYes and OnNo return.
void CConvertPhonebookDlg::Start() {
  faxbook::SetText(m_ui, kWindow, 0, 1631);
  faxbook::SetText(m_ui, kWindow, 1403, 1621);
  faxbook::SetText(m_ui, kWindow, 1402, 1629);
  faxbook::SetText(m_ui, kWindow, 6, 10268);
  faxbook::SetText(m_ui, kWindow, 7, 10269);
  faxbook::SetImageButton(m_ui, kWindow, 9, 248, 0);
  m_ui.SetSideImage(kWindow, 1404, kSideImage);
}

void CConvertPhonebookDlg::OnHelp() { m_help.ShowTopic(EditorHelp::kConversion); }
