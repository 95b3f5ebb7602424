// The settings interface for applications as a program of the maker calls it: opening sessions
// with the scope codes (and the machine's setting of them), the answers of each session kind and
// access to each operation, applying a session to the printer's stored DEVMODE, and a second
// session that starts from its own printer.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "PluginObjects.h"
#include "SpoolerFixture.h"
#include "TlmhostRun.h"
#include "TalmoPrintDriverApiHandler.h"
#include "TextResourceLoader.h"
#include "XDevmode.h"
#include "tlmwin/registry.h"

namespace {

using namespace spoolertest;
using namespace SettingsHelperResult;

constexpr char16_t kSecondPrinter[] = u"Second Printer";
constexpr LONG kWritable = 3694, kOtherWritable = 7635, kReadOnlyScope = -4729;
constexpr WORD kBasePart = 120;

/// A DEVMODE with our private part behind a base-driver part, `copies` copies.
std::vector<BYTE> MakeDevmode(char16_t const* printer, short copies) {
  std::vector<BYTE> bytes(sizeof(DEVMODEW) + kBasePart + XDevmode::kOemDevmodeSize, 0);
  auto* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
  std::memcpy(dm->dmDeviceName, printer, std::char_traits<char16_t>::length(printer) * 2);
  dm->dmSize = sizeof(DEVMODEW);
  dm->dmDriverExtra = kBasePart + XDevmode::kOemDevmodeSize;
  dm->dmFields = DM_COPIES;
  dm->dmCopies = copies;
  WORD offset = kBasePart;
  std::memcpy(bytes.data() + sizeof(DEVMODEW) + 114, &offset, 2);
  XDevmode::ClearOemDevmode(bytes.data() + sizeof(DEVMODEW) + kBasePart);
  return bytes;
}

/// The public part of the printer's stored DEVMODE of `level` (8 the printer's, 9 the user's);
/// dmSize 0 when there is none.
DEVMODEW StoredDevmode(char16_t const* printer, DWORD level) {
  DEVMODEW none{};
  Handle handle(printer);
  DWORD needed = 0;
  ::GetPrinterW(handle.get(), level, nullptr, 0, &needed);
  if (needed == 0) return none;
  std::vector<BYTE> info(needed);
  if (!::GetPrinterW(handle.get(), level, info.data(), needed, &needed)) return none;
  DEVMODEW const* dm = reinterpret_cast<PRINTER_INFO_8W const*>(info.data())->pDevMode;
  return dm ? *dm : none;
}

/// The copies of the printer's stored DEVMODE of `level`; -1 when none.
int StoredCopies(char16_t const* printer, DWORD level) {
  DEVMODEW const dm = StoredDevmode(printer, level);
  return dm.dmSize ? dm.dmCopies : -1;
}

class SettingsHelperTest : public SpoolerFixture {
 protected:
  void SetUp() override {
    SpoolerFixture::SetUp();
    ASSERT_TRUE(AddPrinter(kSecondPrinter, u"FILE:", kDriver));
    for (auto [printer, copies] : {std::pair{kPrinter, short{3}}, std::pair{kSecondPrinter, short{7}}}) {
      std::vector<BYTE> devmode = MakeDevmode(printer, copies);
      Handle handle(printer, PRINTER_ALL_ACCESS);
      PRINTER_INFO_8W info{reinterpret_cast<DEVMODEW*>(devmode.data())};
      ASSERT_TRUE(::SetPrinterW(handle.get(), 8, reinterpret_cast<LPBYTE>(&info), 0));
    }
    std::string error;
    factory_ = tlm::testing::PluginClassFactory(error);
    ASSERT_NE(factory_, nullptr) << error;
  }
  void TearDown() override {
    if (factory_) static_cast<IClassFactory*>(factory_)->Release();
  }
  /// A new object of the interface, as CreateInstance gives it.
  ITalmoDriverSettingsHelper* Make() {
    void* object = nullptr;
    EXPECT_EQ(S_OK, static_cast<IClassFactory*>(factory_)->CreateInstance(nullptr, IID_ITalmoDriverSettingsHelper, &object));
    return static_cast<ITalmoDriverSettingsHelper*>(object);
  }
  HRESULT Open(ITalmoDriverSettingsHelper* helper, int kind, LONG scope, char16_t const* printer = kPrinter) {
    switch (kind) {
      case 1: return helper->CreatePrintingPreferencesSessionObject(scope, printer);
      case 2: return helper->CreatePrintingDefaultsSessionObject(scope, printer);
      default: return helper->CreatePrinterPropertiesSessionObject(scope, printer);
    }
  }
  void* factory_ = nullptr;
};

enum Operation { SetInt, Apply, Restore, SessionRequest, GetInt, Unsupported };

HRESULT RunOperation(ITalmoDriverSettingsHelper* helper, Operation operation) {
  LONG value = 0;
  BOOL specified = FALSE;
  switch (operation) {
    case SetInt: return helper->SetIntValue(u"copies", 2);
    case Apply: return helper->Apply(nullptr, nullptr, nullptr);
    case Restore: return helper->RestoreDefaults();
    case SessionRequest: return helper->UnsupportedSessionRequest();
    case GetInt: return helper->GetIntValue(u"copies", &value, &specified);
    case Unsupported: return helper->UnsupportedRequest();
  }
  return E_UNEXPECTED;
}

TEST_F(SettingsHelperTest, EachSessionKindScopeAndAccessAnswersItsOperations) {
  struct Case {
    int kind;          // 0: no session opened
    LONG scope;
    bool administrator;
    Operation operation;
    HRESULT open;
    HRESULT answer;
  } const cases[] = {
      // No session: every session operation says so.
      {0, 0, true, GetInt, S_OK, kNoSession},
      {0, 0, true, SetInt, S_OK, kNoSession},
      {0, 0, true, Apply, S_OK, kNoSession},
      {0, 0, true, Restore, S_OK, kNoSession},
      {0, 0, true, Unsupported, S_OK, E_FAIL},
      // A scope code that is none of the applications' opens nothing.
      {1, 1234, true, Apply, kUnknownScope, kNoSession},
      {2, 0, true, Apply, kUnknownScope, kNoSession},
      // Read-only sessions refuse every change.
      {1, kReadOnlyScope, true, SetInt, S_OK, kReadOnly},
      {2, kReadOnlyScope, true, Apply, S_OK, kReadOnly},
      {3, kReadOnlyScope, true, Restore, S_OK, kReadOnly},
      {1, kReadOnlyScope, true, SessionRequest, S_OK, kReadOnly},
      {3, kWritable, true, SessionRequest, S_OK, E_FAIL},
      // Writable sessions apply what they hold.
      {1, kWritable, true, Apply, S_OK, S_OK},
      {2, kOtherWritable, true, Apply, S_OK, S_OK},
      {3, kWritable, true, Apply, S_OK, S_OK},
      // A user without administrator rights stores printing preferences, not the printer's defaults.
      {1, kWritable, false, Apply, S_OK, S_OK},
      {2, kWritable, false, Apply, S_OK, E_ACCESSDENIED},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " scope " << c.scope << " admin " << c.administrator
                                    << " operation " << c.operation);
    std::unique_ptr<ActingUser> user = c.administrator ? nullptr : std::make_unique<ActingUser>(kStandardUser);
    ITalmoDriverSettingsHelper* helper = Make();
    ASSERT_NE(nullptr, helper);
    if (c.kind) {
      EXPECT_EQ(c.open, Open(helper, c.kind, c.scope));
    }
    EXPECT_EQ(c.answer, RunOperation(helper, c.operation));
    helper->Release();
  }
}

