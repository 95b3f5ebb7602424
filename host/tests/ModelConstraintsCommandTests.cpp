// tlmhost model constraints on a printer of a sample model: every row of the row files listed as an
// independent reader renders them, the rows each device fact chooses, every label of a set reached
// over a table of devices, the facts the guards ask, and what the command refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "../../utilities/utilitiesdll/tests/OutsideTool.h"
#include "TempRoot.h"
#include "KeptDevmode.h"
#include "TlmhostRun.h"

namespace {

namespace fs = std::filesystem;
using tlm::testing::TlmhostRun;

constexpr char kPrinter[] = "Talmo Model 31";

std::vector<std::string> Split(std::string const& text) { return tlm::testing::Lines(text); }

/// The independent reader of the row files (host/tests/ConstraintRowsReader.py), its lines.
std::vector<std::string> Reader(std::vector<std::string> args) {
  args.insert(args.begin(), {"python3", TLM_SOURCE_DIR "/host/tests/ConstraintRowsReader.py", TLM_SOURCE_DIR});
  auto out = tlm::testing::RunTool(args);
  EXPECT_TRUE(out) << "the reader failed";
  return Split(out ? *out : "");
}

class ModelConstraintsCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(fs::path(TLM_DRIVER_PACKAGE_DIR) / "tlmmodels.tsv"))
      GTEST_SKIP() << "the driver package is not built";
    ASSERT_EQ(Tlmhost({"install"}).exitCode, 0);
    ASSERT_EQ(Tlmhost({"printer", "add", kPrinter, "--model", kPrinter}).exitCode, 0);
  }
  TlmhostRun Tlmhost(std::vector<std::string> args) { return tlm::testing::RunTlmhost(m_root.Path(), std::move(args)); }
  /// The command's lines for the printer with `options`; it must succeed.
  std::vector<std::string> Constraints(std::vector<std::string> options) {
    std::vector<std::string> args = {"model", "constraints", kPrinter};
    args.insert(args.end(), options.begin(), options.end());
    TlmhostRun const run = Tlmhost(args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return Split(run.out);
  }
  /// The "set#label" of each listed row.
  static std::vector<std::string> Origins(std::vector<std::string> const& lines) {
    std::vector<std::string> origins;
    for (std::string const& line : lines)
      if (line.rfind("query\t", 0) != 0) origins.push_back(line.substr(0, line.find('\t')));
    return origins;
  }
  tlm::testing::TempRoot m_root;
};

TEST_F(ModelConstraintsCommand, AllRowsAreTheRowFilesAsAnIndependentReaderRendersThem) {
  // The row files alone: the DEVMODE the installation stored brings the base driver's features,
  // whose feature manager adds a row of its own that no row file holds.
  ASSERT_TRUE(tlm::testing::ForgetThePrintersDevmode(kPrinter));
  std::vector<std::string> const all = Reader({});
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(Constraints({"--all-rows"}), all);
  // The guards are set aside: a device with no facts in common lists the same.
  EXPECT_EQ(Constraints({"--all-rows", "--device", "id=QKBD", "--device", "pdl=none"}), all);
  for (char const* set : {"CollationSync", "Quellis", "Common", "CommonZVTK", "XpsDriver", "EnvelopeSizeType", "Colour",
                          "lanfax", "lanfaxCavrel", "lanfaxSorvik", "lanfaxPendra", "lanfaxOlvarin", "cavrel",
                          "cavrelModels", "sorvik", "sorvikB", "olvarin", "olvarin2",
                          "pendra"})
    EXPECT_EQ(Constraints({"--all-rows", "--set", set}), Reader({"--set", set}))
      << set;
  // The common set numbers its rows 1-164 without gaps.
  std::vector<std::string> expected;
  for (int label = 1; label <= 164; ++label) expected.push_back("Common#" + std::to_string(label));
  EXPECT_EQ(Origins(Constraints({"--all-rows", "--set", "Common"})), expected);
}

// The Sorvik set's groups, each numbered from 1 without gaps, with as many rows as its member has:
// the family's own, advanced, colour, resolution and installable rows, then the models' areas.
TEST_F(ModelConstraintsCommand, TheSorvikSetHoldsEveryMembersRowsInItsGroups) {
  struct Group {
    char const* prefix;
    int count;
  };
  std::vector<std::string> expected;
  for (Group const group : {Group{"", 15}, Group{"A", 11}, Group{"C", 3}, Group{"R", 8}, Group{"I", 4}, Group{"F", 12},
                            Group{"T", 7}, Group{"O", 6}, Group{"G", 7}, Group{"N", 3}, Group{"Q", 8}, Group{"Z", 25}})
    for (int label = 1; label <= group.count; ++label)
      expected.push_back("sorvik#" + std::string(group.prefix) + std::to_string(label));
  EXPECT_EQ(Origins(Constraints({"--all-rows", "--set", "sorvik"})), expected);
  // The QKAT and QKAU models' set: trays, finishing, installable options, output destinations.
  expected.clear();
  for (Group const group : {Group{"T", 10}, Group{"F", 46}, Group{"I", 2}, Group{"O", 18}, Group{"U", 7},
                            Group{"G", 21}, Group{"N", 10}, Group{"P", 18}})
    for (int label = 1; label <= group.count; ++label)
      expected.push_back("sorvikB#" + std::string(group.prefix) + std::to_string(label));
  EXPECT_EQ(Origins(Constraints({"--all-rows", "--set", "sorvikB"})), expected);
}

