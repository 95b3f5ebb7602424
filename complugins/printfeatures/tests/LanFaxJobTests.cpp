// The LAN-fax job: the fax data file (its versions, counts, damaged records and notes, read
// back and written by Python's configparser, kept private to its user), the job's records built
// from its DEVMODE, and FaxJob's decision table over a recording printer device context with the
// job paused and resumed in the spooler.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "../../talmoui/tests/JobAttributes.h"
#include "../../talmoui/tests/DevmodeWithAttributes.h"
#include "../../../utilities/utilitiesdll/tests/OutsideTool.h"
#include "AttributeBytes.h"
#include "AttributeBytesId.h"
#include "AttributeBytesListValue.h"
#include "AttributeBytesNameSpaces.h"
#include "AttributeBytesRawList.h"
#include "AttributeBytesValue.h"
#include "FaxDataFile.h"
#include "JobDataEscapes.h"
#include "LanFaxFeatureFixture.h"
#include "LanFaxVerticalFeature.h"
#include "PersistentAttributes.h"
#include "TempRoot.h"
#include "TextResourceLoader.h"
#include "TestPrinter.h"
#include "User.h"
#include "XDevmode.h"
#include "tlmwin/errors.h"
#include "tlmwin/paths.h"
#include "tlmwin/spooler.h"
#include "tlmwin/ui.h"

