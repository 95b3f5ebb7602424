// The LAN-fax feature's fax preferences and directory settings over a real data model of a fax
// device: preferences stored per user and read back into a new model, the directory values the
// device interface left in the registry copied into the settings (the stored preferences also
// read with tlmhost reg query and sqlite3), the recipient limit, and the dialogs' OK and
// watermark-remove buttons.
#include <gtest/gtest.h>

#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "../../../datamodel/datamodeldll/manager/tests/ManagerFixture.h"
#include "../../../host/tests/TlmhostRun.h"
#include "../../../utilities/utilitiesdll/tests/OutsideTool.h"
#include "BooleanFeatureRef.h"
#include "EventId.h"
#include "EventNotification.h"
#include "EventWithFeatureNotification.h"
#include "FeatureId.h"
#include "FeatureIdWithContext.h"
#include "FeatureServices.h"
#include "ICapabilitiesIntegrator.h"
#include "IntegerFeatureRef.h"
#include "LanFaxVerticalFeature.h"
#include "OptionFeatureRef.h"
#include "Printer.h"
#include "StringFeatureRef.h"
#include "TalmoUtilities.h"
#include "TempRoot.h"
#include "TestPrinter.h"
#include "TextResourceLoader.h"
#include "User.h"
#include "ValueId.h"
#include "WatermarkStore.h"
#include "tlmwin/files.h"
#include "tlmwin/paths.h"
#include "tlmwin/registry.h"
#include "tlmwin/ui.h"
#include "tlmwin/unicode.h"

namespace {

using namespace DataModelIds;

FeatureId F(LONG feature) { return FeatureId(static_cast<tagFeatureEnum>(feature)); }
ValueId V(LONG value) { return ValueId(static_cast<tagValueEnum>(value)); }

constexpr LONG kJobType = 36, kFax = 7894, kFaxOut = 332, kConnection = 421;
constexpr LONG kConnected = 8201, kConnectedWithData = 8202, kDisconnected = 8203;

/// The UTF-16 little-endian bytes of an ASCII text in hex, as sqlite3's hex() shows stored names.
std::string Utf16Hex(std::string const& text) {
  static char const digits[] = "0123456789ABCDEF";
  std::string hex;
  for (unsigned char c : text) hex += {digits[c >> 4], digits[c & 15], '0', '0'};
  return hex;
}

FeatureIdWithContext At(std::initializer_list<LONG> features) {
  FeatureIdWithContext path;
  for (LONG f : features) path.PushSetting(F(f));
  return path;
}

/// A fax device's data model for a printer of the test's root, the LAN-fax feature in it.
struct PreferenceModel {
  explicit PreferenceModel(HANDLE printer, LONG connection = kConnected) : device("device", trace) {
    device.integrate = [connection](SourceDataIntegratorInterfaces& integrator) {
      ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
      caps.AddSupportedFeature(FeatureIdWithContext(), F(kJobType), true);
      caps.AddSupportedFeature(FeatureIdWithContext(), F(kFaxOut), true);
      caps.AddSupportedFeature(FeatureIdWithContext(), F(kConnection), true);
      caps.SetSupportedValues(FeatureIdWithContext(F(kJobType)), {V(7890), V(kFax)}, false);
      caps.SetSupportedValues(FeatureIdWithContext(F(kConnection)), {V(kConnected), V(kConnectedWithData), V(kDisconnected)},
                              false);
      (void)connection;
    };
    feature.Initialize(printer, &fixture.product, false);
    std::vector<DataSource*> sources{&feature, &device};
    fixture.manager->PopulateFromSourceData(sources, false);
    Services().GetOptionFeature(At({kConnection})).SetValue(V(connection), true, false);
  }
  FeatureServices& Services() { return fixture.manager->GetFeatureServices(); }
  bool Boolean(FeatureIdWithContext const& path) {
    bool flag = false;
    EXPECT_TRUE(Services().GetBooleanFeature(path).GetValue(flag, FeatureRef::UFAE_IGNORE_UNSUPPORTED));
    return flag;
  }
  CXString Text(FeatureIdWithContext const& path) {
    CXString text;
    Services().GetStringFeature(path).GetValue(text, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
    return text;
  }
  int Integer(FeatureIdWithContext const& path) {
    int value = -1;
    Services().GetIntegerFeature(path).GetValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
    return value;
  }
  LONG Option(FeatureIdWithContext const& path) {
    ValueId value;
    Services().GetOptionFeature(path).GetValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
    return value.GetValueEnum();
  }

  std::vector<std::string> trace;
  ManagerFixture fixture;
  TracingDataSource device;
  LanFaxVerticalFeature feature;
};

class LanFaxPreferences : public ::testing::Test {
 protected:
  void SetUp() override {
    TextResourceLoader::InitializeEnglishFromCurrentModulePath();
    printer_ = std::make_unique<tlm::testing::TestPrinter>(u"Fax Desk", u"Fax Driver");
    Printer reader(printer_->Get());
    reader.GetPrinterPort(printer_->Get(), port_);
  }
  /// The directory values as the device interface leaves them for the printer and its port.
  CXString DirectoryKey() const {
    return TalmoUtilities::CombinePrinterNameAndPortIntoRegistryKey(CXString(u"Fax Desk"), port_, nullptr);
  }
  CXString PreferencesKey(PreferenceModel& model) const { return model.feature.GetFaxPreferencesKey(); }

