// The layer's windows: the process-wide table of windows and classes, and the USER calls that
// create, destroy, read and change them (classes, texts, relations, data, properties, geometry).
#include <algorithm>
#include <cstring>

#include "WindowStore.h"
#include "tlmwin/errors.h"
#include "tlmwin/kernel.h"
#include "tlmwin/system.h"
#include "tlmwin/unicode.h"

namespace tlm::platform::ui {
namespace {

constexpr std::uintptr_t kDesktop = 0x10010;
constexpr ATOM kFirstClassAtom = 0xC000;

struct ClassAtoms {
  std::mutex lock;
  ATOM next = kFirstClassAtom;
};

ATOM NextClassAtom() {
  static auto* atoms = new ClassAtoms;
  std::lock_guard<std::mutex> guard(atoms->lock);
  return atoms->next++;
}

// Answers `use(window)` for a window of the table, under the table's lock; `unknown` for an
// unknown window (ERROR_INVALID_WINDOW_HANDLE).
template <class Result, class Use>
Result WithWindow(HWND handle, Result unknown, Use&& use) {
  Store& store = TheStore();
  std::lock_guard<std::mutex> guard(store.lock);
  Window* window = Find(store, handle);
  if (!window) return unknown;
  return use(*window);
}

// Whether a LONG_PTR at byte `index` fits the window's extra bytes; else ERROR_INVALID_INDEX.
bool HoldsExtraLong(Window const& window, int index) {
  if (index >= 0 && static_cast<std::size_t>(index) + sizeof(LONG_PTR) <= window.extra.size()) return true;
  SetLastError(ERROR_INVALID_INDEX);
  return false;
}

// A property key: the lower-cased name, or "#<atom>" for an atom.
std::u16string PropKey(LPCWSTR name) {
  if (IS_INTRESOURCE(name)) {
    std::string digits = "#" + std::to_string(LOWORD(reinterpret_cast<ULONG_PTR>(name)));
    return std::u16string(digits.begin(), digits.end());
  }
  return Downcase(View16(name));
}

// A window's property of the given key, or the end of its properties.
auto FindProp(Window& window, std::u16string const& key) {
  return std::find_if(window.props.begin(), window.props.end(),
                      [&](auto const& prop) { return prop.first == key; });
}

// The class a creation names: the module's own class first, then a system class. Caller holds the lock.
std::shared_ptr<WindowClass> FindClass(Store& store, LPCWSTR name, HINSTANCE instance, bool systemToo) {
  auto matches = [&](WindowClass const& c) {
    if (IS_INTRESOURCE(name)) return c.atom == LOWORD(reinterpret_cast<ULONG_PTR>(name));
    return EqualsNoCase(c.name, View16(name));
  };
  for (auto& c : store.classes)
    if (c->instance && c->instance == instance && matches(*c)) return c;
  if (systemToo)
    for (auto& c : store.classes)
      if (!c->instance && matches(*c)) return c;
  return nullptr;
}

// Removes one window from the table. Caller holds the lock.
void Erase(Store& store, std::uintptr_t key) {
  auto it = store.windows.find(key);
  if (it == store.windows.end()) return;
  if (it->second.windowClass) --it->second.windowClass->windows;
  store.windows.erase(it);
  if (Key(store.foreground) == key) store.foreground = nullptr;
}

// Removes a window and every window it parents or owns, without messages. Caller holds the lock.
void RemoveTree(Store& store, std::uintptr_t key) {
  std::vector<std::uintptr_t> dependants;
  for (const auto& [k, w] : store.windows)
    if (Key(w.parent) == key || Key(w.owner) == key) dependants.push_back(k);
  for (auto k : dependants) RemoveTree(store, k);
  Erase(store, key);
}

std::vector<HWND> Related(HWND window, bool owned) {
  Store& store = TheStore();
  std::lock_guard<std::mutex> guard(store.lock);
  std::vector<HWND> found;
  for (const auto& [k, w] : store.windows)
    if ((owned ? w.owner : w.parent) == window) found.push_back(reinterpret_cast<HWND>(k));
  return found;
}

// WM_DESTROY to the window before its children, WM_NCDESTROY to the children before it.
void DestroyTree(HWND window) {
  CallProc(window, WM_DESTROY, 0, 0);
  for (HWND child : Related(window, false)) DestroyTree(child);
  CallProc(window, WM_NCDESTROY, 0, 0);
  KillWindowTimers(window);
  Store& store = TheStore();
  std::lock_guard<std::mutex> guard(store.lock);
  Erase(store, Key(window));
}

// The screen position of a window's client origin. Caller holds the lock.
POINT ClientOrigin(Store& store, HWND window) {
  POINT origin{0, 0};
  while (window && window != Desktop()) {
    Window* w = Find(store, window);
    if (!w) break;
    origin.x += w->rect.left;
    origin.y += w->rect.top;
    window = w->parent;
  }
  return origin;
}

// Moves a point by the window's client origin, towards the screen (`sign` 1) or away from it (-1).
BOOL MoveByClientOrigin(HWND window, LPPOINT point, int sign) {
  if (!point) return FALSE;
  return WithWindow(window, FALSE, [&](Window&) {
    POINT origin = ClientOrigin(TheStore(), window);
    point->x += sign * origin.x;
    point->y += sign * origin.y;
    return TRUE;
  });
}

}  // namespace

Store& TheStore() {
  static Store* store = [] {
    auto* s = new Store;
    Window desktop;
    desktop.rect = RECT{0, 0, 1920, 1080};
    desktop.style = WS_VISIBLE;
    s->windows[kDesktop] = desktop;
    return s;
  }();
  return *store;
}

HWND Desktop() { return reinterpret_cast<HWND>(kDesktop); }

Window* Find(Store& store, HWND window) {
  auto it = store.windows.find(Key(window));
  if (it == store.windows.end()) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  return &it->second;
}

int CopyOut(std::u16string_view text, LPWSTR buffer, int room) {
  if (!buffer || room <= 0) return 0;
  std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(room - 1));
  text.copy(buffer, n);
  buffer[n] = 0;
  return static_cast<int>(n);
}

