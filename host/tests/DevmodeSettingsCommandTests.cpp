// tlmhost devmode settings and job items: the printer's DEVMODE through the feature manager into
// the data model and back, checked by the python reader of the DEVMODE's layout, the change kept
// for the next model; and a job's data items as its device context handed them over.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../../utilities/utilitiesdll/tests/OutsideTool.h"
#include "TempRoot.h"
#include "TlmhostRun.h"
#include "tlmwin/spooler.h"
#include "tlmwin/ui.h"

namespace tlm::testing {
namespace {

namespace fs = std::filesystem;

constexpr char const* kModels[] = {"Talmo Model 31", "Talmo Model 24"};

std::vector<std::string> Lines(std::string const& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool Has(std::vector<std::string> const& lines, std::string const& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The current value column of a settings listing's path.
std::string ValueOf(std::string const& listing, std::string const& path) {
  for (std::string const& line : Lines(listing)) {
    if (line.rfind(path + "\t", 0) != 0) continue;
    std::vector<std::string> cells;
    std::istringstream in(line);
    for (std::string cell; std::getline(in, cell, '\t');) cells.push_back(cell);
    return cells.size() > 3 ? cells[3] : "";
  }
  return "(absent)";
}

class DevmodeSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(fs::path(TLM_DRIVER_PACKAGE_DIR) / "tlmmodels.tsv")) GTEST_SKIP() << "the driver package is not built";
    ASSERT_EQ(Tlmhost({"install"}).exitCode, 0);
    for (char const* model : kModels) ASSERT_EQ(Tlmhost({"printer", "add", model, "--model", model}).exitCode, 0);
  }
  TlmhostRun Tlmhost(std::vector<std::string> args) { return RunTlmhost(root_.Path(), std::move(args)); }
  std::vector<std::string> Python(std::vector<std::string> args) {
    args.insert(args.begin(), {"python3", TLM_SOURCE_DIR "/host/tests/DevmodeReader.py"});
    auto out = RunTool(args);
    EXPECT_TRUE(out) << "the python reader failed";
    return Lines(out ? *out : "");
  }
  TempRoot root_;
};

TEST_F(DevmodeSettingsTest, AChangeGoesIntoTheDevmodeAndTheNextModelStartsFromIt) {
  if (!RunTool({"python3", "-c", "pass"})) GTEST_SKIP() << "python3 is needed for this test";
  struct Case {
    char const* assignment;
    char const* path;
    char const* value;
    char const* field;  // the public field as the python reader shows it
    bool stays;         // whether the later changes leave it
  };
  Case const orientation{"tlmd-ms-orientation=ms-landscape", "tlmd-ms-orientation", "ms-landscape",
                         "public\tdmOrientation\t2", true};
  Case const copies{"tlmd-ms-copies=3", "tlmd-ms-copies", "3", "public\tdmCopies\t3", true};  // an integer feature
  struct Printer {
    char const* name;
    std::vector<Case> cases;
  };
  // Colour models print in colour unless told otherwise. On a printer with colour presets the
  // colour mode follows the preset (through the output correction). Without colour management
  // the preset is none, and a colour preset puts the colour management back on the device.
  std::vector<Case> const colourPresets = {
      orientation,
      {"tlmd-ms-icm-method=ms-none", "tlmd-ms-icm-method", "ms-none", "public\tdmICMMethod\t1", false},
      {"color-adjustment-set=monochrome-grayscale", "tlmd-ms-color-mode", "monochrome-grayscale", "public\tdmColor\t1",
       true},
      copies};
  Printer const printers[] = {{"Talmo Model 31", colourPresets}, {"Talmo Model 24", colourPresets}};
  for (Printer const& p : printers) {
    char const* const printer = p.name;
    SCOPED_TRACE(printer);
    std::string const file = (root_.Path() / (std::string(printer) + ".devmode")).string();
    for (Case const& c : p.cases) {
      SCOPED_TRACE(c.assignment);
      TlmhostRun set = Tlmhost({"devmode", "settings", printer, c.assignment});
      ASSERT_EQ(set.exitCode, 0) << set.err;
      EXPECT_EQ(ValueOf(set.out, c.path), c.value) << set.out;  // listed as changed
      // The DEVMODE kept as the user's carries it, as a reader of the layout of its own finds it.
      TlmhostRun show = Tlmhost({"devmode", "show", printer, "--user", "--out", file});
      ASSERT_EQ(show.exitCode, 0) << show.err;
      std::vector<std::string> const read = Python({"read", file});
      EXPECT_TRUE(Has(read, c.field)) << show.out;
      // Mapped back into a model, by this command and by model settings alike.
      EXPECT_EQ(ValueOf(Tlmhost({"devmode", "settings", printer}).out, c.path), c.value);
      EXPECT_EQ(ValueOf(Tlmhost({"model", "settings", printer}).out, c.path), c.value);
    }
    // Every earlier change that the later ones leave stayed in the DEVMODE.
    std::vector<std::string> const read = Python({"read", file});
    for (Case const& c : p.cases)
      if (c.stays) {
        EXPECT_TRUE(Has(read, c.field)) << c.assignment;
      }
  }
}

// The listing's model is built from the driver's own sources, so it applies the driver's rules
// before anything is kept: on Model 33, the fax sample, a fax job sends one copy, and copies=4
// beside the fax job type is taken back by the model itself, not by the driver's merge; nothing
// is reported as not standing, and the kept DEVMODE holds what was listed.
TEST_F(DevmodeSettingsTest, TheListedModelAppliesTheDriversRulesBeforeTheDevmodeIsKept) {
  char const* const printer = "Talmo Model 33";
  ASSERT_EQ(Tlmhost({"printer", "add", printer, "--model", printer}).exitCode, 0);
  ASSERT_EQ(ValueOf(Tlmhost({"devmode", "settings", printer}).out, "tlmd-job-type"), "normal-print");
  TlmhostRun const change = Tlmhost({"devmode", "settings", printer, "tlmd-job-type=fax", "tlmd-ms-copies=4"});
  EXPECT_EQ(change.exitCode, 0) << change.err;
  EXPECT_EQ(change.err, "");
  EXPECT_EQ(ValueOf(change.out, "tlmd-job-type"), "fax");
  EXPECT_EQ(ValueOf(change.out, "tlmd-ms-copies"), "(absent)");
  std::string const next = Tlmhost({"devmode", "settings", printer}).out;
  EXPECT_EQ(ValueOf(next, "tlmd-job-type"), "fax");
  EXPECT_EQ(ValueOf(next, "tlmd-ms-copies"), "1");
}

// What the product's settings table offers stands in the DEVMODE the driver keeps: the driver's
// model is built from the same sources as the listing's, so it neither drops the value nor puts
// its table-less default back. One change per case on a fresh printer; then listed as kept.
TEST_F(DevmodeSettingsTest, WhatTheSettingsTableOffersStandsInTheDriversDevmode) {
  struct Case {
    char const* model;
    std::vector<std::string> assignments;
    std::vector<std::pair<char const*, char const*>> kept;  // path, value as listed afterwards
  } const cases[] = {
      {"Talmo Model 31", {"tlmd-cover-options=cover-front-only"}, {{"tlmd-cover-options", "cover-front-only"}}},
      // Uncollated copies round trip (the collation is the plug-in's own mapping of dmCollate).
      {"Talmo Model 31",
       {"tlmd-ms-copies=3", "tlmd-ms-collation=uncollated"},
       {{"tlmd-ms-copies", "3"}, {"tlmd-ms-collation", "uncollated"}}},
      // The fax sample sends faxes over the network: its fax job type stands.
      {"Talmo Model 33", {"tlmd-job-type=fax"}, {{"tlmd-job-type", "fax"}}},
  };
  int n = 0;
  for (Case const& c : cases) {
    std::string const printer = "P" + std::to_string(++n);
    SCOPED_TRACE(printer + " " + c.model + " " + c.assignments[0]);
    ASSERT_EQ(Tlmhost({"printer", "add", printer, "--model", c.model}).exitCode, 0);
    std::vector<std::string> args{"devmode", "settings", printer};
    args.insert(args.end(), c.assignments.begin(), c.assignments.end());
    TlmhostRun const change = Tlmhost(args);
    EXPECT_EQ(change.exitCode, 0) << change.err;
    EXPECT_EQ(change.err, "");
    std::string const listed = Tlmhost({"devmode", "settings", printer}).out;
    for (auto const& [path, value] : c.kept) EXPECT_EQ(ValueOf(listed, path), value) << path;
  }
}

// Every setting the DEVMODE keeps is listed with the value it keeps, and every setting the
// dictionary saves in the DEVMODE that the listing shows specified is kept there: the python
// reader unpacks the plug-in part's data-model state (the cabinet through cabextract) and names
// its settings from the dictionary's tables.
TEST_F(DevmodeSettingsTest, TheDevmodesStateAndTheListingHoldTheSameSettings) {
  if (!RunTool({"python3", "-c", "pass"})) GTEST_SKIP() << "python3 is needed for this test";
  if (!RunTool({"cabextract", "--version"})) GTEST_SKIP() << "cabextract is needed for this test";
  std::vector<std::string> saved = Python({"saved"});
  std::sort(saved.begin(), saved.end());
  for (char const* printer : kModels) {
    SCOPED_TRACE(printer);
    TlmhostRun const change = Tlmhost({"devmode", "settings", printer, "tlmd-cover-options=cover-front-only"});
    ASSERT_EQ(change.exitCode, 0) << change.err;
    std::string const file = (root_.Path() / "kept.devmode").string();
    ASSERT_EQ(Tlmhost({"devmode", "show", printer, "--user", "--out", file}).exitCode, 0);
    std::map<std::string, std::string> state;
    for (std::string const& line : Python({"state", file})) {
      std::vector<std::string> cells;
      std::istringstream in(line);
      for (std::string cell; std::getline(in, cell, '\t');) cells.push_back(cell);
      ASSERT_EQ(cells.size(), 3u) << line;
      state[cells[1]] = cells[2];
    }
    EXPECT_EQ(state["tlmd-cover-options"], "cover-front-only");
    std::string const listing = Tlmhost({"devmode", "settings", printer}).out;
    for (auto const& [path, value] : state) {
      if (value == "(list)" || value == "(data)" || value == "(unspecified)") continue;
      EXPECT_EQ(ValueOf(listing, path), value) << path << " is kept in the DEVMODE";
    }
    for (std::string const& line : Lines(listing)) {
      std::vector<std::string> cells;
      std::istringstream in(line);
      for (std::string cell; std::getline(in, cell, '\t');) cells.push_back(cell);
      ASSERT_GE(cells.size(), 3u) << line;
      // Top-level settings with a value of their own; a collection is compared by its members.
      if (cells[0].find('/') != std::string::npos || cells[1] == "AVTE_LISTOFATTRIBUTES" || cells[2] != "specified")
        continue;
      if (!std::binary_search(saved.begin(), saved.end(), cells[0])) continue;
      EXPECT_TRUE(state.count(cells[0])) << cells[0] << " is listed but not kept in the DEVMODE";
    }
  }
}

// The driver reads the product's settings table for its model: one that cannot be read (a FIFO
// in its place, which would block a reader, or rows that are no table) leaves the driver's model
// without it, and its merges go on at once.
TEST_F(DevmodeSettingsTest, ASettingsTableTheDriverCannotReadLeavesItsMergesWorking) {
  fs::path const table = root_.Path() / "drivers/x64/3/Talmo/Product Data/tlmQKAVKq/V5.0/QKAV/HostSettings.tsv";
  ASSERT_TRUE(fs::is_regular_file(table));
  fs::path const file = root_.Path() / "merged.devmode";
  for (char const* kind : {"fifo", "malformed"}) {
    SCOPED_TRACE(kind);
    fs::remove(table);
    if (std::string(kind) == "fifo") {
      ASSERT_EQ(mkfifo(table.c_str(), 0600), 0);
    } else {
      std::ofstream(table) << "feature\tcapability\tdefault\nno-such-feature\tany\t\n";
    }
    TlmhostRun const show = Tlmhost({"devmode", "show", kModels[0], "--out", file.string()});
    EXPECT_EQ(show.exitCode, 0) << show.err;
    EXPECT_TRUE(fs::is_regular_file(file));
    fs::remove(file);
  }
}

// The driver keeps a DEVMODE through its own merges, which may take a value back that the model
// offers: Model 22 offers A6, a paper the base driver names no number for, so the driver keeps
// Letter. What is listed is what was kept; the value taken back is named (exit 3), the rest stays.
TEST_F(DevmodeSettingsTest, AValueTheDriverTakesBackIsNamedNotListedAsSet) {
  char const* const printer = "Talmo Model 22";
  ASSERT_EQ(Tlmhost({"printer", "add", printer, "--model", printer}).exitCode, 0);
  std::string const size = "media-col/tlmd-media-size-option";
  TlmhostRun const change = Tlmhost({"devmode", "settings", printer, size + "=iso-a6", "tlmd-ms-copies=4"});
  EXPECT_EQ(change.exitCode, 3) << change.err;
  EXPECT_EQ(change.err, "tlmhost devmode settings: " + size + "=iso-a6 did not stand: the driver kept na-letter\n");
  EXPECT_EQ(ValueOf(change.out, size), "(absent)");
  EXPECT_EQ(ValueOf(change.out, "tlmd-ms-copies"), "4");
  std::string const next = Tlmhost({"devmode", "settings", printer}).out;
  EXPECT_EQ(ValueOf(next, size), "na-letter");
  EXPECT_EQ(ValueOf(next, "tlmd-ms-copies"), "4");
}

// A change kept as the printer's own is checked against the printer's own, also when the user
// keeps a DEVMODE of their own, which stays as it was.
TEST_F(DevmodeSettingsTest, AChangeKeptAsThePrintersOwnIsCheckedThereAndLeavesTheUsersOwn) {
  if (!RunTool({"python3", "-c", "pass"})) GTEST_SKIP() << "python3 is needed for this test";
  char const* const printer = kModels[0];
  ASSERT_EQ(Tlmhost({"devmode", "settings", printer, "tlmd-ms-copies=2"}).exitCode, 0);
  TlmhostRun const change = Tlmhost({"devmode", "settings", printer, "tlmd-ms-copies=5", "--default"});
  EXPECT_EQ(change.exitCode, 0) << change.err;
  EXPECT_EQ(change.err, "");
  EXPECT_EQ(ValueOf(change.out, "tlmd-ms-copies"), "5") << change.out;
  std::string const file = (root_.Path() / "kept.devmode").string();
  struct Kept {
    char const* which;
    char const* field;
  } const kept[] = {{"--global", "public\tdmCopies\t5"}, {"--user", "public\tdmCopies\t2"}};
  for (Kept const& k : kept) {
    TlmhostRun const show = Tlmhost({"devmode", "show", printer, k.which, "--out", file});
    ASSERT_EQ(show.exitCode, 0) << show.err;
    EXPECT_TRUE(Has(Python({"read", file}), k.field)) << k.which;
  }
  EXPECT_EQ(ValueOf(Tlmhost({"devmode", "settings", printer}).out, "tlmd-ms-copies"), "2") << "the user's own first";
}

// Two changes of the same user's DEVMODE at once both stand: each reads, changes and keeps the
// DEVMODE while the other waits, and each reports what it kept.
TEST_F(DevmodeSettingsTest, TwoChangesAtOnceBothStand) {
  char const* const printer = kModels[0];
  struct Change {
    char const* path;
    char const* values[2];
  } const changes[] = {{"tlmd-ms-orientation", {"ms-landscape", "ms-portrait"}},
                       {"tlmd-ms-copies", {"3", "4"}}};
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    pid_t pids[2];
    std::string outs[2], errs[2];
    for (int i = 0; i < 2; ++i) {
      outs[i] = (root_.Path() / ("change" + std::to_string(i) + ".out")).string();
      errs[i] = (root_.Path() / ("change" + std::to_string(i) + ".err")).string();
      std::string const assignment = std::string(changes[i].path) + "=" + changes[i].values[round % 2];
      pids[i] = StartTlmhost({"devmode", "settings", printer, assignment}, outs[i], errs[i]);
      ASSERT_GT(pids[i], 0);
    }
    for (int i = 0; i < 2; ++i) {
      int status = 0;
      ASSERT_EQ(waitpid(pids[i], &status, 0), pids[i]);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadWholeFile(errs[i]);
    }
    std::string const kept = Tlmhost({"devmode", "settings", printer}).out;
    for (Change const& c : changes) EXPECT_EQ(ValueOf(kept, c.path), c.values[round % 2]) << c.path;
  }
}

