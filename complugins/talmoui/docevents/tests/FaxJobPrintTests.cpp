// A fax job printed with `tlmhost job print` on the sample printer that takes fax jobs: without
// recipients it is discarded (quietly in a program without windows), with recipients in the fax
// data file it goes on and takes the file with it; a print job on the same printer is untouched.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "../../../../host/tests/TlmhostRun.h"
#include "AttributeBytes.h"
#include "AttributeBytesId.h"
#include "AttributeBytesIndexedList.h"
#include "AttributeBytesListValue.h"
#include "AttributeBytesNameSpaces.h"
#include "AttributeBytesRawList.h"
#include "AttributeBytesValue.h"
#include "FaxDataFile.h"
#include "LanFaxRecords.h"
#include "LanFaxVerticalFeature.h"
#include "PersistentAttributes.h"
#include "TempRoot.h"
#include "XDevmode.h"
#include "tlmwin/paths.h"
#include "tlmwin/spooler.h"

namespace {

namespace fs = std::filesystem;
using tlm::testing::Lines;

constexpr char kPrinter[] = "Fax Desk";
constexpr LONG kJobType = 36, kFax = 7894, kNormalPrint = 7890, kFaxOut = 332;

class FaxJobPrint : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(fs::path(TLM_DRIVER_PACKAGE_DIR) / "tlmmodels.tsv")) GTEST_SKIP() << "the driver package is not built";
    ASSERT_EQ(Tlmhost({"install"}).exitCode, 0);
    // The sample model whose device takes fax jobs.
    ASSERT_EQ(Tlmhost({"printer", "add", kPrinter, "--model", "Talmo Model 33"}).exitCode, 0);
    // Its driver renders through the document writer: the job's DEVMODE travels as the job's item.
    ASSERT_EQ(Tlmhost({"printer", "data", "set", kPrinter, "xBaseDriverCaps", "0400000000000000", "--type",
                       "REG_BINARY"}).exitCode, 0);
    // A setting kept gives the user a DEVMODE that carries the job's settings.
    ASSERT_EQ(Tlmhost({"devmode", "settings", kPrinter, "tlmd-watermark=0"}).exitCode, 0);
    std::string const base = (root_.Path() / "user.devmode").string();
    ASSERT_EQ(Tlmhost({"devmode", "show", kPrinter, "--user", "--out", base}).exitCode, 0);
    std::ifstream in(base, std::ios::binary);
    devmode_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    ASSERT_GT(devmode_.size(), sizeof(DEVMODEW));
  }
  tlm::testing::TlmhostRun Tlmhost(std::vector<std::string> args) {
    return tlm::testing::RunTlmhost(root_.Path(), std::move(args));
  }

  /// The user's DEVMODE with the job type `type`, as a file for `job print --devmode`.
  std::string DevmodeOfJobType(LONG type) {
    std::vector<BYTE> bytes = devmode_;
    XDevmode part;
    part.AttachDevmode(reinterpret_cast<DEVMODEW*>(bytes.data()));
    SharedPtr<ByteBuffer> const stored = part.GetPropertyBagValue(XDevmode::kPropertyAttributeState);
    EXPECT_NE(stored.Get(), nullptr);
    if (!stored.Get()) return std::string();
    PersistentAttributes state(*stored.Get(), false, nullptr);
    AttributeBytesNameSpaces spaces = state.GetAttributeBytesNameSpaces();
    AttributeBytesRawList raw;
    spaces.GetNameSpaceAttributes(PersistentAttributes::GetDataModelDocPropNameSpaceId(), raw);
    AttributeBytesIndexedList list;
    list.ImportFromRawList(raw);
    list.SetAttributeBytes(AttributeBytesFeatureId(kJobType), AttributeBytesOptionValue(AttributeBytesValueId(type)));
    // The fax settings the print dialog gives a fax job: no cover sheet, recipients from the list.
    AttributeBytesRawList fax;
    for (auto [feature, value] : {std::pair<LONG, LONG>{334, 8210}, {335, 8360}, {336, 8370}})
      fax.AddAttributeBytes(
          AttributeBytes(AttributeBytesFeatureId(feature), AttributeBytesOptionValue(AttributeBytesValueId(value))));
    list.SetAttributeBytes(AttributeBytesFeatureId(kFaxOut), AttributeBytesListValue(0, fax));
    raw.ImportFromIndexedList(list);
    spaces.SetNameSpaceAttributes(PersistentAttributes::GetDataModelDocPropNameSpaceId(), raw);
    part.SetPropertyBagValue(XDevmode::kPropertyAttributeState, PersistentAttributes(spaces).GetPersistentAttributesState());
    part.WritePropertyBag();
    std::string const file = (root_.Path() / ("job" + std::to_string(type) + ".devmode")).string();
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<char const*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return file;
  }

  /// The printer's fax data file, as the driver names it for the user.
  fs::path DataFile() {
    HANDLE printer = nullptr;
    std::u16string name = u"Fax Desk";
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

  /// Prints one page with the DEVMODE file; the job's items by id when the job is still there.
  std::map<int, std::string> PrintAndReadItems(std::string const& devmode, bool& kept) {
    std::size_t const before = Lines(Tlmhost({"job", "list", kPrinter}).out).size();
    auto const printed = Tlmhost({"job", "print", kPrinter, "--devmode", devmode, "--document", "fax doc"});
    EXPECT_FALSE(tlm::testing::HoldsSanitizerReport(printed.err)) << printed.err;
    std::vector<std::string> const after = Lines(Tlmhost({"job", "list", kPrinter}).out);
    kept = after.size() > before;
    std::map<int, std::string> byId;
    if (!kept) return byId;
    EXPECT_EQ(printed.exitCode, 0) << printed.err;
    std::string const job = after.back().substr(0, after.back().find('\t'));
    auto const items = Tlmhost({"job", "items", kPrinter, job});
    EXPECT_EQ(items.exitCode, 0) << items.err;
    for (std::string const& line : Lines(items.out)) {
      std::size_t const first = line.find('\t'), second = line.find('\t', first + 1);
      byId[std::stoi(line.substr(0, first))] = line.substr(second + 1);
    }
    return byId;
  }

  tlm::testing::TempRoot root_;
  std::vector<BYTE> devmode_;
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
