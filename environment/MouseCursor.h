// MouseCursor: a different mouse cursor for the length of a scope.
#pragma once

#include "tlmwin/types.h"

/// Shows a cursor from its construction to its destruction, then the one shown before. Nothing
/// changes when no cursor is shown or the named cursor cannot be loaded.
class MouseCursor {
 public:
  /// Switches to the cursor `name` (text or MAKEINTRESOURCEW id) of `module` (null: the system's).
  MouseCursor(LPCWSTR name, HINSTANCE module);
  ~MouseCursor();
  MouseCursor(MouseCursor const&) = delete;
  MouseCursor& operator=(MouseCursor const&) = delete;

 private:
  HCURSOR m_hSavedCursor;
  bool m_bRestore;
};
