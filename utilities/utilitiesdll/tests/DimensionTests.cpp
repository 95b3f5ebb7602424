// Dimension: unit conversion, comparison to the nearest thousandth of a millimetre, texts.
#include "Dimension.h"

#include <gtest/gtest.h>

#include <string>

#include "tlmwin/unicode.h"

namespace {

std::string Utf8(CXString const& s) { return tlm::platform::Utf16ToUtf8(std::u16string_view(s, s.GetLength())); }

Dimension D(double value, Dimension::UnitsEnum units) { return Dimension(Number(value), units); }

}  // namespace

TEST(Dimension, ConvertsThroughThousandthsOfAMillimetre) {
  struct Case {
    double value;
    Dimension::UnitsEnum from, to;
    double expected;
  } cases[] = {
      {1, Dimension::Inches, Dimension::MMs, 25.4},
      {1, Dimension::Points, Dimension::MMs, 25.4 / 72},
      {72, Dimension::Points, Dimension::Inches, 1},
      {1, Dimension::TenThousandthsOfInches, Dimension::ThousandthsOfMMs, 2.54},
      {254, Dimension::HundredthsOfInches, Dimension::MMs, 64.516},
      {100, Dimension::HundredthsOfMMs, Dimension::MMs, 1},
      {7200, Dimension::HundredthsOfPoints, Dimension::TenthsOfPoints, 720},
      {5, Dimension::TenthsOfMMs, Dimension::ThousandthsOfInches, 500 / 25.4},
      {3, static_cast<Dimension::UnitsEnum>(12), Dimension::MMs, 0},
      {3, Dimension::MMs, static_cast<Dimension::UnitsEnum>(-1), 0},
  };
  for (auto const& c : cases)
    EXPECT_NEAR(D(c.value, c.from).GetDoubleValue(c.to), c.expected, 1e-9) << c.value << " " << c.from << "->" << c.to;
  EXPECT_NEAR(D(1, Dimension::Inches).GetValue(Dimension::MMs, 1, 0.5).GetDoubleValue(), 25.4, 1e-6);
}

TEST(Dimension, ComparesToTheNearestThousandthOfAMillimetre) {
  struct Case {
    Dimension a, b;
    bool eq, lt;
  } cases[] = {
      {D(1, Dimension::Inches), D(25.4, Dimension::MMs), true, false},
      {D(100, Dimension::HundredthsOfMMs), D(1.0004, Dimension::MMs), true, false},
      {D(100, Dimension::HundredthsOfMMs), D(1.0006, Dimension::MMs), false, true},
      {D(1.0005, Dimension::MMs), D(1001, Dimension::ThousandthsOfMMs), true, false},
      {D(72, Dimension::Points), D(1, Dimension::Inches), true, false},
      {D(-1, Dimension::MMs), D(-1000.4, Dimension::ThousandthsOfMMs), true, false},
      // Lengths beyond 32 bits of thousandths stay distinct.
      {D(100000, Dimension::Inches), D(100001, Dimension::Inches), false, true},
      {D(1e9, Dimension::MMs), D(1e9 + 1, Dimension::MMs), false, true},
  };
  for (auto const& c : cases) {
    EXPECT_EQ(c.a == c.b, c.eq) << Utf8(c.a.GetDumpDisplayString()) << " vs " << Utf8(c.b.GetDumpDisplayString());
    EXPECT_EQ(c.a != c.b, !c.eq);
    EXPECT_EQ(c.a < c.b, c.lt);
    EXPECT_EQ(c.b > c.a, c.lt);
    EXPECT_EQ(c.a <= c.b, c.eq || c.lt);
    EXPECT_EQ(c.a >= c.b, !c.lt);
  }
}

TEST(Dimension, SetUnitsKeepsTheLength) {
  Dimension d = D(1, Dimension::Inches);
  d.SetUnits(Dimension::MMs);
  EXPECT_EQ(d.GetUnits(), Dimension::MMs);
  EXPECT_NEAR(d.GetValue().GetDoubleValue(), 25.4, 1e-12);
  EXPECT_TRUE(d == D(1, Dimension::Inches));
  d.ReverseSign();
  EXPECT_NEAR(d.GetDoubleValue(Dimension::Inches), -1, 1e-12);
}

