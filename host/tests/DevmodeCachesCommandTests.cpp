// tlmhost devmode caches: a DEVMODE kept through the driver leaves an entry in both levels (the
// merge through the data model), a second-level entry shows the slot and hash of its index line,
// and --clear empties both; a merge keeps the hash of the application defaults it met.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ByteBuffer.h"
#include "Hash32.h"
#include "TempRoot.h"
#include "TlmhostRun.h"
#include "tlmwin/spooler.h"

namespace {

namespace fs = std::filesystem;
using tlm::testing::TlmhostRun;

constexpr char kPrinter[] = "Talmo Model 31";
constexpr char kMergedDms[] = "HKCU\\Software\\Talmo\\PrinterDriver\\V5.0\\Talmo Model 31\\MergedDms";

class DevmodeCachesCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(fs::path(TLM_DRIVER_PACKAGE_DIR) / "tlmmodels.tsv")) GTEST_SKIP() << "the driver package is not built";
    ASSERT_EQ(Tlmhost({"install"}).exitCode, 0);
    ASSERT_EQ(Tlmhost({"printer", "add", kPrinter, "--model", kPrinter}).exitCode, 0);
  }
  TlmhostRun Tlmhost(std::vector<std::string> args) { return tlm::testing::RunTlmhost(m_root.Path(), std::move(args)); }
  std::vector<std::string> Level(std::string const& out, char level) {
    std::vector<std::string> lines;
    for (std::string const& line : tlm::testing::Lines(out))
      if (!line.empty() && line[0] == level) lines.push_back(line);
    return lines;
  }
  tlm::testing::TempRoot m_root;
};

TEST_F(DevmodeCachesCommand, ListsBothLevelsAndClearsThem) {
  TlmhostRun run = Tlmhost({"devmode", "caches", kPrinter});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "") << "no merge yet";

  // Keeping a DEVMODE merges it through the driver, which remembers the answer by its input.
  ASSERT_EQ(Tlmhost({"devmode", "settings", kPrinter, "tlmd-ms-orientation=ms-landscape"}).exitCode, 0);
  // A second-level entry as another process of this user left it: slot 7, record hash 0a0b0c0d.
  std::string const entry = std::string(kMergedDms) + "\\2ndLevel\\1A2B-3C4D";
  ASSERT_EQ(Tlmhost({"reg", "add", entry, "/v", "1A2B-3C4D", "/d", "I007_C0a0b0c0d_T00000010", "/f"}).exitCode, 0);
  ASSERT_EQ(Tlmhost({"reg", "add", entry, "/v", "Last", "/d", "1900000000", "/f"}).exitCode, 0);
  ASSERT_EQ(Tlmhost({"reg", "add", entry, "/v", "Hits", "/t", "REG_DWORD", "/d", "3", "/f"}).exitCode, 0);
  std::string const stray = std::string(kMergedDms) + "\\2ndLevel\\5-6";
  ASSERT_EQ(Tlmhost({"reg", "add", stray, "/v", "5-6", "/d", "I4294967295_C00000000_T00000000", "/f"}).exitCode, 0);

  run = Tlmhost({"devmode", "caches", kPrinter});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The printer's DEVMODE as the command read it and as it kept it: two inputs, two entries.
  std::vector<std::string> const first = Level(run.out, '1');
  ASSERT_EQ(first.size(), 2u) << run.out;
  for (std::string const& line : first) {
    EXPECT_EQ(line.rfind("1\tDM_", 0), 0u) << line;
    EXPECT_NE(line.find("\t-\t"), std::string::npos) << "no slot in the first level: " << line;
  }
  std::vector<std::string> const second = Level(run.out, '2');
  ASSERT_GE(second.size(), 3u) << run.out;
  std::vector<std::string> merged;
  for (std::string const& line : second) {
    if (line.rfind("2\t1A2B-3C4D\t", 0) == 0)
      EXPECT_EQ(line, "2\t1A2B-3C4D\t7\t0a0b0c0d\t3\t1900000000");
    else if (line.rfind("2\t5-6\t", 0) == 0)
      EXPECT_EQ(line, "2\t5-6\t-\t-\t0\t") << "an entry that claims no slot";
    else
      merged.push_back(line);
  }
  // The merges through the data model (the printer's DEVMODE as installed among them), each kept
  // under the settings hashes before and after it.
  ASSERT_FALSE(merged.empty()) << run.out;
  for (std::string const& line : merged) {
    std::vector<std::string> cells;
    for (std::size_t start = 0, tab = 0; tab != std::string::npos; start = tab + 1) {
      tab = line.find('\t', start);
      cells.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    }
    ASSERT_EQ(cells.size(), 6u) << line;
    EXPECT_NE(cells[1].find('-'), std::string::npos) << "named before-after: " << line;
    EXPECT_NE(cells[2], "-") << "the merge's entry has a slot";
    EXPECT_EQ(cells[3].size(), 8u) << "and a record hash";
  }

  ASSERT_EQ(Tlmhost({"devmode", "caches", kPrinter, "--clear"}).exitCode, 0);
  run = Tlmhost({"devmode", "caches", kPrinter});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "");
}