// Every image colour-management intent the model lets stand is kept in the DEVMODE's public
// field as its number there, on a PCL and a PostScript printer, read back by the layout's own
// reader and by the next model; the base driver's merge once kept only its own default there.
// The driver's colour management is asked for, since the device's own disables the intent.
TEST_F(DevmodeSettingsTest, EveryIcmIntentTheModelLetsStandIsKeptInThePublicField) {
  if (!RunTool({"python3", "-c", "pass"})) GTEST_SKIP() << "python3 is needed for this test";
  struct Intent {
    char const* value;
    int field;  // dmICMIntent: DMICM_SATURATE 1, DMICM_CONTRAST 2, DMICM_COLORIMETRIC 3, DMICM_ABS_COLORIMETRIC 4
  } const intents[] = {{"ms-saturation", 1}, {"ms-contrast", 2}, {"ms-colorimetric", 3}, {"ms-abs-colorimetric", 4}};
  auto fieldOf = [&](std::string const& value) {
    for (Intent const& intent : intents)
      if (value == intent.value) return intent.field;
    return 0;
  };
  for (char const* printer : kModels) {
    for (Intent const& intent : intents) {
      SCOPED_TRACE(std::string(printer) + " " + intent.value);
      std::string const assignment = std::string("tlmd-ms-icm-intent=") + intent.value;
      // model set lists what changed: an intent it does not list stayed as the model had it.
      std::string allowed =
          ValueOf(Tlmhost({"model", "set", printer, "tlmd-ms-icm-method=ms-driver", assignment}).out, "tlmd-ms-icm-intent");
      if (allowed == "(absent)") allowed = ValueOf(Tlmhost({"model", "settings", printer}).out, "tlmd-ms-icm-intent");
      ASSERT_NE(fieldOf(allowed), 0) << allowed;
      TlmhostRun const change = Tlmhost({"devmode", "settings", printer, "tlmd-ms-icm-method=ms-driver", assignment});
      EXPECT_EQ(change.exitCode, 0) << change.err;
      EXPECT_EQ(change.err, "");
      std::string const file = (root_.Path() / "intent.devmode").string();
      ASSERT_EQ(Tlmhost({"devmode", "show", printer, "--user", "--out", file}).exitCode, 0);
      std::vector<std::string> const read = Python({"read", file});
      EXPECT_TRUE(Has(read, "public\tdmICMIntent\t" + std::to_string(fieldOf(allowed)))) << allowed;
      EXPECT_TRUE(Has(read, "public\tdmICMMethod\t3"));
      EXPECT_EQ(ValueOf(Tlmhost({"devmode", "settings", printer}).out, "tlmd-ms-icm-intent"), allowed);
    }
  }
}

