// PrintPropertiesReader: the named properties an XPS-path document event carries, read only
// where the printing system's collection is whole.
#pragma once

#include <optional>
#include <string_view>

#include "CXString.h"
#include "tlmwin/printoem.h"

class PrintPropertiesReader {
 public:
  /// The most properties and the longest name or string value a collection is read with.
  static constexpr ULONG kMaxProperties = 1024;
  static constexpr std::size_t kMaxText = 32768;

  /// The collection at `in` of `inSize` bytes; an input too small, a null list with a count or a
  /// count above the limit gives a reader that finds nothing.
  PrintPropertiesReader(PVOID in, ULONG inSize);

  /// The 32-bit integer of property `name` (names compare without case).
  std::optional<LONG> Integer(std::u16string_view name) const;
  /// The string of property `name`; strings without an end within the limit are not read.
  std::optional<CXString> String(std::u16string_view name) const;
  /// The blob of property `name` (a size and a pointer; a null pointer with a size is not read).
  struct Blob {
    BYTE const* bytes;
    DWORD size;
  };
  std::optional<Blob> Buffer(std::u16string_view name) const;

  bool IsReadable() const { return m_properties != nullptr; }

 private:
  PRINT_NAMED_PROPERTY const* Find(std::u16string_view name, EPrintPropertyType type) const;

  PRINT_NAMED_PROPERTY const* m_properties = nullptr;
  ULONG m_count = 0;
};