bool ProcAndThread(HWND window, WNDPROC* proc, DWORD* thread) {
  Store& store = TheStore();
  std::lock_guard<std::mutex> guard(store.lock);
  auto it = store.windows.find(Key(window));
  if (it == store.windows.end() || window == Desktop()) return false;
  if (proc) *proc = it->second.proc;
  if (thread) *thread = it->second.thread;
  return true;
}

LRESULT CallProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC proc = nullptr;
  if (!ProcAndThread(window, &proc, nullptr) || !proc) return 0;
  try {
    return proc(window, message, wParam, lParam);
  } catch (...) {
    return 0;
  }
}

std::shared_ptr<void> ControlState(HWND window) {
  return WithWindow(window, std::shared_ptr<void>(), [](Window& w) { return w.control; });
}

void SetControlState(HWND window, std::shared_ptr<void> state) {
  WithWindow(window, 0, [&](Window& w) {
    w.control = std::move(state);
    return 0;
  });
}

void RemoveThreadWindows(DWORD thread) {
  Store& store = TheStore();
  std::lock_guard<std::mutex> guard(store.lock);
  std::vector<std::uintptr_t> keys;
  for (const auto& [k, w] : store.windows)
    if (k != kDesktop && w.thread == thread) keys.push_back(k);
  for (auto k : keys) RemoveTree(store, k);
}

void RegisterSystemClass(std::u16string_view name, WNDPROC proc, int windowExtra) {
  auto c = std::make_shared<WindowClass>();
  c->atom = NextClassAtom();
  c->name = name;
  c->proc = proc;
  c->info.cbSize = sizeof(WNDCLASSEXW);
  c->info.lpfnWndProc = proc;
  c->info.cbWndExtra = windowExtra;
  Store& store = TheStore();
  std::lock_guard<std::mutex> guard(store.lock);
  store.classes.push_back(std::move(c));
}

}  // namespace tlm::platform::ui