TEST_F(SettingsHelperTest, ApplyStoresTheSessionsDevmodeOrSaysWhyItCouldNot) {
  // The user's printing preferences: kind 1 stores the user's own DEVMODE.
  ITalmoDriverSettingsHelper* helper = Make();
  EXPECT_EQ(-1, StoredCopies(kPrinter, 9));
  ASSERT_EQ(S_OK, helper->CreatePrintingPreferencesSessionObject(kWritable, kPrinter));
  EXPECT_EQ(S_OK, helper->Apply(nullptr, nullptr, nullptr));
  EXPECT_EQ(3, StoredCopies(kPrinter, 9));
  helper->Release();

  // A user who may not change the printer's defaults hears so, and nothing is stored.
  {
    ActingUser nobody(kStandardUser);
    helper = Make();
    ASSERT_EQ(S_OK, helper->CreatePrintingDefaultsSessionObject(kWritable, kSecondPrinter));
    EXPECT_EQ(E_ACCESSDENIED, helper->Apply(nullptr, nullptr, nullptr));
    helper->Release();
  }
  EXPECT_EQ(7, StoredCopies(kSecondPrinter, 8));
}

TEST_F(SettingsHelperTest, ASecondSessionWorksOnItsOwnPrinter) {
  ITalmoDriverSettingsHelper* helper = Make();
  ASSERT_EQ(S_OK, helper->CreatePrintingPreferencesSessionObject(kWritable, kPrinter));
  ASSERT_EQ(S_OK, helper->CreatePrintingPreferencesSessionObject(kReadOnlyScope, kSecondPrinter));
  EXPECT_EQ(kReadOnly, helper->Apply(nullptr, nullptr, nullptr)) << "the second session's access holds";
  ASSERT_EQ(S_OK, helper->CreatePrintingPreferencesSessionObject(kWritable, kSecondPrinter));
  EXPECT_EQ(S_OK, helper->Apply(nullptr, nullptr, nullptr));
  EXPECT_EQ(7, StoredCopies(kSecondPrinter, 9)) << "the second printer's own settings";
  EXPECT_EQ(-1, StoredCopies(kPrinter, 9)) << "the first printer is left alone";
  // A refused open leaves no session behind.
  EXPECT_EQ(kUnknownScope, helper->CreatePrintingPreferencesSessionObject(1, kPrinter));
  EXPECT_EQ(S_OK, helper->Apply(nullptr, nullptr, nullptr)) << "the open session stays when the scope is refused";
  helper->Release();
}

