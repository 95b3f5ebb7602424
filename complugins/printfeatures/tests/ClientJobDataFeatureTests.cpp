// The client job data feature: each text item reaches the rendering side of the job's device
// context at once and the job's parameter list when committed; byte blocks go to the list only.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ClientJobDataVerticalFeature.h"
#include "TempRoot.h"
#include "VirtualizedPDevJobDataMgr.h"
#include "tlmwin/errors.h"
#include "tlmwin/identity.h"
#include "tlmwin/registry.h"
#include "tlmwin/spooler.h"
#include "tlmwin/ui.h"

namespace {

// Drives a ClientJobDataVerticalFeature against a started print job and reads the results back
// from both destinations. The fixture adds the printer, the test starts a job, sets items on the
// feature and commits them. VirtualizedPDevJobDataMgr then shows what the device context's side
// holds, and ClientJobDataReaderWriter what the job holds. The job has to be started first because
// its id is passed to the feature, and the items are read back before the document is ended.
std::u16string Text(CXString const& text) { return std::u16string(static_cast<LPCWSTR>(text)); }

class ClientJobDataFeatureTest : public ::testing::Test {
 protected:
  // A printer whose driver speaks `pdl`.
  HANDLE AddPrinter(std::u16string name, std::u16string const& pdl) {
    // The strings are mutable locals because the driver and printer structures take non-const
    // pointers, and they must stay alive until the calls return. The driver name follows the
    // language, so PCLXL gives "Driver PCLXL".
    std::u16string driver = u"Driver " + pdl, path = u"unidrv.dll", data = u"model.gpd", config = u"unidrvui.dll";
    DRIVER_INFO_2W info{3, driver.data(), nullptr, path.data(), data.data(), config.data()};
    EXPECT_TRUE(AddPrinterDriverW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)));
    std::u16string port = u"LPT1:";
    PRINTER_INFO_2W printer{};
    printer.pPrinterName = name.data();
    printer.pPortName = port.data();
    printer.pDriverName = driver.data();
    printer.Attributes = PRINTER_ATTRIBUTE_LOCAL;
    HANDLE handle = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&printer));
    EXPECT_NE(handle, nullptr);
    // The size is in bytes and includes the terminator: "XPS" gives (3 + 1) * 2 = 8.
    EXPECT_EQ(SetPrinterDataExW(handle, u"PrinterDriverData", u"xPDL", REG_SZ,
                                reinterpret_cast<LPBYTE>(const_cast<char16_t*>(pdl.c_str())),
                                static_cast<DWORD>((pdl.size() + 1) * 2)),
              static_cast<DWORD>(ERROR_SUCCESS));
    printers_.push_back(handle);
    return handle;
  }
  // Runs even when an ASSERT leaves the test body early, so the handles collected by AddPrinter
  // are closed on that path too.
  void TearDown() override {
    for (HANDLE printer : printers_) ClosePrinter(printer);
  }
  tlm::testing::TempRoot root_;
  std::vector<HANDLE> printers_;
};

