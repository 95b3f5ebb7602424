// Printer device contexts: the rendering side's job-data items and what it checks of them, the
// macro record and the rendering query, PASSTHROUGH into the spool file, the job's item list
// written at its end, and page metrics from the DEVMODE.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "TempRoot.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/errors.h"
#include "tlmwin/gdi.h"
#include "tlmwin/paths.h"
#include "tlmwin/printoem.h"
#include "tlmwin/spooler.h"
#include "tlmwin/ui.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSet = static_cast<int>(0xF43574AAu);
constexpr int kSize = static_cast<int>(0xF43574ABu);
constexpr int kGet = static_cast<int>(0xF43574ACu);
constexpr DWORD kPrintCancelled = 63;  // ERROR_PRINT_CANCELLED

LPWSTR W(std::u16string& text) { return text.data(); }

std::vector<BYTE> SetBlock(std::uint32_t id, std::vector<BYTE> const& data, std::uint32_t length) {
  std::vector<BYTE> block(8 + data.size() + 3, 0);
  std::memcpy(block.data(), &id, 4);
  std::memcpy(block.data() + 4, &length, 4);
  std::memcpy(block.data() + 8, data.data(), data.size());
  return block;
}

int Send(HDC dc, int code, std::vector<BYTE> const& in, std::vector<BYTE>& out) {
  return ExtEscape(dc, code, static_cast<int>(in.size()), reinterpret_cast<LPCSTR>(in.data()),
                   static_cast<int>(out.size()), reinterpret_cast<LPSTR>(out.data()));
}

std::vector<BYTE> Id(std::uint32_t id) {
  std::vector<BYTE> bytes(4);
  std::memcpy(bytes.data(), &id, 4);
  return bytes;
}

class PrinterDcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::u16string name = u"Test Driver", driver = u"unidrv.dll", data = u"model.gpd", config = u"unidrvui.dll";
    DRIVER_INFO_2W info{3, W(name), nullptr, W(driver), W(data), W(config)};
    ASSERT_TRUE(AddPrinterDriverW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)));
    PRINTER_INFO_2W printer{};
    printer.pPrinterName = W(printerName_);
    std::u16string port = u"LPT1:";
    printer.pPortName = W(port);
    printer.pDriverName = W(name);
    printer.Attributes = PRINTER_ATTRIBUTE_LOCAL;
    printer_ = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&printer));
    ASSERT_NE(printer_, nullptr) << GetLastError();
  }
  void TearDown() override {
    if (printer_) ClosePrinter(printer_);
  }
  HDC Dc(DEVMODEW const* devmode = nullptr) { return CreateDCW(nullptr, printerName_.c_str(), nullptr, devmode); }
  fs::path SpoolFolder() const { return root_.Path() / "spool" / "PRINTERS"; }

  tlm::testing::TempRoot root_;
  std::u16string printerName_ = u"Office";
  HANDLE printer_ = nullptr;
};

TEST_F(PrinterDcTest, ItemsAreKeptPerDeviceContextAndAnsweredWithinTheBuffersGiven) {
  HDC dc = Dc();
  HDC other = Dc();
  ASSERT_NE(dc, nullptr);
  ASSERT_NE(other, nullptr);
  std::vector<BYTE> none;
  ASSERT_GT(Send(dc, kSet, SetBlock(16, {1, 2, 3, 4, 5, 6}, 6), none), 0);

  struct Case {
    HDC dc;
    int code;
    std::uint32_t id;
    std::size_t outSize;
    int answer;
    std::vector<BYTE> out;
  } const cases[] = {
      {dc, kSize, 16, 4, 1, {6, 0, 0, 0}},
      {dc, kSize, 17, 4, 1, {0, 0, 0, 0}},         // absent: size 0
      {other, kSize, 16, 4, 1, {0, 0, 0, 0}},      // another device context has its own items
      {dc, kGet, 16, 6, 1, {1, 2, 3, 4, 5, 6}},
      {dc, kGet, 16, 8, 1, {1, 2, 3, 4, 5, 6, 0, 0}},  // a larger output: the rest zero
      {dc, kGet, 16, 4, SP_ERROR, {9, 9, 9, 9}},      // smaller than the item: nothing written
      {dc, kGet, 17, 4, 0, {9, 9, 9, 9}},          // absent
      {dc, kSize, 16, 3, SP_ERROR, {9, 9, 9}},        // no room for the size
  };
  for (auto const& c : cases) {
    std::vector<BYTE> out(c.outSize, 9);
    EXPECT_EQ(Send(c.dc, c.code, Id(c.id), out), c.answer) << std::hex << c.code << " " << c.id;
    EXPECT_EQ(out, c.out) << std::hex << c.code << " " << c.id;
  }
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_TRUE(DeleteDC(other));
  EXPECT_FALSE(DeleteDC(dc));
  std::vector<BYTE> out(4);
  EXPECT_EQ(Send(dc, kSize, Id(16), out), SP_ERROR);
}

