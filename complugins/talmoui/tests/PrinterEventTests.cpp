// The printer events of the UI plug-in as the spooler sends them: what initialising a printer
// writes into its data (the INI defaults, the model identity, the install time, the base-driver
// facts, the administrator's defaults), the mapping failure of an unknown model, and what
// deleting a printer removes (its keys and only the user's own DEVMODE cache file).
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <fstream>
#include <string>
#include <vector>

#include "AttributeBytes.h"
#include "AttributeBytesNameSpaces.h"
#include "Hash32.h"
#include "PersistentAttributes.h"
#include "PluginObjects.h"
#include "PrintDriver.h"
#include "SpoolerFixture.h"
#include "User.h"
#include "UtilitiesDllPerThreadStorage.h"
#include "tlmwin/paths.h"
#include "tlmwin/printoem.h"
#include "tlmwin/registry.h"
#include "tlmwin/spooler.h"
#include "tlmwin/ui.h"
#include "tlmwin/unicode.h"

namespace {

using namespace spoolertest;
namespace fs = std::filesystem;

constexpr char16_t kEventPrinter[] = u"Event Printer";
constexpr char16_t kPerPrinterKey[] = u"Software\\Talmo\\PrinterDriver\\V5.0\\Event Printer";

/// The driver folder's file `leaf` in the root.
fs::path DriverFile(std::u16string const& leaf) {
  WCHAR folder[MAX_PATH] = {};
  DWORD needed = 0;
  ::GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder), sizeof(folder), &needed);
  return tlm::platform::MapPath(std::u16string(folder) + u"\\" + leaf);
}

/// Administrator defaults of two name spaces, `features` settings each.
std::string AdminDefaults(int features) {
  AttributeBytesNameSpaces set;
  for (LONG id : {1, 2}) {
    AttributeBytesRawList list;
    for (int f = 0; f < features; ++f)
      list.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(100 + f), AttributeBytesIntegerValue(id * 10 + f)));
    set.SetNameSpaceAttributes(AttributeBytesNameSpacesId(id), list);
  }
  ByteBuffer state = PersistentAttributes(set).GetPersistentAttributesState();
  return std::string(state.begin(), state.end());
}

class PrinterEventTest : public SpoolerFixture {
 protected:
  void SetUp() override {
    SpoolerFixture::SetUp();
    std::string error;
    ui_ = tlm::testing::NewPluginUiObject(error);
    ASSERT_NE(ui_, nullptr) << error;
  }
  void TearDown() override {
    if (ui_) ui_->Release();
  }

  /// A model driver named `driver` with an INI file of `ini` and, when given, a .cfg of `cfg`,
  /// and the printer kEventPrinter on it.
  void AddModelPrinter(std::u16string const& driver, std::string const& ini, std::string const* cfg) {
    std::vector<std::u16string> dependents = {u"model.ini"};
    if (cfg) dependents.push_back(u"admin.cfg");
    ASSERT_TRUE(AddDriver(driver, dependents));
    // The spooler copied the driver's files into its version folder.
    std::ofstream(DriverFile(u"3\\model.ini"), std::ios::binary) << ini;
    if (cfg) std::ofstream(DriverFile(u"3\\admin.cfg"), std::ios::binary) << *cfg;
    ASSERT_TRUE(AddPrinter(kEventPrinter, u"FILE:", driver));
  }

  HRESULT Send(INT event) { return ui_->PrinterEvent(W(kEventPrinter), event, PRINTER_EVENT_FLAG_NO_UI, 0); }