TEST_F(SettingsHelperTest, TheScopeCodesAreASettingOfTheMachine) {
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Talmo\\PrinterDriver\\ApplicationSettings",
                                             0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
  DWORD code = 1111;
  ASSERT_EQ(ERROR_SUCCESS, ::RegSetValueExW(key, u"WritableScope1", 0, REG_DWORD, reinterpret_cast<BYTE*>(&code), 4));
  ::RegCloseKey(key);
  ITalmoDriverSettingsHelper* helper = Make();
  EXPECT_EQ(kUnknownScope, helper->CreatePrintingPreferencesSessionObject(kWritable, kPrinter));
  EXPECT_EQ(S_OK, helper->CreatePrintingPreferencesSessionObject(1111, kPrinter));
  EXPECT_EQ(S_OK, helper->CreatePrintingPreferencesSessionObject(kOtherWritable, kPrinter)) << "unset values keep theirs";
  EXPECT_EQ(E_POINTER, helper->CreatePrintingPreferencesSessionObject(1111, nullptr));
  PVOID record = nullptr;
  EXPECT_EQ(E_POINTER, helper->GetVersionRecord(nullptr));
  ASSERT_EQ(S_OK, helper->GetVersionRecord(&record));
  auto const* numbers = static_cast<DWORD const*>(record);
  EXPECT_EQ((std::vector<DWORD>{5, 173, 11, 0}), std::vector<DWORD>(numbers, numbers + 4));
  helper->Release();
}

}  // namespace

// ---- Sessions over the data model of installed sample printers ----------------------------------

