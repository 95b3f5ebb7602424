// MessageOnlyWindow: the base of objects that receive messages posted by other threads through a
// hidden message-only window on the thread that owns them.
#pragma once

#include "CXString.h"
#include "tlmwin/types.h"

/// Gives its owner a message-only window of a class registered for tlmbase; every message of the
/// window reaches the owner's MessageOnlyWinProc. The window belongs to the creating thread and
/// must be destroyed on it before the object goes.
class MessageOnlyWindow {
 public:
  /// No window, empty class name.
  MessageOnlyWindow();
  /// Releases the class name; the window must already be destroyed.
  virtual ~MessageOnlyWindow();
  MessageOnlyWindow(MessageOnlyWindow const&) = delete;
  MessageOnlyWindow& operator=(MessageOnlyWindow const&) = delete;

  /// The owner's handling of every message after creation; unhandled ones go to DefWindowProcW.
  virtual LRESULT MessageOnlyWinProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
  /// Does nothing.
  virtual void Dump() {}

  /// Registers the class (an existing one is used) and creates the window, unless one exists.
  /// A failure leaves the object without a window.
  void CreateMessageWindow(CXString const& className);
  /// Destroys the window and unregisters the class (which stays while other windows use it).
  void DestroyMessageWindow();
  /// Whether a window exists.
  bool IsMessageWindowActive() const;

  /// The window, or null.
  HWND GetMessageWindow() const { return m_hWnd; }

 private:
  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HWND m_hWnd;
  CXString m_className;
};
