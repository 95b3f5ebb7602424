// WindowSystem: process-wide tables of atoms, hot keys, top-most windows and activation
// contexts, and per-thread cursors and activation stacks, over the platform's window table.
#include "WindowSystem.h"

#include <algorithm>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "tlmwin/errors.h"
#include "tlmwin/kernel.h"
#include "tlmwin/resources.h"
#include "tlmwin/text.h"
#include "tlmwin/ui.h"

namespace WindowSystem {
namespace {

constexpr ATOM kFirstAtom = 0xC000;

struct HotKey {
  HWND window;
  int id;
  UINT modifiers;
  UINT key;
};

// Everything shared between threads; one lock guards it all.
struct State {
  std::mutex lock;
  std::map<std::u16string, std::pair<ATOM, unsigned>> atoms;  // lower-cased name -> atom, uses
  ATOM nextAtom = kFirstAtom;
  std::vector<HotKey> hotKeys;
  std::vector<KeyboardInput> lastInput;
  std::set<HWND> topMost;
  std::set<HANDLE> contexts;
  unsigned createdContexts = 0;
  ULONG_PTR nextContext = 0x5000;
};

State& Shared() {
  static State state;
  return state;
}

// Atom names compare without case.
std::u16string AtomKey(LPCWSTR name) {
  std::u16string key(name);
  for (char16_t& c : key)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return key;
}

thread_local HCURSOR t_cursor = nullptr;
thread_local std::deque<Message> t_messages;
thread_local std::vector<HANDLE> t_activations;

}  // namespace

ATOM GlobalAddAtomW(LPCWSTR name) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  State& state = Shared();
  std::lock_guard<std::mutex> guard(state.lock);
  auto& entry = state.atoms[AtomKey(name)];
  if (entry.second == 0) entry.first = state.nextAtom++;
  ++entry.second;
  return entry.first;
}

