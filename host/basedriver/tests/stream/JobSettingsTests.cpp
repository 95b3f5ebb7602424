// JobSettings: a job's settings read from the DEVMODE bytes its device context keeps: the public
// fields its dmFields names, within their ranges, the output bin from the driver's own part;
// bytes that are no DEVMODE give none, and nothing is read beyond the bytes given.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "JobSettings.h"
#include "PrivatePart.h"
#include "tlmwin/spooler.h"

namespace {

// A DEVMODE of the PCL base driver: the public part and the driver's private part.
std::vector<BYTE> Devmode(void (*change)(DEVMODEW&)) {
  BaseDriverKind const& kind = BaseDriverKind::Pcl();
  std::vector<BYTE> bytes(sizeof(DEVMODEW) + kind.privateSize, 0);
  DEVMODEW dm{};
  dm.dmSize = sizeof(DEVMODEW);
  dm.dmDriverExtra = kind.privateSize;
  change(dm);
  std::memcpy(bytes.data(), &dm, sizeof dm);
  BYTE* part = bytes.data() + sizeof(DEVMODEW);
  WriteDword(part + BaseDriverKind::kSignatureOffset, kind.signature);
  WriteWord(part + BaseDriverKind::kSizeOffset, kind.privateSize);
  WriteWord(part + BaseDriverKind::kVersionOffset, BaseDriverKind::kVersion);
  return bytes;
}

TEST(JobSettings, ReadsTheFieldsTheDevmodeNamesWithinTheirRanges) {
  struct Case {
    char const* what;
    void (*change)(DEVMODEW&);
    DWORD copies;
    JobSides sides;
    bool landscape;
    short source;
  } const cases[] = {
      {"every field", [](DEVMODEW& dm) {
         dm.dmFields = DM_COPIES | DM_DUPLEX | DM_ORIENTATION | DM_DEFAULTSOURCE;
         dm.dmCopies = 3, dm.dmDuplex = DMDUP_HORIZONTAL, dm.dmOrientation = DMORIENT_LANDSCAPE, dm.dmDefaultSource = 2;
       }, 3, JobSides::kShortEdge, true, 2},
      // Values dmFields does not name are not the job's.
      {"no fields", [](DEVMODEW& dm) {
         dm.dmCopies = 3, dm.dmDuplex = DMDUP_VERTICAL, dm.dmOrientation = DMORIENT_LANDSCAPE;
       }, 1, JobSides::kOneSided, false, 0},
      // Out of range: the default.
      {"copies 0", [](DEVMODEW& dm) { dm.dmFields = DM_COPIES, dm.dmCopies = 0; }, 1, JobSides::kOneSided, false, 0},
      {"copies 5000", [](DEVMODEW& dm) { dm.dmFields = DM_COPIES, dm.dmCopies = 5000; }, 1, JobSides::kOneSided, false, 0},
      {"duplex 9", [](DEVMODEW& dm) { dm.dmFields = DM_DUPLEX, dm.dmDuplex = 9; }, 1, JobSides::kOneSided, false, 0},
      {"source -3", [](DEVMODEW& dm) { dm.dmFields = DM_DEFAULTSOURCE, dm.dmDefaultSource = -3; }, 1, JobSides::kOneSided,
       false, 0},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<BYTE> const bytes = Devmode(c.change);
    std::optional<JobSettings> const settings = JobSettings::FromDevmode(BaseDriverKind::Pcl(), bytes.data(), bytes.size());
    ASSERT_TRUE(settings.has_value());
    EXPECT_EQ(settings->copies, c.copies);
    EXPECT_EQ(settings->sides, c.sides);
    EXPECT_EQ(settings->landscape, c.landscape);
    EXPECT_EQ(settings->source, c.source);
    EXPECT_TRUE(settings->outputBin.empty()) << "the automatic bin";
  }
}

TEST(JobSettings, TheDriversOwnPartGivesTheOutputBin) {
  std::vector<BYTE> bytes = Devmode([](DEVMODEW&) {});
  BaseDriverKind const& kind = BaseDriverKind::Pcl();
  std::size_t const bin = kind.IndexOf(kind.Feature("OutputBin"));
  bytes[sizeof(DEVMODEW) + kind.optionsOffset + bin] = 2;
  EXPECT_EQ(JobSettings::FromDevmode(kind, bytes.data(), bytes.size())->outputBin, "Lower");
  // A stored index beyond the options is the default, the automatic bin.
  bytes[sizeof(DEVMODEW) + kind.optionsOffset + bin] = 200;
  EXPECT_TRUE(JobSettings::FromDevmode(kind, bytes.data(), bytes.size())->outputBin.empty());
  // Another driver's part is not read.
  EXPECT_TRUE(JobSettings::FromDevmode(BaseDriverKind::PostScript(), bytes.data(), bytes.size())->outputBin.empty());
}

TEST(JobSettings, BytesThatAreNoDevmodeGiveNone) {
  std::vector<BYTE> const whole = Devmode([](DEVMODEW& dm) { dm.dmFields = DM_COPIES, dm.dmCopies = 2; });
  BaseDriverKind const& kind = BaseDriverKind::Pcl();
  EXPECT_FALSE(JobSettings::FromDevmode(kind, nullptr, 0));
  // Cut anywhere before its end: none, and nothing read beyond the cut (the sanitizers watch).
  for (std::size_t cut = 0; cut < whole.size(); ++cut) {
    std::vector<BYTE> const part(whole.begin(), whole.begin() + static_cast<long>(cut));
    EXPECT_FALSE(JobSettings::FromDevmode(kind, part.data(), part.size())) << cut;
  }
  // Sizes of a public part larger than a DEVMODE's, or smaller than the fields read.
  for (WORD size : {WORD{sizeof(DEVMODEW) + 2}, WORD{0xFFFF}, WORD{8}}) {
    std::vector<BYTE> bytes = whole;
    std::memcpy(bytes.data() + offsetof(DEVMODEW, dmSize), &size, sizeof size);
    EXPECT_FALSE(JobSettings::FromDevmode(kind, bytes.data(), bytes.size())) << size;
  }
}

}  // namespace