// The sample printer (a Sorvik QKAV with a PCL XL driver) gets the family's set through its device
// interface: from the family's first row to the end, its rows with the colour-option set and the
// envelope row between them; as a QKAT with a PostScript driver it gets that model's rows in
// their places.
TEST_F(ModelConstraintsCommand, TheSamplePrinterGetsTheSorvikSetInTheFamilysOrder) {
  struct Range {
    char const* set;
    char const* group;
    int first, last;
  };
  auto sequence = [](std::vector<Range> const& ranges) {
    std::vector<std::string> origins;
    for (Range const& r : ranges) {
      if (r.first == 0) origins.push_back(r.set);  // a called set, as one entry
      for (int label = r.first; r.first != 0 && label <= r.last; ++label)
        origins.push_back(std::string(r.set) + "#" + r.group + std::to_string(label));
    }
    return origins;
  };
  std::vector<Range> const opening = {{"sorvik", "", 1, 5}, {"sorvik", "A", 1, 8}, {"Colour", "", 0, 0},
                                      {"sorvik", "C", 1, 3}, {"sorvik", "", 6, 6}};
  auto with = [&opening](std::vector<Range> rest) {
    std::vector<Range> all = opening;
    all.insert(all.end(), rest.begin(), rest.end());
    return all;
  };
  struct Case {
    std::vector<std::string> device;
    std::vector<Range> ranges;
  } const cases[] = {
      {{},
       with({{"sorvik", "", 7, 10}, {"EnvelopeSizeType#U1", "", 0, 0}, {"sorvik", "I", 1, 4}, {"sorvik", "R", 2, 2},
             {"sorvik", "R", 5, 7}, {"sorvik", "T", 1, 7}, {"sorvik", "O", 1, 6}, {"sorvik", "F", 1, 12},
             {"sorvik", "", 12, 15}})},
      {{"--device", "id=QKAT", "--device", "pdl=ps"},
       with({{"sorvik", "", 8, 10}, {"EnvelopeSizeType#U1", "", 0, 0}, {"sorvikB", "I", 1, 2}, {"sorvik", "I", 1, 4},
             {"sorvik", "R", 3, 3}, {"sorvik", "R", 5, 7}, {"sorvikB", "T", 1, 10}, {"sorvikB", "O", 1, 18},
             {"sorvikB", "F", 1, 46}, {"sorvik", "", 12, 15}})},
  };
  for (Case const& c : cases) {
    std::vector<std::string> origins = Origins(Constraints(c.device));
    auto const first = std::find(origins.begin(), origins.end(), "sorvik#1");
    ASSERT_NE(first, origins.end());
    origins.erase(origins.begin(), first);
    // The colour-option set has tests of its own: here it is one entry where it is called.
    std::vector<std::string> collapsed;
    for (std::string const& origin : origins) {
      std::string const entry = origin.rfind("Colour#", 0) == 0 ? "Colour" : origin;
      if (collapsed.empty() || entry != "Colour" || collapsed.back() != "Colour") collapsed.push_back(entry);
    }
    EXPECT_EQ(collapsed, sequence(c.ranges)) << (c.device.empty() ? "the sample" : c.device[1]);
  }
}

// The productivity pack's "not installed" is the pack's own value, not the inserter unit's (8300)
// that carries the same name.
TEST_F(ModelConstraintsCommand, TheQkatPackRowTakesThePacksOwnNotInstalled) {
  std::vector<std::string> const lines = Constraints({"--all-rows", "--set", "sorvikB"});
  auto const row = std::find_if(lines.begin(), lines.end(),
                                [](std::string const& line) { return line.rfind("sorvikB#I2\t", 0) == 0; });
  ASSERT_NE(row, lines.end());
  std::string const target = row->substr(row->find('\t', row->find('\t') + 1) + 1);
  EXPECT_NE(target.find("8680"), std::string::npos) << target;
  EXPECT_EQ(target.find("8300"), std::string::npos) << target;
}

