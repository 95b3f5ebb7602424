// CriticalResource, the system's re-entrant lock over one critical section, and
// OwnedCriticalResource, the scope object that holds it for the length of a block.
#pragma once

#include "CXString.h"
#include "tlmwin/kernel.h"
#include "tlmwin/types.h"

/// A lock, one per thing guarded. The thread that holds it may enter it again and must leave it
/// as often.
class CriticalResource {
 public:
  /// Initialises the critical section; `name` labels the lock in the caller's code and is not kept.
  explicit CriticalResource(LPCWSTR name = nullptr);
  ~CriticalResource();

  CriticalResource(CriticalResource const&) = delete;
  CriticalResource& operator=(CriticalResource const&) = delete;

  /// Enters the lock, waiting as long as needed. With `reportContention`, a lock held by another
  /// thread is first reported with a debug message box.
  void acquireOwnership(bool reportContention) volatile;
  /// Leaves the lock.
  void releaseOwnership() volatile;

 private:
  LPCRITICAL_SECTION Section() volatile;

  CRITICAL_SECTION m_criticalSection;
  CXString m_name;  // stays empty: the name is a label in the caller's code
};

/// Holds a CriticalResource from its construction to its destruction, on every path out of the
/// block, exceptions included.
class OwnedCriticalResource {
 public:
  /// Enters `resource`; `name` and `number` (the caller's place in the source, as a narrow or
  /// a UTF-16 text) are not used.
  OwnedCriticalResource(CriticalResource volatile& resource, char const* name, int number = 0,
                        bool reportContention = false);
  OwnedCriticalResource(CriticalResource volatile& resource, WCHAR const* name, int number = 0,
                        bool reportContention = false);
  /// Leaves the resource.
  ~OwnedCriticalResource();

  OwnedCriticalResource(OwnedCriticalResource const&) = delete;
  OwnedCriticalResource& operator=(OwnedCriticalResource const&) = delete;

 private:
  CriticalResource volatile& m_resource;
};
