// The constraint helper builders through the shared recording integrator: the media-size range
// families (order, selection counts, message ids, the guarded forms), the vector families, and
// the first-generation and MkII engines as integrators.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConstraintEngine.h"
#include "ConstraintEngineMkII.h"
#include "Dimension.h"
#include "FeatureId.h"
#include "FeatureIdWithContext.h"
#include "FirstGenTestHost.h"
#include "IConstraintHelper.h"
#include "RecordingConstraintsIntegrator.h"
#include "ValueId.h"

using namespace first_gen_test;
using recording_integrator::RecordingConstraintsIntegrator;
using Texts = std::vector<std::string>;
using C = IDriverStateResult::OperatorComparisonEnum;

namespace {

constexpr auto kHSides = static_cast<DataModelIds::tagFeatureEnum>(46);
constexpr auto kHCopies = static_cast<DataModelIds::tagFeatureEnum>(43);
constexpr auto kHTray = static_cast<DataModelIds::tagFeatureEnum>(6);
constexpr auto kHA = static_cast<DataModelIds::tagValueEnum>(6001);
constexpr auto kHB = static_cast<DataModelIds::tagValueEnum>(6002);
constexpr auto kHC = static_cast<DataModelIds::tagValueEnum>(6003);

Dimension Mm(int value) { return Dimension(Number(value), Dimension::MMs); }

/// The recorder's texts of the bounds: Wmin 100, Hmax 400, Hmin 150, Wmax 300 (millimetres).
struct Bounds {
  std::string wMin = RecordingConstraintsIntegrator::Text(ValueFactory(Mm(100)));
  std::string hMax = RecordingConstraintsIntegrator::Text(ValueFactory(Mm(400)));
  std::string hMin = RecordingConstraintsIntegrator::Text(ValueFactory(Mm(150)));
  std::string wMax = RecordingConstraintsIntegrator::Text(ValueFactory(Mm(300)));
};

constexpr char kWidth[] = "[477,210,164,172]";
constexpr char kHeight[] = "[477,210,164,173]";

/// A size selection as the recorder writes it; the replacement value is the option value 6003.
std::string Size(char const* path, int comparison, std::string const& bound, unsigned int id) {
  return "S(" + std::string(path) + " " + std::to_string(comparison) + " " + bound + " 6003 #" + std::to_string(id) +
         ")";
}
std::string NotUnspecified(char const* path, unsigned int id) {
  return "S(" + std::string(path) + " 2 5001 6003 #" + std::to_string(id) + ")";
}
/// An invalid combination of the given selections with the header used throughout.
std::string Combination(std::vector<std::string> const& selections) {
  std::string line = "AddConstraintInvalidCombination: 1; flags 101 info 9";
  for (std::string const& s : selections) line += "; " + s;
  return line + "; 0";
}

struct Helper {
  RecordingConstraintsIntegrator recorder;
  IConstraintHelper helper;
  /// The media-size members all start with these operands: header 1 / 1,0,1 / 9, the bounds,
  /// replacement 6003, M = 77.
  void Features(std::vector<FeatureId> const& features, bool guarded, bool noEffect = false) {
    helper.AddConstraintMediaSizeRangeInvalidCombination(recorder, true, true, false, true, 9, Mm(100), Mm(400),
                                                         Mm(150), Mm(300), ValueFactory(kHC), 77, features,
                                                         C::OPERATOR_EQUAL, ValueFactory(kHA), ValueFactory(kHB), 5,
                                                         noEffect, guarded);
  }
  void Single(bool guarded) {
    helper.AddConstraintMediaSizeRangeInvalidCombination(recorder, true, true, false, true, 9, Mm(100), Mm(400),
                                                         Mm(150), Mm(300), ValueFactory(kHC), 77, FeatureFactory(kHSides),
                                                         C::OPERATOR_EQUAL, ValueFactory(kHA), ValueFactory(kHB), 5, false,
                                                         guarded);
  }
  void Pair(bool guarded) {
    helper.AddConstraintMediaSizeRangeInvalidCombination2(
        recorder, true, true, false, true, 9, Mm(100), Mm(400), Mm(150), Mm(300), ValueFactory(kHC), 77,
        FeatureFactory(kHTray), C::OPERATOR_NOT_EQUAL, ValueFactory(kHB), ValueFactory(kHA), 3, FeatureFactory(kHSides),
        C::OPERATOR_EQUAL, ValueFactory(kHA), ValueFactory(kHB), 5, false, guarded);
  }
};

std::size_t SelectionCount(std::string const& line) {
  std::size_t count = 0;
  for (std::size_t at = line.find("S("); at != std::string::npos; at = line.find("S(", at + 1)) ++count;
  return count;
}

}  // namespace

