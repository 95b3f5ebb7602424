// The Olvarin family's constraint set through tlmhost model constraints on a sample printer made
// an Olvarin device: every row of its row file as an independent reader renders it, the whole
// sequence each device of a table gets (by product id, driver and two capability answers), the
// sets it hands over at their places, every label reached over the table, and the questions asked.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "../../utilities/utilitiesdll/tests/OutsideTool.h"
#include "TempRoot.h"
#include "TlmhostRun.h"

namespace {

namespace fs = std::filesystem;

constexpr char kPrinter[] = "Talmo Model 31";

std::vector<std::string> Reader(std::vector<std::string> args) {
  args.insert(args.begin(), {"python3", TLM_SOURCE_DIR "/host/tests/ConstraintRowsReader.py", TLM_SOURCE_DIR});
  auto out = tlm::testing::RunTool(args);
  EXPECT_TRUE(out) << "the reader failed";
  return tlm::testing::Lines(out ? *out : "");
}

/// An Olvarin device: its product id, its driver ("none", "ps" ...) and whether the booklet and
/// the job ticket's print switch are supported.
struct Device {
  std::string id;
  std::string pdl = "none";
  bool booklet = true;
  bool jotf = true;
};

bool In(std::string const& id, std::initializer_list<char const*> ids) {
  return std::any_of(ids.begin(), ids.end(), [&](char const* one) { return id == one; });
}

/// The Olvarin rows a device gets, in order, from the sequence and the by-product tables.
std::vector<std::string> Expected(Device const& d) {
  std::vector<std::string> rows;
  auto add = [&](int first, int last) {
    for (int row = first; row <= last; ++row) rows.push_back("olvarin#" + std::to_string(row));
  };
  auto group = [&](char letter, int first, int last) {
    for (int row = first; row <= last; ++row) rows.push_back("olvarin#" + std::string(1, letter) + std::to_string(row));
  };
  bool const ps = d.pdl == "ps", pclxl = d.pdl == "pclxl", hpgl2 = d.pdl == "pcl5";
  std::string const& id = d.id;
  add(1, 3);
  if (ps) add(4, 5);
  if (pclxl) add(6, 7);
  if (id == "Z113") add(8, 8);
  add(9, 14);
  if (hpgl2) add(15, 15);
  add(16, 19);
  if (!ps) add(20, 20);
  if (!hpgl2) add(21, 21);
  add(22, 29);
  if (d.booklet) add(30, 31);
  add(32, 38);
  if (id == "Z113") add(39, 39);
  add(40, 48);
  if (id == "QKBF") add(49, 49);
  add(50, 50);
  // The resolution chain: PostScript first, then HP-GL/2, then the product.
  if (ps)
    add(51, 52);
  else if (hpgl2)
    add(53, 53);
  else if (id == "QKBC")
    add(54, 55);
  else if (id == "QKBA")
    add(56, 56);
  else if (In(id, {"QKAX", "QKBD", "QKBE", "QKBG"}))
    add(57, 59);
  add(60, 61);
  if (id == "Z113") add(62, 64);
  add(65, 67);
  if (id != "QKAZ") add(68, 68);
  add(69, 75);
  // The tray set: QKBE on its own, then the model dispatch.
  if (id == "QKBE") group('T', 1, 1);
  if (id == "QKBA") group('T', 2, 3);
  if (id == "QKBD") group('D', 1, 14);
  if (id == "QKBG") group('G', 1, 11);
  if (id == "QKBF") group('F', 1, 9);
  if (id == "QKAX") group('X', 1, 13);
  if (id == "Z113") group('Z', 1, 4);
  if (id == "QKAZ") group('T', 4, 5);
  if (id == "QKAY") group('Y', 1, 10);
  // The bypass feed-edge set.
  if (id == "QKBA") group('B', 1, 2);
  if (id == "QKBC") group('B', 3, 4);
  if (In(id, {"QKBD", "QKAX"})) group('B', 11, 12);
  if (id == "QKBG") group('B', 5, 6);
  if (id == "QKBF") group('B', 7, 8);
  if (id == "QKAZ") group('B', 9, 9);
  if (id == "Z113") group('B', 10, 10);
  add(76, 76);
  if (In(id, {"QKAX", "QKAY"})) add(77, 77);
  if (id == "QKBD") add(78, 79);
  if (In(id, {"QKBD", "QKBG"})) add(80, 80);
  add(81, 81);
  if (id == "QKAZ") add(82, 84);
  if (id == "Z113") add(85, 85);
  add(86, 91);
  if (In(id, {"QKAX", "QKAY"})) add(92, 96);
  add(97, 97);
  if (d.jotf) group('J', 1, 1);
  return rows;
}

/// Every named id, Quellis's, an unknown, an empty and a lower-case id; each driver bit and none;
/// the two capability answers either way.
std::vector<Device> DeviceTable() {
  std::vector<Device> devices;
  for (char const* id : {"QKAX", "QKAY", "QKAZ", "QKBA", "QKBC", "QKBD", "QKBE", "QKBF", "QKBG", "Z113", "QLIS",
                         "QKZZ", "", "qkbd", "z113"})
    devices.push_back({id});
  for (char const* pdl : {"pclxl", "pcl5", "raster", "ps", "xps"})
    for (char const* id : {"QKBD", "QKBC", "Z113"}) devices.push_back({id, pdl});
  devices.push_back({"QKBA", "none", false, true});
  devices.push_back({"QKBF", "ps", true, false});
  devices.push_back({"QKAY", "pcl5", false, false});
  return devices;
}

class OlvarinConstraintsCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(fs::path(TLM_DRIVER_PACKAGE_DIR) / "tlmmodels.tsv"))
      GTEST_SKIP() << "the driver package is not built";
    ASSERT_EQ(Tlmhost({"install"}).exitCode, 0);
    ASSERT_EQ(Tlmhost({"printer", "add", kPrinter, "--model", kPrinter}).exitCode, 0);
  }
  tlm::testing::TlmhostRun Tlmhost(std::vector<std::string> args) {
    return tlm::testing::RunTlmhost(m_root.Path(), std::move(args));
  }
  std::vector<std::string> Constraints(std::vector<std::string> options) {
    std::vector<std::string> args = {"model", "constraints", kPrinter};
    args.insert(args.end(), options.begin(), options.end());
    tlm::testing::TlmhostRun const run = Tlmhost(args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return tlm::testing::Lines(run.out);
  }
  /// The whole listing of an Olvarin device with these facts, the questions asked included.
  std::vector<std::string> Listing(Device const& d) {
    std::vector<std::string> options = {"--device", "family=8433", "--device", "pdl=" + d.pdl, "--queries"};
    options.insert(options.end(), {"--device", "id=" + d.id});
    options.insert(options.end(), {"--device", (d.booklet ? "supported=" : "unsupported=") + std::string("tlmd-booklet")});
    options.insert(options.end(),
                   {"--device", (d.jotf ? "supported=" : "unsupported=") + std::string("tlmd-print-jotf")});
    return Constraints(options);
  }
  static std::vector<std::string> Origins(std::vector<std::string> const& lines, std::string const& prefix) {
    std::vector<std::string> origins;
    for (std::string const& line : lines)
      if (line.rfind(prefix, 0) == 0) origins.push_back(line.substr(0, line.find('\t')));
    return origins;
  }
  static std::vector<std::string> Queries(std::vector<std::string> const& lines) {
    std::vector<std::string> queries;
    for (std::string const& line : lines)
      if (line.rfind("query\t", 0) == 0) queries.push_back(line.substr(6));
    return queries;
  }
  tlm::testing::TempRoot m_root;
};