  /// A printer data value: its type and bytes; type 0 when missing.
  std::pair<DWORD, std::vector<BYTE>> Data(std::u16string const& value) {
    Handle printer(kEventPrinter);
    std::vector<BYTE> bytes(8192);
    DWORD type = 0, needed = 0;
    if (::GetPrinterDataW(printer.get(), W(value), &type, bytes.data(), static_cast<DWORD>(bytes.size()), &needed) !=
        ERROR_SUCCESS)
      return {0, {}};
    bytes.resize(needed);
    return {type, bytes};
  }
  std::u16string Text(std::u16string const& value) {
    auto [type, bytes] = Data(value);
    if (type != REG_SZ || bytes.size() < 2) return u"(missing)";
    return std::u16string(reinterpret_cast<char16_t const*>(bytes.data()));
  }

  IPrintOemUI2* ui_ = nullptr;
};

constexpr char kIni[] =
    "[Defs]\r\nxPaperDefault=A4\r\nxTwoSigns=left=right\r\nxEmpty=\r\n"
    "[ModelNames]\r\nxModelName1=Other Model\r\nxModelName2=Talmo Event Model\r\n"
    "[ModelIds]\r\nxModelId1=QKAA\r\nxModelId2=QKAE\r\nxModelVersion2=3\r\n";

TEST_F(PrinterEventTest, InitialisingAPrinterWritesItsDataFromTheIniFileAndTheDriver) {
  std::string cfg = AdminDefaults(12);
  ASSERT_GT(cfg.size(), 100u);
  AddModelPrinter(u"Talmo Event Model", kIni, &cfg);
  ASSERT_EQ(S_OK, Send(PRINTER_EVENT_INITIALIZE));

  EXPECT_EQ(u"A4", Text(u"xPaperDefault"));
  EXPECT_EQ(u"left", Text(u"xTwoSigns")) << "the value ends at a second equals sign";
  EXPECT_EQ(u"", Text(u"xEmpty"));
  auto defs = Data(u"Defs");
  EXPECT_EQ(static_cast<DWORD>(REG_MULTI_SZ), defs.first);
  std::u16string list(reinterpret_cast<char16_t const*>(defs.second.data()), defs.second.size() / 2);
  EXPECT_EQ(std::u16string(u"xPaperDefault\0xTwoSigns\0xEmpty\0\0", 32), list);
  EXPECT_EQ(u"QKAE", Text(u"xModelId"));
  EXPECT_EQ(u"3", Text(u"xModelVersion"));

  FILETIME now{};
  ::GetSystemTimeAsFileTime(&now);
  auto hi = Data(u"txInstallTimeHi");
  ASSERT_EQ(static_cast<DWORD>(REG_DWORD), hi.first);
  EXPECT_EQ(now.dwHighDateTime, *reinterpret_cast<DWORD const*>(hi.second.data()));
  EXPECT_EQ(static_cast<DWORD>(REG_DWORD), Data(u"txInstallTimeLo").first);
  auto caps = Data(u"xBaseDriverCaps");
  EXPECT_EQ(static_cast<DWORD>(REG_BINARY), caps.first);
  ASSERT_EQ(8u, caps.second.size());
  Handle printer(kEventPrinter);
  EXPECT_EQ(static_cast<std::uint32_t>(PrintDriver().GetBaseDriverTypeFromDriverInfo2(printer.get())),
            *reinterpret_cast<std::uint32_t const*>(caps.second.data()));
  EXPECT_EQ(std::vector<BYTE>(4, 0), std::vector<BYTE>(caps.second.begin() + 4, caps.second.end()));
  EXPECT_EQ(static_cast<DWORD>(REG_DWORD), Data(u"SinglePageKeepCollate").first);
  EXPECT_EQ(static_cast<DWORD>(REG_DWORD), Data(u"xServerOsVersion").first);

  // Only name space 1, and only name space 2, of the administrator's defaults.
  for (auto [value, id] : {std::pair{u"AdminDocDefaults", 1L}, std::pair{u"AdminDevDefaults", 2L}}) {
    auto stored = Data(value);
    ASSERT_EQ(static_cast<DWORD>(REG_BINARY), stored.first) << id;
    PersistentAttributes state(ByteBuffer(stored.second.data(), static_cast<DWORD>(stored.second.size())), false, nullptr);
    AttributeBytesRawList list, other;
    state.GetAttributeBytesListForNameSpace(AttributeBytesNameSpacesId(id), list);
    state.GetAttributeBytesListForNameSpace(AttributeBytesNameSpacesId(3 - id), other);
    EXPECT_FALSE(list.IsEmpty());
    EXPECT_TRUE(other.IsEmpty());
  }
  EXPECT_EQ(4, PrintDriver().GetInstallationStateFromHandle(printer.get())) << "phase 1 done without a workflow";
}

