// PageSizeValue: the two lengths of a page.
#pragma once

#include "AttributeValue.h"
#include "Dimension.h"

/// Two lengths, written in hundredths of a millimetre as "<first>x<second>".
class PageSizeValue : public TypedAttributeValue<PageSizeValue, AttributeValue::AVTE_PAGESIZE> {
 public:
  /// Two lengths of 0 inches, unspecified.
  PageSizeValue();
  PageSizeValue(PageSizeValue const& other) = default;

  Dimension GetFirstLength() const { return m_first; }
  Dimension GetSecondLength() const { return m_second; }

  CXString GetAsCpssString() const override;
  CXString GetDumpDisplayString(bool verbose) const override;

 private:
  friend class TypedAttributeValue<PageSizeValue, AttributeValue::AVTE_PAGESIZE>;
  bool ContentEquals(PageSizeValue const& other) const { return m_first == other.m_first && m_second == other.m_second; }
  bool ContentLess(PageSizeValue const& other) const {
    return m_first != other.m_first ? m_first < other.m_first : m_second < other.m_second;
  }
  void CopyContent(PageSizeValue const& other) {
    m_first = other.m_first;
    m_second = other.m_second;
  }

  Dimension m_first;
  Dimension m_second;
};