// The rendering side keeps the context's DEVMODE as the job's first item, from its creation and
// from each reset, where the driver's start of a job reads the job's settings.
TEST_F(PrinterDcTest, TheContextsDevmodeIsTheJobsFirstItem) {
  auto item = [](HDC dc) {
    std::vector<BYTE> size(4, 0);
    EXPECT_EQ(Send(dc, kSize, Id(1), size), 1);
    std::uint32_t length = 0;
    std::memcpy(&length, size.data(), 4);
    std::vector<BYTE> bytes(length, 0);
    if (length) {
      EXPECT_EQ(Send(dc, kGet, Id(1), bytes), 1);
    }
    return bytes;
  };
  DEVMODEW devmode{};
  devmode.dmSize = sizeof devmode;
  devmode.dmFields = DM_COPIES;
  devmode.dmCopies = 3;
  HDC dc = Dc(&devmode);
  ASSERT_NE(dc, nullptr);
  std::vector<BYTE> kept = item(dc);
  ASSERT_EQ(kept.size(), sizeof devmode);
  EXPECT_EQ(reinterpret_cast<DEVMODEW const*>(kept.data())->dmCopies, 3);
  devmode.dmCopies = 5;
  EXPECT_EQ(ResetDCW(dc, &devmode), dc);
  kept = item(dc);
  ASSERT_EQ(kept.size(), sizeof devmode);
  EXPECT_EQ(reinterpret_cast<DEVMODEW const*>(kept.data())->dmCopies, 5);
  DeleteDC(dc);
}

TEST_F(PrinterDcTest, AStoreBlockWhoseLengthPassesItsEndIsRefused) {
  HDC dc = Dc();
  std::vector<BYTE> none, out(4, 9);
  struct Case {
    std::vector<BYTE> block;
  } const cases[] = {
      {SetBlock(2, {1, 2}, 14)},          // length beyond the block
      {SetBlock(2, {1, 2}, 0xFFFFFFFFu)}, // a length that wraps
      {{2, 0, 0, 0, 2, 0}},               // shorter than its header
  };
  for (auto const& c : cases) {
    EXPECT_EQ(Send(dc, kSet, c.block, none), SP_ERROR);
    EXPECT_EQ(Send(dc, kSize, Id(2), out), 1);
    EXPECT_EQ(out, (std::vector<BYTE>{0, 0, 0, 0}));
  }
  DeleteDC(dc);
}