TEST_F(PrinterEventTest, AdministratorDefaultsOfAHundredBytesOrFewerWriteNeither) {
  std::string cfg = AdminDefaults(12).substr(0, 100);
  AddModelPrinter(u"Talmo Event Model", kIni, &cfg);
  ASSERT_EQ(S_OK, Send(PRINTER_EVENT_INITIALIZE));
  EXPECT_EQ(0u, Data(u"AdminDocDefaults").first);
  EXPECT_EQ(0u, Data(u"AdminDevDefaults").first);
}

TEST_F(PrinterEventTest, AModelListWithoutTheDriverFailsTheEventWithoutAModelIdentity) {
  AddModelPrinter(u"Talmo Unlisted Model", kIni, nullptr);
  EXPECT_EQ(E_FAIL, Send(PRINTER_EVENT_INITIALIZE));
  EXPECT_EQ(0u, Data(u"xModelId").first);
  EXPECT_EQ(u"A4", Text(u"xPaperDefault")) << "the defaults come before the model";
}

// A dialog host that keeps, for each box shown, the calling thread's traced contexts as they stood.
class TracedContextsHost : public tlm::platform::IMessageBoxHost {
 public:
  int Show(HWND, std::u16string_view, std::u16string_view, UINT) override {
    CXString const text = UtilitiesDllPerThreadStorage::GetExecutionContextStack().GetMultiLineDisplayString(false);
    shown.emplace_back(static_cast<LPCWSTR>(text));
    return IDOK;
  }
  std::vector<std::u16string> shown;
};

