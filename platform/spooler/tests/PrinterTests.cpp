// Printers: adding and its errors, the information levels and their size protocol, changes,
// enumeration, the default printer, access rights and bad handles.
#include <algorithm>
#include <utility>
#include <vector>

#include "SpoolerFixture.h"
#include "tlmwin/identity.h"
#include "tlmwin/unicode.h"

using namespace spoolertest;

TEST_F(SpoolerTest, AddPrinterRefusesWhatWindowsRefuses) {
  struct Case {
    std::u16string name, port, driver;
    DWORD error;
  };
  const Case cases[] = {
      {u"Office", u"LPT1:", u"Test Driver", ERROR_PRINTER_ALREADY_EXISTS},
      {u"OFFICE", u"LPT1:", u"Test Driver", ERROR_PRINTER_ALREADY_EXISTS},
      {u"Second", u"LPT1:", u"No Such Driver", ERROR_UNKNOWN_PRINTER_DRIVER},
      {u"Second", u"NOPORT:", u"Test Driver", ERROR_UNKNOWN_PORT},
      {u"Bad\\Name", u"LPT1:", u"Test Driver", ERROR_INVALID_PRINTER_NAME},
      {u"Bad,Name", u"LPT1:", u"Test Driver", ERROR_INVALID_PRINTER_NAME},
      {u"", u"LPT1:", u"Test Driver", ERROR_INVALID_PRINTER_NAME},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AddPrinter(c.name, c.port, c.driver), nullptr);
    EXPECT_EQ(GetLastError(), c.error) << std::string(c.name.begin(), c.name.end());
  }
  EXPECT_EQ(AddPrinterW(nullptr, 1, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
}

TEST_F(SpoolerTest, NoPrinterNameHoldsAControlOrAnInvisibleFormatCharacter) {
  // Each would let a name split a record, reorder what a terminal shows, or look like another's.
  const std::u16string refused[] = {
      u"Tab\tName",      u"Line\nName",     u"Esc\x1b[2J",     u"Del\x7f",          u"Next\x85Line",
      u"abc\u202Egnp",   u"iso\u2066late",  u"lrm\u200E",      u"rlm\u200Fx",       u"alm\u061Cx",
      u"zw\u200Bsp",     u"zwnj\u200Cx",    u"zwj\u200Dx",     u"\uFEFFOffice",      u"Off\uFEFFice",
      u"wj\u2060x",      u"inv\u2064x",     u"pdi\u2069x",     u"old\u206Fx",       u"soft\u00ADhyphen",
      u"mvs\u180Ex",     u"tag\U000E0041",  u"lang\U000E0001", u"music\U0001D173", u"lone\xD800x",
      u"low\xDC00",
  };
  for (const auto& name : refused) {
    EXPECT_EQ(AddPrinter(name), nullptr) << tlm::platform::Utf16ToUtf8(name);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME)) << tlm::platform::Utf16ToUtf8(name);
  }
  // Visible marks, spaces and selectors are names' own text.
  for (const std::u16string name : {u"Caf\u00E9 \u202F2", u"\u0627\u0644\u0637\u0627\u0628\u0639\u0629",
                                    u"Heart \u2764\uFE0F", u"Printer \U0001F5A8"}) {
    HANDLE added = AddPrinter(name);
    EXPECT_NE(added, nullptr) << tlm::platform::Utf16ToUtf8(name) << " " << GetLastError();
    if (added) ClosePrinter(added);
  }

  // A printer written by other means (the registry) with such a name still opens and lists.
  const std::u16string written = u"Look\u200Ealike";
  const std::u16string key = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\" + written;
  HKEY printerKey = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &printerKey,
                            nullptr),
            ERROR_SUCCESS);
  for (const auto& [value, data] : std::vector<std::pair<std::u16string, std::u16string>>{
           {u"Port", u"LPT1:"}, {u"Printer Driver", u"Test Driver"}, {u"Name", written}})
    ASSERT_EQ(RegSetValueExW(printerKey, value.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                             static_cast<DWORD>((data.size() + 1) * 2)),
              ERROR_SUCCESS);
  RegCloseKey(printerKey);
  HANDLE opened = Open(written, PRINTER_ALL_ACCESS);
  ASSERT_NE(opened, nullptr) << GetLastError();
  EXPECT_TRUE(DeletePrinter(opened));
  ClosePrinter(opened);
  EXPECT_EQ(Open(written, PRINTER_ACCESS_USE), nullptr);
}

