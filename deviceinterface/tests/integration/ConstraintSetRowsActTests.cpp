// Every row of the device constraint sets driven alone by the row harness, each in a data model of
// its own: the common set, the sets it calls, the colour set on a colour and a monochrome device,
// and the Morvane, Olvarin (both row files) and Cavrel sets. The rows the harness cannot drive are
// named, each with the scenario that covers it or, where none does, why.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "../../../datamodel/datamodeldll/manager/tests/ManagerFixture.h"
#include "../../../constraintengine/tests/RecordingConstraintsIntegrator.h"
#include "ColorOptionsConstraints.h"
#include "DeviceModel.h"
#include "DeviceRowGuards.h"
#include "RowActingHarness.h"

namespace {

using ::testing::IsEmpty;

/// Rows named by the scenario that covers them ("Suite.Test ...") or why none does ("none: ...").
struct Named {
  // A text that starts with "none:" names no test. Otherwise the test's name comes first and a
  // note may follow in parentheses, as in "(an envelope size)". Renaming a covering test means
  // changing its text here too, because these texts are checked against the program's scenarios.
  char const* scenario;
  // Row names as the recorded definitions carry them, set prefix, "#" and row, such as
  // "Common#22". They are compared as text, so case and prefix must match exactly.
  std::vector<char const*> origins;
};

// Turns the groups inside out, from one reason with many rows to one entry per row. The key is the
// row, so two groups may share the same text without clashing. A row listed twice leaves a single
// entry, and the later group's text wins.
std::map<std::string, std::string> ByOrigin(std::vector<Named> const& groups) {
  std::map<std::string, std::string> named;
  for (Named const& group : groups)
    for (char const* origin : group.origins) named[origin] = group.scenario;
  return named;
}

/// Drives the rows and checks that every row acted or is named, with a scenario of this program.
void ExpectEveryRowActsOrIsNamed(rowacting::Definitions const& rows, std::vector<Named> const& groups,
                                 rowacting::DeviceOffer const& device = {}) {
  // Stops an unknown or empty set from passing for nothing: with no rows and no names the count
  // below would hold as 0 + 0 == 0. The assertion leaves this helper only, so a caller that loops
  // goes on with its next device.
  ASSERT_FALSE(rows.empty());
  std::map<std::string, std::string> const named = ByOrigin(groups);
  rowacting::Report const report = rowacting::Drive(rows, device);
  // Matching against an empty container, rather than testing a flag, makes a failure print the
  // rows that neither acted nor are named.
  EXPECT_THAT(rowacting::Unaccounted(report, named), IsEmpty());
  EXPECT_THAT(rowacting::UnknownScenarios(named), IsEmpty());
  // Holds the list of names to exactly the rows that do not act. With 10 rows, 8 acting and 2
  // named, the sum is 10. If one of the named rows starts to act, it becomes 9 + 2 = 11 and the
  // test fails until the name is removed. A name that belongs to no row raises the sum in the same
  // way.
  EXPECT_EQ(report.acted.size() + named.size(), rows.size());
}

// The groups here all give a reason and none points to a scenario, so this list claims no coverage
// elsewhere for the rows it names.
TEST(CommonConstraintRowsAct, EveryRowActsOrIsNamed) {
  ExpectEveryRowActsOrIsNamed(rowacting::EveryRowOf({"Common"}), {
      {"none: unspecified of a collection, an integer or a text, which the harness cannot offer as a value",
       {"Common#22", "Common#41", "Common#109", "Common#110", "Common#111", "Common#112", "Common#157"}},
      {"none: a condition option on unspecified values",
       {"Common#85", "Common#86", "Common#88", "Common#89"}},
      {"none: a feature in listed contexts",
       {"Common#101", "Common#102"}},
      {"none: the target is a trigger feature",
       {"Common#117"}},
  });
}

TEST(CommonCalledConstraintsAct, EveryRowActsOrIsNamed) {
  // The four sets come back as one list, so the count is taken over their sum. The prefix keeps
  // equal numbers apart: CommonZVTK#5 and XpsDriver#5 are two rows and need two names.
  rowacting::Definitions const rows = rowacting::EveryRowOf({"CollationSync", "CommonZVTK", "XpsDriver", "EnvelopeSizeType"});
  ExpectEveryRowActsOrIsNamed(rows, {
      {"none: unspecified of a collection, an integer or a text, which the harness cannot offer as a value",
       {"CommonZVTK#1", "CommonZVTK#2", "CommonZVTK#4", "CommonZVTK#5", "CommonZVTK#6", "CommonZVTK#7",
        "CommonZVTK#10", "CommonZVTK#15", "CommonZVTK#16", "CommonZVTK#21", "CommonZVTK#26", "CommonZVTK#28",
        "CommonZVTK#29", "CommonZVTK#30", "CommonZVTK#31", "XpsDriver#5", "XpsDriver#8", "XpsDriver#9",
        "XpsDriver#13", "XpsDriver#45", "XpsDriver#46", "XpsDriver#47", "XpsDriver#48", "XpsDriver#49", "XpsDriver#50"}},
      {"CommonCalledConstraintsAct.TheSecureJobsPasswordRowsFollowTheJobTypeAndContext (its trigger by job type)",
       {"CommonZVTK#11", "CommonZVTK#27"}},
      {"CommonCalledConstraintsAct.TheGraphicsColourFollowsTheTextWhileTheDriverLanguageHasAValue",
       {"CommonZVTK#32", "CommonZVTK#33", "CommonZVTK#34", "CommonZVTK#35", "CommonZVTK#36"}},
      {"none: a size condition, which needs the media handler",
       {"CommonZVTK#37", "CommonZVTK#38"}},
      {"CommonCalledConstraintsAct.EachEnvelopeRowHoldsForTheEnvelopeSizeOnly",
       {"EnvelopeSizeType#B1", "EnvelopeSizeType#B2", "EnvelopeSizeType#B3", "EnvelopeSizeType#B4",
        "EnvelopeSizeType#B5", "EnvelopeSizeType#U1"}},
      {"none: media-color is a member of the media collection, with no job-level value",
       {"XpsDriver#3"}},
  });
}

/// The colour set as the device interface builds it for a PostScript device of the colour-option
/// families that is (or is not) a colour device, every block included.
rowacting::Definitions ColourRowsOf(bool colour) {
  // The guards below need a manager and its capabilities integrator. This one is filled from an
  // empty list of sources, so what sets the device apart comes from the facts and not from a data
  // model.
  ManagerFixture listing;
  std::vector<DataSource*> none;
  listing.manager->PopulateFromSourceData(none, false);
  // The facts are complete before the guards receive their address, and they live in the same
  // scope, so they are there for as long as the rows are being added.
  DeviceRowFacts facts;
  facts.pdlBits = 0x200;
  facts.productUniqueId = CXString(u"QKBD");
  facts.colour = colour;
  facts.supported[286] = true;  // tlmd-print-jotf: the last block comes
  recording_integrator::RecordingConstraintsIntegrator recorded;
  // No printer stands behind these guards: the handle is null, and the facts take the place of
  // what a printer would tell.
  DeviceRowGuards device(nullptr, 0, listing.manager.get(), &listing.manager->GetCapabilitiesIntegrator(), recorded,
                         &facts);
  // Writes the rows into the recorder instead of a live constraint set. The callback gives 8430
  // for both kinds of device, so the colour flag in the facts is the one input that differs
  // between the two calls.
  colouroptions::AddColourOptionRows(recorded, device, [] { return 8430; });
  // Copies the rows out, since the recorder and the manager end with this function.
  return recorded.definitions;
}

TEST(ColourOptionRowsAct, EveryRowActsOrIsNamedOnAColourAndAMonochromeDevice) {
  // One list serves both devices. Each row named here must therefore be built, and fail to act, on
  // the colour and on the monochrome device alike. A row that only one of them has would push the
  // count too high on the other.
  std::vector<Named> const named = {
      {"none: a relation to another feature, whose two features share no value the harness can offer",
       {"Colour#A19", "Colour#A21", "Colour#A23", "Colour#A25"}},
      {"none: unspecified of a collection, an integer or a text, which the harness cannot offer as a value",
       {"Colour#A28", "Colour#C2", "Colour#C3", "Colour#C4", "Colour#C5", "Colour#C6", "Colour#C7", "Colour#C15"}},
      {"ColourOptionRowsAct.ACustomAdjustmentsThreePartTriggerHoldsOnlyWithEveryPartTrue",
       {"Colour#A29", "Colour#A30", "Colour#A31", "Colour#A32", "Colour#A33", "Colour#A34", "Colour#A35",
        "Colour#A36"}},
      {"none: the control state of a member of a list of collections is kept per item",
       {"Colour#A37", "Colour#A38", "Colour#A39", "Colour#A40", "Colour#A41", "Colour#A42",
        "Colour#A43", "Colour#A44", "Colour#B1", "Colour#B2", "Colour#B3", "Colour#B4", "Colour#B5", "Colour#B6",
        "Colour#B7", "Colour#B8", "Colour#B9", "Colour#B10", "Colour#B11", "Colour#B12", "Colour#B13", "Colour#B14",
        "Colour#B15", "Colour#B16", "Colour#B17", "Colour#B18", "Colour#B19", "Colour#B20", "Colour#B21",
        "Colour#B22", "Colour#B23", "Colour#B24", "Colour#B25", "Colour#B26", "Colour#B27", "Colour#B28",
        "Colour#B29", "Colour#B30", "Colour#B31", "Colour#B32", "Colour#C16", "Colour#C17", "Colour#C18", "Colour#C19"}},
  };
  // The trace tells which of the two devices failed, as the row names are the same for both.
  for (bool colour : {true, false}) {
    SCOPED_TRACE(colour ? "colour" : "monochrome");
    devicemodel::DeviceCapabilities capabilities;
    // The same flag goes into the data model here and into the row facts through ColourRowsOf.
    // Were they to differ, rows built for a colour device would be driven in a model declared
    // monochrome.
    capabilities.colorDevice = colour;
    // Captures the capabilities by value, so the offer carries its own copy into the harness and
    // does not lean on the loop's variable.
    auto const device = [capabilities](SourceDataIntegratorInterfaces& integrator) {
      devicemodel::DeclareCapabilities(integrator, capabilities);
    };
    // Passes a device offer, where the other sets are driven with the empty default.
    ExpectEveryRowActsOrIsNamed(ColourRowsOf(colour), named, device);
  }
}

TEST(MorvaneConstraintRowsAct, EveryRowActsOrIsNamed) {
  // The one set "morvane" brings rows under the prefixes Morvane, MorvaneOutput and
  // MorvaneHalftone, and each prefix numbers its own rows: Morvane#1 and MorvaneOutput#1 are
  // different rows.
  ExpectEveryRowActsOrIsNamed(rowacting::EveryRowOf({"morvane"}), {
      {"none: unspecified of a collection, an integer or a text, which the harness cannot offer as a value",
       {"Morvane#1", "Morvane#16", "Morvane#17", "Morvane#19", "Morvane#21", "Morvane#22", "Morvane#26", "Morvane#27",
        "Morvane#30", "Morvane#31", "Morvane#32", "Morvane#55", "Morvane#56", "Morvane#57", "Morvane#58",
        "Morvane#59", "Morvane#60", "Morvane#65", "Morvane#70", "Morvane#71", "Morvane#89", "Morvane#91",
        "Morvane#101", "Morvane#104", "Morvane#106", "Morvane#107"}},
      {"none: a raw value the dictionary lacks",
       {"Morvane#6", "MorvaneOutput#1"}},
      {"none: a relation to another feature, whose two features share no value the harness can offer",
       {"Morvane#9", "Morvane#10", "Morvane#11", "Morvane#12", "Morvane#13"}},
      {"MorvaneConstraintRowsAct.TheQaaSizeRangesTakeTheSizesTheirBoundsAllow",
       {"Morvane#66", "Morvane#68"}},
      {"none: a condition option on unspecified values",
       {"Morvane#67", "Morvane#100", "MorvaneOutput#6"}},
      {"none: a size condition, which needs the media handler",
       {"Morvane#69", "Morvane#111", "MorvaneOutput#A1", "MorvaneOutput#A2", "MorvaneOutput#A3", "MorvaneOutput#A4"}},
      {"none: the control state of a member of a list of collections is kept per item",
       {"Morvane#97"}},
      {"MorvaneConstraintRowsAct.TheOneSidedRowsHoldForSpecifiedSizesOutsideTheirRanges",
       {"Morvane#98", "Morvane#99"}},
      {"none: the halftone against a resolution value never restricts (kept as the family has it)",
       {"MorvaneHalftone#10a"}},
  });
}

TEST(OlvarinConstraintsAct, EveryRowActsOrIsNamed) {
  // These rows are spelt with a lower-case prefix, unlike Morvane's. A wrong spelling fails twice:
  // the real row stays unaccounted for, and the misspelt one adds to the count.
  ExpectEveryRowActsOrIsNamed(rowacting::EveryRowOf({"olvarin"}), {
      {"none: unspecified of a collection, an integer or a text, which the harness cannot offer as a value",
       {"olvarin#11", "olvarin#60", "olvarin#61", "olvarin#63", "olvarin#64", "olvarin#78", "olvarin#79",
        "olvarin#87", "olvarin#89"}},
      {"none: a relation to another feature, whose two features share no value the harness can offer",
       {"olvarin#18", "olvarin#19", "olvarin#42"}},
      {"none: a size condition, which needs the media handler",
       {"olvarin#70", "olvarin#72", "olvarin#B10", "olvarin#D8", "olvarin#D9", "olvarin#D10", "olvarin#D11",
        "olvarin#F4", "olvarin#F6", "olvarin#G7", "olvarin#G9", "olvarin#X6", "olvarin#X7", "olvarin#X8",
        "olvarin#X9", "olvarin#X10"}},
      {"none: input-tray is a member of the media collection, with no job-level value",
       {"olvarin#B9"}},
      {"OlvarinTrayRanges.SizesOnTheBoundsFitAndSizesJustOutsideDoNot",
       {"olvarin#D7", "olvarin#F5", "olvarin#G6", "olvarin#G8", "olvarin#T5", "olvarin#Y8", "olvarin#Y9",
        "olvarin#Y10"}},
  });
}

TEST(OlvarinOptionsFinishingAct, EveryRowActsOrIsNamed) {
  // The set is asked for as "olvarin-2", but its rows carry the prefix "olvarin2" without the
  // hyphen. All rows named here point to a scenario, so the set has no row that is excused without
  // a test.
  ExpectEveryRowActsOrIsNamed(rowacting::EveryRowOf({"olvarin-2"}), {
      {"OlvarinTrayRanges.TheFinishingRangesTakeTheSizesOnTheirBoundsAndRefuseThoseJustOutside",
       {"olvarin2#F48", "olvarin2#F49", "olvarin2#F52", "olvarin2#F53", "olvarin2#F54", "olvarin2#F56",
        "olvarin2#F57", "olvarin2#F58"}},
      {"OlvarinOptionsFinishingAct.ABookletRefusesTheSizesItsRowsName (an envelope size)",
       {"olvarin2#F65"}},
      {"OlvarinOptionsFinishingAct.SizesOutsideTheTwoSidedRangeOrEnvelopesMakeTheJobOneSided (an envelope size)",
       {"olvarin2#F66"}},
  });
}

TEST(CavrelConstraintRows, EveryRowActsOrIsNamed) {
  // Two sets in one run, told apart by the prefixes cavrel and cavrelModels. The size-condition
  // reason appears twice, once for each prefix, which is harmless because the names are collected
  // by row.
  ExpectEveryRowActsOrIsNamed(rowacting::EveryRowOf({"cavrel", "cavrel-models"}), {
      {"none: a size condition, which needs the media handler",
       {"cavrel#B7", "cavrel#C25", "cavrel#C26", "cavrel#C43", "cavrel#C44", "cavrel#C49", "cavrel#C50", "cavrel#E3",
        "cavrel#G2", "cavrel#G3", "cavrel#G5", "cavrel#G8"}},
      {"none: its target lies in a cover, which the model leaves unspecified until a cover is chosen",
       {"cavrel#C59"}},
      {"CavrelConstraintRows.TheLustrinTrayRowsSpareTheEnvelopes",
       {"cavrel#F3", "cavrel#F4"}},
      {"none: a raw value the dictionary lacks",
       {"cavrelModels#A6", "cavrelModels#G6"}},
      {"CavrelModelRows.QkadRefusesEnvelopesInsideItsPrintRateRangeOnly",
       {"cavrelModels#C1"}},
      // The single models' sets.
      {"CavrelModelRows.QkabKeepsSizesOutsideItsRangesOffTheStackerAndTheBookletMaker",
       {"cavrelModels#D5", "cavrelModels#D6"}},
      {"none: a size condition, which needs the media handler",
       {"cavrelModels#J15", "cavrelModels#J17", "cavrelModels#J20",
        "cavrelModels#N3", "cavrelModels#W3", "cavrelModels#W13", "cavrelModels#X4", "cavrelModels#X18"}},
      {"none: a condition option on unspecified values in special pages",
       {"cavrelModels#I7", "cavrelModels#I8", "cavrelModels#I9", "cavrelModels#P6", "cavrelModels#P7",
        "cavrelModels#P8"}},
      {"none: its target is a feature in listed contexts, the covers and inserts",
       {"cavrelModels#I10", "cavrelModels#P9"}},
  });
}

}  // namespace
