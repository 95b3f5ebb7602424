// The capability views: the node's policy answers and interpreted states, and each typed view
// over capabilities answered by a fake, with their index checks.
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "BooleanCapability.h"
#include "CapabilityFakes.h"
#include "CapabilityFixture.h"
#include "ExceptionClasses.h"
#include "OptionCapability.h"
#include "RangeCapability.h"
#include "RangeOfDimensionCapability.h"
#include "ResolutionCapability.h"
#include "StringCapability.h"

namespace {

using namespace caps_fixture;

// The order of the members matters. The dictionaries come first, so they exist before the other
// members are built and are destroyed last, and m_capabilities is built from m_services, which
// must therefore stand above it. Each test gets a new object, so answers and states do not carry
// over.
class CapabilityViewTest : public ::testing::Test {
 protected:
  // Hides the list version in caps_fixture for the tests of this class: here a path is one feature
  // at the root. Longer paths are built with PushFeature.
  static FeatureIdWithContext Path(LONG feature) { return FeatureIdWithContext(Feat(feature)); }
  static ValueId Value(LONG value) { return ValueId(static_cast<DataModelIds::tagValueEnum>(value)); }

  CapabilityFixture m_fixture;
  FakeDataModelServices m_services;
  FakeCapabilities m_capabilities{m_services};
  RecordingPolicies m_policies;
  FixedStateInfo m_stateInfo;
};

// Separates where a node's answers come from: required and read-only from the policies, unknown
// and state-only from the feature's dictionary row, the interpreted states from the state info.
// The kUnknown row shows the split, as its table row is always required but the policies answer
// false.
TEST_F(CapabilityViewTest, NodeTakesThePoliciesAndTheInterpretedStates) {
  struct Row {
    char const* what;
    LONG feature;
    bool required, readOnly, withStateInfo;
    bool unknown, stateOnly, disabled;
  };
  const Row rows[] = {
      {"plain, no state info", kCollate, false, false, false, false, false, false},
      {"required and read-only by the policies", kCollate, true, true, false, false, false, false},
      {"unknown by its row", kUnknown, false, false, false, true, false, false},
      {"state-only by its row", kStateOnly, false, false, false, false, true, false},
      {"disabled by the constraints", kCollate, false, false, true, false, false, true},
  };
  // Both states are set once for all rows. The rows that pass no state info must not see them, and
  // expect an enabled state with an empty message and priority 0.
  m_stateInfo.state = Disabled(CXString(u"held by finishing"));
  m_stateInfo.unspecified = Disabled(CXString(u"unspecified"));
  for (Row const& row : rows) {
    m_policies.required = row.required;
    m_policies.readOnly = row.readOnly;
    // The policies must be set before this line, because the constructor already asks whether the
    // feature is required; the next test relies on that.
    BooleanCapability node(Path(row.feature), m_policies, m_capabilities, row.withStateInfo ? &m_stateInfo : nullptr);
    EXPECT_EQ(node.GetCapabilityType(), CAPABILITY_BOOLEAN) << row.what;
    EXPECT_EQ(node.IsRequired(), row.required) << row.what;
    EXPECT_EQ(node.IsReadOnly(), row.readOnly) << row.what;
    EXPECT_EQ(node.IsUnknownFeature(), row.unknown) << row.what;
    EXPECT_EQ(node.IsStateOnlyFeature(), row.stateOnly) << row.what;
    EXPECT_EQ(node.GetInterpretedState().m_bDisabled, row.disabled) << row.what;
    EXPECT_EQ(node.GetInterpretedState().m_sInformationButtonMessage,
              CXString(row.withStateInfo ? u"held by finishing" : u"")) << row.what;
    EXPECT_EQ(node.GetInterpretedState().m_lHighestConstrainingPriority, row.withStateInfo ? 7 : 0) << row.what;
    EXPECT_EQ(node.GetUnspecifiedInterpretedState().m_sInformationButtonMessage,
              CXString(row.withStateInfo ? u"unspecified" : u"")) << row.what;
  }
}

// No getter is called: building the node is enough to make it ask the policies, which record the
// path. The path finishing-context/collate must arrive as finishing/collate, so that a policy is
// looked up under the context and not its companion.
TEST_F(CapabilityViewTest, NodeAsksAboutThePathWithoutContextCompanions) {
  FeatureIdWithContext path(Feat(kFinishingContext));
  path.PushFeature(Feat(kCollate));
  BooleanCapability node(path, m_policies, m_capabilities, nullptr);
  FeatureIdWithContext expected(Feat(kFinishing));
  expected.PushFeature(Feat(kCollate));
  EXPECT_TRUE(m_policies.lastAsked == expected);
}

// The sources are ranked: the list of ranges, then the single integer range, then the whole range
// of int. The view therefore holds a range even when the capabilities answer nothing.
TEST_F(CapabilityViewTest, RangeCapabilityHoldsAtLeastOneRange) {
  struct Row {
    char const* what;
    std::vector<RangeOfInteger> ranges;
    bool hasIntegerRange;
    int min, max;
    std::vector<RangeOfInteger> expected;
    // From the smallest lower bound to the largest upper bound. The ranges 5 to 10 and -3 to 2
    // span -3 to 10, although no single range does and the values 3 and 4 are in neither.
    RangeOfInteger span;
  };
  // In the second row the bounds arrive as 9 and 2 and are stored as 2 to 9. In the third, the
  // integer range 0 to 1 must leave no trace, and the listed ranges keep their order instead of
  // being sorted.
  const Row rows[] = {
      {"no capability: the full integer range", {}, false, 0, 0, {{INT_MIN, INT_MAX}}, {INT_MIN, INT_MAX}},
      {"the integer range, put in order", {}, true, 9, 2, {{2, 9}}, {2, 9}},
      {"the list of ranges wins", {{5, 10}, {-3, 2}}, true, 0, 1, {{5, 10}, {-3, 2}}, {-3, 10}},
  };
  for (Row const& row : rows) {
    // All four answers are set for each row, since the fake keeps those of the row before.
    m_capabilities.answers.ranges = row.ranges;
    m_capabilities.answers.hasIntegerRange = row.hasIntegerRange;
    m_capabilities.answers.min = row.min;
    m_capabilities.answers.max = row.max;
    RangeCapability view(Path(kCopies), m_policies, m_capabilities, nullptr);
    EXPECT_EQ(view.GetCapabilityType(), CAPABILITY_RANGE);
    ASSERT_EQ(view.GetNumberOfValues(), row.expected.size()) << row.what;
    for (unsigned int i = 0; i < row.expected.size(); ++i) EXPECT_EQ(view.GetRangeValueByIndex(i), row.expected[i]) << row.what;
    EXPECT_EQ(view.GetLargestAndSmallestRangeValues(), row.span) << row.what;
    int lower = 0, upper = 0;
    view.GetRangeValues(lower, upper);
    // GetRangeValues gives the first range and not the span: 5 to 10 in the third row, where the
    // span is -3 to 10.
    EXPECT_EQ(RangeOfInteger(lower, upper), row.expected.front()) << row.what;
    // The number of values is the first index past the end, so this checks the bound exactly.
    EXPECT_THROW(view.GetRangeValueByIndex(view.GetNumberOfValues()), ExceptionIndexOutOfBounds) << row.what;
  }
}

TEST_F(CapabilityViewTest, RangeCapabilityGivesBoundsInThousandthsOfAMillimetre) {
  // Plain integers that the dimension getters read as thousandths of a millimetre: 100 is 0.1 mm,
  // 2500 is 2.5 mm and 3000 is 3 mm.
  m_capabilities.answers.ranges = {{100, 2500}, {3000, 4000}};
  RangeCapability view(Path(kMargin), m_policies, m_capabilities, nullptr);
  Dimension lower, upper;
  // Without an index the first range is given, so the upper bound is 2500 and not the 4000 of the
  // second.
  view.GetDimensionRangeValues(lower, upper);
  EXPECT_DOUBLE_EQ(lower.GetValue(Dimension::MMs).GetDoubleValue(), 0.1);
  EXPECT_DOUBLE_EQ(upper.GetValue(Dimension::ThousandthsOfMMs).GetDoubleValue(), 2500);
  view.GetDimensionRangeValuesByIndex(lower, upper, 1);
  EXPECT_DOUBLE_EQ(lower.GetValue(Dimension::MMs).GetDoubleValue(), 3.0);
  EXPECT_THROW(view.GetDimensionRangeValuesByIndex(lower, upper, 2), ExceptionIndexOutOfBounds);
}

// Each option joins a value with the state at the same position. The rows vary the number of
// states against two fixed values, and whether the feature is an option at all.
TEST_F(CapabilityViewTest, OptionCapabilityPairsValuesWithTheirStates) {
  struct Row {
    char const* what;
    LONG feature;
    bool withStateInfo;
    std::vector<InterpretedState> states;
    // Its length is also the expected number of options. With two values and one state it is 1:
    // the value without a state is dropped and not shown as enabled.
    std::vector<bool> disabled;  // per option, in value order
    char16_t const* info;
  };
  const Row rows[] = {
      {"no state info: every option enabled", kMedia, false, {}, {false, false}, u""},
      {"states in value order with the combined messages", kMedia, true,
       {InterpretedState(), Disabled(CXString(u"x"))}, {false, true}, u"combined"},
      {"as far as both lists reach", kMedia, true, {Disabled(CXString(u"x"))}, {true}, u"combined"},
      {"not an option feature: the state info is not asked", kCopies, true, {Disabled(CXString(u"x"))},
       {false, false}, u""},
  };
  // Letter comes before A4 although its number is higher, 6002 against 6001, so a view that sorted
  // its values would fail the check of the value at each index.
  m_capabilities.answers.values = {Value(kLetter), Value(kA4)};
  m_stateInfo.combinedInfo = CXString(u"combined");
  m_stateInfo.combinedCbr = CXString(u"cbr");
  for (Row const& row : rows) {
    // The last row hands over a disabled state as well. Since kCopies is an integer feature, both
    // options must stay enabled and the combined message empty, which shows the state was not
    // fetched.
    m_stateInfo.valueStates = row.states;
    OptionCapability view(Path(row.feature), m_policies, m_capabilities, row.withStateInfo ? &m_stateInfo : nullptr);
    ASSERT_EQ(view.GetNumberOfValues(), static_cast<int>(row.disabled.size())) << row.what;
    for (unsigned int i = 0; i < row.disabled.size(); ++i) {
      EXPECT_EQ(view.GetOptionWithState(i).GetInterpretedState().m_bDisabled, row.disabled[i]) << row.what;
      EXPECT_EQ(view.GetOptionWithState(i).GetValueId().GetValueEnum(), i == 0 ? kLetter : kA4) << row.what;
    }
    EXPECT_EQ(view.GetCombinedOptionInfoButtonMsg(), CXString(row.info)) << row.what;
    EXPECT_THROW(view.GetOptionWithState(static_cast<unsigned int>(row.disabled.size())), ExceptionIndexOutOfBounds)
        << row.what;
  }
}

TEST_F(CapabilityViewTest, OptionCapabilityAnswersMembershipAndNames) {
  m_capabilities.answers.values = {Value(kA4)};
  // Allows user-defined values while A4 is the one listed value, so the two questions below can
  // get different answers about Letter.
  m_capabilities.answers.userDefinable = true;
  OptionCapability view(Path(kMedia), m_policies, m_capabilities, nullptr);
  EXPECT_EQ(view.GetCapabilityType(), CAPABILITY_OPTION);
  EXPECT_TRUE(view.SupportsUserDefinedValues());
  EXPECT_TRUE(view.ValueIsSupported(Value(kA4)));
  EXPECT_FALSE(view.ValueIsSupported(Value(kLetter)));  // user-defined values do not count
  // Compared with the dictionary's own entry, so the test does not depend on the wording of the
  // display string.
  EXPECT_EQ(view.GetOptionWithState(0).GetOptionDisplayString(), Value(kA4).GetValueDictionaryEntry().GetDisplayString());
  OptionWithState copy = view.GetOptionWithState(0);
  EXPECT_EQ(copy.GetValueId().GetValueEnum(), kA4);
}

// The fake is left untouched, so its range getters return false and its lists are empty. Each view
// must then supply its own default.
TEST_F(CapabilityViewTest, ViewsWithoutCapabilitiesHoldTheirDefaults) {
  RangeOfDimensionCapability dimensions(Path(kMargin), m_policies, m_capabilities, nullptr);
  // The outputs start at 5 mm so that the zeros below prove the view wrote them; starting from
  // zero, a getter that did nothing could pass.
  Dimension lower(Number(5), Dimension::MMs), upper(Number(5), Dimension::MMs);
  dimensions.GetRangeValues(lower, upper);
  EXPECT_DOUBLE_EQ(lower.GetValue(Dimension::MMs).GetDoubleValue(), 0);
  EXPECT_DOUBLE_EQ(upper.GetValue(Dimension::MMs).GetDoubleValue(), 0);

  ResolutionCapability resolutions(Path(kResolution), m_policies, m_capabilities, nullptr);
  EXPECT_EQ(resolutions.GetNumberOfValues(), 0u);
  EXPECT_THROW(resolutions.GetResolutionByIndex(0), ExceptionIndexOutOfBounds);

  StringCapability text(Path(kJobName), m_policies, m_capabilities, nullptr);
  EXPECT_EQ(text.GetSupportedCharacters(), CXString());
  EXPECT_EQ(text.GetMinCharacters(), 0);
  // With no integer range answered, the limits fall back to 0 and 1024 characters.
  EXPECT_EQ(text.GetMaxCharacters(), 1024);
}

TEST_F(CapabilityViewTest, ViewsCopyWhatTheCapabilitiesAnswer) {
  m_capabilities.answers.hasDimensionRange = true;
  m_capabilities.answers.dimensionMin = Dimension(Number(2), Dimension::MMs);
  m_capabilities.answers.dimensionMax = Dimension(Number(30), Dimension::MMs);
  m_capabilities.answers.resolutions = {Resolution(600, 600, Resolution::kUnitsDpi), Resolution(1200, 600, 3)};
  m_capabilities.answers.characters = CXString(u"abc");
  // The integer range serves the string view: its bounds become the fewest and the most
  // characters, here 1 and 63 in place of the defaults 0 and 1024.
  m_capabilities.answers.hasIntegerRange = true;
  m_capabilities.answers.min = 1;
  m_capabilities.answers.max = 63;

  RangeOfDimensionCapability dimensions(Path(kMargin), m_policies, m_capabilities, nullptr);
  Dimension lower, upper;
  dimensions.GetRangeValues(lower, upper);
  EXPECT_DOUBLE_EQ(upper.GetValue(Dimension::MMs).GetDoubleValue(), 30);
  EXPECT_EQ(dimensions.GetCapabilityType(), CAPABILITY_RANGE_OF_DIMENSION);

  ResolutionCapability resolutions(Path(kResolution), m_policies, m_capabilities, nullptr);
  m_capabilities.answers.resolutions.clear();  // a snapshot: later answers do not reach it
  ASSERT_EQ(resolutions.GetNumberOfValues(), 2u);
  EXPECT_EQ(resolutions.GetResolutionByIndex(1), Resolution(1200, 600, 3));
  // Starts with one element to tell replacing from appending: the result must hold 2 resolutions,
  // where appending would give 3.
  std::vector<Resolution> copy = {Resolution()};
  resolutions.GetResolutions(copy);
  EXPECT_EQ(copy.size(), 2u);
  EXPECT_EQ(resolutions.GetCapabilityType(), CAPABILITY_RESOLUTION);

  StringCapability text(Path(kJobName), m_policies, m_capabilities, nullptr);
  EXPECT_EQ(text.GetSupportedCharacters(), CXString(u"abc"));
  EXPECT_EQ(text.GetMinCharacters(), 1);
  EXPECT_EQ(text.GetMaxCharacters(), 63);
  EXPECT_EQ(text.GetCapabilityType(), CAPABILITY_STRING);
}

// Pins the location an index error reports. The one range makes index 1 the first bad index of the
// range view, while the option and resolution views have no values and fail at index 0.
TEST_F(CapabilityViewTest, IndexErrorsNameTheirThrowSite) {
  m_capabilities.answers.ranges = {{1, 2}};
  RangeCapability range(Path(kCopies), m_policies, m_capabilities, nullptr);
  OptionCapability option(Path(kMedia), m_policies, m_capabilities, nullptr);
  ResolutionCapability resolution(Path(kResolution), m_policies, m_capabilities, nullptr);
  Dimension lower, upper;
  struct Row {
    // The calls capture the views and the two dimensions by reference, so these must be declared
    // before the rows and outlive them.
    std::function<void()> call;
    // The number the exception itself must carry, compared exactly. It is not a position in this
    // test, so edits here do not affect it.
    unsigned int line;
    char16_t const* function;
    char16_t const* file;
  };
  const Row rows[] = {
      {[&] { option.GetOptionWithState(0); }, 112, u"OptionCapability::GetOptionWithState",
       u"datamodel\\datamodeldll\\optioncapability"},
      {[&] { range.GetRangeValueByIndex(1); }, 88, u"RangeCapability::GetRangeValueByIndex",
       u"datamodel\\datamodeldll\\rangecapability"},
      {[&] { range.GetDimensionRangeValuesByIndex(lower, upper, 1); }, 201,
       u"RangeCapability::GetDimensionRangeValuesByIndex", u"datamodel\\datamodeldll\\rangecapability"},
      {[&] { resolution.GetResolutionByIndex(0); }, 67, u"ResolutionCapability::GetResolutionByIndex",
       u"datamodel\\datamodeldll\\resolutioncapability"},
  };
  for (Row const& row : rows) {
    // Caught by hand because the location has to be read from the exception object, which
    // EXPECT_THROW does not hand over.
    try {
      row.call();
      // Reached when the call returns normally. An exception of another type is not caught here
      // and is reported by the test framework as a failure.
      ADD_FAILURE() << "no throw at line " << row.line;
    } catch (ExceptionIndexOutOfBounds const& e) {
      EXPECT_EQ(e.GetExceptionLocationLineNumber(), row.line);
      EXPECT_EQ(e.GetExceptionLocationFunctionName(), CXString(row.function));
      EXPECT_EQ(e.GetExceptionLocationFileName(), CXString(row.file));
      // The message stays empty, so the location is what tells one index error from another.
      EXPECT_EQ(e.GetExceptionMesage(), CXString());
    }
  }
}

}  // namespace