namespace {

using namespace tlm::testing::job_attributes;

namespace fs = std::filesystem;

constexpr char16_t kPrinter[] = u"Fax Desk";
constexpr std::uint32_t kOptionsEscape = 0xF43575CFu, kRecipientsEscape = 0xF43575CCu, kCoverEscape = 0xF43575CDu;
constexpr std::uint64_t kPcl = 0x80;

fs::path Mapped(CXString const& path) { return tlm::platform::MapPath(std::u16string_view(path, path.GetLength())); }


/// What a job's settings say, as the tests vary them.
struct JobSettings {
  LONG jobType = 7894;  // fax
  bool jotf = false;
  bool faxOut = true;   // the fax-out-col collection is there
  bool coverSheet = false;
  bool persistRecipients = false;
  int coverWidth = 2159;  // tenths of a millimetre
  bool coverSheetCol = true;  // the cover sheet's own collection is there
};

/// A DEVMODE whose private part holds the job's attribute list.
std::vector<BYTE> MakeDevmode(JobSettings const& s) {
  AttributeBytesRawList list;
  list.AddAttributeBytes(Option(36, s.jobType));
  list.AddAttributeBytes(Boolean(286, s.jotf));
  list.AddAttributeBytes(Text(345, u"9"));
  list.AddAttributeBytes(Boolean(353, s.persistRecipients));
  if (s.faxOut) {
    std::vector<AttributeBytes> fax = {Option(334, s.coverSheet ? 8211 : 8210), Option(335, 8360), Option(336, 8370),
                                       Option(337, 4001), Option(347, 4002), Option(348, 4003)};
    if (s.coverSheetCol)
      fax.push_back(Collection(363, {Text(366, u"Ann Sender"), Text(369, u"555 0199"), Integer(375, s.coverWidth),
                                     Integer(376, 2794), Option(372, 7170)}));
    list.AddAttributeBytes(Collection(332, fax));
  }
  return tlm::testing::DevmodeWithAttributes(kPrinter, list);
}

RecipientRecord Recipient(char16_t const* name, char16_t const* fax, std::int32_t mailbox, std::int32_t typeIndex) {
  RecipientRecord r;
  r.Set(RecipientRecord::kName, CXString(name));
  r.Set(RecipientRecord::kFaxNumber, CXString(fax));
  r.Set(RecipientRecord::kMailbox, mailbox);
  r.Set(RecipientRecord::kType, typeIndex);
  return r;
}

/// A fax data file of `version` with `records` under a Recipients count of `count`, and a note.
std::string DataFileText(long long version, long long count, std::vector<RecipientRecord> const& records,
                         std::u16string const& note) {
  FaxDataFile file;
  file.SetNumber("General", "Version", version);
  std::vector<BYTE> noteBytes;
  for (char16_t c : note) {
    noteBytes.push_back(static_cast<BYTE>(c & 0xFF));
    noteBytes.push_back(static_cast<BYTE>(c >> 8));
  }
  noteBytes.push_back(0);
  noteBytes.push_back(0);
  file.SetNumber("Cover Sheet Note", "Size", static_cast<long long>(noteBytes.size()));
  file.SetStruct("Cover Sheet Note", "Text", noteBytes.data(), noteBytes.size());
  file.SetNumber("General", "Recipients", count);
  for (std::size_t i = 0; i < records.size(); ++i)
    file.SetStruct("Recipients", "Recipient_" + std::to_string(i + 1), records[i].data(), RecipientRecord::kSize);
  return file.Serialize();
}

/// A file whose first record is three bytes long and whose second has a wrong checksum; the
/// third is `sound`.
std::string DamagedFile(RecipientRecord const& sound) {
  FaxDataFile file;
  file.Parse(DataFileText(5, 3, {sound, sound, sound}, u""));
  BYTE const shortRecord[3] = {1, 2, 3};
  file.SetStruct("Recipients", "Recipient_1", shortRecord, 3);
  std::string text = file.Serialize();
  std::size_t const second = text.find("Recipient_2=") + 12;
  text[second + 2 * 504] = text[second + 2 * 504] == '0' ? '1' : '0';  // the checksum
  return text;
}

/// A data file's text with the checksum of every binary value made wrong.
std::string WithoutChecksums(std::string text) {
  for (std::size_t at = text.find("Recipient_"); at != std::string::npos; at = text.find("Recipient_", at + 1)) {
    std::size_t const end = text.find_first_of("\r\n", at);
    char& last = text[end - 1];
    last = last == '0' ? '1' : '0';
  }
  return text;
}

/// The texts a cancelled fax job shows.
constexpr ULONGLONG kFaxCaption = 1370, kNoRecipientsText = 1369, kRecipientsUnreadableText = 1371,
                    kTooManyRecipientsText = 1372, kNoUsableRecipientText = 1373, kFaxOptionsUnreadableText = 1374,
                    kCoverSheetUnreadableText = 1375;

/// The feature with a cover sheet the test decides: made, failing or throwing.
class SeamFeature : public LanFaxVerticalFeature {
 public:
  enum class Cover { Missing, Made, Throws };
  HRESULT CreateCoverSheet(HDC, DEVMODEW const*, MsFeatureManager*, WorkflowBase*) override {
    ++coverSheetCalls;
    pausedDuringCoverSheet = JobPaused();
    if (cover == Cover::Throws) throw std::runtime_error("cover sheet failed");
    if (cover == Cover::Missing) return E_NOTIMPL;
    m_coverSheetStream = ByteBuffer(reinterpret_cast<unsigned char const*>("%!cover"), 7);
    return S_OK;
  }
  bool JobPaused() const {
    std::vector<BYTE> info(4096);
    DWORD needed = 0;
    if (!GetJobW(GetPrinter(), jobId, 1, info.data(), static_cast<DWORD>(info.size()), &needed)) return false;
    return (reinterpret_cast<JOB_INFO_1W const*>(info.data())->Status & JOB_STATUS_PAUSED) != 0;
  }
  Cover cover = Cover::Missing;
  DWORD jobId = 0;
  int coverSheetCalls = 0;
  bool pausedDuringCoverSheet = false;
};

class LanFaxJobTest : public tlm::testing::LanFaxFeatureFixture<SeamFeature> {
 protected:
  LanFaxJobTest() : LanFaxFeatureFixture(kPrinter, u"Fax Driver", kPcl) {}
  using LanFaxFeatureFixture::PutDataFile;
  void PutDataFile(std::vector<RecipientRecord> const& records) {
    PutDataFile(DataFileText(5, static_cast<long long>(records.size()), records, u""));
  }
  /// A printer device context with a started job, marked as the document events mark a fax job.
  HDC StartJob(std::vector<BYTE> const& devmode, bool marker = true) { return StartFaxJob(devmode, feature_.jobId, marker); }
  std::vector<std::uint32_t> Codes(HDC dc) {
    std::vector<std::uint32_t> codes;
    for (auto const& [code, bytes] : tlm::platform::RecordedFaxEscapes(dc)) codes.push_back(code);
    return codes;
  }
  bool JobExists() {
    std::vector<BYTE> info(4096);
    DWORD needed = 0;
    return GetJobW(printer_->Get(), feature_.jobId, 1, info.data(), static_cast<DWORD>(info.size()), &needed) != 0;
  }
};

}  // namespace

// ---- The fax data file ------------------------------------------------------------------------

