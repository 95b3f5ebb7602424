// The UI plug-in object's document events as the printing system raises them: the printer
// checked first, the event filter against the room given, a create-DC DEVMODE too small to carry
// the driver's part refused, and the XPS path's ticket threshold through the plug-in itself.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "DriverTestPrinter.h"
#include "PluginObjects.h"
#include "PrintProperties.h"
#include "TempRoot.h"
#include "tlmwin/errors.h"
#include "tlmwin/printoem.h"
#include "tlmwin/spooler.h"

namespace {

class DocumentEventTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ui_ = tlm::testing::NewPluginUiObject(error);
    ASSERT_NE(ui_, nullptr) << error;
    tlm::testing::TestDriver driver{u"Talmo Event Driver"};
    driver.dependentFiles = {u"libtlmbase.so"};
    printer_ = std::make_unique<tlm::testing::DriverTestPrinter>(root_, u"Event Desk", driver);
    printer_->SetString(u"PrinterDriverData", u"xInstallCompleted", u"yes");
  }
  void TearDown() override {
    printer_.reset();
    if (ui_) ui_->Release();
  }
  /// The event's result and answer.
  std::pair<HRESULT, INT> Event(HANDLE printer, HDC dc, INT event, ULONG inSize, PVOID in, ULONG outSize, PVOID out,
                                INT initial = 77) {
    INT result = initial;
    HRESULT hr = ui_->DocumentEvent(printer, dc, event, inSize, in, outSize, out, &result);
    return {hr, result};
  }

  /// Gives the DEVMODE of a PRE event back with its POST event, as GDI does.
  void HandBack(INT postEvent, PDEVMODEW devmode) {
    PVOID handed = devmode;
    auto [hr, result] = Event(printer_->Handle(), dc_, postEvent, sizeof handed, &handed, 0, nullptr);
    EXPECT_EQ(result, DOCUMENTEVENT_SUCCESS);
  }

  tlm::testing::TempRoot root_;
  std::unique_ptr<tlm::testing::DriverTestPrinter> printer_;
  IPrintOemUI2* ui_ = nullptr;
  HDC const dc_ = reinterpret_cast<HDC>(0x5150);
};

TEST_F(DocumentEventTest, PrinterNotOfTheDriverIsLeftToTheSystem) {
  auto [hr, result] = Event(nullptr, dc_, DOCUMENTEVENT_STARTPAGE, 0, nullptr, 0, nullptr);
  EXPECT_EQ(hr, S_OK);
  EXPECT_EQ(result, DOCUMENTEVENT_UNSUPPORTED);
}

TEST_F(DocumentEventTest, QueryFilterWithTwelveAndThirteenElements) {
  for (UINT allocated : {12u, 13u}) {
    SCOPED_TRACE(allocated);
    std::vector<unsigned char> bytes(offsetof(DOCEVENT_FILTER, aDocEventCall) + 4 * allocated, 0);
    auto* filter = reinterpret_cast<DOCEVENT_FILTER*>(bytes.data());
    filter->cbSize = static_cast<UINT>(bytes.size());
    filter->cElementsAllocated = allocated;
    auto [hr, result] = Event(printer_->Handle(), dc_, DOCUMENTEVENT_QUERYFILTER, 0, nullptr,
                              static_cast<ULONG>(bytes.size()), filter);
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(filter->cElementsNeeded, 13u);
    // Too few elements: only the number needed, and the result as the caller left it.
    EXPECT_EQ(result, allocated == 13 ? DOCUMENTEVENT_SUCCESS : 77);
    EXPECT_EQ(filter->cElementsReturned, allocated == 13 ? 13u : 0u);
    if (allocated == 13) {
      std::vector<DWORD> const expected = {2, 3, 4, 5, 5, 6, 7, 8, 8, 9, 10, 12, 13};
      EXPECT_EQ(std::vector<DWORD>(filter->aDocEventCall, filter->aDocEventCall + 13), expected);
    }
  }
}

TEST_F(DocumentEventTest, CreateDcWithATooSmallDevmodeFails) {
  struct Case {
    WORD size, extra;
    INT result;
  } const cases[] = {{0, 0, DOCUMENTEVENT_FAILURE}, {0, 400, DOCUMENTEVENT_FAILURE},
                     {100, 119, DOCUMENTEVENT_FAILURE},  // public and private parts below 220 bytes
                     {static_cast<WORD>(sizeof(DEVMODEW)), 0, DOCUMENTEVENT_SUCCESS},
                     {static_cast<WORD>(sizeof(DEVMODEW)), 300, DOCUMENTEVENT_SUCCESS}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.size * 1000 + c.extra);
    DEVMODEW devmode{};
    devmode.dmSize = c.size;
    devmode.dmDriverExtra = c.extra;
    std::u16string device = u"Event Desk";
    DOCEVENT_CREATEDCPRE record{nullptr, device.data(), &devmode, FALSE};
    PDEVMODEW out = &devmode;
    auto [hr, result] = Event(printer_->Handle(), dc_, DOCUMENTEVENT_CREATEDCPRE, sizeof record, &record, sizeof out, &out);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(hr, c.result == DOCUMENTEVENT_FAILURE ? E_FAIL : S_OK);
    if (out != &devmode) HandBack(DOCUMENTEVENT_CREATEDCPOST, out);
  }
}

