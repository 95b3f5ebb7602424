// BoundedTextBuffer: appends to a zero-terminated UTF-16 buffer of fixed capacity, cutting what
// does not fit, as the debug-message line builder and the category list need.
#pragma once

#include <cstdint>

#include "tlmwin/types.h"

/// A view of a caller's buffer that only grows at its end and always stays zero-terminated.
class BoundedTextBuffer {
 public:
  /// Takes `buffer` of `capacity` characters as it is (its text so far is kept); a null buffer or
  /// a capacity of 0 accepts nothing.
  BoundedTextBuffer(WCHAR* buffer, std::uint64_t capacity) : m_buffer(buffer), m_capacity(capacity) {
    if (!m_buffer || m_capacity == 0) return;
    while (m_length + 1 < m_capacity && m_buffer[m_length] != 0) ++m_length;
    m_buffer[m_length] = 0;
  }

  /// Appends as much of `text` as fits before the terminator.
  void Append(WCHAR const* text) {
    if (!m_buffer || m_capacity == 0 || !text) return;
    while (*text != 0 && m_length + 1 < m_capacity) m_buffer[m_length++] = *text++;
    m_buffer[m_length] = 0;
  }

  /// Appends `count` copies of `ch`, as far as they fit.
  void AppendRepeated(WCHAR ch, std::uint64_t count) {
    if (!m_buffer || m_capacity == 0) return;
    for (; count > 0 && m_length + 1 < m_capacity; --count) m_buffer[m_length++] = ch;
    m_buffer[m_length] = 0;
  }

  /// The characters held, without the terminator.
  std::uint64_t GetLength() const { return m_length; }

 private:
  WCHAR* m_buffer;
  std::uint64_t m_capacity;
  std::uint64_t m_length = 0;
};