// Versions, counts, empty fax numbers, a type index outside the table, a record that does not
// decode and a note: what an import keeps. A count above 1000, or negative, is damage: the import
// fails and the file goes.
TEST_F(LanFaxJobTest, ImportKeepsWhatTheFileSoundlyHolds) {
  std::vector<RecipientRecord> const three = {Recipient(u"A", u"1", 7, 0), Recipient(u"B", u"", 8, 1),
                                              Recipient(u"C", u"3", 9, 7)};
  struct Case {
    char const* what;
    std::string text;
    bool imported;
    std::vector<std::u16string> names;
    bool fileKept;
  } const cases[] = {
      {"version 5, one of three without a fax number", DataFileText(5, 3, three, u"hi"), true, {u"A", u"C"}, true},
      {"version 4", DataFileText(4, 3, three, u"hi"), false, {}, false},
      {"no version", "[General]\r\nRecipients=1\r\n", false, {}, false},
      {"count 2^31", DataFileText(5, 2147483648LL, three, u""), false, {}, false},
      {"count 2^32 + 1 does not wrap to 1", DataFileText(5, 4294967297LL, three, u""), false, {}, false},
      {"count -1", DataFileText(5, -1, three, u""), false, {}, false},
      {"count 1001", DataFileText(5, 1001, three, u""), false, {}, false},
      {"count above the records", DataFileText(5, 5, three, u""), true, {u"A", u"C"}, true},
      {"a record that does not decode", DamagedFile(three[0]), true, {u"A"}, true},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    PutDataFile(c.text);
    EXPECT_EQ(feature_.ImportDataFile(true, false), c.imported);
    std::vector<std::u16string> names;
    for (RecipientRecord const& r : feature_.GetImportedRecipients().Records())
      names.push_back(std::u16string(r.Get(RecipientRecord::kName)));
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(fs::exists(data_), c.fileKept);
  }
  PutDataFile(DataFileText(5, 3, three, u"Call me"));
  ASSERT_TRUE(feature_.ImportDataFile(true, false));
  EXPECT_EQ(std::u16string(feature_.GetCoverSheetNote()), u"Call me");
  auto const& kept = feature_.GetImportedRecipients().Records();
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].Get(RecipientRecord::kType), 20248) << "index 0";
  EXPECT_EQ(kept[1].Get(RecipientRecord::kType), 20249) << "index 7 reads as a personal entry";
  EXPECT_EQ(kept[1].Get(RecipientRecord::kMailbox), 9);

  // Without recipients only the note is read.
  ASSERT_TRUE(feature_.ImportDataFile(false, false));
  EXPECT_TRUE(feature_.GetImportedRecipients().IsEmpty());
  EXPECT_EQ(std::u16string(feature_.GetCoverSheetNote()), u"Call me");
}

// The driver writes the data file read-only; the file it no longer needs (here: one it refuses)
// still goes, so that no later fax finds an earlier fax's recipients in it.
TEST_F(LanFaxJobTest, AReadOnlyDataFileTheDriverWroteStillGoes) {
  PutDataFile(DataFileText(4, 1, {Recipient(u"A", u"1", 7, 0)}, u""));
  fs::permissions(data_, fs::perms::owner_read, fs::perm_options::replace);
  EXPECT_FALSE(feature_.ImportDataFile(true, false));
  EXPECT_FALSE(fs::exists(data_)) << "a read-only data file was left behind";
}

TEST_F(LanFaxJobTest, CheckForRecipients) {
  struct Case {
    char const* what;
    long long count;
    bool found;
  } const cases[] = {{"none", 0, false}, {"three", 3, true}, {"-1", -1, false},
                     // past the bound: named, so that the job is refused with that reason
                     {"1001", 1001, true}, {"2^31", 2147483648LL, true}};
  EXPECT_FALSE(feature_.CheckForRecipients()) << "no file";
  for (Case const& c : cases) {
    PutDataFile(DataFileText(5, c.count, {}, u""));
    EXPECT_EQ(feature_.CheckForRecipients(), c.found) << c.what;
  }
}

// The file the feature reads is its user's own regular file: a link planted in its place, or a
// folder, FIFO, or a file of another owner, is not read.
TEST_F(LanFaxJobTest, OnlyTheUsersOwnRegularFileIsRead) {
  std::string const text = DataFileText(5, 1, {Recipient(u"A", u"1", 0, 1)}, u"");
  fs::path const elsewhere = root_.Path() / "elsewhere.fax";
  std::ofstream(elsewhere, std::ios::binary) << text;
  fs::create_directories(data_.parent_path());

  fs::remove(data_);
  fs::create_symlink(elsewhere, data_);
  EXPECT_FALSE(feature_.CheckForRecipients()) << "link";
  EXPECT_FALSE(feature_.ImportDataFile(true, false)) << "link";
  EXPECT_TRUE(fs::exists(elsewhere)) << "the link's target is left alone";

  fs::remove(data_);
  ASSERT_EQ(::mkfifo(data_.c_str(), 0600), 0);
  EXPECT_FALSE(feature_.ImportDataFile(true, false)) << "FIFO: refused at once, without waiting";
  fs::remove(data_);

  fs::create_directory(data_);
  EXPECT_FALSE(feature_.CheckForRecipients()) << "folder";
  fs::remove(data_);

  PutDataFile(text);
  EXPECT_TRUE(feature_.CheckForRecipients()) << "the user's own file";
}