TEST_F(SpoolerTest, EveryServedLevelFollowsTheSizeProtocol) {
  for (DWORD level : {1u, 2u, 4u, 5u, 7u, 8u}) {
    auto buffer = ReadWithSizeProtocol([&](LPBYTE b, DWORD n, LPDWORD need) {
      return GetPrinterW(printer_, level, b, n, need) != FALSE;
    });
    SCOPED_TRACE(level);
    if (level == 2) {
      auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
      EXPECT_TRUE(InsideText(buffer, info->pPrinterName));
      EXPECT_TRUE(InsideText(buffer, info->pPortName));
      ASSERT_NE(info->pDevMode, nullptr);
      EXPECT_TRUE(Inside(buffer, info->pDevMode, info->pDevMode->dmSize + info->pDevMode->dmDriverExtra));
    }
    if (level == 8) {
      auto* info = reinterpret_cast<PRINTER_INFO_8W*>(buffer.data());
      ASSERT_NE(info->pDevMode, nullptr);
      EXPECT_EQ(info->pDevMode->dmSize, sizeof(DEVMODEW));
      EXPECT_EQ(std::u16string(info->pDevMode->dmDeviceName), u"Office");
    }
  }
  for (DWORD level : {0u, 3u, 6u, 10u}) {
    DWORD needed = 0;
    EXPECT_FALSE(GetPrinterW(printer_, level, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL)) << level;
  }
  DWORD needed = 0;
  EXPECT_FALSE(GetPrinterW(printer_, 2, nullptr, 100, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_USER_BUFFER));
}

TEST_F(SpoolerTest, LevelTwoAndFiveAnswerTheStoredSettings) {
  std::vector<BYTE> buffer(4096);
  DWORD needed = 0;
  ASSERT_TRUE(GetPrinterW(printer_, 2, buffer.data(), 4096, &needed));
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
  EXPECT_EQ(info->pServerName, nullptr);
  EXPECT_EQ(std::u16string(info->pPrinterName), u"Office");
  EXPECT_EQ(std::u16string(info->pPortName), u"LPT1:");
  EXPECT_EQ(std::u16string(info->pDriverName), u"Test Driver");
  EXPECT_EQ(std::u16string(info->pPrintProcessor), u"winprint");
  EXPECT_EQ(std::u16string(info->pDatatype), u"RAW");
  EXPECT_TRUE(info->Attributes & PRINTER_ATTRIBUTE_LOCAL);
  EXPECT_EQ(info->cJobs, 0u);

  std::u16string comment = u"second floor", port = u"FILE:";
  info->pComment = W(comment);
  info->pPortName = W(port);
  info->pDevMode = nullptr;  // keeps the printer's DEVMODE
  ASSERT_TRUE(SetPrinterW(printer_, 2, buffer.data(), 0)) << GetLastError();

  std::vector<BYTE> five(512);
  ASSERT_TRUE(GetPrinterW(printer_, 5, five.data(), 512, &needed));
  auto* level5 = reinterpret_cast<PRINTER_INFO_5W*>(five.data());
  EXPECT_EQ(std::u16string(level5->pPrinterName), u"Office");
  EXPECT_EQ(std::u16string(level5->pPortName), u"FILE:");
  EXPECT_EQ(level5->DeviceNotSelectedTimeout, 15000u);
  EXPECT_EQ(level5->TransmissionRetryTimeout, 45000u);

  std::u16string badPort = u"NOPE:";
  info->pPortName = W(badPort);
  EXPECT_FALSE(SetPrinterW(printer_, 2, buffer.data(), 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_PORT));
}

