// Dimension records over the test host: the tolerant comparison, narrowing the allowed range
// (ranges that share no value leave none), picking whole units, the scalar procedure with
// lengths and the narrowing of the range capability.
#include <gtest/gtest.h>

#include <string>

#include "ConstraintMkIIOptions.h"
#include "DimensionFeatureInfo.h"
#include "DimensionValue.h"
#include "EngineTestHost.h"
#include "RangeOfDimensionValue.h"

namespace {

using namespace engine_test;
using namespace model_fixture;
using O = ConstraintMkIIOptions;
using C = ConditionOptions;
using namespace DataModelIds;
using Span = DimensionFeatureInfo::Span;

// Pins how lengths are compared, narrowed and chosen, first through static DimensionFeatureInfo
// calls on plain bounds, then through a feature record served by the test host. In the record
// tests the host's row supplies the bounds and the held length, chosen lengths are read back from
// that row, and capability calls are read from the host's log. Restrictions stay with the record
// from one call to the next until ResetCachedStates drops them, so the order of steps within a
// test matters.
Dimension Mm(double mm) { return Dimension(Number(mm), Dimension::MMs); }
Dimension Um(double um) { return Dimension(Number(um), Dimension::ThousandthsOfMMs); }
SharedPtr<AttributeValue> Len(Dimension const& d) { return SharedPtr<AttributeValue>(new DimensionValue(d)); }
SharedPtr<AttributeValue> Lens(Dimension const& a, Dimension const& b) {
  return SharedPtr<AttributeValue>(new RangeOfDimensionValue(a, b));
}
double MmOf(Dimension const& d) { return d.GetDoubleValue(Dimension::MMs); }

TEST(DimensionCompareTest, EqualityIsTolerantToTheOperandsUnit) {
  // The last argument is the unit that sets the tolerance: at whole millimetres a difference of
  // 0.4 is absorbed, while 0.6 is not.
  EXPECT_TRUE(DimensionFeatureInfo::CompareDimensions(Mm(210.4), EQUAL_TO, Mm(210), Dimension::MMs));
  EXPECT_FALSE(DimensionFeatureInfo::CompareDimensions(Mm(210.6), EQUAL_TO, Mm(210), Dimension::MMs));
  // The same 0.4 mm gap is 400 units when measured in thousandths, so the finer unit makes the two
  // lengths differ.
  EXPECT_FALSE(DimensionFeatureInfo::CompareDimensions(Mm(210.4), EQUAL_TO, Um(210000), Dimension::ThousandthsOfMMs));
  EXPECT_TRUE(DimensionFeatureInfo::CompareDimensions(Mm(210.4), LESS_THAN_OR_EQUAL_TO, Mm(210), Dimension::MMs));
  // The ordering comparisons share the tolerance: 210.4 counts as equal to 210 and is therefore
  // not greater, while 210.6 is.
  EXPECT_FALSE(DimensionFeatureInfo::CompareDimensions(Mm(210.4), GREATER_THAN, Mm(210), Dimension::MMs));
  EXPECT_TRUE(DimensionFeatureInfo::CompareDimensions(Mm(210.6), GREATER_THAN, Mm(210), Dimension::MMs));
  // The inverse comparison does not hold for lengths, even for a pair that differs only in sign.
  EXPECT_FALSE(DimensionFeatureInfo::CompareDimensions(Mm(-210), EQUAL_TO_INVERSE_OF, Mm(210), Dimension::MMs));
}

// Each case starts from [100 mm, 300 mm]. Strict comparisons move a bound by one whole unit of the
// operand, so "less than 200" ends at 199, and "less than 100" would end at 99, below the lower
// bound, which leaves nothing.
TEST(DimensionRangeTest, NarrowRange) {
  struct Case {
    char const* name;
    tagComparisonEnum comparison;
    SharedPtr<AttributeValue> operand;
    bool remain;
    double lo, hi;  // after, in mm, when values remain
    // "Not equal" cannot be expressed by moving a bound, so the range stays [100, 300] and the
    // length goes into the excluded list. Excluding "unspecified" adds no span, since it is not a
    // length.
    std::size_t excluded;
  } const cases[] = {
      {"equal inside", EQUAL_TO, Len(Mm(150)), true, 150, 150, 0},
      {"equal outside", EQUAL_TO, Len(Mm(350)), false, 0, 0, 0},
      {"not equal inside", NOT_EQUAL_TO, Len(Mm(150)), true, 100, 300, 1},
      {"less than", LESS_THAN, Len(Mm(200)), true, 100, 199, 0},
      {"less than the lower bound", LESS_THAN, Len(Mm(100)), false, 0, 0, 0},
      {"greater than", GREATER_THAN, Len(Mm(200)), true, 201, 300, 0},
      {"at most", LESS_THAN_OR_EQUAL_TO, Len(Mm(120)), true, 100, 120, 0},
      {"at least", GREATER_THAN_OR_EQUAL_TO, Len(Mm(120)), true, 120, 300, 0},
      {"range overlapping", EQUAL_TO, Lens(Mm(50), Mm(150)), true, 100, 150, 0},
      // Ranges that share no value: none remain, not the gap between them.
      {"range below", EQUAL_TO, Lens(Mm(10), Mm(50)), false, 0, 0, 0},
      {"range above", EQUAL_TO, Lens(Mm(400), Mm(500)), false, 0, 0, 0},
      {"unspecified, equal", EQUAL_TO, EngineTestHost::Option(5001), false, 0, 0, 0},
      {"unspecified, not equal", NOT_EQUAL_TO, EngineTestHost::Option(5001), true, 100, 300, 0},
      {"another kind", EQUAL_TO, SharedPtr<AttributeValue>(new IntegerValue(3)), false, 0, 0, 0},
      {"inverse of", EQUAL_TO_INVERSE_OF, Len(Mm(150)), false, 0, 0, 0},
  };
  for (Case const& c : cases) {
    // NarrowRange changes the bounds and the list in place, so each case needs fresh ones.
    Dimension lo = Mm(100), hi = Mm(300);
    std::vector<Span> excluded;
    EXPECT_EQ(DimensionFeatureInfo::NarrowRange(c.comparison, c.operand, lo, hi, excluded), c.remain) << c.name;
    EXPECT_EQ(excluded.size(), c.excluded) << c.name;
    // With no values remaining, the bounds carry no expected result; only the return value and the
    // excluded count are checked.
    if (!c.remain) continue;
    EXPECT_DOUBLE_EQ(MmOf(lo), c.lo) << c.name;
    EXPECT_DOUBLE_EQ(MmOf(hi), c.hi) << c.name;
  }
}

TEST(DimensionRangeTest, PickingWholeUnits) {
  // A span includes both its ends, so equal ends exclude exactly one length. With 100 taken out,
  // the lowest whole millimetre left is 101.
  std::vector<Span> excluded{{Mm(100), Mm(100)}};
  SharedPtr<AttributeValue> picked = DimensionFeatureInfo::PickValueFromRange(Mm(100), Mm(300), excluded, Dimension::MMs);
  ASSERT_NE(picked.Get(), nullptr);
  EXPECT_DOUBLE_EQ(MmOf(static_cast<DimensionValue const*>(picked.Get())->GetDimension()), 101);
  // A range whose two ends coincide gives a null pointer even with nothing excluded, so a caller
  // has to handle null here too.
  EXPECT_EQ(DimensionFeatureInfo::PickValueFromRange(Mm(100), Mm(100), {}, Dimension::MMs).Get(), nullptr);
  // Several excluded lengths and a wide excluded range are stepped past in one walk.
  std::vector<Span> several{{Mm(101), Mm(101)}, {Mm(100), Mm(100)}, {Mm(102), Mm(150.2)}};
  // The spans are deliberately out of order: 100 and 101 are skipped, then 102 to 150.2, and the
  // next whole millimetre is 151.
  picked = DimensionFeatureInfo::PickValueFromRange(Mm(100), Mm(300), several, Dimension::MMs);
  ASSERT_NE(picked.Get(), nullptr);
  EXPECT_DOUBLE_EQ(MmOf(static_cast<DimensionValue const*>(picked.Get())->GetDimension()), 151);
  std::vector<Span> all{{Mm(100), Mm(300)}};
  EXPECT_EQ(DimensionFeatureInfo::PickValueFromRange(Mm(100), Mm(300), all, Dimension::MMs).Get(), nullptr);
}

/// A length feature with capability [100 mm, 300 mm] holding 150 mm.
class DimensionRecordTest : public ::testing::Test, protected EngineOverTestHost {
 protected:
  FeatureIdWithContext const m_width = Path({kMediaType});
  // Owns the constraints for the whole test. Holding them by pointer keeps the references from
  // Constraint() valid when the vector grows.
  std::vector<std::unique_ptr<ConstraintMkII>> m_constraints;