TEST_F(PrinterDcTest, MacrosAreRecordedAndTheRenderingQueryAnswersTheHostProfile) {
  HDC dc = Dc();
  std::vector<BYTE> macro = {'B', 'e', 'G', 'i', 'N'}, out(1, 0);
  EXPECT_EQ(Send(dc, static_cast<int>(0xF4357504u), macro, out), 1);
  EXPECT_EQ(out[0], 1);
  ASSERT_EQ(tlm::platform::RecordedMacros(dc).size(), 1u);
  EXPECT_EQ(tlm::platform::RecordedMacros(dc)[0], macro);
  // A macro sent again is kept once, as the newest: a context reset for every page of a long
  // job sends its watermark each time.
  std::vector<BYTE> other = {'O', 't', 'h', 'e', 'R'};
  for (int round = 0; round < 100; ++round) {
    EXPECT_EQ(Send(dc, static_cast<int>(0xF4357504u), other, out), 1);
    EXPECT_EQ(Send(dc, static_cast<int>(0xF4357504u), macro, out), 1);
  }
  EXPECT_EQ(tlm::platform::RecordedMacros(dc), (std::vector<std::vector<BYTE>>{other, macro}));
  // The record is bounded: 256 macros of different content, then a further one is refused; a
  // macro sent again is still taken.
  for (std::uint32_t n = 0; n < 300; ++n) {
    std::vector<BYTE> distinct = Id(n);
    Send(dc, static_cast<int>(0xF4357504u), distinct, out);
  }
  EXPECT_EQ(tlm::platform::RecordedMacros(dc).size(), 256u);
  EXPECT_EQ(Send(dc, static_cast<int>(0xF4357504u), Id(1000), out), SP_ERROR);
  EXPECT_EQ(Send(dc, static_cast<int>(0xF4357504u), macro, out), 1);
  EXPECT_EQ(tlm::platform::RecordedMacros(dc).back(), macro);
  EXPECT_EQ(ExtEscape(dc, static_cast<int>(0xF4357633u), 0, nullptr, 0, nullptr), 0);
  tlm::platform::HostProfile::Set("rendering", "rotates_180", "1");
  EXPECT_EQ(ExtEscape(dc, static_cast<int>(0xF4357633u), 0, nullptr, 0, nullptr), 1);
  EXPECT_EQ(ExtEscape(dc, 4711, 0, nullptr, 0, nullptr), 0);  // not an escape of this device
  DeleteDC(dc);
}

// A printer DC draws as any DC does, at the printer's resolution; what its rendering side was
// sent stays readable once the DC is deleted.
TEST_F(PrinterDcTest, DrawsAtThePrintersResolutionAndIsRecordedWhenDeleted) {
  DEVMODEW dm{};
  dm.dmSize = sizeof dm;
  dm.dmFields = DM_PRINTQUALITY | DM_YRESOLUTION;
  dm.dmPrintQuality = dm.dmYResolution = 300;
  HDC dc = Dc(&dm);
  ASSERT_NE(dc, nullptr);
  LOGFONTW logical{};
  logical.lfHeight = -50;
  std::u16string(u"Arial").copy(logical.lfFaceName, 5);
  HFONT font = CreateFontIndirectW(&logical);
  EXPECT_NE(SelectObject(dc, font), HGDI_ERROR);
  TEXTMETRICW metrics{};
  EXPECT_TRUE(GetTextMetricsW(dc, &metrics));
  EXPECT_GT(metrics.tmHeight, 0);
  HDC memory = CreateCompatibleDC(dc);
  EXPECT_EQ(GetDeviceCaps(memory, LOGPIXELSX), 300) << "a compatible DC takes the printer's resolution";
  DeleteDC(memory);
  std::vector<BYTE> none, item = SetBlock(11, {1, 0, 0, 0}, 4), macro = {'E', 'n', 'D'};
  EXPECT_EQ(Send(dc, kSet, item, none), 1);
  EXPECT_EQ(Send(dc, static_cast<int>(0xF4357504u), macro, none), 1);
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_FALSE(DeleteDC(dc)) << "deleted once";
  auto const closed = tlm::platform::RecordedClosedPrinterDcs();
  ASSERT_FALSE(closed.empty());
  EXPECT_EQ(closed.back().printer, printerName_);
  EXPECT_EQ(closed.back().items.at(11), (std::vector<BYTE>{1, 0, 0, 0}));
  ASSERT_EQ(closed.back().macros.size(), 1u);
  EXPECT_EQ(closed.back().macros[0], macro);
}

