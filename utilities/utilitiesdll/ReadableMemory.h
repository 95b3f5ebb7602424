// ReadableMemory: tells whether memory of this process can be read, without touching it.
#pragma once

#include <cstddef>

/// Probes the process's own memory through the kernel, so that a bad pointer gives an answer
/// instead of a fault. Used where a caller's text arguments must not crash a formatter.
class ReadableMemory {
 public:
  /// True when `size` bytes from `address` can be read (true for size 0).
  static bool IsReadable(const void* address, std::size_t size);
  /// True when a zero-terminated UTF-16 text can be read up to and with its terminator.
  static bool IsWideTextReadable(const char16_t* text);
  /// True when a zero-terminated narrow text can be read up to and with its terminator.
  static bool IsNarrowTextReadable(const char* text);
};
