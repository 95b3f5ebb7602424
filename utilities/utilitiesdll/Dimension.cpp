// Dimension: unit conversion through thousandths of a millimetre, comparison and display texts.
#include "Dimension.h"

#include <cmath>
#include <iterator>

#include "TalmoUtilities.h"

namespace {

struct UnitInfo {
  double factor;
  WCHAR const* display;
};

constexpr UnitInfo kUnits[] = {
    {25400.0, u"[Inches]"},
    {2540.0, u"[10ths of Inches]"},
    {254.0, u"[100ths of Inches]"},
    {25.4, u"[1,000ths of Inches]"},
    {2.54, u"[10,000ths of Inches]"},
    {1000.0, u"[MMs]"},
    {100.0, u"[10ths of MMs]"},
    {10.0, u"[100ths of MMs]"},
    {1.0, u"[1,000ths of MMs]"},
    {25400.0 / 72.0, u"[Pts]"},
    {25400.0 / 720.0, u"[10ths of Pts]"},
    {25400.0 / 7200.0, u"[100ths of Pts]"},
};

bool Known(Dimension::UnitsEnum units) {
  return static_cast<int>(units) >= 0 && static_cast<std::size_t>(units) < std::size(kUnits);
}

constexpr double kComparisonThreshold = 0.499999;

}  // namespace

Dimension::Dimension(CXString const& text, UnitsEnum units) : m_units(units) { m_value.SetStringValue(text); }

void Dimension::SetDoubleValue(double value, UnitsEnum units) {
  m_value.SetValue(value);
  m_units = units;
}

void Dimension::SetDoubleValue(double value) { m_value.SetValue(value); }

void Dimension::SetValue(Number const& value, UnitsEnum units) {
  m_value = value;
  m_units = units;
}

void Dimension::SetValue(Number const& value) { m_value = value; }

void Dimension::SetStringValue(CXString const& text, UnitsEnum units) {
  m_value.SetStringValue(text);
  m_units = units;
}

void Dimension::SetStringValue(CXString const& text) { m_value.SetStringValue(text); }

void Dimension::SetUnits(UnitsEnum units) {
  m_value.SetValue(GetDoubleValue(units));
  m_units = units;
}

void Dimension::ReverseSign() { m_value.ReverseSign(); }

double Dimension::ThousandthsOfMMPerUnit(UnitsEnum units) { return Known(units) ? kUnits[units].factor : 0.0; }

double Dimension::GetDimensionInThousandthsOfMM() const {
  return m_value.GetDoubleValue() * ThousandthsOfMMPerUnit(m_units);
}

double Dimension::GetDoubleValue(UnitsEnum units) const {
  double target = ThousandthsOfMMPerUnit(units);
  return target == 0.0 ? 0.0 : GetDimensionInThousandthsOfMM() / target;
}

Number Dimension::GetValue(UnitsEnum units) const { return Number(GetDoubleValue(units)); }

double Dimension::GetDoubleValue(UnitsEnum units, int decimals, double threshold) const {
  return Number::Round(GetDoubleValue(units), decimals, threshold);
}

Number Dimension::GetValue(UnitsEnum units, int decimals, double threshold) const {
  return Number(GetDoubleValue(units, decimals, threshold));
}

CXString Dimension::GetStringValue(UnitsEnum units, unsigned int decimals, double threshold, bool trimZeros,
                                   bool localised) const {
  return GetValue(units).GetStringValue(decimals, threshold, false, trimZeros, localised);
}

bool Dimension::IsEquivalent(Dimension const& a, Dimension const& b, UnitsEnum units, unsigned int decimals,
                             double threshold) {
  return Number::IsEquivalent(a.GetValue(units), b.GetValue(units), decimals, threshold);
}

long long Dimension::ComparableThousandths() const {
  // Whole thousandths in 64 bits, so that long lengths compare correctly instead of wrapping.
  double rounded = std::trunc(Number::Round(GetDimensionInThousandthsOfMM(), 0, kComparisonThreshold));
  if (std::isnan(rounded)) return 0;
  if (rounded >= 9.2e18) return static_cast<long long>(9.2e18);
  if (rounded <= -9.2e18) return static_cast<long long>(-9.2e18);
  return static_cast<long long>(rounded);
}

bool Dimension::operator==(Dimension const& other) const { return ComparableThousandths() == other.ComparableThousandths(); }
bool Dimension::operator!=(Dimension const& other) const { return !(*this == other); }
bool Dimension::operator<(Dimension const& other) const { return ComparableThousandths() < other.ComparableThousandths(); }
bool Dimension::operator>(Dimension const& other) const { return ComparableThousandths() > other.ComparableThousandths(); }
bool Dimension::operator<=(Dimension const& other) const { return ComparableThousandths() <= other.ComparableThousandths(); }
bool Dimension::operator>=(Dimension const& other) const { return ComparableThousandths() >= other.ComparableThousandths(); }

CXString Dimension::GetDebugDisplayString(UnitsEnum units) {
  return CXString(Known(units) ? kUnits[units].display : u"UNKNOWN!");
}

CXString Dimension::GetUnitsDebugDisplayString() const { return GetDebugDisplayString(m_units); }

CXString Dimension::GetDumpDisplayString(bool flag) const {
  return TalmoUtilities::SafeFormatString(u"%s %s", static_cast<LPCWSTR>(m_value.GetDumpDisplayString(2, kComparisonThreshold)),
                                          static_cast<LPCWSTR>(GetUnitsDebugDisplayString()));
}