TEST(Dimension, DefaultParsingAndSetters) {
  Dimension d;
  EXPECT_EQ(d.GetUnits(), Dimension::HundredthsOfMMs);
  EXPECT_EQ(d.GetValue().GetDoubleValue(), 0);
  Dimension parsed(CXString(u"12,5"), Dimension::MMs);
  EXPECT_DOUBLE_EQ(parsed.GetDoubleValue(Dimension::MMs), 12.5);
  // Long fractions keep their integer part.
  Dimension precise(CXString(u"12345.678901"), Dimension::Inches);
  EXPECT_DOUBLE_EQ(precise.GetDoubleValue(Dimension::Inches), 12345.678901);
  EXPECT_EQ(Utf8(precise.GetStringValue(Dimension::Inches, 6, 0.5, false, false)), "12345.678901");
  d.SetStringValue(CXString(u"0x10"), Dimension::Points);
  EXPECT_DOUBLE_EQ(d.GetValue().GetDoubleValue(), 16);
  EXPECT_EQ(d.GetUnits(), Dimension::Points);
  d.SetDoubleValue(2.5);
  EXPECT_EQ(d.GetUnits(), Dimension::Points);
  d.SetValue(Number(4.0), Dimension::TenthsOfInches);
  EXPECT_NEAR(d.GetDoubleValue(Dimension::MMs), 10.16, 1e-12);
}

TEST(Dimension, Equivalence) {
  EXPECT_TRUE(Dimension::IsEquivalent(D(1, Dimension::Inches), D(25.4, Dimension::MMs), Dimension::Points, 2, 0.5));
  EXPECT_TRUE(Dimension::IsEquivalent(D(10.004, Dimension::MMs), D(1000, Dimension::HundredthsOfMMs),
                                      Dimension::MMs, 2, 0.5));
  EXPECT_FALSE(Dimension::IsEquivalent(D(10.006, Dimension::MMs), D(1000, Dimension::HundredthsOfMMs),
                                       Dimension::MMs, 2, 0.5));
}

TEST(Dimension, Texts) {
  struct Case {
    Dimension::UnitsEnum units;
    const char* display;
  } cases[] = {
      {Dimension::Inches, "[Inches]"},
      {Dimension::TenthsOfInches, "[10ths of Inches]"},
      {Dimension::HundredthsOfInches, "[100ths of Inches]"},
      {Dimension::ThousandthsOfInches, "[1,000ths of Inches]"},
      {Dimension::TenThousandthsOfInches, "[10,000ths of Inches]"},
      {Dimension::MMs, "[MMs]"},
      {Dimension::TenthsOfMMs, "[10ths of MMs]"},
      {Dimension::HundredthsOfMMs, "[100ths of MMs]"},
      {Dimension::ThousandthsOfMMs, "[1,000ths of MMs]"},
      {Dimension::Points, "[Pts]"},
      {Dimension::TenthsOfPoints, "[10ths of Pts]"},
      {Dimension::HundredthsOfPoints, "[100ths of Pts]"},
      {static_cast<Dimension::UnitsEnum>(12), "UNKNOWN!"},
  };
  for (auto const& c : cases) {
    EXPECT_EQ(Utf8(Dimension::GetDebugDisplayString(c.units)), c.display);
    EXPECT_EQ(Utf8(D(1, c.units).GetUnitsDebugDisplayString()), c.display);
  }
  EXPECT_EQ(Utf8(D(2.5, Dimension::MMs).GetDumpDisplayString(true)), "2.50 [MMs]");
  EXPECT_EQ(Utf8(D(1, Dimension::Inches).GetStringValue(Dimension::MMs, 2, 0.5, false, false)), "25.40");
  EXPECT_EQ(Utf8(D(12345, Dimension::Inches).GetStringValue(Dimension::Inches, 1, 0.5, true, false)), "12345");
}