TEST_F(PrinterDcTest, PassThroughGoesIntoTheJobAndTheItemListKeepsNoSecretValue) {
  HDC dc = Dc();
  std::vector<BYTE> none;
  std::vector<BYTE> pass = {5, 0, 'H', 'e', 'l', 'l', 'o'};
  EXPECT_EQ(Send(dc, PASSTHROUGH, pass, none), SP_ERROR);  // no document yet
  std::u16string document = u"Report";
  DOCINFOW info{sizeof(DOCINFOW), document.c_str(), nullptr, nullptr, 0};
  int job = StartDocW(dc, &info);
  ASSERT_GT(job, 0);
  EXPECT_EQ(StartPage(dc), 1);
  EXPECT_GT(Send(dc, PASSTHROUGH, pass, none), 0);
  std::vector<BYTE> tooLong = {9, 0, 'x'};
  EXPECT_EQ(Send(dc, PASSTHROUGH, tooLong, none), SP_ERROR);
  std::vector<BYTE> older = {3, 0, ' ', '!', '\n'};
  EXPECT_GT(Escape(dc, PASSTHROUGH, 0, reinterpret_cast<LPCSTR>(older.data()), nullptr), 0);
  ASSERT_GT(Send(dc, kSet, SetBlock(30, {'s', 0, 'e', 0, 0, 0}, 6), none), 0);  // a passcode
  ASSERT_GT(Send(dc, kSet, SetBlock(12, {0x21, 0x53, 0x4B, 0x47}, 4), none), 0);
  ASSERT_GT(Send(dc, kSet, SetBlock(14, {'a', 0, 0, 0}, 4), none), 0);
  EXPECT_EQ(EndPage(dc), 1);
  EXPECT_EQ(EndDoc(dc), 1);
  DeleteDC(dc);

  char name[16];
  std::snprintf(name, sizeof name, "%05d", job);
  std::ifstream spool(SpoolFolder() / (std::string(name) + ".SPL"), std::ios::binary);
  std::string spooled((std::istreambuf_iterator<char>(spool)), std::istreambuf_iterator<char>());
  EXPECT_EQ(spooled, "Hello !\n");
  std::ifstream items(SpoolFolder() / (std::string(name) + ".ITM"));
  std::stringstream text;
  text << items.rdbuf();
  // The context's DEVMODE is the job's first item; secrets are named by id and size only.
  std::string const listed = text.str();
  EXPECT_EQ(listed.rfind("1\t220\t", 0), 0u) << listed;
  ASSERT_NE(listed.find('\n'), std::string::npos);
  EXPECT_EQ(listed.substr(listed.find('\n') + 1), "12\t4\t21534b47\n14\t4\t\n30\t6\t\n");

  // The job's removal takes its item list along.
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(printerName_.data(), &printer, nullptr));
  EXPECT_TRUE(SetJobW(printer, static_cast<DWORD>(job), 0, nullptr, JOB_CONTROL_DELETE));
  ClosePrinter(printer);
  EXPECT_FALSE(fs::exists(SpoolFolder() / (std::string(name) + ".ITM")));
}

// A job printed without a device context (the XPS print path) gets its item list written by its
// rendering side as a context writes its document's: secrets by id and size only, and only for
// the caller's own job of the printer it opened.
TEST_F(PrinterDcTest, AJobWithoutAContextGetsTheItemListItsRenderingSideHandsOver) {
  std::u16string document = u"Xps", datatype = u"RAW";
  DOC_INFO_1W doc{document.data(), nullptr, datatype.data()};
  DWORD const job = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&doc));
  ASSERT_NE(job, 0u);
  ASSERT_TRUE(EndDocPrinter(printer_));
  std::map<std::int32_t, std::vector<BYTE>> const items = {
      {7, {'X', 0, 0, 0}}, {16, {1, 0, 0, 0}}, {30, {'1', 0, '2', 0, 0, 0}}};
  char name[16];
  std::snprintf(name, sizeof name, "%05u", job);
  fs::path const list = SpoolFolder() / (std::string(name) + ".ITM");

  // Refused: a job that is not there, and a job of another printer.
  EXPECT_FALSE(tlm::platform::WriteJobItemList(printer_, job + 1, items));
  std::u16string otherName = u"Other", port = u"LPT1:", driver = u"Test Driver";
  PRINTER_INFO_2W info{};
  info.pPrinterName = otherName.data();
  info.pPortName = port.data();
  info.pDriverName = driver.data();
  HANDLE other = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  ASSERT_NE(other, nullptr);
  EXPECT_FALSE(tlm::platform::WriteJobItemList(other, job, items));
  ClosePrinter(other);
  EXPECT_FALSE(fs::exists(list));

  ASSERT_TRUE(tlm::platform::WriteJobItemList(printer_, job, items));
  std::ifstream in(list);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "7\t4\t58000000\n16\t4\t01000000\n30\t6\t\n");
}

