// IEditorUi: the one port through which the editor's presenters reach the user: view setters
// (title, menu, controls, texts, rows, direction, size) and the runners of the dialogs. It
// extends the core's EditorPort (wait cursor, list repaint, message boxes, beeps).
#pragma once

#include <vector>

#include "CXString.h"
#include "EditorPort.h"

class AboutBox;
class BitmapButton;
class CAddGroupMemberDlg;
class CConvertPhonebookDlg;
class CImportExportDlg;
class CPhonebookEntryDlg;
class CPhonebookGroupDlg;
class ListViewUIControl;
class UIFileSelectionDialog;

/// One item of a pop-up menu; command 0 is a separator.
struct MenuItemState {
  int textId = 0;
  unsigned command = 0;
  bool greyed = false;
};
struct MenuPopup {
  int textId = 0;
  std::vector<MenuItemState> items;
};

/// The windows the setters address, by their left-to-right template.
enum EditorWindow { kMainWindow = 103, kEntryWindow = 186, kGroupWindow = 190, kAddMembersWindow = 191 };

class IEditorUi : public EditorPort {
 public:
  /// View setters. A text of the text library carries its id (0 for other texts).
  virtual void SetTitle(int window, CXString const& title) = 0;
  virtual void SetMenu(std::vector<MenuPopup> const& menu) = 0;
  virtual void EnableControl(int window, int control, bool enabled) = 0;
  virtual void ShowControl(int window, int control, bool shown) = 0;
  virtual void SetControlText(int window, int control, int textId, CXString const& text) = 0;
  /// A label drawn in a bold copy of its font (weight 700).
  virtual void SetBold(int window, int control) = 0;
  virtual void SetTooltip(int window, int control, int textId, CXString const& text) = 0;
  /// An owner-drawn image button: its images, size and image area.
  virtual void SetImageButton(int window, int control, BitmapButton const& button) = 0;
  /// A side image (transparent colour RGB(0,128,0)) drawn at the place of a hidden static.
  virtual void SetSideImage(int window, int control, int imageId) = 0;
  /// An edit field's limit in characters; read-only fields take no input.
  virtual void SetEditLimit(int window, int control, int limit) = 0;
  virtual void SetReadOnly(int window, int control, bool readOnly) = 0;
  virtual void SetFocus(int window, int control) = 0;
  /// The rows or the selection of the list changed; the front end shows the model as it is.
  virtual void ShowRows(ListViewUIControl const& list) = 0;
  /// The templates of every window from now on: the right-to-left twins when set.
  virtual void SetDirection(bool rightToLeft) = 0;
  /// The main window's outer size in pixels.
  virtual void SetWindowSize(int width, int height) = 0;

  /// Dialog runners: each runs its presenter modally and answers the dialog's result.
  virtual int RunEntryDialog(CPhonebookEntryDlg& dialog) = 0;
  virtual int RunGroupDialog(CPhonebookGroupDlg& dialog) = 0;
  virtual int RunAddMembersDialog(CAddGroupMemberDlg& dialog) = 0;
  virtual int RunCsvDialog(CImportExportDlg& dialog, int sideImage) = 0;
  /// The old-format conversion prompt: IDYES (6) or IDNO (7).
  virtual int RunConversionPrompt(CConvertPhonebookDlg& dialog) = 0;
  /// The About box, modal; its texts come from the box (AboutBox::Start).
  virtual void RunAbout(AboutBox& box) = 0;
  /// The file dialog of the request; true with the chosen path, else false and the dialog's
  /// error (0 for Cancel).
  virtual bool ChooseFile(UIFileSelectionDialog const& request, CXString& path, unsigned long& error) = 0;
  /// Opens a help page (an HTML file) with the desktop's handler for it.
  virtual void ShowHelp(CXString const& page) = 0;
  /// Closes every help window that was opened.
  virtual void CloseHelp() = 0;
};
