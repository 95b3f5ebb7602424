// The Pendra family's constraint set through tlmhost model constraints on a sample printer made a
// Pendra device: every row of its row file as an independent reader renders it, the whole sequence
// each device of a table gets (by product id, model name, driver, colour, engine and job ticket),
// the sets that follow it, every label reached over the table, and the questions asked.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "../../utilities/utilitiesdll/tests/OutsideTool.h"
#include "SamplePrinterTest.h"
#include "TlmhostRun.h"

namespace {

namespace fs = std::filesystem;


std::vector<std::string> Reader(std::vector<std::string> args) {
  args.insert(args.begin(), {"python3", TLM_SOURCE_DIR "/host/tests/ConstraintRowsReader.py", TLM_SOURCE_DIR});
  auto out = tlm::testing::RunTool(args);
  EXPECT_TRUE(out) << "the reader failed";
  return tlm::testing::Lines(out ? *out : "");
}

/// A Pendra device: its product id, model name, driver ("none", "ps" ...), whether it is a colour
/// device, whether the MkII engine is in use and whether the job ticket's print switch is supported.
struct Device {
  std::string id;
  std::string model = "Talmo Model 31";
  std::string pdl = "none";
  bool colour = false;
  bool mkII = false;
  bool jotf = false;
};

bool In(std::string const& id, std::initializer_list<char const*> ids) {
  return std::any_of(ids.begin(), ids.end(), [&](char const* one) { return id == one; });
}

/// The Pendra rows a device gets, in order, from the sequence and the per-product lists.
std::vector<std::string> Expected(Device const& d) {
  std::vector<std::string> rows;
  auto add = [&](std::string const& label) { rows.push_back("pendra#" + label); };
  auto range = [&](int first, int last, bool when = true) {
    for (int row = first; row <= last && when; ++row) add(std::to_string(row));
  };
  std::string const& id = d.id;
  bool const ps = d.pdl == "ps", pclxl = d.pdl == "pclxl", hpgl2 = d.pdl == "pcl5";
  bool const qkb = In(id, {"QKBM", "QKBN", "QKBS"}), qkbms = In(id, {"QKBM", "QKBS"});
  range(1, 2);
  for (int row = 1; row <= 8; ++row)
    if (row != 7 || ps) add("C" + std::to_string(row));
  range(3, 3);
  range(4, 4, id == "Z112");
  range(5, 7);
  add(In(id, {"Z110", "Z111", "Z117", "Z118"}) ? "O2" : "O1");
  range(8, 9, id == "QLIS");
  range(10, 10, In(id, {"Z112", "Z114", "Z115", "Z117", "Z119", "Z120", "Z121", "QKBM", "QKBN", "QKBS"}));
  range(11, 15, In(id, {"Z108", "Z109", "Z110", "Z111", "Z116"}));
  range(16, 16, In(id, {"Z115", "Z118", "Z120", "Z121", "Z31M", "Z123", "Z33M"}));
  range(17, 17, id != "Z118");
  range(18, 22);
  range(23, 23, qkbms);
  range(24, 24);
  range(25, 25, id == "Z115");
  range(26, 26, d.colour && !In(id, {"Z112", "QKBM", "QKBN", "QKBS"}));
  range(27, 27, d.colour && id == "Z112");
  range(28, 29, d.colour && qkbms);
  range(30, 31, qkb && d.mkII);
  bool const model2428 = In(d.model, {"Talmo Model 24", "Talmo Model 25", "Talmo Model 26", "Talmo Model 27",
                                      "Talmo Model 28"});
  range(32, 32, model2428);
  range(33, 33, In(d.model, {"Talmo Model 24", "Talmo Model 25"}));
  range(34, 34, In(id, {"Z108", "Z112", "Z116", "Z117"}));
  range(35, 39, id == "Z119");
  range(40, 42, id == "Z120");
  range(43, 43, In(id, {"Z108", "Z112"}));
  // The tray rows by the extra trays installed (the table of trays by product).
  range(44, 47, id == "Z116");
  bool const namedTrays = In(id, {"Z103", "Z108", "Z109", "Z110", "Z111", "Z112", "Z114", "Z115", "Z116", "Z117", "Z118",
                                  "Z119", "Z120", "Z121", "Z31M", "Z123", "Z33M", "QKBM", "QKBN", "QKBS"});
  range(48, 50, !namedTrays);
  range(51, 52, In(id, {"Z103", "Z108", "Z109", "Z112", "Z119", "Z120", "Z121", "Z31M", "Z123", "Z33M"}));
  range(53, 53, In(id, {"Z117", "Z118"}));
  range(54, 56, In(id, {"Z110", "Z111"}));
  range(57, 59, In(id, {"Z114", "Z115", "QKBM", "QKBN", "QKBS"}));
  range(60, 60, In(id, {"Z110", "Z111"}));
  range(61, 62, In(id, {"Z116", "Z117", "Z118"}));
  range(63, 63, hpgl2 && id == "QKBN");
  range(64, 64, hpgl2 && id == "Z108");
  range(65, 65, hpgl2);
  range(66, 66, pclxl);
  range(67, 67, ps);
  // Every PostScript product but the three.
  range(68, 68, ps && !In(id, {"Z112", "Z114", "Z115"}));
  range(69, 69, qkb);
  range(70, 70, In(id, {"Z121", "Z31M", "Z123", "Z33M", "QKBN"}));
  range(71, 71);
  range(72, 75, id == "Z117");
  range(76, 83, id == "QKBN");
  range(84, 85);
  range(86, 86, id == "QKBN");
  range(87, 88);
  range(89, 89, In(id, {"Z110", "Z111", "Z118"}));
  range(90, 93);
  if (d.jotf) add("J1"), add("J2");
  return rows;
}

/// Every named id, Quellis's, an unknown and a lower-case id, with the other facts varied so that
/// each pair of fact values meets; the five model names and another; no driver bit, PostScript,
/// HP-GL/2 and PCL XL; the three products that ask the engine with each colour and engine answer.
std::vector<Device> DeviceTable() {
  std::vector<char const*> const ids = {"Z103", "Z108", "Z109", "Z110", "Z111", "Z112", "Z114", "Z115",
                                        "Z116", "Z117", "Z118", "Z119", "Z120", "Z121", "Z31M", "Z123",
                                        "Z33M", "QKBM", "QKBN", "QKBS", "QLIS", "QKZZ", "z110"};
  std::vector<char const*> const models = {"Talmo Model 24", "Talmo Model 25", "Talmo Model 26",
                                           "Talmo Model 27", "Talmo Model 28", "Talmo Model 31"};
  std::vector<char const*> const pdls = {"none", "ps", "pcl5", "pclxl"};
  std::vector<Device> devices;
  for (std::size_t i = 0; i < ids.size(); ++i)
    devices.push_back({ids[i], models[i % models.size()], pdls[i % pdls.size()], i % 2 == 0, (i / 2) % 2 == 0,
                       (i / 4) % 2 == 0});
  // Row 68 for every PostScript product but three; Z108's own quality row with HP-GL/2.
  for (char const* id : {"Z112", "Z114", "Z115", "QKBN"}) devices.push_back({id, "Talmo Model 31", "ps", true, true, true});
  devices.push_back({"Z108", "Talmo Model 31", "pcl5", true, false, false});
  for (char const* id : {"QKBM", "QKBN", "QKBS"})
    for (int answers = 0; answers < 4; ++answers)
      devices.push_back({id, "Talmo Model 24", answers % 2 ? "pcl5" : "pclxl", answers % 2 == 0, answers / 2 == 0, true});
  // The model name alone decides rows 32 and 33, compared exactly.
  devices.push_back({"QKZZ", "talmo model 24", "ps", false, false, false});
  devices.push_back({"QKZZ", "Talmo Model 2", "ps", false, false, false});
  return devices;
}

class PendraConstraintsCommand : public tlm::testing::SamplePrinterTest {
 protected:
  /// The whole listing of a Pendra device with these facts, the questions asked included.
  std::vector<std::string> Listing(Device const& d, std::string const& family = "8430") {
    auto yes = [](bool answer) { return std::string(answer ? "yes" : "no"); };
    return Constraints({"--device", "family=" + family, "--device", "id=" + d.id, "--device", "model=" + d.model,
                        "--device", "pdl=" + d.pdl, "--device", "colour=" + yes(d.colour), "--device",
                        "mkii=" + yes(d.mkII), "--device",
                        (d.jotf ? "supported=" : "unsupported=") + std::string("tlmd-print-jotf"), "--queries"});
  }
  static std::vector<std::string> Origins(std::vector<std::string> const& lines, std::string const& prefix = "") {
    std::vector<std::string> origins;
    for (std::string const& line : lines)
      if (line.rfind("query\t", 0) != 0 && line.rfind(prefix, 0) == 0) origins.push_back(line.substr(0, line.find('\t')));
    return origins;
  }
  static std::vector<std::string> Queries(std::vector<std::string> const& lines) {
    std::vector<std::string> queries;
    for (std::string const& line : lines)
      if (line.rfind("query\t", 0) == 0) queries.push_back(line.substr(6));
    return queries;
  }
  /// The sets of the listed rows in the order they first come, each once a stretch.
  static std::vector<std::string> Stretches(std::vector<std::string> const& origins) {
    std::vector<std::string> sets;
    for (std::string const& origin : origins) {
      std::string const set = origin.substr(0, origin.find('#'));
      if (sets.empty() || sets.back() != set) sets.push_back(set);
    }
    return sets;
  }
};

TEST_F(PendraConstraintsCommand, AllRowsAreTheRowFileAsAnIndependentReaderRendersIt) {
  std::vector<std::string> const rendered = Reader({"--set", "pendra"});
  EXPECT_EQ(Constraints({"--all-rows", "--set", "pendra"}), rendered);
  // Rows 1-93, the 8 colour-option rows, the 2 output variants and the 2 job-ticket rows, each
  // group numbered from 1 without gaps.
  std::vector<std::string> expected;
  auto group = [&](std::string const& letter, int count) {
    for (int row = 1; row <= count; ++row) expected.push_back("pendra#" + letter + std::to_string(row));
  };
  group("", 93);
  group("C", 8);
  group("O", 2);
  group("J", 2);
  EXPECT_EQ(Origins(rendered, "pendra#"), expected);
}

// Whole sequences, compared in order, over the device table; every label reached by some device.
TEST_F(PendraConstraintsCommand, EachDeviceGetsTheWholeSequenceItsFactsChoose) {
  std::set<std::string> reached;
  for (Device const& d : DeviceTable()) {
    std::vector<std::string> const lines = Listing(d);
    std::vector<std::string> const got = Origins(lines, "pendra#");
    EXPECT_EQ(got, Expected(d)) << "id '" << d.id << "' model '" << d.model << "' pdl " << d.pdl << " colour "
                                << d.colour << " mkii " << d.mkII << " jotf " << d.jotf;
    // The colour question once on every device, the engine question only on the three.
    std::vector<std::string> const queries = Queries(lines);
    auto asked = [&](char const* fact) {
      return std::count_if(queries.begin(), queries.end(),
                           [&](std::string const& q) { return q.rfind(std::string(fact) + "\t", 0) == 0; });
    };
    EXPECT_EQ(asked("colour"), 1) << d.id;
    EXPECT_EQ(asked("mkii"), In(d.id, {"QKBM", "QKBN", "QKBS"}) ? 1 : 0) << d.id;
    reached.insert(got.begin(), got.end());
  }
  std::set<std::string> labels;
  for (std::string const& line : Reader({"--set", "pendra", "--labels"}))
    labels.insert("pendra#" + line.substr(line.find('\t') + 1));
  EXPECT_EQ(reached, labels);
}

// The entry reads the id and the model name; the colour rows ask the driver bits, the output
// destination the id; then the colour question on every device, the engine question only on
// QKBM, QKBN and QKBS, the driver bits once for rows 63 to 70, and last the job ticket's switch.
TEST_F(PendraConstraintsCommand, TheQuestionsComeWhereTheSequenceAsksThem) {
  for (Device const& d : {Device{"QKBN", "Talmo Model 24", "ps", true, true, true},
                          Device{"QKBM", "Talmo Model 31", "pcl5", false, false, false},
                          Device{"Z112", "Talmo Model 31", "none", true, true, true},
                          Device{"QLIS", "Talmo Model 31", "pclxl", false, true, false}}) {
    std::vector<std::string> const queries = Queries(Listing(d));
    std::string const bits = d.pdl == "ps" ? "512" : d.pdl == "pcl5" ? "128" : d.pdl == "pclxl" ? "64" : "0";
    std::vector<std::string> expected = {"id\t" + d.id, "model\t" + d.model, "pdl\t" + bits, "id\t" + d.id,
                                         std::string("colour\t") + (d.colour ? "yes" : "no")};
    if (In(d.id, {"QKBM", "QKBN", "QKBS"})) expected.push_back(std::string("mkii\t") + (d.mkII ? "yes" : "no"));
    expected.insert(expected.end(), {"pdl\t" + bits, "capabilities\tfetched",
                                     std::string("supported\ttlmd-print-jotf=") + (d.jotf ? "yes" : "no")});
    auto const entry = std::find(queries.begin(), queries.end(), "model\t" + d.model);
    ASSERT_NE(entry, queries.end()) << d.id;
    ASSERT_NE(entry, queries.begin()) << d.id;
    ASSERT_GE(queries.end() - (entry - 1), static_cast<long>(expected.size())) << d.id;
    EXPECT_EQ(std::vector<std::string>(entry - 1, entry - 1 + static_cast<long>(expected.size())), expected) << d.id;
    EXPECT_EQ(std::count(queries.begin(), queries.end(), std::string("colour\t") + (d.colour ? "yes" : "no")), 1)
        << d.id;
    EXPECT_EQ(std::count_if(queries.begin(), queries.end(),
                            [](std::string const& q) { return q.rfind("mkii\t", 0) == 0; }),
              In(d.id, {"QKBM", "QKBN", "QKBS"}) ? 1 : 0)
        << d.id;
  }
}

// A Pendra device gets its set, then the colour-option set; a QLIS device of the family then the
// Quellis set; a QLIS device of no listed family only the Quellis set; the lower-case id none.
TEST_F(PendraConstraintsCommand, TheSetsFollowInTheirOrder) {
  auto stretches = [&](Device const& d, std::string const& family) {
    std::vector<std::string> origins = Origins(Listing(d, family));
    std::erase_if(origins, [](std::string const& origin) {
      return origin.rfind("Common", 0) == 0 || origin.rfind("CollationSync#", 0) == 0 ||
             origin.rfind("XpsDriver#", 0) == 0;
    });
    return Stretches(origins);
  };
  Device const quellis{"QLIS", "Talmo Model 31", "ps", true, true, true};
  EXPECT_EQ(stretches(quellis, "8430"), (std::vector<std::string>{"pendra", "Colour", "Quellis"}));
  EXPECT_EQ(stretches({"QKBN", "Talmo Model 31", "ps", true, true, true}, "8430"),
            (std::vector<std::string>{"pendra", "Colour"}));
  EXPECT_EQ(stretches(quellis, "5001"), (std::vector<std::string>{"Quellis"}));
  EXPECT_TRUE(stretches({"qlis"}, "5001").empty());
}

// The QKBN sample printer's own product data and driver, without facts: the id, the model name
// and the PostScript bit come from there, and the engine's own answer says it is the one in use.
TEST_F(PendraConstraintsCommand, TheQkbnSamplePrinterGetsTheRowsOfItsOwnProductData) {
  constexpr char kQkbn[] = "Talmo Model 25";
  ASSERT_EQ(Tlmhost({"printer", "add", kQkbn, "--model", kQkbn}).exitCode, 0);
  tlm::testing::TlmhostRun const run = Tlmhost({"model", "constraints", kQkbn, "--queries"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::vector<std::string> const lines = tlm::testing::Lines(run.out);
  std::vector<std::string> const queries = Queries(lines);
  for (char const* asked : {"id\tQKBN", "model\tTalmo Model 25", "pdl\t512", "mkii\tyes"})
    EXPECT_NE(std::find(queries.begin(), queries.end(), asked), queries.end()) << asked;
  auto const colour = std::find_if(queries.begin(), queries.end(),
                                   [](std::string const& q) { return q.rfind("colour\t", 0) == 0; });
  ASSERT_NE(colour, queries.end());
  auto const jotf = std::find_if(queries.begin(), queries.end(),
                                 [](std::string const& q) { return q.rfind("supported\ttlmd-print-jotf=", 0) == 0; });
  ASSERT_NE(jotf, queries.end());
  Device const own{"QKBN", kQkbn, "ps", *colour == "colour\tyes", true, *jotf == "supported\ttlmd-print-jotf=yes"};
  EXPECT_EQ(Origins(lines, "pendra#"), Expected(own));
}

}  // namespace