// The Morvane family's three sets, every row as the reader renders it: 1-111 without gaps, the
// halftone set's 22 and 10a, the output set's 25 and the four that no device gets.
TEST_F(ModelConstraintsCommand, TheMorvaneSetsListEveryRowAsTheReaderRendersIt) {
  auto labels = [](char const* set, int count, std::vector<std::string> extra) {
    std::vector<std::string> all;
    for (int label = 1; label <= count; ++label) all.push_back(std::string(set) + "#" + std::to_string(label));
    for (std::string const& label : extra) all.push_back(std::string(set) + "#" + label);
    return all;
  };
  std::vector<std::string> halftone = labels("MorvaneHalftone", 22, {});
  halftone.insert(halftone.begin() + 10, "MorvaneHalftone#10a");
  struct Set {
    char const* name;
    std::vector<std::string> origins;
  } const sets[] = {{"Morvane", labels("Morvane", 111, {})},
                    {"MorvaneHalftone", halftone},
                    {"MorvaneOutput", labels("MorvaneOutput", 25, {"A1", "A2", "A3", "A4"})}};
  for (Set const& set : sets) {
    std::vector<std::string> const listed = Constraints({"--all-rows", "--set", set.name});
    EXPECT_EQ(listed, Reader({"--set", set.name})) << set.name;
    EXPECT_EQ(Origins(listed), set.origins) << set.name;
  }
  // A Morvane device gets the family's rows through its integration: QKBI's row 38, its five
  // output rows 20-24, never A1-A4.
  std::vector<std::string> const qkbi =
      Origins(Constraints({"--device", "family=8432", "--device", "id=QKBI", "--set", "MorvaneOutput"}));
  EXPECT_EQ(qkbi, (std::vector<std::string>{"MorvaneOutput#1", "MorvaneOutput#2", "MorvaneOutput#3", "MorvaneOutput#5",
                                            "MorvaneOutput#20", "MorvaneOutput#21", "MorvaneOutput#22",
                                            "MorvaneOutput#23", "MorvaneOutput#24"}));
  std::vector<std::string> const morvane =
      Origins(Constraints({"--device", "family=8432", "--device", "id=QKBI", "--set", "Morvane"}));
  ASSERT_GT(morvane.size(), 38u);
  EXPECT_EQ(morvane[37], "Morvane#38");
}

TEST_F(ModelConstraintsCommand, TheDeviceFactsChooseTheRowsHandedOver) {
  std::vector<std::string> collation = {"CollationSync#1", "CollationSync#2", "CollationSync#3",
                                        "CollationSync#4", "CollationSync#5", "CollationSync#6"};
  // The sample model's product information enables the PJL comment job ticket: its rules follow.
  for (int row = 1; row <= 38; ++row) collation.push_back("CommonZVTK#" + std::to_string(row));
  auto xps = [&](std::vector<std::pair<int, int>> const& ranges) {
    std::vector<std::string> origins = collation;
    for (auto const& [first, last] : ranges)
      for (int row = first; row <= last; ++row) origins.push_back("XpsDriver#" + std::to_string(row));
    return origins;
  };
  auto pendraColour = [](std::vector<std::string> origins) {
    for (auto const& [block, first, last] :
         std::vector<std::tuple<char, int, int>>{{'A', 1, 13}, {'A', 18, 44}, {'B', 1, 32}, {'C', 1, 19}})
      for (int row = first; row <= last; ++row) origins.push_back("Colour#" + std::string(1, block) + std::to_string(row));
    return origins;
  };
  auto cavrelColour = [](std::vector<std::string> origins) {
    for (auto const& [block, first, last] :
         std::vector<std::tuple<char, int, int>>{{'A', 1, 7}, {'A', 18, 44}, {'B', 1, 32}, {'C', 1, 19}})
      for (int row = first; row <= last; ++row) origins.push_back("Colour#" + std::string(1, block) + std::to_string(row));
    origins.push_back("EnvelopeSizeType#B5");
    return origins;
  };
  std::vector<std::string> withQuellis = collation;
  for (char const* row : {"Quellis#1", "Quellis#2", "Quellis#3", "Quellis#4", "Quellis#5"}) withQuellis.push_back(row);
  struct Case {
    std::vector<std::string> facts;
    std::vector<std::string> origins;
  };
  Case const cases[] = {
      // The sample model's own facts: a family of its own, so no Quellis step.
      {{}, collation},
      // The Quellis step comes last for a device whose id is QLIS, whatever its family, and only then.
      {{"--device", "id=QLIS", "--device", "family=5001"}, withQuellis},
      {{"--device", "id=QLIS", "--device", "family=8432"}, withQuellis},
      {{"--device", "id=QLIS", "--device", "family=5001", "--device", "pdl=pcl5"}, withQuellis},
      {{"--device", "id=QLIS", "--device", "family=8434"}, withQuellis},
      {{"--device", "id=QKBD", "--device", "family=5001"}, collation},
      {{"--device", "id=qlis", "--device", "family=5001"}, collation},
      // An XPS driver gets the XPS driver's rules by family and id: the sample model is a Sorvik
      // model of the long path.
      {{"--device", "pdl=xps"}, xps({{3, 52}})},
      {{"--device", "pdl=xps", "--device", "id=QKBD"}, xps({{36, 52}})},
      {{"--device", "pdl=xps", "--device", "family=8432"}, collation},
      {{"--device", "pdl=xps", "--device", "family=8433"}, xps({{1, 1}, {3, 22}, {25, 52}})},
      // A Cavrel device: the colour-option set without slider rows and the envelope rule of
      // another id follow; the family's own rows have a test of their own.
      {{"--device", "pdl=xps", "--device", "family=8431"}, cavrelColour(xps({{2, 22}, {25, 52}}))},
      // A Pendra device gets the colour-option set after the common one: on an XPS driver no
      // PostScript slider rows, and without the job ticket's print switch no last block.
      {{"--device", "pdl=xps", "--device", "family=8430"}, pendraColour(xps({{3, 22}, {25, 52}}))},
  };
  // The common set's own rows come between the collation rows and the Quellis step, the Cavrel
  // family's among the sets it calls; they have tests of their own, and so have the Morvane
  // family's sets with the envelope rule they call.
  auto withoutCommon = [](std::vector<std::string> origins) {
    std::erase_if(origins, [](std::string const& origin) {
      return origin.rfind("Common#", 0) == 0 || origin.rfind("cavrel", 0) == 0 || origin.rfind("Morvane", 0) == 0 ||
             origin == "EnvelopeSizeType#U1";
    });
    // A Sorvik device's family set follows everything else but the Quellis step and has a device
    // table of its own, with the sets it hands over.
    auto const sorvik = std::find(origins.begin(), origins.end(), "sorvik#1");
    origins.erase(std::remove_if(sorvik, origins.end(),
                                 [](std::string const& origin) { return origin.rfind("Quellis#", 0) != 0; }),
                  origins.end());
    // The Olvarin family's set, which comes after the common set and hands over to other sets
    // inside its sequence, has a device table of its own too.
    origins.erase(std::find(origins.begin(), origins.end(), "olvarin#1"), origins.end());
    // So has the Pendra family's set, whose rows come before the colour-option set.
    std::erase_if(origins, [](std::string const& origin) { return origin.rfind("pendra#", 0) == 0; });
    return origins;
  };
  for (Case const& c : cases) {
    std::string name;
    for (std::string const& fact : c.facts) name += fact + " ";
    EXPECT_EQ(withoutCommon(Origins(Constraints(c.facts))), c.origins) << name;
  }
  // Only rows of the named set.
  std::vector<std::string> const quellis(withQuellis.begin() + 44, withQuellis.end());
  EXPECT_EQ(Origins(Constraints({"--device", "id=QLIS", "--device", "family=5001", "--set", "Quellis"})), quellis);
}