namespace {

using tlm::testing::RunTlmhost;

constexpr char16_t kStaplingPrinter[] = u"Talmo Model 31";  // given finishings and colour effects below
constexpr char16_t kPlainPrinter[] = u"Talmo Model 24";     // no finishing; its colour features taken away below
constexpr char kDriverFolder[] = "drivers/x64/3/Talmo/Product Data";

std::string Narrow(char16_t const* text) { return std::string(text, text + std::char_traits<char16_t>::length(text)); }

/// The two sample printers of the driver package installed into a root of the test's own, each
/// with a printer DEVMODE kept by the driver. The first printer's product offers a finishing list
/// (none, one staple, two staples, punch) and colour effects (colour, grayscale).
class InstalledSettingsHelperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(std::filesystem::path(TLM_DRIVER_PACKAGE_DIR) / "tlmmodels.tsv"))
      GTEST_SKIP() << "the driver package is not built";
    if (group const* own = getgrgid(getgid()))
      tlm::platform::HostProfile::Set("security", "administrators_group", own->gr_name);
    ASSERT_EQ(Tlmhost({"install"}).exitCode, 0);
    for (char16_t const* printer : {kStaplingPrinter, kPlainPrinter}) {
      ASSERT_EQ(Tlmhost({"printer", "add", Narrow(printer), "--model", Narrow(printer)}).exitCode, 0);
      ASSERT_EQ(Tlmhost({"devmode", "settings", Narrow(printer), "tlmd-ms-orientation=ms-landscape", "--default"}).exitCode, 0);
    }
    OfferFinishingsAndColourEffects();
    TakeColourEffectsAway();
    std::string error;
    factory_ = tlm::testing::PluginClassFactory(error);
    ASSERT_NE(factory_, nullptr) << error;
  }
  void TearDown() override {
    if (factory_) static_cast<IClassFactory*>(factory_)->Release();
  }
  tlm::testing::TlmhostRun Tlmhost(std::vector<std::string> args) { return RunTlmhost(m_root.Path(), std::move(args)); }
  /// The stapling printer's document offers colour effects (colour, grayscale) and says it is a
  /// colour device (without colour support the device's own rows keep a PCL job monochrome); the
  /// finishing list is added to it.
  void OfferFinishingsAndColourEffects() {
    std::filesystem::path const file = m_root.Path() / kDriverFolder / "tlmQKAVKq/V5.0/QKAV/Model31.vcdl";
    std::string text = tlm::testing::ReadWholeFile(file);
    std::string const features = "<value syntax=\"keyword\">copies</value>";
    std::string const values = "    <print-quality-level syntax=\"1setOf\" type=\"values\">";
    ASSERT_NE(text.find(features), std::string::npos);
    ASSERT_NE(text.find(values), std::string::npos);
    for (std::string const listed : {"<value syntax=\"keyword\">color-effects-type</value>",
                                     "<value syntax=\"keyword\">color-supported</value>",
                                     "<color-effects-type syntax=\"1setOf\" type=\"values\">",
                                     "<color-supported syntax=\"boolean\">true</color-supported>"})
      ASSERT_NE(text.find(listed), std::string::npos) << listed;
    text.replace(text.find(features), features.size(), features + "<value syntax=\"keyword\">finishings</value>");
    text.replace(text.find(values), 0,
                 "    <finishings syntax=\"1setOf\" type=\"values\"><value syntax=\"enum\">3</value>"
                 "<value syntax=\"enum\">20</value><value syntax=\"enum\">28</value><value syntax=\"enum\">93</value>"
                 "</finishings>\n");
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
  }
  /// The plain printer's capabilities document without its colour features (the colour
  /// effects and the colour presets): in the list of the job's features, among the capabilities
  /// and among the factory defaults.
  void TakeColourEffectsAway() {
    std::filesystem::path const file = m_root.Path() / kDriverFolder / "tlmQKBNKq/V5.0/QKBN/Model24.vcdl";
    std::string text = tlm::testing::ReadWholeFile(file);
    for (std::string const feature : {"color-effects-type", "color-adjustment-set"}) {
      std::string const listed = "<value syntax=\"keyword\">" + feature + "</value>";
      ASSERT_NE(text.find(listed), std::string::npos);
      text.erase(text.find(listed), listed.size());
      for (std::string const syntax : {"1setOf", "keyword"}) {
        std::size_t const from = text.find("<" + feature + " syntax=\"" + syntax + "\"");
        ASSERT_NE(from, std::string::npos) << feature << " " << syntax;
        std::string const close = "</" + feature + ">";
        std::size_t const to = text.find(close, from);
        ASSERT_NE(to, std::string::npos);
        text.erase(from, to + close.size() - from);
      }
    }
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
  }
  ITalmoDriverSettingsHelper* Make() {
    void* object = nullptr;
    EXPECT_EQ(S_OK, static_cast<IClassFactory*>(factory_)->CreateInstance(nullptr, IID_ITalmoDriverSettingsHelper, &object));
    return static_cast<ITalmoDriverSettingsHelper*>(object);
  }
  /// The text the session answers for `name`, or the failure as "failed 0x...".
  static std::string Text(ITalmoDriverSettingsHelper* helper, char16_t const* name) {
    LPCWSTR text = nullptr;
    BOOL specified = FALSE;
    HRESULT const result = helper->GetStringOrKeywordValue(name, &text, &specified);
    if (FAILED(result)) return Failed(result);
    return Narrow(text);
  }
  static std::string Failed(HRESULT result) {
    char text[24];
    std::snprintf(text, sizeof text, "failed 0x%08x", static_cast<unsigned>(result));
    return text;
  }
  static HRESULT Open(ITalmoDriverSettingsHelper* helper, int kind, LONG scope, char16_t const* printer) {
    switch (kind) {
      case 1: return helper->CreatePrintingPreferencesSessionObject(scope, printer);
      case 2: return helper->CreatePrintingDefaultsSessionObject(scope, printer);
      default: return helper->CreatePrinterPropertiesSessionObject(scope, printer);
    }
  }
  static LONG Copies(ITalmoDriverSettingsHelper* helper) {
    LONG copies = -1;
    BOOL specified = FALSE;
    EXPECT_EQ(S_OK, helper->GetIntValue(u"copies", &copies, &specified));
    return copies;
  }
  /// Where the saved settings kept the session's settings as defaults: 'u' the user's defaults
  /// of the printer, 'a' the administrator's in the printer's data, '-' neither.
  static std::string DefaultsStored(char16_t const* printer) {
    std::string stored;
    std::u16string const key = std::u16string(u"Software\\Talmo\\PrinterDriver\\V5.0\\") + printer;
    DWORD size = 0;
    if (::RegGetValueW(HKEY_CURRENT_USER, key.c_str(), u"UserDefaults", RRF_RT_ANY, nullptr, nullptr, &size) ==
        ERROR_SUCCESS)
      stored += 'u';
    Handle handle(printer);
    DWORD type = 0, needed = 0;
    ::GetPrinterDataW(handle.get(), const_cast<LPWSTR>(u"AdminDocDefaults"), &type, nullptr, 0, &needed);
    if (needed > 0) stored += 'a';
    return stored.empty() ? "-" : stored;
  }
  static void ForgetDefaults(char16_t const* printer) {
    HKEY key = nullptr;
    std::u16string const path = std::u16string(u"Software\\Talmo\\PrinterDriver\\V5.0\\") + printer;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
      ::RegDeleteValueW(key, u"UserDefaults");
      ::RegCloseKey(key);
    }
    Handle handle(printer, PRINTER_ALL_ACCESS);
    ::DeletePrinterDataW(handle.get(), const_cast<LPWSTR>(u"AdminDocDefaults"));
  }

  tlm::testing::TempRoot m_root;
  void* factory_ = nullptr;
};