TEST_F(ClientJobDataFeatureTest, TextItemsReachTheRenderingSideAtOnceAndTheJobWhenCommitted) {
  // Escape mode (items kept by the device context) and memory mode (items kept in the process).
  for (std::u16string pdl : {u"PCLXL", u"PostScript", u"XPS"}) {
    SCOPED_TRACE(std::string(pdl.begin(), pdl.end()));
    // All passes share one fixture, so each needs a printer name of its own.
    std::u16string name = u"Desk " + pdl;
    HANDLE printer = AddPrinter(name, pdl);
    HDC dc = CreateDCW(nullptr, name.c_str(), nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    std::u16string document = u"report";
    DOCINFOW doc{sizeof(DOCINFOW), document.c_str(), nullptr, nullptr, 0};
    int const job = StartDocW(dc, &doc);
    ASSERT_GT(job, 0);

    // The bytes include a zero, 0xFF and the codes of '=' and ';'. Storage that stopped at a zero
    // or split on those characters would fail the comparison with the block below.
    unsigned char const raw[] = {0x10, 0x00, 0xFF, 0x3D, 0x3B};
    ByteBuffer const block(raw, sizeof raw);
    {
      // The inner scope destroys the feature before the final checks, so what they read comes from
      // the job and not from the feature's own state.
      ClientJobDataVerticalFeature data(printer, dc, static_cast<DWORD>(job));
      EXPECT_TRUE(data.SetStringParameter(33, CXString(u"Writer; =draft")));
      EXPECT_TRUE(data.SetStringParameter(34, CXString(u"7.2")));
      EXPECT_TRUE(data.SetStringParameter(31, CXString(u"CORP")));
      data.SetByteBufferParameter(block);

      // The rendering side has the texts already; the job has nothing until the commit.
      VirtualizedPDevJobDataMgr channel(dc, printer);
      CXString application, domain;
      EXPECT_TRUE(channel.GetJobDataString(33, application));
      EXPECT_TRUE(channel.GetJobDataString(31, domain));
      EXPECT_EQ(Text(application), u"Writer; =draft");
      EXPECT_EQ(Text(domain), u"CORP");
      ByteBuffer none;
      channel.GetJobDataBytes(ClientJobDataVerticalFeature::kByteBufferItem, none);
      EXPECT_TRUE(none.empty());  // the byte block is no channel item
      CXString before;
      // Reads the job while the feature still holds its additions. Had setting item 33 already
      // written to the job, this would return true.
      EXPECT_FALSE(ClientJobDataReaderWriter(printer, static_cast<DWORD>(job)).GetStringFromParameterList(33, before));

      data.CommitAdditions();
    }
    ClientJobDataReaderWriter stored(printer, static_cast<DWORD>(job));
    CXString application, version, domain;
    EXPECT_TRUE(stored.GetStringFromParameterList(33, application));
    EXPECT_TRUE(stored.GetStringFromParameterList(34, version));
    EXPECT_TRUE(stored.GetStringFromParameterList(31, domain));
    EXPECT_EQ(Text(application), u"Writer; =draft");
    EXPECT_EQ(Text(version), u"7.2");
    EXPECT_EQ(Text(domain), u"CORP");
    ByteBuffer bytes;
    // The block was set without an item number; a reader finds it under 43.
    ASSERT_TRUE(stored.GetByteBufferFromParameterList(43, bytes));
    EXPECT_EQ(bytes, block);

    // The removal works through the device context, so it has to come before DeleteDC.
    VirtualizedPDevJobDataMgr(dc, printer).RemoveJobData();
    EXPECT_EQ(EndDoc(dc), 1);
    DeleteDC(dc);
  }
}

TEST_F(ClientJobDataFeatureTest, WithoutADeviceContextOnlyTheParameterListIsWritten) {
  HANDLE printer = AddPrinter(u"Desk", u"PCLXL");
  std::u16string document = u"memo";
  DOC_INFO_1W doc{document.data(), nullptr, nullptr};
  // With no device context, the job is started on the printer handle itself; this call reports
  // failure as 0.
  DWORD const job = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc));
  ASSERT_NE(job, 0u);
  {
    ClientJobDataVerticalFeature data(printer, nullptr, job);
    // False says only that the text did not reach a rendering side. The item is still kept, and
    // the commit below writes it to the job.
    EXPECT_FALSE(data.SetStringParameter(42, CXString(u"User ID: ann")));
    data.CommitAdditions();
  }
  CXString text;
  EXPECT_TRUE(ClientJobDataReaderWriter(printer, job).GetStringFromParameterList(42, text));
  EXPECT_EQ(Text(text), u"User ID: ann");
  EndDocPrinter(printer);
}