// Over a table of devices, every label of each set is handed over by some device.
TEST_F(ModelConstraintsCommand, EverySetReachesEachOfItsLabelsOverItsDevices) {
  std::vector<std::vector<std::string>> const devices = {
      {},
      {"--device", "id=QLIS", "--device", "family=5001", "--device", "pdl=ps"},
      {"--device", "id=QLIS", "--device", "family=5001", "--device", "pdl=pclxl"},
      {"--device", "pdl=xps"},
      {"--device", "pdl=xps", "--device", "family=8433"},
      {"--device", "pdl=xps", "--device", "family=8431"},
      // The common set's job-ticket rows, rows 10-12 and the installable-option rows.
      {"--device", "supported=tlmd-send-talmo-job-ticket", "--device", "supported=media-col/media-color", "--device",
       "unsupported=client-default-attributes-col/media-col/media-color", "--device",
       "supported=media-col/media-weight-metric", "--device",
       "unsupported=client-default-attributes-col/media-col/media-weight-metric", "--device",
       "supported=media-col/media-type", "--device", "unsupported=client-default-attributes-col/media-col/media-type",
       "--device", "autoconfig=yes"},
      // The colour-option set of a Pendra device, its last block with either model's last rows.
      {"--device", "family=8430", "--device", "pdl=ps", "--device", "unrequired=undefined-source-rgb-text", "--device",
       "supported=tlmd-print-jotf", "--device", "id=QKBN"},
      {"--device", "family=8430", "--device", "unrequired=undefined-source-rgb-text", "--device",
       "supported=tlmd-print-jotf"},
      // The Morvane family's sets by product id and model name.
      {"--device", "family=8432", "--device", "id=QKBI"},
      {"--device", "family=8432", "--device", "id=QAA", "--device", "model=Talmo Model 03"},
      {"--device", "family=8432", "--device", "id=QKBJ", "--device", "model=Talmo Model 21"},
      {"--device", "family=8432", "--device", "id=QKBP", "--device", "model=Talmo Model 07"},
      {"--device", "family=8432", "--device", "id=QKBP", "--device", "model=Talmo Model 09"},
      {"--device", "family=8432", "--device", "id=QAC"},
      {"--device", "family=8432", "--device", "id=Z106", "--device", "model=Talmo Model 12"},
      {"--device", "family=8432", "--device", "id=QAE", "--device", "model=Talmo Model 10"},
      {"--device", "family=8432", "--device", "id=Z11P", "--device", "model=Talmo Model 13"},
      {"--device", "family=8432", "--device", "id=QKBR", "--device", "model=Talmo Model 20"},
      // The envelope rules by the family and id of the set that calls them: B1 to B3 of the
      // Olvarin models, B4 of Z105, B5 of another Cavrel id, U1 of QKAF.
      {"--device", "family=8433", "--device", "id=QKBC"},
      {"--device", "family=8433", "--device", "id=QKBD"},
      {"--device", "family=8433", "--device", "id=QKBG"},
      {"--device", "family=8431", "--device", "id=Z105"},
      {"--device", "family=8431", "--device", "id=QKAF"},
  };
  std::set<std::string> reached;
  for (auto const& device : devices)
    for (std::string const& origin : Origins(Constraints(device))) reached.insert(origin);
  std::set<std::string> labels;
  for (std::string const& line : Reader({"--labels"})) labels.insert(line.substr(0, line.find('\t')) + "#" +
                                                                     line.substr(line.find('\t') + 1));
  // The LAN-fax sets come with the plug-in's fax feature, not with the device interface; their own
  // device table reaches each of their labels.
  std::erase_if(labels, [](std::string const& label) { return label.rfind("lanfax", 0) == 0; });
  // So do the watermark feature's sets, which its own tests drive in a data model.
  std::erase_if(labels, [](std::string const& label) { return label.rfind("watermark", 0) == 0; });
  // The Cavrel family's rows follow the product id, which the sample model gives one of; their
  // own device table reaches each of their labels.
  std::erase_if(labels, [](std::string const& label) { return label.rfind("cavrel", 0) == 0; });
  std::erase_if(reached, [](std::string const& label) { return label.rfind("cavrel", 0) == 0; });
  // So do the Sorvik family's and its models' rows, which only a Sorvik device's product data reaches.
  std::erase_if(labels, [](std::string const& label) { return label.rfind("sorvik", 0) == 0; });
  std::erase_if(reached, [](std::string const& label) { return label.rfind("sorvik", 0) == 0; });
  // Never added: the Morvane output rows behind a test that needs three product ids at once.
  for (char const* never : {"MorvaneOutput#A1", "MorvaneOutput#A2", "MorvaneOutput#A3", "MorvaneOutput#A4"})
    EXPECT_EQ(labels.erase(never), 1u) << never;
  // The Olvarin family's set reaches each of its labels over its own device table.
  std::erase_if(labels, [](std::string const& label) { return label.rfind("olvarin#", 0) == 0; });
  std::erase_if(reached, [](std::string const& label) { return label.rfind("olvarin#", 0) == 0; });
  std::erase_if(labels, [](std::string const& label) { return label.rfind("olvarin2#", 0) == 0; });
  std::erase_if(reached, [](std::string const& label) { return label.rfind("olvarin2#", 0) == 0; });
  // So does the Pendra family's set.
  std::erase_if(labels, [](std::string const& label) { return label.rfind("pendra#", 0) == 0; });
  std::erase_if(reached, [](std::string const& label) { return label.rfind("pendra#", 0) == 0; });
  EXPECT_EQ(reached, labels);
}