enum ValueOperation {
  kGetCopies, kSetCopies, kSetCopiesBeyondRange, kGetSides, kSetSides, kSetUnknownSides, kGetUnknownName,
  kGetUnknownHelper, kGetUnsupported, kGetTextOfInteger, kGetTextWithoutPointer, kGetIntWithoutPointer,
  kRestoreDefaults, kSetAndApply, kMassSet, kSessionRequest
};

HRESULT RunValueOperation(ITalmoDriverSettingsHelper* helper, ValueOperation operation) {
  LONG number = 0;
  BOOL specified = FALSE;
  LPCWSTR text = nullptr;
  switch (operation) {
    case kGetCopies: return helper->GetIntValue(u"copies", &number, &specified);
    case kSetCopies: return helper->SetIntValue(u"copies", 2);
    case kSetCopiesBeyondRange: return helper->SetIntValue(u"copies", 1000);
    case kGetSides: return helper->GetStringOrKeywordValue(u"sides", &text, &specified);
    case kSetSides: return helper->SetStringOrKeywordValue(u"sides", u"two-sided-long-edge");
    case kSetUnknownSides: return helper->SetStringOrKeywordValue(u"sides", u"three-sided");
    case kGetUnknownName: return helper->GetStringOrKeywordValue(u"no-such-feature", &text, &specified);
    case kGetUnknownHelper: return helper->GetStringOrKeywordValue(u"punching.helper", &text, &specified);
    case kGetUnsupported: return helper->GetStringOrKeywordValue(u"media-type", &text, &specified);
    case kGetTextOfInteger: return helper->GetStringOrKeywordValue(u"copies", &text, &specified);
    case kGetTextWithoutPointer: return helper->GetStringOrKeywordValue(u"sides", nullptr, &specified);
    case kGetIntWithoutPointer: return helper->GetIntValue(u"copies", nullptr, &specified);
    case kRestoreDefaults: return helper->RestoreDefaults();
    case kSetAndApply: {
      HRESULT set = helper->SetIntValue(u"copies", 2);
      return FAILED(set) ? set : helper->Apply(nullptr, nullptr, nullptr);
    }
    case kMassSet: {
      HRESULT begun = helper->BeginMassSet();
      return FAILED(begun) ? begun : helper->EndMassSet();
    }
    case kSessionRequest: return helper->UnsupportedSessionRequest();
  }
  return E_UNEXPECTED;
}

