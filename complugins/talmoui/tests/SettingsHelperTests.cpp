// The settings interface for applications as a program of the maker calls it: opening sessions
// with the scope codes (and the machine's setting of them), the answers of each session kind and
// access to each operation, applying a session to the printer's stored DEVMODE, and a second
// session that starts from its own printer.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "SpoolerFixture.h"
#include "TalmoPrintDriverApiHandler.h"
#include "XDevmode.h"
#include "tlmwin/registry.h"

namespace {

using namespace spoolertest;
using namespace SettingsHelperResult;

constexpr CLSID kClsidOemUi = {0xABCE80D7, 0x9F46, 0x11D1, {0x88, 0x2A, 0x00, 0xC0, 0x4F, 0xB9, 0x61, 0xEC}};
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

/// The copies of the printer's stored DEVMODE of `level` (8 the printer's, 9 the user's); -1 when none.
int StoredCopies(char16_t const* printer, DWORD level) {
  Handle handle(printer);
  DWORD needed = 0;
  ::GetPrinterW(handle.get(), level, nullptr, 0, &needed);
  if (needed == 0) return -1;
  std::vector<BYTE> info(needed);
  if (!::GetPrinterW(handle.get(), level, info.data(), needed, &needed)) return -1;
  DEVMODEW const* dm = reinterpret_cast<PRINTER_INFO_8W const*>(info.data())->pDevMode;
  return dm ? dm->dmCopies : -1;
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
    void* module = dlopen((std::string(TLM_BINARY_DIR) + "/bin/tlmplug.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    auto get = reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, LPVOID*)>(dlsym(module, "DllGetClassObject"));
    ASSERT_EQ(get(kClsidOemUi, IID_IClassFactory, &factory_), S_OK);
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
