// The current settings the device interface writes: the device's web-page links by device state,
// address, branding and VONT service, the failed-attempts event, the connection state, the print
// rate from the product data, the separator flag from the printer and the colour-change flag.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DeviceInterfaceTestAccess.h"
#include "DeviceModel.h"
#include "EventNotification.h"
#include "IntegerFeatureRef.h"
#include "OptionFeatureRef.h"
#include "StringFeatureRef.h"
#include "TextResourceLoader.h"
#include "tlmwin/paths.h"

namespace {

using namespace devicemodel;

// The order in which the tests collect the links. The expected vectors follow it position by
// position, so a link added here needs a new entry at the same place in each case. 830 is absent
// because it is the branding, an option and not a text.
constexpr LONG kLinks[] = {828, 829, 831, 832, 833, 835};

/// Counts event 21050 and keeps the event number it carries.
class FailedAttemptsObserver : public IObserver {
 public:
  void ProcessNotification(INotification const& notification, unsigned int) override {
    auto const* event = dynamic_cast<EventNotification const*>(&notification);
    // Notifications of another type, or with another event number, are passed over and leave both
    // fields as they were.
    if (!event || event->GetEventId().GetEventEnum() != EVENT_BIDI_ATTEMPTS_FAILED) return;
    ++count;
    // The parameter may be null, and then the event still counts while data keeps its earlier
    // value. The number is copied at once, so a test can read it after the notification has ended.
    if (event->GetParam()) data = *static_cast<EventEnum const*>(event->GetParam());
  }
  int count = 0;
  LONG data = 0;
};

// The cases fill this by position, so the order of the members is part of each case. The Libera
// flag comes last and has a default, which lets most cases leave it out.
struct Device {
  std::u16string port;
  // Forced onto the interface after its construction, not found by detection.
  DeviceInterface::DeviceState state;
  std::string mapping;  // empty: no product data
  LONG branding;        // 0: the device has no branding feature
  // The value of 421 before the current settings are written, one of 8200 to 8203.
  LONG connection;
  // Empty for a printer without a separator page.
  std::u16string separatorFile;
  bool libera = false;  // the driver of the Libera distribution
};

/// A model whose device source declares the links, branding, connection, print rate and flags
/// with their defaults, then the device interface for `device`.
struct CurrentSettingsModel : ManagerFixture {
  // The whole run happens in the constructor: prepare the printer, load the product data, build
  // the interface, force its state, fill the manager. A test then only reads results through the
  // helpers below. The printer is made first because the product data and the interface both take
  // its handle.
  explicit CurrentSettingsModel(Device const& device) : printer(Mapping(device.mapping), u"pclxl") {
    TextResourceLoader::InitializeEnglishFromCurrentModulePath();
    // The separator file and the Libera value are stored with the printer before the interface is
    // built and the model filled, so both are in place whenever they are read.
    SetSeparatorFile(device.separatorFile);
    if (device.libera) {
      std::u16string const yes = u"Yes";
      // The size is in bytes: "Yes" and its terminator are 4 characters of 2 bytes, hence 8.
      // EXPECT is used because GoogleTest's fatal assertions cannot stand in a constructor, so
      // after a failure the construction goes on.
      EXPECT_EQ(SetPrinterDataExW(printer.Handle(), u"PrinterDriverData", u"xLibera", REG_SZ,
                                  reinterpret_cast<BYTE*>(const_cast<char16_t*>(yes.c_str())), 8),
                0u);
    }
    // With an empty mapping the pointer stays null, and that null is what the interface receives
    // as "no product data".
    if (!device.mapping.empty()) {
      product = std::make_unique<ProductData>(printer.Handle(), u"Fixture Model", ProductData::MODEL_TYPE_MODEL_NAME,
                                              CXString());
      EXPECT_TRUE(product->IsValidated());
    }
    TracingDataSource source("device", trace);
    // Runs while the manager is being filled, still inside this constructor, so the captured
    // references to locals and to the device argument are valid.
    source.integrate = [&](SourceDataIntegratorInterfaces& integrator) {
      ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
      ListOfFeaturesRef defaults = integrator.GetDefaultSettings();
      FeatureIdWithContext const job;
      // An empty context means the job level. Support is declared first, then the permitted
      // values, then the defaults.
      for (LONG feature : {828, 829, 831, 832, 833, 835, 421, 249, 250, 251, 490, 776})
        caps.AddSupportedFeature(job, F(feature), true);
      // A device without a branding has no 830.
      if (device.branding) {
        // The same test on the branding guards the default further down, so a device without 830
        // is not given a value for it either.
        caps.AddSupportedFeature(job, F(830), true);
        caps.SetSupportedValues(FeatureIdWithContext(F(830)), {V(9830), V(9831)}, false);
      }
      // Lists the four connection states the tests use, so that both the value set beforehand and
      // the one expected afterwards are permitted.
      caps.SetSupportedValues(FeatureIdWithContext(F(421)), {V(8200), V(8201), V(8202), V(8203)}, false);
      caps.SetSupportedValues(FeatureIdWithContext(F(251)), {V(7700)}, false);
      // The texts end in "lang=", which makes an added language visible: "...lang=" becomes
      // "...lang=en-us". 828, 832 and 835 get no text here, so an empty result for them shows that
      // no link was written.
      defaults.GetStringFeature(F(829)).SetValue(CXString(u"http://support.example/s?lang="));
      defaults.GetStringFeature(F(831)).SetValue(CXString(u"http://register.example/r?lang="));
      defaults.GetStringFeature(F(833)).SetValue(CXString(u"http://docs.example/d?lang="));
      if (device.branding) defaults.GetOptionFeature(F(830)).SetValue(V(device.branding), true, false);
    };
    // The connection state the model had before: integration defaults it to 8200, a later source may change it.
    TracingDataSource later("later", trace);
    later.integrate = [&](SourceDataIntegratorInterfaces& integrator) {
      integrator.GetDefaultSettings().GetOptionFeature(F(421)).SetValue(V(device.connection), true, false);
    };
    // The observer is registered by the first source in the list, ahead of the interface that
    // raises the event. The event number and 26022 must be the same pair that the destructor gives
    // back.
    source.update = [&](FeatureServices& services) {
      services.RegisterObserver(failed, EventId(EVENT_BIDI_ATTEMPTS_FAILED), 26022);
    };
    // Without bidi the constructor makes no network contact, although most cases give an address.
    // The state it would settle on by itself is "not determined", which is why the next step sets
    // the wanted one.
    interface = std::make_unique<DeviceInterface>(u"Printer", device.port.c_str(), printer.Handle(),
                                                  DeviceInterface::BIDI_NONE, 0, product.get(), nullptr, u"", u"");
    // Must come before the manager is filled, because the links, the failed-attempts event and the
    // connection state are all derived from the device state in that step.
    DeviceInterfaceTestAccess::SetDeviceState(*interface, device.state);
    // The order matters. The first source declares the features the others write to, and the last
    // one overrides the connection default that the interface sets during integration.
    std::vector<DataSource*> sources{&source, interface.get(), &later};
    manager->PopulateFromSourceData(sources, true);
  }
  // Takes the observer back while it still exists. The members are destroyed after this body and
  // the manager belongs to the base, which goes last, so without this line the manager would for a
  // while hold a destroyed observer.
  ~CurrentSettingsModel() { manager->UnregisterObserver(failed, EventId(EVENT_BIDI_ATTEMPTS_FAILED), 26022); }