TEST_F(SpoolerTest, GlobalAndUserDevmodesAreKeptApart) {
  std::vector<BYTE> buffer(1024);
  DWORD needed = 0;
  ASSERT_TRUE(GetPrinterW(printer_, 9, buffer.data(), 1024, &needed));
  EXPECT_EQ(reinterpret_cast<PRINTER_INFO_9W*>(buffer.data())->pDevMode, nullptr);

  std::vector<BYTE> devmode(sizeof(DEVMODEW) + 16, 0xAB);
  auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
  dm->dmSize = sizeof(DEVMODEW);
  dm->dmDriverExtra = 16;
  dm->dmCopies = 3;
  PRINTER_INFO_9W user{dm};
  ASSERT_TRUE(SetPrinterW(printer_, 9, reinterpret_cast<LPBYTE>(&user), 0));
  ASSERT_TRUE(GetPrinterW(printer_, 9, buffer.data(), 1024, &needed));
  auto* stored = reinterpret_cast<PRINTER_INFO_9W*>(buffer.data())->pDevMode;
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(0, std::memcmp(stored, devmode.data(), devmode.size()));
  ASSERT_TRUE(GetPrinterW(printer_, 8, buffer.data(), 1024, &needed));
  EXPECT_EQ(reinterpret_cast<PRINTER_INFO_8W*>(buffer.data())->pDevMode->dmDriverExtra, 0);

  dm->dmSize = 12;  // not a DEVMODE
  EXPECT_FALSE(SetPrinterW(printer_, 8, reinterpret_cast<LPBYTE>(&user), 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(SpoolerTest, PublishingShowsInLevelSeven) {
  PRINTER_INFO_7W publish{nullptr, DSPRINT_PUBLISH};
  ASSERT_TRUE(SetPrinterW(printer_, 7, reinterpret_cast<LPBYTE>(&publish), 0));
  std::vector<BYTE> buffer(256);
  DWORD needed = 0;
  ASSERT_TRUE(GetPrinterW(printer_, 7, buffer.data(), 256, &needed));
  auto* info = reinterpret_cast<PRINTER_INFO_7W*>(buffer.data());
  EXPECT_EQ(info->dwAction, DSPRINT_PUBLISH);
  ASSERT_NE(info->pszObjectGUID, nullptr);
  EXPECT_EQ(std::u16string(info->pszObjectGUID).size(), 38u);
  PRINTER_INFO_7W unpublish{nullptr, DSPRINT_UNPUBLISH};
  ASSERT_TRUE(SetPrinterW(printer_, 7, reinterpret_cast<LPBYTE>(&unpublish), 0));
  ASSERT_TRUE(GetPrinterW(printer_, 7, buffer.data(), 256, &needed));
  EXPECT_EQ(info->dwAction, DSPRINT_UNPUBLISH);
  EXPECT_EQ(info->pszObjectGUID, nullptr);
}

TEST_F(SpoolerTest, EnumerationListsPrintersSortedAtEveryLevel) {
  HANDLE b = AddPrinter(u"banner"), z = AddPrinter(u"Zeta");
  ASSERT_TRUE(b && z);
  for (DWORD level : {1u, 2u, 4u, 5u}) {
    DWORD returned = 99;
    auto buffer = ReadWithSizeProtocol([&](LPBYTE p, DWORD n, LPDWORD need) {
      return EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, level, p, n, need, &returned) !=
             FALSE;
    });
    ASSERT_EQ(returned, 3u) << level;
    std::vector<std::u16string> names;
    for (DWORD i = 0; i < returned; ++i) {
      if (level == 1) names.push_back(reinterpret_cast<PRINTER_INFO_1W*>(buffer.data())[i].pName);
      if (level == 2) names.push_back(reinterpret_cast<PRINTER_INFO_2W*>(buffer.data())[i].pPrinterName);
      if (level == 4) names.push_back(reinterpret_cast<PRINTER_INFO_4W*>(buffer.data())[i].pPrinterName);
      if (level == 5) names.push_back(reinterpret_cast<PRINTER_INFO_5W*>(buffer.data())[i].pPrinterName);
    }
    EXPECT_EQ(names, (std::vector<std::u16string>{u"banner", u"Office", u"Zeta"})) << level;
  }
  DWORD needed = 0, returned = 0;
  EXPECT_FALSE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 3, nullptr, 0, &needed, &returned));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
  ClosePrinter(b);
  ClosePrinter(z);
}