// A failure of a printer event or of an upgrade is shown while the operation's traced context is
// still open, so that what the user or the log sees names the operation; afterwards the thread's
// stack is as it was.
TEST_F(PrinterEventTest, AFailureIsShownInsideTheOperationsTracedContext) {
  AddModelPrinter(u"Talmo Unlisted Model", kIni, nullptr);
  tlm::platform::SetInteractiveOverride(true);
  auto host = std::make_shared<TracedContextsHost>();
  std::shared_ptr<tlm::platform::IMessageBoxHost> const previous = tlm::platform::GetMessageBoxHost();
  tlm::platform::SetMessageBoxHost(host);
  int const depth = UtilitiesDllPerThreadStorage::GetExecutionContextStack().GetDepth();
  std::u16string name(kEventPrinter);
  DRIVER_UPGRADE_INFO_1 upgrade{name.data(), nullptr};
  struct Case {
    char const* what;
    std::function<HRESULT()> call;
    std::u16string context;
  } const cases[] = {
      {"printer event", [&] { return ui_->PrinterEvent(name.data(), PRINTER_EVENT_INITIALIZE, 0, 0); },
       u"TalmoUI::PrinterEvent"},
      {"upgrade", [&] { return ui_->UpgradePrinter(1, reinterpret_cast<PBYTE>(&upgrade)); },
       u"TalmoUI::UpgradePrinter"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    host->shown.clear();
    EXPECT_EQ(c.call(), E_FAIL);
    ASSERT_FALSE(host->shown.empty()) << "the unmapped model's failure is shown";
    for (std::u16string const& stack : host->shown)
      EXPECT_NE(stack.find(c.context), std::u16string::npos) << tlm::platform::Utf16ToUtf8(stack);
    EXPECT_EQ(UtilitiesDllPerThreadStorage::GetExecutionContextStack().GetDepth(), depth);
  }
  tlm::platform::SetMessageBoxHost(previous);
  tlm::platform::SetInteractiveOverride(std::nullopt);
}

// Installing a printer chooses its print processor: the system's XPS processor for an XPS
// driver, the maker's own for a driver that brings it once it is installed; else it stays.
TEST_F(PrinterEventTest, InstallingAPrinterChoosesItsPrintProcessor) {
  struct Case {
    char const* defs;
    bool ownInstalled;
    std::u16string expected;
  } const cases[] = {
      {"xPDL=xps\r\n", false, u"MS_XPS"},
      {"xPDL=xps\r\nxPrintProc=YES\r\n", true, u"MS_XPS"},  // an XPS driver's printer: the system's
      {"xPDL=pclxl\r\nxPrintProc=YES\r\n", true, u"TalmoV5Print"},
      {"xPDL=pclxl\r\nxPrintProc=YES\r\n", false, u"winprint"},  // not installed: no switch
      {"xPDL=pclxl\r\nxPrintProc=NO\r\n", true, u"winprint"},    // the driver does not use it
  };
  constexpr char16_t kProcessors[] = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows x64\\Print Processors";
  std::u16string const kOwnProcessorKey = std::u16string(kProcessors) + u"\\TalmoV5Print";
  {
    // The system's XPS print processor, as every system of this version has it.
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, W(std::u16string(kProcessors) + u"\\MS_XPS"), 0,
                                               nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
    ::RegCloseKey(key);
  }
  int n = 0;
  for (Case const& c : cases) {
    SCOPED_TRACE(c.defs);
    std::u16string const driver = u"Talmo Processor Model " + std::u16string(1, static_cast<char16_t>(u'A' + n++));
    if (c.ownInstalled) {
      HKEY key = nullptr;
      ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, W(kOwnProcessorKey), 0, nullptr, 0, KEY_ALL_ACCESS,
                                                 nullptr, &key, nullptr));
      ::RegCloseKey(key);
    } else {
      ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, W(kOwnProcessorKey));
    }
    std::string const ini = std::string("[Defs]\r\n") + c.defs + "[ModelNames]\r\nxModelName1=" +
                            std::string(driver.begin(), driver.end()) + "\r\n[ModelIds]\r\nxModelId1=QKAP\r\n";
    AddModelPrinter(driver, ini, nullptr);
    ASSERT_EQ(S_OK, Send(PRINTER_EVENT_INITIALIZE));
    Handle printer(kEventPrinter, PRINTER_ALL_ACCESS);
    std::vector<BYTE> info(8192);
    DWORD needed = 0;
    ASSERT_TRUE(::GetPrinterW(printer.get(), 2, info.data(), static_cast<DWORD>(info.size()), &needed));
    EXPECT_EQ(c.expected, std::u16string(reinterpret_cast<PRINTER_INFO_2W const*>(info.data())->pPrintProcessor));
    ASSERT_TRUE(::DeletePrinter(printer.get()));
  }
}

