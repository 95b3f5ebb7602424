// Tests of Printer's handles and printer information against the spooler layer in a fresh root:
// ownership, the opening failures and their sites, the size protocol of the information reader,
// the level-5 view built from level 2, the port cache, the handle test and the republication.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LocalPort.h"
#include "Printer.h"
#include "PrinterFailureSite.h"
#include "SpoolerFixture.h"
#include "SpoolerShim.h"

namespace {

using namespace spoolertest;

class PrinterTest : public SpoolerFixture {};

TEST_F(PrinterTest, BorrowedHandlesStayOpenOwnedHandlesAreClosed) {
  HANDLE borrowed = nullptr;
  ASSERT_TRUE(::OpenPrinterW(W(kPrinter), &borrowed, nullptr));
  { Printer printer(borrowed); }
  EXPECT_TRUE(::ClosePrinter(borrowed)) << "the caller's handle must stay open";

  HANDLE owned = nullptr;
  {
    Printer printer(CXString(kPrinter), false);
    owned = printer.GetPrinterHandle();
    ASSERT_TRUE(Printer::IsValidHandle(owned));
  }
  EXPECT_FALSE(::ClosePrinter(owned)) << "the object's own handle must be closed with it";

  Printer released(CXString(kPrinter), true);
  HANDLE kept = released.GetPrinterHandle(true);
  EXPECT_FALSE(released.ClosePrinterHandleIfOwned());
  EXPECT_TRUE(::ClosePrinter(kept));
}

TEST_F(PrinterTest, OpeningFailuresRaiseAtTheirSites) {
  EXPECT_EQ(161, SiteOf([] { Printer printer(CXString(u"No Such Printer"), false); }));
  EXPECT_EQ(129, SiteOf([] { Printer().CreateGreatestAccessHandleAllowed(CXString(u"No Such Printer")); }));
  EXPECT_EQ(191, SiteOf([] { Printer().CreateHandle(INVALID_HANDLE_VALUE, nullptr); }));

  Printer printer(CXString(kPrinter), false);
  HANDLE own = printer.GetPrinterHandle();
  EXPECT_EQ(179, SiteOf([&] { printer.CreateHandle(own, nullptr); }));
  EXPECT_EQ(own, printer.GetPrinterHandle()) << "the own handle is kept";

  Printer other;
  EXPECT_EQ(INVALID_HANDLE_VALUE, other.TryToCreateHandle(CXString(u"No Such Printer"), nullptr));
  EXPECT_FALSE(other.IsValidHandle());
  HANDLE second = other.CreateAllAccessHandle(own);
  EXPECT_TRUE(Printer::IsValidHandle(second));
  EXPECT_NE(second, own);
}

TEST_F(PrinterTest, GreatestAccessIsDefaultAccessForAStandardUser) {
  ActingUser user(kStandardUser);
  Printer printer;
  HANDLE handle = printer.CreateGreatestAccessHandleAllowed(CXString(kPrinter));
  ASSERT_TRUE(Printer::IsValidHandle(handle));
  // A default-access handle reads but may not administer the printer.
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(printer.GetPrinterInfo(2));
  ASSERT_NE(nullptr, info);
  EXPECT_FALSE(printer.SetPrinterInfo(handle, 2, printer.GetPrinterInfoPtr(), 0));
}

TEST_F(PrinterTest, InformationOfEveryLevelAndItsFields) {
  Printer printer(CXString(kPrinter), false);
  EXPECT_EQ(nullptr, printer.GetPrinterInfo(INVALID_HANDLE_VALUE, 2));
  EXPECT_EQ(nullptr, printer.GetPrinterInfo(static_cast<HANDLE>(nullptr), 2));
  EXPECT_EQ(0xFFFFFFFFu, printer.GetPrinterInfoLevel());

  auto* level2 = reinterpret_cast<PRINTER_INFO_2W*>(printer.GetPrinterInfo(2));
  ASSERT_NE(nullptr, level2);
  EXPECT_EQ(2u, printer.GetPrinterInfoLevel());
  EXPECT_GE(printer.GetPrinterInfoSize(), sizeof(PRINTER_INFO_2W));
  EXPECT_EQ(std::u16string(kDriver), level2->pDriverName);

  CXString name, driver, registryKey;
  EXPECT_TRUE(printer.GetPrinterName(name));
  EXPECT_EQ(CXString(kPrinter), name);
  EXPECT_TRUE(printer.GetPrintDriverName(driver));
  EXPECT_EQ(CXString(kDriver), driver);
  EXPECT_TRUE(printer.GetPrinterNameInStandardFormForUseAsRegKey(registryKey));
  EXPECT_EQ(CXString(kPrinter), registryKey);
  EXPECT_TRUE(printer.GetServerName().IsEmpty()) << "a local printer has no server";
  EXPECT_FALSE(printer.IsRemotePrinterConnection());
  EXPECT_FALSE(printer.IsRemotePrinterConnection(CXString(u"No Such Printer")));

  // The by-name reader answers from this object's buffer.
  Printer reader;
  auto* level4 = reinterpret_cast<PRINTER_INFO_4W*>(reader.GetPrinterInfo(CXString(kPrinter), 4));
  ASSERT_NE(nullptr, level4);
  EXPECT_EQ(std::u16string(kPrinter), level4->pPrinterName);
  EXPECT_EQ(nullptr, reader.GetPrinterInfo(CXString(u"No Such Printer"), 4));

  struct Case {
    LPCWSTR name;
    bool hidden;
  } const cases[] = {{nullptr, false}, {u"", false}, {u"Plain", false}, {u"\\\\CSR|{1234}", true},
                     {u"x\\\\CSR|y", true}, {u"\\CSR|", false}};
  for (auto const& c : cases) EXPECT_EQ(c.hidden, Printer::IsHiddenGuidPrinter(c.name)) << (c.name ? "named" : "null");
}

TEST_F(PrinterTest, Level5IsBuiltFromLevel2WhenTheSpoolerDoesNotServeIt) {
  spoolershim::Scope shim;
  shim->afterGetPrinter = [](int, DWORD level, LPBYTE, LPDWORD needed, BOOL result) {
    if (level != 5) return result;
    *needed = 0;
    ::SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  };
  Printer printer(CXString(kPrinter), false);
  auto* info = reinterpret_cast<PRINTER_INFO_5W*>(printer.GetPrinterInfo(5));
  ASSERT_NE(nullptr, info);
  EXPECT_EQ(5u, printer.GetPrinterInfoLevel());
  EXPECT_EQ(std::u16string(kPrinter), info->pPrinterName);
  EXPECT_EQ(std::u16string(u"FILE:"), info->pPortName);
  EXPECT_EQ(0u, info->DeviceNotSelectedTimeout);
  EXPECT_EQ(0u, info->TransmissionRetryTimeout);
  EXPECT_NE(0u, info->Attributes & PRINTER_ATTRIBUTE_LOCAL);
}

TEST_F(PrinterTest, ReadsRetryOnceAndAnswerNothingWhenTheSpoolerKeepsFailing) {
  // Every read after the size query fails: the reader tries the named size twice, then gives up
  // with no information (never a zero-filled structure).
  {
    spoolershim::Scope shim;
    shim->afterGetPrinter = [](int call, DWORD, LPBYTE, LPDWORD, BOOL result) {
      if (call == 1) return result;
      ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return FALSE;
    };
    Printer printer(CXString(kPrinter), false);
    shim->getPrinterCalls = 0;
    EXPECT_EQ(nullptr, printer.GetPrinterInfo(2));
    EXPECT_EQ(3, shim->getPrinterCalls);
    EXPECT_EQ(nullptr, printer.GetPrinterInfoPtr());
    EXPECT_EQ(0xFFFFFFFFu, printer.GetPrinterInfoLevel());
    EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), ::GetLastError());
    CXString name(u"stale");
    EXPECT_FALSE(printer.GetPrinterName(name));
    EXPECT_TRUE(name.IsEmpty());
  }
  // Only the first read fails (the information grew): the third call succeeds.
  spoolershim::Scope shim;
  shim->afterGetPrinter = [](int call, DWORD, LPBYTE, LPDWORD, BOOL result) {
    if (call != 2) return result;
    ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  };
  Printer printer(CXString(kPrinter), false);
  shim->getPrinterCalls = 0;
  ASSERT_NE(nullptr, printer.GetPrinterInfo(2));
  EXPECT_EQ(3, shim->getPrinterCalls);
  EXPECT_EQ(0u, ::GetLastError());
}

