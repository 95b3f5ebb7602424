// The layer's windows: a process-wide table of HWND values with text, parent and owner, and the
// USER calls that read and change them.
#include <cstdint>
#include <map>
#include <thread>

#include "tlmwin/errors.h"
#include "tlmwin/ui.h"
#include "tlmwin/unicode.h"

namespace tlm::platform {
namespace {

// The desktop's handle; windows get even values from kFirstWindow on, never reused.
constexpr std::uintptr_t kDesktop = 0x10010;
constexpr std::uintptr_t kFirstWindow = 0x20000;

struct Window {
  std::u16string text;
  HWND parent = nullptr;  // null for the desktop; the desktop for a top-level window
  HWND owner = nullptr;
  std::thread::id thread;
};

struct Table {
  std::mutex lock;
  std::map<std::uintptr_t, Window> windows;
  std::uintptr_t next = kFirstWindow;
  HWND foreground = nullptr;
};

Table& TheTable() {
  static Table* table = [] {
    auto* t = new Table;
    t->windows[kDesktop] = Window{};
    return t;
  }();
  return *table;
}

HWND Desktop() { return reinterpret_cast<HWND>(kDesktop); }
std::uintptr_t Key(HWND window) { return reinterpret_cast<std::uintptr_t>(window); }

// The window of a handle, or null with ERROR_INVALID_WINDOW_HANDLE. Caller holds the lock.
Window* Find(Table& table, HWND window) {
  auto it = table.windows.find(Key(window));
  if (it == table.windows.end()) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  return &it->second;
}

// Removes a window and, first, every window it parents or owns. Caller holds the lock.
void RemoveTree(Table& table, std::uintptr_t key) {
  std::vector<std::uintptr_t> dependants;
  for (const auto& [k, w] : table.windows)
    if (Key(w.parent) == key || Key(w.owner) == key) dependants.push_back(k);
  for (auto k : dependants) RemoveTree(table, k);
  table.windows.erase(key);
  if (Key(table.foreground) == key) table.foreground = nullptr;
}

}  // namespace

HWND WindowTable::Create(std::u16string_view text, HWND parent, HWND owner) {
  Table& table = TheTable();
  std::lock_guard<std::mutex> guard(table.lock);
  if ((parent && !Find(table, parent)) || (owner && !Find(table, owner))) return nullptr;
  std::uintptr_t key = table.next;
  table.next += 2;
  table.windows[key] = Window{std::u16string(text), parent ? parent : Desktop(), owner, std::this_thread::get_id()};
  return reinterpret_cast<HWND>(key);
}

bool WindowTable::Destroy(HWND window) {
  Table& table = TheTable();
  std::lock_guard<std::mutex> guard(table.lock);
  if (window == Desktop() || !Find(table, window)) return false;
  RemoveTree(table, Key(window));
  return true;
}

void WindowTable::SetForeground(HWND window) {
  Table& table = TheTable();
  std::lock_guard<std::mutex> guard(table.lock);
  table.foreground = window && Find(table, window) ? window : nullptr;
}

}  // namespace tlm::platform

using tlm::platform::Desktop;
using tlm::platform::TheTable;

int GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount) {
  if (!lpString || nMaxCount <= 0) return 0;
  auto& table = TheTable();
  std::lock_guard<std::mutex> guard(table.lock);
  lpString[0] = 0;
  const auto* window = tlm::platform::Find(table, hWnd);
  if (!window) return 0;
  std::size_t n = std::min<std::size_t>(window->text.size(), static_cast<std::size_t>(nMaxCount - 1));
  window->text.copy(lpString, n);
  lpString[n] = 0;
  return static_cast<int>(n);
}

int GetWindowTextLengthW(HWND hWnd) {
  auto& table = TheTable();
  std::lock_guard<std::mutex> guard(table.lock);
  const auto* window = tlm::platform::Find(table, hWnd);
  return window ? static_cast<int>(window->text.size()) : 0;
}

BOOL SetWindowTextW(HWND hWnd, LPCWSTR lpString) {
  auto& table = TheTable();
  std::lock_guard<std::mutex> guard(table.lock);
  auto* window = tlm::platform::Find(table, hWnd);
  if (!window) return FALSE;
  window->text = tlm::platform::View16(lpString);
  return TRUE;
}

HWND GetParent(HWND hWnd) {
  // A child answers its parent; a top-level window its owner, as an owned popup does.
  auto& table = TheTable();
  std::lock_guard<std::mutex> guard(table.lock);
  const auto* window = tlm::platform::Find(table, hWnd);
  if (!window || hWnd == Desktop()) return nullptr;
  return window->parent != Desktop() ? window->parent : window->owner;
}

HWND GetAncestor(HWND hwnd, UINT gaFlags) {
  auto& table = TheTable();
  std::lock_guard<std::mutex> guard(table.lock);
  const auto* window = tlm::platform::Find(table, hwnd);
  if (!window || hwnd == Desktop()) return nullptr;
  if (gaFlags == GA_PARENT) return window->parent;
  if (gaFlags != GA_ROOT && gaFlags != GA_ROOTOWNER) return nullptr;
  HWND root = hwnd;
  while (window->parent != Desktop()) {
    root = window->parent;
    window = tlm::platform::Find(table, root);
  }
  if (gaFlags == GA_ROOTOWNER) {
    while (window->owner) {
      root = window->owner;
      window = tlm::platform::Find(table, root);
      while (window->parent != Desktop()) {
        root = window->parent;
        window = tlm::platform::Find(table, root);
      }
    }
  }
  return root;
}

BOOL IsWindow(HWND hWnd) {
  auto& table = TheTable();
  std::lock_guard<std::mutex> guard(table.lock);
  return table.windows.count(tlm::platform::Key(hWnd)) ? TRUE : FALSE;
}

HWND GetDesktopWindow() { return Desktop(); }

HWND GetForegroundWindow() {
  auto& table = TheTable();
  std::lock_guard<std::mutex> guard(table.lock);
  return table.foreground;
}

HWND GetActiveWindow() {
  // The foreground window when it belongs to the calling thread.
  auto& table = TheTable();
  std::lock_guard<std::mutex> guard(table.lock);
  if (!table.foreground) return nullptr;
  auto it = table.windows.find(tlm::platform::Key(table.foreground));
  return it != table.windows.end() && it->second.thread == std::this_thread::get_id() ? table.foreground : nullptr;
}
