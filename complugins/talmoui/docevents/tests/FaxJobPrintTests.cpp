// A fax job printed with `tlmhost job print` on the sample printer that takes fax jobs: without
// recipients it is deleted (quietly in a program without windows), with recipients in the fax
// data file it goes on and takes the file with it; a print job on the same printer is untouched.
// On an XPS driver the XPS filter reads the fax job's description and cover-sheet watermark.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>

#include "FaxDataFile.h"
#include "LanFaxRecords.h"
#include "LanFaxVerticalFeature.h"
#include "UTF8Ini.h"
#include "WatermarkJobText.h"
#include "XpsFilterPrintTicketWatermarkImpl.h"
#include "tlmwin/handles.h"
#include "tlmwin/security.h"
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
  /// The user's fax watermark file, as the driver names it.
  CXString FaxWatermarkFile() {
    HANDLE printer = nullptr;
    std::u16string name = u"Sample Desk";
    EXPECT_TRUE(OpenPrinterW(name.data(), &printer, nullptr));
    LanFaxVerticalFeature fax;
    fax.Initialize(printer, nullptr, false);
    CXString const path = fax.GetFaxWatermarkIniPath();
    ClosePrinter(printer);
    return path;
  }
  void PutRecipients(std::u16string const& name = u"Ann", std::u16string const& note = u"", long long version = 5,
                     long long count = 1, std::u16string const& fax = u"555 0100") {
    FaxDataFile file;
    file.SetNumber("General", "Version", version);
    std::vector<BYTE> noteBytes;
    for (char16_t c : note) noteBytes.insert(noteBytes.end(), {static_cast<BYTE>(c & 0xFF), static_cast<BYTE>(c >> 8)});
    noteBytes.insert(noteBytes.end(), {0, 0});
    file.SetNumber("Cover Sheet Note", "Size", static_cast<long long>(noteBytes.size()));
    file.SetStruct("Cover Sheet Note", "Text", noteBytes.data(), noteBytes.size());
    file.SetNumber("General", "Recipients", count);
    RecipientRecord r;
    r.Set(RecipientRecord::kName, CXString(name.c_str()));
    r.Set(RecipientRecord::kFaxNumber, CXString(fax.c_str()));
    file.SetStruct("Recipients", "Recipient_1", r.data(), RecipientRecord::kSize);
    fs::path const path = DataFile();
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << file.Serialize();
  }
};

// The job's fate as its job type, the data file and the program's windows decide it: a fax job
// without recipients is deleted (quietly, or after its warning in a program with windows) and
// the print command says the driver cancelled it; one with recipients goes on and its start
// consumes the data file; a print job is left alone.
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
    // A job the driver deleted is reported as refused by it, as a document it refuses is: once
    // its start has gone by, or at its start, when the rendering side's first write meets the
    // deleted job.
    if (!c.kept) {
      EXPECT_EQ(lastPrint_.exitCode, 1);
      std::vector<std::string> const lines = tlm::testing::Lines(lastPrint_.err);
      ASSERT_FALSE(lines.empty());
      EXPECT_TRUE(std::regex_match(lines.back(), std::regex("tlmhost job: (the driver of 'Sample Desk' cancelled job "
                                                            "[0-9]+:|cannot start a document on 'Sample Desk': Error "
                                                            "63\\.) The printer's driver refused the document\\.")))
          << lastPrint_.err;
    }
    if (kept) {
      EXPECT_EQ(items.count(19), 1u) << "the fax marker";
      EXPECT_EQ(items.count(1), 1u) << "the job's DEVMODE";
    }
    // A fax job's start consumes the recipients it sent; a print job leaves them.
    EXPECT_EQ(fs::exists(DataFile()), c.jobType != kFax && c.recipients);
  }
}

