// Drivers: records by level, files copied into the driver folder through mapped Windows paths,
// the driver folder's Windows path, deletion rules and print processors.
#include <unistd.h>

#include <fstream>
#include <string>

#include "SpoolerFixture.h"
#include "tlmwin/paths.h"
#include "tlmwin/registry.h"

using namespace spoolertest;

namespace {

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST_F(SpoolerTest, DriverFilesAreCopiedAndRecordsAnswerByLevel) {
  auto source = root_.Path() / "c" / "Install";
  std::filesystem::create_directories(source);
  for (const char* name : {"tlmplug.dll", "model.gpd", "ui.dll", "tlmflow.dll"}) std::ofstream(source / name) << name;
  std::u16string name = u"Talmo Universal Driver", driver = u"C:\\Install\\tlmplug.dll",
                 data = u"C:\\install\\MODEL.GPD", config = u"C:\\Install\\ui.dll", monitor = u"",
                 dependent = std::u16string(u"C:\\Install\\tlmflow.dll\0\0", 24);
  DRIVER_INFO_3W info{3, W(name), nullptr, W(driver), W(data), W(config), nullptr, W(dependent), nullptr, nullptr};
  ASSERT_TRUE(AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&info), APD_COPY_NEW_FILES)) << GetLastError();
  const auto folder = root_.Path() / "drivers" / "x64" / "3";
  EXPECT_EQ(ReadAll(folder / "tlmflow.dll"), "tlmflow.dll");
  EXPECT_EQ(ReadAll(folder / "MODEL.GPD"), "model.gpd");  // named as the caller gave it

  HANDLE printer = AddPrinter(u"Talmo", u"LPT1:", name);
  ASSERT_NE(printer, nullptr);
  for (DWORD level : {1u, 2u, 3u, 4u, 6u, 8u}) {
    SCOPED_TRACE(level);
    auto buffer = ReadWithSizeProtocol([&](LPBYTE b, DWORD n, LPDWORD need) {
      return GetPrinterDriverW(printer, nullptr, level, b, n, need) != FALSE;
    });
    if (level == 1) {
      EXPECT_EQ(std::u16string(reinterpret_cast<DRIVER_INFO_1W*>(buffer.data())->pName), name);
      continue;
    }
    auto* d = reinterpret_cast<DRIVER_INFO_3W*>(buffer.data());
    EXPECT_EQ(d->cVersion, 3u);
    EXPECT_EQ(std::u16string(d->pEnvironment), u"Windows x64");
    EXPECT_EQ(std::u16string(d->pDriverPath), u"C:\\Windows\\System32\\spool\\DRIVERS\\x64\\3\\tlmplug.dll");
    // The Windows path maps onto the file the spooler copied.
    EXPECT_EQ(ReadAll(tlm::platform::MapPath(d->pDriverPath)), "tlmplug.dll");
    if (level >= 3) {
      EXPECT_EQ(std::u16string(d->pDependentFiles), u"C:\\Windows\\System32\\spool\\DRIVERS\\x64\\3\\tlmflow.dll");
      EXPECT_TRUE(InsideText(buffer, d->pDependentFiles));
    }
  }
  DWORD needed = 0;
  EXPECT_FALSE(GetPrinterDriverW(printer, nullptr, 5, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));

  EXPECT_FALSE(DeletePrinterDriverW(nullptr, nullptr, W(name)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINTER_DRIVER_IN_USE));
  ASSERT_TRUE(DeletePrinter(printer));
  ClosePrinter(printer);
  ASSERT_TRUE(DeletePrinterDriverExW(nullptr, nullptr, W(name), DPD_DELETE_UNUSED_FILES, 0));
  EXPECT_FALSE(std::filesystem::exists(folder / "tlmflow.dll"));
  EXPECT_FALSE(DeletePrinterDriverW(nullptr, nullptr, W(name)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_PRINTER_DRIVER));
}

// Each file is copied under a temporary name of the process's number first: what already holds
// that name (a link planted there, a leftover) is never written through, and never becomes the
// driver file.
TEST_F(SpoolerTest, DriverFilesAreNeverCopiedThroughWhatHoldsTheirTemporaryName) {
  auto source = root_.Path() / "c" / "Install";
  std::filesystem::create_directories(source);
  for (const char* name : {"plug.dll", "plug.gpd", "plugui.dll"}) std::ofstream(source / name) << name;
  const auto folder = root_.Path() / "drivers" / "x64" / "3", victim = root_.Path() / "victim";
  std::filesystem::create_directories(folder);
  std::ofstream(victim) << "keep";
  const std::string prefix = ".tmp." + std::to_string(getpid()) + ".";
  std::filesystem::create_symlink(victim, folder / (prefix + "plug.dll"));
  std::filesystem::create_symlink(root_.Path() / "missing", folder / (prefix + "plug.gpd"));
  std::ofstream(folder / (prefix + "plugui.dll")) << "left";

  std::u16string name = u"Planted", driver = u"C:\\Install\\plug.dll", data = u"C:\\Install\\plug.gpd",
                 config = u"C:\\Install\\plugui.dll";
  DRIVER_INFO_3W info{3, W(name), nullptr, W(driver), W(data), W(config), nullptr, nullptr, nullptr, nullptr};
  ASSERT_TRUE(AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&info), APD_COPY_NEW_FILES)) << GetLastError();
  EXPECT_EQ(ReadAll(victim), "keep");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(root_.Path() / "missing")));
  for (const char* file : {"plug.dll", "plug.gpd", "plugui.dll"}) {
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(folder / file))) << file;
    EXPECT_EQ(ReadAll(folder / file), file);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(folder / (prefix + file)))) << file;
  }
}

