// WindowSystem: the window-system calls of the driver's small window helpers (atoms, hot keys,
// synthetic input, foreground and top-most windows, message pumping, dialog units, cursors,
// activation contexts) in the shapes those helpers use, over the platform's window layer.
#pragma once

#include <vector>

#include "tlmwin/types.h"
#include "tlmwin/ui.h"

namespace WindowSystem {

/// One message of a thread's queue.
using Message = MSG;

/// One keyboard event of a synthetic input batch.
struct KeyboardInput {
  WORD wVk;
  DWORD dwFlags;
};

/// Adds a global atom (or counts one more use of an existing name); 0 on failure.
ATOM GlobalAddAtomW(LPCWSTR name);
/// Releases one use of an atom; 0 on success, the atom itself when it is unknown.
ATOM GlobalDeleteAtom(ATOM atom);
/// The atom of a name, or 0.
ATOM GlobalFindAtomW(LPCWSTR name);

/// Registers a hot key for a window; FALSE with ERROR_HOTKEY_ALREADY_REGISTERED when the
/// combination or the (window, id) pair is taken, or for a window that does not exist.
BOOL RegisterHotKey(HWND window, int id, UINT modifiers, UINT key);
/// Removes the hot key (window, id); FALSE with ERROR_HOTKEY_NOT_REGISTERED when there is none.
BOOL UnregisterHotKey(HWND window, int id);
/// Whether (window, id) is registered, with its modifiers and key.
bool IsHotKeyRegistered(HWND window, int id, UINT* modifiers = nullptr, UINT* key = nullptr);

/// Sends a batch of synthetic key events in one SendInput call; answers the number sent.
UINT SendKeyboardInput(std::vector<KeyboardInput> const& events);
/// The key events of the last batch sent in this process.
std::vector<KeyboardInput> LastKeyboardInput();

/// Makes a window the foreground one; FALSE for a window that does not exist.
BOOL SetForegroundWindow(HWND window);
/// Brings a window to the top of its z-order.
BOOL BringWindowToTop(HWND window);
/// Places a window (SetWindowPos).
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
/// Whether a window was made top-most.
bool IsTopMost(HWND window);
/// The thread that owns a window, and its process.
DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId);
/// Attaches or detaches the input of two threads.
BOOL AttachThreadInput(DWORD attach, DWORD attachTo, BOOL doAttach);

/// Queues a thread message to the calling thread.
BOOL PostThreadMessageToSelf(UINT message, WPARAM wParam, LPARAM lParam);
/// Queues WM_QUIT with the exit code to the calling thread.
void PostQuitMessage(int exitCode);
/// Takes (PM_REMOVE) or looks at the calling thread's next message; FALSE when there is none.
BOOL PeekMessageW(Message* message, HWND window, UINT first, UINT last, UINT remove);
/// Translates a key message (nothing to translate without a keyboard).
BOOL TranslateMessage(Message const* message);
/// Delivers a message to its window's procedure.
LRESULT DispatchMessageW(Message const* message);
/// Waits until a process waits for input (at once for a live process of the layer); WAIT_FAILED
/// for a handle that is not a process.
DWORD WaitForInputIdle(HANDLE process, DWORD milliseconds);

/// Maps dialog units to pixels with the dialog font's base units (6 by 13 pixels).
BOOL MapDialogRect(HWND dialog, LPRECT rect);

/// The calling thread's cursor, or null when none is shown.
HCURSOR GetCursor();
/// Shows a cursor (null hides it) and answers the previous one.
HCURSOR SetCursor(HCURSOR cursor);
/// A standard cursor (null module) or a module's cursor resource; null when there is none.
HCURSOR LoadCursorW(HINSTANCE module, LPCWSTR name);

/// Creates an activation context from the manifest resource `resource` of the module file
/// `source`; INVALID_HANDLE_VALUE with ERROR_RESOURCE_TYPE_NOT_FOUND or _NAME_NOT_FOUND when
/// the file has no such manifest.
HANDLE CreateActCtxW(LPCWSTR source, LPCWSTR resource);
/// Makes a context the calling thread's active one; a cookie for DeactivateActCtx.
BOOL ActivateActCtx(HANDLE context, ULONG_PTR* cookie);
/// Ends the activation of that cookie.
BOOL DeactivateActCtx(DWORD flags, ULONG_PTR cookie);
/// The calling thread's active context, or null.
HANDLE GetCurrentActCtx();
/// The number of activation contexts created so far in this process.
unsigned CreatedActCtxCount();

}  // namespace WindowSystem