// A driver installed anew clears both levels at the next merge, which first keeps the user's
// own DEVMODE in the second level under its settings (an entry whose halves are equal).
TEST_F(DevmodeCachesCommand, AReinstalledDriverKeepsTheUsersDevmodeFirst) {
  ASSERT_EQ(Tlmhost({"devmode", "settings", kPrinter, "tlmd-ms-orientation=ms-landscape"}).exitCode, 0);
  auto prepopulated = [this](std::string const& out) {
    int found = 0;
    for (std::string const& line : Level(out, '2')) {
      std::size_t const name = line.find('\t') + 1, dash = line.find('-', name), end = line.find('\t', name);
      if (dash < end && line.substr(name, dash - name) == line.substr(dash + 1, end - dash - 1)) ++found;
    }
    return found;
  };
  // The first merge after the printer was installed kept its DEVMODE already; cleared, the
  // levels hold none until the driver is installed anew.
  TlmhostRun run = Tlmhost({"devmode", "caches", kPrinter});
  EXPECT_EQ(prepopulated(run.out), 1) << run.out;
  ASSERT_EQ(Tlmhost({"devmode", "caches", kPrinter, "--clear"}).exitCode, 0);
  run = Tlmhost({"devmode", "caches", kPrinter});
  EXPECT_EQ(prepopulated(run.out), 0) << run.out;
  ASSERT_EQ(Tlmhost({"driver", "upgrade", kPrinter}).exitCode, 0);
  ASSERT_EQ(Tlmhost({"devmode", "show", kPrinter, "--user"}).exitCode, 0);
  run = Tlmhost({"devmode", "caches", kPrinter});
  EXPECT_EQ(prepopulated(run.out), 1) << run.out;
}

// A merge remembers in the DEVMODE which application defaults it met (the hash of those the user
// keeps for the application, 0 for none), so that defaults already taken in are not applied again.
TEST(DevmodeCachesMerge, RemembersTheApplicationDefaultsItMet) {
  if (!fs::exists(fs::path(TLM_DRIVER_PACKAGE_DIR) / "tlmmodels.tsv")) GTEST_SKIP() << "the driver package is not built";
  struct Case {
    char const* stored;  // the application's defaults as hex, null for none
    std::string expected;
  } const cases[] = {{nullptr, "00000000"}, {"0102030405", ""}, {"FFEE", ""}};
  for (Case const& c : cases) {
    tlm::testing::TempRoot root;
    auto run = [&root](std::vector<std::string> args) { return tlm::testing::RunTlmhost(root.Path(), std::move(args)); };
    ASSERT_EQ(run({"install"}).exitCode, 0);
    ASSERT_EQ(run({"printer", "add", kPrinter, "--model", kPrinter}).exitCode, 0);
    std::string expected = c.expected;
    if (c.stored) {
      ASSERT_EQ(run({"reg", "add", "HKCU\\Software\\Talmo\\PrinterDriver\\V5.0\\ApplicationDefaults\\QKAV", "/v",
                     "tlmhost", "/t", "REG_BINARY", "/d", c.stored, "/f"})
                    .exitCode,
                0);
      ByteBuffer bytes;
      for (std::size_t i = 0; c.stored[i] && c.stored[i + 1]; i += 2)
        bytes.push_back(static_cast<unsigned char>(std::stoul(std::string(c.stored + i, 2), nullptr, 16)));
      std::uint32_t const hash = Hash32::GetHash32(bytes);
      char hex[9];
      std::snprintf(hex, sizeof hex, "%02X%02X%02X%02X", hash & 0xFF, (hash >> 8) & 0xFF, (hash >> 16) & 0xFF, hash >> 24);
      expected = hex;
    }
    ASSERT_EQ(run({"devmode", "settings", kPrinter, "tlmd-ms-orientation=ms-landscape"}).exitCode, 0);
    TlmhostRun const shown = run({"devmode", "show", kPrinter, "--user"});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_NE(shown.out.find("plugin\tproperty\t12\t4\t" + expected + "\n"), std::string::npos)
        << (c.stored ? c.stored : "none") << ":\n" << shown.out;
  }
}