// Unguarded: per feature, width below Wmin, above Wmax, height below Hmin, above Hmax, then width
// below Hmin with height above Wmax; M on each comparison and on the fifth's width, the varying
// selection last with its own id; features in vector order.
TEST(ConstraintHelper, UnguardedRangeOfThreeFeatures) {
  FirstGenModel model;
  Helper h;
  std::vector<FeatureId> const features{FeatureId(kHSides), FeatureId(kHCopies), FeatureId(kHSides)};
  h.Features(features, false);
  Bounds const b;
  ASSERT_EQ(h.recorder.calls.size(), 15u);
  std::string const sides = "S([46] 1 6001 6002 #5)";
  Texts const first{
      Combination({Size(kWidth, 4, b.wMin, 77), sides}),
      Combination({Size(kWidth, 6, b.wMax, 77), sides}),
      Combination({Size(kHeight, 4, b.hMin, 77), sides}),
      Combination({Size(kHeight, 6, b.hMax, 77), sides}),
      Combination({Size(kWidth, 4, b.hMin, 77), Size(kHeight, 6, b.wMax, 0), sides}),
  };
  EXPECT_EQ(Texts(h.recorder.calls.begin(), h.recorder.calls.begin() + 5), first);
  for (std::size_t i = 5; i < 10; ++i) EXPECT_NE(h.recorder.calls[i].find("S([43] 1 6001"), std::string::npos) << i;
  // Equal elements are not merged.
  EXPECT_EQ(Texts(h.recorder.calls.begin() + 10, h.recorder.calls.end()), first);
}

// Guarded: every size comparison is preceded by "not unspecified"; the message ids follow the
// member: on the guard for a vector, on the comparison for one selection (and on the fifth's
// height guard) and for the members with a fixed selection, which stands before the varying one.
TEST(ConstraintHelper, GuardedFormsAndTheirMessageIds) {
  FirstGenModel model;
  Bounds const b;
  std::string const sides = "S([46] 1 6001 6002 #5)";
  std::string const tray = "S([6] 2 6002 6001 #3)";
  struct Case {
    char const* name;
    void (*call)(Helper&);
    Texts lines;
  } const cases[] = {
      {"vector", [](Helper& h) { h.Features({FeatureId(kHSides)}, true); },
       {Combination({NotUnspecified(kWidth, 77), Size(kWidth, 4, b.wMin, 0), sides}),
        Combination({NotUnspecified(kWidth, 77), Size(kWidth, 6, b.wMax, 0), sides}),
        Combination({NotUnspecified(kHeight, 77), Size(kHeight, 4, b.hMin, 0), sides}),
        Combination({NotUnspecified(kHeight, 77), Size(kHeight, 6, b.hMax, 0), sides}),
        Combination({NotUnspecified(kWidth, 0), NotUnspecified(kHeight, 0), Size(kWidth, 4, b.hMin, 77),
                     Size(kHeight, 6, b.wMax, 0), sides})}},
      {"single", [](Helper& h) { h.Single(true); },
       {Combination({NotUnspecified(kWidth, 0), Size(kWidth, 4, b.wMin, 77), sides}),
        Combination({NotUnspecified(kWidth, 0), Size(kWidth, 6, b.wMax, 77), sides}),
        Combination({NotUnspecified(kHeight, 0), Size(kHeight, 4, b.hMin, 77), sides}),
        Combination({NotUnspecified(kHeight, 0), Size(kHeight, 6, b.hMax, 77), sides}),
        Combination({NotUnspecified(kWidth, 0), NotUnspecified(kHeight, 77), Size(kWidth, 4, b.hMin, 77),
                     Size(kHeight, 6, b.wMax, 0), sides})}},
      {"pair", [](Helper& h) { h.Pair(true); },
       {Combination({NotUnspecified(kWidth, 0), Size(kWidth, 4, b.wMin, 77), tray, sides}),
        Combination({NotUnspecified(kWidth, 0), Size(kWidth, 6, b.wMax, 77), tray, sides}),
        Combination({NotUnspecified(kHeight, 0), Size(kHeight, 4, b.hMin, 77), tray, sides}),
        Combination({NotUnspecified(kHeight, 0), Size(kHeight, 6, b.hMax, 77), tray, sides}),
        Combination({NotUnspecified(kWidth, 0), NotUnspecified(kHeight, 0), Size(kWidth, 4, b.hMin, 77),
                     Size(kHeight, 6, b.wMax, 0), tray, sides})}},
      {"pair, unguarded", [](Helper& h) { h.Pair(false); },
       {Combination({Size(kWidth, 4, b.wMin, 77), tray, sides}), Combination({Size(kWidth, 6, b.wMax, 77), tray, sides}),
        Combination({Size(kHeight, 4, b.hMin, 77), tray, sides}),
        Combination({Size(kHeight, 6, b.hMax, 77), tray, sides}),
        Combination({Size(kWidth, 4, b.hMin, 77), Size(kHeight, 6, b.wMax, 0), tray, sides})}},
  };
  for (Case const& c : cases) {
    Helper h;
    c.call(h);
    EXPECT_EQ(h.recorder.calls, c.lines) << c.name;
  }
  // Selection counts: four of three and one of five; with the fixed selection one more each.
  Helper vector;
  vector.Features({FeatureId(kHSides)}, true);
  Helper pair;
  pair.Pair(true);
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(SelectionCount(vector.recorder.calls[i]), i < 4 ? 3u : 5u);
    EXPECT_EQ(SelectionCount(pair.recorder.calls[i]), i < 4 ? 4u : 6u);
  }
}

