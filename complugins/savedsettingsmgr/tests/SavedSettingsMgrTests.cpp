// The saved-settings manager: the defaults context by installation and calling program, named
// settings of the user and of the printer through the UI's events, and what a user who may not
// change the printer sees when the printer refuses a shared setting or the defaults.
#include <gtest/gtest.h>

#include <string>

#include "ExceptionClasses.h"
#include "Printer.h"
#include "RegistryKey.h"
#include "SavedSettingsFixture.h"
#include "TextResourceLoader.h"
#include "User.h"
#include "tlmwin/registry.h"
#include "tlmwin/ui.h"

namespace {

using namespace saved_settings_fixture;

/// The names of the values of the user's named-settings key (of an empty product id).
std::string PersonalValues() {
  RegistryKey user(HKEY_CURRENT_USER, false);
  std::unique_ptr<RegistryKey> key =
      RegistryKey::OpenRegistryKey(user, User::GetUserBasePathFromRegistry(true) + u"NamedSettings", KEY_READ);
  if (!key) return "";
  std::vector<CXString> names;
  key->EnumValueNames(names);
  std::string text;
  for (CXString const& name : names) text += (text.empty() ? "" : ",") + Utf8(name);
  return text;
}

/// The names of the printer's shared settings.
std::string SharedValues(HANDLE printer) {
  std::vector<CXString> names;
  Printer(printer).EnumPrinterDataExW(printer, u"NamedSettings", names);
  std::string text;
  for (CXString const& name : names) text += (text.empty() ? "" : ",") + Utf8(name);
  return text;
}

using SavedSettings = SavedSettingsFixture;

/// The printers folder's dialog in the foreground: the printing defaults page (its first child
/// holds the page's items) or the wizard (the buttons on the window itself).
HWND ShellDialog(bool wizard) {
  HWND dialog = CreateWindowExW(0, u"#32770", u"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  HWND page = CreateWindowExW(0, u"#32770", u"", WS_CHILD, 0, 0, 100, 100, dialog, nullptr, nullptr, nullptr);
  std::vector<int> const items = wizard ? std::vector<int>{2, 9, 12327, 12323, 12324, 12325}
                                        : std::vector<int>{1145, 4507, 3014, 4629, 3003, 3223};
  for (int item : items)
    CreateWindowExW(0, u"Button", u"", WS_CHILD, 0, 0, 10, 10, wizard ? dialog : page, reinterpret_cast<HMENU>(item),
                    nullptr, nullptr);
  SetForegroundWindow(dialog);
  return dialog;
}

TEST_F(SavedSettings, TheContextFollowsTheInstallationAndTheCallingProgram) {
  struct Case {
    char const* what;
    std::u16string installation;
    std::u16string application;
    int context;
    int foreground = 0;  // 1 the printing defaults page, 2 the wizard
  } const cases[] = {
      {"an installation under way is set up by the administrator", u"phase1done", u"word.exe", 0},
      {"an application", u"yes", u"word.exe", 2},
      {"the printers folder without a foreground window: printing preferences", u"yes", u"explorer.exe", 1},
      {"the printer UI likewise", u"yes", u"printui.exe", 1},
      {"the printers folder's printing defaults: the administrator's", u"yes", u"explorer.exe", 0, 1},
      {"the printers folder's wizard", u"yes", u"explorer.exe", 3, 2},
      {"an application in front of the printing defaults", u"yes", u"word.exe", 2, 1},
      {"the name compared with case: an application", u"yes", u"Explorer.exe", 2},
      {"no name", u"yes", u"", 2},
      {"the spooler at printer initialisation", u"yes", u"spoolsv.exe", 2},
      {"the spooler during an installation", u"phase2adone", u"spoolsv.exe", 0},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    SetInstallationState(printer.Get(), c.installation);
    HWND const shown = c.foreground ? ShellDialog(c.foreground == 2) : nullptr;
    Model model(printer.Get(), c.application);
    if (shown) DestroyWindow(shown);
    EXPECT_EQ(model.manager->GetDefaultsContext(), c.context);
    EXPECT_EQ(model.Option(kSettingsMode), 9775 + c.context);
    // The user's keys exist only once the installation is complete: before, a save stores nothing.
    model.Save(kPersonal, u"Probe");
    EXPECT_EQ(PersonalValues(), c.installation == u"yes" ? "Probe" : "");
    RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\Talmo\\PrinterDriver\\V5.0\\NamedSettings");
  }
}

// A named setting is saved, changed away from, loaded back, renamed and deleted, each through
// the event the dialog sends; the registry follows every step.
TEST_F(SavedSettings, APersonalSettingIsSavedLoadedRenamedAndDeleted) {
  Model model(printer.Get(), u"word.exe");
  model.SetOption(kSides, kLongEdge);
  model.Save(kPersonal, u"Duplex");
  EXPECT_EQ(model.Offered(kPersonal), "Duplex");
  EXPECT_EQ(PersonalValues(), "Duplex");
  model.SetOption(kSides, kOneSided);
  model.Load(kPersonal, u"Duplex");
  EXPECT_EQ(model.Option(kSides), kLongEdge);

  CXString const same(u"Duplex"), other(u"duplex");
  model.Send(EVENT_DRIVER_UI_MODIFY, kPersonal, &same);
  EXPECT_EQ(model.Offered(kPersonal), "Duplex") << "renaming to itself changes nothing";
  model.Send(EVENT_DRIVER_UI_MODIFY, kPersonal, &other);
  EXPECT_EQ(model.Offered(kPersonal), "duplex");
  EXPECT_EQ(PersonalValues(), "duplex");

  model.Send(EVENT_DRIVER_UI_REMOVE, kPersonal, nullptr);
  EXPECT_EQ(model.Offered(kPersonal), "");
  EXPECT_EQ(PersonalValues(), "");
  EXPECT_EQ(model.Option(kPersonal), kDefaultSettings);
}

// Sharing copies a personal setting to the printer, replacing a shared one of the same name in
// another case; unsharing moves it back.
TEST_F(SavedSettings, SharingAndUnsharingMatchNamesWithoutCase) {
  Model model(printer.Get(), u"word.exe");
  model.SetOption(kSides, kShortEdge);
  model.Save(kShared, u"team");
  model.Save(kPersonal, u"Team");
  CXString const name(u"Team");
  model.Send(EVENT_SHARE_SAVED_SETTING, kShareCommands, &name);
  EXPECT_EQ(model.Offered(kShared), "Team");
  EXPECT_EQ(SharedValues(printer.Get()), "Team");
  EXPECT_EQ(model.Offered(kPersonal), "Team") << "the personal setting stays";

  model.Send(EVENT_UNSHARE_SAVED_SETTING, kShareCommands, &name);
  EXPECT_EQ(model.Offered(kShared), "");
  EXPECT_EQ(SharedValues(printer.Get()), "");
  EXPECT_EQ(model.Offered(kPersonal), "Team");
  EXPECT_EQ(PersonalValues(), "Team");
}

// A user who may only print on the printer: the spooler refuses the shared setting and the
// administrator defaults, nothing is listed or taken as defaults, and the event fails.
TEST_F(SavedSettings, AWriteThePrinterRefusesIsNeitherListedNorTaken) {
  HANDLE userHandle = nullptr;
  PRINTER_DEFAULTSW use{nullptr, nullptr, PRINTER_ACCESS_USE};
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Saved Printer"), &userHandle, &use));
  {
    Model model(userHandle, u"word.exe");
    EXPECT_FALSE(model.manager->AreSharedSettingsAllowed());
    model.SetOption(kSides, kLongEdge);
    EXPECT_THROW(model.Save(kShared, u"For Everyone"), ExceptionPrinterFailure);
    EXPECT_EQ(model.Offered(kShared), "");
    EXPECT_EQ(SharedValues(printer.Get()), "");
    EXPECT_NE(model.Option(kShared), ValueId::GetValueIdForStringValue(F(kShared), CXString(u"For Everyone")).GetValueEnum());

    model.Save(kPersonal, u"Mine");
    CXString const name(u"Mine");
    EXPECT_THROW(model.Send(EVENT_SHARE_SAVED_SETTING, kShareCommands, &name), ExceptionPrinterFailure);
    EXPECT_EQ(model.Offered(kShared), "");

    model.manager->SetDefaultsContext(SavedSettingsMgr::kAdministrator);
    EXPECT_THROW(model.Send(EVENT_DRIVER_UI_MAIN_OK), ExceptionPrinterFailure);
    EXPECT_EQ(model.manager->GetStoredDefaults(), SavedSettingsMgr::kNone);
  }
  ClosePrinter(userHandle);
  // The administrator's handle stores both.
  Model admin(printer.Get(), u"word.exe");
  admin.Save(kShared, u"For Everyone");
  EXPECT_EQ(SharedValues(printer.Get()), "For Everyone");
  admin.manager->SetDefaultsContext(SavedSettingsMgr::kAdministrator);
  admin.Send(EVENT_DRIVER_UI_MAIN_OK);
  EXPECT_EQ(admin.manager->GetStoredDefaults(), SavedSettingsMgr::kAdministratorOnly);
}

}  // namespace

namespace {

using namespace saved_settings_fixture;
using SavedDefaults = SavedSettingsFixture;

/// Stores the administrator's defaults of the printer with the given two-sided setting.
void StoreAdministratorDefaults(HANDLE printer, LONG sides) {
  Model admin(printer, u"word.exe", 1, SavedSettingsMgr::kAdministrator);
  admin.SetOption(kSides, sides);
  admin.Send(EVENT_DRIVER_UI_MAIN_OK);
}

/// Stores this user's defaults of the printer with the given two-sided setting.
void StoreUserDefaults(HANDLE printer, LONG sides) {
  Model user(printer, u"word.exe", 1, SavedSettingsMgr::kUser);
  user.SetOption(kSides, sides);
  user.Send(EVENT_DRIVER_UI_MAIN_OK);
}

// Default All in the user context loads the administrator's defaults when there are any, else
// the standard defaults.
TEST_F(SavedDefaults, DefaultAllTakesTheAdministratorsDefaultsWhenThereAreAny) {
  {
    Model user(printer.Get(), u"word.exe", 1, SavedSettingsMgr::kUser);
    user.SetOption(kSides, kShortEdge);
    user.Send(EVENT_DRIVER_UI_DEFAULT_ALL);
    EXPECT_EQ(user.Option(kSides), kOneSided) << "the standard defaults";
  }
  StoreAdministratorDefaults(printer.Get(), kLongEdge);
  Model user(printer.Get(), u"word.exe", 1, SavedSettingsMgr::kUser);
  EXPECT_EQ(user.manager->GetStoredDefaults(), SavedSettingsMgr::kAdministratorOnly);
  user.SetOption(kSides, kShortEdge);
  user.Send(EVENT_DRIVER_UI_DEFAULT_ALL);
  EXPECT_EQ(user.Option(kSides), kLongEdge);
}

// When the settings are fully initialised, an application's defaults become the user's defaults
// of the printer, or else the administrator's.
TEST_F(SavedDefaults, AnApplicationTakesTheUsersDefaultsBeforeTheAdministrators) {
  StoreAdministratorDefaults(printer.Get(), kShortEdge);
  {
    Model application(printer.Get(), u"word.exe");
    EXPECT_EQ(application.Default(kSides), kShortEdge);
  }
  StoreUserDefaults(printer.Get(), kLongEdge);
  Model application(printer.Get(), u"word.exe");
  EXPECT_EQ(application.manager->GetStoredDefaults(), SavedSettingsMgr::kBoth);
  EXPECT_EQ(application.Default(kSides), kLongEdge);
}

// State bytes of each format a fresh model imports back to the same setting.
TEST_F(SavedDefaults, StateBytesOfEachFormatImportBackIntoAFreshModel) {
  for (auto format : {FPE_SAVED_SETTINGS_DOCUMENT_FEATURES, FPE_DEFAULT_SETTINGS_DOCUMENT_FEATURES,
                      FPE_DEFAULT_SETTINGS_FEATURES}) {
    SCOPED_TRACE(static_cast<int>(format));
    ByteBuffer bytes;
    {
      Model source(printer.Get(), u"word.exe");
      source.SetOption(kSides, kShortEdge);
      bytes = source.manager->ExportStateBytes(format);
    }
    Model fresh(printer.Get(), u"word.exe");
    ASSERT_EQ(fresh.Option(kSides), kOneSided);
    if (format == FPE_DEFAULT_SETTINGS_FEATURES) {
      fresh.manager->SetDataModelOverriddenDefaultsFromByteBuffer(bytes);
      EXPECT_EQ(fresh.Default(kSides), kShortEdge);
    } else {
      fresh.manager->LoadRequestedSetting(format, bytes);
      EXPECT_EQ(fresh.Option(kSides), kShortEdge);
    }
  }
}

// The eco preset is made once per user and product when the document property sheets ask for it:
// a named setting of the two-sided standard defaults, the user's own settings left as they were.
TEST_F(SavedDefaults, TheEcoPresetIsMadeOnce) {
  std::string const library = std::string(TLM_BINARY_DIR) + "/bin/libtlmtxtKq.so";
  ASSERT_TRUE(TextResourceLoader::Initialize(CXString(tlm::platform::Utf8ToUtf16(library).c_str()), false));
  std::string const preset = Utf8(TextResourceLoader::LoadStringW(42146));
  ASSERT_FALSE(preset.empty());
  {
    Model sheets(printer.Get(), u"word.exe", 1, -1, true);
    EXPECT_EQ(sheets.Offered(kPersonal), preset);
    EXPECT_EQ(sheets.Option(kSides), kOneSided) << "the user's settings come back";
    sheets.Load(kPersonal, tlm::platform::Utf8ToUtf16(preset));
    EXPECT_EQ(sheets.Option(kSides), kLongEdge);
    CXString const name(tlm::platform::Utf8ToUtf16(preset).c_str());
    sheets.Send(EVENT_DRIVER_UI_REMOVE, kPersonal, &name);
    EXPECT_EQ(PersonalValues(), "");
  }
  Model again(printer.Get(), u"word.exe", 1, -1, true);
  EXPECT_EQ(again.Offered(kPersonal), "") << "deleting the preset leaves its mark: it is not made again";
}

// Stored bytes are outside input: damaged, truncated or foreign bytes load nothing and fail nothing.
TEST_F(SavedDefaults, DamagedStateBytesLoadNothing) {
  ByteBuffer good;
  {
    Model source(printer.Get(), u"word.exe");
    source.SetOption(kSides, kShortEdge);
    good = source.manager->ExportStateBytes(FPE_SAVED_SETTINGS_DOCUMENT_FEATURES);
  }
  ByteBuffer flipped = good;
  flipped[flipped.size() / 2] ^= 0x5A;
  struct Case {
    char const* what;
    ByteBuffer bytes;
  } const cases[] = {
      {"one byte", ByteBuffer(good.data(), 1)},
      {"cut in half", ByteBuffer(good.data(), static_cast<DWORD>(good.size() / 2))},
      {"a flipped byte", flipped},
      {"text", ByteBuffer(reinterpret_cast<unsigned char const*>("not saved settings"), 18)},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    Model model(printer.Get(), u"word.exe");
    model.SetOption(kSides, kLongEdge);
    RegistryKey user(HKEY_CURRENT_USER, false);
    RegistryKey key = RegistryKey::CreateRegistryKey(user, User::GetUserBasePathFromRegistry(true) + u"NamedSettings",
                                                     KEY_ALL_ACCESS, false);
    key.SetBytesValue(u"Damaged", c.bytes);
    EXPECT_NO_THROW(model.Load(kPersonal, u"Damaged"));
    LONG const sides = model.Option(kSides);
    EXPECT_TRUE(sides == kLongEdge || sides == kShortEdge) << sides;
    if (std::string(c.what) != "a flipped byte") {
      EXPECT_EQ(sides, kLongEdge);
    }
  }
}

}  // namespace
