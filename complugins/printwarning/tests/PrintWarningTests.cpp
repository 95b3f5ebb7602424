// The reader warning: which jobs it warns about, and on the scripted dialog what each answer does
// to the job and to the user's switch.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "PrintWarningVerticalFeature.h"
#include "RegistryKey.h"
#include "TempRoot.h"
#include "TestPrinter.h"
#include "User.h"
#include "VirtualizedPDevJobDataMgr.h"
#include "XDevmode.h"
#include "tlmwin/registry.h"
#include "tlmwin/ui.h"

namespace {

/// The feature with the calling program's version and the printer's colour capability given.
class Warning : public PrintWarningVerticalFeature {
 public:
  std::u16string version = u"9.3.0.148";
  std::u16string colour = u"Color";

 protected:
  CXString CallingProgramVersion() override { return CXString(version.c_str()); }
  CXString ProductColour() override { return CXString(colour.c_str()); }
};

/// Plays the user on the dialog's thread: the buttons clicked in order, then OK or cancel.
/// The warning's controls: the three ways on (2007 "Fix", 2005, 2004) and the check box 2006.
enum : int { kFixOption = 2007, kSecondOption = 2005, kThirdOption = 2004, kDoNotShow = 2006 };
struct Player {
  std::vector<int> clicks;
  bool ok = true;
};

CXString SwitchPath() { return ::User::GetUserBasePathFromRegistry(false) + u"AdobeReaderWarning"; }

long StoredSwitch() {
  RegistryKey user(HKEY_CURRENT_USER, false);
  std::unique_ptr<RegistryKey> key = RegistryKey::OpenRegistryKey(user, SwitchPath(), KEY_READ);
  return key ? key->GetLongValue(u"SettingsPreference", -1) : -1;
}

struct PrintWarning : ::testing::Test {
  PrintWarning() {
    dc = CreateDCW(nullptr, u"Warning Printer", nullptr, nullptr);
    EXPECT_NE(dc, nullptr);
    devmode.SetStringPropertyValue(XDevmode::kPropertyDataSourceText, CXString(u"acrord32.exe"));
    SetItem11(0);
    warning.Initialize(printer.Get(), nullptr);
  }
  ~PrintWarning() override {
    tlm::platform::SetDialogHook(nullptr);
    if (dc) DeleteDC(dc);
  }
  void SetItem11(DWORD value) { VirtualizedPDevJobDataMgr(dc, printer.Get()).SetJobDataInt(11, value); }
  /// Answers every dialog as `user` does; counts the dialogs shown.
  void Script(Player const& user) {
    tlm::platform::SetDialogHook([this, user](HWND dialog) {
      ++shown;
      for (int id : user.clicks) SendDlgItemMessageW(dialog, id, BM_CLICK, 0, 0);
      SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(user.ok ? IDOK : IDCANCEL, 0), 0);
    });
  }

  tlm::testing::TempRoot root;
  tlm::testing::TestPrinter printer{u"Warning Printer", u"Warning Driver"};
  HDC dc = nullptr;
  XDevmode devmode;
  Warning warning;
  int shown = 0;
};

// Each case changes one thing of a job the warning is for; the dialog, when shown, is cancelled.
TEST_F(PrintWarning, OnlyAColourJobFromReaderNineWithoutItsSettingIsWarnedAbout) {
  struct Case {
    char const* what;
    std::function<void(PrintWarning&)> change;
    bool warned;
  } const cases[] = {
      {"reader 9.3.0.148, colour, no setting", [](PrintWarning&) {}, true},
      {"reader 10.1.0", [](PrintWarning& t) { t.warning.version = u"10.1.0"; }, false},
      {"reader 9.1: two parts only", [](PrintWarning& t) { t.warning.version = u"9.1"; }, false},
      {"a monochrome printer", [](PrintWarning& t) { t.warning.colour = u"Monochrome"; }, false},
      {"another program", [](PrintWarning& t) {
         t.devmode.SetStringPropertyValue(XDevmode::kPropertyDataSourceText, CXString(u"AcroRd32.exe"));
       }, false},
      {"the reader's setting in place", [](PrintWarning&) {
         HKEY key = nullptr;
         RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Adobe\\Acrobat Reader\\9.3\\Originals", 0, nullptr, 0,
                         KEY_ALL_ACCESS, nullptr, &key, nullptr);
         RegSetValueExW(key, u"sPrinterSpace", 0, REG_SZ, reinterpret_cast<BYTE const*>(u"x"), 4);
         RegCloseKey(key);
       }, false},
      {"the setting's key without its value", [](PrintWarning&) {
         HKEY key = nullptr;
         RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Adobe\\Acrobat Reader\\9.3\\Originals", 0, nullptr, 0,
                         KEY_ALL_ACCESS, nullptr, &key, nullptr);
         RegCloseKey(key);
       }, true},
      {"the warning switched off", [](PrintWarning&) {
         RegistryKey user(HKEY_CURRENT_USER, false);
         RegistryKey::CreateRegistryKey(user, SwitchPath(), KEY_ALL_ACCESS, false).SetLongValue(u"SettingsPreference", 1);
       }, false},
      {"item 11 set: the job-start work is skipped", [](PrintWarning& t) { t.SetItem11(1); }, false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    PrintWarning* fresh = this;
    RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\Adobe");
    RegDeleteTreeW(HKEY_CURRENT_USER, SwitchPath());
    warning.version = u"9.3.0.148";
    warning.colour = u"Color";
    devmode.SetStringPropertyValue(XDevmode::kPropertyDataSourceText, CXString(u"acrord32.exe"));
    SetItem11(0);
    c.change(*fresh);
    Script({{}, false});
    shown = 0;
    bool const goesOn = warning.CheckAdobeReaderPrintSettings(dc, 1, devmode);
    EXPECT_EQ(shown, c.warned ? 1 : 0);
    EXPECT_EQ(goesOn, !c.warned) << "a cancelled warning cancels the job";
  }
  EXPECT_EQ(warning.GetReaderVersionText(), CXString(u"9.3"));
}

// On the dialog: the first option cancels the job, another prints it; a ticked box switches the
// warning off either way; cancelled with the box ticked stores nothing and cancels.
TEST_F(PrintWarning, TheAnswerDecidesTheJobAndTheSwitch) {
  struct Case {
    char const* what;
    Player user;
    bool goesOn;
    long stored;
  } const cases[] = {
      {"the first option", {{}, true}, false, -1},
      {"another option", {{kSecondOption}, true}, true, -1},
      {"the third option, box ticked", {{kThirdOption, kDoNotShow}, true}, true, 1},
      {"the first option, box ticked", {{kSecondOption, kFixOption, kDoNotShow}, true}, false, 1},
      {"cancelled with the box ticked", {{kSecondOption, kDoNotShow}, false}, false, -1},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    RegDeleteTreeW(HKEY_CURRENT_USER, SwitchPath());
    Script(c.user);
    shown = 0;
    EXPECT_EQ(warning.CheckAdobeReaderPrintSettings(dc, 1, devmode), c.goesOn);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(StoredSwitch(), c.stored);
  }
}

}  // namespace
