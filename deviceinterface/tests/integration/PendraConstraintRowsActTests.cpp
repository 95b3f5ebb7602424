// Every row of the Pendra set driven alone by the row harness, each in a data model of its own;
// the rows the harness cannot drive are named, each with the scenario that covers it or, where
// none does, why.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <map>
#include <string>
#include <vector>

#include "RowActingHarness.h"

namespace {

using ::testing::IsEmpty;

/// Rows named by the scenario that covers them ("Suite.Test ...") or why none does ("none: ...").
struct Named {
  char const* scenario;
  std::vector<char const*> origins;
};

TEST(PendraConstraintsAct, EveryRowActsOrIsNamed) {
  std::vector<Named> const groups = {
      {"none: unspecified of a collection, an integer or a text, which the harness cannot offer as a value",
       {"pendra#3", "pendra#6", "pendra#92"}},
      {"PendraConstraintsAct.TheJobNameRowsHoldForEveryJobTypeButAProofPrint (its trigger by job type)",
       {"pendra#91"}},
      {"PendraConstraintsAct.TheSmallCustomSizeRowTakesOnlyCustomSizesInItsRange", {"pendra#82"}},
      {"none: a size condition on the covers' effective media, which needs the media handler", {"pendra#83"}},
      {"PendraConstraintsAct.TheJobTicketRowsFollowTheKindOfTheSize (their triggers by size)",
       {"pendra#J1", "pendra#J2"}},
      // The colour PIN is a code-driven feature: the engine leaves these rows' targets as they are.
      {"PendraConstraintsAct.TheColourPinRowsHoldWithoutPermission (their triggers)", {"pendra#C7", "pendra#C8"}},
  };
  std::map<std::string, std::string> named;
  for (Named const& group : groups)
    for (char const* origin : group.origins) named[origin] = group.scenario;
  rowacting::Definitions const rows = rowacting::EveryRowOf({"pendra"});
  ASSERT_EQ(rows.size(), 105u);
  rowacting::Report const report = rowacting::Drive(rows);
  EXPECT_THAT(rowacting::Unaccounted(report, named), IsEmpty());
  EXPECT_THAT(rowacting::UnknownScenarios(named), IsEmpty());
  EXPECT_EQ(report.acted.size() + named.size(), rows.size());
}

}  // namespace