TEST_F(InstalledSettingsHelperTest, EachSessionKindScopeAndAccessAnswersItsValueOperations) {
  struct Case {
    int kind;  // 0: no session opened
    LONG scope;
    bool administrator;
    ValueOperation operation;
    HRESULT answer;
    char const* defaults;  // where the saved settings kept defaults afterwards (DefaultsStored)
  } const cases[] = {
      // Without a session nothing is read or written.
      {0, 0, true, kGetCopies, kNoSession, "-"},
      {0, 0, true, kSetCopies, kNoSession, "-"},
      {0, 0, true, kRestoreDefaults, kNoSession, "-"},
      {0, 0, true, kMassSet, kNoSession, "-"},
      // Null arguments: text operations answer E_POINTER, the others E_FAIL.
      {1, kWritable, true, kGetTextWithoutPointer, E_POINTER, "-"},
      {1, kWritable, true, kGetIntWithoutPointer, E_FAIL, "-"},
      // Values by name, of each kind of session.
      {1, kWritable, true, kGetCopies, S_OK, "-"},
      {2, kOtherWritable, true, kSetCopies, S_OK, "-"},
      {3, kWritable, true, kGetCopies, S_OK, "-"},
      {1, kReadOnlyScope, true, kGetSides, S_OK, "-"},
      {1, kWritable, true, kSetSides, S_OK, "-"},
      {1, kWritable, true, kSetCopiesBeyondRange, kOutOfRange, "-"},
      {2, kWritable, true, kSetUnknownSides, kUnknownKeyword, "-"},
      {1, kWritable, true, kGetUnknownName, kUnknownName, "-"},
      {1, kWritable, true, kGetUnknownHelper, kUnknownName, "-"},
      {1, kWritable, true, kGetUnsupported, kUnsupportedFeature, "-"},
      {1, kWritable, true, kGetTextOfInteger, kNotOptionOrString, "-"},
      {1, kWritable, true, kMassSet, S_OK, "-"},
      {3, kWritable, true, kRestoreDefaults, S_OK, "-"},
      {1, kWritable, true, kRestoreDefaults, S_OK, "-"},
      // Read-only sessions read and refuse every change.
      {3, kReadOnlyScope, true, kGetCopies, S_OK, "-"},
      {1, kReadOnlyScope, true, kSetSides, kReadOnly, "-"},
      {2, kReadOnlyScope, true, kSetCopies, kReadOnly, "-"},
      {2, kReadOnlyScope, true, kRestoreDefaults, kReadOnly, "-"},
      {3, kReadOnlyScope, true, kSessionRequest, kReadOnly, "-"},
      // Applying keeps the settings as defaults of the session's context: the user's own for
      // printing preferences, the administrator's for printing defaults.
      {1, kWritable, true, kSetAndApply, S_OK, "u"},
      {2, kWritable, true, kSetAndApply, S_OK, "a"},
      {3, kWritable, true, kSetAndApply, S_OK, "-"},
      {1, kReadOnlyScope, true, kSetAndApply, kReadOnly, "-"},
      // A user without administrator rights keeps printing preferences, not the printer's defaults.
      {2, kWritable, false, kSetAndApply, E_ACCESSDENIED, "-"},
      {1, kWritable, false, kSetAndApply, S_OK, "u"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " scope " << c.scope << " admin " << c.administrator
                                    << " operation " << c.operation);
    ForgetDefaults(kStaplingPrinter);
    std::unique_ptr<ActingUser> user = c.administrator ? nullptr : std::make_unique<ActingUser>(kStandardUser);
    ITalmoDriverSettingsHelper* helper = Make();
    ASSERT_NE(nullptr, helper);
    if (c.kind) {
      ASSERT_EQ(S_OK, Open(helper, c.kind, c.scope, kStaplingPrinter));
    }
    EXPECT_EQ(c.answer, RunValueOperation(helper, c.operation));
    helper->Release();
    EXPECT_EQ(c.defaults, DefaultsStored(kStaplingPrinter));
  }
}

// The stapling helper reads the last stapling item of the finishing list and, when set, replaces
// every stapling item by one, leaving the other finishings in their order.
// The printer has no text library of its own: a session's model is built with the maker's
// English texts on the calling thread, whatever the thread held before.
TEST_F(InstalledSettingsHelperTest, ASessionOnAPrinterWithoutItsOwnTextLibraryKeepsTheMakersTexts) {
  std::vector<std::filesystem::path> languages;
  for (auto const& entry : std::filesystem::recursive_directory_iterator(m_root.Path() / "drivers"))
    if (entry.path().filename() == "Language Data" || entry.path().filename().string().rfind("tlmtxt", 0) == 0)
      languages.push_back(entry.path());
  ASSERT_FALSE(languages.empty()) << "the package installs its texts";
  for (auto const& path : languages) std::filesystem::remove_all(path);
  for (bool const boundBefore : {true, false}) {
    SCOPED_TRACE(boundBefore ? "thread bound to English before" : "thread unbound before");
    std::u16string text;
    bool instance = false;
    HRESULT read = E_FAIL;
    std::thread([&] {
      if (boundBefore) TextResourceLoader::InitializeEnglishFromCurrentModulePath();
      ITalmoDriverSettingsHelper* helper = Make();
      if (helper == nullptr) return;
      if (helper->CreatePrintingPreferencesSessionObject(kWritable, kStaplingPrinter) == S_OK) {
        LONG copies = 0;
        BOOL specified = FALSE;
        read = helper->GetIntValue(u"copies", &copies, &specified);
        instance = TextResourceLoader::GetInstance() != nullptr;
        CXString const loaded = TextResourceLoader::LoadStringW(35003);
        text.assign(static_cast<LPCWSTR>(loaded), loaded.GetLength());
      }
      helper->Release();
    }).join();
    EXPECT_EQ(read, S_OK);
    EXPECT_TRUE(instance);
    EXPECT_EQ(text, u"Printer Driver");
  }
}