TEST_F(SpoolerTest, BadDriversAreRefusedWithNothingWritten) {
  struct Case {
    std::u16string name, driver;
    DWORD version;
    DWORD error;
  };
  const Case cases[] = {
      {u"Bad\\Name", u"unidrv.dll", 3, ERROR_INVALID_PARAMETER},
      {u"Missing File", u"C:\\Nowhere\\x.dll", 3, ERROR_FILE_NOT_FOUND},
      {u"Old", u"unidrv.dll", 2, ERROR_INVALID_PARAMETER},
      {u"Dots", u"C:\\Install\\..", 3, ERROR_INVALID_NAME},
  };
  for (const auto& c : cases) {
    std::u16string name = c.name, driver = c.driver, data = u"d.gpd", config = u"ui.dll";
    DRIVER_INFO_2W info{c.version, W(name), nullptr, W(driver), W(data), W(config)};
    EXPECT_FALSE(AddPrinterDriverW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)));
    EXPECT_EQ(GetLastError(), c.error) << std::string(name.begin(), name.end());
  }
  DWORD needed = 0, returned = 0;
  auto buffer = ReadWithSizeProtocol([&](LPBYTE b, DWORD n, LPDWORD need) {
    return EnumPrinterDriversW(nullptr, nullptr, 2, b, n, need, &returned) != FALSE;
  });
  EXPECT_EQ(returned, 1u);  // only the fixture's driver
  std::u16string environment = u"Windows NT x86";
  EXPECT_FALSE(EnumPrinterDriversW(nullptr, W(environment), 2, nullptr, 0, &needed, &returned));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ENVIRONMENT));
}

TEST_F(SpoolerTest, DriverAndProcessorFoldersAndDatatypes) {
  WCHAR folder[MAX_PATH];
  DWORD needed = 0;
  ASSERT_TRUE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder), sizeof folder, &needed));
  EXPECT_EQ(std::u16string(folder), u"C:\\Windows\\System32\\spool\\DRIVERS\\x64");
  EXPECT_EQ(std::filesystem::canonical(tlm::platform::MapPath(folder)),
            std::filesystem::canonical(root_.Path() / "drivers" / "x64"));
  EXPECT_FALSE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder), 10, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  ASSERT_TRUE(GetPrintProcessorDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder), sizeof folder, &needed));
  EXPECT_EQ(std::u16string(folder), u"C:\\Windows\\System32\\spool\\PRTPROCS\\x64");

  // The A form answers the same folder in bytes of the ANSI code page, with the same size protocol.
  char narrow[MAX_PATH];
  EXPECT_FALSE(GetPrinterDriverDirectoryA(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(narrow), 10, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(needed, sizeof "C:\\Windows\\System32\\spool\\DRIVERS\\x64");
  ASSERT_TRUE(GetPrinterDriverDirectoryA(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(narrow), needed, &needed));
  EXPECT_STREQ(narrow, "C:\\Windows\\System32\\spool\\DRIVERS\\x64");
  char x86[] = "Windows NT x86";
  EXPECT_FALSE(GetPrinterDriverDirectoryA(nullptr, x86, 1, reinterpret_cast<LPBYTE>(narrow), sizeof narrow, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ENVIRONMENT));
  EXPECT_FALSE(GetPrinterDriverDirectoryA(nullptr, nullptr, 2, reinterpret_cast<LPBYTE>(narrow), sizeof narrow, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));

  DWORD returned = 0;
  auto processors = ReadWithSizeProtocol([&](LPBYTE b, DWORD n, LPDWORD need) {
    return EnumPrintProcessorsW(nullptr, nullptr, 1, b, n, need, &returned) != FALSE;
  });
  ASSERT_EQ(returned, 1u);
  EXPECT_EQ(std::u16string(reinterpret_cast<PRINTPROCESSOR_INFO_1W*>(processors.data())->pName), u"winprint");
  std::u16string winprint = u"WinPrint";
  auto types = ReadWithSizeProtocol([&](LPBYTE b, DWORD n, LPDWORD need) {
    return EnumPrintProcessorDatatypesW(nullptr, W(winprint), 1, b, n, need, &returned) != FALSE;
  });
  std::vector<std::u16string> names;
  for (DWORD i = 0; i < returned; ++i) names.push_back(reinterpret_cast<DATATYPES_INFO_1W*>(types.data())[i].pName);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"RAW", u"NT EMF 1.008", u"TEXT", u"XPS2GDI"}));
}