namespace tlm::platform {
using namespace tlm::platform::ui;

HWND WindowTable::Create(std::u16string_view text, HWND parent, HWND owner) {
  Store& store = TheStore();
  std::lock_guard<std::mutex> guard(store.lock);
  if ((parent && !Find(store, parent)) || (owner && !Find(store, owner))) return nullptr;
  std::uintptr_t key = store.next;
  store.next += 2;
  Window w;
  w.text = text;
  w.parent = parent ? parent : Desktop();
  w.owner = owner;
  w.thread = ::GetCurrentThreadId();
  w.proc = DefWindowProcW;
  if (parent) w.style = WS_CHILD;
  store.windows[key] = std::move(w);
  return reinterpret_cast<HWND>(key);
}

bool WindowTable::Destroy(HWND window) {
  Store& store = TheStore();
  std::lock_guard<std::mutex> guard(store.lock);
  if (window == Desktop() || !Find(store, window)) return false;
  RemoveTree(store, Key(window));
  return true;
}

void WindowTable::SetForeground(HWND window) {
  Store& store = TheStore();
  std::lock_guard<std::mutex> guard(store.lock);
  store.foreground = window && Find(store, window) ? window : nullptr;
}

}  // namespace tlm::platform


using tlm::platform::ui::Desktop;
using tlm::platform::ui::Find;
using tlm::platform::ui::FindProp;
using tlm::platform::ui::Key;
using tlm::platform::ui::TheStore;
using tlm::platform::ui::Window;
using tlm::platform::ui::WithWindow;
using Guard = std::lock_guard<std::mutex>;

int GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount) {
  if (!lpString || nMaxCount <= 0) return 0;
  lpString[0] = 0;
  return WithWindow(hWnd, 0, [&](Window& w) { return tlm::platform::ui::CopyOut(w.text, lpString, nMaxCount); });
}

int GetWindowTextLengthW(HWND hWnd) {
  return WithWindow(hWnd, 0, [](Window& w) { return static_cast<int>(w.text.size()); });
}

BOOL SetWindowTextW(HWND hWnd, LPCWSTR lpString) {
  return WithWindow(hWnd, FALSE, [&](Window& w) {
    w.text = tlm::platform::View16(lpString);
    return TRUE;
  });
}

HWND GetParent(HWND hWnd) {
  // A child answers its parent; a top-level window its owner, as an owned popup does.
  return WithWindow(hWnd, HWND(nullptr), [&](Window& w) -> HWND {
    if (hWnd == Desktop() || w.messageOnly) return nullptr;
    return w.parent != Desktop() ? w.parent : w.owner;
  });
}

HWND GetAncestor(HWND hwnd, UINT gaFlags) {
  auto& store = TheStore();
  Guard guard(store.lock);
  const auto* window = Find(store, hwnd);
  if (!window || hwnd == Desktop() || window->messageOnly) return nullptr;
  if (gaFlags == GA_PARENT) return window->parent;
  if (gaFlags != GA_ROOT && gaFlags != GA_ROOTOWNER) return nullptr;
  HWND root = hwnd;
  auto climb = [&] {
    while (window && window->parent && window->parent != Desktop()) {
      root = window->parent;
      window = Find(store, root);
    }
  };
  climb();
  if (gaFlags == GA_ROOTOWNER) {
    while (window && window->owner) {
      root = window->owner;
      window = Find(store, root);
      climb();
    }
  }
  return root;
}

BOOL IsWindow(HWND hWnd) {
  auto& store = TheStore();
  Guard guard(store.lock);
  return store.windows.count(Key(hWnd)) ? TRUE : FALSE;
}

HWND GetDesktopWindow() { return Desktop(); }

HWND GetForegroundWindow() {
  auto& store = TheStore();
  Guard guard(store.lock);
  return store.foreground;
}

HWND GetActiveWindow() {
  // The foreground window when it belongs to the calling thread.
  auto& store = TheStore();
  Guard guard(store.lock);
  if (!store.foreground) return nullptr;
  auto it = store.windows.find(Key(store.foreground));
  return it != store.windows.end() && it->second.thread == ::GetCurrentThreadId() ? store.foreground : nullptr;
}