  tlm::testing::TempRoot root_;
  std::unique_ptr<tlm::testing::TestPrinter> printer_;
  CXString port_;
  User user_{CXString(u"PrinterDriver")};
};

// A fresh user gets the table's defaults; every change is stored under the printer's key and a
// new model of the same printer reads it back.
TEST_F(LanFaxPreferences, StoredPerUserAndReadBack) {
  struct Case {
    char const* what;
    FeatureIdWithContext path;
    WCHAR const* value;
    bool freshDefault;
  } const booleans[] = {
      {"duplicate prompt", At({351}), u"AddDupRecPrompt", true},
      {"remove prompt", At({352}), u"RemoveRecPrompt", true},
      {"persist recipients", At({353}), u"PersistRecipients", false},
      {"persist notes", At({354}), u"PersistCoversheetNotes", false},
      {"first time", At({kFaxOut, 333}), u"FirstTime", true},
  };
  {
    PreferenceModel fresh(printer_->Get());
    ASSERT_TRUE(fresh.feature.IsFaxSupported());
    EXPECT_FALSE(fresh.feature.GetFaxPreferencesKey().IsEmpty());
    for (Case const& c : booleans) EXPECT_EQ(fresh.Boolean(c.path), c.freshDefault) << c.what;
    EXPECT_TRUE(fresh.Text(At({2302})).IsEmpty());
    EXPECT_EQ(fresh.Option(At({2304})), 20240) << "the default phonebook stays the defaults' choice";

    for (Case const& c : booleans) fresh.Services().GetBooleanFeature(c.path).SetValue(!c.freshDefault);
    fresh.Services().GetStringFeature(At({2302})).SetValue(CXString(u"\\\\server\\books\\team.tpb"));
    fresh.Services().GetOptionFeature(At({2304})).SetValue(V(20241), true, false);
    for (Case const& c : booleans)
      EXPECT_EQ(user_.GetUserDataBooleanFromRegistry(PreferencesKey(fresh), CXString(c.value), c.freshDefault, true),
                !c.freshDefault)
          << c.what;
    EXPECT_EQ(user_.GetUserDataStringFromRegistry(PreferencesKey(fresh), u"DefaultPhonebookOptions", CXString(), true),
              CXString(u"tlmd-priv-ui-default-phonebook-shared"));

    // The same seen from outside: the registry tool, and sqlite3 over the user's hive.
    std::string const key = "HKCU\\Software\\Talmo\\PrinterDriver\\V5.0\\" +
                            tlm::platform::Utf16ToUtf8(std::u16string_view(PreferencesKey(fresh), PreferencesKey(fresh).GetLength()));
    tlm::testing::TlmhostRun const query = tlm::testing::RunTlmhost(root_.Path(), {"reg", "query", key});
    ASSERT_EQ(query.exitCode, 0) << query.err;
    // Booleans are one byte; the phonebook is kept as typed, the default phonebook by its keyword.
    struct Stored {
      char const* name;
      char const* type;
      std::string data;  // as the registry tool shows it; sqlite3's hex of the value below
      std::string hex;
    } const stored[] = {
        {"AddDupRecPrompt", "REG_BINARY", "00", "00"},
        {"RemoveRecPrompt", "REG_BINARY", "00", "00"},
        {"PersistRecipients", "REG_BINARY", "01", "01"},
        {"PersistCoversheetNotes", "REG_BINARY", "01", "01"},
        {"FirstTime", "REG_BINARY", "00", "00"},
        {"SharedPhonebook", "REG_SZ", "\\\\server\\books\\team.tpb", Utf16Hex("\\\\server\\books\\team.tpb")},
        {"DefaultPhonebookOptions", "REG_SZ", "tlmd-priv-ui-default-phonebook-shared",
         Utf16Hex("tlmd-priv-ui-default-phonebook-shared")},
    };
    std::filesystem::path const hive = root_.Path() / "hives" / ("S-1-22-1-" + std::to_string(::geteuid())) / "ntuser.db";
    for (Stored const& v : stored) {
      SCOPED_TRACE(v.name);
      EXPECT_NE(query.out.find(std::string("\n    ") + v.name + "    " + v.type + "    " + v.data + "\n"),
                std::string::npos)
          << query.out;
      std::optional<std::string> const row = tlm::testing::RunTool(
          {"sqlite3", "-readonly", hive.string(),
           "SELECT hex(data) FROM key_values WHERE name = X'" + Utf16Hex(v.name) + "'"});
      ASSERT_TRUE(row) << "sqlite3 could not read the user's hive";
      // A text is kept with its terminator.
      EXPECT_EQ(*row, v.hex + (std::string(v.type) == "REG_SZ" ? "0000" : "") + "\n");
    }
  }
  PreferenceModel again(printer_->Get());
  for (Case const& c : booleans) EXPECT_EQ(again.Boolean(c.path), !c.freshDefault) << c.what;
  EXPECT_EQ(again.Text(At({2302})), CXString(u"\\\\server\\books\\team.tpb"));
  EXPECT_EQ(again.Option(At({2304})), 20241);
}

// A stored default-phonebook keyword that names no value of the feature (or another feature's
// value) leaves the feature as the defaults made it.
TEST_F(LanFaxPreferences, AStoredKeywordOfNoValueLeavesTheDefaultPhonebook) {
  CXString key;
  {
    PreferenceModel probe(printer_->Get());
    key = PreferencesKey(probe);
  }
  for (WCHAR const* keyword : {u"no-such-phonebook", u"fax", u"tlmd-priv-ui-phonebook-shared"}) {
    ASSERT_TRUE(user_.StoreUserDataStringInRegistry(key, u"DefaultPhonebookOptions", false, CXString(keyword), true));
    PreferenceModel model(printer_->Get());
    EXPECT_EQ(model.Option(At({2304})), 20240) << tlm::platform::Utf16ToUtf8(keyword);
  }
}

// The 17 directory fields come from the device's values as stored, texts of any length never
// expanded, missing ones empty; ports out of range leave the port as it was.
TEST_F(LanFaxPreferences, TheDirectorySettingsAreCopiedFromTheDevicesValues) {
  std::u16string const longText(5000, u'x');
  struct Text {
    WCHAR const* value;
    LONG feature;
    std::u16string stored;
  } const texts[] = {{u"XLDAPDirRoot", 394, u"dc=example,dc=test"},
                     {u"XLDAPAttribLoginName", 395, u"sAMAccountName"},
                     {u"XLDAPAttribName", 396, longText},
                     {u"XLDAPAttribEmail", 397, u"mail"},
                     {u"XLDAPAttribPhone", 398, u"telephoneNumber"},
                     {u"XLDAPAttribAddress", 399, u"%SystemRoot%\\street"},
                     {u"XLDAPAttribOffice", 400, u"physicalDeliveryOfficeName"},
                     {u"XLDAPAttribCity", 401, u"l"},
                     {u"XLDAPAttribState", 402, u"st"},
                     {u"XLDAPAttribZip", 403, u"postalCode"},
                     {u"XLDAPAttribCountry", 404, u"c"}};
  for (Text const& t : texts)
    ASSERT_TRUE(user_.StoreUserDataStringInRegistry(DirectoryKey(), CXString(t.value), false,
                                                    CXString(t.stored.c_str()), true));
  user_.StoreUserDataStringInRegistry(DirectoryKey(), u"XLDAPPriHostName", false, CXString(u"ldap.example.test"), true);
  user_.StoreUserDataLongInRegistry(DirectoryKey(), u"XLDAPPriPort", false, 3268, true);
  user_.StoreUserDataStringInRegistry(DirectoryKey(), u"XLDAPBackIP", false, CXString(u"192.0.2.7"), true);
  user_.StoreUserDataLongInRegistry(DirectoryKey(), u"XLDAPBackPort", false, 70000, true);
  user_.StoreUserDataLongInRegistry(DirectoryKey(), u"XLDAPServerType", false, 4, true);

  PreferenceModel model(printer_->Get());
  for (Text const& t : texts) EXPECT_EQ(model.Text(At({386, t.feature})), CXString(t.stored.c_str())) << t.feature;
  EXPECT_TRUE(model.Text(At({386, 405})).IsEmpty()) << "the fax-number field was never stored";
  EXPECT_EQ(model.Text(At({386, 388})), CXString(u"ldap.example.test:3268"));
  EXPECT_EQ(model.Integer(At({386, 389})), 3268);
  EXPECT_EQ(model.Text(At({386, 390})).Left(9), CXString(u"192.0.2.7")) << "the address, without a host name";
  EXPECT_NE(model.Integer(At({386, 391})), 70000) << "a port out of range is not copied";
  EXPECT_EQ(model.Option(At({386, 392})), 8250) << "the device's kind 4 is an exchange server";
  EXPECT_EQ(model.Option(At({2298})), 20245);

  // The enable and disable events set the status and copy the values again.
  user_.StoreUserDataStringInRegistry(DirectoryKey(), u"XLDAPAttribFax", false, CXString(u"facsimileTelephoneNumber"), true);
  model.Services().ProcessEvent(EventNotification(EventId(EVENT_ENABLE_LANFAX_LDAP_COLLECTION)));
  EXPECT_EQ(model.Option(At({2298})), 20246);
  EXPECT_EQ(model.Text(At({386, 405})), CXString(u"facsimileTelephoneNumber"));
  model.Services().ProcessEvent(EventNotification(EventId(EVENT_DISABLE_LANFAX_LDAP_COLLECTION)));
  EXPECT_EQ(model.Option(At({2298})), 20245);
}

// The recipient limit: 50 for the Olvarin family whatever the memory; else 1000 for a connected
// device with fax memory 33 or more, 200 otherwise.
TEST_F(LanFaxPreferences, TheRecipientLimit) {
  struct Case {
    char const* what;
    int family;
    long memory;
    LONG connection;
    int limit;
  } const cases[] = {
      {"Olvarin, large memory", 8433, 64, kConnected, 50},
      {"Olvarin, small memory", 8433, 0, kDisconnected, 50},
      {"Cavrel, connected, 33", 8431, 33, kConnected, 1000},
      {"Cavrel, connected with data, 33", 8431, 33, kConnectedWithData, 1000},
      {"Cavrel, connected, 32", 8431, 32, kConnected, 200},
      {"Sorvik, disconnected, 64", 8434, 64, kDisconnected, 200},
      {"Pendra, connected, negative memory", 8430, -5, kConnected, 200},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    user_.StoreUserDataLongInRegistry(DirectoryKey(), u"XLANFaxMem", false, c.memory, true);
    PreferenceModel model(printer_->Get(), c.connection);
    model.feature.SetControllerFamily(c.family);
    model.Services().ProcessEvent(EventNotification(EventId(EVENT_DISABLE_LANFAX_LDAP_COLLECTION)));
    EXPECT_EQ(model.Integer(At({kFaxOut, 350})), c.limit);
  }
}

// A port the device never stored (0, as the phonebook answers then) is no port: the dialog keeps
// the default 389 that the directory is then reached at, as it does for one out of range.
TEST_F(LanFaxPreferences, AnUnsetDirectoryPortKeepsTheDefault) {
  struct Case {
    char const* what;
    long primary, backup;  // stored; -1: not stored
    int shownPrimary, shownBackup;
  } const cases[] = {
      {"none stored", -1, -1, 389, 389},
      {"0 stored", 0, 0, 389, 389},
      {"in range", 636, 3269, 636, 3269},
      {"out of range", 65536, -5, 389, 389},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\Talmo");
    if (c.primary != -1) user_.StoreUserDataLongInRegistry(DirectoryKey(), u"XLDAPPriPort", false, c.primary, true);
    if (c.backup != -1) user_.StoreUserDataLongInRegistry(DirectoryKey(), u"XLDAPBackPort", false, c.backup, true);
    PreferenceModel model(printer_->Get());
    EXPECT_EQ(model.Integer(At({386, 389})), c.shownPrimary);
    EXPECT_EQ(model.Integer(At({386, 391})), c.shownBackup);
  }
}

// A server type the device never stored is one the phonebook does not know: the dialog keeps
// `other`. A stored 0 is the device's own kind for an Active Directory server.
TEST_F(LanFaxPreferences, AnUnsetDirectoryServerTypeKeepsOther) {
  struct Case {
    char const* what;
    long stored;  // -1: not stored
    LONG shown;
  } const cases[] = {
      {"none stored", -1, 8255},      {"0 stored: active directory", 0, 8252}, {"1 stored: netscape", 1, 8253},
      {"4 stored: exchange", 4, 8250}, {"5 stored: other", 5, 8255},           {"unknown kind", 9, 8255},
      {"negative kind", -7, 8255},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\Talmo");
    if (c.stored != -1) user_.StoreUserDataLongInRegistry(DirectoryKey(), u"XLDAPServerType", false, c.stored, true);
    PreferenceModel model(printer_->Get());
    EXPECT_EQ(model.Option(At({386, 392})), c.shown);
  }
}

// A feature not yet given its printer has no preferences of its own to read: every preference
// is the fresh user's default, the first-time flag among them.
TEST_F(LanFaxPreferences, WithoutAPrinterThePreferencesAreTheFreshDefaults) {
  PreferenceModel model(nullptr);
  ASSERT_TRUE(model.feature.IsFaxSupported());
  ASSERT_TRUE(model.feature.GetFaxPreferencesKey().IsEmpty());
  struct Case {
    char const* what;
    FeatureIdWithContext path;
    bool expected;
  } const cases[] = {
      {"duplicate prompt", At({351}), true},  {"remove prompt", At({352}), true},
      {"persist recipients", At({353}), false}, {"persist notes", At({354}), false},
      {"first time", At({kFaxOut, 333}), true},
  };
  for (Case const& c : cases) EXPECT_EQ(model.Boolean(c.path), c.expected) << c.what;
  EXPECT_TRUE(model.Text(At({2302})).IsEmpty());
  EXPECT_EQ(model.Option(At({2304})), 20240);
}

// OK writes the fax data file only while the job type is fax; Cancel writes nothing.
TEST_F(LanFaxPreferences, OkWritesTheDataFileOfAFaxJob) {
  struct Case {
    char const* what;
    LONG jobType;
    EventEnum event;
    bool written;
  } const cases[] = {
      {"fax, OK", kFax, EVENT_DRIVER_UI_MAIN_OK, true},
      {"fax, OK of the dialog run alone", kFax, EVENT_DRIVER_UI_RUN_AS_DIALOG_OK, true},
      {"fax, Cancel", kFax, EVENT_DRIVER_UI_MAIN_CANCEL, false},
      {"normal print, OK", 7890, EVENT_DRIVER_UI_MAIN_OK, false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    PreferenceModel model(printer_->Get());
    std::filesystem::path const file = tlm::platform::MapPath(
        std::u16string_view(model.feature.GetFaxDataFilePath(), model.feature.GetFaxDataFilePath().GetLength()));
    std::filesystem::create_directories(file.parent_path());
    std::filesystem::remove(file);
    model.Services().GetOptionFeature(At({kJobType})).SetValue(V(c.jobType), true, false);
    model.Services().ProcessEvent(EventNotification(EventId(c.event)));
    EXPECT_EQ(std::filesystem::exists(file), c.written);
  }
}

// The remove button of the cover-sheet watermark asks first: Yes deletes the selected watermark
// from the fax watermark file and selects no watermark; No, or no watermark selected, deletes
// nothing.
TEST_F(LanFaxPreferences, RemoveDeletesTheSelectedWatermarkAfterYes) {
  struct Case {
    char const* what;
    int selected;  // position; 0 selects the no-watermark value
    int answer;
    bool deleted;
  } const cases[] = {
      {"Yes", 2, IDYES, true},
      {"No", 2, IDNO, false},
      {"Yes with no watermark selected", 0, IDYES, false},
  };
  FeatureIdWithContext const watermark = At({kFaxOut, 363, 365});
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    LanFaxVerticalFeature probe;
    CXString const ini = probe.GetFaxWatermarkIniPath();
    std::filesystem::path const file = tlm::platform::MapPath(std::u16string_view(ini, ini.GetLength()));
    std::filesystem::create_directories(file.parent_path());
    std::filesystem::remove(file);
    ASSERT_EQ(Add3PreExistingWm(ini), 3);

    PreferenceModel model(printer_->Get());
    LONG const chosen = model.feature.GetOrCreateWatermarkValue(c.selected, CXString(u"chosen"));
    model.Services().GetOptionFeature(watermark).SetValue(V(chosen), true, false);
    tlm::platform::ScopedRecordingMessageBoxHost host;
    host->Script({c.answer});
    model.Services().ProcessEvent(EventWithFeatureNotification(EventId(EVENT_DRIVER_UI_REMOVE), watermark, nullptr));
    // Another feature's remove event is not the watermark's.
    model.Services().ProcessEvent(EventWithFeatureNotification(EventId(EVENT_DRIVER_UI_REMOVE), At({2302}), nullptr));

    auto const calls = host->Calls();
    ASSERT_EQ(calls.size(), 1u) << "one question, no failure";
    EXPECT_EQ(calls[0].type, static_cast<UINT>(MB_ICONWARNING | MB_YESNO));
    EXPECT_FALSE(calls[0].text.empty());
    EXPECT_FALSE(calls[0].caption.empty());
    EXPECT_EQ(model.feature.CoversheetWatermarkExists(2), !c.deleted);
    EXPECT_TRUE(model.feature.CoversheetWatermarkExists(1)) << "the others stay";
    EXPECT_TRUE(model.feature.CoversheetWatermarkExists(3));
    if (c.deleted) EXPECT_EQ(model.Option(watermark), model.feature.GetNoWatermarkValue());
    else EXPECT_EQ(model.Option(watermark), chosen);
  }
}

}  // namespace