TEST_F(ModelConstraintsCommand, QueriesListTheFactsTheGuardsAsked) {
  auto queries = [](std::vector<std::string> const& lines) {
    std::vector<std::string> asked;
    for (std::string const& line : lines)
      if (line.rfind("query\t", 0) == 0) asked.push_back(line);
    return asked;
  };
  // The common set asks its questions in order; the collation rows ask nothing; the Quellis set
  // asks the id once for its five rows.
  std::vector<std::string> const common = {
      "query\tsupported\ttlmd-send-talmo-job-ticket=no", "query\tpdl\t64", "query\tpdl\t64", "query\tpdl\t64",
      "query\tid\tQLIS", "query\tautoconfig\tno", "query\tinfo\tVONT_SUPPORT=", "query\tpdl\t64", "query\tpdl\t64"};
  std::vector<std::string> withQuellis = common;
  withQuellis.push_back("query\tid\tQLIS");
  EXPECT_EQ(queries(Constraints({"--device", "id=QLIS", "--device", "family=5001", "--device", "unsupported=tlmd-send-talmo-job-ticket",
                                 "--device", "pdl=pclxl", "--device", "autoconfig=no", "--device", "vont=", "--queries"})),
            withQuellis);
  // Without --queries no query line.
  EXPECT_TRUE(queries(Constraints({"--device", "id=QLIS", "--device", "family=5001"})).empty());
}

// Every fact of its own form is taken; facts no row of this device asks change nothing listed.
TEST_F(ModelConstraintsCommand, EveryFactOfItsOwnFormIsTaken) {
  std::vector<std::string> const own = Constraints({});
  std::vector<std::vector<std::string>> const facts = {
      {"--device", "info:ZVTK_SUPPORT=0.9", "--device", "info:CONTROLLERFAMILY=Y"},
      {"--device", "info:ZVTK_SUPPORT="},
      {"--device", "required=undefined-source-rgb-text", "--device", "unrequired=sheet-collate"},
      {"--device", "measurement=metric"},
      {"--device", "measurement=inch", "--device", "supported=sheet-collate"},
  };
  for (auto const& device : facts) {
    std::string name;
    for (std::string const& fact : device) name += fact + " ";
    EXPECT_EQ(Constraints(device), own) << name;
  }
}