TEST_F(PrinterDcTest, AnInformationContextPrintsNothingAndAClosedJobIsRemoved) {
  HDC ic = CreateICW(nullptr, printerName_.c_str(), nullptr, nullptr);
  ASSERT_NE(ic, nullptr);
  std::u16string document = u"Query";
  DOCINFOW info{sizeof(DOCINFOW), document.c_str(), nullptr, nullptr, 0};
  EXPECT_EQ(StartDocW(ic, &info), SP_ERROR);
  DeleteDC(ic);

  HDC dc = Dc();
  ASSERT_GT(StartDocW(dc, &info), 0);
  EXPECT_TRUE(DeleteDC(dc));  // deleted while printing: the job goes
  DWORD needed = 0, count = 0;
  EnumJobsW(printer_, 0, 10, 1, nullptr, 0, &needed, &count);
  EXPECT_EQ(needed, 0u);
  EXPECT_EQ(CreateDCW(nullptr, u"No Such Printer", nullptr, nullptr), nullptr);
}

TEST_F(PrinterDcTest, PageMetricsFollowTheDevmode) {
  struct Case {
    char const* what;
    DWORD fields;
    short paper, width, length, orientation, quality, yResolution;
    int dpiX, dpiY, physicalWidth, physicalHeight;
  } const cases[] = {
      {"A4 at 600", DM_PAPERSIZE | DM_PRINTQUALITY, 9, 0, 0, 1, 600, 0, 600, 600, 4961, 7016},
      {"A4 landscape", DM_PAPERSIZE | DM_ORIENTATION | DM_PRINTQUALITY, 9, 0, 0, 2, 300, 0, 300, 300, 3508, 2480},
      {"own size", DM_PAPERWIDTH | DM_PAPERLENGTH | DM_PRINTQUALITY | DM_YRESOLUTION, 256, 1000, 2000, 1, 300, 150,
       300, 150, 1181, 1181},
      {"Letter, no resolution", DM_PAPERSIZE, 1, 0, 0, 1, 0, 0, 600, 600, 5100, 6600},
      {"draft quality", DM_PAPERSIZE | DM_PRINTQUALITY, 1, 0, 0, 1, DMRES_DRAFT, 0, 600, 600, 5100, 6600},
  };
  for (auto const& c : cases) {
    DEVMODEW devmode{};
    devmode.dmSize = sizeof devmode;
    devmode.dmFields = c.fields;
    devmode.dmPaperSize = c.paper;
    devmode.dmPaperWidth = c.width;
    devmode.dmPaperLength = c.length;
    devmode.dmOrientation = c.orientation;
    devmode.dmPrintQuality = c.quality;
    devmode.dmYResolution = c.yResolution;
    HDC dc = Dc(&devmode);
    ASSERT_NE(dc, nullptr) << c.what;
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), c.dpiX) << c.what;
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), c.dpiY) << c.what;
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), c.physicalWidth) << c.what;
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALHEIGHT), c.physicalHeight) << c.what;
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETX), 0) << c.what;
    DeleteDC(dc);
  }
  DEVMODEW broken{};
  broken.dmSize = 12;  // not even the fields a DEVMODE starts with
  EXPECT_EQ(Dc(&broken), nullptr);
}

