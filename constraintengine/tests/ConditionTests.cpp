// Condition's constructors as one table: each operand builds the engine's condition class that
// fits it, with its class code and the value it compares with; copies share, a condition object
// is cloned, and equality compares the objects.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "BooleanValue.h"
#include "CXString.h"
#include "Condition.h"
#include "ConditionOptions.h"
#include "ConstrainableFeature.h"
#include "DimensionValue.h"
#include "EngineTestHost.h"
#include "FeatureRelationCondition.h"
#include "IntegerValue.h"
#include "MultiValueCondition.h"
#include "RangeOfDimension.h"
#include "RangeOfDimensionValue.h"
#include "RangeOfInteger.h"
#include "RangeOfIntegerValue.h"
#include "SingleValueCondition.h"
#include "StringValue.h"

namespace {

using namespace model_fixture;
using namespace DataModelIds;
using C = ConditionOptions;

constexpr LONG kA = 6001, kB = 6002;

Dimension Mm(double mm) { return Dimension(Number(mm), Dimension::MMs); }
// Built from a feature id without a context, which makes it the feature at job level.
ConstrainableFeature Feat(LONG feature) { return ConstrainableFeature(FeatureId(Feature(feature))); }

// The test framework creates a new fixture object for each test, so the model exists before the
// test body starts and goes away after it.
class ConditionTest : public ::testing::Test {
 protected:
  ModelFixture m_model;
};

TEST_F(ConditionTest, EachOperandBuildsItsConditionClass) {
  ConstrainableFeature const media = Feat(kMedia);
  C const options(C::OR_VALUE_IS_UNSPECIFIED);
  struct Case {
    char const* operand;
    // A function and not a finished condition, so that each one is built inside the loop. The
    // lambdas capture the feature and the options by reference; both are declared before the table
    // and outlive it.
    std::function<Condition()> build;
    IConditionMkII::DerivedClassEnum tag;
    // The owning pointer makes a case movable but not copyable, which is why the table is a plain
    // array filled in place.
    std::unique_ptr<AttributeValue> value;  // a single value's; empty for the other classes
  };
  // The ranges are given as 9, 2 and as 5 mm, 1 mm, while the expected values are built with the
  // lower bound first. The bool row guards against true being promoted to int, which would give an
  // integer value of 1 in place of a Boolean one.
  Case cases[] = {
      {"value enum", [&] { return Condition(media, EQUAL_TO, Value(kA), options); },
       IConditionMkII::DCE_SIMPLE_CONDITION, std::make_unique<OptionValue>(ValueId(Value(kA)))},
      {"ValueId", [&] { return Condition(media, EQUAL_TO, ValueId(Value(kB)), options); },
       IConditionMkII::DCE_SIMPLE_CONDITION, std::make_unique<OptionValue>(ValueId(Value(kB)))},
      {"int", [&] { return Condition(media, LESS_THAN, 7, options); }, IConditionMkII::DCE_SIMPLE_CONDITION,
       std::make_unique<IntegerValue>(7)},
      {"RangeOfInteger", [&] { return Condition(media, EQUAL_TO, RangeOfInteger(9, 2), options); },
       IConditionMkII::DCE_SIMPLE_CONDITION, std::make_unique<RangeOfIntegerValue>(2, 9)},
      {"Dimension", [&] { return Condition(media, EQUAL_TO, Mm(210), options); }, IConditionMkII::DCE_SIMPLE_CONDITION,
       std::make_unique<DimensionValue>(Mm(210))},
      {"RangeOfDimension", [&] { return Condition(media, EQUAL_TO, RangeOfDimension(Mm(5), Mm(1)), options); },
       IConditionMkII::DCE_SIMPLE_CONDITION, std::make_unique<RangeOfDimensionValue>(Mm(1), Mm(5))},
      {"CXString", [&] { return Condition(media, EQUAL_TO, CXString(u"name"), options); },
       IConditionMkII::DCE_SIMPLE_CONDITION, std::make_unique<StringValue>(CXString(u"name"))},
      {"bool", [&] { return Condition(media, NOT_EQUAL_TO, true, options); }, IConditionMkII::DCE_SIMPLE_CONDITION,
       std::make_unique<BooleanValue>(true)},
      {"ValSet", [&] { return Condition(media, EQUAL_TO, ValSet(Value(kA), Value(kB)), options); },
       IConditionMkII::DCE_MULTI_VALUE_CONDITION, nullptr},
      {"ConstrainableFeature", [&] { return Condition(media, GREATER_THAN, Feat(kMediaAlt), options); },
       IConditionMkII::DCE_FEATURE_RELATION_CONDITION, nullptr},
      {"feature enum", [&] { return Condition(media, EQUAL_TO, Feature(kMediaAlt), options); },
       IConditionMkII::DCE_FEATURE_RELATION_CONDITION, nullptr},
  };
  for (Case const& c : cases) {
    Condition const condition = c.build();
    // The raw pointer is valid for the rest of this pass, as the condition above owns the object
    // that it points to.
    IConditionMkII const* object = condition.GetICondition().Get();
    ASSERT_TRUE(object) << c.operand;
    EXPECT_EQ(object->GetDerivedClassEnum(), c.tag) << c.operand;
    // Multi-value and relation conditions must be simple conditions too, so the feature and the
    // options are checked in the same way for all rows. A class that doesn't fit makes the cast
    // throw.
    auto const& simple = dynamic_cast<SimpleCondition const&>(*object);
    EXPECT_TRUE(simple.GetConstrainableFeature() == media) << c.operand;
    EXPECT_TRUE(simple.GetConditionOptions() == options) << c.operand;
    EXPECT_NE(&simple.GetConditionOptions(), &options) << c.operand;  // a clone
    // Null for the set and relation rows, whose operands are checked after the loop.
    if (c.value) {
      auto const& single = dynamic_cast<SingleValueCondition const&>(*object);
      EXPECT_TRUE(single.GetValue().IsEqual(*c.value)) << c.operand;
    }
  }
  // The multi-value condition keeps its own set; with "or unspecified" it also holds 5001.
  ValSet values(Value(kA));
  Condition const multi(media, EQUAL_TO, values, options);
  // Added after the condition was built. If the condition shared the caller's set, 6002 would turn
  // up beside 6001 and 5001 in the comparison below.
  values.Add(ValueId(Value(kB)));
  EXPECT_EQ(static_cast<MultiValueCondition const&>(*multi.GetICondition().Get()).GetValueSet(),
            ValSet(Value(kA), Value(5001)));
  // The other feature by its enum is that feature at job level.
  Condition const relation(media, EQUAL_TO, Feature(kMediaAlt), options);
  // A reference into the object held by the relation, so it may be used only while that condition
  // lives.
  auto const& second =
      static_cast<FeatureRelationCondition const&>(*relation.GetICondition().Get()).GetSecondConstrainableFeature();
  EXPECT_TRUE(second == Feat(kMediaAlt));
  EXPECT_EQ(second.GetNumberOfContexts(), Feat(kMediaAlt).GetNumberOfContexts());
}

TEST_F(ConditionTest, CopiesShareAConditionObjectIsClonedAndEqualityComparesObjects) {
  Condition const a(Feat(kMedia), EQUAL_TO, Value(kA), C());
  Condition const copy(a);
  // The same pointer, not just an equal condition: copying a Condition copies no condition object.
  EXPECT_EQ(copy.GetICondition().Get(), a.GetICondition().Get());
  Condition assigned;
  assigned = a;
  EXPECT_EQ(assigned.GetICondition().Get(), a.GetICondition().Get());
  // Built from the condition object itself and not from its holder. That gives a second object, so
  // the pointers differ while the comparison by content still finds them equal.
  Condition const wrapped(*a.GetICondition().Get());
  EXPECT_NE(wrapped.GetICondition().Get(), a.GetICondition().Get());
  EXPECT_TRUE(wrapped == a);
  // Only the value differs, 6002 instead of 6001, and that is enough to make the two unequal.
  EXPECT_FALSE(a == Condition(Feat(kMedia), EQUAL_TO, Value(kB), C()));
  // A default-built Condition can be compared as well: it is unequal to a filled one and equal to
  // another default-built one.
  EXPECT_FALSE(a == Condition());
  EXPECT_TRUE(Condition() == Condition());
}

}  // namespace
