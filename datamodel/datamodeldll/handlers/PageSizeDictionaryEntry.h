// PageSizeDictionaryEntry: one paper size of the page-size dictionary. This holds the size's
// value and its two sides, what the dimension key reads; the rest of the row comes with the
// page-size dictionary.
#pragma once

#include "DataModelIds.h"
#include "Dimension.h"

/// A paper size: its value enum, width and length.
class PageSizeDictionaryEntry {
 public:
  PageSizeDictionaryEntry(DataModelIds::tagValueEnum value, Dimension const& width, Dimension const& length)
      : m_eValue(value), m_oWidth(width), m_oLength(length) {}
  PageSizeDictionaryEntry(PageSizeDictionaryEntry const& other) = default;
  PageSizeDictionaryEntry& operator=(PageSizeDictionaryEntry const& other) = default;

  /// Every field equal.
  bool operator==(PageSizeDictionaryEntry const& other) const {
    return m_eValue == other.m_eValue && m_oWidth == other.m_oWidth && m_oLength == other.m_oLength;
  }

  DataModelIds::tagValueEnum GetValueEnum() const { return m_eValue; }
  Dimension const& GetWidth() const { return m_oWidth; }
  Dimension const& GetLength() const { return m_oLength; }

 private:
  DataModelIds::tagValueEnum m_eValue;
  Dimension m_oWidth;
  Dimension m_oLength;
};
