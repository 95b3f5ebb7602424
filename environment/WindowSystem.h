// WindowSystem: the small window-system calls the driver's window helpers make (atoms, hot keys,
// synthetic input, foreground and top-most windows, dialog units, cursors, activation contexts),
// served over the platform's window table until its user-interface area offers them.
#pragma once

#include <vector>

#include "tlmwin/types.h"

// Hot-key modifiers, the keys the foreground request presses, input and error numbers; the
// Windows values, defined here unless a platform header already has them.
#ifndef MOD_ALT
#define MOD_ALT 0x0001u
#define MOD_CONTROL 0x0002u
#define MOD_SHIFT 0x0004u
#define MOD_WIN 0x0008u
#endif
#ifndef VK_MENU
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_DOWN 0x28
#define VK_LWIN 0x5B
#define VK_LSHIFT 0xA0
#endif
#ifndef KEYEVENTF_KEYUP
#define KEYEVENTF_KEYUP 0x0002u
#endif
#ifndef ERROR_HOTKEY_ALREADY_REGISTERED
#define ERROR_HOTKEY_ALREADY_REGISTERED 1409L
#endif
#ifndef ERROR_HOTKEY_NOT_REGISTERED
#define ERROR_HOTKEY_NOT_REGISTERED 1419L
#endif

// SetWindowPos flags and placements.
#ifndef SWP_NOSIZE
#define SWP_NOSIZE 0x0001u
#define SWP_NOMOVE 0x0002u
#endif
#ifndef HWND_TOPMOST
#define HWND_TOP (static_cast<HWND>(nullptr))
#define HWND_TOPMOST (reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)))
#endif

// Standard cursors.
#ifndef IDC_ARROW
#define IDC_ARROW MAKEINTRESOURCEW(32512)
#define IDC_WAIT MAKEINTRESOURCEW(32514)
#endif

// Messages.
#ifndef WM_QUIT
#define WM_QUIT 0x0012u
#endif
#ifndef PM_REMOVE
#define PM_NOREMOVE 0x0000u
#define PM_REMOVE 0x0001u
#endif

namespace WindowSystem {

/// One message of a thread's queue.
struct Message {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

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

/// Queues a batch of synthetic key events; answers the number queued.
UINT SendKeyboardInput(std::vector<KeyboardInput> const& events);
/// The last batch queued on this process.
std::vector<KeyboardInput> LastKeyboardInput();

/// Makes a window the foreground one; FALSE for a window that does not exist.
BOOL SetForegroundWindow(HWND window);
/// Brings a window to the top of its z-order.
BOOL BringWindowToTop(HWND window);
/// Places a window (only the top-most state is kept; size and position are not modelled).
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
/// Whether a window was made top-most.
bool IsTopMost(HWND window);
/// The thread that owns a window: the layer's windows all belong to the caller's thread.
DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId);
/// Attaches or detaches the input of two threads.
BOOL AttachThreadInput(DWORD attach, DWORD attachTo, BOOL doAttach);

/// Queues a message to the calling thread.
BOOL PostThreadMessageToSelf(UINT message, WPARAM wParam, LPARAM lParam);
/// Queues WM_QUIT with the exit code to the calling thread.
void PostQuitMessage(int exitCode);
/// Takes (PM_REMOVE) or looks at the calling thread's oldest message; FALSE when there is none.
BOOL PeekMessageW(Message* message, HWND window, UINT first, UINT last, UINT remove);
/// Translates a key message (nothing to translate without a keyboard).
BOOL TranslateMessage(Message const* message);
/// Delivers a message to its window (the layer's windows have no procedures); answers 0.
LRESULT DispatchMessageW(Message const* message);
/// Waits until a process waits for input: the layer's processes have no input queue, so a live
/// process answers 0 at once; WAIT_FAILED for a handle that is not a process.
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
