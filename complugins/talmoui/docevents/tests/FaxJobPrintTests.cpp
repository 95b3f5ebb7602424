// A fax job printed with `tlmhost job print` on the sample printer that takes fax jobs: without
// recipients it is deleted (quietly in a program without windows), with recipients in the fax
// data file it goes on and takes the file with it; a print job on the same printer is untouched.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "FaxDataFile.h"
#include "LanFaxRecords.h"
#include "LanFaxVerticalFeature.h"
#include "SamplePrinterJobTest.h"
#include "tlmwin/paths.h"
#include "tlmwin/spooler.h"

namespace {

namespace fs = std::filesystem;

class FaxJobPrint : public tlm::testing::SamplePrinterJobTest {
 protected:
  // The sample model whose device takes fax jobs.
  void SetUp() override { SetUpPrinter("Talmo Model 33", true); }

  /// The printer's fax data file, as the driver names it for the user.
  fs::path DataFile() {
    HANDLE printer = nullptr;
    std::u16string name = u"Sample Desk";
    EXPECT_TRUE(OpenPrinterW(name.data(), &printer, nullptr));
    LanFaxVerticalFeature fax;
    fax.Initialize(printer, nullptr, false);
    fs::path const path = tlm::platform::MapPath(static_cast<LPCWSTR>(fax.GetFaxDataFilePath()));
    ClosePrinter(printer);
    return path;
  }
  void PutRecipients() {
    FaxDataFile file;
    file.SetNumber("General", "Version", 5);
    file.SetNumber("General", "Recipients", 1);
    RecipientRecord r;
    r.Set(RecipientRecord::kName, CXString(u"Ann"));
    r.Set(RecipientRecord::kFaxNumber, CXString(u"555 0100"));
    file.SetStruct("Recipients", "Recipient_1", r.data(), RecipientRecord::kSize);
    fs::path const path = DataFile();
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << file.Serialize();
  }
};

// The job's fate as its job type, the data file and the program's windows decide it: a fax job
// without recipients is deleted (quietly, or after its warning in a program with windows), one
// with recipients goes on and its start consumes the data file; a print job is left alone.
TEST_F(FaxJobPrint, AFaxJobGoesOnlyWithRecipients) {
  struct Case {
    char const* what;
    LONG jobType;
    bool recipients;
    bool interactive;
    bool kept;
  } const cases[] = {
      {"a print job", kNormalPrint, true, false, true},
      {"a fax without recipients", kFax, false, false, false},
      {"a fax with recipients", kFax, true, false, true},
      {"a fax without recipients, a program with windows", kFax, false, true, false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(DataFile());
    if (c.recipients) PutRecipients();
    if (c.interactive) std::ofstream(root_.Path() / "profile.ini", std::ios::app) << "[ui]\ninteractive=on\n";
    bool kept = false;
    std::map<int, std::string> const items = PrintAndReadItems(DevmodeOfJobType(c.jobType), kept);
    EXPECT_EQ(kept, c.kept);
    if (kept) {
      EXPECT_EQ(items.count(19), 1u) << "the fax marker";
      EXPECT_EQ(items.count(1), 1u) << "the job's DEVMODE";
    }
    // A fax job's start consumes the recipients it sent; a print job leaves them.
    EXPECT_EQ(fs::exists(DataFile()), c.jobType != kFax && c.recipients);
  }
}

}  // namespace
