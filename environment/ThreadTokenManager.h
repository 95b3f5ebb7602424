// ThreadTokenManager: the token of the thread that made the object, for another thread to adopt.
#pragma once

#include "tlmwin/types.h"

/// Captures (and owns) a copy of the creating thread's token; a worker thread calls
/// SetThreadToken first so that it works as the same user. The token is set once in the
/// constructor and only read afterwards.
class ThreadTokenManager {
 public:
  /// Captures the current thread's token; INVALID_HANDLE_VALUE when the thread has none.
  ThreadTokenManager();
  /// Closes the captured token.
  virtual ~ThreadTokenManager();
  ThreadTokenManager(ThreadTokenManager const&) = delete;
  ThreadTokenManager& operator=(ThreadTokenManager const&) = delete;

  /// Does nothing.
  virtual void Dump() const;

  /// Whether the current thread impersonates (its token opens for query).
  static bool IsThisThreadImpersonating();
  /// Puts the captured token on the current thread; a failure is ignored. Always false.
  bool SetThreadToken();
  /// The captured token, or INVALID_HANDLE_VALUE.
  HANDLE GetToken() const { return m_hToken; }

 private:
  HANDLE m_hToken;
};
