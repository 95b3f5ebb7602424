// The per-row acting harness over the rows every device shares: the collation rows and the
// Quellis colour-mode rows act one by one in models of their own, the rows it cannot drive are
// named with why, and a row whose target the model cannot reach is reported, not passed.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <map>
#include <string>

#include "RowActingHarness.h"
#include "tlmwin/unicode.h"

namespace {

using ::testing::IsEmpty;

// Every collation row acts (the sync rows and the preferences back), and the colour-mode rows
// over a set of contexts act in its first context; the darkness rows' integer target is named.
TEST(RowActingHarness, TheSharedRowsActOneByOne) {
  rowacting::Report const report = rowacting::Drive(rowacting::EveryRowOf({"CollationSync", "Quellis"}));
  std::set<std::string> const acting = {"CollationSync#1", "CollationSync#2", "CollationSync#3", "CollationSync#4",
                                        "CollationSync#5", "CollationSync#6", "Quellis#1",       "Quellis#2",
                                        "Quellis#3"};
  EXPECT_EQ(report.acted, acting);
  std::map<std::string, std::string> const named = {
      // The engine keeps an integer feature's value: the scenario shows the triggers by language.
      {"Quellis#4", "SharedConstraintRowsAct.OnAQuellisDeviceTheDarknessRowsHoldByDriverLanguage"},
      {"Quellis#5", "SharedConstraintRowsAct.OnAQuellisDeviceTheDarknessRowsHoldByDriverLanguage"},
  };
  EXPECT_THAT(rowacting::Unaccounted(report, named), IsEmpty());
  EXPECT_THAT(rowacting::UnknownScenarios(named), IsEmpty());
  for (auto const& [origin, why] : report.notDriven) EXPECT_NE(why.find("unspecified"), std::string::npos) << origin;
}

// What the harness answers is the model's own doing: a row whose target lies in a cover the
// model leaves unspecified is driven and reported as not acting; naming it accounts for it, and
// naming a row that acts or one that was never given is itself reported.
TEST(RowActingHarness, ARowWhoseTargetDoesNotFollowIsReported) {
  rowacting::Definitions rows = rowacting::EveryRowOf({"cavrel"});
  rowacting::Definitions one;
  for (auto const& row : rows)
    if (tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(row->GetDebugOriginLocationString())) == "cavrel#C59")
      one.push_back(row);
  ASSERT_EQ(one.size(), 1u);
  rowacting::Report const report = rowacting::Drive(one);
  ASSERT_EQ(report.failed.count("cavrel#C59"), 1u);
  EXPECT_NE(report.failed.at("cavrel#C59").find("the target does not hold"), std::string::npos);
  EXPECT_THAT(rowacting::Unaccounted(report, {{"cavrel#C59", "none: the cover is left unspecified"}}), IsEmpty());
  EXPECT_EQ(rowacting::Unaccounted(report, {}).size(), 1u);
  EXPECT_EQ(rowacting::Unaccounted(report, {{"cavrel#C59", "x: y"}, {"cavrel#C999", "x: y"}}),
            std::vector<std::string>{"cavrel#C999: named, but no such row was given"});
  EXPECT_EQ(rowacting::UnknownScenarios({{"a", "NoSuchSuite.NoSuchTest"}, {"b", "RowActingHarness.TheSharedRowsActOneByOne"}}),
            std::set<std::string>{"NoSuchSuite.NoSuchTest"});
}

}  // namespace