// The job's DEVMODE a create-DC or reset-DC event hands out: the printer's, with the caller's
// public settings, marked for an information context, a single copy collated; the POST event
// takes it back and releases it (the sanitizer finds it otherwise).
TEST_F(DocumentEventTest, CreateAndResetDcHandOutTheJobsDevmode) {
  struct Case {
    INT event;
    BOOL information;
    short copies;
    DWORD frequency;
    short collate;
  } const cases[] = {
      {DOCUMENTEVENT_CREATEDCPRE, FALSE, 1, 0, DMCOLLATE_TRUE},
      {DOCUMENTEVENT_CREATEDCPRE, TRUE, 1, 4321, DMCOLLATE_TRUE},
      {DOCUMENTEVENT_CREATEDCPRE, FALSE, 3, 0, DMCOLLATE_FALSE},  // several copies: as asked
      {DOCUMENTEVENT_RESETDCPRE, TRUE, 1, 0, DMCOLLATE_TRUE},     // a reset is never an information context
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.event * 100 + c.information * 10 + c.copies);
    DEVMODEW devmode{};
    devmode.dmSize = sizeof devmode;
    devmode.dmFields = DM_COPIES | DM_ORIENTATION;
    devmode.dmCopies = c.copies;
    devmode.dmOrientation = DMORIENT_LANDSCAPE;
    devmode.dmCollate = DMCOLLATE_FALSE;
    devmode.dmDisplayFrequency = 77;
    std::u16string device = u"Event Desk";
    DOCEVENT_CREATEDCPRE record{nullptr, device.data(), &devmode, c.information};
    PDEVMODEW out = nullptr;
    auto [hr, result] = Event(printer_->Handle(), dc_, c.event, sizeof record, &record, sizeof out, &out);
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(result, DOCUMENTEVENT_SUCCESS);
    ASSERT_NE(out, nullptr);
    EXPECT_NE(out, &devmode);
    EXPECT_GE(out->dmSize + out->dmDriverExtra, 220);
    EXPECT_EQ(out->dmDisplayFrequency, c.frequency);
    EXPECT_EQ(out->dmCollate, c.collate);
    EXPECT_EQ(out->dmCopies, c.copies);
    EXPECT_EQ(out->dmOrientation, DMORIENT_LANDSCAPE);
    HandBack(c.event + 1, out);
  }
}

// The start of an XPS-path job (its first page) is the start of a document and of a job on the
// printer's own job data: the job's parameter list gets the printing program's name.
TEST_F(DocumentEventTest, XpsPathJobStartIsTheStartOfDocumentAndJob) {
  // A printer of its own: what a driver can do is remembered per printer.
  tlm::testing::TestDriver driver{u"Talmo Xps Event Driver"};
  driver.dependentFiles = {u"libtlmbase.so"};
  printer_ = std::make_unique<tlm::testing::DriverTestPrinter>(root_, u"Xps Desk", driver);
  printer_->SetString(u"PrinterDriverData", u"xInstallCompleted", u"yes");
  std::uint64_t const xpsDriver = 0x4;
  printer_->SetBytes(u"PrinterDriverData", u"xBaseDriverCaps", &xpsDriver, sizeof xpsDriver);
  std::u16string document = u"Report", datatype = u"RAW";
  DOC_INFO_1W doc{document.data(), nullptr, datatype.data()};
  DWORD const job = StartDocPrinterW(printer_->Handle(), 1, reinterpret_cast<LPBYTE>(&doc));
  ASSERT_NE(job, 0u);
  tlm::testing::PrintProperties properties;
  PRINT_PROPERTIES_COLLECTION& collection =
      *properties.Int(u"JobIdentifier", static_cast<LONG>(job)).String(u"JobName", document).Get();
  HDC const xpsPath = reinterpret_cast<HDC>(static_cast<std::intptr_t>(-1));
  EXPECT_EQ(Event(printer_->Handle(), xpsPath, DOCUMENTEVENT_CREATEDCPRE, sizeof collection, &collection, 0, nullptr).second,
            DOCUMENTEVENT_SUCCESS);
  EXPECT_EQ(Event(printer_->Handle(), xpsPath, DOCUMENTEVENT_RESETDCPRE, sizeof collection, &collection, 0, nullptr).second,
            DOCUMENTEVENT_SUCCESS);
  DWORD needed = 0;
  GetJobW(printer_->Handle(), job, 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed ? needed : 1);
  ASSERT_TRUE(GetJobW(printer_->Handle(), job, 2, buffer.data(), needed, &needed));
  auto const* info = reinterpret_cast<JOB_INFO_2W const*>(buffer.data());
  std::u16string const parameters = info->pParameters ? info->pParameters : u"";
  // The program's name, item 33, as the parameter list encodes a text.
  std::size_t const item = parameters.find(u"S33=");
  ASSERT_NE(item, std::u16string::npos);
  EXPECT_GT(parameters.find(u';', item), item + 4);
  EXPECT_EQ(Event(printer_->Handle(), xpsPath, DOCUMENTEVENT_STARTPAGE, 0, nullptr, 0, nullptr).second,
            DOCUMENTEVENT_SUCCESS);
  EndDocPrinter(printer_->Handle());
}

}  // namespace
