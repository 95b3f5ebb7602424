// The UI area's private state: the process-wide table of windows and window classes, shared by
// the window, message-queue, dialog and control sources of the area.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "tlmwin/ui.h"

namespace tlm::platform::ui {

/// One registered window class.
struct WindowClass {
  ATOM atom = 0;
  std::u16string name;
  HINSTANCE instance = nullptr;  // null for the system classes
  WNDPROC proc = nullptr;
  WNDCLASSEXW info{};
  int windows = 0;
};

/// One window of the table.
struct Window {
  std::u16string text;
  HWND parent = nullptr;  // the desktop for a top-level window; null for the desktop and message-only windows
  HWND owner = nullptr;
  DWORD thread = 0;
  bool messageOnly = false;
  std::shared_ptr<WindowClass> windowClass;
  WNDPROC proc = nullptr;
  LONG_PTR userData = 0;
  DWORD style = 0;
  DWORD exStyle = 0;
  LONG_PTR id = 0;
  HINSTANCE instance = nullptr;
  std::vector<std::pair<std::u16string, HANDLE>> props;
  RECT rect{};  // relative to the parent's client area (the screen for top-level windows)
  bool invalid = false;
  bool destroying = false;
  std::vector<unsigned char> extra;
  HFONT font = nullptr;
  std::shared_ptr<void> control;  // the model state of a common control
};

/// The table; one lock guards it. Never held while a window procedure runs, and never taken
/// before a message queue's lock.
struct Store {
  std::mutex lock;
  std::map<std::uintptr_t, Window> windows;
  std::uintptr_t next = 0x20000;
  HWND foreground = nullptr;
  std::vector<std::shared_ptr<WindowClass>> classes;
};

Store& TheStore();
HWND Desktop();
inline std::uintptr_t Key(HWND window) { return reinterpret_cast<std::uintptr_t>(window); }
/// The window of a handle, or null with ERROR_INVALID_WINDOW_HANDLE. Caller holds the lock.
Window* Find(Store& store, HWND window);
/// Copies a text into a caller's buffer of `room` characters, cut to fit and terminated;
/// answers the characters copied (0 without a buffer).
int CopyOut(std::u16string_view text, LPWSTR buffer, int room);

/// The procedure and thread of a window; false for an unknown window.
bool ProcAndThread(HWND window, WNDPROC* proc, DWORD* thread);
/// Calls the window's procedure on the calling thread; 0 for an unknown window. Exceptions of
/// the procedure stop here.
LRESULT CallProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
/// The model state of a control window (null when it has none).
std::shared_ptr<void> ControlState(HWND window);
void SetControlState(HWND window, std::shared_ptr<void> state);
/// Removes every window of a thread without messages (the thread has ended).
void RemoveThreadWindows(DWORD thread);

/// Makes sure the calling thread has a message queue.
void EnsureQueue();
/// Ends the timers of a window.
void KillWindowTimers(HWND window);

/// Adds a class for every module (controls, dialogs); done once per process.
void RegisterSystemClass(std::u16string_view name, WNDPROC proc, int windowExtra);
/// Registers the system classes of the controls and the dialog manager, once.
void EnsureSystemClasses();
LRESULT CALLBACK StaticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ProgressProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ListViewProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK EditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ButtonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ComboBoxProc(HWND, UINT, WPARAM, LPARAM);

}  // namespace tlm::platform::ui
