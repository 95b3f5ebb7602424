// GtkEditorUi: the editor's port on a GTK 3 desktop: the main window (menu bar, accelerators,
// search box, list, image buttons, drops), the modal dialogs the presenters run, message boxes,
// file choosers, help pages and the progress window. Every decision stays with the presenters:
// this class shows what they set and hands them what the user does.
#pragma once

#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The platform's TRUE and FALSE first: GTK keeps them when they are defined.
#include "IEditorUi.h"

#include <gtk/gtk.h>

class CPhoneBookDlg;
class ScriptedEditorUi;
class XEdit;

namespace faxbook::gtk {

class WorkerUnderLoop;

/// A signal handler (a lambda without captures) as GLib takes it.
template <typename Function>
GCallback Callback(Function* function) {
  return reinterpret_cast<GCallback>(function);
}

/// Gives a control the accessible id "<window>/<control>" (and the same widget name), by which
/// assistive tools and the display tests find it whatever its text.
void NameControl(GtkWidget* widget, int window, int control);
/// Appends the model's rows to a store of the port's list columns (the row's index, its item
/// data, the six texts).
void InsertRows(GtkListStore* store, ListViewUIControl const& model);
/// The Linux path of a Windows path; empty when it cannot be mapped.
std::string LinuxPath(CXString const& windowsPath);

class GtkEditorUi : public IEditorUi {
 public:
  /// Builds the main window, hidden until Run; `helpIndex` is the -h page (a Windows path).
  explicit GtkEditorUi(CXString const& helpIndex);
  ~GtkEditorUi() override;
  GtkEditorUi(GtkEditorUi const&) = delete;
  GtkEditorUi& operator=(GtkEditorUi const&) = delete;

  /// Shows the main window of the started presenter and runs the main loop until it closes.
  void Run(CPhoneBookDlg& window);
  /// Shows the main window and hands the presenter its events, without a loop of its own (for
  /// a caller that runs the main loop itself).
  void Show(CPhoneBookDlg& window);
  /// Keeps every call of the port as the scripted port's transcript line, each appended to the
  /// file at once (for tests that drive the desktop). The file must not exist yet.
  bool RecordTranscriptTo(std::string const& file);

  /// A message box on the screen, kept out of the transcript: the boxes of the libraries the
  /// editor runs (their MessageBoxW), which are no call of the port.
  int ShowBox(CXString const& text, CXString const& caption, unsigned type);
  /// The same box asked from the worker thread of a piece of work that runs under the progress
  /// window: shown by the window's thread and the answer handed back; nothing on other threads.
  std::optional<int> ShowBoxForWorker(CXString const& text, CXString const& caption, unsigned type);

  // EditorPort
  void BeginWaitCursor() override;
  void EndWaitCursor() override;
  void SetRedraw(int controlId, bool on) override;
  void RepaintRow(int controlId, int row) override;
  int MessageBox(CXString const& text, CXString const& caption, unsigned type) override;
  void MessageDialog(CXString const& caption, CXString const& text) override;
  void Beep(unsigned type) override;
  /// The work runs on a thread of its own while the main loop runs on under the modal
  /// progress window; what the user does meanwhile reaches no presenter. Without `progress`
  /// the window shows at once and its bar pulses; with it the window comes after the delay,
  /// its bar and count follow the work and its Cancel asks the work to stop.
  bool RunWithProgress(CXString const& title, CXString const& message, std::function<bool()> const& work,
                       WorkProgress* progress) override;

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

  /// A list view bound to the row model it shows (by the model's control id).
  struct ListView {
    GtkTreeView* view = nullptr;
    GtkListStore* store = nullptr;
    ListViewUIControl* model = nullptr;
    GtkEditorUi* owner = nullptr;
    int columns = -1;
    bool remembersWidths = false;  // the main list: its column widths are kept for the user
  };
  /// The widgets of one window by control id (0 is the window itself).
  struct Window {
    GtkWidget* window = nullptr;
    std::map<int, GtkWidget*> controls;
  };

