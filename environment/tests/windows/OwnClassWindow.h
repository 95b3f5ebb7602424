// Test helper of the window tests: a popup window of a class registered for it, whose procedure
// is the test's own; the window is destroyed and the class unregistered with the object.
#pragma once

#include "tlmwin/kernel.h"
#include "tlmwin/ui.h"

namespace windowstest {

class OwnClassWindow {
 public:
  /// Registers `className` with `proc` and creates a popup window of it at `x`, `y`.
  OwnClassWindow(LPCWSTR className, WNDPROC proc, int x, int y, int width, int height) : m_className(className) {
    WNDCLASSEXW c{};
    c.cbSize = sizeof(c);
    c.lpfnWndProc = proc;
    c.hInstance = GetModuleHandleW(nullptr);
    c.lpszClassName = className;
    RegisterClassExW(&c);
    m_window = CreateWindowExW(0, className, u"", WS_POPUP, x, y, width, height, nullptr, nullptr, nullptr, nullptr);
  }
  ~OwnClassWindow() {
    DestroyWindow(m_window);
    UnregisterClassW(m_className, GetModuleHandleW(nullptr));
  }
  OwnClassWindow(OwnClassWindow const&) = delete;
  OwnClassWindow& operator=(OwnClassWindow const&) = delete;

  HWND get() const { return m_window; }

 private:
  LPCWSTR m_className;
  HWND m_window = nullptr;
};

}  // namespace windowstest
