// DimensionValue: the value of a length setting.
#pragma once

#include "AttributeValue.h"
#include "Dimension.h"

/// A length with its units; compared in whole micrometres, written in hundredths of a millimetre.
class DimensionValue : public TypedAttributeValue<DimensionValue, AttributeValue::AVTE_DIMENSION> {
 public:
  /// Zero, unspecified.
  DimensionValue() : TypedAttributeValue(false) {}
  explicit DimensionValue(Dimension const& length) : TypedAttributeValue(true), m_dimension(length) {}
  DimensionValue(DimensionValue const& other) = default;

  Dimension GetDimension() const { return m_dimension; }
  /// Stores the length and marks the value specified, inside one change bracket.
  void SetDimension(Dimension const& length);

  CXString GetAsCpssString() const override { return GetDimensionCpssString(m_dimension); }
  CXString GetDumpDisplayString(bool verbose) const override { return DumpWith(m_dimension.GetDumpDisplayString(verbose)); }

  /// The dimension text rule shared with the range and page-size values: the length in whole
  /// hundredths of a millimetre, rounded half away from zero.
  static CXString GetDimensionCpssString(Dimension const& length);

 private:
  friend class TypedAttributeValue<DimensionValue, AttributeValue::AVTE_DIMENSION>;
  bool ContentEquals(DimensionValue const& other) const { return m_dimension == other.m_dimension; }
  bool ContentLess(DimensionValue const& other) const { return m_dimension < other.m_dimension; }
  void CopyContent(DimensionValue const& other) { m_dimension = other.m_dimension; }

  Dimension m_dimension;
};