// An application's DEVMODE may carry an intent number the driver has no value for (none, a
// user-defined one from 256, the highest bit set): the merge keeps the model's own intent in the
// field and the DEVMODE stays whole, and a job prints from it.
TEST_F(DevmodeSettingsTest, AnIntentTheDriverDoesNotKnowMergesToTheModelsOwn) {
  if (!RunTool({"python3", "-c", "pass"})) GTEST_SKIP() << "python3 is needed for this test";
  char const* const printer = kModels[0];
  std::string const own = (root_.Path() / "own.devmode").string();
  ASSERT_EQ(Tlmhost({"devmode", "show", printer, "--out", own}).exitCode, 0);
  std::string const bytes = ReadWholeFile(own);
  ASSERT_GT(bytes.size(), 200u);
  std::string const kept = "public\tdmICMIntent\t" + std::to_string([&] {
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data() + 192, sizeof value);
    return value;
  }());
  for (std::uint32_t intent : {0u, 5u, 256u, 0x7FFFFFFFu, 0x80000000u}) {
    SCOPED_TRACE(intent);
    std::string crafted = bytes;
    std::uint32_t fields = 0;
    std::memcpy(&fields, crafted.data() + 72, sizeof fields);
    fields |= 0x01000000u;  // DM_ICMINTENT
    std::memcpy(crafted.data() + 72, &fields, sizeof fields);
    std::memcpy(crafted.data() + 192, &intent, sizeof intent);
    std::string const in = (root_.Path() / "crafted.devmode").string();
    std::ofstream(in, std::ios::binary) << crafted;
    std::string const out = (root_.Path() / "merged.devmode").string();
    TlmhostRun const show = Tlmhost({"devmode", "show", printer, "--in", in, "--out", out});
    ASSERT_EQ(show.exitCode, 0) << show.err;
    std::vector<std::string> const read = Python({"read", out});
    EXPECT_TRUE(Has(read, kept)) << show.out;
    EXPECT_EQ(Tlmhost({"job", "print", printer, "--pages", "1", "--devmode", in}).exitCode, 0);
  }
}

