// EditorHelp: the editor's help: the HTML index page named at start, the page of each context
// id beside it, and whether any page was shown (the windows are closed at the end).
#pragma once

#include "CXString.h"

class IEditorUi;

class EditorHelp {
 public:
  // Context ids of the editor's windows.
  static constexpr int kMainWindow = 14130;
  static constexpr int kImport = 14140;
  static constexpr int kExport = 14150;
  static constexpr int kEntryProperties = 14160;
  static constexpr int kNewEntry = 14170;
  static constexpr int kGroupProperties = 14180;
  static constexpr int kNewGroup = 14190;
  static constexpr int kAddMembers = 14200;
  static constexpr int kConversion = 14300;

  /// The index page (a Windows path; empty: no help). Only an HTML page is taken: the desktop's
  /// handler opens what it is given, and a script or launcher would be run.
  EditorHelp(IEditorUi& ui, CXString const& indexPage);

  bool HasHelp() const { return !m_sIndex.IsEmpty(); }
  /// The page of a context id: "<id>.html" beside the index page, the index when it is missing.
  CXString PageOf(int contextId) const;
  /// Shows the page of the context id; nothing without help.
  void ShowTopic(int contextId);
  /// Closes the help windows when any page was shown.
  void CloseAll();
  bool WasShown() const { return m_bShown; }

 private:
  IEditorUi& m_ui;
  CXString m_sIndex;
  bool m_bShown = false;
};