  void SetUp() override {
    m_engine.Initialize();
    StoreRow& row = m_host->Row(m_width);
    row.dimension = true;
    row.length = Mm(150);
    row.minimum = Mm(100);
    row.maximum = Mm(300);
  }
  StoreRow& Row() { return m_host->Row(m_width); }
  // The cast to a reference throws std::bad_cast if the host made another kind of record, so a
  // wrongly set up row fails at once.
  DimensionFeatureInfo& Width() {
    return dynamic_cast<DimensionFeatureInfo&>(*m_host->GetOrCreateFeatureInfo(m_width, true).Get());
  }
  // Adds a new constraint on each call. The flag only swaps the two features: Restrict uses the
  // default order, while the attempts that are expected to choose a length pass false.
  ConstraintMkII& Constraint(O const& options = O(), std::uint32_t priority = 20, bool restricts = true) {
    m_constraints.push_back(restricts ? ScriptedConstraint(m_engine, kMedia, kMediaType, options, priority)
                                      : ScriptedConstraint(m_engine, kMediaType, kMedia, options, priority));
    return *m_constraints.back();
  }
  // Runs one attempt with default condition options. skipChoice is passed on twice, once as it is
  // and once negated, so the two arguments cannot disagree. blocking receives the priority that
  // stood in the way.
  bool Satisfy(ConditionStateEnum state, tagComparisonEnum comparison, SharedPtr<AttributeValue> const& value,
               ConstraintMkII& constraint, FeaturePriority& blocking, bool force = false, bool skipChoice = false) {
    return Width().AttemptToSatisfyCondition(state, comparison, value, C(), constraint, skipChoice, force, !skipChoice,
                                             blocking);
  }
  // Leaves a restriction on the record without asking for a value to be chosen. The result and the
  // blocking priority are dropped, so a test sees the effect only in later attempts.
  ConstraintMkII& Restrict(tagComparisonEnum comparison, SharedPtr<AttributeValue> const& value,
                           std::uint32_t priority = 20) {
    ConstraintMkII& constraint = Constraint(O(), priority);
    FeaturePriority ignored;
    Satisfy(CSE_TRUE, comparison, value, constraint, ignored, false, true);
    return constraint;
  }
};

TEST_F(DimensionRecordTest, AllowedRangeEvaluationAndSupport) {
  EXPECT_DOUBLE_EQ(MmOf(Width().GetAllowedRange().lo), 100);
  // The operand's unit decides the tolerance: 150.4 mm matches the held 150 mm, but the same
  // length given as 150400 thousandths is 400 units away.
  EXPECT_EQ(Width().EvaluateValueCondition(EQUAL_TO, Len(Mm(150.4)), C()), 1);
  EXPECT_EQ(Width().EvaluateValueCondition(EQUAL_TO, Len(Um(150400)), C()), 0);
  EXPECT_EQ(Width().EvaluateValueCondition(LESS_THAN, Len(Mm(200)), C()), 1);
  EXPECT_EQ(Width().EvaluateValueCondition(CONTAINS, Len(Mm(200)), C()), 1);
  EXPECT_TRUE(Width().IsValueSupported(Len(Mm(300))));
  EXPECT_FALSE(Width().IsValueSupported(Len(Mm(301))));
  // A range operand must lie wholly within the capability; overlapping it from 200 to 300 is not
  // enough.
  EXPECT_FALSE(Width().IsValueSupported(Lens(Mm(200), Mm(400))));
  // Satisfiability looks at the allowed range, not at the held length: 120 mm is possible although
  // 150 mm is set.
  EXPECT_TRUE(Width().IsConditionSatisfiable(EQUAL_TO, Len(Mm(120)), C()));
  EXPECT_FALSE(Width().IsConditionSatisfiable(EQUAL_TO, Len(Mm(20)), C()));
  // Bounds both 0: -1000 mm to 1000 mm.
  Row().minimum = Mm(0);
  Row().maximum = Mm(0);
  // The range was already asked for above, so the record is reset before the changed row bounds
  // are checked.
  Width().ResetCachedStates();
  EXPECT_DOUBLE_EQ(MmOf(Width().GetAllowedRange().lo), -1000);
  EXPECT_DOUBLE_EQ(MmOf(Width().GetAllowedRange().hi), 1000);
}

TEST_F(DimensionRecordTest, TheProcedureWithLengths) {
  FeaturePriority blocking;
  Row().required = true;  // "unspecified" is no candidate
  // Searched: "below 120 mm" made false with 120 mm excluded by a restriction: 121 mm.
  Restrict(NOT_EQUAL_TO, Len(Mm(120)));
  // The held 150 mm is already not below 120 mm, yet the search takes the lowest free length of
  // the range, not the current one.
  EXPECT_TRUE(Satisfy(CSE_FALSE, LESS_THAN, Len(Mm(120)), Constraint(O(), 20, false), blocking));
  EXPECT_DOUBLE_EQ(MmOf(Row().length), 121);
  // Direct: the operand is set even when the test rejects it.
  EXPECT_TRUE(Satisfy(CSE_TRUE, EQUAL_TO, Len(Mm(500)), Constraint(O(), 20, false), blocking));
  EXPECT_DOUBLE_EQ(MmOf(Row().length), 500);
  // A restriction to a range that shares no value with the allowed one leaves no free value.
  Width().ResetCachedStates();  // the restrictions so far are forgotten
  Restrict(EQUAL_TO, Lens(Mm(10), Mm(50)), 30);
  EXPECT_FALSE(Satisfy(CSE_TRUE, GREATER_THAN, Len(Mm(200)), Constraint(O(), 20, false), blocking));
  // The priority reported is that of the restriction in the way, 30, not the 20 of the constraint
  // making the attempt.
  EXPECT_EQ(blocking, FeaturePriority(false, {30}));
  EXPECT_DOUBLE_EQ(MmOf(Row().length), 500);  // never a value outside both ranges
  // Force passes over the restriction but still narrows the capability: above 200 within [100,
  // 300] starts at 201.
  EXPECT_TRUE(Satisfy(CSE_TRUE, GREATER_THAN, Len(Mm(200)), Constraint(O(), 20, false), blocking, true));
  EXPECT_DOUBLE_EQ(MmOf(Row().length), 201);  // forced: the condition's own value
}

TEST_F(DimensionRecordTest, CapabilityNarrowing) {
  struct Case {
    tagComparisonEnum comparison;
    SharedPtr<AttributeValue> operand;
    // The log line expected, empty when no such call may be made. 100.2 to 299.9 makes none, as
    // its ends match the present bounds within the millimetre tolerance.
    std::string call;
  } const cases[] = {
      {EQUAL_TO, Len(Mm(150)), "lengths [175] 150.000000 150.000000"},
      {EQUAL_TO, Len(Mm(350)), ""},
      {EQUAL_TO, Lens(Mm(50), Mm(200)), "lengths [175] 100.000000 200.000000"},
      {EQUAL_TO, Lens(Mm(100.2), Mm(299.9)), ""},
      {EQUAL_TO, Lens(Mm(400), Mm(500)), ""},
      {NOT_EQUAL_TO, EngineTestHost::Option(5001), "make required [175]"},
  };
  // The cases share one record without a reset. The third still expects 100 to 200 after the first
  // asked for 150 to 150, so an earlier narrowing must not carry over.
  for (Case const& c : cases) {
    // Marks the end of the log so that only lines written by this case are searched.
    std::size_t const before = m_host->log.size();
    Width().ApplyCapabilityRemoval(c.comparison, c.operand, C(), Constraint());
    std::string call;
    for (std::size_t i = before; i < m_host->log.size(); ++i) {
      // rfind at position 0 tests for a prefix. Other log lines are ignored, and if several match,
      // the last one is compared.
      if (m_host->log[i].rfind("lengths", 0) == 0 || m_host->log[i].rfind("make required", 0) == 0) call = m_host->log[i];
    }
    EXPECT_EQ(call, c.call) << c.comparison;
  }
}

}  // namespace
