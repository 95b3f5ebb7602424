// USER and terminal-services messages of the Win32 interface: message boxes through a replaceable
// dialog host, session messages, the layer's window table and the interactive-process test.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tlmwin/types.h"

// Button sets (the low four bits of the style).
#define MB_OK 0x00000000u
#define MB_OKCANCEL 0x00000001u
#define MB_ABORTRETRYIGNORE 0x00000002u
#define MB_YESNOCANCEL 0x00000003u
#define MB_YESNO 0x00000004u
#define MB_RETRYCANCEL 0x00000005u
#define MB_CANCELTRYCONTINUE 0x00000006u
#define MB_TYPEMASK 0x0000000Fu

// Icons.
#define MB_ICONHAND 0x00000010u
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONQUESTION 0x00000020u
#define MB_ICONEXCLAMATION 0x00000030u
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONASTERISK 0x00000040u
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_ICONMASK 0x000000F0u

// Default buttons.
#define MB_DEFBUTTON1 0x00000000u
#define MB_DEFBUTTON2 0x00000100u
#define MB_DEFBUTTON3 0x00000200u
#define MB_DEFBUTTON4 0x00000300u
#define MB_DEFMASK 0x00000F00u

// Modality and placement.
#define MB_APPLMODAL 0x00000000u
#define MB_SYSTEMMODAL 0x00001000u
#define MB_TASKMODAL 0x00002000u
#define MB_MODEMASK 0x00003000u
#define MB_HELP 0x00004000u
#define MB_NOFOCUS 0x00008000u
#define MB_SETFOREGROUND 0x00010000u
#define MB_DEFAULT_DESKTOP_ONLY 0x00020000u
#define MB_TOPMOST 0x00040000u
#define MB_RIGHT 0x00080000u
#define MB_RTLREADING 0x00100000u
#define MB_SERVICE_NOTIFICATION 0x00200000u

// Answers.
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
#define IDCLOSE 8
#define IDHELP 9
#define IDTRYAGAIN 10
#define IDCONTINUE 11
#define IDTIMEOUT 32000
#define IDASYNC 32001

#ifndef ERROR_INVALID_MSGBOX_STYLE
#define ERROR_INVALID_MSGBOX_STYLE 1410L
#endif

// Terminal-services session messages.
#define WTS_CURRENT_SERVER_HANDLE (static_cast<HANDLE>(nullptr))
#define WTS_CURRENT_SESSION (static_cast<DWORD>(-1))

// GetAncestor flags.
#define GA_PARENT 1u
#define GA_ROOT 2u
#define GA_ROOTOWNER 3u

/// Shows a message box through the process's dialog host and answers the button chosen;
/// 0 with the last error for an owner that is not a window or an unknown button set.
TLM_API int MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType);

/// Sends a message box to a session of the current server. The lengths are in bytes. With bWait
/// the answer is the button chosen, else IDASYNC. FALSE with the last error for another server.
TLM_API BOOL WTSSendMessageW(HANDLE hServer, DWORD SessionId, LPWSTR pTitle, DWORD TitleLength, LPWSTR pMessage,
                             DWORD MessageLength, DWORD Style, DWORD Timeout, DWORD* pResponse, BOOL bWait);

/// Copies at most nMaxCount - 1 characters of the window's text and a terminator; answers the
/// characters copied, 0 for an unknown window (ERROR_INVALID_WINDOW_HANDLE).
TLM_API int GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount);
/// The length of the window's text; 0 for an unknown window.
TLM_API int GetWindowTextLengthW(HWND hWnd);
/// Replaces the window's text (null makes it empty).
TLM_API BOOL SetWindowTextW(HWND hWnd, LPCWSTR lpString);
/// The parent window, or null for a top-level or unknown window.
TLM_API HWND GetParent(HWND hWnd);
/// The parent (GA_PARENT, the desktop for a top-level window), the top-level window (GA_ROOT)
/// or the top-level window of the owner chain (GA_ROOTOWNER); null for an unknown window.
TLM_API HWND GetAncestor(HWND hwnd, UINT gaFlags);
/// TRUE for a window of the table (the desktop included).
TLM_API BOOL IsWindow(HWND hWnd);
/// The desktop window, the root of the table.
TLM_API HWND GetDesktopWindow();
/// The window set as the foreground one, or null.
TLM_API HWND GetForegroundWindow();
/// The active window of the calling thread, or null.
TLM_API HWND GetActiveWindow();

