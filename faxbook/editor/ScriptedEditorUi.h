// ScriptedEditorUi: an IEditorUi without a screen: dialogs and file choices are answered from
// queues in order and every call is kept as a line of a transcript (text ids, titles, menu
// states, rows); for tests and the headless test driver of tlmfaxbook.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "IEditorUi.h"
#include "RecordingEditorPort.h"

class ScriptedEditorUi : public IEditorUi {
 public:
  /// A dialog's script: what the user does in it once it started.
  using EntryScript = std::function<void(CPhonebookEntryDlg&)>;
  using GroupScript = std::function<void(CPhonebookGroupDlg&)>;
  using AddMembersScript = std::function<void(CAddGroupMemberDlg&)>;
  using CsvScript = std::function<void(CImportExportDlg&)>;
  /// The conversion prompt's answer: IDYES, IDNO, or kHelpThenYes / kHelpThenNo.
  static constexpr int kHelpThenYes = 0x106;
  static constexpr int kHelpThenNo = 0x107;

  void QueueEntry(EntryScript script) { m_oEntry.push_back(std::move(script)); }
  void QueueGroup(GroupScript script) { m_oGroup.push_back(std::move(script)); }
  void QueueAddMembers(AddMembersScript script) { m_oAddMembers.push_back(std::move(script)); }
  void QueueCsv(CsvScript script) { m_oCsv.push_back(std::move(script)); }
  void QueuePrompt(int answer) { m_oPrompt.push_back(answer); }
  /// The next file dialog: a path, or nothing for Cancel.
  void QueueFile(std::optional<CXString> path) { m_oFiles.push_back(std::move(path)); }
  /// The answers of the next message boxes (the core's port).
  void AnswerNextBoxes(std::vector<int> answers) { m_oCore.AnswerNextBoxes(std::move(answers)); }

  /// Every call in order, one line each (texts as UTF-8).
  std::vector<std::string> const& Transcript() const { return m_oCore.Calls(); }
  /// The lines that begin with the prefix ("title", "menu", "rows 1045", ...).
  std::vector<std::string> Lines(std::string const& prefix) const;
  std::string LastLine(std::string const& prefix) const;
  void ClearTranscript() { m_oCore.ClearCalls(); }
  /// Adds a line of a front end that keeps this transcript beside its own screen.
  void Note(std::string line) { Record(std::move(line)); }
  /// Whether every queued answer was used.
  bool AllAnswersUsed() const;
  /// The last size set and whether a direction was set right-to-left.
  int Width() const { return m_nWidth; }
  int Height() const { return m_nHeight; }

  // EditorPort
  void BeginWaitCursor() override { m_oCore.BeginWaitCursor(); }
  void EndWaitCursor() override { m_oCore.EndWaitCursor(); }
  void SetRedraw(int controlId, bool on) override;
  void RepaintRow(int controlId, int row) override;
  int MessageBox(CXString const& text, CXString const& caption, unsigned type) override {
    return m_oCore.MessageBox(text, caption, type);
  }
  void MessageDialog(CXString const& caption, CXString const& text) override { m_oCore.MessageDialog(caption, text); }
  void Beep(unsigned type) override { m_oCore.Beep(type); }
  /// Records the progress window's start and end around the work, as the core's port runs it.
  bool RunWithProgress(CXString const& title, CXString const& message, std::function<bool()> const& work,
                       WorkProgress* progress) override {
    return m_oCore.RunWithProgress(title, message, work, progress);
  }

  // IEditorUi
  void SetTitle(int window, CXString const& title) override;
  void SetMenu(std::vector<MenuPopup> const& menu) override;
  void EnableControl(int window, int control, bool enabled) override;
  void ShowControl(int window, int control, bool shown) override;
  void SetControlText(int window, int control, int textId, CXString const& text) override;
  void SetBold(int window, int control) override;
  void SetTooltip(int window, int control, int textId, CXString const& text) override;
  void SetImageButton(int window, int control, BitmapButton const& button) override;
  void SetSideImage(int window, int control, int imageId) override;
  void SetEditLimit(int window, int control, int limit) override;
  void SetReadOnly(int window, int control, bool readOnly) override;
  void SetFocus(int window, int control) override;
  void ShowRows(ListViewUIControl const& list) override;
  void SetDirection(bool rightToLeft) override;
  void SetWindowSize(int width, int height) override;
  int RunEntryDialog(CPhonebookEntryDlg& dialog) override;
  int RunGroupDialog(CPhonebookGroupDlg& dialog) override;
  int RunAddMembersDialog(CAddGroupMemberDlg& dialog) override;
  int RunCsvDialog(CImportExportDlg& dialog, int sideImage) override;
  int RunConversionPrompt(CConvertPhonebookDlg& dialog) override;
  void RunAbout(AboutBox& box) override;
  bool ChooseFile(UIFileSelectionDialog const& request, CXString& path, unsigned long& error) override;
  void ShowHelp(CXString const& page) override;
  void CloseHelp() override;
  /// The transcript lines of the progress window's start and end ("progress <title>", "progress
  /// end"), for a port that runs the work its own way.
  void BeginProgress(CXString const& title, CXString const& message);
  void EndProgress();

  /// A menu as one transcript line: "menu 32771 32773 32774- ..." ('-' marks a greyed item).
  static std::string MenuLine(std::vector<MenuPopup> const& menu);
  /// A list as one line: "rows 1045 Anna* | Bob" ('*' marks a selected row).
  static std::string RowsLine(ListViewUIControl const& list);

 private:
  void Record(std::string line) { m_oCore.Record(std::move(line)); }

  RecordingEditorPort m_oCore;
  std::deque<EntryScript> m_oEntry;
  std::deque<GroupScript> m_oGroup;
  std::deque<AddMembersScript> m_oAddMembers;
  std::deque<CsvScript> m_oCsv;
  std::deque<int> m_oPrompt;
  std::deque<std::optional<CXString>> m_oFiles;
  int m_nWidth = 0;
  int m_nHeight = 0;
};