// The common set's guards through the command's device facts: the rows each device gets, a few
// devices of the set's own table.
TEST_F(ModelConstraintsCommand, TheCommonSetFollowsTheDeviceFacts) {
  auto labels = [](std::vector<std::string> const& origins) {
    std::set<int> rows;
    for (std::string const& origin : origins)
      if (origin.rfind("Common#", 0) == 0) rows.insert(std::stoi(origin.substr(7)));
    return rows;
  };
  auto range = [](int first, int last, std::set<int> rows = {}) {
    for (int row = first; row <= last; ++row) rows.insert(row);
    return rows;
  };
  std::vector<std::string> const ticket = {"--device", "supported=tlmd-send-talmo-job-ticket", "--device",
                                           "supported=media-col/media-color", "--device",
                                           "unsupported=client-default-attributes-col/media-col/media-color",
                                           "--device", "unsupported=media-col/media-weight-metric", "--device",
                                           "unsupported=media-col/media-type"};
  struct Case {
    std::vector<std::string> facts;
    std::set<int> rows;
  };
  // Every device gets 31-95, 98, 101-141 but 120, 157, 158 and 160-164.
  std::set<int> const base = range(160, 164, range(157, 158, range(121, 141, range(101, 119, range(31, 95, {98})))));
  std::set<int> withTicket = range(1, 9, range(13, 30, base));
  withTicket.insert(10);
  Case const cases[] = {
      // Without product data the id reads empty: row 120 comes, rows 142-156 do not.
      {{"--device", "pdl=raster", "--device", "product-data=no"}, range(120, 120, base)},
      {{"--device", "pdl=raster", "--device", "id=QKAU", "--device", "autoconfig=no", "--device", "vont=   "}, base},
      {{"--device", "pdl=pcl5", "--device", "id=QKAE", "--device", "autoconfig=no", "--device", "vont=1"},
       range(142, 156, range(96, 97, range(120, 120, base)))},
      {{"--device", "pdl=ps", "--device", "id=QKAU", "--device", "autoconfig=yes"},
       range(159, 159, range(142, 156, range(99, 100, base)))},
  };
  for (Case const& c : cases) {
    std::string name;
    for (std::string const& fact : c.facts) name += fact + " ";
    EXPECT_EQ(labels(Origins(Constraints(c.facts))), c.rows) << name;
    std::vector<std::string> facts = c.facts;
    facts.insert(facts.end(), ticket.begin(), ticket.end());
    std::set<int> rows = c.rows;
    rows.insert(withTicket.begin(), withTicket.end());
    EXPECT_EQ(labels(Origins(Constraints(facts))), rows) << name << "with the job ticket";
  }
}

// The LAN-fax feature's step after the model's integration: the family's sets, labelled by row
// and table entry, chosen by the device facts; the advanced-printing flag adds rows 6-8.
TEST_F(ModelConstraintsCommand, LanFaxListsTheFamilysSets) {
  auto sets = [](std::vector<std::string> const& origins) {
    std::vector<std::string> names;
    for (std::string const& origin : origins) {
      std::string const set = origin.substr(0, origin.find('#'));
      if (names.empty() || names.back() != set) names.push_back(set);
    }
    return names;
  };
  std::vector<std::string> const pendra =
      Origins(Constraints({"--lanfax", "--device", "family=8430", "--device", "pdl=ps"}));
  EXPECT_EQ(sets(pendra), (std::vector<std::string>{"lanfax", "lanfaxPendra"}));
  std::vector<std::string> const pendraSet(pendra.end() - 5, pendra.end());
  EXPECT_EQ(pendraSet, (std::vector<std::string>{"lanfaxPendra#1", "lanfaxPendra#3", "lanfaxPendra#4", "lanfaxPendra#5",
                                                 "lanfaxPendra#6"}));
  EXPECT_EQ(std::count(pendra.begin(), pendra.end(), "lanfax#6"), 0);
  std::vector<std::string> const advanced = Origins(
      Constraints({"--lanfax", "--device", "family=8430", "--device", "pdl=ps", "--device", "advanced=yes"}));
  for (char const* row : {"lanfax#6", "lanfax#7", "lanfax#8"})
    EXPECT_EQ(std::count(advanced.begin(), advanced.end(), row), 1) << row;
  EXPECT_EQ(advanced.size(), pendra.size() + 3);
  EXPECT_EQ(sets(Origins(Constraints({"--lanfax", "--device", "family=8434"}))),
            (std::vector<std::string>{"lanfax", "lanfaxSorvik"}));
  EXPECT_EQ(Origins(Constraints({"--lanfax", "--device", "family=5001"})), std::vector<std::string>{});
  EXPECT_EQ(Origins(Constraints({"--lanfax", "--device", "family=8434", "--device", "pdl=pclxl", "--set", "lanfaxSorvik"})),
            (std::vector<std::string>{"lanfaxSorvik#1", "lanfaxSorvik#2", "lanfaxSorvik#3", "lanfaxSorvik#4",
                                      "lanfaxSorvik#5", "lanfaxSorvik#6", "lanfaxSorvik#7", "lanfaxSorvik#8",
                                      "lanfaxSorvik#9", "lanfaxSorvik#12", "lanfaxSorvik#13"}));
  // Each line has the four fields of the other listings.
  for (std::string const& line : Constraints({"--lanfax", "--device", "family=8431"}))
    EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 3) << line;
}