TEST_F(OlvarinConstraintsCommand, AllRowsAreTheRowFileAsAnIndependentReaderRendersIt) {
  std::vector<std::string> const rendered = Reader({"--set", "olvarin"});
  EXPECT_EQ(Constraints({"--all-rows", "--set", "olvarin"}), rendered);
  // Rows 1-97, the job-ticket row, the family's 5 tray and 12 bypass rows and the models' rows,
  // each group numbered from 1 without gaps.
  std::vector<std::string> expected;
  auto group = [&](std::string const& letter, int count) {
    for (int row = 1; row <= count; ++row) expected.push_back("olvarin#" + letter + std::to_string(row));
  };
  group("", 97);
  for (auto const& [letter, count] : std::vector<std::pair<std::string, int>>{
           {"J", 1}, {"T", 5}, {"B", 12}, {"D", 14}, {"Z", 4}, {"G", 11}, {"F", 9}, {"X", 13}, {"Y", 10}})
    group(letter, count);
  EXPECT_EQ(Origins(rendered, "olvarin#"), expected);
}

// Whole sequences, compared in order, over the device table; every label reached by some device.
TEST_F(OlvarinConstraintsCommand, EachDeviceGetsTheWholeSequenceItsFactsChoose) {
  std::set<std::string> reached;
  for (Device const& d : DeviceTable()) {
    std::vector<std::string> const got = Origins(Listing(d), "olvarin#");
    EXPECT_EQ(got, Expected(d)) << "id '" << d.id << "' pdl " << d.pdl << " booklet " << d.booklet << " jotf "
                                << d.jotf;
    reached.insert(got.begin(), got.end());
  }
  std::set<std::string> labels;
  for (std::string const& line : Reader({"--set", "olvarin", "--labels"}))
    labels.insert("olvarin#" + line.substr(line.find('\t') + 1));
  EXPECT_EQ(reached, labels);
}