// The special pages a model command saved in a state reach the DEVMODE the driver keeps, the
// assignments after them: the kept DEVMODE's state, read by the python reader, holds both, and
// the next model starts from it.
TEST_F(DevmodeSettingsTest, AModelStatesSettingsGoIntoTheDevmodeBeforeTheAssignments) {
  if (!RunTool({"python3", "-c", "pass"})) GTEST_SKIP() << "python3 is needed for this test";
  if (!RunTool({"cabextract", "--version"})) GTEST_SKIP() << "cabextract is needed for this test";
  char const* const printer = kModels[1];
  std::string const state = (root_.Path() / "special pages.state").string();
  TlmhostRun const saved =
      Tlmhost({"model", "special-pages", "option", printer, "cover-front-only", "--save-state", state});
  ASSERT_EQ(saved.exitCode, 0) << saved.err;
  TlmhostRun const change =
      Tlmhost({"devmode", "settings", printer, "--from-state", state, "tlmd-ms-copies=3"});
  ASSERT_EQ(change.exitCode, 0) << change.err;
  EXPECT_EQ(change.err, "");
  EXPECT_EQ(ValueOf(change.out, "tlmd-cover-options"), "cover-front-only") << change.out;
  EXPECT_EQ(ValueOf(change.out, "tlmd-ms-copies"), "3") << change.out;
  std::string const file = (root_.Path() / "kept.devmode").string();
  ASSERT_EQ(Tlmhost({"devmode", "show", printer, "--user", "--out", file}).exitCode, 0);
  std::vector<std::string> const kept = Python({"state", file});
  EXPECT_TRUE(Has(kept, "state\ttlmd-cover-options\tcover-front-only"));
  EXPECT_TRUE(Has(kept, "state\tcover-front/cover-type\tprint-none")) << "the cover the state holds";
  EXPECT_TRUE(Has(Python({"read", file}), "public\tdmCopies\t3"));
  TlmhostRun const listed = Tlmhost({"model", "special-pages", "list", printer});
  EXPECT_TRUE(Has(Lines(listed.out), "front-cover\t-\t-")) << listed.out;

  // A state alone, kept as the printer's own, goes in the same way.
  std::string const plain = (root_.Path() / "plain.state").string();
  ASSERT_EQ(Tlmhost({"model", "special-pages", "option", printer, "cover-none", "--save-state", plain}).exitCode, 0);
  TlmhostRun const alone = Tlmhost({"devmode", "settings", printer, "--from-state", plain, "--default"});
  ASSERT_EQ(alone.exitCode, 0) << alone.err;
  ASSERT_EQ(Tlmhost({"devmode", "show", printer, "--global", "--out", file}).exitCode, 0);
  EXPECT_TRUE(Has(Python({"state", file}), "state\ttlmd-cover-options\tcover-none"));
}

