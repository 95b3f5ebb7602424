// HotKeyHandler: bringing a window of the driver to the foreground through a hot key that the
// driver presses itself.
#pragma once

#include "tlmwin/types.h"

/// Static members only. The hot key's id is a global atom added when tlmbase loads.
class HotKeyHandler {
 public:
  /// Registers the hot key Windows+Shift+Control+Alt+Down for `window` and presses it with one
  /// batch of synthetic key presses and releases; answers the hot-key id.
  static WORD RegisterSetForegroundWindowHotKey(HWND window);
  /// Called by `window` when the hot key arrives: unregisters it, deletes the atom, makes the
  /// window the foreground, top-most window and brings it to the top.
  static void HandleSetForegroundHotKey(HWND window, WORD hotKeyId);
  /// The hot-key id.
  static WORD GetForegroundWindowHotKey() { return m_foregroundWindowHotKey; }

  /// The global atom "TLM SET FOREGROUND HOTKEY ATOM".
  static WORD m_foregroundWindowHotKey;
};
