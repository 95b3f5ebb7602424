// CActivityIndicator: the small waiting window with a moving progress bar shown while a long
// operation runs, on a thread of its own or modally on the caller's thread.
#pragma once

#include <atomic>

#include "CXString.h"
#include "tlmwin/types.h"

/// The activity indicator. NextActivity and StopActivity are called from the owner's thread and
/// reach the window, which runs on its own thread, by sent messages.
class CActivityIndicator {
 public:
  /// Flag bit 0: the window takes the parent's size and place; bit 1: it has a system menu.
  static constexpr DWORD kTakeParentPlacement = 0x1;
  static constexpr DWORD kSystemMenu = 0x2;

  /// An idle indicator.
  CActivityIndicator(HWND parent, DWORD flags);
  /// Starts the window thread at once, as StartActivity.
  CActivityIndicator(HWND parent, CXString const& title, CXString const& message, DWORD interval, DWORD range,
                     DWORD flags);
  /// StopActivity.
  ~CActivityIndicator();
  CActivityIndicator(CActivityIndicator const&) = delete;
  CActivityIndicator& operator=(CActivityIndicator const&) = delete;

  /// Stops a running window, then shows a new one on its own thread. An interval of 0 moves the
  /// bar only on NextActivity.
  void StartActivity(CXString const& title, CXString const& message, DWORD interval, DWORD range);
  /// Stops a running window, then shows the window modally on this thread, owned by the parent:
  /// 8 when StopActivity closed it, IDCANCEL when the user did, -1 when it cannot be shown.
  INT_PTR StartModalActivityWindow(CXString const& title, CXString const& message, DWORD interval, DWORD range);
  /// Moves the bar one step.
  void NextActivity();
  /// Closes the window, brings the parent forward and waits for the window's thread.
  void StopActivity();

  /// The dialog procedure; forwards to the object kept in the window's user data.
  static INT_PTR CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  /// The object's handling of the dialog's messages.
  INT WndProcHandler(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  static DWORD WINAPI ThreadProc(LPVOID parameter);
  INT_PTR RunDialog(HWND owner);
  // Stops a running activity and takes the settings of the next one, not yet shown.
  void PrepareActivity(CXString const& title, CXString const& message, DWORD interval, DWORD range);
  void Initialize(HWND window);
  void Step(HWND window);

  CXString m_title;
  CXString m_message;
  DWORD m_tickCount;
  DWORD m_lastPosition;
  HANDLE m_thread;
  HCURSOR m_waitCursor;
  HANDLE m_readyEvent;
  std::atomic<HWND> m_window;
  DWORD m_interval;
  DWORD m_range;
  HWND m_parent;
  DWORD m_flags;
  BOOL m_setUp;
};
