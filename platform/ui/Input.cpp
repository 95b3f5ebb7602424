// Global atoms, hot keys, synthetic input (recorded, with hot-key delivery), cursors and
// activation contexts.
#include <algorithm>
#include <set>

#include "WindowStore.h"
#include "tlmwin/errors.h"
#include "tlmwin/kernel.h"
#include "tlmwin/resources.h"
#include "tlmwin/unicode.h"

namespace tlm::platform::ui {
namespace {

constexpr ATOM kFirstAtom = 0xC000;

struct HotKey {
  HWND window;
  int id;
  UINT modifiers;
  UINT key;
};

// Everything shared between threads; one lock guards it all.
struct InputState {
  std::mutex lock;
  std::map<std::u16string, std::pair<ATOM, unsigned>> atoms;  // lower-cased name -> atom, uses
  ATOM nextAtom = kFirstAtom;
  std::vector<HotKey> hotKeys;
  std::vector<std::vector<INPUT>> batches;
  std::set<HANDLE> contexts;
  unsigned createdContexts = 0;
  ULONG_PTR nextContext = 0x5000;
};

InputState& Shared() {
  static auto* state = new InputState;
  return *state;
}

thread_local HCURSOR t_cursor = nullptr;
thread_local std::vector<HANDLE> t_activations;

// The modifier a key stands for, or 0.
UINT ModifierOf(WORD key) {
  switch (key) {
    case VK_MENU: case VK_LMENU: case VK_RMENU: return MOD_ALT;
    case VK_CONTROL: case VK_LCONTROL: case VK_RCONTROL: return MOD_CONTROL;
    case VK_SHIFT: case VK_LSHIFT: case VK_RSHIFT: return MOD_SHIFT;
    case VK_LWIN: case VK_RWIN: return MOD_WIN;
    default: return 0;
  }
}

}  // namespace
}  // namespace tlm::platform::ui

namespace tlm::platform {

std::vector<std::vector<INPUT>> RecordedInput() {
  auto& state = ui::Shared();
  std::lock_guard<std::mutex> guard(state.lock);
  return state.batches;
}

void ClearRecordedInput() {
  auto& state = ui::Shared();
  std::lock_guard<std::mutex> guard(state.lock);
  state.batches.clear();
}

unsigned CreatedActivationContexts() {
  auto& state = ui::Shared();
  std::lock_guard<std::mutex> guard(state.lock);
  return state.createdContexts;
}

}  // namespace tlm::platform

using tlm::platform::ui::Shared;

