// Activation contexts of modules and tlmbase's activation scope.
#include "ActivationContext.h"

#include <vector>

#include "LibraryAttach.h"
#include "WindowSystem.h"
#include "tlmwin/errors.h"
#include "tlmwin/kernel.h"

namespace {

constexpr DWORD kFirstNameBuffer = MAX_PATH;
constexpr int kNameTries = 10;

// The module's file name, the buffer doubled while the name fills it; false when the query
// fails or the name never fits.
bool ModuleFileName(HMODULE module, std::vector<WCHAR>& name) {
  DWORD size = kFirstNameBuffer;
  for (int attempt = 0; attempt < kNameTries; ++attempt, size *= 2) {
    name.assign(size, 0);
    DWORD length = ::GetModuleFileNameW(module, name.data(), size);
    if (length == 0) return false;
    if (length < size) return true;
  }
  return false;
}

}  // namespace

HANDLE CreateActivationContextFromResource(HMODULE module, LPCWSTR resource) {
  std::vector<WCHAR> name;
  if (!ModuleFileName(module, name)) return INVALID_HANDLE_VALUE;
  return WindowSystem::CreateActCtxW(name.data(), resource);
}

BOOL CreateMyActivationContext(HMODULE module, HANDLE& context) {
  if (context != INVALID_HANDLE_VALUE) return TRUE;
  context = CreateActivationContextFromResource(module, MAKEINTRESOURCEW(2));
  return context != INVALID_HANDLE_VALUE;
}

HANDLE GetMyActivationContext(HMODULE module, HANDLE& context) {
  CreateMyActivationContext(module, context);
  return context;
}

HANDLE TlmbaseActivationScope::Context() {
  static HANDLE context = [] {
    HANDLE made = CreateActivationContextFromResource(GetUtilitiesDllModuleHandle(), MAKEINTRESOURCEW(3));
    // Without a manifest (errors 1812 to 1815) the library runs without a context, with the
    // platform's only common controls; any other failure to make one is treated the same way.
    return made == INVALID_HANDLE_VALUE ? static_cast<HANDLE>(nullptr) : made;
  }();
  return context;
}

TlmbaseActivationScope::TlmbaseActivationScope() : m_cookie(0), m_active(false) {
  m_active = WindowSystem::ActivateActCtx(Context(), &m_cookie) != FALSE;
}

TlmbaseActivationScope::~TlmbaseActivationScope() {
  if (!m_active) return;
  DWORD error = GetLastError();
  WindowSystem::DeactivateActCtx(0, m_cookie);
  SetLastError(error);
}