// A merge answered from the second level answers what the merge itself answers, byte for byte:
// an application's DEVMODE whose TrueType option and colour-matching intent are unset merged after
// one that differs from it in a single field, then merged again with both levels cleared. Inputs
// that differ in a field the driver maps (copies, scale, orientation, the TrueType option) are
// different requests; one that differs only in a field it does not map is the same request.
TEST_F(DevmodeCachesCommand, ASecondLevelHitAnswersWhatTheMergeAnswers) {
  fs::path const base = m_root.Path() / "base.dm";
  ASSERT_EQ(Tlmhost({"devmode", "show", kPrinter, "--out", base.string()}).exitCode, 0);
  std::string const bytes = tlm::testing::ReadWholeFile(base);
  ASSERT_GE(bytes.size(), sizeof(DEVMODEW));
  auto input = [&](auto change) {
    std::string text = bytes;
    auto* dm = reinterpret_cast<DEVMODEW*>(text.data());
    dm->dmFields = (dm->dmFields | DM_COPIES) & ~(DM_TTOPTION | DM_ICMINTENT);
    dm->dmTTOption = 0;
    dm->dmICMIntent = 0;
    dm->dmCopies = 2;
    change(*dm);
    return text;
  };
  auto merged = [&](std::string const& in, std::string const& name) {
    fs::path const from = m_root.Path() / (name + ".in"), to = m_root.Path() / (name + ".out");
    std::ofstream(from, std::ios::binary) << in;
    TlmhostRun const run = Tlmhost({"devmode", "show", kPrinter, "--in", from.string(), "--out", to.string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return tlm::testing::ReadWholeFile(to);
  };
  auto hits = [&]() {
    int total = 0;
    for (std::string const& line : Level(Tlmhost({"devmode", "caches", kPrinter}).out, '2'))
      total += std::stoi(line.substr(line.rfind('\t', line.rfind('\t') - 1) + 1));
    return total;
  };
  enum class Hit { kNo, kYes, kEither };
  struct Case {
    char const* name;
    void (*change)(DEVMODEW&);
    Hit hit;  // whether the second input is answered from the second level
  } const cases[] = {
      {"copies", [](DEVMODEW& dm) { dm.dmCopies = 3; }, Hit::kNo},
      {"orientation", [](DEVMODEW& dm) { dm.dmOrientation = DMORIENT_LANDSCAPE, dm.dmFields |= DM_ORIENTATION; }, Hit::kNo},
      // Fields this model's driver does not map: the merge's answer carries them as they came.
      {"scale", [](DEVMODEW& dm) { dm.dmScale = 50, dm.dmFields |= DM_SCALE; }, Hit::kEither},
      {"truetype", [](DEVMODEW& dm) { dm.dmTTOption = 1, dm.dmFields |= DM_TTOPTION; }, Hit::kEither},
      {"logpixels", [](DEVMODEW& dm) { dm.dmLogPixels = 96; }, Hit::kYes},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Tlmhost({"devmode", "caches", kPrinter, "--clear"}).exitCode, 0);
    merged(input([](DEVMODEW&) {}), "first");
    int const before = hits();
    std::string const second = input(c.change);
    std::string const cachedAnswer = merged(second, "second");
    if (c.hit != Hit::kEither) {
      EXPECT_EQ(hits() > before, c.hit == Hit::kYes);
    }
    ASSERT_EQ(Tlmhost({"devmode", "caches", kPrinter, "--clear"}).exitCode, 0);
    std::string const mergedAnswer = merged(second, "again");
    ASSERT_EQ(cachedAnswer.size(), mergedAnswer.size());
    for (std::size_t at = 0; at < mergedAnswer.size(); ++at)
      ASSERT_EQ(cachedAnswer[at], mergedAnswer[at]) << "first difference at byte " << at;
  }
}

TEST_F(DevmodeCachesCommand, RefusesWrongUse) {
  for (std::vector<std::string> const& args : std::vector<std::vector<std::string>>{
           {"devmode", "caches"}, {"devmode", "caches", kPrinter, "extra"}, {"devmode", "caches", kPrinter, "--all"}}) {
    TlmhostRun const run = Tlmhost(args);
    EXPECT_EQ(run.exitCode, 2) << args.back() << ": " << run.err;
    EXPECT_EQ(run.out, "");
  }
  EXPECT_EQ(Tlmhost({"devmode", "caches", "No Such Printer"}).exitCode, 1);
}

}  // namespace