namespace tlm::platform {

/// Shows message boxes for the process. Hosts are called on the showing thread and must be
/// safe to call from several threads at once.
class IMessageBoxHost {
 public:
  virtual ~IMessageBoxHost() = default;
  /// Shows one box and answers the id of the button chosen.
  virtual int Show(HWND owner, std::u16string_view text, std::u16string_view caption, UINT type) = 0;
};

/// Makes `host` the dialog host of the process; null restores the default host.
void SetMessageBoxHost(std::shared_ptr<IMessageBoxHost> host);
/// The dialog host in use.
std::shared_ptr<IMessageBoxHost> GetMessageBoxHost();

/// The buttons of a style's button set in their order; empty for an unknown set.
std::vector<int> MessageBoxButtons(UINT type);
/// The id of the style's default button (MB_DEFBUTTONn of its set, the first when n is beyond
/// the set); 0 for an unknown set.
int DefaultButtonId(UINT type);

/// The host of a process that may not show UI: writes "tlm: <caption>: <text>" as one line to
/// stderr (line breaks and other control characters become blanks) and answers the default button.
class LogMessageBoxHost : public IMessageBoxHost {
 public:
  int Show(HWND owner, std::u16string_view text, std::u16string_view caption, UINT type) override;
};

/// A host for tests: records every call and answers scripted ids in order, then the default
/// button of each further box.
class RecordingMessageBoxHost : public IMessageBoxHost {
 public:
  struct Call {
    HWND owner;
    std::u16string text;
    std::u16string caption;
    UINT type;
  };

  int Show(HWND owner, std::u16string_view text, std::u16string_view caption, UINT type) override;
  /// Queues the answers of the next boxes.
  void Script(std::vector<int> answers);
  /// The calls so far, oldest first.
  std::vector<Call> Calls() const;
  /// Forgets the calls and the queued answers.
  void Clear();

 private:
  mutable std::mutex lock_;
  std::vector<Call> calls_;
  std::vector<int> answers_;
};

/// Puts a RecordingMessageBoxHost in place for the lifetime of the object and restores the
/// host that was there before.
class ScopedRecordingMessageBoxHost {
 public:
  ScopedRecordingMessageBoxHost();
  ~ScopedRecordingMessageBoxHost();
  ScopedRecordingMessageBoxHost(const ScopedRecordingMessageBoxHost&) = delete;
  ScopedRecordingMessageBoxHost& operator=(const ScopedRecordingMessageBoxHost&) = delete;
  RecordingMessageBoxHost& operator*() const { return *host_; }
  RecordingMessageBoxHost* operator->() const { return host_.get(); }

 private:
  std::shared_ptr<RecordingMessageBoxHost> host_;
  std::shared_ptr<IMessageBoxHost> previous_;
};

/// Whether the process may show UI: the test override when set, else the host profile's
/// [ui] interactive (on, off, auto); auto means a display ($DISPLAY or $WAYLAND_DISPLAY) or a
/// terminal on stdin, stdout or stderr.
bool IsInteractiveProcess();
/// Fixes the answer of IsInteractiveProcess (tests); nullopt removes the override.
void SetInteractiveOverride(std::optional<bool> interactive);

/// The layer's windows: a process-wide table of HWND values with a text, a parent and an owner.
/// Handles are never reused, so a destroyed window stays unknown.
class WindowTable {
 public:
  /// Adds a window; `parent` null makes it a top-level window (a child of the desktop).
  /// Null when the parent or the owner is not a window.
  static HWND Create(std::u16string_view text, HWND parent = nullptr, HWND owner = nullptr);
  /// Removes a window and its children; false for an unknown window or the desktop.
  static bool Destroy(HWND window);
  /// Makes a window the foreground and active one (null clears both).
  static void SetForeground(HWND window);
};

}  // namespace tlm::platform