// With no DEVMODE given, the calling user's own (level 9) comes first, then the printer's
// (level 8), then the spooler's default; a user's value that does not hold the DEVMODE it claims
// is passed over.
TEST_F(SpoolerTest, DocumentPropertiesStartsFromTheUsersDevmodeThenThePrinters) {
  std::u16string name = u"Office";
  auto copiesAnswered = [&] {
    DEVMODEW dm{};
    EXPECT_EQ(DocumentPropertiesW(nullptr, printer_, W(name), &dm, nullptr, DM_OUT_BUFFER), 1);
    return dm.dmCopies;
  };
  auto withCopies = [](short copies) {
    DEVMODEW dm{};
    dm.dmSize = sizeof dm;
    dm.dmFields = DM_COPIES;
    dm.dmCopies = copies;
    return dm;
  };
  EXPECT_EQ(copiesAnswered(), 1);
  DEVMODEW printers = withCopies(2), users = withCopies(3);
  PRINTER_INFO_8W global{&printers};
  ASSERT_TRUE(SetPrinterW(printer_, 8, reinterpret_cast<LPBYTE>(&global), 0));
  EXPECT_EQ(copiesAnswered(), 2);
  PRINTER_INFO_9W user{&users};
  ASSERT_TRUE(SetPrinterW(printer_, 9, reinterpret_cast<LPBYTE>(&user), 0));
  EXPECT_EQ(copiesAnswered(), 3) << "the user's own settings come first";
  DEVMODEW given = withCopies(4);
  DEVMODEW out{};
  EXPECT_EQ(DocumentPropertiesW(nullptr, printer_, W(name), &out, &given, DM_IN_BUFFER | DM_OUT_BUFFER), 1);
  EXPECT_EQ(out.dmCopies, 4) << "a caller's DEVMODE comes before both";

  // A user's value cut short of what its sizes claim.
  std::vector<BYTE> cut(reinterpret_cast<BYTE const*>(&users), reinterpret_cast<BYTE const*>(&users) + 80);
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Printers\\DevModePerUser", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExW(key, name.c_str(), 0, REG_BINARY, cut.data(), static_cast<DWORD>(cut.size())),
            ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(copiesAnswered(), 2);
  PRINTER_INFO_9W none{nullptr};
  ASSERT_TRUE(SetPrinterW(printer_, 9, reinterpret_cast<LPBYTE>(&none), 0));
  EXPECT_EQ(copiesAnswered(), 2);

  // A user's DEVMODE of another size, kept after a caller sized its buffer: the fill stays within
  // the size the printer's DEVMODE gives.
  LONG const size = DocumentPropertiesW(nullptr, printer_, W(name), nullptr, nullptr, 0);
  ASSERT_EQ(size, static_cast<LONG>(sizeof(DEVMODEW)));
  std::vector<BYTE> larger(sizeof(DEVMODEW) + 400, 0);
  auto* extended = reinterpret_cast<DEVMODEW*>(larger.data());
  *extended = withCopies(5);
  extended->dmDriverExtra = 400;
  PRINTER_INFO_9W bigger{extended};
  ASSERT_TRUE(SetPrinterW(printer_, 9, reinterpret_cast<LPBYTE>(&bigger), 0));
  EXPECT_EQ(DocumentPropertiesW(nullptr, printer_, W(name), nullptr, nullptr, 0), size);
  auto buffer = std::make_unique<BYTE[]>(static_cast<std::size_t>(size));
  EXPECT_EQ(DocumentPropertiesW(nullptr, printer_, W(name), reinterpret_cast<PDEVMODEW>(buffer.get()), nullptr,
                                DM_OUT_BUFFER),
            1);
  EXPECT_EQ(reinterpret_cast<DEVMODEW const*>(buffer.get())->dmCopies, 2) << "the printer's";
  ASSERT_TRUE(SetPrinterW(printer_, 9, reinterpret_cast<LPBYTE>(&none), 0));
}

TEST_F(SpoolerTest, DocumentPropertiesAnswersTheStoredDevmodeWithoutADriver) {
  std::u16string name = u"Office";
  EXPECT_EQ(DocumentPropertiesW(nullptr, printer_, W(name), nullptr, nullptr, 0), static_cast<LONG>(sizeof(DEVMODEW)));
  DEVMODEW dm{};
  EXPECT_EQ(DocumentPropertiesW(nullptr, printer_, W(name), &dm, nullptr, DM_OUT_BUFFER), 1);
  EXPECT_EQ(dm.dmSize, sizeof(DEVMODEW));
  EXPECT_EQ(std::u16string(dm.dmDeviceName), u"Office");
  EXPECT_EQ(DeviceCapabilitiesW(u"Office", u"LPT1:", DC_BINS, nullptr, nullptr), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
}