// A printer "Events" whose driver's user-interface module is the event-recording test module;
// the events it gets go into the test's log.
class EventPrinterTest : public PrinterDcTest {
 protected:
  void SetUp() override {
    PrinterDcTest::SetUp();
    fs::path const bin = fs::read_symlink("/proc/self/exe").parent_path();
    WCHAR folder[MAX_PATH] = {};
    DWORD needed = 0;
    ASSERT_TRUE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder), sizeof folder, &needed));
    fs::path const drivers = tlm::platform::MapPath(std::u16string(folder) + u"\\3");
    fs::create_directories(drivers);
    fs::copy_file(bin / "libtlmeventdrivertest.so", drivers / "eventui.dll", fs::copy_options::overwrite_existing);
    std::u16string name = u"Event Driver", path = u"unidrv.dll", data = u"model.gpd", config = u"eventui.dll";
    DRIVER_INFO_2W info{3, W(name), nullptr, W(path), W(data), W(config)};
    ASSERT_TRUE(AddPrinterDriverW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)));
    std::u16string port = u"LPT1:";
    PRINTER_INFO_2W printer{};
    printer.pPrinterName = W(events_);
    printer.pPortName = W(port);
    printer.pDriverName = W(name);
    printer.Attributes = PRINTER_ATTRIBUTE_LOCAL;
    handle_ = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&printer));
    ASSERT_NE(handle_, nullptr);
    log_ = (root_.Path() / "events.log").string();
    setenv("TLM_EVENT_LOG", log_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("TLM_EVENT_LOG");
    unsetenv("TLM_EVENT_DPI");
    unsetenv("TLM_EVENT_FAIL");
    if (handle_) ClosePrinter(handle_);
    PrinterDcTest::TearDown();
  }
  /// The events logged so far, and the log emptied.
  std::string TakeLog() {
    std::ifstream in(log_);
    std::stringstream text;
    text << in.rdbuf();
    in.close();
    fs::remove(log_);
    return text.str();
  }
  static DEVMODEW Devmode(short dpi) {
    DEVMODEW devmode{};
    devmode.dmSize = sizeof devmode;
    devmode.dmFields = DM_PRINTQUALITY;
    devmode.dmPrintQuality = dpi;
    return devmode;
  }

  std::u16string events_ = u"Events";
  HANDLE handle_ = nullptr;
  std::string log_;
};

// The spooler's DocumentEvent (a driver that renders through the XPS document writer raises its
// events there) loads the printer's driver module once for a printer handle's job, not once an
// event: the module stays loaded from the first event to the device context's deletion.
TEST_F(EventPrinterTest, TheSpoolersDocumentEventLoadsTheModuleOncePerJob) {
  std::string const loads = (root_.Path() / "loads").string();
  setenv("TLM_EVENT_LOADS", loads.c_str(), 1);
  HDC const dc = reinterpret_cast<HDC>(static_cast<std::uintptr_t>(-1));
  auto count = [&] {
    std::ifstream in(loads);
    int lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    return lines;
  };
  for (int job = 1; job <= 2; ++job) {
    EXPECT_EQ(DocumentEvent(handle_, dc, DOCUMENTEVENT_STARTDOC, 0, nullptr, 0, nullptr), DOCUMENTEVENT_SUCCESS);
    for (int page = 0; page < 5; ++page) {
      EXPECT_EQ(DocumentEvent(handle_, dc, DOCUMENTEVENT_STARTPAGE, 0, nullptr, 0, nullptr), DOCUMENTEVENT_SUCCESS);
      EXPECT_EQ(DocumentEvent(handle_, dc, DOCUMENTEVENT_ENDPAGE, 0, nullptr, 0, nullptr), DOCUMENTEVENT_SUCCESS);
    }
    EXPECT_EQ(DocumentEvent(handle_, dc, DOCUMENTEVENT_ENDDOCPOST, 0, nullptr, 0, nullptr), DOCUMENTEVENT_SUCCESS);
    EXPECT_EQ(DocumentEvent(handle_, dc, DOCUMENTEVENT_DELETEDC, 0, nullptr, 0, nullptr), DOCUMENTEVENT_SUCCESS);
    EXPECT_EQ(count(), job) << "one load for each job's events";
  }
  EXPECT_EQ(TakeLog().size() > 0, true);
  unsetenv("TLM_EVENT_LOADS");
}

// The document events reach the printer's driver module in the order the calls raise them, and
// a driver that refuses the document keeps the job from starting.
TEST_F(EventPrinterTest, DocumentEventsReachTheDriverModule) {
  DEVMODEW devmode = Devmode(0);
  HDC dc = CreateDCW(nullptr, events_.c_str(), nullptr, &devmode);
  ASSERT_NE(dc, nullptr);
  std::u16string document = u"Report";
  DOCINFOW doc{sizeof(DOCINFOW), document.c_str(), nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(dc, &doc), 0);
  EXPECT_EQ(StartPage(dc), 1);
  EXPECT_EQ(EndPage(dc), 1);
  EXPECT_EQ(EndDoc(dc), 1);
  setenv("TLM_EVENT_REFUSE", "1", 1);
  EXPECT_EQ(StartDocW(dc, &doc), SP_ERROR);  // refused by the driver
  unsetenv("TLM_EVENT_REFUSE");
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_EQ(TakeLog(),
            "1 printer - Events dpi0 dc\n2 printer dc null\n5 printer dc\n13 printer dc\n6 printer dc\n7 printer dc\n"
            "8 printer dc\n12 printer dc\n5 printer dc\n10 printer dc\n");
  DWORD count = 0, needed = 0;
  EnumJobsW(handle_, 0, 10, 1, nullptr, 0, &needed, &count);
  std::vector<BYTE> jobs(needed ? needed : 1);
  ASSERT_TRUE(EnumJobsW(handle_, 0, 10, 1, jobs.data(), static_cast<DWORD>(jobs.size()), &needed, &count));
  EXPECT_EQ(count, 1u);  // the refused document made no job
}

