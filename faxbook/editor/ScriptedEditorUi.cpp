// ScriptedEditorUi: queued answers and the transcript of the editor's port.
#include "ScriptedEditorUi.h"

#include "AboutBox.h"
#include "BitmapButton.h"
#include "CAddGroupMemberDlg.h"
#include "CConvertPhonebookDlg.h"
#include "CImportExportDlg.h"
#include "CPhonebookEntryDlg.h"
#include "CPhonebookGroupDlg.h"
#include "ListViewUIControl.h"
#include "UIFileSelectionDialog.h"
#include "tlmwin/ui.h"
#include "tlmwin/unicode.h"

namespace {

// Plays the user for the editor without showing a window. Calls on the port become transcript
// lines, and dialogs, prompts and file choices take their answers from queues in first-in,
// first-out order. An empty queue gives a cancelling or negative answer, so a run does not block
// waiting for input. Lines and LastLine then search the transcript by prefix.
std::string Utf8(CXString const& text) { return tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(text)); }

std::string Where(int window, int control) { return std::to_string(window) + "/" + std::to_string(control); }

// Runs the next script of the queue on the started dialog; the dialog's result, or IDCANCEL
// (recorded) when the script left it open or there was none.
template <typename Dialog, typename Queue>
int RunScripted(Dialog& dialog, Queue& queue, std::string const& name, RecordingEditorPort& core) {
  // Recorded before Start, so whatever Start puts on the controls follows this line in the
  // transcript.
  core.Record("run " + name);
  dialog.Start();
  if (!queue.empty()) {
    // The script leaves the queue before it runs: if it opens another dialog of the same kind,
    // that one takes the next script, and removing an entry cannot destroy the running one.
    auto script = std::move(queue.front());
    queue.pop_front();
    script(dialog);
  }
  // A group dialog closed by OnCancel records "end group 2", while one left open records "end
  // group left open"; the caller gets 2 (IDCANCEL) in both cases.
  if (!dialog.GetResult()) {
    core.Record("end " + name + " left open");
    return IDCANCEL;
  }
  core.Record("end " + name + " " + std::to_string(*dialog.GetResult()));
  return *dialog.GetResult();
}

}  // namespace

// Matches plain text from the start of the line, so the prefix "text 190/12" also finds "text
// 190/1259". End a control number with a space to match it alone. An empty prefix returns the
// whole transcript in order.
std::vector<std::string> ScriptedEditorUi::Lines(std::string const& prefix) const {
  std::vector<std::string> out;
  for (auto const& line : Transcript())
    if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line);
  return out;
}

// An empty string means that no line matched.
std::string ScriptedEditorUi::LastLine(std::string const& prefix) const {
  auto lines = Lines(prefix);
  return lines.empty() ? std::string() : lines.back();
}

// False after a session means that some queued answer was never asked for, for example because an
// expected dialog did not open.
bool ScriptedEditorUi::AllAnswersUsed() const {
  return m_oEntry.empty() && m_oGroup.empty() && m_oAddMembers.empty() && m_oCsv.empty() && m_oPrompt.empty() &&
         m_oFiles.empty();
}

void ScriptedEditorUi::SetRedraw(int controlId, bool on) { m_oCore.SetRedraw(controlId, on); }
void ScriptedEditorUi::RepaintRow(int controlId, int row) { m_oCore.RepaintRow(controlId, row); }

void ScriptedEditorUi::SetTitle(int window, CXString const& title) {
  Record("title " + std::to_string(window) + " " + Utf8(title));
}

// Lists commands in menu order with "-" after greyed ones, such as "menu 101 102-". Separators
// (command 0) are left out, and neither text ids nor the borders between pop-ups appear.
std::string ScriptedEditorUi::MenuLine(std::vector<MenuPopup> const& menu) {
  std::string line = "menu";
  for (auto const& popup : menu)
    for (auto const& item : popup.items) {
      if (item.command == 0) continue;
      line += " " + std::to_string(item.command) + (item.greyed ? "-" : "");
    }
  return line;
}

void ScriptedEditorUi::SetMenu(std::vector<MenuPopup> const& menu) { Record(MenuLine(menu)); }

void ScriptedEditorUi::EnableControl(int window, int control, bool enabled) {
  Record("enable " + Where(window, control) + (enabled ? " on" : " off"));
}

void ScriptedEditorUi::ShowControl(int window, int control, bool shown) {
  Record("show " + Where(window, control) + (shown ? " on" : " off"));
}

// A text from the library gives "text 190/1259 #1648 Name"; with id 0 the "#" part is dropped.
void ScriptedEditorUi::SetControlText(int window, int control, int textId, CXString const& text) {
  Record("text " + Where(window, control) + (textId ? " #" + std::to_string(textId) : std::string()) + " " + Utf8(text));
}

void ScriptedEditorUi::SetBold(int window, int control) { Record("bold " + Where(window, control)); }

// Only the id is recorded; the tooltip's wording is ignored.
void ScriptedEditorUi::SetTooltip(int window, int control, int textId, CXString const&) {
  Record("tooltip " + Where(window, control) + " #" + std::to_string(textId));
}

// Images 10 and 11 at the default size end the line with "10/11 21x22". The image area is not
// recorded, so a change to it does not show in the transcript.
void ScriptedEditorUi::SetImageButton(int window, int control, BitmapButton const& button) {
  Record("button " + Where(window, control) + " " + std::to_string(button.GetNormalImage()) + "/" +
         std::to_string(button.GetDisabledImage()) + " " + std::to_string(button.GetWidth()) + "x" +
         std::to_string(button.GetHeight()));
}