// The batch form writes the private-profile encoding that configparser and a few lines of hex
// and checksum read back, and reads what configparser writes.
TEST_F(LanFaxJobTest, TheFileFormatMeetsConfigparserBothWays) {
  std::vector<RecipientRecord> const records = {Recipient(u"Ann", u"555", 7, 0), Recipient(u"Bob", u"556", 5001, 4)};
  fs::path const written = root_.Path() / "dir with spaces" / "written.fax";
  FaxDataFile file;
  file.Parse(DataFileText(5, 2, records, u"note"));
  ASSERT_TRUE(file.Save(written));
  char const* reader = R"(
import configparser, sys
c = configparser.ConfigParser(interpolation=None)
c.optionxform = str
c.read(sys.argv[1], encoding='utf-8')
def struct(text):
    data = bytes.fromhex(text)
    assert sum(data[:-1]) % 256 == data[-1], 'checksum'
    return data[:-1]
print(c['General']['Version'], c['General']['Recipients'])
note = struct(c['Cover Sheet Note']['Text'])
print(len(note), int(c['Cover Sheet Note']['Size']), note.decode('utf-16-le').rstrip('\0'))
for i in range(1, int(c['General']['Recipients']) + 1):
    r = struct(c['Recipients']['Recipient_%d' % i])
    name = r[4:68].decode('utf-16-le').split('\0')[0]
    fax = r[68:162].decode('utf-16-le').split('\0')[0]
    print(len(r), name, fax, int.from_bytes(r[496:500], 'little'), int.from_bytes(r[500:504], 'little'))
)";
  auto const out = tlm::testing::RunTool({"python3", "-c", reader, written.string()});
  ASSERT_TRUE(out);
  EXPECT_EQ(*out, "5 2\n10 10 note\n504 Ann 555 7 0\n504 Bob 556 5001 4\n");

  char const* writer = R"(
import configparser, sys
def struct(data):
    return (bytes(data) + bytes([sum(data) % 256])).hex().upper()
def record(name, fax, kind):
    r = bytearray(504)
    n = name.encode('utf-16-le'); r[4:4 + len(n)] = n
    f = fax.encode('utf-16-le'); r[68:68 + len(f)] = f
    r[500:504] = kind.to_bytes(4, 'little')
    return r
c = configparser.ConfigParser(interpolation=None)
c.optionxform = str
note = 'from python'.encode('utf-16-le') + b'\0\0'
c['General'] = {'Version': '5', 'Recipients': '2'}
c['Cover Sheet Note'] = {'Size': str(len(note)), 'Text': struct(note)}
c['Recipients'] = {'Recipient_1': struct(record('Zoe', '123', 2)), 'Recipient_2': struct(record('Yan', '', 3))}
with open(sys.argv[1], 'w') as f:
    c.write(f)
)";
  fs::create_directories(data_.parent_path());
  ASSERT_TRUE(tlm::testing::RunTool({"python3", "-c", writer, data_.string()}));
  ASSERT_TRUE(feature_.ImportDataFile(true, false));
  EXPECT_EQ(std::u16string(feature_.GetCoverSheetNote()), u"from python");
  ASSERT_EQ(feature_.GetImportedRecipients().Count(), 1u) << "Yan has no fax number";
  EXPECT_EQ(std::u16string(feature_.GetImportedRecipients().Records()[0].Get(RecipientRecord::kName)), u"Zoe");
  EXPECT_EQ(feature_.GetImportedRecipients().Records()[0].Get(RecipientRecord::kType), 20250);
}

// Written whole and private: folder 0700, file 0400 (its read-only mark), a planted temporary
// or a link at the file's name never written through.
TEST_F(LanFaxJobTest, TheFileIsWrittenWholeAndPrivate) {
  fs::path const folder = root_.Path() / "new folder";
  fs::path const target = folder / "tfd1.fax";
  FaxDataFile file;
  file.SetNumber("General", "Version", 5);
  ASSERT_TRUE(file.Save(target));
  EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms::owner_read);
  ASSERT_TRUE(file.Save(target)) << "a read-only file is replaced";
  fs::permissions(folder, fs::perms::owner_all | fs::perms::group_all | fs::perms::others_read |
                              fs::perms::others_exec);
  ASSERT_TRUE(file.Save(target));
  EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all) << "an open folder is closed";

  fs::path const outside = root_.Path() / "outside";
  std::ofstream(outside) << "keep";
  fs::remove(target);
  fs::create_symlink(outside, target);
  ASSERT_TRUE(file.Save(target));
  EXPECT_FALSE(fs::is_symlink(target)) << "the link is replaced by the file";
  std::ifstream in(outside);
  std::string kept;
  in >> kept;
  EXPECT_EQ(kept, "keep");

  fs::remove(target);
  fs::create_directory(target);
  EXPECT_FALSE(file.Save(target)) << "a folder in its place";
  std::vector<fs::path> left;
  for (auto const& entry : fs::directory_iterator(folder)) left.push_back(entry.path());
  EXPECT_EQ(left, std::vector<fs::path>{target}) << "no temporary left behind";
}

