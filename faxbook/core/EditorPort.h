// EditorPort: what the editor's core asks of the screen it runs on: the wait cursor, repainting
// of lists, message boxes, the message dialog and beeps. The front end implements it.
#pragma once

#include "CXString.h"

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