void ScriptedEditorUi::SetSideImage(int window, int control, int imageId) {
  Record("image " + Where(window, control) + " " + std::to_string(imageId));
}

void ScriptedEditorUi::SetEditLimit(int window, int control, int limit) {
  Record("limit " + Where(window, control) + " " + std::to_string(limit));
}

void ScriptedEditorUi::SetReadOnly(int window, int control, bool readOnly) {
  Record("readonly " + Where(window, control) + (readOnly ? " on" : " off"));
}

void ScriptedEditorUi::SetFocus(int window, int control) { Record("focus " + Where(window, control)); }

// Shows column 0 of the rows and stars the selected ones: "rows 5 Anna* | Bob". An empty list
// gives just "rows 5".
std::string ScriptedEditorUi::RowsLine(ListViewUIControl const& list) {
  std::string line = "rows " + std::to_string(list.GetControlId());
  for (int i = 0; i < list.GetItemCount(); ++i) {
    line += i == 0 ? " " : " | ";
    line += Utf8(list.GetItemText(i, 0, 60));
    if (list.GetRow(i).selected) line += "*";
  }
  return line;
}

void ScriptedEditorUi::ShowRows(ListViewUIControl const& list) { Record(RowsLine(list)); }

void ScriptedEditorUi::SetDirection(bool rightToLeft) { Record(rightToLeft ? "direction rtl" : "direction ltr"); }

// The size is kept in members as well as recorded.
void ScriptedEditorUi::SetWindowSize(int width, int height) {
  m_nWidth = width;
  m_nHeight = height;
  Record("size " + std::to_string(width) + "x" + std::to_string(height));
}

int ScriptedEditorUi::RunEntryDialog(CPhonebookEntryDlg& dialog) { return RunScripted(dialog, m_oEntry, "entry", m_oCore); }
int ScriptedEditorUi::RunGroupDialog(CPhonebookGroupDlg& dialog) { return RunScripted(dialog, m_oGroup, "group", m_oCore); }
int ScriptedEditorUi::RunAddMembersDialog(CAddGroupMemberDlg& dialog) {
  return RunScripted(dialog, m_oAddMembers, "addmembers", m_oCore);
}

// Does not go through RunScripted: Start is not called here, no end line is written, and the
// result is IDOK once a script has run, whatever that script did. Without a script it is IDCANCEL.
int ScriptedEditorUi::RunCsvDialog(CImportExportDlg& dialog, int sideImage) {
  Record("run csv " + std::to_string(dialog.GetMode()) + " image " + std::to_string(sideImage));
  if (m_oCsv.empty()) return IDCANCEL;
  auto script = std::move(m_oCsv.front());
  m_oCsv.pop_front();
  script(dialog);
  return IDOK;
}

int ScriptedEditorUi::RunConversionPrompt(CConvertPhonebookDlg& dialog) {
  Record("run prompt");
  dialog.Start();
  // With nothing queued the prompt is answered No.
  int answer = IDNO;
  if (!m_oPrompt.empty()) {
    answer = m_oPrompt.front();
    m_oPrompt.pop_front();
  }
  if (answer == kHelpThenYes || answer == kHelpThenNo) {
    dialog.OnHelp();
    // The combined codes carry the final answer in their low byte, so after the help call the mask
    // must leave IDYES (6) for Yes; any other value leads to OnNo.
    answer &= 0xFF;
  }
  // The dialog's own handlers run, so their effects happen and the returned result is theirs.
  int result = answer == IDYES ? dialog.OnYes() : dialog.OnNo();
  Record("end prompt " + std::to_string(result));
  return result;
}

// Returns as soon as the box has started; no answer is queued for it and no end line is written.
void ScriptedEditorUi::RunAbout(AboutBox& box) {
  Record("run about");
  box.Start();
}

// Records mode, title, flags and extension before answering, so a cancelled request is in the
// transcript too.
bool ScriptedEditorUi::ChooseFile(UIFileSelectionDialog const& request, CXString& path, unsigned long& error) {
  Record("file " + std::string(request.GetMode() == UIFileSelectionDialog::ModeSave ? "save" : "open") + " " +
         Utf8(request.GetTitle()) + " flags " + std::to_string(request.GetFlags()) + " ext " +
         Utf8(request.GetDefaultExtension()));
  error = 0;
  // An empty queue and a queued entry without a path both act as Cancel: error stays 0 and path is
  // untouched. Only the queued entry is removed, since popping an empty queue is undefined.
  if (m_oFiles.empty() || !m_oFiles.front()) {
    if (!m_oFiles.empty()) m_oFiles.pop_front();
    return false;
  }
  path = *m_oFiles.front();
  m_oFiles.pop_front();
  return true;
}

void ScriptedEditorUi::ShowHelp(CXString const& page) { Record("help " + Utf8(page)); }
// Starts with "help " like the lines of ShowHelp, so a search for that prefix returns both kinds.
void ScriptedEditorUi::CloseHelp() { Record("help close"); }
// Only the title is recorded; the second text is dropped.
void ScriptedEditorUi::BeginProgress(CXString const& title, CXString const&) { Record("progress " + Utf8(title)); }
void ScriptedEditorUi::EndProgress() { Record("progress end"); }
