// MiscRoutines: system chores of installers and maintenance tools: ending processes, privileges,
// the restart question, deleting and copying folder trees, starting programs, fitting a text to
// a control, special folders and dotted version texts.
#pragma once

#include "CXString.h"
#include "tlmwin/kernel.h"
#include "tlmwin/types.h"

/// The tooltip record that FormatStringToFitControlSize fills (the common controls' tool info
/// of 64 bytes: size, flags, owner, id, rectangle, instance, text, parameter).
struct MiscToolInfo {
  UINT cbSize;
  UINT uFlags;
  HWND hwnd;
  UINT_PTR uId;
  RECT rect;
  HINSTANCE hinst;
  LPWSTR lpszText;
  LPARAM lParam;
};

/// Holds no data; made on the stack wherever a routine is needed. Nothing throws.
class MiscRoutines {
 public:
  enum WaitTypeEnum { WAIT_NONE = 0, WAIT_FOR_INPUT_IDLE = 1, WAIT_FOR_FIRST_THREAD = 2 };
  enum OverwriteFilesEnum { OVERWRITE_ALWAYS = 0, OVERWRITE_NEVER = 1, OVERWRITE_IF_NEWER = 2, OVERWRITE_IF_NEWER_OR_SAME = 3 };
  enum VersionEnum { VERSION_NOT_COMPARABLE = 0, VERSION_FIRST_GREATER = 1, VERSION_SECOND_GREATER = 2, VERSION_EQUAL = 3 };

  MiscRoutines() = default;
  virtual ~MiscRoutines() = default;
  MiscRoutines(MiscRoutines const&) = default;
  MiscRoutines& operator=(MiscRoutines const&) = default;

  /// Ends the caller's own processes (same user and session) running `executable`: asked to
  /// close and given `waitMs`, then terminated, or terminated at once with `force`; with
  /// `allInstances` up to 49 attempts. 0 not found or not ended, 1 closed, 2 terminated.
  int TlmKillProcess(CXString const& executable, DWORD waitMs, bool force, bool allInstances);
  /// The first of the caller's own processes (same user and session) running `executable`
  /// (compared without case); false when there is none.
  bool TlmFindProcess(CXString const& executable, DWORD& processId);
  /// Enables a privilege in the own process's token; failures are ignored.
  void SetTokenPrivs(CXString const& privilege);
  /// Window-enumeration callback: posts WM_CLOSE to the window when process `processId` owns it.
  static BOOL TerminateAppEnum(HWND window, LPARAM processId);
  /// Asks whether to restart Windows (texts 41023 and 41024 for empty texts) and restarts on Yes.
  void TlmRebootDlg(CXString const& message, CXString const& caption);
  /// Deletes the folder's files (and, with `recurse`, its sub-folders); see the answer rules in
  /// the source. Links are deleted as links and never entered, so nothing outside the tree goes.
  bool DeleteDir(CXString const& folder, bool recurse, bool scheduleOnReboot, bool keepFolder);
  /// True when the path opens as an existing file (not a folder) for shared reading.
  bool DoesThisFileExist(CXString const& path);
  /// True when the path's attributes can be read.
  bool DoesThisFileOrFolderExist(CXString const& path);
  /// The file-system path of a special folder; false when it has none.
  bool GetCSIDLPath(CXString& path, int csidl);
  /// Starts a program; waits as asked; hands the process handle over when asked. True when it started.
  bool LaunchBinary(CXString const& application, CXString const& commandLine, WaitTypeEnum wait,
                    HANDLE* process = nullptr, STARTUPINFOW const* startup = nullptr);
  /// Shortens `text` with an ellipsis to the control's width; true when it had to be shortened.
  bool FormatStringToFitControlSize(HWND owner, HWND control, CXString& text, CXString& tooltipText,
                                    bool setWindowText, bool fillToolInfo, MiscToolInfo* toolInfo,
                                    bool unescapeAmpersands);
  /// Copies the entries matching `pattern` of one folder into another; true once they were walked.
  /// Relative folders are taken against the current folder, which the copy does not change.
  bool XCopyFileDir(CXString const& source, CXString const& destination, CXString const& pattern,
                    bool createDestination, bool cleanDestinationFirst, OverwriteFilesEnum mode, bool passOn);
  /// Copies one file or folder by the overwrite mode; true when everything that had to be copied was.
  bool XCopyFile(CXString const& source, CXString const& destination, OverwriteFilesEnum mode, bool passOn,
                 bool isFolder);
  /// True when the shell reports an executable type for the file.
  bool IsFileValidExe(CXString const& path);
  /// Compares two dotted version texts.
  VersionEnum CompareFileVersionStrings(CXString const& first, CXString const& second);
  /// The 64-bit value of a dotted version text of one to four parts; false (and 0) otherwise.
  bool GetULLVersionFromStringVersion(CXString const& text, ULONGLONG& value);

 private:
  enum Comparison { SOURCE_NEWER, SOURCE_SAME, SOURCE_OLDER, NOT_COMPARABLE };
  Comparison CompareSourceWithDestination(CXString const& source, CXString const& destination);
  /// Whether an "if newer" mode copies `source` over `destination`.
  bool IsCopiedWhenNewer(CXString const& source, CXString const& destination, OverwriteFilesEnum mode);
  bool CopyFolderPerFile(CXString const& source, CXString const& destination, OverwriteFilesEnum mode, bool passOn);
  bool IsOwnProcess(DWORD processId);
};
