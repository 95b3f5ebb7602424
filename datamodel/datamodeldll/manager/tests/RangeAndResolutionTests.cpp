// The range and resolution value types: ordering of the bounds, comparison, intersection and
// the dump texts.
#include <gtest/gtest.h>

#include "RangeOfDimension.h"
#include "RangeOfInteger.h"
#include "Resolution.h"

namespace {

using namespace DataModelIds;

Dimension Thousandths(double value) { return Dimension(Number(value), Dimension::ThousandthsOfMMs); }
// Passes the bounds on as given, so Mm(5, 1) tests the ordering done by the range itself.
RangeOfDimension Mm(double low, double high) {
  return RangeOfDimension(Dimension(Number(low), Dimension::MMs), Dimension(Number(high), Dimension::MMs));
}

TEST(RangeOfIntegerTest, BoundsInOrderAndComparison) {
  RangeOfInteger range(7, 3);
  EXPECT_EQ(range.GetLowerBound(), 3);
  EXPECT_EQ(range.GetUpperBound(), 7);
  range.SetValue(10, -2);
  EXPECT_EQ(range, RangeOfInteger(-2, 10));
  // The bounds belong to the range: -2 is inside -2 to 10.
  EXPECT_TRUE(range.IsInRange(-2));
  EXPECT_FALSE(range.IsInRange(11));

  struct Case {
    RangeOfInteger a, b;
    RangeCompareEnum expected;
  };
  // The result is told from a's side. A shared bound still counts as containing, as in 1..10
  // against 1..4. When neither range holds the other, the lower start decides: 1..5 against 2..6
  // reaches lower.
  const Case cases[] = {
      {{1, 2}, {1, 2}, RANGE_COMPARE_EQUAL},
      {{1, 10}, {3, 4}, RANGE_COMPARE_CONTAINS},
      {{1, 10}, {1, 4}, RANGE_COMPARE_CONTAINS},
      {{3, 4}, {1, 10}, RANGE_COMPARE_INSIDE},
      {{3, 10}, {1, 10}, RANGE_COMPARE_INSIDE},
      {{1, 2}, {5, 6}, RANGE_COMPARE_REACHES_LOWER},  // disjoint ranges order too
      {{1, 5}, {2, 6}, RANGE_COMPARE_REACHES_LOWER},
      {{5, 6}, {1, 2}, RANGE_COMPARE_REACHES_HIGHER},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(c.a.Compare(c.b), c.expected) << c.a.GetLowerBound() << ".." << c.a.GetUpperBound();
  }
  // The lower bounds decide first and the upper ones break a tie: 1..5 comes before 1..6, but 2..3
  // does not come before 1..6 although it ends earlier.
  EXPECT_TRUE(RangeOfInteger(1, 5) < RangeOfInteger(1, 6));
  EXPECT_FALSE(RangeOfInteger(2, 3) < RangeOfInteger(1, 6));
  EXPECT_EQ(RangeOfInteger(3, -4).GetDumpDisplayString(false), CXString(u"(-4, 3)"));
}

TEST(RangeOfDimensionTest, BoundsCompareInWholeThousandthsOfAMillimetre) {
  // 1.4 and 0.6 both round to 1 and are equivalent, while 1.6 rounds to 2 and is not.
  EXPECT_TRUE(RangeOfDimension::AreBoundsEquivalent(Thousandths(1.4), Thousandths(0.6)));
  EXPECT_FALSE(RangeOfDimension::AreBoundsEquivalent(Thousandths(1.4), Thousandths(1.6)));
  EXPECT_EQ(Mm(5, 1).GetLowerBound(), Dimension(Number(1), Dimension::MMs));
  EXPECT_EQ(RangeOfDimension(), Mm(0, 0));

  struct Case {
    RangeOfDimension a, b;
    RangeCompareEnum expected;
  };
  const Case cases[] = {
      {Mm(1, 2), Mm(1, 2), RANGE_COMPARE_EQUAL},
      {Mm(1, 10), Mm(3, 4), RANGE_COMPARE_CONTAINS},
      {Mm(3, 4), Mm(1, 10), RANGE_COMPARE_INSIDE},
      {Mm(1, 2), Mm(5, 6), RANGE_COMPARE_REACHES_LOWER},
      {Mm(5, 6), Mm(1, 2), RANGE_COMPARE_REACHES_HIGHER},
  };
  for (Case const& c : cases) EXPECT_EQ(c.a.Compare(c.b), c.expected) << c.a.GetDumpDisplayString(false).GetLength();

  // Overlapping ranges meet in their overlap; apart, the gap between them.
  EXPECT_EQ(Mm(1, 5).Intersect(Mm(3, 9)), Mm(3, 5));
  // The larger lower bound is 5 and the smaller upper bound is 2, which in order read 2 to 5. A
  // result with some width is therefore no proof that the ranges overlap.
  EXPECT_EQ(Mm(1, 2).Intersect(Mm(5, 6)), Mm(2, 5));
  EXPECT_TRUE(Mm(1, 2).IsInRange(Dimension(Number(2), Dimension::MMs)));
  EXPECT_FALSE(Mm(1, 2).IsInRange(Dimension(Number(3), Dimension::MMs)));
  EXPECT_TRUE(Mm(1, 2) < Mm(1, 3));
}

TEST(ResolutionTest, OrderAndDumpText) {
  EXPECT_EQ(Resolution().GetDumpDisplayString(false),
            CXString(u"Resolution Values: Cross Feed=0, Feed Direction=0, units=UNITS_DPI"));
  EXPECT_EQ(Resolution(600, 300, Resolution::kUnitsDpcm).GetDumpDisplayString(false),
            CXString(u"Resolution Values: Cross Feed=600, Feed Direction=300, units=UNITS_DPCM"));
  // A unit without a name leaves the text after "units=" empty and is no error.
  EXPECT_EQ(Resolution(1, 2, 9).GetDumpDisplayString(false),
            CXString(u"Resolution Values: Cross Feed=1, Feed Direction=2, units="));
  EXPECT_TRUE(Resolution(300, 300, 3) < Resolution(300, 300, 4));  // units decide last
  // Cross feed is compared first: 300 is below 600, so the larger feed value and unit on the left
  // no longer matter.
  EXPECT_TRUE(Resolution(300, 600, 4) < Resolution(600, 300, 3));
  EXPECT_FALSE(Resolution(300, 300, 3) == Resolution(300, 300, 4));
}

}  // namespace