TEST_F(ModelConstraintsCommand, WrongUseIsRefused) {
  std::vector<std::vector<std::string>> const cases = {
      {"model", "constraints"},
      {"model", "constraints", kPrinter, "Other Printer"},
      {"model", "constraints", kPrinter, "--device"},
      {"model", "constraints", kPrinter, "--device", "id"},
      {"model", "constraints", kPrinter, "--device", "=QLIS"},
      {"model", "constraints", kPrinter, "--device", "id=QL-S"},
      {"model", "constraints", kPrinter, "--device", "id=QLIS ", "--device", "family=5001"},
      {"model", "constraints", kPrinter, "--device", "id=QLIS", "--device", "id=QKBD"},
      {"model", "constraints", kPrinter, "--device", "pdl=postscript"},
      {"model", "constraints", kPrinter, "--device", "colour=true"},
      {"model", "constraints", kPrinter, "--device", "family=8435"},
      {"model", "constraints", kPrinter, "--device", "family=08434"},
      {"model", "constraints", kPrinter, "--device", "supported=no-such-feature"},
      {"model", "constraints", kPrinter, "--device", "supported=sheet-collate", "--device", "unsupported=sheet-collate"},
      {"model", "constraints", kPrinter, "--device", "model=Fixture\x01Model"},
      {"model", "constraints", kPrinter, "--device", "model=" + std::string(200, 'x')},
      {"model", "constraints", kPrinter, "--device", "Id=QLIS"},
      {"model", "constraints", kPrinter, "--device", "product-data=maybe"},
      {"model", "constraints", kPrinter, "--device", "product-data=none", "--device", "product-data=none"},
      {"model", "constraints", kPrinter, "--device", "product-data=none", "--device", "id=QLIS"},
      {"model", "constraints", kPrinter, "--device", "info:ZVTK_SUPPORT=1", "--device", "product-data=none"},
      {"model", "constraints", kPrinter, "--device", "product-data=none", "--device", "family=5001"},
      {"model", "constraints", kPrinter, "--device", "info:=1"},
      {"model", "constraints", kPrinter, "--device", "info:zvtk_support=1"},
      {"model", "constraints", kPrinter, "--device", "info:ZVTK SUPPORT=1"},
      {"model", "constraints", kPrinter, "--device", "info:ZVTK_SUPPORT=1;X=2"},
      {"model", "constraints", kPrinter, "--device", "info:ZVTK_SUPPORT=1", "--device", "info:ZVTK_SUPPORT=2"},
      {"model", "constraints", kPrinter, "--device", "required=no-such-feature"},
      {"model", "constraints", kPrinter, "--device", "required=sheet-collate", "--device", "unrequired=sheet-collate"},
      {"model", "constraints", kPrinter, "--device", "measurement=imperial"},
      {"model", "constraints", kPrinter, "--device", "measurement=metric", "--device", "measurement=inch"},
      {"model", "constraints", kPrinter, "--device", "product-data=no", "--device", "product-data=yes"},
      {"model", "constraints", kPrinter, "--device", "autoconfig=1"},
      {"model", "constraints", kPrinter, "--device", "vont=a", "--device", "vont=b"},
      {"model", "constraints", kPrinter, "--device", "vont=\x1b[2J"},
      {"model", "constraints", kPrinter, "--device", "supported=media-col/"},
      {"model", "constraints", kPrinter, "--device", "supported=media-col//media-color"},
      {"model", "constraints", kPrinter, "--device", "supported=media-col/no-such-feature"},
      {"model", "constraints", kPrinter, "--device", "supported=media-col/media-color", "--device",
       "unsupported=media-col/media-color"},
      {"model", "constraints", kPrinter, "--set", "NoSuchSet"},
      {"model", "constraints", kPrinter, "--set", "Quellis", "--set", "CollationSync"},
      {"model", "constraints", kPrinter, "--all-rows", "--all-rows"},
      {"model", "constraints", kPrinter, "--queries", "--queries"},
      {"model", "constraints", kPrinter, "--everything"},
      {"model", "constraints", kPrinter, "--lanfax", "--lanfax"},
      {"model", "constraints", kPrinter, "--lanfax", "--all-rows"},
      {"model", "constraints", kPrinter, "--device", "advanced=yes"},
      {"model", "constraints", kPrinter, "--lanfax", "--device", "advanced=1"},
      {"model", "constraints", kPrinter, "--lanfax", "--device", "advanced=yes", "--device", "advanced=no"},
  };
  for (auto const& args : cases) {
    TlmhostRun const run = Tlmhost(args);
    std::string name;
    for (std::string const& arg : args) name += arg + " ";
    EXPECT_EQ(run.exitCode, 2) << name << run.err;
    EXPECT_EQ(run.out, "") << name;
    EXPECT_NE(run.err.find("usage: tlmhost model constraints"), std::string::npos) << name << run.err;
  }
  // A printer of no installed model is a failure of its own, with nothing on stdout.
  TlmhostRun const missing = Tlmhost({"model", "constraints", "No Such Printer"});
  EXPECT_NE(missing.exitCode, 0);
  EXPECT_EQ(missing.out, "");
}