  // The printer needs a mapping file even when the case wants no product data, so an empty mapping
  // becomes a plain one for another model. It is static because it runs in the initialiser list,
  // before the members exist.
  static std::string Mapping(std::string const& mapping) {
    return mapping.empty() ? "Model: Other\nCONTROLLERFAMILY: Y\n" : mapping;
  }
  void SetSeparatorFile(std::u16string file) {
    DWORD needed = 0;
    // The first call has no buffer and only reports the size needed; the second fills a buffer of
    // that size.
    GetPrinterW(printer.Handle(), 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(GetPrinterW(printer.Handle(), 2, buffer.data(), needed, &needed));
    auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
    // The structure's strings lie in the same buffer, so the buffer has to last until SetPrinterW
    // returns. The file name is taken by value because this field wants a writable pointer, and
    // the parameter lives just as long.
    info->pSepFile = file.data();
    ASSERT_TRUE(SetPrinterW(printer.Handle(), 2, buffer.data(), 0));
  }
  std::string Text(LONG feature) {
    CXString text;
    // Unsupported features are tolerated on purpose: the Libera cases read the text of 831 after
    // its support has been withdrawn. A feature without a text reads as empty.
    manager->GetFeatures().GetStringFeature(F(feature)).GetValue(text, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
    return tlm::platform::Utf16ToUtf8(std::u16string(static_cast<LPCWSTR>(text)));
  }
  LONG Option(LONG feature) { return manager->GetFeatures().GetOptionFeature(F(feature)).GetValue().GetValueEnum(); }
  int Integer(LONG feature) {
    // Starts at 0, so a print rate that was not written reads as 0, which the case without product
    // data relies on.
    int value = 0;
    manager->GetFeatures().GetIntegerFeature(F(feature)).GetValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
    return value;
  }
  bool Supported(LONG feature) { return manager->IsFeatureSupported(FeatureIdWithContext(F(feature)), true); }
  bool Flag(LONG feature) {
    // A flag without a value reads as false, so a true result must have come from the model.
    bool value = false;
    manager->GetFeatures().GetBooleanFeature(F(feature)).GetValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
    return value;
  }

  std::vector<std::string> trace;
  FixturePrinter printer;
  std::unique_ptr<ProductData> product;
  FailedAttemptsObserver failed;
  // Declared last and so destroyed first, before the product data and the printer whose handle it
  // was given. Keep it below them.
  std::unique_ptr<DeviceInterface> interface;
};

constexpr auto kIdentified = DeviceInterface::DEVICE_STATE_IDENTIFIED;
constexpr auto kNotDetermined = DeviceInterface::DEVICE_STATE_NOT_DETERMINED;
constexpr auto kNotIdentified = DeviceInterface::DEVICE_STATE_NOT_IDENTIFIED;

}  // namespace

// The state decides more than the product data does: the host name case has none and still gets
// its device pages. Of the links, 831 and 833 stay with the product data and gain the language in
// all cases, while 832 and 835 exist only for an identified device without the VONT service. The
// event is expected once whenever the device is not identified, even without a port.
TEST(DeviceCurrentSettings, TheLinksComeFromTheDeviceAddressOrKeepTheProductDataWithTheLanguage) {
  tlm::testing::TempRoot root;
  std::string const model = "Model: Fixture Model\nCONTROLLERFAMILY: Y\n";
  std::string const vont = model + "VONT_SUPPORT: 1.0\n";
  std::string const support = "http://support.example/s?lang=", reg = "http://register.example/r?lang=",
                    docs = "http://docs.example/d?lang=";
  struct Case {
    char const* device;
    Device input;
    std::vector<std::string> links;  // 828, 829, 831, 832, 833, 835
    int failedEvents;
  };
  Case const cases[] = {
      {"identified, Pendra Smart branding",
       {u"192.168.1.5", kIdentified, model, 9830, 8200, u""},
       {"http://192.168.1.5", "http://192.168.1.5/talmo_upr_tech_post", reg + "en-us",
        "http://192.168.1.5/ordersuppliesfromuser", docs + "en-us", "http://192.168.1.5/sharedsavedjobs.html"},
       0},
      {"identified IPv6, eServices branding",
       {u"fe80::12:5", kIdentified, model, 9831, 8200, u""},
       {"http://[fe80::12:5]", "http://[fe80::12:5]/support/ma", reg + "en-us",
        "http://[fe80::12:5]/ordersuppliesfromuser", docs + "en-us", "http://[fe80::12:5]/sharedsavedjobs.html"},
       0},
      {"identified host name, no branding: no support link",
       {u"printer.example", kIdentified, "", 0, 8200, u""},
       {"http://printer.example", "", reg + "en-us", "http://printer.example/ordersuppliesfromuser", docs + "en-us",
        "http://printer.example/sharedsavedjobs.html"},
       0},
      {"identified through the VONT service: the product data's links with the language",
       {u"10.0.0.7", kIdentified, vont, 9830, 8200, u""},
       {"http://10.0.0.7", support + "en-us", reg + "en-us", "", docs + "en-us", ""},
       0},
      {"not identified: the product data's links with the language, and the failed attempts said",
       {u"10.0.0.7", kNotIdentified, model, 9830, 8200, u""},
       {"", support + "en-us", reg + "en-us", "", docs + "en-us", ""},
       1},
      {"no port",
       {u"", kNotDetermined, "", 0, 8200, u""},
       {"", support + "en-us", reg + "en-us", "", docs + "en-us", ""},
       1},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.device);
    // A new model for each case, so the event count starts at 0 again.
    CurrentSettingsModel settings(c.input);
    std::vector<std::string> links;
    for (LONG link : kLinks) links.push_back(settings.Text(link));
    EXPECT_EQ(links, c.links);
    EXPECT_EQ(settings.failed.count, c.failedEvents);
    if (c.failedEvents) {
      // Compared only when an event is expected, since data otherwise keeps its initial 0.
      EXPECT_EQ(settings.failed.data, EVENT_UPDATE_DATA_MODEL_WITH_STATUS);
    }
  }
}

TEST(DeviceCurrentSettings, TheConnectionStateFollowsTheDeviceState) {
  tlm::testing::TempRoot root;
  struct Case {
    DeviceInterface::DeviceState state;
    LONG before, after;
  };
  // The result depends on the earlier value as well as on the state. An identified device turns
  // 8200 and 8203 into 8201 but leaves 8202 alone. An unidentified one turns 8202 into 8203 but
  // leaves 8201, and an undetermined one leaves 8200 as it is.
  Case const cases[] = {
      {kIdentified, 8200, 8201},    {kIdentified, 8203, 8201},    {kIdentified, 8202, 8202},
      {kNotIdentified, 8202, 8203}, {kNotIdentified, 8201, 8201}, {kNotDetermined, 8200, 8200},
  };
  for (Case const& c : cases) {
    // No product data and no branding here, so the state and the earlier value are all that
    // varies.
    CurrentSettingsModel settings({u"10.0.0.7", c.state, "", 0, c.before, u""});
    EXPECT_EQ(settings.Option(421), c.after) << c.state << " " << c.before;
  }
}

// The print rate comes from the product data's rated speed (left alone without product data), the
// separator flag from the printer's separator file, the colour-change flag from the product data
// (allowed without it).
TEST(DeviceCurrentSettings, PrintRateSeparatorAndColourChange) {
  tlm::testing::TempRoot root;
  std::string const model = "Model: Fixture Model\nCONTROLLERFAMILY: Y\nRATEDSPEED: 45\n";
  {
    // The rated speed of 45 reaches both 249 and 250, and 251 takes its only permitted value,
    // 7700. The inner scope ends this model before the next one is built.
    CurrentSettingsModel settings({u"", kNotDetermined, model, 0, 8200, u"C:\\Windows\\System32\\pcl.sep"});
    EXPECT_EQ(settings.Integer(249), 45);
    EXPECT_EQ(settings.Integer(250), 45);
    EXPECT_EQ(settings.Option(251), 7700);
    EXPECT_TRUE(settings.Flag(490));
    EXPECT_TRUE(settings.Flag(776));
  }
  // Two changes at once, each seen in its own flag: the empty separator file turns 490 off, and
  // the added "No" turns 776 off.
  CurrentSettingsModel settings({u"", kNotDetermined, model + "ALLOWCOLORCHANGEONDOC: No\n", 0, 8200, u""});
  EXPECT_FALSE(settings.Flag(490));
  EXPECT_FALSE(settings.Flag(776));
  // Without product data the rate stays unwritten, while the colour change is still allowed.
  CurrentSettingsModel none({u"", kNotDetermined, "", 0, 8200, u""});
  EXPECT_EQ(none.Integer(249), 0);
  EXPECT_TRUE(none.Flag(776));
}

// An installable option's value moves to its member of collection 926 with its specified state:
// the optional memory to 928, and on model QKAM the standard finisher's main tray becomes the main
// tray; elsewhere the value is copied as it is.
TEST(DeviceCurrentSettings, AnInstallableOptionMovesIntoTheInstalledOptionsCollection) {
  tlm::testing::TempRoot root;
  struct Case {
    char const* product;
    LONG feature, value, member, expected;
  };
  // The conversion needs both the model and the value: 7814 becomes 8894 on QKAM, stays 7814 on
  // QKAV and without product data, and an 8894 on QKAM is left alone. 268 shows the change of
  // member instead, its value 7877 arriving unchanged in 928.
  Case const cases[] = {
      {"QKAM", 263, 7814, 263, 8894},
      {"QKAV", 263, 7814, 263, 7814},
      {"QKAM", 263, 8894, 263, 8894},
      {"QKAM", 268, 7877, 928, 7877},
      {"", 263, 7814, 263, 7814},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(std::string(c.product) + " " + std::to_string(c.feature));
    std::string mapping = std::string("Model: Fixture Model\nFAMPATH: ") + c.product + "\nCONTROLLERFAMILY: Y\n";
    // The product data is built even for the case with an empty product, but the interface is then
    // given null in its place.
    FixturePrinter printer(mapping, u"pclxl");
    ProductData product(printer.Handle(), u"Fixture Model", ProductData::MODEL_TYPE_MODEL_NAME, CXString());
    ManagerFixture model;
    std::vector<std::string> trace;
    TracingDataSource source("device", trace);
    source.integrate = [&](SourceDataIntegratorInterfaces& integrator) {
      ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
      FeatureIdWithContext const job, collection(F(926));
      caps.AddSupportedFeature(job, F(c.feature), true);
      caps.AddSupportedFeature(job, F(926), true);
      caps.AddSupportedFeature(collection, F(c.member), true);
      // A path of two steps, 926 and then the member. For 263 the feature and the member have the
      // same number, and only this context tells the job-level value from the one in the
      // collection.
      FeatureIdWithContext member(F(926));
      member.PushFeature(F(c.member));
      // Both places permit the old and the expected value, so neither a plain copy nor a
      // conversion is ruled out by the list of values, and the method under test alone decides
      // between them.
      for (FeatureIdWithContext const& path : {FeatureIdWithContext(F(c.feature)), member})
        caps.SetSupportedValues(path, {V(c.value), V(c.expected)}, false);
      // Only the job-level feature is given a value; the source sets none for the member.
      integrator.GetDefaultSettings().GetOptionFeature(F(c.feature)).SetValue(V(c.value), true, false);
    };
    DeviceInterface device(u"Printer", u"", printer.Handle(), DeviceInterface::BIDI_NONE, 0,
                           *c.product ? &product : nullptr, nullptr, u"", u"");
    // The interface is left out of the sources. Its method is called directly on the filled
    // settings, so nothing else it does can affect the result.
    std::vector<DataSource*> sources{&source};
    model.manager->PopulateFromSourceData(sources, false);
    ListOfFeaturesRef settings = model.manager->GetFeatures();
    device.ProcessInstallableOptionsUpgradeInParticularSettings(settings, static_cast<tagFeatureEnum>(c.feature));
    FeatureIdWithContext member(F(926));
    member.PushFeature(F(c.member));
    ValueId moved;
    // Asks for the strict reading, unlike the fixture's helpers, because the member is declared as
    // supported and must be found.
    EXPECT_TRUE(settings.GetOptionFeature(member).GetValue(moved, FeatureRef::UFAE_ASSERT_IF_UNSUPPORTED));
    EXPECT_EQ(moved.GetValueEnum(), c.expected);
  }
}

// The Libera distribution's driver points the support, supplies and documentation links at the
// configured support site with the driver's language, once (no second language suffix), and no
// longer offers the registration link; an identified device's own pages still take the support
// and supplies links.
TEST(DeviceCurrentSettings, TheLiberaDistributionLinksToTheSupportSite) {
  tlm::testing::TempRoot root;
  std::string const model = "Model: Fixture Model\nCONTROLLERFAMILY: Y\n";
  std::string const site = "http://help.example.test/Language=en-us";
  // 831 keeps its text, without the language: it is no longer supported.
  std::string const reg = "http://register.example/r?lang=";
  struct Case {
    char const* device;
    Device input;
    char16_t const* configuredSite;  // null: the default site
    std::vector<std::string> links;   // 828, 829, 831, 832, 833, 835
  };
  // The device's own pages win where they exist: once identified, 829 and 832 point at the address
  // and only 833 keeps the support site. In the other two cases all three share one link, with
  // "/Language=en-us" added a single time.
  Case const cases[] = {
      {"not identified",
       {u"10.0.0.7", kNotIdentified, model, 9830, 8200, u"", true},
       u"http://help.example.test",
       {"", site, reg, site, site, ""}},
      {"no port, the default site",
       {u"", kNotDetermined, "", 0, 8200, u"", true},
       nullptr,
       {"", "http://support.talmo.com/Language=en-us", reg, "http://support.talmo.com/Language=en-us",
        "http://support.talmo.com/Language=en-us", ""}},
      {"identified",
       {u"192.168.1.5", kIdentified, model, 9830, 8200, u"", true},
       u"http://help.example.test",
       {"http://192.168.1.5", "http://192.168.1.5/talmo_upr_tech_post", reg, "http://192.168.1.5/ordersuppliesfromuser",
        site, "http://192.168.1.5/sharedsavedjobs.html"}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.device);
    std::u16string const key = u"Software\\Talmo\\PrinterDriver\\LiberaSupport";
    // The site has to be in the registry before the model is built, since the links are written
    // during that construction. The size counts the terminator and is in bytes, 2 for each
    // character.
    if (c.configuredSite) {
      std::u16string const value = c.configuredSite;
      ASSERT_EQ(SHSetValueW(HKEY_LOCAL_MACHINE, key.c_str(), u"SupportSite", REG_SZ, value.c_str(),
                            static_cast<DWORD>((value.size() + 1) * 2)),
                ERROR_SUCCESS);
    } else {
      // Removes the site that the case before it stored, so the default is used. The result is not
      // checked, as the key may not exist.
      RegDeleteKeyW(HKEY_LOCAL_MACHINE, key.c_str());
    }
    CurrentSettingsModel settings(c.input);
    std::vector<std::string> links;
    for (LONG link : kLinks) links.push_back(settings.Text(link));
    EXPECT_EQ(links, c.links);
    // Support is withdrawn although the text read above is still there, so the two have to be
    // checked separately.
    EXPECT_FALSE(settings.Supported(831));
  }
  // Not the Libera distribution: the registration link stays.
  CurrentSettingsModel other({u"10.0.0.7", kNotIdentified, model, 9830, 8200, u""});
  // The last case left its site in the registry, so this also shows that a configured site alone
  // does not drop the link; the printer's xLibera value is what differs.
  EXPECT_TRUE(other.Supported(831));
}

// The download objects write what they learned into the current settings: the auto-configuration
// of a printer without a port gives its mapping file's defaults on its first run.
TEST(DeviceCurrentSettings, TheDownloadObjectsWriteIntoTheCurrentSettings) {
  tlm::testing::TempRoot root;
  FixturePrinter printer("Model: Fixture Model\nFAMPATH: QKAV\nCONTROLLERFAMILY: Y\nAUTO: QKAV\\Fixture.auto\n",
                         u"pclxl");
  ProductData product(printer.Handle(), u"Fixture Model", ProductData::MODEL_TYPE_MODEL_NAME, CXString());
  ASSERT_TRUE(product.IsValidated());
  // The product data gives a Windows path, which is mapped to a place on the host before the
  // folder is made.
  std::filesystem::path const folder =
      tlm::platform::MapPath(static_cast<LPCWSTR>(product.GetPrinterModelProductDataFolder()));
  std::filesystem::create_directories(folder);
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // the interface is built. Its "default" line holds the value used when no device can be asked.
  std::ofstream(folder / "Fixture.auto") << "ACF_VALUE_EQUALS_MAP;installable-duplex-unit-actual;1.3.6.1.4.1.51234.9.1.0\n"
                                            "default;installed\n"
                                            "end\n";
  ManagerFixture model;
  std::vector<std::string> trace;
  TracingDataSource source("device", trace);
  source.integrate = [&](SourceDataIntegratorInterfaces& integrator) {
    ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
    FeatureIdWithContext const job, options(F(926));
    caps.AddSupportedFeature(job, F(926), true);
    caps.AddSupportedFeature(options, F(271), true);
    FeatureIdWithContext duplex(F(926));
    duplex.PushFeature(F(271));
    caps.SetSupportedValues(duplex, {V(7860), V(7861)}, false);
    // The default starts at 7860, the opposite of what the file leads to, so a 7861 later on can
    // only have been written after integration.
    integrator.GetDefaultSettings().GetListOfFeatures(F(926)).GetOptionFeature(F(271)).SetValue(V(7860), true, false);
  };
  // Without a port and without bidi there is no device to query, which leaves the file's default
  // as the source of the value.
  DeviceInterface device(u"Printer", u"", printer.Handle(), DeviceInterface::BIDI_NONE, 0, &product, nullptr, u"", u"");
  std::vector<DataSource*> sources{&source, &device};
  model.manager->PopulateFromSourceData(sources, true);
  // "installed" has become 7861 in the current settings while the default settings still hold
  // 7860: what is learned goes into the former and leaves the latter untouched.
  EXPECT_EQ(model.manager->GetFeatures(F(926)).GetOptionFeature(F(271)).GetValue().GetValueEnum(), 7861);
  EXPECT_EQ(model.manager->GetDefaultSettings().GetListOfFeatures(F(926)).GetOptionFeature(F(271)).GetValue().GetValueEnum(),
            7860);
}