ATOM GlobalAddAtomW(LPCWSTR lpString) {
  if (!lpString || (!IS_INTRESOURCE(lpString) && !*lpString)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (IS_INTRESOURCE(lpString)) return LOWORD(reinterpret_cast<ULONG_PTR>(lpString));
  auto& state = Shared();
  std::lock_guard<std::mutex> guard(state.lock);
  auto& entry = state.atoms[tlm::platform::Downcase(tlm::platform::View16(lpString))];
  if (entry.second == 0) {
    if (state.nextAtom == 0) {  // the table is full
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return 0;
    }
    entry.first = state.nextAtom;
    state.nextAtom = state.nextAtom == 0xFFFF ? 0 : state.nextAtom + 1;
  }
  ++entry.second;
  return entry.first;
}

ATOM GlobalDeleteAtom(ATOM nAtom) {
  auto& state = Shared();
  std::lock_guard<std::mutex> guard(state.lock);
  for (auto it = state.atoms.begin(); it != state.atoms.end(); ++it) {
    if (it->second.first != nAtom) continue;
    if (--it->second.second == 0) state.atoms.erase(it);
    return 0;
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return nAtom;
}

ATOM GlobalFindAtomW(LPCWSTR lpString) {
  if (!lpString) return 0;
  auto& state = Shared();
  std::lock_guard<std::mutex> guard(state.lock);
  auto found = state.atoms.find(tlm::platform::Downcase(tlm::platform::View16(lpString)));
  return found == state.atoms.end() ? 0 : found->second.first;
}

BOOL RegisterHotKey(HWND hWnd, int id, UINT fsModifiers, UINT vk) {
  if (hWnd && !IsWindow(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  UINT modifiers = fsModifiers & ~MOD_NOREPEAT;
  auto& state = Shared();
  std::lock_guard<std::mutex> guard(state.lock);
  for (auto const& hotKey : state.hotKeys) {
    if ((hotKey.modifiers == modifiers && hotKey.key == vk) || (hotKey.window == hWnd && hotKey.id == id)) {
      SetLastError(ERROR_HOTKEY_ALREADY_REGISTERED);
      return FALSE;
    }
  }
  state.hotKeys.push_back({hWnd, id, modifiers, vk});
  return TRUE;
}

BOOL UnregisterHotKey(HWND hWnd, int id) {
  auto& state = Shared();
  std::lock_guard<std::mutex> guard(state.lock);
  auto found = std::find_if(state.hotKeys.begin(), state.hotKeys.end(),
                            [&](auto const& k) { return k.window == hWnd && k.id == id; });
  if (found == state.hotKeys.end()) {
    SetLastError(ERROR_HOTKEY_NOT_REGISTERED);
    return FALSE;
  }
  state.hotKeys.erase(found);
  return TRUE;
}

UINT SendInput(UINT cInputs, LPINPUT pInputs, int cbSize) {
  if (cbSize != static_cast<int>(sizeof(INPUT)) || (cInputs && !pInputs)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::vector<INPUT> batch(pInputs, pInputs + cInputs);
  std::vector<tlm::platform::ui::HotKey> hits;
  {
    auto& state = Shared();
    std::lock_guard<std::mutex> guard(state.lock);
    state.batches.push_back(batch);
    UINT down = 0;
    for (INPUT const& input : batch) {
      if (input.type != INPUT_KEYBOARD) continue;
      UINT modifier = tlm::platform::ui::ModifierOf(input.ki.wVk);
      bool up = (input.ki.dwFlags & KEYEVENTF_KEYUP) != 0;
      if (modifier) {
        down = up ? (down & ~modifier) : (down | modifier);
        continue;
      }
      if (up) continue;
      for (auto const& hotKey : state.hotKeys)
        if (hotKey.key == input.ki.wVk && hotKey.modifiers == down)
          hits.push_back(hotKey);
    }
  }
  for (auto const& hit : hits) {
    LPARAM keys = MAKELPARAM(hit.modifiers, hit.key);
    if (hit.window)
      PostMessageW(hit.window, WM_HOTKEY, static_cast<WPARAM>(hit.id), keys);
    else
      PostThreadMessageW(::GetCurrentThreadId(), WM_HOTKEY, static_cast<WPARAM>(hit.id), keys);
  }
  return cInputs;
}

HCURSOR GetCursor() { return tlm::platform::ui::t_cursor; }

HCURSOR SetCursor(HCURSOR hCursor) {
  HCURSOR previous = tlm::platform::ui::t_cursor;
  tlm::platform::ui::t_cursor = hCursor;
  return previous;
}

HCURSOR LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName) {
  if (!hInstance) {
    // The standard cursors are ids 32512 to 32662.
    if (!IS_INTRESOURCE(lpCursorName)) return nullptr;
    WORD id = LOWORD(reinterpret_cast<ULONG_PTR>(lpCursorName));
    if (id < 32512 || id > 32662) return nullptr;
    return reinterpret_cast<HCURSOR>(static_cast<ULONG_PTR>(0x10000u + id));
  }
  HRSRC found = ::FindResourceW(hInstance, lpCursorName, RT_GROUP_CURSOR);
  return found ? reinterpret_cast<HCURSOR>(found) : nullptr;
}

HANDLE CreateActCtxW(PCACTCTXW pActCtx) {
  if (!pActCtx || pActCtx->cbSize < sizeof(ACTCTXW)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  LPCWSTR resource = (pActCtx->dwFlags & ACTCTX_FLAG_RESOURCE_NAME_VALID) ? pActCtx->lpResourceName : MAKEINTRESOURCEW(1);
  HMODULE module = nullptr;
  bool loaded = false;
  if (pActCtx->dwFlags & ACTCTX_FLAG_HMODULE_VALID) {
    module = pActCtx->hModule;
  } else {
    if (!pActCtx->lpSource || !*pActCtx->lpSource) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return INVALID_HANDLE_VALUE;
    }
    module = ::LoadLibraryW(pActCtx->lpSource);
    loaded = module != nullptr;
  }
  if (!module) return INVALID_HANDLE_VALUE;
  HRSRC manifest = ::FindResourceW(module, resource, RT_MANIFEST);
  DWORD error = GetLastError();
  if (loaded) ::FreeLibrary(module);
  if (!manifest) {
    SetLastError(error ? error : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  auto& state = Shared();
  std::lock_guard<std::mutex> guard(state.lock);
  HANDLE context = reinterpret_cast<HANDLE>(state.nextContext++);
  state.contexts.insert(context);
  ++state.createdContexts;
  return context;
}

void ReleaseActCtx(HANDLE) {
  // Contexts stay known for the life of the process: activations on other threads may hold them.
}

BOOL ActivateActCtx(HANDLE hActCtx, ULONG_PTR* lpCookie) {
  if (!lpCookie) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (hActCtx) {
    auto& state = Shared();
    std::lock_guard<std::mutex> guard(state.lock);
    if (!state.contexts.count(hActCtx)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
  }
  auto& activations = tlm::platform::ui::t_activations;
  activations.push_back(hActCtx);
  *lpCookie = activations.size();
  return TRUE;
}

BOOL DeactivateActCtx(DWORD, ULONG_PTR ulCookie) {
  auto& activations = tlm::platform::ui::t_activations;
  if (ulCookie == 0 || ulCookie != activations.size()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  activations.pop_back();
  return TRUE;
}

BOOL GetCurrentActCtx(HANDLE* lphActCtx) {
  if (!lphActCtx) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto& activations = tlm::platform::ui::t_activations;
  *lphActCtx = activations.empty() ? nullptr : activations.back();
  return TRUE;
}