ATOM GlobalDeleteAtom(ATOM atom) {
  State& state = Shared();
  std::lock_guard<std::mutex> guard(state.lock);
  for (auto it = state.atoms.begin(); it != state.atoms.end(); ++it) {
    if (it->second.first != atom) continue;
    if (--it->second.second == 0) state.atoms.erase(it);
    return 0;
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return atom;
}

ATOM GlobalFindAtomW(LPCWSTR name) {
  if (!name) return 0;
  State& state = Shared();
  std::lock_guard<std::mutex> guard(state.lock);
  auto found = state.atoms.find(AtomKey(name));
  return found == state.atoms.end() ? 0 : found->second.first;
}

BOOL RegisterHotKey(HWND window, int id, UINT modifiers, UINT key) {
  if (window && !::IsWindow(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  State& state = Shared();
  std::lock_guard<std::mutex> guard(state.lock);
  for (HotKey const& hotKey : state.hotKeys) {
    if ((hotKey.modifiers == modifiers && hotKey.key == key) || (hotKey.window == window && hotKey.id == id)) {
      SetLastError(ERROR_HOTKEY_ALREADY_REGISTERED);
      return FALSE;
    }
  }
  state.hotKeys.push_back({window, id, modifiers, key});
  return TRUE;
}

BOOL UnregisterHotKey(HWND window, int id) {
  State& state = Shared();
  std::lock_guard<std::mutex> guard(state.lock);
  auto found = std::find_if(state.hotKeys.begin(), state.hotKeys.end(),
                            [&](HotKey const& k) { return k.window == window && k.id == id; });
  if (found == state.hotKeys.end()) {
    SetLastError(ERROR_HOTKEY_NOT_REGISTERED);
    return FALSE;
  }
  state.hotKeys.erase(found);
  return TRUE;
}

bool IsHotKeyRegistered(HWND window, int id, UINT* modifiers, UINT* key) {
  State& state = Shared();
  std::lock_guard<std::mutex> guard(state.lock);
  for (HotKey const& hotKey : state.hotKeys) {
    if (hotKey.window != window || hotKey.id != id) continue;
    if (modifiers) *modifiers = hotKey.modifiers;
    if (key) *key = hotKey.key;
    return true;
  }
  return false;
}

UINT SendKeyboardInput(std::vector<KeyboardInput> const& events) {
  State& state = Shared();
  std::lock_guard<std::mutex> guard(state.lock);
  state.lastInput = events;
  return static_cast<UINT>(events.size());
}

std::vector<KeyboardInput> LastKeyboardInput() {
  State& state = Shared();
  std::lock_guard<std::mutex> guard(state.lock);
  return state.lastInput;
}

BOOL SetForegroundWindow(HWND window) {
  if (!window || !::IsWindow(window)) return FALSE;
  tlm::platform::WindowTable::SetForeground(window);
  return TRUE;
}

BOOL BringWindowToTop(HWND window) {
  if (!window || !::IsWindow(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return TRUE;
}

BOOL SetWindowPos(HWND window, HWND insertAfter, int, int, int, int, UINT) {
  if (!window || !::IsWindow(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  State& state = Shared();
  std::lock_guard<std::mutex> guard(state.lock);
  if (insertAfter == HWND_TOPMOST) state.topMost.insert(window);
  return TRUE;
}

bool IsTopMost(HWND window) {
  State& state = Shared();
  std::lock_guard<std::mutex> guard(state.lock);
  return state.topMost.count(window) != 0;
}

DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId) {
  if (!window || !::IsWindow(window)) return 0;
  if (processId) *processId = ::GetCurrentProcessId();
  return ::GetCurrentThreadId();
}

BOOL AttachThreadInput(DWORD attach, DWORD attachTo, BOOL) { return attach != attachTo ? TRUE : FALSE; }

BOOL PostThreadMessageToSelf(UINT message, WPARAM wParam, LPARAM lParam) {
  t_messages.push_back({nullptr, message, wParam, lParam});
  return TRUE;
}

void PostQuitMessage(int exitCode) { PostThreadMessageToSelf(WM_QUIT, static_cast<WPARAM>(exitCode), 0); }

BOOL PeekMessageW(Message* message, HWND, UINT, UINT, UINT remove) {
  if (!message || t_messages.empty()) return FALSE;
  *message = t_messages.front();
  if (remove & PM_REMOVE) t_messages.pop_front();
  return TRUE;
}

BOOL TranslateMessage(Message const*) { return FALSE; }

LRESULT DispatchMessageW(Message const*) { return 0; }

DWORD WaitForInputIdle(HANDLE process, DWORD) {
  if (!process || ::GetProcessId(process) == 0) return WAIT_FAILED;
  return 0;
}

BOOL MapDialogRect(HWND dialog, LPRECT rect) {
  if (!rect || !dialog || !::IsWindow(dialog)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  constexpr long long kBaseX = 6, kBaseY = 13;
  auto scale = [](LONG value, long long base, long long divisor) { return static_cast<LONG>(value * base / divisor); };
  rect->left = scale(rect->left, kBaseX, 4);
  rect->right = scale(rect->right, kBaseX, 4);
  rect->top = scale(rect->top, kBaseY, 8);
  rect->bottom = scale(rect->bottom, kBaseY, 8);
  return TRUE;
}

HCURSOR GetCursor() { return t_cursor; }

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR previous = t_cursor;
  t_cursor = cursor;
  return previous;
}

HCURSOR LoadCursorW(HINSTANCE module, LPCWSTR name) {
  if (!module) {
    if (!IS_INTRESOURCE(name)) return nullptr;
    WORD id = LOWORD(reinterpret_cast<ULONG_PTR>(name));
    WORD first = LOWORD(reinterpret_cast<ULONG_PTR>(IDC_ARROW));
    if (id < first || id > first + 150) return nullptr;
    return reinterpret_cast<HCURSOR>(static_cast<ULONG_PTR>(0x10000u + id));
  }
  HRSRC found = ::FindResourceW(module, name, RT_GROUP_CURSOR);
  return found ? reinterpret_cast<HCURSOR>(found) : nullptr;
}

HANDLE CreateActCtxW(LPCWSTR source, LPCWSTR resource) {
  if (!source || !*source) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  HMODULE module = ::LoadLibraryW(source);
  if (!module) return INVALID_HANDLE_VALUE;
  HRSRC manifest = ::FindResourceW(module, resource, RT_MANIFEST);
  DWORD error = GetLastError();
  ::FreeLibrary(module);
  if (!manifest) {
    SetLastError(error ? error : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  State& state = Shared();
  std::lock_guard<std::mutex> guard(state.lock);
  HANDLE context = reinterpret_cast<HANDLE>(state.nextContext++);
  state.contexts.insert(context);
  ++state.createdContexts;
  return context;
}

BOOL ActivateActCtx(HANDLE context, ULONG_PTR* cookie) {
  if (!cookie) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (context) {
    State& state = Shared();
    std::lock_guard<std::mutex> guard(state.lock);
    if (!state.contexts.count(context)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
  }
  t_activations.push_back(context);
  *cookie = t_activations.size();
  return TRUE;
}

BOOL DeactivateActCtx(DWORD, ULONG_PTR cookie) {
  if (cookie == 0 || cookie != t_activations.size()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  t_activations.pop_back();
  return TRUE;
}

HANDLE GetCurrentActCtx() { return t_activations.empty() ? nullptr : t_activations.back(); }

unsigned CreatedActCtxCount() {
  State& state = Shared();
  std::lock_guard<std::mutex> guard(state.lock);
  return state.createdContexts;
}

}  // namespace WindowSystem
