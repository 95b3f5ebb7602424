// Number: rounding, tolerant comparison, parsing and display texts of the data model's numbers.
#include "Number.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <limits>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "TalmoUtilities.h"
#include "TextResourceLoader.h"
#include "tlmwin/text.h"

CXString Number::m_scsDecimalPoint;
WCHAR const* const Number::m_scsEmpty = u"";
WCHAR const* const Number::m_scsHexPrefixLower = u"0x";
WCHAR const* const Number::m_scsHexPrefixUpper = u"0X";

namespace {

// 2^53: from here on a double holds no fraction, and products with 100000 stay exact below
// 2^53 / 100000.
constexpr double kExactIntegers = 9007199254740992.0;
constexpr double kExactFivePlaces = kExactIntegers / 100000.0;

std::mutex& DecimalPointLock() {
  static std::mutex lock;
  return lock;
}

// The language texts of numbers: the decimal point, the group separator and the patterns of the
// integer part (positive and negative zero).
constexpr unsigned int kDecimalPointText = 311;
constexpr unsigned int kIntegerPatternText = 34606;
constexpr unsigned int kNegativeZeroPatternText = 34607;
constexpr unsigned int kGroupSeparatorText = 10235;

// The decimal point, set on first use and kept: "." or, when localised, language text 311
// ("." when the calling thread's library has none).
CXString DecimalPoint(bool localised) {
  std::lock_guard<std::mutex> guard(DecimalPointLock());
  if (Number::m_scsDecimalPoint.IsEmpty()) {
    if (localised) Number::m_scsDecimalPoint = TextResourceLoader::LoadStringW(kDecimalPointText);
    if (Number::m_scsDecimalPoint.IsEmpty()) Number::m_scsDecimalPoint = u".";
  }
  return Number::m_scsDecimalPoint;
}

// A language text, or `fallback` when the calling thread's library has none.
CXString LanguageText(unsigned int id, WCHAR const* fallback) {
  CXString text = TextResourceLoader::LoadStringW(id);
  return text.IsEmpty() ? CXString(fallback) : text;
}

// The integer part written into a language pattern. The pattern is the library's, so it is never
// handed to the formatter: its one "%d" is replaced by the digits ("%%" stands for "%"); a
// pattern without exactly one "%d", or with any other conversion, is not used.
CXString ApplyIntegerPattern(CXString const& pattern, CXString const& digits, CXString const& plain) {
  CXString result;
  int conversions = 0;
  for (int i = 0; i < pattern.GetLength(); ++i) {
    WCHAR c = pattern[i];
    if (c != u'%') {
      result += CXString(c);
      continue;
    }
    WCHAR next = i + 1 < pattern.GetLength() ? pattern[i + 1] : 0;
    if (next == u'%') {
      result += u"%";
    } else if (next == u'd' && conversions == 0) {
      result += digits;
      ++conversions;
    } else {
      return plain;
    }
    ++i;
  }
  return conversions == 1 ? result : plain;
}

double PowerOfTen(long long exponent) { return std::pow(10.0, static_cast<double>(exponent)); }

// 2^63: scaled values from here on do not fit the 64-bit integers of the digit arithmetic.
constexpr double kInt64Range = 9223372036854775808.0;

// Enough fraction digits for the exact decimal expansion of any double (the smallest has 1074).
constexpr int kExactFractionDigits = 1100;

bool IsSpace(WCHAR c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

// The decimal text of the C run time's int reader (white space, a sign, digits up to the first
// other character) divided by 10^fractionDigits, correctly rounded, then held to the int range.
double ReadScaledDecimal(CXString const& text, int fractionDigits) {
  const WCHAR* p = text;
  while (IsSpace(*p)) ++p;
  bool negative = *p == u'-';
  if (*p == u'-' || *p == u'+') ++p;
  std::string digits;
  for (; *p >= u'0' && *p <= u'9'; ++p) digits.push_back(static_cast<char>(*p));
  if (digits.empty()) return 0.0;
  digits += "e-" + std::to_string(fractionDigits);
  double value = std::strtod(digits.c_str(), nullptr);
  if (negative) value = -value;
  return std::clamp(value, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX));
}

// The integer and the first `places` fraction digits of |value| from its exact decimal expansion,
// truncated as the digit arithmetic truncates; for values whose scaled digits pass 2^63.
void ExactDigits(double value, int places, std::string& whole, std::string& fraction) {
  int length = std::snprintf(nullptr, 0, "%.*f", kExactFractionDigits, std::fabs(value));
  if (length <= 0) {
    whole = "0";
    fraction.clear();
    return;
  }
  std::vector<char> text(static_cast<std::size_t>(length) + 1);
  std::snprintf(text.data(), text.size(), "%.*f", kExactFractionDigits, std::fabs(value));
  std::string_view all(text.data(), text.size() - 1);
  std::size_t point = all.find('.');
  whole = std::string(all.substr(0, point));
  fraction = point == std::string_view::npos ? std::string() : std::string(all.substr(point + 1, places));
}

bool IsHexDigit(WCHAR c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

unsigned HexValue(WCHAR c) {
  if (c <= u'9') return static_cast<unsigned>(c - u'0');
  if (c >= u'a') return static_cast<unsigned>(c - u'a' + 10);
  return static_cast<unsigned>(c - u'A' + 10);
}

int CountOf(CXString const& text, LPCWSTR what) {
  int count = 0;
  for (int at = text.Find(what); at >= 0; at = text.Find(what, at + 1)) ++count;
  return count;
}

// Inserts separators between groups of three digits of the integer part.
CXString GroupDigits(CXString const& text, LPCWSTR separator, CXString const& point) {
  int end = point.IsEmpty() ? -1 : text.Find(point);
  if (end < 0) end = text.GetLength();
  int start = text.GetLength() > 0 && text[0] == u'-' ? 1 : 0;
  CXString result = text;
  for (int at = end - 3; at > start; at -= 3) result.Insert(at, separator);
  return result;
}

}  // namespace

Number::Number(CXString const& text) { SetStringValue(text); }

Number& Number::SetValue(double value) {
  m_value = value;
  return *this;
}

Number& Number::SetValue(long value) {
  m_value = static_cast<double>(value);
  return *this;
}

Number& Number::SetValue(int value) {
  m_value = value;
  return *this;
}

double Number::GetDoubleValue(int decimals, double threshold) const { return Round(m_value, decimals, threshold); }

Number Number::GetValue(int decimals, double threshold) const { return Number(Round(m_value, decimals, threshold)); }

LONG Number::GetLongValue(double threshold) const {
  double rounded = Round(m_value, 0, threshold);
  if (std::isnan(rounded)) return 0;
  if (rounded >= 2147483647.0) return std::numeric_limits<LONG>::max();
  if (rounded <= -2147483648.0) return std::numeric_limits<LONG>::min();
  return static_cast<LONG>(rounded);
}

LONG Number::GetIntValue(double threshold) const { return GetLongValue(threshold); }

void Number::ReverseSign() { m_value *= -1.0; }

bool Number::operator==(Number const& other) const {
  double d = m_value - other.m_value;
  return d > -kTolerance && d < kTolerance;
}
bool Number::operator!=(Number const& other) const { return !(*this == other); }
bool Number::operator<(Number const& other) const { return m_value - other.m_value < -kTolerance; }
bool Number::operator>(Number const& other) const { return m_value - other.m_value > kTolerance; }
bool Number::operator<=(Number const& other) const { return m_value - other.m_value < kTolerance; }
bool Number::operator>=(Number const& other) const { return m_value - other.m_value > -kTolerance; }

bool Number::IsEquivalent(Number const& a, Number const& b, unsigned int decimals, double threshold) {
  int places = decimals > 400 ? 400 : static_cast<int>(decimals);
  double scale = PowerOfTen(places);
  double x = std::trunc(Round(a.m_value, places, threshold) * scale);
  double y = std::trunc(Round(b.m_value, places, threshold) * scale);
  return x == y;
}

double Number::Round(double value, int decimals, double threshold) {
  if (!std::isfinite(value)) return value;
  bool negative = value < 0;
  double magnitude = std::fabs(value);
  double scale = PowerOfTen(decimals);
  double scaled = magnitude * scale;
  // Beyond the exact integers a double has no digits at the rounding place: nothing to round.
  if (!std::isfinite(scaled) || scaled >= kExactIntegers) return value;
  double whole = std::trunc(scaled);
  // The first five digits after the rounding place, as in trunc(scaled * 100000) - m * 100000,
  // taken from the exact fraction where that product would no longer be exact.
  double fraction = scaled < kExactFivePlaces ? std::trunc(scaled * 100000.0) - whole * 100000.0
                                              : std::trunc((scaled - whole) * 100000.0);
  if (std::trunc(threshold * 100000.0) < fraction) whole += 1.0;
  double result = (scale > 0 ? whole / scale : 0.0) + 0.0000001;
  return negative ? -result : result;
}

Number& Number::SetStringValue(CXString const& text) {
  CXString work = text;
  work.TrimLeft();
  work.TrimRight();
  bool hex = work.Find(m_scsHexPrefixLower) >= 0 || work.Find(m_scsHexPrefixUpper) >= 0;
  CXString point = work.IsContainNumericCharsOnly() ? CXString(u".") : DecimalPoint(true);
  int separator = point.IsEmpty() ? -1 : work.Find(point);
  int separatorLength = point.GetLength();
  if (separator < 0) {
    separator = work.Find(u'.');
    separatorLength = 1;
  }
  if (separator < 0) {
    separator = work.Find(u',');
    separatorLength = 1;
  }
  int fractionDigits = 0;
  if (separator >= 0) {
    if (hex) {
      work = u"0";
    } else {
      fractionDigits = work.GetLength() - separator - separatorLength;
      work.Delete(separator, separatorLength);
    }
  }
  // Decimal digits are scaled before they are held to the int range, so that long fractions keep
  // their integer part; a hexadecimal text has no fraction (one with a separator became "0").
  m_value = hex ? static_cast<double>(ConvertHexStringToDecimalInt(work)) : ReadScaledDecimal(work, fractionDigits);
  return *this;
}

int Number::ConvertHexStringToDecimalInt(CXString const& text) {
  CXString work = text;
  work.TrimLeft();
  work.TrimRight();
  bool negative = false;
  int minus = work.Find(u'-');
  if (minus >= 0) {
    if (minus != 0 || CountOf(work, u"-") != 1) return 0;
    negative = true;
    work.Delete(0, 1);
  }
  int lower = CountOf(work, m_scsHexPrefixLower), upper = CountOf(work, m_scsHexPrefixUpper);
  if (lower + upper > 1) return 0;
  if (lower + upper == 1) {
    if (work.Find(lower ? m_scsHexPrefixLower : m_scsHexPrefixUpper) != 0) return 0;
    work.Delete(0, 2);
  }
  std::uint32_t value = 0;
  for (int i = 0; i < work.GetLength(); ++i) {
    if (!IsHexDigit(work[i])) return 0;
    value = value * 16u + HexValue(work[i]);
  }
  return static_cast<int>(negative ? 0u - value : value);
}

CXString Number::GetStringValue(unsigned int decimals, double threshold, bool grouping, bool trimZeros,
                                bool localised) const {
  int places = decimals > 400 ? 400 : static_cast<int>(decimals);
  double rounded = Round(m_value, places, threshold);
  double scale = PowerOfTen(places);
  std::string whole, fraction;
  if (!std::isfinite(rounded)) {
    whole = std::isnan(rounded) ? "nan" : "inf";
  } else if (std::fabs(rounded) < kInt64Range && std::fabs(rounded) * scale < kInt64Range) {
    std::int64_t integer = static_cast<std::int64_t>(std::trunc(rounded));
    whole = std::to_string(integer < 0 ? 0 - static_cast<std::uint64_t>(integer) : static_cast<std::uint64_t>(integer));
    if (places != 0) {
      double digits = std::fabs(std::trunc(scale * rounded) - static_cast<double>(integer) * scale);
      fraction = std::to_string(static_cast<std::int64_t>(digits));
      if (static_cast<int>(fraction.size()) < places) fraction.insert(0, static_cast<std::size_t>(places) - fraction.size(), '0');
    }
  } else {
    ExactDigits(rounded, places, whole, fraction);
  }
  // The integer as "%d" writes it; a negative value whose integer part is 0 keeps its sign.
  const bool negativeZero = rounded < 0 && whole == "0";
  const CXString digits = rounded < 0 && !negativeZero ? CXString(("-" + whole).c_str()) : CXString(whole.c_str());
  CXString text = negativeZero ? CXString(u"-") + digits : digits;
  if (localised) {
    CXString pattern = TextResourceLoader::LoadStringW(negativeZero ? kNegativeZeroPatternText : kIntegerPatternText);
    if (!pattern.IsEmpty()) text = ApplyIntegerPattern(pattern, digits, text);
  }
  CXString point;
  if (places != 0) {
    point = DecimalPoint(localised);
    CXString fractionText(fraction.c_str());
    if (trimZeros) fractionText.TrimRight(u'0');
    if (!fractionText.IsEmpty()) text += point + fractionText;
  }
  if (grouping) {
    CXString separator = localised ? LanguageText(kGroupSeparatorText, u",") : CXString(u",");
    text = GroupDigits(text, static_cast<LPCWSTR>(separator), point);
  }
  return text;
}

CXString Number::GetDumpDisplayString(unsigned int decimals, double threshold) const {
  return GetStringValue(decimals, threshold, false, false, false);
}

CXString Number::ConvertColorRefToHexString(COLORREF colour) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  WCHAR nibbles[6][2] = {};
  for (int byte = 0; byte < 3; ++byte) {
    unsigned value = (colour >> (8 * byte)) & 0xFF;
    nibbles[2 * byte][0] = kDigits[value >> 4];
    nibbles[2 * byte + 1][0] = kDigits[value & 15];
  }
  return TalmoUtilities::SafeFormatString(u"#%s%s%s%s%s%s", nibbles[0], nibbles[1], nibbles[2], nibbles[3],
                                          nibbles[4], nibbles[5]);
}
