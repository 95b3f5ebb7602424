// CPhoneBookDlg: the presenter of the main phonebook window: the open book and where it lies,
// the menu state and the commands it gates, the buttons, search box and list, the window size
// kept under HKCU, dropped files, the open, new, save-as, import, export and convert flows,
// the title and the About box.
#pragma once

#include <memory>
#include <vector>

#include "CXString.h"
#include "CommandLine.h"
#include "EditorHelp.h"
#include "IEditorUi.h"
#include "Observer.h"

class CPhonebook;
class ListViewUIControl;

class CPhoneBookDlg : public Observer {
 public:
  // Commands of the menu, the accelerators and the image buttons.
  enum Command : unsigned {
    kNew = 32771, kExport = 32772, kOpen = 32773, kSaveAs = 32774, kImport = 32777, kExit = 32778,
    kProperties = 32779, kDelete = 32780, kNewEntry = 32781, kNewGroup = 32782, kHelpTopics = 32783,
    kAbout = 32784, kSystemAbout = 16
  };
  enum Control { kSearchBox = 1027, kList = 1045, kPropertiesButton = 1397, kNewEntryButton = 1398,
                 kNewGroupButton = 1399, kDeleteButton = 1400 };
  enum LocationKind { kNoBook = 0, kLocal = 1, kShared = 2 };
  static constexpr int kMinWidth = 549;
  static constexpr int kMinHeight = 239;
  static constexpr int kMaxRows = 1000;
  static constexpr int kSearchLimit = 100;

  CPhoneBookDlg(IEditorUi& ui, CommandLine const& commandLine);
  ~CPhoneBookDlg() override;
  CPhoneBookDlg(CPhoneBookDlg const&) = delete;
  CPhoneBookDlg& operator=(CPhoneBookDlg const&) = delete;

  /// The window's start: size, list and view-model, tooltips, search text, the start book, menu
  /// and title.
  void OnInitDialog();
  /// A menu item, an accelerator or the system menu's About; nothing while its item is greyed.
  void OnCommand(unsigned command);
  /// An image button; nothing while it is disabled, else its command.
  void OnButton(int control);
  /// The search box's text changed (by the user).
  void OnSearchChanged(CXString const& text);
  /// Files dropped on the window: exactly one is opened.
  void OnDropFiles(std::vector<CXString> const& files);
  /// The window's outer size changed (by the user or at start).
  void OnSize(int outerWidth, int outerHeight);
  /// WM_CLOSE: the last outer size is kept, help windows closed.
  void OnClose();
  /// Notifications of the list.
  void Notify(int subjectId) override;

  /// Opens a book (start path, Open, a dropped file); true when the new path opened.
  bool OpenPhonebookFile(CXString const& path);
  void OnNewPhonebook();
  void OnOpenPhonebook();
  void OnSavePhonebookAs();
  void OnImport();
  void OnExport();
  void OnProperties();
  void OnNewEntry();
  void OnNewGroup();
  void RebuildMenu();
  void UpdateTitle();

  /// Whether a command's menu item is greyed in the current menu.
  bool IsGreyed(unsigned command) const;
  bool IsButtonEnabled(int control) const;
  std::vector<MenuPopup> const& GetMenu() const { return m_oMenu; }
  CXString const& GetPath() const { return m_sPath; }
  int GetLocationKind() const { return m_nLocationKind; }
  bool IsEditable() const { return m_bEditable; }
  bool IsClosed() const { return m_bClosed; }
  CXString const& GetTitle() const { return m_sTitle; }
  CXString const& GetSearchText() const { return m_sSearchText; }
  CPhonebook& GetPhonebook() { return *m_pPhonebook; }
  ListViewUIControl& GetList() { return *m_pList; }
  IEditorUi& GetUi() { return m_ui; }
  EditorHelp& GetHelp() { return m_oHelp; }
  bool IsRightToLeft() const { return m_bRightToLeft; }

  /// Whether the path is a shared location: a network file system (NFS, CIFS/SMB, a network
  /// FUSE mount such as sshfs), a Windows path on G: to Y:, or one beginning with two backslashes.
  /// Z: is the machine's own tree, shared only when its file system is a network one.
  static bool IsSharedLocation(CXString const& path);
  /// Whether a file system (statfs magic, the mount's type in mountinfo) is one of a network.
  static bool IsNetworkFileSystem(long magic, std::string const& mountType);
  /// The registry key of the window size: "Software\Talmo\<application name>".
  static CXString SizeKeyPath();

 private:
  bool IsPhonebookOpen() const;
  void ResetSearchText();
  void SetButton(int control, bool enabled);
  void UpdateListButtons();
  void FollowEditable();
  /// Reopens the previous book in the mode it had, after a failed open, create or copy.
  void ReopenPrevious(CXString const& previous, bool previousReadOnly);
  /// Reloads and shows the list; a book that could not be read is forgotten.
  void ReloadRows();
  /// With no book open: no path, nothing editable.
  void ForgetBook();
  void RestoreSize();

  IEditorUi& m_ui;
  EditorHelp m_oHelp;
  CXString m_sPath;
  int m_nLocationKind = kNoBook;
  std::unique_ptr<CPhonebook> m_pPhonebook;
  std::unique_ptr<ListViewUIControl> m_pList;
  bool m_bFileCommandsLocked;
  bool m_bReadOnlyStart;
  bool m_bEditable = true;
  bool m_bRightToLeft = false;
  bool m_bSearchNotify = true;
  bool m_bClosed = false;
  int m_nWidth = 0;
  int m_nHeight = 0;
  // The mode the open book was opened in (the -^ start or the engine's read-only fallback).
  bool m_bOpenedReadOnly = false;
  CXString m_sStartPath;
  CXString m_sTitle;
  CXString m_sSearchText;
  std::vector<MenuPopup> m_oMenu;
  std::vector<std::pair<int, bool>> m_oButtons;
};