// ---- The job's records ------------------------------------------------------------------------

TEST_F(LanFaxJobTest, BuildFaxJobDataReadsTheJobsFaxSettings) {
  JobSettings settings;
  settings.coverSheet = true;
  std::vector<BYTE> const dm = MakeDevmode(settings);
  ASSERT_TRUE(feature_.BuildFaxJobData(reinterpret_cast<DEVMODEW const*>(dm.data()), true, nullptr));
  FaxOptionsRecord const* options = feature_.GetFaxOptionsRecord();
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(options->Get(FaxOptionsRecord::kCoverSheet), 8211);
  EXPECT_EQ(options->Get(FaxOptionsRecord::kRecipientInfo), 8360);
  EXPECT_EQ(options->Get(FaxOptionsRecord::kSenderInfo), 8370);
  EXPECT_EQ(options->Get(FaxOptionsRecord::kConfirmation), 4001);
  EXPECT_EQ(options->Get(FaxOptionsRecord::kSendSpeed), 4002);
  EXPECT_EQ(options->Get(FaxOptionsRecord::kOutputQuality), 4003);
  EXPECT_EQ(std::u16string(options->Get(FaxOptionsRecord::kPrefix)), u"9");
  EXPECT_EQ(options->GetByte(FaxOptionsRecord::kDelayedSend), 0);
  CoverSheetRecord const* sheet = feature_.GetCoverSheetRecord();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(std::u16string(sheet->Get(CoverSheetRecord::kName)), u"Ann Sender");
  EXPECT_EQ(std::u16string(sheet->Get(CoverSheetRecord::kFaxNumber)), u"555 0199");
  EXPECT_EQ(sheet->Get(CoverSheetRecord::kDrawMode), 7170);
  EXPECT_EQ(sheet->Get(CoverSheetRecord::kMediaWidth), 2159);
  EXPECT_EQ(sheet->Get(CoverSheetRecord::kMediaLength), 2794);
  EXPECT_EQ(sheet->Get(CoverSheetRecord::kWatermarkNumber), 0) << "no watermark given";

  settings.jobType = 7890;
  std::vector<BYTE> const print = MakeDevmode(settings);
  EXPECT_FALSE(feature_.BuildFaxJobData(reinterpret_cast<DEVMODEW const*>(print.data()), true, nullptr));
}

// ---- FaxJob ---------------------------------------------------------------------------------