// On QKAX the envelope set comes after the bypass rows and before row 76, the colour set between
// rows 77 and 81 (QKAX has no rows 78 to 80); nothing of another set comes anywhere else.
TEST_F(OlvarinConstraintsCommand, TheCalledSetsComeAtTheirPlaces) {
  std::vector<std::string> origins;
  for (std::string const& line : Listing({"QKAX"}))
    if (line.rfind("query\t", 0) != 0) origins.push_back(line.substr(0, line.find('\t')));
  auto const first = std::find(origins.begin(), origins.end(), "olvarin#1");
  ASSERT_NE(first, origins.end());
  std::vector<std::string> sequence;
  for (auto at = first; at != origins.end(); ++at) {
    std::string const set = at->substr(0, at->find('#'));
    std::string const item = set == "olvarin" ? *at : "<" + set + ">";
    if (sequence.empty() || sequence.back() != item || set == "olvarin") sequence.push_back(item);
  }
  auto place = [&](std::string const& item) {
    return std::find(sequence.begin(), sequence.end(), item) - sequence.begin();
  };
  EXPECT_EQ(place("<EnvelopeSizeType>"), place("olvarin#B12") + 1);
  EXPECT_EQ(place("olvarin#76"), place("<EnvelopeSizeType>") + 1);
  EXPECT_EQ(place("<Colour>"), place("olvarin#77") + 1);
  EXPECT_EQ(place("olvarin#81"), place("<Colour>") + 1);
  EXPECT_EQ(std::count_if(sequence.begin(), sequence.end(), [](std::string const& s) { return s[0] == '<'; }), 2);
}

// The entry reads the product id and takes the media handler first; the booklet's question asks
// for the capabilities integrator; the tray set reads the id and takes the handler, the model's
// set takes it again, the bypass set reads the id; the job-ticket question fetches the
// capabilities integrator again and is the last question.
TEST_F(OlvarinConstraintsCommand, TheQuestionsComeWhereTheSequenceAsksThem) {
  for (Device const& d : {Device{"QKBD", "none"}, Device{"QKBE", "ps", false, false}}) {
    std::vector<std::string> const queries = Queries(Listing(d));
    auto const entry = std::find(queries.begin(), queries.end(), "media-handler\ttaken");
    ASSERT_NE(entry, queries.end());
    ASSERT_NE(entry, queries.begin());
    EXPECT_EQ(*(entry - 1), "id\t" + d.id);
    std::string const booklet = std::string("supported\ttlmd-booklet=") + (d.booklet ? "yes" : "no");
    std::vector<std::string> expected = {"media-handler\ttaken", "pdl\t" + std::string(d.pdl == "ps" ? "512" : "0"),
                                         "capabilities\tfetched", booklet, "id\t" + d.id, "media-handler\ttaken"};
    if (d.id == "QKBD") expected.push_back("media-handler\ttaken");
    expected.push_back("id\t" + d.id);
    EXPECT_EQ(std::vector<std::string>(entry, entry + static_cast<long>(expected.size())), expected) << d.id;
    std::string const jotf = std::string("supported\ttlmd-print-jotf=") + (d.jotf ? "yes" : "no");
    ASSERT_GE(queries.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(queries.end() - 2, queries.end()),
              (std::vector<std::string>{"capabilities\tfetched", jotf}))
        << d.id;
    EXPECT_EQ(std::count(queries.begin(), queries.end(), "capabilities\tfetched"), 2) << d.id;
  }
}

}  // namespace
