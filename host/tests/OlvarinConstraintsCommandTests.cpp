// The Olvarin family's constraint set through tlmhost model constraints on a sample printer made
// an Olvarin device: every row of its two row files as an independent reader renders them, the
// whole sequence each device of a table gets (by product id, driver and two capability answers),
// the sets it hands over at their places, every label reached over the table, the finishing
// set's contexts by product, and the questions asked.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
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

/// Labels "I6", "I7" ... of the second row file from a list such as "6-8,15", in order.
std::vector<std::string> Part2(char group, std::string const& list) {
  std::vector<std::string> labels;
  std::size_t at = 0;
  while (at < list.size()) {
    std::size_t const end = std::min(list.find(',', at), list.size());
    std::string const item = list.substr(at, end - at);
    std::size_t const dash = item.find('-');
    int const first = std::stoi(item), last = dash == std::string::npos ? first : std::stoi(item.substr(dash + 1));
    for (int row = first; row <= last; ++row) labels.push_back("olvarin2#" + std::string(1, group) + std::to_string(row));
    at = end + 1;
  }
  return labels;
}

/// The rows of the second row file by product, as the by-product tables give them: installed
/// options, output destination, finishing; an id none names gets the last entry's.
struct Part2Rows {
  char const* id;
  char const* installable;
  char const* output;
  char const* finishing;
};
constexpr Part2Rows kPart2[] = {
    {"QKAX", "6-8,15,22", "10-12,28", "1-10,18-20,57,58,61-66"},
    {"QKAY", "9-11,40", "2-7,9,24-27", "1,2,4-10,13-17,52,65,66"},
    {"QKAZ", "23-28", "9,19,20", "1-10,18,54-56,65,66"},
    {"QKBA", "6-8,12-14", "2-8", "1-10,18,21,22,54-56,65,66"},
    {"QKBC", "6-8,16,17", "2-7,9", "1-12,18,48-51,59,60,65,66"},
    {"QKBD", "6-8,15,18-21", "2-7", "1-10,18-20,57,58,62-66"},
    {"QKBE", "6-8", "1-7,9", "1-10,18,54-56,65,66"},
    {"QKBF", "5", "9,21-23", "1-10,18,23-26,38-47,53,65,66"},
    {"QKBG", "1-4", "9,13-18", "1-10,18-20,27-37,57,58,62-66"},
    {"Z113", "29-39", "9", "1-10,18,54-56,65,66"},
    {nullptr, "", "9", "1-10,18,54-56,65,66"},
};

