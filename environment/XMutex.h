// XMutex: the named, cross-process mutex with which the driver's processes serialise one kind
// of work.
#pragma once

#include "CXString.h"
#include "tlmwin/types.h"

/// Creates or opens a named mutex that every user may wait on and release (and only the system
/// and administrators may do more with). The lock is held from a successful Wait until the
/// object goes; it must be destroyed on the thread that waited.
class XMutex {
 public:
  /// The longest wait: a request for an unbounded wait waits this long and then times out, so
  /// that a stuck holder in another process cannot hang the caller.
  static constexpr DWORD kMaximumWaitMilliseconds = 120000;

  /// Creates or opens the mutex `name` (unchanged, no namespace prefix), not owned, not
  /// inherited by children; no handle when its security descriptor cannot be prepared.
  explicit XMutex(CXString const& name);
  /// Releases the mutex when this thread owns it and closes the handle.
  virtual ~XMutex();
  XMutex(XMutex const&) = delete;
  XMutex& operator=(XMutex const&) = delete;

  /// Waits at most `milliseconds` (INFINITE: kMaximumWaitMilliseconds): WAIT_OBJECT_0,
  /// WAIT_ABANDONED, WAIT_TIMEOUT or WAIT_FAILED; 6 (ERROR_INVALID_HANDLE) without a handle.
  DWORD Wait(DWORD milliseconds);
  /// Whether the mutex was created or opened.
  bool IsValid() const { return m_hMutex != nullptr; }

 private:
  HANDLE m_hMutex;
};