// The bytes of every file below `folder`.
std::vector<std::string> FilesBelow(std::filesystem::path const& folder) {
  std::vector<std::string> files;
  // This form of the iterator throws if the folder is missing, so a wrong path fails the test
  // instead of giving an empty list in which no secret could be found.
  for (auto const& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return files;
}

// Whether one of `files` holds `text` as UTF-16LE or as single bytes.
bool AnyHolds(std::vector<std::string> const& files, std::u16string const& text) {
  // 'A' becomes the byte 41 in the narrow form and 41 00 in the wide one, low byte first.
  std::string narrow, wide;
  for (char16_t c : text) {
    narrow.push_back(static_cast<char>(c));
    wide.push_back(static_cast<char>(c & 0xFF));
    wide.push_back(static_cast<char>(c >> 8));
  }
  // The search works on raw bytes, so a match at an odd offset counts too. An empty text would be
  // found in any file, so callers must pass a non-empty one.
  for (std::string const& bytes : files)
    if (bytes.find(narrow) != std::string::npos || bytes.find(wide) != std::string::npos) return true;
  return false;
}

TEST_F(ClientJobDataFeatureTest, SecretsReachTheRenderingSideButTheJobHoldsThemOnlySealedForItsOwner) {
  HANDLE printer = AddPrinter(u"Desk", u"PCLXL");
  HDC dc = CreateDCW(nullptr, u"Desk", nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  std::u16string document = u"payroll";
  DOCINFOW doc{sizeof(DOCINFOW), document.c_str(), nullptr, nullptr, 0};
  int const job = StartDocW(dc, &doc);
  ASSERT_GT(job, 0);
  struct Secret {
    int item;
    std::u16string text;
  } const secrets[] = {{30, u"73914682"}, {13, u"acct-5590217"}, {25, u"billing;=code 88"}};
  {
    ClientJobDataVerticalFeature data(printer, dc, static_cast<DWORD>(job));
    for (auto const& secret : secrets) EXPECT_TRUE(data.SetSecretStringParameter(secret.item, CXString(secret.text.c_str())));
    data.CommitAdditions();
  }
  VirtualizedPDevJobDataMgr channel(dc, printer);
  ClientJobDataReaderWriter stored(printer, static_cast<DWORD>(job));
  // The parameter text and the files are captured once, after the commit, and every secret is then
  // looked for in both.
  std::u16string const parameters = Text(stored.GetParameterText());
  std::vector<std::string> const files = FilesBelow(root_.Path());
  for (auto const& secret : secrets) {
    SCOPED_TRACE(secret.item);
    CXString sent, opened, plain;
    EXPECT_TRUE(channel.GetJobDataString(secret.item, sent));
    EXPECT_EQ(Text(sent), secret.text);
    EXPECT_EQ(parameters.find(secret.text), std::u16string::npos) << "in the clear in the parameters";
    EXPECT_FALSE(AnyHolds(files, secret.text)) << "in the clear in a stored file";
    // A reader that takes the item as plain text gets no passcode either.
    stored.GetStringFromParameterList(secret.item, plain);
    EXPECT_NE(Text(plain), secret.text);
    ASSERT_TRUE(ClientJobDataVerticalFeature::GetSecretStringParameter(stored, secret.item, opened));
    EXPECT_EQ(Text(opened), secret.text);
  }
  // Another account of the machine reading the queue finds no secrets.
  ASSERT_TRUE(tlm::platform::SetThreadActingUserSid(u"S-1-22-1-4242424"));
  for (auto const& secret : secrets) {
    // Starts non-empty to show that a refused read clears the output instead of leaving the old
    // text in it.
    CXString opened(u"left over");
    // This is the same reader that opened the secrets above, so the refusal depends on the user
    // acting at the time of the call, not on who created the reader.
    EXPECT_FALSE(ClientJobDataVerticalFeature::GetSecretStringParameter(stored, secret.item, opened)) << secret.item;
    EXPECT_TRUE(Text(opened).empty());
  }
  // The acting user must be cleared before the next check. Otherwise the refusal there could come
  // from the other account and would prove nothing about the clear value.
  tlm::platform::ClearThreadActingUser();
  // A value some other writer left in the clear is no secret to be trusted: it reads as absent.
  ClientJobDataReaderWriter forged(printer, static_cast<DWORD>(job));
  forged.AddToParameterList(30, CXString(u"1234"));
  CXString opened;
  EXPECT_FALSE(ClientJobDataVerticalFeature::GetSecretStringParameter(forged, 30, opened));
  channel.RemoveJobData();
  EXPECT_EQ(EndDoc(dc), 1);
  DeleteDC(dc);
}

}  // namespace