// A driver that fails an event of a document (its page stream refused by the spool file) fails
// the application's call, and the job is given up: nothing incomplete is left to print. The
// context itself stays usable for the next document.
TEST_F(EventPrinterTest, AFailedDocumentEventFailsTheCallAndGivesUpTheJob) {
  enum Step { kStartDoc, kStartPage, kEndPage, kEndDoc };
  struct Case {
    int failing;
    Step failedStep;
    char const* expectedLog;
  } const cases[] = {
      {DOCUMENTEVENT_STARTDOCPOST, kStartDoc, "5 printer dc\n13 printer dc\n9 printer dc\n"},
      {DOCUMENTEVENT_STARTPAGE, kStartPage, "5 printer dc\n13 printer dc\n6 printer dc\n9 printer dc\n"},
      {DOCUMENTEVENT_ENDPAGE, kEndPage, "5 printer dc\n13 printer dc\n6 printer dc\n7 printer dc\n9 printer dc\n"},
      {DOCUMENTEVENT_ENDDOC, kEndDoc,
       "5 printer dc\n13 printer dc\n6 printer dc\n7 printer dc\n8 printer dc\n9 printer dc\n"},
  };
  std::u16string document = u"Report";
  DOCINFOW doc{sizeof(DOCINFOW), document.c_str(), nullptr, nullptr, 0};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.failing);
    HDC dc = CreateDCW(nullptr, events_.c_str(), nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    TakeLog();
    setenv("TLM_EVENT_FAIL", std::to_string(c.failing).c_str(), 1);
    int const answers[] = {StartDocW(dc, &doc), c.failedStep > kStartDoc ? StartPage(dc) : 1,
                           c.failedStep > kStartPage ? EndPage(dc) : 1, c.failedStep > kEndPage ? EndDoc(dc) : 1};
    DWORD const error = GetLastError();
    unsetenv("TLM_EVENT_FAIL");
    for (int step = kStartDoc; step < c.failedStep; ++step) EXPECT_GT(answers[step], 0) << "step " << step;
    EXPECT_LE(answers[c.failedStep], 0);
    EXPECT_EQ(error, kPrintCancelled);
    EXPECT_EQ(TakeLog(), c.expectedLog);
    DWORD needed = 0, count = 0;
    EnumJobsW(handle_, 0, 10, 1, nullptr, 0, &needed, &count);
    EXPECT_EQ(needed, 0u) << "the failed job is no longer queued";
    EXPECT_EQ(EndDoc(dc), SP_ERROR) << "no document is left open";

    int const job = StartDocW(dc, &doc);
    ASSERT_GT(job, 0);
    EXPECT_EQ(StartPage(dc), 1);
    EXPECT_EQ(EndPage(dc), 1);
    EXPECT_EQ(EndDoc(dc), 1);
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_TRUE(SetJobW(handle_, static_cast<DWORD>(job), 0, nullptr, JOB_CONTROL_DELETE));
    TakeLog();
  }
}

