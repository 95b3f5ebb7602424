// Number: rounding at a threshold, the 32-bit conversion, tolerant comparison, parsing and texts.
#include "Number.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

#include "tlmwin/unicode.h"

namespace {

std::string Utf8(CXString const& s) { return tlm::platform::Utf16ToUtf8(std::u16string_view(s, s.GetLength())); }

}  // namespace

TEST(Number, RoundsAtTheThresholdAndNudgesAwayFromZero) {
  struct Case {
    double value;
    int decimals;
    double threshold;
    double expected;
  } cases[] = {
      {2.5, 0, 0.5, 2.0000001},
      {2.5001, 0, 0.5, 3.0000001},
      {-2.6, 0, 0.5, -3.0000001},
      {2.5, 0, 0.499999, 3.0000001},
      {1234, -2, 0.5, 1200.0000001},
      {1250, -2, 0.5, 1200.0000001},
      {1251, -2, 0.5, 1300.0000001},
      {1.2345, 2, 0.5, 1.2300001},
      {1.235, 2, 0.499999, 1.2400001},
      {0.0, 3, 0.5, 0.0000001},
      // Beyond the five-digit products that stay exact: the fraction is taken exactly.
      {123456789012.75, 1, 0.5, 123456789012.7},
      {123456789012.76, 1, 0.5, 123456789012.8},
      {1e15 + 0.5, 0, 0.5, 1e15},
      {1e15 + 0.5, 0, 0.499999, 1e15 + 1},
      // No digits left at the rounding place: the value comes back as it was.
      {1e300, 0, 0.5, 1e300},
      {-9.3e18, 2, 0.5, -9.3e18},
      {12345.0, 400, 0.5, 12345.0},
      {12345.0, -400, 0.5, 0.0000001},
  };
  for (auto const& c : cases) {
    double r = Number::Round(c.value, c.decimals, c.threshold);
    EXPECT_NEAR(r, c.expected, std::fabs(c.expected) * 1e-15 + 1e-12)
        << c.value << " to " << c.decimals << " at " << c.threshold;
  }
  EXPECT_TRUE(std::isnan(Number::Round(std::nan(""), 0, 0.5)));
  EXPECT_EQ(Number::Round(-INFINITY, 0, 0.5), -INFINITY);
}

TEST(Number, LongValueRoundsThenClampsToThirtyTwoBits) {
  struct Case {
    double value;
    LONG expected;
  } cases[] = {
      {2.5, 2},           {2.6, 3},           {-2.6, -3},         {2147483646.7, INT_MAX},
      {3e9, INT_MAX},     {-3e9, INT_MIN},    {1e300, INT_MAX},   {-1e300, INT_MIN},
      {std::nan(""), 0},  {INFINITY, INT_MAX}, {-2147483648.0, INT_MIN},
  };
  for (auto const& c : cases) {
    EXPECT_EQ(Number(c.value).GetLongValue(0.5), c.expected) << c.value;
    EXPECT_EQ(Number(c.value).GetIntValue(0.5), c.expected) << c.value;
  }
}

TEST(Number, ComparisonsAreTolerant) {
  struct Case {
    double a, b;
    bool eq, lt, gt, le, ge;
  } cases[] = {
      {1.0, 1.0000009, true, false, false, true, true},
      {1.0, 1.000002, false, true, false, true, false},
      {1.000002, 1.0, false, false, true, false, true},
      {-5.0, -5.0000001, true, false, false, true, true},
      {0.0, 0.0, true, false, false, true, true},
  };
  for (auto const& c : cases) {
    Number a(c.a), b(c.b);
    EXPECT_EQ(a == b, c.eq) << c.a << " == " << c.b;
    EXPECT_EQ(a != b, !c.eq) << c.a << " != " << c.b;
    EXPECT_EQ(a < b, c.lt) << c.a << " < " << c.b;
    EXPECT_EQ(a > b, c.gt) << c.a << " > " << c.b;
    EXPECT_EQ(a <= b, c.le) << c.a << " <= " << c.b;
    EXPECT_EQ(a >= b, c.ge) << c.a << " >= " << c.b;
  }
}

TEST(Number, EquivalenceComparesRoundedScaledValues) {
  struct Case {
    double a, b;
    unsigned decimals;
    double threshold;
    bool expected;
  } cases[] = {
      {1.234, 1.2349, 2, 0.5, true},  {1.234, 1.236, 2, 0.5, false}, {2.5, 2.0, 0, 0.5, true},
      {2.5, 3.0, 0, 0.499999, true},  {1e300, 1e300, 3, 0.5, true},   {1e300, -1e300, 0, 0.5, false},
  };
  for (auto const& c : cases)
    EXPECT_EQ(Number::IsEquivalent(Number(c.a), Number(c.b), c.decimals, c.threshold), c.expected)
        << c.a << " ~ " << c.b;
}

TEST(Number, ParsesDecimalAndHexadecimalText) {
  struct Case {
    const char16_t* text;
    double expected;
  } cases[] = {
      {u"12.50", 12.5}, {u"1,5", 1.5},     {u"0x1F", 31},  {u"0x1.5", 0},    {u"  42  ", 42},
      {u"-3.25", -3.25}, {u"abc", 0},      {u"7abc", 7},   {u"", 0},         {u"0X10", 16},
  };
  for (auto const& c : cases) {
    Number n;
    n.SetStringValue(CXString(c.text));
    EXPECT_DOUBLE_EQ(n.GetDoubleValue(), c.expected) << Utf8(CXString(c.text));
    EXPECT_DOUBLE_EQ(Number(CXString(c.text)).GetDoubleValue(), c.expected);
  }
}