// The colour-option set, the last set a Pendra device gets, asks last: whether the RGB text
// correction is required, once, and only when it is not, the id and the job ticket's print switch.
TEST_F(ModelConstraintsCommand, TheColourSetAsksItsQuestionsLast) {
  struct Listing {
    std::vector<std::string> colourRows;  // the colour set's last block
    std::vector<std::string> queries;     // each query's fact
  };
  auto colour = [&](std::vector<std::string> facts) {
    facts.insert(facts.begin(), {"--device", "family=8430", "--device", "pdl=ps", "--queries"});
    Listing listing;
    for (std::string const& line : Constraints(facts)) {
      std::size_t const tab = line.find('\t');
      if (line.rfind("query\t", 0) == 0)
        listing.queries.push_back(line.substr(tab + 1, line.find('\t', tab + 1) - tab - 1));
      else if (line.rfind("Colour#D", 0) == 0)
        listing.colourRows.push_back(line.substr(0, tab));
    }
    return listing;
  };
  auto tail = [](std::vector<std::string> const& queries, std::size_t count) {
    return std::vector<std::string>(queries.end() - static_cast<std::ptrdiff_t>(std::min(count, queries.size())),
                                    queries.end());
  };
  Listing const required = colour({"--device", "required=undefined-source-rgb-text"});
  EXPECT_TRUE(required.colourRows.empty());
  EXPECT_EQ(tail(required.queries, 2), (std::vector<std::string>{"pdl", "required"}));
  EXPECT_EQ(std::count(required.queries.begin(), required.queries.end(), "required"), 1);
  Listing const noSwitch =
      colour({"--device", "unrequired=undefined-source-rgb-text", "--device", "unsupported=tlmd-print-jotf"});
  EXPECT_TRUE(noSwitch.colourRows.empty());
  EXPECT_EQ(tail(noSwitch.queries, 3), (std::vector<std::string>{"required", "id", "supported"}));
  Listing const qkbn = colour({"--device", "unrequired=undefined-source-rgb-text", "--device",
                               "supported=tlmd-print-jotf", "--device", "id=QKBN"});
  EXPECT_EQ(tail(qkbn.queries, 3), (std::vector<std::string>{"required", "id", "supported"}));
  ASSERT_EQ(qkbn.colourRows.size(), 38u);
  EXPECT_EQ(qkbn.colourRows.back(), "Colour#D38");
  Listing const other = colour({"--device", "unrequired=undefined-source-rgb-text", "--device",
                                "supported=tlmd-print-jotf", "--device", "id=qkbn"});
  ASSERT_EQ(other.colourRows.size(), 38u);
  EXPECT_EQ(other.colourRows[36], "Colour#D39");
  EXPECT_EQ(other.colourRows.back(), "Colour#D40");
}

}  // namespace

// The LAN-fax feature's private features, which it makes at run time and the dictionaries lack,
// are listed by the names the row files give them, in every kind of listing.
TEST_F(ModelConstraintsCommand, PrivateFeaturesAreListedByName) {
  struct Case {
    char const* row;
    char const* target;  // the start of the target column
  } const cases[] = {
      {"lanfax#24", "tlmd-priv-ui-lanfax-usecreditcard = true"},
      {"lanfax#25", "tlmd-priv-ui-lanfax-usecreditcard = false"},
      {"lanfax#26", "tlmd-priv-ui-lanfax-useprefix = true"},
      {"lanfax#27", "tlmd-priv-ui-lanfax-useprefix = false"},
      {"lanfax#28", "disable tlmd-priv-ui-lanfax-cs-watermark-edit"},
      {"lanfax#29", "disable tlmd-priv-ui-lanfax-cs-watermark-delete"},
  };
  for (std::vector<std::string> const& listing :
       {std::vector<std::string>{"--all-rows", "--set", "lanfax"},
        {"--lanfax", "--device", "family=8434", "--set", "lanfax"}}) {
    SCOPED_TRACE(listing.front());
    std::vector<std::string> const lines = Constraints(listing);
    for (Case const& c : cases) {
      auto const line = std::find_if(lines.begin(), lines.end(),
                                     [&](std::string const& each) { return each.rfind(std::string(c.row) + "\t", 0) == 0; });
      ASSERT_NE(line, lines.end()) << c.row;
      std::vector<std::string> cells;
      for (std::size_t start = 0, tab = 0; tab != std::string::npos; start = tab + 1)
        cells.push_back(line->substr(start, (tab = line->find('\t', start)) - start));
      ASSERT_GE(cells.size(), 3u) << *line;
      EXPECT_EQ(cells[2].rfind(c.target, 0), 0u) << *line;
    }
  }
}
