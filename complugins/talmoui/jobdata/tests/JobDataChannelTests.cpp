// The per-job data channel: the escape blocks as the rendering side receives them on PCL and
// PostScript printers, memory mode on XPS printers (by device context and by printer), the value
// shapes, the release of the last record, and that no named object outside the process counts.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "CallShim.h"
#include "Hash32.h"
#include "JobDataEscapes.h"
#include "JobListRegistry.h"
#include "SettableClock.h"
#include "TempRoot.h"
#include "VirtualizedPDevJobDataMgr.h"
#include "tlmwin/errors.h"
#include "tlmwin/registry.h"
#include "tlmwin/spooler.h"
#include "tlmwin/ui.h"

namespace {

struct EscapeCall {
  std::uint32_t code;
  std::vector<BYTE> in;
  int outSize;
};

std::vector<EscapeCall>& Calls() {
  static std::vector<EscapeCall> calls;
  return calls;
}

}  // namespace

// Every escape the channel sends is recorded, then handed to the rendering side of the layer.
extern "C" int ExtEscape(HDC hdc, int iEscape, int cjInput, LPCSTR lpInData, int cjOutput, LPSTR lpOutData) {
  static auto next = tlm::testing::NextDefinition<int (*)(HDC, int, int, LPCSTR, int, LPSTR)>("ExtEscape");
  auto const* in = reinterpret_cast<BYTE const*>(lpInData);
  Calls().push_back({static_cast<std::uint32_t>(iEscape),
                     in && cjInput > 0 ? std::vector<BYTE>(in, in + cjInput) : std::vector<BYTE>{}, cjOutput});
  return next(hdc, iEscape, cjInput, lpInData, cjOutput, lpOutData);
}