ATOM RegisterClassExW(const WNDCLASSEXW* lpwcx) {
  if (!lpwcx || lpwcx->cbSize != sizeof(WNDCLASSEXW) || !lpwcx->lpszClassName || !lpwcx->lpfnWndProc ||
      lpwcx->cbWndExtra < 0 || lpwcx->cbClsExtra < 0 || (!IS_INTRESOURCE(lpwcx->lpszClassName) && !*lpwcx->lpszClassName)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (IS_INTRESOURCE(lpwcx->lpszClassName)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  tlm::platform::ui::EnsureSystemClasses();
  auto& store = TheStore();
  Guard guard(store.lock);
  if (tlm::platform::ui::FindClass(store, lpwcx->lpszClassName, lpwcx->hInstance, false)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  auto c = std::make_shared<tlm::platform::ui::WindowClass>();
  c->atom = tlm::platform::ui::NextClassAtom();
  c->name = tlm::platform::View16(lpwcx->lpszClassName);
  c->instance = lpwcx->hInstance ? lpwcx->hInstance : ::GetModuleHandleW(nullptr);
  c->proc = lpwcx->lpfnWndProc;
  c->info = *lpwcx;
  c->info.hInstance = c->instance;
  c->info.lpszClassName = nullptr;
  c->info.lpszMenuName = nullptr;
  store.classes.push_back(c);
  return c->atom;
}

BOOL UnregisterClassW(LPCWSTR lpClassName, HINSTANCE hInstance) {
  if (!lpClassName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto& store = TheStore();
  Guard guard(store.lock);
  HINSTANCE instance = hInstance ? hInstance : ::GetModuleHandleW(nullptr);
  auto found = tlm::platform::ui::FindClass(store, lpClassName, instance, false);
  if (!found) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  if (found->windows > 0) {
    SetLastError(ERROR_CLASS_HAS_WINDOWS);
    return FALSE;
  }
  store.classes.erase(std::find(store.classes.begin(), store.classes.end(), found));
  return TRUE;
}

BOOL GetClassInfoExW(HINSTANCE hInstance, LPCWSTR lpszClass, WNDCLASSEXW* lpwcx) {
  if (!lpszClass || !lpwcx) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  tlm::platform::ui::EnsureSystemClasses();
  auto& store = TheStore();
  Guard guard(store.lock);
  HINSTANCE instance = hInstance ? hInstance : ::GetModuleHandleW(nullptr);
  auto found = tlm::platform::ui::FindClass(store, lpszClass, instance, true);
  if (!found) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  *lpwcx = found->info;
  lpwcx->lpszClassName = lpszClass;
  return TRUE;
}

HWND CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int X, int Y,
                     int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam) {
  if (!lpClassName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  tlm::platform::ui::EnsureSystemClasses();
  tlm::platform::ui::EnsureQueue();
  HINSTANCE instance = hInstance ? hInstance : ::GetModuleHandleW(nullptr);
  HWND window = nullptr;
  {
    auto& store = TheStore();
    Guard guard(store.lock);
    auto windowClass = tlm::platform::ui::FindClass(store, lpClassName, instance, true);
    if (!windowClass) {
      SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
      return nullptr;
    }
    Window w;
    if (hWndParent == HWND_MESSAGE) {
      w.messageOnly = true;
      w.parent = nullptr;
    } else if (hWndParent && !Find(store, hWndParent)) {
      return nullptr;
    } else if (dwStyle & WS_CHILD) {
      if (!hWndParent) {
        SetLastError(ERROR_TLW_WITH_WSCHILD);
        return nullptr;
      }
      w.parent = hWndParent;
      w.id = reinterpret_cast<LONG_PTR>(hMenu);
    } else {
      w.parent = Desktop();
      w.owner = hWndParent;
    }
    w.text = lpWindowName ? tlm::platform::View16(lpWindowName) : std::u16string_view();
    w.thread = ::GetCurrentThreadId();
    w.windowClass = windowClass;
    w.proc = windowClass->proc;
    w.style = dwStyle;
    w.exStyle = dwExStyle;
    w.instance = instance;
    int x = X == CW_USEDEFAULT ? 0 : X, y = Y == CW_USEDEFAULT ? 0 : Y;
    int cx = nWidth == CW_USEDEFAULT ? 0 : std::max(nWidth, 0), cy = nHeight == CW_USEDEFAULT ? 0 : std::max(nHeight, 0);
    w.rect = RECT{x, y, x + cx, y + cy};
    w.extra.assign(static_cast<std::size_t>(windowClass->info.cbWndExtra), 0);
    ++windowClass->windows;
    std::uintptr_t key = store.next;
    store.next += 2;
    store.windows[key] = std::move(w);
    window = reinterpret_cast<HWND>(key);
  }
  CREATESTRUCTW create{lpParam, instance, hMenu, hWndParent, nHeight, nWidth, Y, X, static_cast<LONG>(dwStyle),
                       lpWindowName, lpClassName, dwExStyle};
  if (!tlm::platform::ui::CallProc(window, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create))) {
    tlm::platform::ui::CallProc(window, WM_NCDESTROY, 0, 0);
    tlm::platform::WindowTable::Destroy(window);
    return nullptr;
  }
  if (tlm::platform::ui::CallProc(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
    DestroyWindow(window);
    return nullptr;
  }
  return window;
}

BOOL DestroyWindow(HWND hWnd) {
  {
    auto& store = TheStore();
    Guard guard(store.lock);
    Window* w = Find(store, hWnd);
    if (!w || hWnd == Desktop()) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    if (w->thread != ::GetCurrentThreadId()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    if (w->destroying) return TRUE;
    w->destroying = true;
  }
  for (HWND owned : tlm::platform::ui::Related(hWnd, true)) DestroyWindow(owned);
  tlm::platform::ui::DestroyTree(hWnd);
  return TRUE;
}

LRESULT DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  switch (Msg) {
    case WM_NCCREATE:
      return TRUE;
    case WM_CLOSE:
      DestroyWindow(hWnd);
      return 0;
    case WM_SETTEXT:
      return SetWindowTextW(hWnd, reinterpret_cast<LPCWSTR>(lParam));
    case WM_GETTEXT:
      return GetWindowTextW(hWnd, reinterpret_cast<LPWSTR>(lParam), static_cast<int>(wParam));
    case 0x000E:  // WM_GETTEXTLENGTH
      return GetWindowTextLengthW(hWnd);
    case WM_SETFONT:
      return WithWindow(hWnd, LRESULT(0), [&](Window& w) {
        w.font = reinterpret_cast<HFONT>(wParam);
        return LRESULT(0);
      });
    case WM_GETFONT:
      return WithWindow(hWnd, LRESULT(0), [](Window& w) { return reinterpret_cast<LRESULT>(w.font); });
    default:
      return 0;
  }
}

LRESULT CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  return lpPrevWndFunc ? lpPrevWndFunc(hWnd, Msg, wParam, lParam) : 0;
}

LONG_PTR SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
  auto& store = TheStore();
  Guard guard(store.lock);
  Window* w = Find(store, hWnd);
  if (!w || hWnd == Desktop()) return 0;
  LONG_PTR old = 0;
  switch (nIndex) {
    case GWLP_WNDPROC:
      if (!dwNewLong) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
      }
      old = reinterpret_cast<LONG_PTR>(w->proc);
      w->proc = reinterpret_cast<WNDPROC>(dwNewLong);
      return old;
    case GWLP_USERDATA: old = w->userData; w->userData = dwNewLong; return old;
    case GWLP_ID: old = w->id; w->id = dwNewLong; return old;
    case GWL_STYLE: old = w->style; w->style = static_cast<DWORD>(dwNewLong); return old;
    case GWL_EXSTYLE: old = w->exStyle; w->exStyle = static_cast<DWORD>(dwNewLong); return old;
    case GWLP_HINSTANCE: old = reinterpret_cast<LONG_PTR>(w->instance); w->instance = reinterpret_cast<HINSTANCE>(dwNewLong); return old;
    default: break;
  }
  if (!tlm::platform::ui::HoldsExtraLong(*w, nIndex)) return 0;
  std::memcpy(&old, w->extra.data() + nIndex, sizeof(old));
  std::memcpy(w->extra.data() + nIndex, &dwNewLong, sizeof(dwNewLong));
  return old;
}

LONG_PTR GetWindowLongPtrW(HWND hWnd, int nIndex) {
  auto& store = TheStore();
  Guard guard(store.lock);
  Window* w = Find(store, hWnd);
  if (!w) return 0;
  switch (nIndex) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_USERDATA: return w->userData;
    case GWLP_ID: return w->id;
    case GWL_STYLE: return w->style;
    case GWL_EXSTYLE: return w->exStyle;
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT:
      return reinterpret_cast<LONG_PTR>(w->parent && w->parent != Desktop() ? w->parent : w->owner);
    default: break;
  }
  if (!tlm::platform::ui::HoldsExtraLong(*w, nIndex)) return 0;
  LONG_PTR value = 0;
  std::memcpy(&value, w->extra.data() + nIndex, sizeof(value));
  return value;
}

