// SettableClock: the one source of the current time for the time classes (UtcTime, XDateTime):
// the system's time, or a moment set by a caller that must replay one (a test, a job replayed at
// its own time). Setting and reading are safe from any thread.
#pragma once

#include <cstdint>

class SettableClock {
 public:
  /// Seconds since 1970-01-01 00:00 UTC: the set moment, else the system's time.
  static std::int64_t Now();
  /// Every later reading answers this moment until Clear.
  static void Set(std::int64_t secondsSince1970);
  /// Back to the system's time.
  static void Clear();
  static bool IsSet();

  SettableClock() = delete;
};

/// Sets the clock for its lifetime and returns it to the system's time after.
class ScopedSettableClock {
 public:
  explicit ScopedSettableClock(std::int64_t secondsSince1970) { SettableClock::Set(secondsSince1970); }
  ~ScopedSettableClock() { SettableClock::Clear(); }
  ScopedSettableClock(ScopedSettableClock const&) = delete;
  ScopedSettableClock& operator=(ScopedSettableClock const&) = delete;
};