 private:
  friend struct Signals;

  void BuildMainWindow();
  /// A window's widgets registered under its id for the setters; unregistered at destruction.
  void Register(int window, GtkWidget* widget);
  void Unregister(int window);
  GtkWidget* Control(int window, int control) const;
  void AddControl(int window, int control, GtkWidget* widget);
  /// A list view for the row model of that control id, in window `window`.
  GtkWidget* AddList(int window, int control, bool multiple);
  ListView* FindList(int control);
  void FillList(ListView& list);
  void OnListSelectionChanged(ListView& list);
  /// Selects in the view exactly the rows the model has selected.
  void ShowModelSelection(ListView& list);
  /// An edit field that refuses what `edit()` refuses as it is typed or pasted.
  void FilterEdit(GtkWidget* entry, std::function<XEdit const*()> edit);
  /// Runs a modal dialog built by `build` until `done` answers true after a response.
  int RunModal(GtkWidget* dialog, std::function<bool(int response)> const& done);
  /// Runs a presenter's OK/Cancel dialog to its result: the presenter starts, each response goes to
  /// its OK or Cancel handler until it has a result; then the window is unregistered and the end
  /// recorded as "end <name> <result>".
  template <class Presenter>
  int RunOkCancelDialog(GtkWidget* dialog, int window, Presenter& presenter, void (Presenter::*onOk)(),
                        char const* name, bool okByDefault);
  /// Runs a presenter's command from the main loop once the signal that asked for it returned.
  void Later(std::function<void()> command);
  GtkWindow* ActiveWindow() const;
  /// True while a piece of work runs under the progress window: the presenters are not called.
  bool Working() const { return m_pWorker.load() != nullptr; }
  void ShowProgress(CXString const& title, CXString const& message, WorkProgress* progress);
  void HideProgress();
  // Builders of the dialogs' controls, each registered under its window and control id.
  GtkWidget* NewDialog(int window);
  GtkWidget* NewLabel(int window, int control);
  GtkWidget* NewEntry(int window, int control);
  /// A button whose click runs `command` from the main loop while the dialog `alive` lives.
  GtkWidget* NewButton(int window, int control, std::shared_ptr<bool> const& alive, std::function<void()> command);
  /// The place of a side image (filled by SetSideImage).
  GtkWidget* NewImagePlace(int window, int control);
  void AddResponse(GtkWidget* dialog, int control, int response);
  GtkWidget* SideImage(int imageId) const;

  // Transcript of the scripted port, when recorded.
  void Recorded(std::function<void(ScriptedEditorUi&)> const& call);
  void FlushTranscript();

  CXString m_sHelpIndex;
  CPhoneBookDlg* m_pMain = nullptr;
  Window m_oMain;
  /// The main list's column widths as the user last left them (none: the titles' widths).
  std::vector<int> m_oStoredWidths;
  /// Keeps the main list's column widths for the next start.
  void StoreColumnWidths();
  std::map<int, Window> m_oWindows;
  std::vector<int> m_oOpenOrder;  // the registered windows, the one opened last on top
  std::map<int, std::unique_ptr<ListView>> m_oLists;
  GtkWidget* m_pMenuBar = nullptr;
  GtkWidget* m_pMenuHolder = nullptr;
  GtkAccelGroup* m_pAccel = nullptr;
  GtkWidget* m_pProgress = nullptr;
  guint m_nPulse = 0;
  std::atomic<WorkerUnderLoop*> m_pWorker{nullptr};
  int m_nWaitDepth = 0;
  int m_nApplying = 0;  // > 0 while a setter changes a widget: its signals are not the user's
  std::unique_ptr<ScriptedEditorUi> m_pTranscript;
  std::FILE* m_pTranscriptFile = nullptr;
  std::size_t m_nTranscriptWritten = 0;
};

}  // namespace faxbook::gtk