TEST_F(InstalledSettingsHelperTest, TheStaplingHelperRewritesOnlyTheStaplingItems) {
  ITalmoDriverSettingsHelper* helper = Make();
  ASSERT_EQ(S_OK, helper->CreatePrintingPreferencesSessionObject(kWritable, kStaplingPrinter));
  EXPECT_EQ("no-staple", Text(helper, u"stapling.helper")) << "a job without stapling";
  struct Step {
    char16_t const* name;
    char16_t const* text;
    HRESULT answer;
    char const* stapling;  // the helper's answer afterwards
    char const* items;     // the finishing list afterwards, its keywords
  } const steps[] = {
      {u"finishings/0", u"93", S_OK, "no-staple", "93"},  // punching is no stapling
      {u"stapling.helper", u"one-staple-left-corner", S_OK, "one-staple-left-corner", "93 20"},
      {u"stapling.helper", u"two-staple-left", S_OK, "two-staple-left", "93 28"},
      {u"finishings/2", u"20", S_OK, "one-staple-left-corner", "93 28 20"},  // the last staple wins
      // A staple the printer lacks, or no staple of the table at all, leaves the list as it was.
      {u"stapling.helper", u"four-staple-top", kUnsupportedValue, "one-staple-left-corner", "93 28 20"},
      {u"stapling.helper", u"staple-with-glue", kUnsupportedValue, "one-staple-left-corner", "93 28 20"},
      {u"stapling.helper", u"no-staple", S_OK, "no-staple", "93"},
  };
  for (Step const& step : steps) {
    SCOPED_TRACE(Narrow(step.name) + "=" + Narrow(step.text));
    EXPECT_EQ(step.answer, helper->SetStringOrKeywordValue(step.name, step.text));
    EXPECT_EQ(step.stapling, Text(helper, u"stapling.helper"));
    std::string items;
    for (char16_t const* item : {u"finishings/0", u"finishings/1", u"finishings/2", u"finishings/3"}) {
      LPCWSTR text = nullptr;
      BOOL specified = FALSE;
      if (helper->GetStringOrKeywordValue(item, &text, &specified) == S_OK && specified)
        items += (items.empty() ? "" : " ") + Narrow(text);
    }
    EXPECT_EQ(step.items, items);
  }
  helper->Release();

  // A printer without a finishing list, or without any colour feature, has neither helper.
  helper = Make();
  ASSERT_EQ(S_OK, helper->CreatePrintingPreferencesSessionObject(kWritable, kPlainPrinter));
  EXPECT_EQ(Failed(kUnsupportedFeature), Text(helper, u"stapling.helper"));
  EXPECT_EQ(kUnsupportedFeature, helper->SetStringOrKeywordValue(u"stapling.helper", u"no-staple"));
  EXPECT_EQ(Failed(kUnsupportedFeature), Text(helper, u"output-color.helper"));
  EXPECT_EQ(kUnsupportedFeature, helper->SetStringOrKeywordValue(u"output-color.helper", u"force-mono-output"));
  helper->Release();
}

// The colour-output helper over the colour effects: automatic or mono by value, a custom colour
// refused and nothing changed.
TEST_F(InstalledSettingsHelperTest, TheColourHelperSetsTheColourEffects) {
  ITalmoDriverSettingsHelper* helper = Make();
  ASSERT_EQ(S_OK, helper->CreatePrintingDefaultsSessionObject(kWritable, kStaplingPrinter));
  struct Step {
    char16_t const* text;
    HRESULT answer;
    char const* colour;   // the helper's answer afterwards
    char const* effects;  // color-effects-type afterwards
  } const steps[] = {
      {u"force-mono-output", S_OK, "force-mono-output", "monochrome-grayscale"},
      {u"custom-color-output", kCustomColourOutput, "force-mono-output", "monochrome-grayscale"},
      {u"rainbow", kUnsupportedValue, "force-mono-output", "monochrome-grayscale"},
      {u"automatic-color-output", S_OK, "automatic-color-output", "color"},
  };
  for (Step const& step : steps) {
    SCOPED_TRACE(Narrow(step.text));
    EXPECT_EQ(step.answer, helper->SetStringOrKeywordValue(u"output-color.helper", step.text));
    EXPECT_EQ(step.colour, Text(helper, u"output-color.helper"));
    EXPECT_EQ(step.effects, Text(helper, u"color-effects-type"));
  }
  helper->Release();
  helper = Make();
  ASSERT_EQ(S_OK, helper->CreatePrintingDefaultsSessionObject(kReadOnlyScope, kStaplingPrinter));
  EXPECT_EQ(kReadOnly, helper->SetStringOrKeywordValue(u"output-color.helper", u"force-mono-output"));
  EXPECT_EQ(kReadOnly, helper->SetStringOrKeywordValue(u"stapling.helper", u"no-staple"));
  helper->Release();
}