// A page exception stays whole in the DEVMODE the driver keeps and in every later merge of it
// through the driver's own data model, whose last step checks each exception's members against
// what the printer offers in one: its pages, sides and media type, read by the python reader.
TEST_F(DevmodeSettingsTest, APageExceptionStaysWholeThroughTheDriversMerges) {
  if (!RunTool({"python3", "-c", "pass"})) GTEST_SKIP() << "python3 is needed for this test";
  if (!RunTool({"cabextract", "--version"})) GTEST_SKIP() << "cabextract is needed for this test";
  char const* const printer = kModels[1];
  std::string const state = (root_.Path() / "exception.state").string();
  TlmhostRun const saved = Tlmhost({"model", "special-pages", "exception", "add", printer, "2-3", "sides=two-sided-short-edge",
                                    "media-col/media-type=cardstock", "--save-state", state});
  ASSERT_EQ(saved.exitCode, 0) << saved.err;
  ASSERT_EQ(Tlmhost({"devmode", "settings", printer, "--from-state", state}).exitCode, 0);
  std::string const kept = (root_.Path() / "kept.devmode").string();
  std::string const merged = (root_.Path() / "merged.devmode").string();
  ASSERT_EQ(Tlmhost({"devmode", "show", printer, "--user", "--out", kept}).exitCode, 0);
  // The driver's caches would answer the second merge with the first: they go, so that its
  // data model merges it anew.
  ASSERT_EQ(Tlmhost({"devmode", "caches", printer, "--clear"}).exitCode, 0);
  ASSERT_EQ(Tlmhost({"devmode", "show", printer, "--in", kept, "--out", merged}).exitCode, 0);
  // The reader names the list's items by the dictionary's item names: "value" for an exception,
  // "value" again for its page ranges.
  for (std::string const& file : {kept, merged}) {
    SCOPED_TRACE(file);
    std::vector<std::string> const read = Python({"state", file});
    EXPECT_TRUE(Has(read, "state\ttlmd-one-or-more-exceptions\ttrue"));
    EXPECT_TRUE(Has(read, "state\tvalue/0/value/0\t2-3")) << "the exception's pages";
    EXPECT_TRUE(Has(read, "state\tvalue/0/sides\ttwo-sided-short-edge"));
    EXPECT_TRUE(Has(read, "state\tvalue/0/media-col/media-type\tcardstock"));
  }
  TlmhostRun const listed = Tlmhost({"model", "special-pages", "list", printer});
  EXPECT_TRUE(Has(Lines(listed.out), "exception\t2-3\t-")) << listed.out;

  // An exception of more ranges than the DEVMODE's part holds is named, not taken as kept: the
  // DEVMODE keeps the one exception it had (the state holds it and the new one).
  std::string ranges;
  for (int page = 1; page < 2000; page += 2) ranges += (ranges.empty() ? "" : ",") + std::to_string(page);
  std::string const large = (root_.Path() / "large.state").string();
  ASSERT_EQ(Tlmhost({"model", "special-pages", "exception", "add", printer, ranges, "sides=one-sided", "--save-state", large})
                .exitCode,
            0);
  TlmhostRun const tooMany = Tlmhost({"devmode", "settings", printer, "--from-state", large});
  EXPECT_EQ(tooMany.exitCode, 3) << tooMany.err;
  EXPECT_EQ(tooMany.err, "tlmhost devmode settings: the DEVMODE the driver kept holds 1 of the 2 page exceptions asked for\n");
}