// FaxJob over job type, PDL, job-ticket fax, recipients, cover sheet, persistence, an unreadable
// fax collection and a throwing cover sheet: the escapes sent in order, the job paused while
// the cover sheet is made and resumed on every path, the data file deleted unless kept. A fax job
// that cannot be sent is cancelled, never printed, and the user is told why.
TEST_F(LanFaxJobTest, FaxJobDecisionTable) {
  using Cover = SeamFeature::Cover;
  struct Case {
    char const* what;
    JobSettings settings;
    std::uint64_t pdl;
    bool marker;
    bool recipients;  // a data file with two recipients (else one with none)
    Cover cover;
    std::vector<std::uint32_t> escapes;
    int coverSheetCalls;
    bool fileKept;
    bool jobKept;
    std::string file = "two";  // the data file: "two" recipients, "none", or its text
    ULONGLONG refusal = 0;     // the text the user is shown when the job is cancelled
  };
  auto with = [](auto change) {
    JobSettings s;
    change(s);
    return s;
  };
  std::vector<Case> const cases = {
      {"fax with recipients", {}, kPcl, true, true, Cover::Missing, {kRecipientsEscape, kOptionsEscape}, 1, false, true},
      {"with a cover sheet", with([](auto& s) { s.coverSheet = true; }), 0x200, true, true, Cover::Made,
       {kRecipientsEscape, kOptionsEscape, kCoverEscape}, 1, false, true},
      {"PCL XL", {}, 0x40, true, true, Cover::Made, {kRecipientsEscape, kOptionsEscape, kCoverEscape}, 1, false, true},
      {"no marker", {}, kPcl, false, true, Cover::Made, {}, 0, true, true},
      {"a print job", with([](auto& s) { s.jobType = 7890; }), kPcl, true, true, Cover::Made, {}, 0, true, true},
      {"no language of the fax job", {}, 0x100, true, true, Cover::Made, {}, 0, true, true},
      {"no recipients: cancelled", {}, kPcl, true, false, Cover::Made, {}, 0, false, false, "none", kNoRecipientsText},
      {"job-ticket fax", with([](auto& s) { s.jotf = true; }), kPcl, true, true, Cover::Made, {kCoverEscape}, 1, true,
       true},
      {"recipients kept", with([](auto& s) { s.persistRecipients = true; }), kPcl, true, true, Cover::Missing,
       {kRecipientsEscape, kOptionsEscape}, 1, true, true},
      {"fax collection unreadable: cancelled", with([](auto& s) { s.faxOut = false; }), kPcl, true, true, Cover::Made,
       {}, 0, true, false, "two", kFaxOptionsUnreadableText},
      {"cover sheet on, its collection unreadable: cancelled", with([](auto& s) {
         s.coverSheet = true;
         s.coverSheetCol = false;
       }),
       kPcl, true, true, Cover::Made, {}, 0, true, false, "two", kCoverSheetUnreadableText},
      {"cover sheet off, no collection of it: sent", with([](auto& s) { s.coverSheetCol = false; }), kPcl, true, true,
       Cover::Missing, {kRecipientsEscape, kOptionsEscape}, 1, false, true},
      {"cover sheet throws", {}, kPcl, true, true, Cover::Throws, {kRecipientsEscape, kOptionsEscape}, 1, true, true},
      // Recipients that cannot be had: the job is cancelled with the reason, and a file that does
      // not import goes.
      {"no data file: cancelled", {}, kPcl, true, true, Cover::Made, {}, 0, false, false, "", kNoRecipientsText},
      {"no record with a name and a number: cancelled", {}, kPcl, true, true, Cover::Made, {}, 0, false, false,
       DataFileText(5, 2, {Recipient(u"", u"555", 0, 1), Recipient(u"Bob", u"", 0, 1)}, u""), kNoUsableRecipientText},
      {"every checksum wrong: cancelled", {}, kPcl, true, true, Cover::Made, {}, 0, false, false, "bad checksums",
       kNoUsableRecipientText},
      {"version 4: cancelled", {}, kPcl, true, true, Cover::Made, {}, 0, false, false,
       DataFileText(4, 1, {Recipient(u"Ann", u"555", 0, 1)}, u""), kRecipientsUnreadableText},
      {"note size out of range: cancelled", {}, kPcl, true, true, Cover::Made, {}, 0, false, false, "huge note",
       kRecipientsUnreadableText},
      {"recipients past the bound: cancelled", {}, kPcl, true, true, Cover::Made, {}, 0, false, false,
       DataFileText(5, 1001, {Recipient(u"Ann", u"555", 0, 1)}, u""), kTooManyRecipientsText},
  };
  ASSERT_TRUE(TextResourceLoader::InitializeEnglishFromCurrentModulePath());
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<RecipientRecord> const two = {Recipient(u"Ann", u"555", 7, 0), Recipient(u"Bob", u"556", 5001, 1)};
    if (c.file == "two" && c.recipients)
      PutDataFile(two);
    else if (c.file == "two" || c.file == "none")
      PutDataFile(std::vector<RecipientRecord>{});
    else if (c.file == "bad checksums")
      PutDataFile(WithoutChecksums(DataFileText(5, 2, two, u"")));
    else if (c.file == "huge note")
      PutDataFile(DataFileText(5, 2, two, std::u16string(40000, u'n')));
    else if (c.file.empty())
      fs::remove(data_);
    else
      PutDataFile(c.file);
    auto boxes = std::make_shared<tlm::platform::RecordingMessageBoxHost>();
    tlm::platform::SetMessageBoxHost(boxes);
    feature_.SetPdlFlags(c.pdl);
    feature_.cover = c.cover;
    feature_.coverSheetCalls = 0;
    feature_.pausedDuringCoverSheet = false;
    std::vector<BYTE> const dm = MakeDevmode(c.settings);
    HDC dc = StartJob(dm, c.marker);
    EXPECT_EQ(feature_.FaxJob(dc, reinterpret_cast<DEVMODEW const*>(dm.data()), nullptr, nullptr), 0);
    EXPECT_EQ(Codes(dc), c.escapes);
    EXPECT_EQ(feature_.coverSheetCalls, c.coverSheetCalls);
    if (c.coverSheetCalls) {
      EXPECT_TRUE(feature_.pausedDuringCoverSheet);
    }
    EXPECT_EQ(JobExists(), c.jobKept);
    if (c.jobKept) {
      EXPECT_FALSE(feature_.JobPaused()) << "resumed";
    }
    EXPECT_EQ(fs::exists(data_), c.fileKept);
    auto const escapes = tlm::platform::RecordedFaxEscapes(dc);
    for (auto const& [code, bytes] : escapes) {
      if (code == kOptionsEscape) {
        ASSERT_EQ(bytes.size(), 92u);
        EXPECT_EQ(bytes[0] | bytes[1] << 8, 4001) << "confirmation sheet first";
      }
      if (code == kRecipientsEscape) {
        ASSERT_EQ(bytes.size(), 2u * 102 + 108);
        EXPECT_EQ(bytes[0], 2);
      }
    }
    tlm::platform::SetMessageBoxHost(nullptr);
    EXPECT_EQ(boxes->Calls().size(), c.refusal != 0 ? 1u : 0u);
    if (c.refusal != 0 && boxes->Calls().size() == 1) {
      EXPECT_EQ(std::u16string(boxes->Calls()[0].text), std::u16string(TextResourceLoader::LoadStringW(c.refusal)));
      EXPECT_EQ(std::u16string(boxes->Calls()[0].caption), std::u16string(TextResourceLoader::LoadStringW(kFaxCaption)));
      EXPECT_FALSE(boxes->Calls()[0].text.empty());
    }
    if (c.jobKept) EndDoc(dc);
    DeleteDC(dc);
  }
}