// The values member varies the compared value on one feature; the force-selection members add
// exactly what the unguarded invalid-combination members add; an empty vector adds nothing; the
// flag without effect changes nothing.
TEST(ConstraintHelper, ValuesForceSelectionEmptyVectorsAndTheFlagWithoutEffect) {
  FirstGenModel model;
  std::vector<ValueId> const values{ValueId(kHA), ValueId(kHB)};
  Helper byValues;
  byValues.helper.AddConstraintMediaSizeRangeInvalidCombination(
      byValues.recorder, true, true, false, true, 9, Mm(100), Mm(400), Mm(150), Mm(300), ValueFactory(kHC), 77,
      FeatureFactory(kHSides), C::OPERATOR_NOT_EQUAL, values, ValueFactory(kHC), 5, false, false);
  ASSERT_EQ(byValues.recorder.calls.size(), 10u);
  EXPECT_NE(byValues.recorder.calls[0].find("S([46] 2 6001 6003 #5); 0"), std::string::npos);
  EXPECT_NE(byValues.recorder.calls[5].find("S([46] 2 6002 6003 #5); 0"), std::string::npos);
  Helper forced;
  forced.helper.AddConstraintMediaSizeRangeForceSelection(
      forced.recorder, true, true, false, true, 9, Mm(100), Mm(400), Mm(150), Mm(300), ValueFactory(kHC), 77,
      FeatureFactory(kHSides), C::OPERATOR_NOT_EQUAL, values, ValueFactory(kHC), 5, true);
  EXPECT_EQ(forced.recorder.calls, byValues.recorder.calls);
  Helper forcedFeatures;
  forcedFeatures.helper.AddConstraintMediaSizeRangeForceSelection(
      forcedFeatures.recorder, true, true, false, true, 9, Mm(100), Mm(400), Mm(150), Mm(300), ValueFactory(kHC), 77,
      {FeatureId(kHSides)}, C::OPERATOR_EQUAL, ValueFactory(kHA), ValueFactory(kHB), 5, false);
  Helper plain;
  plain.Features({FeatureId(kHSides)}, false, true);
  EXPECT_EQ(forcedFeatures.recorder.calls, plain.recorder.calls);

  Helper empty;
  empty.Features({}, true);
  empty.helper.AddConstraintInvalidCombinationByVector(empty.recorder, false, false, false, false, 0,
                                                       FeatureFactory(kHTray), C::OPERATOR_EQUAL, ValueFactory(kHA),
                                                       ValueFactory(kHB), 0, FeatureFactory(kHSides), C::OPERATOR_EQUAL,
                                                       std::vector<ValueId>(), ValueFactory(kHA), 0, true);
  EXPECT_TRUE(empty.recorder.calls.empty());
}

