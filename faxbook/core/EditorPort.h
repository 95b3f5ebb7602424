// EditorPort: what the editor's core asks of the screen it runs on: the wait cursor, repainting
// of lists, message boxes, the message dialog and beeps, and the progress window of long work.
// The front end implements it.
#pragma once

#include <functional>

#include "CXString.h"

class WorkProgress;

class EditorPort {
 public:
  virtual ~EditorPort() = default;
  virtual void BeginWaitCursor() = 0;
  virtual void EndWaitCursor() = 0;
  /// Switches repainting of the list `controlId` off or on; switching on repaints all of it.
  virtual void SetRedraw(int controlId, bool on) = 0;
  /// Repaints one row of the list `controlId` now.
  virtual void RepaintRow(int controlId, int row) = 0;
  /// A message box (MB_* type flags); answers the button chosen (IDOK, IDYES, IDNO, ...).
  virtual int MessageBox(CXString const& text, CXString const& caption, unsigned type) = 0;
  /// The editor's warning dialog with its one close button.
  virtual void MessageDialog(CXString const& caption, CXString const& text) = 0;
  /// MessageBeep (MB_* sound, or 0xFFFFFFFF for the simple beep).
  virtual void Beep(unsigned type) = 0;
  /// Runs `work` under the progress window with its title and message, and answers its result.
  /// The window stays up and alive until the work ends, and no user action reaches the
  /// presenters meanwhile. The work may run on another thread: it touches only what it was
  /// handed and calls nothing of the port. Without `progress` the window shows at once and its
  /// bar pulses; with it the window shows once the work has run for its delay, shows how far it
  /// got and offers Cancel, which asks the work (through `progress`) to stop.
  virtual bool RunWithProgress(CXString const& title, CXString const& message, std::function<bool()> const& work,
                               WorkProgress* progress) = 0;
};

/// Shows the wait cursor for its lifetime.
class WaitCursor {
 public:
  explicit WaitCursor(EditorPort& port) : m_port(port) { m_port.BeginWaitCursor(); }
  ~WaitCursor() { m_port.EndWaitCursor(); }
  WaitCursor(WaitCursor const&) = delete;
  WaitCursor& operator=(WaitCursor const&) = delete;

 private:
  EditorPort& m_port;
};