// The driver sees the caller's create-DC and reset-DC records and may hand back its own DEVMODE,
// which the context then prints with and which the driver gets back to release; every escape
// is shown to the driver before the context answers it.
TEST_F(EventPrinterTest, DriverMakesTheSettingsOfTheContext) {
  struct Case {
    char const* driverDpi;  // null: the driver hands back nothing
    short callerDpi;
    bool information;
    int expectedDpi;
    char const* expectedLog;
  } const cases[] = {
      {"300", 600, false, 300, "1 printer - Events dpi600 dc\n2 printer dc own300\n"},
      {"300", 600, true, 300, "1 printer - Events dpi600 ic\n2 printer dc own300\n"},
      {nullptr, 1200, false, 1200, "1 printer - Events dpi1200 dc\n2 printer dc null\n"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.expectedLog);
    if (c.driverDpi) setenv("TLM_EVENT_DPI", c.driverDpi, 1);
    else unsetenv("TLM_EVENT_DPI");
    DEVMODEW devmode = Devmode(c.callerDpi);
    HDC dc = c.information ? CreateICW(nullptr, events_.c_str(), nullptr, &devmode)
                           : CreateDCW(nullptr, events_.c_str(), nullptr, &devmode);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), c.expectedDpi);
    EXPECT_EQ(TakeLog(), c.expectedLog);
    DeleteDC(dc);
    TakeLog();
  }

  unsetenv("TLM_EVENT_DPI");
  DEVMODEW devmode = Devmode(600);
  HDC dc = CreateDCW(nullptr, events_.c_str(), nullptr, &devmode);
  ASSERT_NE(dc, nullptr);
  TakeLog();
  std::vector<BYTE> out(4);
  EXPECT_EQ(Send(dc, kSize, Id(7), out), 1);
  EXPECT_EQ(TakeLog(), "11 printer dc escape" + std::to_string(kSize) + "\n");

  // A reset: the caller's new settings, or the driver's in their place.
  DEVMODEW reset = Devmode(1200);
  EXPECT_EQ(ResetDCW(dc, &reset), dc);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 1200);
  EXPECT_EQ(TakeLog(), "3 printer dc Events dpi1200 dc\n4 printer dc null\n");
  setenv("TLM_EVENT_DPI", "150", 1);
  EXPECT_EQ(ResetDCW(dc, &reset), dc);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 150);
  EXPECT_EQ(TakeLog(), "3 printer dc Events dpi1200 dc\n4 printer dc own150\n");

  // Not inside a page, not with a DEVMODE that is none, not on a context that is none.
  std::u16string document = u"Report";
  DOCINFOW doc{sizeof(DOCINFOW), document.c_str(), nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(dc, &doc), 0);
  ASSERT_EQ(StartPage(dc), 1);
  EXPECT_EQ(ResetDCW(dc, &reset), nullptr);
  EXPECT_EQ(EndPage(dc), 1);
  DEVMODEW broken{};
  broken.dmSize = 12;
  EXPECT_EQ(ResetDCW(dc, &broken), nullptr);
  EXPECT_EQ(ResetDCW(reinterpret_cast<HDC>(0x7777), &reset), nullptr);
  EXPECT_EQ(AbortDoc(dc), 1);
  EXPECT_TRUE(DeleteDC(dc));
}

// The printing system's own events (the XPS print path raises them without a device context of
// an application's): one event to the driver module of the printer the handle is open on, the
// module's answer returned; a printer whose driver has no module answers unsupported, a handle
// that is no printer's fails.
TEST_F(EventPrinterTest, DocumentEventReachesTheDriverOfTheHandlesPrinter) {
  HDC const xpsPath = reinterpret_cast<HDC>(static_cast<std::intptr_t>(-1));
  EXPECT_EQ(DocumentEvent(handle_, xpsPath, 7, 0, nullptr, 0, nullptr), DOCUMENTEVENT_SUCCESS);
  setenv("TLM_EVENT_REFUSE", "1", 1);
  EXPECT_EQ(DocumentEvent(handle_, xpsPath, DOCUMENTEVENT_STARTDOC, 0, nullptr, 0, nullptr), DOCUMENTEVENT_FAILURE);
  unsetenv("TLM_EVENT_REFUSE");
  EXPECT_EQ(TakeLog(), "7 printer dc\n5 printer dc\n");
  EXPECT_EQ(DocumentEvent(printer_, xpsPath, 7, 0, nullptr, 0, nullptr), DOCUMENTEVENT_UNSUPPORTED);
  SetLastError(0);
  EXPECT_EQ(DocumentEvent(nullptr, xpsPath, 7, 0, nullptr, 0, nullptr), DOCUMENTEVENT_FAILURE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(TakeLog(), "");
}

}  // namespace