// A job on a paused queue stays paused: FaxJob resumes only what it paused.
TEST_F(LanFaxJobTest, AJobPausedBeforeStaysPaused) {
  PutDataFile({Recipient(u"Ann", u"555", 7, 0)});
  std::vector<BYTE> const dm = MakeDevmode({});
  HDC dc = StartJob(dm);
  ASSERT_TRUE(SetJobW(printer_->Get(), feature_.jobId, 0, nullptr, JOB_CONTROL_PAUSE));
  feature_.FaxJob(dc, reinterpret_cast<DEVMODEW const*>(dm.data()), nullptr, nullptr);
  EXPECT_TRUE(feature_.JobPaused());
  SetJobW(printer_->Get(), feature_.jobId, 0, nullptr, JOB_CONTROL_RESUME);
  EndDoc(dc);
  DeleteDC(dc);
}

TEST_F(LanFaxJobTest, IsFaxJobAndAbortJob) {
  std::vector<BYTE> const fax = MakeDevmode({});
  JobSettings print;
  print.jobType = 7890;
  std::vector<BYTE> const printDm = MakeDevmode(print);
  bool recipients = true;
  EXPECT_FALSE(feature_.IsFaxJob(nullptr, nullptr, recipients));
  EXPECT_FALSE(feature_.IsFaxJob(nullptr, reinterpret_cast<DEVMODEW const*>(printDm.data()), recipients));
  EXPECT_TRUE(feature_.IsFaxJob(nullptr, reinterpret_cast<DEVMODEW const*>(fax.data()), recipients));
  EXPECT_FALSE(recipients);
  PutDataFile({Recipient(u"Ann", u"555", 7, 0)});
  EXPECT_TRUE(feature_.IsFaxJob(nullptr, reinterpret_cast<DEVMODEW const*>(fax.data()), recipients));
  EXPECT_TRUE(recipients);
  HDC dc = StartJob(fax);
  DWORD const skip = 2;
  ASSERT_TRUE(EscapeSetJobData(dc, 11, reinterpret_cast<BYTE const*>(&skip), 4));
  EXPECT_FALSE(feature_.IsFaxJob(dc, reinterpret_cast<DEVMODEW const*>(fax.data()), recipients)) << "cover-sheet job";
  EndDoc(dc);
  DeleteDC(dc);

  LanFaxVerticalFeature faxJob;
  faxJob.Initialize(printer_->Get(), nullptr, false);
  faxJob.AbortJob(reinterpret_cast<DEVMODEW const*>(fax.data()), nullptr);
  EXPECT_FALSE(fs::exists(data_)) << "an aborted fax job's data file goes";
  PutDataFile({Recipient(u"Ann", u"555", 7, 0)});
  LanFaxVerticalFeature printJob;
  printJob.Initialize(printer_->Get(), nullptr, false);
  printJob.AbortJob(reinterpret_cast<DEVMODEW const*>(printDm.data()), nullptr);
  EXPECT_TRUE(fs::exists(data_)) << "a print job leaves the fax data alone";
  JobSettings kept;
  kept.persistRecipients = true;
  std::vector<BYTE> const keptDm = MakeDevmode(kept);
  LanFaxVerticalFeature keptJob;
  keptJob.Initialize(printer_->Get(), nullptr, false);
  keptJob.AbortJob(reinterpret_cast<DEVMODEW const*>(keptDm.data()), nullptr);
  EXPECT_TRUE(fs::exists(data_)) << "recipients to be kept";
}

// ---- The cover sheet ------------------------------------------------------------------------