// The members with a fixed selection and a vector add, per element, what the one-selection
// member adds for that element.
TEST(ConstraintHelper, FixedSelectionVectorsMatchTheSingleMember) {
  FirstGenModel model;
  for (bool guarded : {false, true}) {
    Helper single;
    single.Pair(guarded);
    Helper byFeatures;
    byFeatures.helper.AddConstraintMediaSizeRangeInvalidCombination2(
        byFeatures.recorder, true, true, false, true, 9, Mm(100), Mm(400), Mm(150), Mm(300), ValueFactory(kHC), 77,
        FeatureFactory(kHTray), C::OPERATOR_NOT_EQUAL, ValueFactory(kHB), ValueFactory(kHA), 3, {FeatureId(kHSides)},
        C::OPERATOR_EQUAL, ValueFactory(kHA), ValueFactory(kHB), 5, true, guarded);
    EXPECT_EQ(byFeatures.recorder.calls, single.recorder.calls) << guarded;
    Helper byValues;
    byValues.helper.AddConstraintMediaSizeRangeInvalidCombination2(
        byValues.recorder, true, true, false, true, 9, Mm(100), Mm(400), Mm(150), Mm(300), ValueFactory(kHC), 77,
        FeatureFactory(kHTray), C::OPERATOR_NOT_EQUAL, ValueFactory(kHB), ValueFactory(kHA), 3, FeatureFactory(kHSides),
        C::OPERATOR_EQUAL, {ValueId(kHA), ValueId(kHA)}, ValueFactory(kHB), 5, false, guarded);
    Texts twice = single.recorder.calls;
    twice.insert(twice.end(), single.recorder.calls.begin(), single.recorder.calls.end());
    EXPECT_EQ(byValues.recorder.calls, twice) << guarded;
  }
}

// By vector: one constraint of two selections per element, the fixed one first.
TEST(ConstraintHelper, ByVectorPairsTheFixedSelectionWithEachElement) {
  FirstGenModel model;
  Helper h;
  h.helper.AddConstraintInvalidCombinationByVector(h.recorder, false, false, true, false, 4, FeatureFactory(kHTray),
                                                   C::OPERATOR_EQUAL, ValueFactory(kHA), ValueFactory(kHB), 8,
                                                   {FeatureId(kHSides), FeatureId(kHCopies)}, C::OPERATOR_GREATER,
                                                   ValueFactory(2), ValueFactory(1), 6, true);
  h.helper.AddConstraintInvalidCombinationByVector(h.recorder, false, false, true, false, 4, FeatureFactory(kHTray),
                                                   C::OPERATOR_EQUAL, ValueFactory(kHA), ValueFactory(kHB), 8,
                                                   FeatureFactory(kHSides), C::OPERATOR_NOT_EQUAL, {ValueId(kHC)},
                                                   ValueFactory(kHA), 6, false);
  EXPECT_EQ(h.recorder.calls,
            (Texts{"AddConstraintInvalidCombination: 0; flags 010 info 4; S([6] 1 6001 6002 #8); "
                   "S([46] 6 2 1 #6); 0",
                   "AddConstraintInvalidCombination: 0; flags 010 info 4; S([6] 1 6001 6002 #8); "
                   "S([43] 6 2 1 #6); 0",
                   "AddConstraintInvalidCombination: 0; flags 010 info 4; S([6] 1 6001 6002 #8); "
                   "S([46] 2 6003 6001 #6); 0"}));
}

// The first-generation engine keeps what the builders add (those of its host's applicable
// features); the MkII engine completes every call and keeps nothing.
TEST(ConstraintHelper, TheEnginesAsIntegrators) {
  // The dictionaries of the driver, which know the effective media size's features.
  std::unique_ptr<IConstraintEngineHost> host = std::make_unique<FirstGenTestHost>();
  std::unique_ptr<ConstraintEngine> engine = ConstraintEngine::Create(host, nullptr);
  IConstraintHelper helper;
  helper.AddConstraintMediaSizeRangeInvalidCombination(*engine, false, false, false, false, 0, Mm(100), Mm(400),
                                                       Mm(150), Mm(300), ValueFactory(kHC), 0,
                                                       {FeatureId(kHSides), FeatureId(kHCopies)}, C::OPERATOR_EQUAL,
                                                       ValueFactory(kHA), ValueFactory(kHB), 0, false, true);
  EXPECT_EQ(engine->GetConstraintCount(), 10u);
  ConstraintEngineMkII mkII{SharedPtr<IConstraintEngineMkIIHost>()};
  helper.AddConstraintMediaSizeRangeInvalidCombination2(
      mkII, false, false, false, false, 0, Mm(100), Mm(400), Mm(150), Mm(300), ValueFactory(kHC), 0,
      FeatureFactory(kHTray), C::OPERATOR_EQUAL, ValueFactory(kHA), ValueFactory(kHB), 0, FeatureFactory(kHSides),
      C::OPERATOR_EQUAL, ValueFactory(kHA), ValueFactory(kHB), 0, false, true);
  helper.AddConstraintInvalidCombinationByVector(mkII, false, false, false, false, 0, FeatureFactory(kHTray),
                                                 C::OPERATOR_EQUAL, ValueFactory(kHA), ValueFactory(kHB), 0,
                                                 {FeatureId(kHSides)}, C::OPERATOR_EQUAL, ValueFactory(kHA),
                                                 ValueFactory(kHB), 0, false);
  EXPECT_TRUE(mkII.GetConstraints().empty());
}
