// Dimension: a length of the data model, a Number together with the unit it is expressed in.
#pragma once

#include "CXString.h"
#include "Number.h"

/// A length. Conversions go through thousandths of a millimetre; two lengths compare equal when
/// they agree to the nearest thousandth of a millimetre, whatever their units.
class Dimension {
 public:
  /// Units as stored values; any other value is an unknown unit, which converts to 0.
  enum UnitsEnum : int {
    Inches = 0,
    TenthsOfInches = 1,
    HundredthsOfInches = 2,
    ThousandthsOfInches = 3,
    TenThousandthsOfInches = 4,
    MMs = 5,
    TenthsOfMMs = 6,
    HundredthsOfMMs = 7,
    ThousandthsOfMMs = 8,
    Points = 9,
    TenthsOfPoints = 10,
    HundredthsOfPoints = 11,
  };

  /// 0 hundredths of a millimetre.
  Dimension() = default;
  Dimension(Dimension const& other) = default;
  Dimension(Number const& value, UnitsEnum units) : m_value(value), m_units(units) {}
  /// Parses the text with Number::SetStringValue.
  Dimension(CXString const& text, UnitsEnum units);
  Dimension& operator=(Dimension const& other) = default;

  /// Store the value, and the unit where one is given.
  void SetDoubleValue(double value, UnitsEnum units);
  void SetDoubleValue(double value);
  void SetValue(Number const& value, UnitsEnum units);
  void SetValue(Number const& value);
  /// Parse the value with Number::SetStringValue, and store the unit where one is given.
  void SetStringValue(CXString const& text, UnitsEnum units);
  void SetStringValue(CXString const& text);
  /// Converts the stored value into `units`: the length stays the same.
  void SetUnits(UnitsEnum units);
  /// The unit the value is expressed in.
  UnitsEnum GetUnits() const { return m_units; }
  /// Negates the value.
  void ReverseSign();

  /// The stored value as it is.
  Number GetValue() const { return m_value; }
  /// The length expressed in `units`.
  Number GetValue(UnitsEnum units) const;
  double GetDoubleValue(UnitsEnum units) const;
  /// The length expressed in `units`, rounded by Number::Round(decimals, threshold).
  Number GetValue(UnitsEnum units, int decimals, double threshold) const;
  double GetDoubleValue(UnitsEnum units, int decimals, double threshold) const;
  /// Number::GetStringValue of the length in `units`, without grouping.
  CXString GetStringValue(UnitsEnum units, unsigned int decimals, double threshold, bool trimZeros,
                          bool localised) const;

  /// Number::IsEquivalent of both lengths expressed in `units`.
  static bool IsEquivalent(Dimension const& a, Dimension const& b, UnitsEnum units, unsigned int decimals,
                           double threshold);

  /// Both sides in whole thousandths of a millimetre (threshold 0.499999).
  bool operator==(Dimension const& other) const;
  bool operator!=(Dimension const& other) const;
  bool operator<(Dimension const& other) const;
  bool operator>(Dimension const& other) const;
  bool operator<=(Dimension const& other) const;
  bool operator>=(Dimension const& other) const;

  /// The display string of a unit ("[MMs]"), "UNKNOWN!" for another value.
  static CXString GetDebugDisplayString(UnitsEnum units);
  CXString GetUnitsDebugDisplayString() const;
  /// "2.50 [MMs]"; the flag does not change the text.
  CXString GetDumpDisplayString(bool flag = false) const;

 private:
  /// The factor that turns one unit into thousandths of a millimetre; 0 for an unknown unit.
  static double ThousandthsOfMMPerUnit(UnitsEnum units);
  double GetDimensionInThousandthsOfMM() const;
  /// The length in whole thousandths of a millimetre, as the comparisons take it.
  long long ComparableThousandths() const;

  Number m_value;
  UnitsEnum m_units = HundredthsOfMMs;
};
