// WindowSystem: the window helpers' calls, each made through the platform's Win32 names.
#include "WindowSystem.h"

#include <mutex>

#include "tlmwin/kernel.h"

namespace WindowSystem {
namespace {

// The hot keys registered through these helpers, to answer IsHotKeyRegistered.
struct HotKeyRecord {
  HWND window;
  int id;
  UINT modifiers;
  UINT key;
};

struct HotKeys {
  std::mutex lock;
  std::vector<HotKeyRecord> keys;
};

HotKeys& Registered() {
  static auto* keys = new HotKeys;
  return *keys;
}

}  // namespace

ATOM GlobalAddAtomW(LPCWSTR name) { return ::GlobalAddAtomW(name); }

ATOM GlobalDeleteAtom(ATOM atom) { return ::GlobalDeleteAtom(atom); }

ATOM GlobalFindAtomW(LPCWSTR name) { return ::GlobalFindAtomW(name); }

BOOL RegisterHotKey(HWND window, int id, UINT modifiers, UINT key) {
  if (!::RegisterHotKey(window, id, modifiers, key)) return FALSE;
  std::lock_guard<std::mutex> guard(Registered().lock);
  Registered().keys.push_back({window, id, modifiers, key});
  return TRUE;
}

BOOL UnregisterHotKey(HWND window, int id) {
  if (!::UnregisterHotKey(window, id)) return FALSE;
  std::lock_guard<std::mutex> guard(Registered().lock);
  auto& keys = Registered().keys;
  for (auto it = keys.begin(); it != keys.end(); ++it)
    if (it->window == window && it->id == id) {
      keys.erase(it);
      break;
    }
  return TRUE;
}

bool IsHotKeyRegistered(HWND window, int id, UINT* modifiers, UINT* key) {
  std::lock_guard<std::mutex> guard(Registered().lock);
  for (auto const& hotKey : Registered().keys) {
    if (hotKey.window != window || hotKey.id != id) continue;
    if (modifiers) *modifiers = hotKey.modifiers;
    if (key) *key = hotKey.key;
    return true;
  }
  return false;
}

UINT SendKeyboardInput(std::vector<KeyboardInput> const& events) {
  std::vector<INPUT> inputs(events.size());
  for (std::size_t i = 0; i < events.size(); ++i) {
    inputs[i].type = INPUT_KEYBOARD;
    inputs[i].ki = KEYBDINPUT{events[i].wVk, 0, events[i].dwFlags, 0, 0};
  }
  return ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), static_cast<int>(sizeof(INPUT)));
}

std::vector<KeyboardInput> LastKeyboardInput() {
  std::vector<std::vector<INPUT>> batches = tlm::platform::RecordedInput();
  std::vector<KeyboardInput> events;
  if (batches.empty()) return events;
  for (INPUT const& input : batches.back())
    if (input.type == INPUT_KEYBOARD) events.push_back({input.ki.wVk, input.ki.dwFlags});
  return events;
}

BOOL SetForegroundWindow(HWND window) { return ::SetForegroundWindow(window); }

BOOL BringWindowToTop(HWND window) { return ::BringWindowToTop(window); }

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  return ::SetWindowPos(window, insertAfter, x, y, cx, cy, flags);
}

bool IsTopMost(HWND window) { return (::GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId) { return ::GetWindowThreadProcessId(window, processId); }

BOOL AttachThreadInput(DWORD attach, DWORD attachTo, BOOL doAttach) {
  return ::AttachThreadInput(attach, attachTo, doAttach);
}

BOOL PostThreadMessageToSelf(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::PostThreadMessageW(::GetCurrentThreadId(), message, wParam, lParam);
}

void PostQuitMessage(int exitCode) { ::PostQuitMessage(exitCode); }

BOOL PeekMessageW(Message* message, HWND window, UINT first, UINT last, UINT remove) {
  return ::PeekMessageW(message, window, first, last, remove);
}

BOOL TranslateMessage(Message const* message) { return ::TranslateMessage(message); }

LRESULT DispatchMessageW(Message const* message) { return ::DispatchMessageW(message); }

DWORD WaitForInputIdle(HANDLE process, DWORD milliseconds) { return ::WaitForInputIdle(process, milliseconds); }

BOOL MapDialogRect(HWND dialog, LPRECT rect) { return ::MapDialogRect(dialog, rect); }

HCURSOR GetCursor() { return ::GetCursor(); }

HCURSOR SetCursor(HCURSOR cursor) { return ::SetCursor(cursor); }

HCURSOR LoadCursorW(HINSTANCE module, LPCWSTR name) { return ::LoadCursorW(module, name); }

HANDLE CreateActCtxW(LPCWSTR source, LPCWSTR resource) {
  ACTCTXW context{};
  context.cbSize = sizeof(context);
  context.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
  context.lpSource = source;
  context.lpResourceName = resource;
  return ::CreateActCtxW(&context);
}

BOOL ActivateActCtx(HANDLE context, ULONG_PTR* cookie) { return ::ActivateActCtx(context, cookie); }

BOOL DeactivateActCtx(DWORD flags, ULONG_PTR cookie) { return ::DeactivateActCtx(flags, cookie); }

HANDLE GetCurrentActCtx() {
  HANDLE context = nullptr;
  return ::GetCurrentActCtx(&context) ? context : nullptr;
}

unsigned CreatedActCtxCount() { return tlm::platform::CreatedActivationContexts(); }

}  // namespace WindowSystem