// Restoring the defaults gives back the driver's defaults of every kind of session; what is
// applied afterwards is the defaults.
TEST_F(InstalledSettingsHelperTest, RestoreDefaultsGivesBackTheDefaults) {
  for (int kind : {1, 2, 3}) {
    SCOPED_TRACE(kind);
    ITalmoDriverSettingsHelper* helper = Make();
    ASSERT_EQ(S_OK, Open(helper, kind, kWritable, kStaplingPrinter));
    LONG const before = Copies(helper);
    ASSERT_EQ(S_OK, helper->SetIntValue(u"copies", 7));
    if (kind != 3) {
      ASSERT_EQ(S_OK, helper->SetStringOrKeywordValue(u"stapling.helper", u"two-staple-left"));
    }
    EXPECT_EQ(7, Copies(helper));
    EXPECT_EQ(S_OK, helper->RestoreDefaults());
    EXPECT_EQ(before, Copies(helper));
    if (kind != 3) {
      EXPECT_EQ("no-staple", Text(helper, u"stapling.helper"));
    }
    EXPECT_EQ(S_OK, helper->Apply(nullptr, nullptr, nullptr));
    helper->Release();
  }
  EXPECT_EQ(1, StoredCopies(kStaplingPrinter, 9));
  EXPECT_EQ(1, StoredCopies(kStaplingPrinter, 8));
}

// A user without administrator rights who applies printing defaults hears so, and neither the
// printer's DEVMODE nor the administrator's defaults change.
TEST_F(InstalledSettingsHelperTest, PrintingDefaultsAppliedByAUserStoreNothing) {
  int const copies = StoredCopies(kStaplingPrinter, 8);
  ForgetDefaults(kStaplingPrinter);
  {
    ActingUser nobody(kStandardUser);
    ITalmoDriverSettingsHelper* helper = Make();
    ASSERT_EQ(S_OK, helper->CreatePrintingDefaultsSessionObject(kWritable, kStaplingPrinter));
    ASSERT_EQ(S_OK, helper->SetIntValue(u"copies", copies + 4));
    EXPECT_EQ(E_ACCESSDENIED, helper->Apply(nullptr, nullptr, nullptr));
    helper->Release();
  }
  EXPECT_EQ(copies, StoredCopies(kStaplingPrinter, 8));
  EXPECT_EQ("-", DefaultsStored(kStaplingPrinter));
}

// A second session of the same object works on its own printer's data model: its values, its
// features and its stored DEVMODE, whatever the first session changed.
TEST_F(InstalledSettingsHelperTest, ASecondSessionReadsAndAppliesItsOwnPrintersModel) {
  ITalmoDriverSettingsHelper* helper = Make();
  ASSERT_EQ(S_OK, helper->CreatePrintingPreferencesSessionObject(kWritable, kStaplingPrinter));
  ASSERT_EQ(S_OK, helper->SetIntValue(u"copies", 5));
  ASSERT_EQ(S_OK, helper->SetStringOrKeywordValue(u"sides", u"two-sided-long-edge"));
  ASSERT_EQ(S_OK, helper->SetStringOrKeywordValue(u"stapling.helper", u"two-staple-left"));
  ASSERT_EQ(S_OK, helper->CreatePrintingPreferencesSessionObject(kWritable, kPlainPrinter));
  EXPECT_EQ(1, Copies(helper)) << "the second printer's own copies";
  EXPECT_EQ("one-sided", Text(helper, u"sides"));
  EXPECT_EQ(Failed(kUnsupportedFeature), Text(helper, u"stapling.helper")) << "the second printer staples nothing";
  ASSERT_EQ(S_OK, helper->SetStringOrKeywordValue(u"sides", u"two-sided-short-edge"));
  EXPECT_EQ(S_OK, helper->Apply(nullptr, nullptr, nullptr));
  helper->Release();
  DEVMODEW const stored = StoredDevmode(kPlainPrinter, 9);
  EXPECT_EQ(DMDUP_HORIZONTAL, stored.dmDuplex) << "the second session's own change, on its own printer";
  EXPECT_EQ(0, StoredDevmode(kStaplingPrinter, 9).dmSize) << "the first session was never applied";
}

}  // namespace