TEST_F(PrinterTest, PortIsReadOncePerProcessAndPrinterName) {
  std::u16string const name = u"Port Cache Printer";
  ASSERT_TRUE(AddPrinter(name, u"LPT1:", kDriver));
  ASSERT_TRUE(LocalPort().AddLocalPort(CXString(u"LPT2:")));
  Printer printer(CXString(name.c_str()), true);
  CXString port;
  ASSERT_TRUE(printer.GetPrinterPort(port));
  EXPECT_EQ(CXString(u"LPT1:"), port);

  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(printer.GetPrinterInfo(2));
  ASSERT_NE(nullptr, info);
  std::u16string other = u"LPT2:";
  info->pPortName = W(other);
  info->pDevMode = nullptr;
  info->pSecurityDescriptor = nullptr;
  ASSERT_TRUE(printer.SetPrinterInfo(printer.GetPrinterHandle(), 2, printer.GetPrinterInfoPtr(), 0));
  ASSERT_TRUE(printer.GetPrinterPort(port));
  EXPECT_EQ(CXString(u"LPT1:"), port) << "the first port stays for the process";
}

TEST_F(PrinterTest, HandleTestKnowsThisDriverByItsDependentFiles) {
  ASSERT_TRUE(AddPrinter(u"Other Printer", u"FILE:", kOtherDriver));
  CXString details(u"unchanged");
  EXPECT_FALSE(Printer::TestPrinterHandle(INVALID_HANDLE_VALUE, details));
  EXPECT_EQ(CXString(u"unchanged"), details);

  Handle ours(kPrinter);
  EXPECT_TRUE(Printer::TestPrinterHandle(ours.get(), details));

  Handle other(u"Other Printer", PRINTER_ALL_ACCESS);
  EXPECT_FALSE(Printer::TestPrinterHandle(other.get(), details));
  EXPECT_EQ(CXString(u"Details: The handle reports the printer name=Other Printer, driver name=Other Maker Driver, "
                     u"product UID from PrinterDriverData=(not found)"),
            details);

  std::u16string id = u"QKAS";
  ASSERT_EQ(0u, ::SetPrinterDataW(other.get(), W(u"xProdUID"), REG_SZ, reinterpret_cast<LPBYTE>(W(id)), 10));
  EXPECT_FALSE(Printer::TestPrinterHandle(other.get(), details));
  EXPECT_NE(-1, details.Find(u"PrinterDriverData=QKAS"));
}

