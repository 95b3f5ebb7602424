// Activation contexts of modules: creating one from a module's manifest resource, the cached
// context of a module, and the scope in which tlmbase's own windows and libraries are made.
#pragma once

#include "tlmwin/types.h"

/// The activation context made from the manifest resource `resource` of the module's file, or
/// INVALID_HANDLE_VALUE when the file name cannot be read or the file has no such manifest.
HANDLE CreateActivationContextFromResource(HMODULE module, LPCWSTR resource);
/// Creates the module's context from its manifest resource 2 unless `context` already holds a
/// valid one; nonzero when `context` is valid afterwards. Callers start with INVALID_HANDLE_VALUE.
BOOL CreateMyActivationContext(HMODULE module, HANDLE& context);
/// CreateMyActivationContext, then the handle.
HANDLE GetMyActivationContext(HMODULE module, HANDLE& context);

/// Activates tlmbase's activation context for the length of a scope. The context is found once
/// per process (a manifest resource 3 of tlmbase's file; a missing manifest means running
/// without one). The thread's last error is kept across the deactivation.
class TlmbaseActivationScope {
 public:
  TlmbaseActivationScope();
  ~TlmbaseActivationScope();
  TlmbaseActivationScope(TlmbaseActivationScope const&) = delete;
  TlmbaseActivationScope& operator=(TlmbaseActivationScope const&) = delete;

  /// Whether the context is active; when not, the caller does not make its call.
  bool IsActive() const { return m_active; }
  /// tlmbase's context (null when it runs without one).
  static HANDLE Context();

 private:
  ULONG_PTR m_cookie;
  bool m_active;
};