TEST_F(SpoolerTest, DefaultPrinterIsPerUserAndFollowsTheSizeProtocol) {
  DWORD size = 0;
  EXPECT_FALSE(GetDefaultPrinterW(nullptr, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  ASSERT_TRUE(SetDefaultPrinterW(u"office"));
  size = 0;
  EXPECT_FALSE(GetDefaultPrinterW(nullptr, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(size, 7u);
  WCHAR name[16];
  ASSERT_TRUE(GetDefaultPrinterW(name, &size));
  EXPECT_EQ(std::u16string(name), u"Office");
  EXPECT_FALSE(SetDefaultPrinterW(u"Nobody's"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));

  ASSERT_TRUE(tlm::platform::SetThreadActingUserSid(u"S-1-22-1-65534"));
  EXPECT_FALSE(GetDefaultPrinterW(name, &size));  // another user has no default yet
  tlm::platform::ClearThreadActingUser();
  EXPECT_TRUE(GetDefaultPrinterW(name, &size));
}

TEST_F(SpoolerTest, RightsFollowTheHandleAndTheUser) {
  HANDLE use = Open(u"Office", PRINTER_ACCESS_USE);
  ASSERT_NE(use, nullptr);
  DWORD status = 0;
  EXPECT_FALSE(SetPrinterW(use, 0, reinterpret_cast<LPBYTE>(&status), PRINTER_CONTROL_PAUSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(DeletePrinter(use));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  ClosePrinter(use);

  ASSERT_TRUE(tlm::platform::SetThreadActingUserSid(u"S-1-22-1-65534"));
  EXPECT_EQ(Open(u"Office", PRINTER_ALL_ACCESS), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  HANDLE plain = Open(u"Office", 0);
  EXPECT_NE(plain, nullptr);
  EXPECT_EQ(AddPrinter(u"Other"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  tlm::platform::ClearThreadActingUser();
  ClosePrinter(plain);
}

TEST_F(SpoolerTest, BadHandlesAndMissingPrintersAnswerWindowsErrors) {
  DWORD needed = 0;
  EXPECT_FALSE(GetPrinterW(nullptr, 2, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(ClosePrinter(INVALID_HANDLE_VALUE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(Open(u"Missing", PRINTER_ACCESS_USE), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
  EXPECT_EQ(Open(u"\\\\ELSEWHERE\\Office", PRINTER_ACCESS_USE), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));

  HANDLE second = Open(u"Office", PRINTER_ALL_ACCESS);
  ASSERT_TRUE(DeletePrinter(printer_));
  EXPECT_FALSE(GetPrinterW(second, 2, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINTER_DELETED));
  EXPECT_TRUE(ClosePrinter(second));
  EXPECT_FALSE(GetPrinterW(second, 2, nullptr, 0, &needed));  // a closed handle
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  // The name is free again.
  HANDLE again = AddPrinter(u"Office");
  EXPECT_NE(again, nullptr);
  ClosePrinter(again);
}

TEST_F(SpoolerTest, ServerHandleIsNotAPrinter) {
  HANDLE server = Open(u"", 0);
  ASSERT_NE(server, nullptr);
  DWORD needed = 0;
  EXPECT_FALSE(GetPrinterW(server, 2, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_TRUE(ClosePrinter(server));
}

TEST(SpoolerContext, ExecutionDataAndPrinterClientImpersonation) {
  tlm::testing::TempRoot root;
  PRINT_EXECUTION_DATA data{};
  ASSERT_TRUE(GetPrintExecutionData(&data));
  EXPECT_EQ(data.context, PRINT_EXECUTION_CONTEXT_APPLICATION);
  tlm::platform::SetPrintExecutionContext(PRINT_EXECUTION_CONTEXT_SPOOLER_SERVICE, 4242);
  ASSERT_TRUE(GetPrintExecutionData(&data));
  EXPECT_EQ(data.context, PRINT_EXECUTION_CONTEXT_SPOOLER_SERVICE);
  EXPECT_EQ(data.clientAppPID, 4242u);

  const std::u16string own = tlm::platform::CurrentUserSid();
  ASSERT_TRUE(tlm::platform::SetThreadActingUserSid(u"S-1-22-1-65534"));
  HANDLE token = RevertToPrinterSelf();
  ASSERT_NE(token, nullptr);
  EXPECT_EQ(tlm::platform::CurrentUserSid(), own);
  ASSERT_TRUE(ImpersonatePrinterClient(token));
  EXPECT_EQ(tlm::platform::CurrentUserSid(), u"S-1-22-1-65534");
  EXPECT_FALSE(ImpersonatePrinterClient(token));  // the token was closed
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  tlm::platform::ClearThreadActingUser();
  tlm::platform::SetPrintExecutionContext(PRINT_EXECUTION_CONTEXT_APPLICATION, 0);

  // winspool.drv of the system folder is the layer itself.
  HMODULE winspool = LoadLibraryW(u"C:\\Windows\\System32\\winspool.drv");
  ASSERT_NE(winspool, nullptr);
  EXPECT_NE(GetProcAddress(winspool, "GetPrintExecutionData"), nullptr);
  FreeLibrary(winspool);
}