// Every sample model keeps a page exception of its own sides and a media type it offers, and a
// front cover, through the driver's merges: the capability check that ends the driver's
// population keeps only the members their capabilities name, so each model's capabilities
// document must name them.
TEST_F(DevmodeSettingsTest, EverySampleModelKeepsItsPageExceptionThroughTheDriversMerges) {
#if defined(__SANITIZE_THREAD__)
  // It starts no threads of its own, only tlmhost runs, one model after another; its outcomes
  // are the other builds' to check, and its runs outlast the test's limit under ThreadSanitizer.
  GTEST_SKIP() << "every sample model's runs are checked in the builds without ThreadSanitizer";
#endif
  if (!RunTool({"python3", "-c", "pass"})) GTEST_SKIP() << "python3 is needed for this test";
  if (!RunTool({"cabextract", "--version"})) GTEST_SKIP() << "cabextract is needed for this test";
  // The capabilities document of this model does not say what a page exception holds: the
  // driver's merge empties its exceptions, and the DEVMODE keeps none. A model whose document
  // gains the block leaves this list.
  std::vector<std::string> const undescribed = {"Talmo Model 31"};
  // On the Cavrel models an exception's media takes the job's size as Mixed_Sizes, and the
  // family's rules print a page of mixed sizes on one side only: their exceptions ask for it.
  std::vector<std::string> const oneSidedExceptions = {"Talmo Model 22", "Talmo Model 23"};
  auto offered = [](std::string const& listing, std::string const& path) {
    std::vector<std::string> values;
    std::string const cell = ValueOf(listing, path);
    if (cell == "(absent)") return values;
    std::istringstream in(cell);
    for (std::string value; std::getline(in, value, ',');)
      if (!value.empty()) values.push_back(value);
    return values;
  };
  std::ifstream list(fs::path(TLM_DRIVER_PACKAGE_DIR) / "tlmmodels.tsv");
  std::string line;
  std::getline(list, line);  // the header
  std::size_t models = 0;
  std::size_t kept = 0;
  for (; std::getline(list, line); ++models) {
    std::string const model = line.substr(0, line.find('\t'));
    SCOPED_TRACE(model);
    bool const described = std::find(undescribed.begin(), undescribed.end(), model) == undescribed.end();
    std::string const printer = "E " + model;
    ASSERT_EQ(Tlmhost({"printer", "add", printer, "--model", model}).exitCode, 0);
    // The exception asks for one of the model's own sides and one of its media types other than
    // the first (the job's own), a different one for each model.
    TlmhostRun const capabilities = Tlmhost({"model", "settings", printer, "--capabilities"});
    ASSERT_EQ(capabilities.exitCode, 0) << capabilities.err;
    std::vector<std::string> const sides = offered(capabilities.out, "sides-supported");
    std::vector<std::string> const media = offered(capabilities.out, "media-col/media-type-supported");
    ASSERT_FALSE(sides.empty()) << capabilities.out;
    bool const oneSided =
        std::find(oneSidedExceptions.begin(), oneSidedExceptions.end(), model) != oneSidedExceptions.end();
    std::string const side = oneSided ? "one-sided" : sides[models % sides.size()];
    EXPECT_NE(std::find(sides.begin(), sides.end(), side), sides.end()) << side;
    std::vector<std::string> add = {"model", "special-pages", "exception", "add", printer, "2-3", "sides=" + side};
    std::string type;
    if (media.size() > 1) {
      type = media[1 + models % (media.size() - 1)];
      add.push_back("media-col/media-type=" + type);
    } else {
      EXPECT_FALSE(described) << "the model offers no media type to ask for";
    }
    // Beside a front cover, which the same check empties unless the cover's type is offered.
    std::string const state = (root_.Path() / (model + ".state")).string();
    TlmhostRun const cover =
        Tlmhost({"model", "special-pages", "option", printer, "cover-front-only", "--save-state", state});
    ASSERT_EQ(cover.exitCode, 0) << cover.err;
    add.insert(add.end(), {"--from-state", state, "--save-state", state});
    TlmhostRun const saved = Tlmhost(add);
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    TlmhostRun const settings = Tlmhost({"devmode", "settings", printer, "--from-state", state});
    if (!described) {
      EXPECT_EQ(settings.exitCode, 3) << "its document describes page exceptions now: take it off the list";
      EXPECT_EQ(settings.err,
                "tlmhost devmode settings: the DEVMODE the driver kept holds 0 of the 1 page exceptions asked for\n");
      continue;
    }
    EXPECT_EQ(settings.exitCode, 0) << settings.err;
    EXPECT_EQ(settings.err, "");
    if (settings.exitCode != 0) continue;
    ++kept;
    std::string const keptFile = (root_.Path() / (model + " kept.devmode")).string();
    std::string const mergedFile = (root_.Path() / (model + " merged.devmode")).string();
    ASSERT_EQ(Tlmhost({"devmode", "show", printer, "--user", "--out", keptFile}).exitCode, 0);
    ASSERT_EQ(Tlmhost({"devmode", "caches", printer, "--clear"}).exitCode, 0);
    ASSERT_EQ(Tlmhost({"devmode", "show", printer, "--in", keptFile, "--out", mergedFile}).exitCode, 0);
    for (std::string const& file : {keptFile, mergedFile}) {
      SCOPED_TRACE(file);
      std::vector<std::string> const read = Python({"state", file});
      EXPECT_TRUE(Has(read, "state\ttlmd-one-or-more-exceptions\ttrue"));
      EXPECT_TRUE(Has(read, "state\tvalue/0/value/0\t2-3")) << "the exception's pages";
      EXPECT_TRUE(Has(read, "state\tvalue/0/sides\t" + side));
      EXPECT_TRUE(Has(read, "state\tvalue/0/media-col/media-type\t" + type));
      EXPECT_TRUE(Has(read, "state\ttlmd-cover-options\tcover-front-only"));
      EXPECT_TRUE(Has(read, "state\tcover-front/cover-type\tprint-none")) << "the cover";
    }
    std::vector<std::string> const listed = Lines(Tlmhost({"model", "special-pages", "list", printer}).out);
    EXPECT_TRUE(Has(listed, "exception\t2-3\t-"));
    EXPECT_TRUE(Has(listed, "front-cover\t-\t-"));
  }
  EXPECT_EQ(models, 10u);
  EXPECT_EQ(kept, models - undescribed.size());
}

