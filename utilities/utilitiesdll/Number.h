// Number: the numeric value of the data model, with rounding at a threshold, tolerant
// comparisons, decimal and hexadecimal parsing and display texts.
#pragma once

#include "CXString.h"
#include "tlmwin/types.h"

/// One double. Comparisons are tolerant: values closer than 0.000001 are equal.
class Number {
 public:
  /// The tolerance of the comparison operators.
  static constexpr double kTolerance = 0.000001;

  /// 0, or the value given.
  Number() = default;
  Number(double value) : m_value(value) {}
  Number(int value) : m_value(value) {}
  Number(long value) : m_value(static_cast<double>(value)) {}
  /// Parses the text as SetStringValue does.
  explicit Number(CXString const& text);

  /// Stores the value.
  Number& SetValue(double value);
  Number& SetValue(long value);
  Number& SetValue(int value);

  /// The stored double.
  double GetDoubleValue() const { return m_value; }
  /// The value rounded with Round(decimals, threshold).
  double GetDoubleValue(int decimals, double threshold) const;
  Number GetValue(int decimals, double threshold) const;
  /// The value rounded to 0 decimals, truncated to 32 bits; values beyond the 32-bit range are
  /// clamped to it and NaN gives 0.
  LONG GetLongValue(double threshold) const;
  LONG GetIntValue(double threshold) const;

  /// Multiplies the value by -1.
  void ReverseSign();

  /// Equal when the difference lies strictly within the tolerance; < and > need a difference
  /// beyond it, <= and >= one not beyond it.
  bool operator==(Number const& other) const;
  bool operator!=(Number const& other) const;
  bool operator<(Number const& other) const;
  bool operator>(Number const& other) const;
  bool operator<=(Number const& other) const;
  bool operator>=(Number const& other) const;

  /// Both rounded with Round(decimals, threshold), scaled by 10^decimals and compared as whole
  /// numbers.
  static bool IsEquivalent(Number const& a, Number const& b, unsigned int decimals, double threshold);

  /// Rounds the magnitude to `decimals` (negative: tens, hundreds ...): it is rounded up when its
  /// first five digits after the rounding place exceed those of `threshold` (0.5 rounds exactly
  /// half down), then nudged by 0.0000001 away from zero. Values too large to hold digits at that
  /// place come back unchanged.
  static double Round(double value, int decimals, double threshold);

  /// Parses decimal text ("12.50", "1,5") or hexadecimal text with a "0x" prefix; text that
  /// does not parse gives 0 or the digits read before the first non-digit.
  Number& SetStringValue(CXString const& text);

  /// Reads hexadecimal text with an optional leading "-" and "0x" prefix; any other form gives 0.
  /// Digits beyond 32 bits wrap, as a 32-bit register would.
  static int ConvertHexStringToDecimalInt(CXString const& text);

  /// The display text: rounded, with `decimals` fraction digits (trailing zeros cut when
  /// `trimZeros`), groups of three digits separated when `grouping`. The localised texts (decimal
  /// point, group separator, integer patterns) come from the thread's language library; when no
  /// library can be bound the plain forms are used.
  CXString GetStringValue(unsigned int decimals, double threshold, bool grouping, bool trimZeros,
                          bool localised) const;
  /// GetStringValue with grouping, trimming and localisation off.
  CXString GetDumpDisplayString(unsigned int decimals, double threshold) const;

  /// "#RRGGBB" of a Windows colour value (red in the lowest byte).
  static CXString ConvertColorRefToHexString(COLORREF colour);

  /// The decimal point: empty at load, set on first use and kept for the life of the process.
  static CXString m_scsDecimalPoint;
  static WCHAR const* const m_scsEmpty;
  static WCHAR const* const m_scsHexPrefixLower;
  static WCHAR const* const m_scsHexPrefixUpper;

 private:
  double m_value = 0.0;
};