/// The whole Olvarin pass of a device: the first row file's sequence with the second file's
/// sets at their places (installed options before row 74, the output destination after row 75,
/// finishing after the bypass rows, right before row 76 as the envelope set is another set's).
std::vector<std::string> ExpectedWholePass(Device const& d) {
  Part2Rows const* rows = &kPart2[std::size(kPart2) - 1];
  for (Part2Rows const& entry : kPart2)
    if (entry.id && d.id == entry.id) rows = &entry;
  std::vector<std::string> pass = Expected(d);
  auto insertBefore = [&](std::string const& label, std::vector<std::string> const& added) {
    auto const at = std::find(pass.begin(), pass.end(), label);
    ASSERT_NE(at, pass.end()) << label;
    pass.insert(at, added.begin(), added.end());
  };
  insertBefore("olvarin#74", rows->installable[0] ? Part2('I', rows->installable) : std::vector<std::string>{});
  insertBefore("olvarin#76", Part2('F', rows->finishing));
  auto const after75 = std::find(pass.begin(), pass.end(), "olvarin#75");
  std::vector<std::string> const output = Part2('O', rows->output);
  if (after75 != pass.end()) pass.insert(after75 + 1, output.begin(), output.end());
  return pass;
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

class OlvarinConstraintsCommand : public tlm::testing::SamplePrinterTest {
 protected:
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

// On QKAX the finishing rows follow the bypass rows, the envelope set comes after them and before
// row 76, the colour set between rows 77 and 81 (QKAX has no rows 78 to 80); nothing of another
// set comes anywhere else.
TEST_F(OlvarinConstraintsCommand, TheCalledSetsComeAtTheirPlaces) {
  std::vector<std::string> origins;
  for (std::string const& line : Listing({"QKAX"}))
    if (line.rfind("query\t", 0) != 0) origins.push_back(line.substr(0, line.find('\t')));
  auto const first = std::find(origins.begin(), origins.end(), "olvarin#1");
  ASSERT_NE(first, origins.end());
  std::vector<std::string> sequence;
  for (auto at = first; at != origins.end(); ++at) {
    std::string const set = at->substr(0, at->find('#'));
    bool const family = set == "olvarin" || set == "olvarin2";
    std::string const item = family ? *at : "<" + set + ">";
    if (sequence.empty() || sequence.back() != item || family) sequence.push_back(item);
  }
  auto place = [&](std::string const& item) {
    return std::find(sequence.begin(), sequence.end(), item) - sequence.begin();
  };
  EXPECT_EQ(place("olvarin2#F1"), place("olvarin#B12") + 1);
  EXPECT_EQ(place("<EnvelopeSizeType>"), place("olvarin2#F66") + 1);
  EXPECT_EQ(place("olvarin#76"), place("<EnvelopeSizeType>") + 1);
  EXPECT_EQ(place("<Colour>"), place("olvarin#77") + 1);
  EXPECT_EQ(place("olvarin#81"), place("<Colour>") + 1);
  EXPECT_EQ(std::count_if(sequence.begin(), sequence.end(), [](std::string const& s) { return s[0] == '<'; }), 2);
}

// The entry reads the product id and takes the media handler first; the booklet's question asks
// for the capabilities integrator; the installed-option and output-destination sets read the id;
// the tray set reads the id and takes the handler, the model's set takes it again, the bypass and
// finishing sets read the id; the job-ticket question fetches the capabilities integrator again
// and is the last question.
TEST_F(OlvarinConstraintsCommand, TheQuestionsComeWhereTheSequenceAsksThem) {
  for (Device const& d : {Device{"QKBD", "none"}, Device{"QKBE", "ps", false, false}}) {
    std::vector<std::string> const queries = Queries(Listing(d));
    auto const entry = std::find(queries.begin(), queries.end(), "media-handler\ttaken");
    ASSERT_NE(entry, queries.end());
    ASSERT_NE(entry, queries.begin());
    EXPECT_EQ(*(entry - 1), "id\t" + d.id);
    std::string const booklet = std::string("supported\ttlmd-booklet=") + (d.booklet ? "yes" : "no");
    std::vector<std::string> expected = {"media-handler\ttaken", "pdl\t" + std::string(d.pdl == "ps" ? "512" : "0"),
                                         "capabilities\tfetched", booklet, "id\t" + d.id, "id\t" + d.id,
                                         "id\t" + d.id, "media-handler\ttaken"};
    if (d.id == "QKBD") expected.push_back("media-handler\ttaken");
    expected.push_back("id\t" + d.id);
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

// The second row file: every row as the independent reader renders it, each group numbered from
// 1 without gaps (40 installed-option, 28 output-destination and 66 finishing rows), the
// finishing rows' info messages as their tables give them (row 20's 42222 and row 21's 10510
// differ from the other rows of their media types).
TEST_F(OlvarinConstraintsCommand, AllRowsOfTheSecondFileAreAsAnIndependentReaderRendersThem) {
  std::vector<std::string> const rendered = Reader({"--set", "olvarin2"});
  std::vector<std::string> const listed = Constraints({"--all-rows", "--set", "olvarin2"});
  EXPECT_EQ(listed, rendered);
  std::vector<std::string> expected = Part2('I', "1-40");
  for (std::string const& label : Part2('O', "1-28")) expected.push_back(label);
  for (std::string const& label : Part2('F', "1-66")) expected.push_back(label);
  EXPECT_EQ(Origins(rendered, "olvarin2#"), expected);
  // Rows 1-66 of the finishing set, "-" where a row has no info message.
  char const* const info[] = {
      "10514", "10513", "10508", "42223", "10509", "10511", "42224", "10512", "1639",  "10510",  // 1-10
      "10532", "10533", "10570", "42225", "42226", "42951", "42952", "10507", "42202", "42222",  // 11-20
      "10510", "-",     "10570", "10510", "42225", "42226", "10514", "15022", "10507", "10513",  // 21-30
      "10508", "10509", "15021", "1639",  "10570", "42202", "10510", "10514", "10513", "10508",  // 31-40
      "10509", "15021", "42225", "1639",  "10570", "42202", "10510", "10515", "15020", "10515",  // 41-50
      "-",     "10515", "10515", "10515", "-",     "15020", "10515", "15020", "-",     "-",      // 51-60
      "-",     "-",     "-",     "-",     "-",     "10515"};                                     // 61-66
  std::vector<std::string> got, want;
  for (std::string const& line : listed) {
    if (line.rfind("olvarin2#F", 0) != 0) continue;
    std::size_t const at = line.find(" info=");
    ASSERT_NE(at, std::string::npos) << line;
    got.push_back(line.substr(at + 6, line.find(' ', at + 1) - at - 6));
  }
  for (char const* one : info) want.emplace_back(one);
  EXPECT_EQ(got, want);
}

// The whole Olvarin pass over the device table, both row files, compared in order; every label
// of the second file reached by some device. A lower-case id is none of the named ones.
TEST_F(OlvarinConstraintsCommand, EachDeviceGetsTheWholePassWithTheSecondFilesSetsAtTheirPlaces) {
  std::set<std::string> reached;
  for (Device const& d : DeviceTable()) {
    std::vector<std::string> const got = Origins(Listing(d), "olvarin");
    EXPECT_EQ(got, ExpectedWholePass(d)) << "id '" << d.id << "' pdl " << d.pdl << " booklet " << d.booklet
                                         << " jotf " << d.jotf;
    for (std::string const& origin : got)
      if (origin.rfind("olvarin2#", 0) == 0) reached.insert(origin);
  }
  std::set<std::string> labels;
  for (std::string const& line : Reader({"--set", "olvarin2", "--labels"}))
    labels.insert("olvarin2#" + line.substr(line.find('\t') + 1));
  EXPECT_EQ(reached, labels);
}

// The finishing set's media and sides contexts: on QKBD and QKAX the job's and its exception
// pages' (which the listing names by the predefined set they make up), elsewhere the job's own
// media collection and the job itself.
TEST_F(OlvarinConstraintsCommand, TheFinishingContextsCoverTheExceptionPagesOnQkbdAndQkaxOnly) {
  for (char const* id : {"QKBD", "QKAX", "QKBG", "QKBC", "QKAY", "QKZZ", "qkbd"}) {
    bool const both = std::string(id) == "QKBD" || std::string(id) == "QKAX";
    std::string row1;
    for (std::string const& line : Listing({id}))
      if (line.rfind("olvarin2#F1\t", 0) == 0) row1 = line;
    ASSERT_FALSE(row1.empty()) << id;
    std::string const media = both ? "media-type@AnyJobOrExceptionEffectiveMediaCol" : "tlmd-effective-col/media-col/media-type";
    std::string const sides = both ? "sides@AnyJobOrException" : "sides";
    EXPECT_EQ(row1.substr(0, row1.find(" = ")), "olvarin2#F1\t" + media) << id;
    EXPECT_NE(row1.find("\t" + sides + " = "), std::string::npos) << id << ": " << row1;
  }
}

}  // namespace