TEST_F(PrinterTest, RepublishingNeedsAnAdministratorAndLeavesTheDevmodeAlone) {
  Printer printer(CXString(kPrinter), true);
  std::vector<BYTE> devmode(sizeof(DEVMODEW) + 8, 0x3C);
  auto* fields = reinterpret_cast<DEVMODEW*>(devmode.data());
  std::memset(fields, 0, sizeof(DEVMODEW));
  fields->dmSize = sizeof(DEVMODEW);
  fields->dmDriverExtra = 8;
  PRINTER_INFO_8W level8{fields};
  ASSERT_TRUE(printer.SetPrinterInfo(printer.GetPrinterHandle(), 8, reinterpret_cast<BYTE*>(&level8), 0));

  EXPECT_FALSE(printer.RepublishInformation(INVALID_HANDLE_VALUE));
  EXPECT_TRUE(printer.RepublishInformation()) << "an unpublished printer needs no directory update";
  EXPECT_EQ(ByteBuffer(devmode.data(), static_cast<DWORD>(devmode.size())),
            Printer::GetRawSystemDefaultDevmode(printer.GetPrinterHandle()));
  EXPECT_TRUE(printer.RepublishInformation(CXString(kPrinter)));

  ActingUser user(kStandardUser);
  spoolershim::Scope shim;
  EXPECT_FALSE(printer.RepublishInformation(CXString(kPrinter)));
  EXPECT_EQ(0, shim->getPrinterCalls) << "a standard user's request must not reach the printer";
}

}  // namespace