namespace {

namespace fs = std::filesystem;

std::vector<BYTE> Le(std::uint32_t value) {
  return {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
          static_cast<BYTE>(value >> 24)};
}

std::vector<BYTE> operator+(std::vector<BYTE> a, std::vector<BYTE> const& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<BYTE> Utf16WithNul(std::u16string const& text) {
  std::vector<BYTE> bytes;
  for (char16_t c : text) bytes.insert(bytes.end(), {static_cast<BYTE>(c), static_cast<BYTE>(c >> 8)});
  return bytes + std::vector<BYTE>{0, 0};
}

// A printer of the test's root whose driver speaks `pdl` (the driver named after it).
class ChannelTest : public ::testing::Test {
 protected:
  HANDLE AddPrinter(std::u16string name, std::u16string const& pdl) {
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
    EXPECT_EQ(SetPrinterDataExW(handle, u"PrinterDriverData", u"xPDL", REG_SZ,
                                reinterpret_cast<LPBYTE>(const_cast<char16_t*>(pdl.c_str())), static_cast<DWORD>((pdl.size() + 1) * 2)),
              static_cast<DWORD>(ERROR_SUCCESS));
    printers_.push_back(handle);
    return handle;
  }
  void TearDown() override {
    for (HANDLE printer : printers_) ClosePrinter(printer);
  }
  tlm::testing::TempRoot root_;
  std::vector<HANDLE> printers_;
};

TEST_F(ChannelTest, EscapeBlocksReachTheRenderingSideByteForByte) {
  for (std::u16string pdl : {u"PCLXL", u"PostScript"}) {
    std::u16string name = u"Office " + pdl;
    HANDLE printer = AddPrinter(name, pdl);
    HDC dc = CreateDCW(nullptr, name.c_str(), nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    Calls().clear();
    VirtualizedPDevJobDataMgr channel(dc, printer);
    ASSERT_TRUE(channel.IsEscapeMode());
    std::u16string const watermark = u"<JobInfo wm=\"1\"/>";
    EXPECT_TRUE(channel.SetJobDataString(37, CXString(watermark.c_str())));
    EXPECT_TRUE(channel.SetJobDataInt(12, 0x474B5321u));
    CXString text;
    EXPECT_TRUE(channel.GetJobDataString(37, text));
    DWORD value = 0;
    EXPECT_TRUE(channel.GetJobDataInt(12, value));
    ByteBuffer absent{1, 2};
    EXPECT_FALSE(channel.GetJobDataBytes(5, absent));

    EXPECT_EQ(std::u16string(static_cast<LPCWSTR>(text)), watermark);
    EXPECT_EQ(value, 0x474B5321u);
    EXPECT_TRUE(absent.empty());
    std::vector<BYTE> const textBytes = Utf16WithNul(watermark);
    std::vector<EscapeCall> const expected = {
        {0xF43574AAu, Le(37) + Le(static_cast<std::uint32_t>(textBytes.size())) + textBytes + std::vector<BYTE>{0, 0, 0}, 0},
        {0xF43574AAu, Le(12) + Le(4) + Le(0x474B5321u) + std::vector<BYTE>{0, 0, 0}, 0},
        {0xF43574ABu, Le(37), 4},
        {0xF43574ACu, Le(37), static_cast<int>(textBytes.size())},
        {0xF43574ACu, Le(12), 4},
        {0xF43574ABu, Le(5), 4},  // size 0: nothing fetched
    };
    ASSERT_EQ(Calls().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(Calls()[i].code, expected[i].code) << i;
      EXPECT_EQ(Calls()[i].in, expected[i].in) << i;
      EXPECT_EQ(Calls()[i].outSize, expected[i].outSize) << i;
    }
    DeleteDC(dc);
  }
}

TEST_F(ChannelTest, ASizeAnswerAboveTheCallersLimitReadsNothing) {
  HANDLE printer = AddPrinter(u"Office", u"PCLXL");
  HDC dc = CreateDCW(nullptr, u"Office", nullptr, nullptr);
  std::vector<BYTE> big(64, 7);
  ASSERT_TRUE(EscapeSetJobData(dc, 1, big.data(), static_cast<std::uint32_t>(big.size())));
  Calls().clear();
  ByteBuffer bytes;
  EXPECT_FALSE(EscapeGetJobData(dc, 1, bytes, 63));
  EXPECT_TRUE(bytes.empty());
  ASSERT_EQ(Calls().size(), 1u);  // only the size was asked
  EXPECT_TRUE(EscapeGetJobData(dc, 1, bytes, 64));
  EXPECT_EQ(std::vector<BYTE>(bytes.begin(), bytes.end()), big);
  DWORD value = 5;
  EXPECT_FALSE(EscapeGetJobData(dc, 1, value));  // a 64-byte item is no 32-bit value
  EXPECT_EQ(value, 0u);
  EXPECT_FALSE(EscapeSetJobData(nullptr, 1, big.data(), 1));
  (void)printer;
  DeleteDC(dc);
}

TEST_F(ChannelTest, MemoryModeKeepsItemsInTheProcessByDeviceContextOrByPrinter) {
  HANDLE printer = AddPrinter(u"Xps Office", u"XPS");
  HDC dc = CreateDCW(nullptr, u"Xps Office", nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  Calls().clear();
  {
    VirtualizedPDevJobDataMgr byDc(dc, printer);
    ASSERT_FALSE(byDc.IsEscapeMode());
    EXPECT_EQ(byDc.GetKey(), reinterpret_cast<HANDLE>(dc));
    EXPECT_TRUE(byDc.SetJobDataInt(16, 42));
    VirtualizedPDevJobDataMgr byPrinter(VirtualizedPDevJobDataMgr::PrinterKey(), printer);
    EXPECT_EQ(byPrinter.GetKey(), printer);
    EXPECT_TRUE(byPrinter.SetJobDataInt(16, 7));
  }
  VirtualizedPDevJobDataMgr again(dc, printer);
  VirtualizedPDevJobDataMgr againByPrinter(VirtualizedPDevJobDataMgr::PrinterKey(), printer);
  DWORD a = 0, b = 0;
  EXPECT_TRUE(again.GetJobDataInt(16, a));
  EXPECT_TRUE(againByPrinter.GetJobDataInt(16, b));
  EXPECT_EQ(a, 42u);
  EXPECT_EQ(b, 7u);
  EXPECT_FALSE(again.WasCreatedHere());
  EXPECT_TRUE(Calls().empty());  // nothing went to the rendering side
  EXPECT_TRUE(again.RemoveJobData());
  EXPECT_TRUE(againByPrinter.RemoveJobData());
  DeleteDC(dc);
}

TEST_F(ChannelTest, ValuesReadBackInTheShapesOfTheirIds) {
  HDC const key = reinterpret_cast<HDC>(0x7001);
  VirtualizedPDevJobDataMgr channel(key, nullptr, VirtualizedPDevJobDataMgr::kXpsPdl, 0);
  ASSERT_TRUE(channel.SetJobDataString(7, CXString(u"Report")));
  channel.AddJobDataItem(38)->bytes = {'x'};
  channel.AddJobDataItem(15)->bytes = {1, 0, 0, 0, 0, 0, 0, 0};
  struct Case {
    std::int32_t id;
    std::u16string text;
    DWORD value;
    std::size_t size;
  } const cases[] = {
      {7, u"Report", 0, 14},  // stored with its NUL, read without; not 4 bytes: 0
      {38, u"", 0, 1},                      // one byte: no character
      {15, u"\x0001", 0, 8},  // eight bytes are no 32-bit value
      {99, u"", 0, 0},                      // absent: empty, and still true
  };
  for (auto const& c : cases) {
    CXString text;
    DWORD value = 1;
    ByteBuffer bytes;
    EXPECT_TRUE(channel.GetJobDataString(c.id, text)) << c.id;
    EXPECT_TRUE(channel.GetJobDataInt(c.id, value)) << c.id;
    EXPECT_TRUE(channel.GetJobDataBytes(c.id, bytes)) << c.id;
    EXPECT_EQ(std::u16string(static_cast<LPCWSTR>(text)), c.text) << c.id;
    EXPECT_EQ(value, c.value) << c.id;
    EXPECT_EQ(bytes.size(), c.size) << c.id;
  }
  EXPECT_TRUE(channel.RemoveJobData());
}

TEST_F(ChannelTest, RemovingTheLastRecordReleasesTheListForAFreshOne) {
  HDC const key = reinterpret_cast<HDC>(0x7002);
  std::uint64_t firstTime = 0, secondTime = 0;
  {
    ScopedSettableClock clock(1700000000);
    VirtualizedPDevJobDataMgr first(key, nullptr, VirtualizedPDevJobDataMgr::kXpsPdl, 3);
    ASSERT_TRUE(first.WasCreatedHere());
    std::memcpy(&firstTime, first.GetHeader().data() + 8, 8);
    EXPECT_TRUE(first.SetJobDataInt(4, 1));
    VirtualizedPDevJobDataMgr other(key, nullptr, VirtualizedPDevJobDataMgr::kXpsPdl, 4);  // another store
    EXPECT_TRUE(other.SetJobDataInt(4, 2));
    EXPECT_TRUE(first.RemoveJobData());
    EXPECT_FALSE(first.RemoveJobData());  // no list any more
    DWORD kept = 0;
    EXPECT_TRUE(other.GetJobDataInt(4, kept));
    EXPECT_EQ(kept, 2u);
    EXPECT_TRUE(other.RemoveJobData());
  }
  ScopedSettableClock later(1700000005);
  VirtualizedPDevJobDataMgr fresh(key, nullptr, VirtualizedPDevJobDataMgr::kXpsPdl, 3);
  EXPECT_TRUE(fresh.WasCreatedHere());
  std::memcpy(&secondTime, fresh.GetHeader().data() + 8, 8);
  EXPECT_EQ(firstTime, 1700000000u);
  EXPECT_EQ(secondTime, 1700000005u);
  DWORD value = 9;
  EXPECT_TRUE(fresh.GetJobDataInt(4, value));
  EXPECT_EQ(value, 0u);  // the old item went with the old list
  std::uint64_t hash = 0;
  std::memcpy(&hash, fresh.GetHeader().data(), 8);
  EXPECT_EQ(hash, Hash32::GetHash32(fresh.GetHeader().data() + 8, 64));
  std::uint64_t address = 1;
  std::memcpy(&address, fresh.GetHeader().data() + 56, 8);
  EXPECT_EQ(address, 0u);  // no address leaves the registry
  EXPECT_FALSE(fresh.RemoveJobData());  // nothing written: no record
}

TEST_F(ChannelTest, NoNamedObjectIsMadeAndAPlantedOneChangesNothing) {
  HDC const key = reinterpret_cast<HDC>(0x7003);
  char name[128];
  std::snprintf(name, sizeof name, "/XpsDocumentEvents_%x_%p_%u", static_cast<unsigned>(getpid()),
                static_cast<void*>(key), 0u);
  // Another process of the session creates the old name first, with a header whose hash holds and
  // an address of its choosing.
  std::uint64_t const planted = 0x4141414141414141ull;
  pid_t const squatter = fork();
  ASSERT_GE(squatter, 0);
  if (squatter == 0) {
    int own = shm_open(name, O_CREAT | O_EXCL | O_RDWR, 0600);
    if (own < 0 || ftruncate(own, 72) != 0) _exit(1);
    auto* mine = static_cast<BYTE*>(mmap(nullptr, 72, PROT_READ | PROT_WRITE, MAP_SHARED, own, 0));
    if (mine == MAP_FAILED) _exit(1);
    std::memset(mine, 0, 72);
    std::memcpy(mine + 56, &planted, 8);
    std::uint64_t const forged = Hash32::GetHash32(mine + 8, 64);
    std::memcpy(mine, &forged, 8);
    _exit(0);
  }
  int status = -1;
  ASSERT_EQ(waitpid(squatter, &status, 0), squatter);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  int fd = shm_open(name, O_RDWR, 0600);
  ASSERT_GE(fd, 0);
  auto* block = static_cast<BYTE*>(mmap(nullptr, 72, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
  ASSERT_NE(block, MAP_FAILED);

  std::size_t const before = JobListRegistry::Instance().Size();
  {
    VirtualizedPDevJobDataMgr channel(key, nullptr, VirtualizedPDevJobDataMgr::kXpsPdl, 0);
    EXPECT_TRUE(channel.WasCreatedHere());
    EXPECT_TRUE(channel.SetJobDataString(3, CXString(u"out.prn")));
    CXString text;
    EXPECT_TRUE(channel.GetJobDataString(3, text));
    EXPECT_EQ(std::u16string(static_cast<LPCWSTR>(text)), u"out.prn");
    EXPECT_EQ(JobListRegistry::Instance().Size(), before + 1);
    EXPECT_TRUE(channel.RemoveJobData());
  }
  std::uint64_t still = 0;
  std::memcpy(&still, block + 56, 8);
  EXPECT_EQ(still, planted);  // the channel neither read nor wrote the planted block
  munmap(block, 72);
  close(fd);
  shm_unlink(name);
  std::error_code ec;
  for (auto const& entry : fs::directory_iterator("/dev/shm", ec))
    EXPECT_EQ(entry.path().filename().string().find("XpsDocumentEvents"), std::string::npos) << entry.path();
}

TEST_F(ChannelTest, ANullDeviceContextDoesNothing) {
  VirtualizedPDevJobDataMgr channel(nullptr, nullptr);
  EXPECT_TRUE(channel.IsEscapeMode());
  EXPECT_FALSE(channel.SetJobDataInt(1, 1));
  DWORD value = 3;
  EXPECT_FALSE(channel.GetJobDataInt(1, value));
  EXPECT_EQ(value, 0u);
  EXPECT_FALSE(channel.RemoveJobData());
}

}  // namespace
