// WatermarkStoreLock: the one lock of a watermark file, held by every change that reads a key and
// writes what depends on it (an id handed out and its section written), across processes.
#pragma once

#include "CXString.h"
#include "XMutex.h"

/// Holds the named mutex of one watermark file from construction to destruction. The mutex is
/// re-entrant, so a change made while the same thread already holds it goes on.
class WatermarkStoreLock {
 public:
  explicit WatermarkStoreLock(CXString const& path);
  WatermarkStoreLock(WatermarkStoreLock const&) = delete;
  WatermarkStoreLock& operator=(WatermarkStoreLock const&) = delete;

  /// Whether the lock is held: false when the mutex could not be made or the wait timed out. A
  /// holder that died leaves the file whole (every write replaces it whole), so its lock is taken.
  bool Held() const { return m_held; }

  /// The mutex name of a file: the path without case, its backslashes (which a mutex name may
  /// not hold) as slashes.
  static CXString MutexName(CXString const& path);

 private:
  XMutex m_mutex;
  bool m_held = false;
};
