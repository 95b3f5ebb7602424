// MessageOnlyWindow: class registration, creation and destruction of the message-only window, and
// the shared window procedure that finds the owner through the window property "mow".
#include "MessageOnlyWindow.h"

#include "ActivationContext.h"
#include "LibraryAttach.h"
#include "tlmwin/errors.h"
#include "tlmwin/ui.h"

namespace {

constexpr WCHAR kOwnerProperty[] = u"mow";

}  // namespace

MessageOnlyWindow::MessageOnlyWindow() : m_hWnd(nullptr) {}

MessageOnlyWindow::~MessageOnlyWindow() = default;

void MessageOnlyWindow::CreateMessageWindow(CXString const& className) {
  if (m_hWnd) return;
  m_className = className;
  HINSTANCE module = GetUtilitiesDllModuleHandle();
  TlmbaseActivationScope scope;
  if (!scope.IsActive()) return;
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = &MessageOnlyWindow::WindowProcedure;
  windowClass.hInstance = module;
  windowClass.lpszClassName = static_cast<LPCWSTR>(m_className);
  if (!::RegisterClassExW(&windowClass) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return;
  m_hWnd = ::CreateWindowExW(0, static_cast<LPCWSTR>(m_className), nullptr, 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr, module, this);
}

void MessageOnlyWindow::DestroyMessageWindow() {
  if (!m_hWnd) return;
  ::DestroyWindow(m_hWnd);
  m_hWnd = nullptr;
  {
    TlmbaseActivationScope scope;
    if (scope.IsActive()) ::UnregisterClassW(static_cast<LPCWSTR>(m_className), GetUtilitiesDllModuleHandle());
  }
  m_className = CXString();
}

bool MessageOnlyWindow::IsMessageWindowActive() const { return m_hWnd != nullptr; }

LRESULT CALLBACK MessageOnlyWindow::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    if (create) ::SetPropW(window, kOwnerProperty, create->lpCreateParams);
  }
  auto* owner = static_cast<MessageOnlyWindow*>(::GetPropW(window, kOwnerProperty));
  if (message == WM_NCDESTROY) ::RemovePropW(window, kOwnerProperty);
  if (!owner) return ::DefWindowProcW(window, message, wParam, lParam);
  try {
    return owner->MessageOnlyWinProc(window, message, wParam, lParam);
  } catch (...) {
    // An exception never leaves a window procedure.
    return 0;
  }
}
