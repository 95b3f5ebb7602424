// ThreadTokenScope: puts a user's token on the calling thread for the life of the object and
// gives the thread back the token it had before (or none) on every way out of the scope.
#pragma once

#include "tlmwin/types.h"

class ThreadTokenScope {
 public:
  /// Impersonates `token`; Active() says whether that worked.
  explicit ThreadTokenScope(HANDLE token);
  ~ThreadTokenScope();
  ThreadTokenScope(ThreadTokenScope const&) = delete;
  ThreadTokenScope& operator=(ThreadTokenScope const&) = delete;

  bool Active() const { return m_active; }

 private:
  HANDLE m_previous = nullptr;
  bool m_active = false;
};