TEST_F(DevmodeSettingsTest, WrongUseIsRefusedAndKeepsNothing) {
  std::string const notState = (root_.Path() / "not a state").string();
  std::ofstream(notState) << "TLMS but not a state\n";
  std::string const fifo = (root_.Path() / "state fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::vector<std::string> args;
    int exitCode;
  } const cases[] = {
      {{"devmode", "settings"}, 2},
      {{"devmode", "settings", "Talmo Model 31", "--default"}, 2},
      {{"devmode", "settings", "Talmo Model 31", "tlmd-ms-orientation"}, 2},
      {{"devmode", "settings", "Talmo Model 31", "--frob"}, 2},
      {{"devmode", "settings", "Talmo Model 31", "tlmd-ms-orientation=sideways"}, 1},
      {{"devmode", "settings", "No Such Printer"}, 1},
      {{"devmode", "settings", "Talmo Model 31", "--from-state"}, 2},
      {{"devmode", "settings", "Talmo Model 31", "--from-state", ""}, 2},
      {{"devmode", "settings", "Talmo Model 31", "--from-state", notState, "--from-state", notState}, 2},
      // A file that is no model state, and one that is missing.
      {{"devmode", "settings", "Talmo Model 31", "--from-state", notState}, 1},
      {{"devmode", "settings", "Talmo Model 31", "--from-state", notState + ".missing", "--default"}, 1},
      // A FIFO would block a reader: it is refused before it is opened.
      {{"devmode", "settings", "Talmo Model 31", "--from-state", fifo}, 1},
  };
  for (Case const& c : cases) {
    TlmhostRun run = Tlmhost(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.args.back() << "\n" << run.err;
    EXPECT_FALSE(run.err.empty());
  }
  // No DEVMODE of this user was kept by any of them.
  EXPECT_NE(Tlmhost({"devmode", "show", "Talmo Model 31", "--user"}).exitCode, 0);
}

TEST_F(DevmodeSettingsTest, JobItemsListWhatTheDeviceContextHandedOverWithoutSecrets) {
  std::u16string const printer = u"Talmo Model 31";
  HDC dc = CreateDCW(nullptr, printer.c_str(), nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  auto set = [&](std::uint32_t id, std::vector<BYTE> const& data) {
    std::vector<BYTE> block(8 + data.size() + 3, 0);
    std::uint32_t const length = static_cast<std::uint32_t>(data.size());
    std::memcpy(block.data(), &id, 4);
    std::memcpy(block.data() + 4, &length, 4);
    std::memcpy(block.data() + 8, data.data(), data.size());
    ASSERT_GT(ExtEscape(dc, static_cast<int>(0xF43574AAu), static_cast<int>(block.size()),
                        reinterpret_cast<LPCSTR>(block.data()), 0, nullptr), 0);
  };
  std::u16string document = u"Report";
  DOCINFOW info{sizeof(DOCINFOW), document.c_str(), nullptr, nullptr, 0};
  int const job = StartDocW(dc, &info);
  ASSERT_GT(job, 0);
  set(12, {0x21, 0x53, 0x4B, 0x47});
  set(7, {'R', 0, 'e', 0, 'p', 0, 0, 0});
  set(30, {'1', 0, '2', 0, 0, 0});  // the secure-print passcode
  set(43, {1, 2, 3});
  ASSERT_EQ(EndDoc(dc), 1);
  DeleteDC(dc);

  TlmhostRun run = Tlmhost({"job", "items", "Talmo Model 31", std::to_string(job)});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The context's DEVMODE first (the rendering side's job item 1, in hexadecimal), then the
  // driver's own items beside the test's: its watermark marker ended at the end of the document,
  // its LAN-fax marker and the printing program's name and version.
  std::size_t const firstLine = run.out.find('\n');
  ASSERT_NE(firstLine, std::string::npos);
  EXPECT_EQ(run.out.rfind("1\t6304\t540061006c006d006f", 0), 0u) << "\"Talmo Model 31\" as dmDeviceName";
  EXPECT_EQ(run.out.substr(firstLine + 1),
            "7\t8\tRep\n12\t4\t3098848478\n19\t4\t1196118817\n30\t6\t(hidden)\n33\t22\thost_tests\n34\t2\t\n"
            "43\t3\t010203\n");
  EXPECT_EQ(run.out.find("12\t6\t"), std::string::npos);
  // Another printer's job, a job without a list, and nonsense.
  EXPECT_NE(Tlmhost({"job", "items", "Talmo Model 24", std::to_string(job)}).exitCode, 0);
  EXPECT_EQ(Tlmhost({"job", "items", "Talmo Model 31", "x"}).exitCode, 2);
  TlmhostRun raw = Tlmhost({"job", "submit", "Talmo Model 31", TLM_SOURCE_DIR "/host/tests/DevmodeReader.py"});
  ASSERT_EQ(raw.exitCode, 0) << raw.err;
  EXPECT_EQ(Tlmhost({"job", "items", "Talmo Model 31", std::to_string(job + 1)}).exitCode, 1);
}

}  // namespace
}  // namespace tlm::testing