// A fax job whose data file names recipients that cannot be sent to is cancelled, never printed
// on paper: the print command says the driver cancelled it, and the user is told why.
TEST_F(FaxJobPrint, AFaxJobWithoutAUsableRecipientIsCancelledWithTheReason) {
  struct Case {
    char const* what;
    long long version, count;
    std::u16string fax;
    char const* reason;
  } const cases[] = {
      {"the file of an old version", 4, 1, u"555 0100", "its list of recipients is damaged"},
      {"a recipient without a fax number", 5, 1, u"", "none of its recipients has both a name and a fax number"},
      {"more recipients than a fax takes", 5, 1001, u"555 0100", "it has more recipients than a fax can be sent to"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    PutRecipients(u"Ann", u"", c.version, c.count, c.fax);
    bool kept = true;
    PrintAndReadItems(DevmodeOfJobType(kFax), kept);
    EXPECT_FALSE(kept);
    EXPECT_EQ(lastPrint_.exitCode, 1);
    EXPECT_NE(lastPrint_.err.find(std::string("LAN Fax: This fax was cancelled and nothing was printed: ") + c.reason),
              std::string::npos)
        << lastPrint_.err;
    EXPECT_NE(lastPrint_.err.find("The printer's driver refused the document."), std::string::npos) << lastPrint_.err;
  }
}

// A fax job on an XPS driver: the filter, acting for the job's user, finds the fax job's
// description (39) with the data file's notes and recipients and the cover sheet's watermark (38)
// from the user's fax watermark file, with the cover sheet's draw mode, every text as typed.
TEST_F(FaxJobPrint, XpsDriversFaxJobCarriesItsDescriptionAndCoverWatermark) {
  ASSERT_EQ(Tlmhost({"printer", "data", "set", kPrinter, "xPDL", "xps"}).exitCode, 0);
  CXString const watermarks = FaxWatermarkFile();
  std::filesystem::create_directories(tlm::platform::MapPath(static_cast<LPCWSTR>(watermarks)).parent_path());
  UTF8Ini ini;
  ini.WritePrivateProfileStringW(u"2", u"Watermark Type", u"0", watermarks);
  ini.WritePrivateProfileStringW(u"2", u"Text", u"FAX </TlmWmText><Type>2</Type> & co", watermarks);
  PutRecipients(u"Ann </RecipientNames>", u"Call <me> & \"you\"");
  auto text = [](LONG feature, LPCWSTR value) {
    return AttributeBytes(AttributeBytesFeatureId(feature), AttributeBytesStringValue(CXString(value)));
  };
  std::vector<AttributeBytes> const cover = {
      text(366, u"O'Brien & <Sons>"),
      AttributeBytes(AttributeBytesFeatureId(365), AttributeBytesOptionValue(AttributeBytesNewValueId(CXString(u"2")))),
      AttributeBytes(AttributeBytesFeatureId(372), AttributeBytesOptionValue(AttributeBytesValueId(7171))),
      AttributeBytes(AttributeBytesFeatureId(375), AttributeBytesIntegerValue(210000))};
  bool kept = false;
  PrintAndReadItems(DevmodeOfJobType(kFax, cover), kept);
  ASSERT_TRUE(kept);
  std::vector<std::string> const jobs = tlm::testing::Lines(Tlmhost({"job", "list", kPrinter}).out);
  DWORD const job = static_cast<DWORD>(std::stoul(jobs.back().substr(0, jobs.back().find('\t'))));

  HANDLE process = nullptr, token = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_QUERY | TOKEN_IMPERSONATE, &process));
  ASSERT_TRUE(DuplicateToken(process, SecurityImpersonation, &token));
  CloseHandle(process);
  XpsFilterPrintTicketWatermarkImpl reader;
  reader.Initialize(kPTJobScope, nullptr, nullptr, nullptr, nullptr, nullptr, CXString(u"Sample Desk"), token);
  CXString description, coverWatermark;
  ASSERT_TRUE(reader.GetClientJobData(job, 39, description));
  auto tag = [&](LPCWSTR name) {
    CXString value;
    return WatermarkJobText::ReadTag(description, name, value)
               ? std::u16string(static_cast<LPCWSTR>(value), static_cast<std::size_t>(value.GetLength()))
               : std::u16string(u"<missing>");
  };
  EXPECT_EQ(tag(u"RecipientNames"), u"Ann </RecipientNames>");
  EXPECT_EQ(tag(u"CoversheetNotes"), u"Call <me> & \"you\"");
  EXPECT_EQ(tag(u"Name"), u"O'Brien & <Sons>");
  EXPECT_EQ(tag(u"PaperSizeX"), u"794");
  ASSERT_TRUE(reader.GetClientJobData(job, 38, coverWatermark));
  bool found = false;
  HRESULT status = E_FAIL;
  auto const record = reader.ParseWatermarkData(&coverWatermark, &found, &status);
  EXPECT_TRUE(found);
  EXPECT_EQ(record.type, 0);
  EXPECT_EQ(record.drawMode, 1);
  EXPECT_EQ(std::u16string(record.text.text), u"FAX </TlmWmText><Type>2</Type> & co");
  CloseHandle(token);
}

}  // namespace
