// SetThreadTokenWrapper: a given token on the current thread for the length of a scope.
#pragma once

#include "tlmwin/types.h"

/// Puts a token (which it does not own) on the current thread and takes it off at the end.
class SetThreadTokenWrapper {
 public:
  /// Applies nothing, but takes whatever token the thread has off it at the end of the scope.
  SetThreadTokenWrapper();
  /// Applies `token` (see ApplyImpersonationToken).
  explicit SetThreadTokenWrapper(HANDLE token);
  /// Takes the token off the thread when this object applied one (or was made without one).
  virtual ~SetThreadTokenWrapper();
  SetThreadTokenWrapper(SetThreadTokenWrapper const&) = delete;
  SetThreadTokenWrapper& operator=(SetThreadTokenWrapper const&) = delete;

  /// Does nothing.
  virtual void Dump() const;

  /// Puts `token` on the thread; false for a null or invalid token, on a thread that already
  /// impersonates, or when the system refuses.
  bool ApplyImpersonationToken(HANDLE token);
  /// Takes any token off the thread; answers the system's success.
  bool RemoveImpersonationToken();
  /// Whether the current thread impersonates.
  static bool IsThisThreadImpersonating();

 private:
  bool m_bApplied;
};