// The cover sheet is its own job on the printer, printed into a temporary file: off or without
// DEVMODE nothing is made, a size of 0 fails, and a PostScript driver's page goes into the job
// whole while its item 11 keeps the job's own start from doing the fax work again. The host's
// rendering side writes no prolog, so the page alone has no body to cut: E_FAIL, and no stream.
TEST_F(LanFaxJobTest, CreateCoverSheetPrintsItsOwnJobIntoATemporaryFile) {
  auto create = [&](HDC dc, std::vector<BYTE> const* dm) {
    return feature_.LanFaxVerticalFeature::CreateCoverSheet(
        dc, dm ? reinterpret_cast<DEVMODEW const*>(dm->data()) : nullptr, nullptr, nullptr);
  };
  JobSettings settings;
  std::vector<BYTE> const off = MakeDevmode(settings);
  ASSERT_TRUE(feature_.BuildFaxJobData(reinterpret_cast<DEVMODEW const*>(off.data()), true, nullptr));
  HDC dc = StartJob(off);
  EXPECT_EQ(create(dc, &off), E_NOTIMPL) << "cover sheet off";

  settings.coverSheet = true;
  std::vector<BYTE> const on = MakeDevmode(settings);
  ASSERT_TRUE(feature_.BuildFaxJobData(reinterpret_cast<DEVMODEW const*>(on.data()), true, nullptr));
  EXPECT_EQ(create(nullptr, &on), E_NOTIMPL);
  EXPECT_EQ(create(dc, nullptr), E_NOTIMPL);

  settings.coverWidth = 0;
  std::vector<BYTE> const noWidth = MakeDevmode(settings);
  ASSERT_TRUE(feature_.BuildFaxJobData(reinterpret_cast<DEVMODEW const*>(noWidth.data()), true, nullptr));
  EXPECT_EQ(create(dc, &noWidth), E_FAIL);
  EXPECT_TRUE(feature_.GetCoverSheetStream().empty());

  ASSERT_TRUE(feature_.BuildFaxJobData(reinterpret_cast<DEVMODEW const*>(on.data()), true, nullptr));
  feature_.SetPdlFlags(0x200);
  fs::path const temporary = Mapped(User::GetTempFolderPath());
  auto filesIn = [](fs::path const& folder) {
    std::size_t n = 0;
    std::error_code ec;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) ++n;
    return n;
  };
  std::size_t const before = filesIn(temporary);
  EXPECT_EQ(create(dc, &on), E_FAIL) << "no prolog, no body";
  EXPECT_TRUE(feature_.GetCoverSheetStream().empty());
  EXPECT_EQ(filesIn(temporary), before) << "the temporary file is deleted";

  DWORD needed = 0, count = 0;
  EnumJobsW(printer_->Get(), 0, 100, 1, nullptr, 0, &needed, &count);
  std::vector<BYTE> jobs(needed);
  ASSERT_TRUE(EnumJobsW(printer_->Get(), 0, 100, 1, jobs.data(), needed, &needed, &count));
  ASSERT_EQ(count, 2u) << "the fax job and its cover sheet";
  auto const& cover = reinterpret_cast<JOB_INFO_1W const*>(jobs.data())[1];
  EXPECT_EQ(std::u16string(cover.pDocument), u"LanFax Cover Sheet");
  EXPECT_EQ(std::u16string(cover.pDatatype), u"raw");
  char name[16];
  std::snprintf(name, sizeof name, "%05u.SPL", cover.JobId);
  std::ifstream spool(root_.Path() / "spool" / "PRINTERS" / name, std::ios::binary);
  std::string const page(std::istreambuf_iterator<char>(spool), {});
  EXPECT_EQ(page.rfind("%%Begin LanFax Coversheet\r", 0), 0u);
  EXPECT_NE(page.find("/LFMatrix [72 600 xV 0 0 -72 600 xV 0 792] d\r"), std::string::npos) << "Letter at 600 dpi";
  EXPECT_NE(page.find(" xF\n"), std::string::npos) << "the sender's name as outlines";
  ASSERT_GE(page.size(), 15u);
  EXPECT_EQ(page.substr(page.size() - 15), "%%EnDTlMLaNfAx\r");
  auto const closed = tlm::platform::RecordedClosedPrinterDcs();
  ASSERT_FALSE(closed.empty());
  auto const skip = closed.back().items.find(11);
  ASSERT_NE(skip, closed.back().items.end());
  EXPECT_EQ(skip->second, (std::vector<BYTE>{2, 0, 0, 0}));

  // Behind the PostScript driver's prolog the same page is the stream.
  std::ofstream(Mapped(CXString(u"C:\\cover.tmp")), std::ios::binary) << "%!PS-Adobe-3.0\n%%BeginProlog\n" << page;
  ASSERT_EQ(feature_.AssembleCoverSheetStream(nullptr, CXString(u"C:\\cover.tmp"), 7172, 0), S_OK);
  ByteBuffer const& stream = feature_.GetCoverSheetStream();
  EXPECT_EQ(std::string(stream.begin(), stream.end()), "\n" + page.substr(0, page.size() - 15) + "showpage\r");
  EndDoc(dc);
  DeleteDC(dc);
}