// In the spooler the user's hive is the default user's: installing or upgrading a printer there
// marks the hive so; an application's process, and other events, leave the mark alone.
TEST_F(PrinterEventTest, TheSpoolerMarksTheUsersHiveAsTheDefaultOne) {
  AddModelPrinter(u"Talmo Event Model", kIni, nullptr);
  auto hive = []() {
    WCHAR value[32] = {};
    DWORD size = sizeof value;
    if (::RegGetValueW(HKEY_CURRENT_USER, u"Software\\Talmo\\PrinterDriver\\V5.0", u"Hive", RRF_RT_REG_SZ, nullptr,
                       value, &size) != ERROR_SUCCESS)
      return std::u16string(u"(missing)");
    return std::u16string(value);
  };
  ASSERT_EQ(S_OK, Send(PRINTER_EVENT_INITIALIZE));
  EXPECT_EQ(u"(missing)", hive()) << "an application's process";
  struct Case {
    INT event;
    bool marks;
  } const cases[] = {{PRINTER_EVENT_ATTRIBUTES_CHANGED, false}, {PRINTER_EVENT_INITIALIZE, true}, {10500, true}};
  tlm::platform::SetPrintExecutionContext(PRINT_EXECUTION_CONTEXT_SPOOLER_SERVICE, 0);
  for (Case const& c : cases) {
    SCOPED_TRACE(c.event);
    {
      HKEY base = nullptr;
      if (::RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Talmo\\PrinterDriver\\V5.0", 0, KEY_ALL_ACCESS, &base) == ERROR_SUCCESS) {
        ::RegDeleteValueW(base, u"Hive");
        ::RegCloseKey(base);
      }
    }
    ui_->PrinterEvent(W(kEventPrinter), c.event, PRINTER_EVENT_FLAG_NO_UI, 0);
    EXPECT_EQ(c.marks ? u".default" : u"(missing)", hive());
  }
  tlm::platform::SetPrintExecutionContext(PRINT_EXECUTION_CONTEXT_APPLICATION, 0);
}

TEST_F(PrinterEventTest, DeletingAPrinterRemovesItsKeysAndOnlyTheUsersOwnCacheFile) {
  AddModelPrinter(u"Talmo Event Model", kIni, nullptr);
  std::u16string own = User::GetTempFolderPath().operator LPCWSTR();
  std::u16string other = u"C:\\Users\\someone\\AppData\\Local\\Temp\\";
  // The file this user's second cache level keeps for the printer, and one of the same name in
  // another user's folder.
  char name[64];
  std::snprintf(name, sizeof name, "l2c_%x_%x.tmp", Hash32::GetHash32(User::GetUserNameW()),
                Hash32::GetHash32(CXString(u"Event Printer")));
  struct Case {
    char const* what;
    std::u16string recorded;  // the planted "TPath"
    bool ownDeleted;
  } const cases[] = {
      {"own folder", own, true},
      {"own folder, other spelling", u"c:/users/../Users/" + std::u16string(User::GetUserNameW().operator LPCWSTR()) +
                                         u"/AppData/Local/Temp",
       true},
      {"relative climb", u"..\\..\\", false},
      {"another user's folder", other, false},
      {"none", u"", false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    fs::path ownFile = tlm::platform::MapPath(own + u"Talmo\\") / name;
    fs::path otherFile = tlm::platform::MapPath(other + u"Talmo\\") / name;
    fs::path keyFile = tlm::platform::MapPath(other) / "Event Printer";
    for (fs::path const& file : {ownFile, otherFile, keyFile}) {
      fs::create_directories(file.parent_path());
      std::ofstream(file) << "cache";
    }
    for (HKEY hive : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
      std::u16string value = c.recorded;
      ASSERT_EQ(ERROR_SUCCESS, ::RegSetKeyValueW(hive, kPerPrinterKey, u"TPath", REG_SZ, value.c_str(),
                                                 static_cast<DWORD>((value.size() + 1) * 2)));
      ASSERT_EQ(ERROR_SUCCESS, ::RegSetKeyValueW(hive, (std::u16string(kPerPrinterKey) + u"\\MergedDms").c_str(), u"x",
                                                 REG_SZ, u"", 2));
    }
    ASSERT_EQ(S_OK, Send(PRINTER_EVENT_DELETE));
    for (HKEY hive : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
      HKEY key = nullptr;
      EXPECT_EQ(ERROR_FILE_NOT_FOUND, ::RegOpenKeyExW(hive, kPerPrinterKey, 0, KEY_READ, &key));
    }
    EXPECT_EQ(!c.ownDeleted, fs::exists(ownFile));
    EXPECT_TRUE(fs::exists(otherFile)) << "another user's cache stays";
    EXPECT_TRUE(fs::exists(keyFile)) << "nothing is deleted by the recorded folder alone";
  }
}

}  // namespace