BOOL SetPropW(HWND hWnd, LPCWSTR lpString, HANDLE hData) {
  if (!lpString) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::u16string key = tlm::platform::ui::PropKey(lpString);
  return WithWindow(hWnd, FALSE, [&](Window& w) {
    if (auto prop = FindProp(w, key); prop != w.props.end())
      prop->second = hData;
    else
      w.props.emplace_back(std::move(key), hData);
    return TRUE;
  });
}

HANDLE GetPropW(HWND hWnd, LPCWSTR lpString) {
  if (!lpString) return nullptr;
  std::u16string key = tlm::platform::ui::PropKey(lpString);
  return WithWindow(hWnd, HANDLE(nullptr), [&](Window& w) {
    auto prop = FindProp(w, key);
    return prop == w.props.end() ? nullptr : prop->second;
  });
}

HANDLE RemovePropW(HWND hWnd, LPCWSTR lpString) {
  if (!lpString) return nullptr;
  std::u16string key = tlm::platform::ui::PropKey(lpString);
  return WithWindow(hWnd, HANDLE(nullptr), [&](Window& w) -> HANDLE {
    auto prop = FindProp(w, key);
    if (prop == w.props.end()) return nullptr;
    HANDLE data = prop->second;
    w.props.erase(prop);
    return data;
  });
}

int GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount) {
  if (!lpClassName || nMaxCount <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  lpClassName[0] = 0;
  return WithWindow(hWnd, 0, [&](Window& w) {
    std::u16string_view name = hWnd == Desktop() ? u"#32769" : u"";
    if (w.windowClass) name = w.windowClass->name;
    return tlm::platform::ui::CopyOut(name, lpClassName, nMaxCount);
  });
}

HWND GetDlgItem(HWND hDlg, int nIDDlgItem) {
  auto& store = TheStore();
  Guard guard(store.lock);
  if (!Find(store, hDlg)) return nullptr;
  for (const auto& [k, w] : store.windows)
    if (w.parent == hDlg && w.id == nIDDlgItem) return reinterpret_cast<HWND>(k);
  return nullptr;
}

int GetDlgCtrlID(HWND hWnd) { return static_cast<int>(GetWindowLongPtrW(hWnd, GWLP_ID)); }

HWND GetWindow(HWND hWnd, UINT uCmd) {
  auto& store = TheStore();
  Guard guard(store.lock);
  Window* w = Find(store, hWnd);
  if (!w) return nullptr;
  if (uCmd == GW_OWNER) return w->owner;
  if (uCmd == GW_CHILD) {
    for (const auto& [k, c] : store.windows)
      if (c.parent == hWnd) return reinterpret_cast<HWND>(k);
    return nullptr;
  }
  std::vector<HWND> siblings;
  for (const auto& [k, c] : store.windows)
    if (k != Key(Desktop()) && c.parent == w->parent && c.messageOnly == w->messageOnly) siblings.push_back(reinterpret_cast<HWND>(k));
  auto at = std::find(siblings.begin(), siblings.end(), hWnd);
  switch (uCmd) {
    case GW_HWNDFIRST: return siblings.front();
    case GW_HWNDLAST: return siblings.back();
    case GW_HWNDNEXT: return at + 1 != siblings.end() ? *(at + 1) : nullptr;
    case GW_HWNDPREV: return at != siblings.begin() ? *(at - 1) : nullptr;
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
  }
}

BOOL IsChild(HWND hWndParent, HWND hWnd) {
  auto& store = TheStore();
  Guard guard(store.lock);
  Window* w = Find(store, hWnd);
  while (w && w->parent && w->parent != Desktop()) {
    if (w->parent == hWndParent) return TRUE;
    w = Find(store, w->parent);
  }
  return FALSE;
}

HWND FindWindowExW(HWND hWndParent, HWND hWndChildAfter, LPCWSTR lpszClass, LPCWSTR lpszWindow) {
  auto& store = TheStore();
  Guard guard(store.lock);
  bool messageOnly = hWndParent == HWND_MESSAGE;
  HWND parent = messageOnly ? nullptr : (hWndParent ? hWndParent : Desktop());
  if (!messageOnly && !Find(store, parent)) return nullptr;
  auto it = hWndChildAfter ? store.windows.upper_bound(Key(hWndChildAfter)) : store.windows.begin();
  for (; it != store.windows.end(); ++it) {
    const Window& w = it->second;
    if (it->first == Key(Desktop()) || w.messageOnly != messageOnly || w.parent != parent || w.destroying) continue;
    if (lpszClass) {
      if (!w.windowClass) continue;
      if (IS_INTRESOURCE(lpszClass) ? w.windowClass->atom != LOWORD(reinterpret_cast<ULONG_PTR>(lpszClass))
                                    : !tlm::platform::EqualsNoCase(w.windowClass->name, tlm::platform::View16(lpszClass)))
        continue;
    }
    if (lpszWindow && w.text != tlm::platform::View16(lpszWindow)) continue;
    return reinterpret_cast<HWND>(it->first);
  }
  return nullptr;
}

HWND FindWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName) {
  return FindWindowExW(nullptr, nullptr, lpClassName, lpWindowName);
}

DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId) {
  DWORD thread = 0;
  if (!tlm::platform::ui::ProcAndThread(hWnd, nullptr, &thread)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (lpdwProcessId) *lpdwProcessId = ::GetCurrentProcessId();
  return thread;
}

BOOL GetClientRect(HWND hWnd, LPRECT lpRect) {
  if (!lpRect) return FALSE;
  return WithWindow(hWnd, FALSE, [&](Window& w) {
    *lpRect = RECT{0, 0, w.rect.right - w.rect.left, w.rect.bottom - w.rect.top};
    return TRUE;
  });
}

BOOL GetWindowRect(HWND hWnd, LPRECT lpRect) {
  if (!lpRect) return FALSE;
  return WithWindow(hWnd, FALSE, [&](Window& w) {
    POINT origin = w.parent ? tlm::platform::ui::ClientOrigin(TheStore(), w.parent) : POINT{0, 0};
    *lpRect = RECT{w.rect.left + origin.x, w.rect.top + origin.y, w.rect.right + origin.x, w.rect.bottom + origin.y};
    return TRUE;
  });
}

BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint) { return tlm::platform::ui::MoveByClientOrigin(hWnd, lpPoint, 1); }

BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint) { return tlm::platform::ui::MoveByClientOrigin(hWnd, lpPoint, -1); }

BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint) {
  return SetWindowPos(hWnd, nullptr, X, Y, nWidth, nHeight, SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0u : SWP_NOREDRAW));
}

BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags) {
  if (!IsWindow(hWnd) || hWnd == Desktop()) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  WINDOWPOS pos{hWnd, hWndInsertAfter, X, Y, cx, cy, uFlags};
  SendMessageW(hWnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  {
    auto& store = TheStore();
    Guard guard(store.lock);
    Window* w = Find(store, hWnd);
    if (!w) return FALSE;
    if (!(pos.flags & SWP_NOMOVE)) {
      LONG width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
      w->rect = RECT{pos.x, pos.y, pos.x + width, pos.y + height};
    }
    if (!(pos.flags & SWP_NOSIZE)) {
      w->rect.right = w->rect.left + std::max(pos.cx, 0);
      w->rect.bottom = w->rect.top + std::max(pos.cy, 0);
    }
    if (!(pos.flags & SWP_NOZORDER)) {
      if (pos.hwndInsertAfter == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
      if (pos.hwndInsertAfter == HWND_NOTOPMOST) w->exStyle &= ~WS_EX_TOPMOST;
    }
    if (pos.flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
    if (pos.flags & SWP_HIDEWINDOW) w->style &= ~WS_VISIBLE;
  }
  SendMessageW(hWnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  return TRUE;
}

BOOL ShowWindow(HWND hWnd, int nCmdShow) {
  return WithWindow(hWnd, FALSE, [&](Window& w) {
    BOOL wasVisible = (w.style & WS_VISIBLE) ? TRUE : FALSE;
    if (nCmdShow == SW_HIDE)
      w.style &= ~WS_VISIBLE;
    else
      w.style |= WS_VISIBLE;
    return wasVisible;
  });
}

BOOL IsWindowVisible(HWND hWnd) {
  auto& store = TheStore();
  Guard guard(store.lock);
  for (Window* w = Find(store, hWnd); w; w = w->parent ? Find(store, w->parent) : nullptr) {
    if (!(w->style & WS_VISIBLE)) return FALSE;
    if (!w->parent || w->parent == Desktop()) return TRUE;
  }
  return FALSE;
}

BOOL EnableWindow(HWND hWnd, BOOL bEnable) {
  return WithWindow(hWnd, FALSE, [&](Window& w) {
    BOOL wasDisabled = (w.style & WS_DISABLED) ? TRUE : FALSE;
    if (bEnable)
      w.style &= ~WS_DISABLED;
    else
      w.style |= WS_DISABLED;
    return wasDisabled;
  });
}

BOOL IsWindowEnabled(HWND hWnd) {
  return WithWindow(hWnd, FALSE, [](Window& w) { return (w.style & WS_DISABLED) ? FALSE : TRUE; });
}

BOOL InvalidateRect(HWND hWnd, const RECT*, BOOL) {
  return WithWindow(hWnd, FALSE, [](Window& w) {
    w.invalid = true;
    return TRUE;
  });
}

BOOL UpdateWindow(HWND hWnd) {
  bool paint = false;
  {
    auto& store = TheStore();
    Guard guard(store.lock);
    Window* w = Find(store, hWnd);
    if (!w) return FALSE;
    paint = w->invalid;
    w->invalid = false;
  }
  if (paint) SendMessageW(hWnd, WM_PAINT, 0, 0);
  return TRUE;
}

BOOL MapDialogRect(HWND hDlg, LPRECT lpRect) {
  // The dialog font's base units: 6 by 13 pixels (4 by 8 dialog units).
  if (!lpRect || !hDlg || !IsWindow(hDlg)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  auto scale = [](LONG value, long long base, long long divisor) { return static_cast<LONG>(value * base / divisor); };
  lpRect->left = scale(lpRect->left, 6, 4);
  lpRect->right = scale(lpRect->right, 6, 4);
  lpRect->top = scale(lpRect->top, 13, 8);
  lpRect->bottom = scale(lpRect->bottom, 13, 8);
  return TRUE;
}

BOOL SetForegroundWindow(HWND hWnd) {
  if (!hWnd || !IsWindow(hWnd)) return FALSE;
  tlm::platform::WindowTable::SetForeground(hWnd);
  return TRUE;
}

BOOL BringWindowToTop(HWND hWnd) {
  if (!hWnd || !IsWindow(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return TRUE;
}

BOOL AttachThreadInput(DWORD idAttach, DWORD idAttachTo, BOOL) { return idAttach != idAttachTo ? TRUE : FALSE; }