// Digit runs beyond 32 bits are scaled by their fraction digits first; only the value is held to
// the 32-bit range.
TEST(Number, LongDigitRunsAreScaledBeforeTheyAreHeld) {
  struct Case {
    const char16_t* text;
    double expected;
  } cases[] = {
      {u"12345.678901", 12345.678901},
      {u"-12345.678901", -12345.678901},
      {u"2147483647", 2147483647},
      {u"99999999999", 2147483647},  // the value itself beyond the range is held to it
      {u"-99999999999", -2147483648.0},
      {u"2147483648.5", 2147483647},
      {u"1.00000000000000000000000001", 1.0},
      {u"0.000000000001", 1e-12},
      {u"  +7.25x9", 0.0725},  // every character after the point counts as a fraction digit
      {u"1.", 1.0},
      {u".5", 0.5},
  };
  for (auto const& c : cases) {
    Number n;
    n.SetStringValue(CXString(c.text));
    EXPECT_DOUBLE_EQ(n.GetDoubleValue(), c.expected) << Utf8(CXString(c.text));
  }
}

TEST(Number, ReadsHexadecimalWithSignAndPrefixRules) {
  struct Case {
    const char16_t* text;
    int expected;
  } cases[] = {
      {u"-0x10", -16}, {u"0x0x1", 0},  {u"1G", 0},        {u"FF", 255},   {u"", 0},
      {u" 0X1f ", 31}, {u"0x-1", 0},   {u"--1", 0},       {u"1-", 0},     {u"x0x1", 0},
      {u"FFFFFFFF", -1}, {u"1FFFFFFFF", -1}, {u"-80000000", INT_MIN}, {u"+1", 0},
  };
  for (auto const& c : cases)
    EXPECT_EQ(Number::ConvertHexStringToDecimalInt(CXString(c.text)), c.expected) << Utf8(CXString(c.text));
}

TEST(Number, DisplayTexts) {
  struct Case {
    double value;
    unsigned decimals;
    double threshold;
    bool grouping, trim;
    const char* expected;
  } cases[] = {
      {1234567.891, 2, 0.5, true, false, "1,234,567.89"},
      {-0.5, 0, 0.5, false, false, "-0"},
      {1.5, 2, 0.5, false, true, "1.5"},
      {2.0, 2, 0.5, false, true, "2"},
      {1.5, 2, 0.5, false, false, "1.50"},
      {-1234.5, 1, 0.5, true, false, "-1,234.5"},
      {-123456, 0, 0.5, true, false, "-123,456"},
      {0.05, 2, 0.5, false, false, "0.05"},
      {-0.05, 2, 0.5, false, false, "-0.05"},
      {123, 0, 0.5, true, false, "123"},
      {1e12, 0, 0.5, true, false, "1,000,000,000,000"},
      {2.125, 2, 0.499999, false, false, "2.13"},
      {2.125, 2, 0.5, false, false, "2.12"},
  };
  for (auto const& c : cases)
    EXPECT_EQ(Utf8(Number(c.value).GetStringValue(c.decimals, c.threshold, c.grouping, c.trim, false)), c.expected)
        << c.value;
  EXPECT_EQ(Utf8(Number(3.14159).GetDumpDisplayString(3, 0.5)), "3.142");
  EXPECT_EQ(Utf8(Number::m_scsDecimalPoint), ".");
}

// Values whose digits pass 2^63, in the integer part or once scaled by the decimals, are written
// from their exact decimal expansion, truncated at the last decimal.
TEST(Number, DisplayTextsBeyondSixtyFourBitDigits) {
  struct Case {
    double value;
    unsigned decimals;
    bool grouping;
    const char* expected;
  } cases[] = {
      {1e20, 0, false, "100000000000000000000"},
      {-1e20, 2, false, "-100000000000000000000.00"},
      {9.3e18, 0, true, "9,300,000,000,000,000,000"},
      {1e19, 2, false, "10000000000000000000.00"},
      {0.1, 20, false, "0.10000000000000000555"},
      {-0.1, 20, false, "-0.10000000000000000555"},
      {123456789.123, 12, false, "123456789.122999995946"},
      {9.2e18, 0, false, "9200000000000000000"},  // still within 64 bits
  };
  for (auto const& c : cases)
    EXPECT_EQ(Utf8(Number(c.value).GetStringValue(c.decimals, 0.5, c.grouping, false, false)), c.expected)
        << c.value << " " << c.decimals;
}

TEST(Number, ColourValuesAsHexText) {
  EXPECT_EQ(Utf8(Number::ConvertColorRefToHexString(0x000080FF)), "#FF8000");
  EXPECT_EQ(Utf8(Number::ConvertColorRefToHexString(0xFF0A0B0C)), "#0C0B0A");
}

TEST(Number, SettersAndSign) {
  Number n;
  EXPECT_EQ(n.GetDoubleValue(), 0.0);
  n.SetValue(7);
  n.ReverseSign();
  EXPECT_EQ(n.GetDoubleValue(), -7.0);
  EXPECT_DOUBLE_EQ(n.SetValue(2.25).GetValue(1, 0.5).GetDoubleValue(), 2.2000001);
}
