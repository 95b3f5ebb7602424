// The device interface's answers to changes of the real data model: the restrictions imported
// once when 625 first changes in the defaults, the status handed to the model once at the first
// change of 168, an installable option imported as outside data moving into its collection
// member, and the colour permission of 658 and the group list 659 into 660, with the group
// rights read from a directory that slapd serves on the loopback.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "../../../platform/ldap/tests/SlapdServer.h"
#include "AttributeBytes.h"
#include "AttributeBytesId.h"
#include "AttributeBytesListTranslator.h"
#include "AttributeBytesRawList.h"
#include "AttributeBytesValue.h"
#include "CbrList.h"
#include "CbrServices.h"
#include "DataCache.h"
#include "DeviceInterfaceTestAccess.h"
#include "DeviceModel.h"
#include "FeatureChangeNotification.h"
#include "HandlerIds.h"
#include "NotificationBundle.h"
#include "OptionFeatureRef.h"
#include "StringFeatureRef.h"
#include "TalmoUtilities.h"
#include "TextResourceLoader.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/security.h"

namespace {

using namespace devicemodel;
using handler_ids::Path;
using tlm::platform::HostProfile;

// The first pair are the values of 658, the second pair those of 660.
constexpr LONG kEnabled = 9466, kDisabled = 9467, kYes = 9468, kNo = 9469;

/// A model whose device source declares 658, 659 and 660, and a device interface without a port.
struct ColorPermissionModel : ManagerFixture {
  // Population runs the source's integrate function, which leaves 658 disabled and 660 at yes as
  // the defaults. The device source stands in the list before the device interface, which is
  // constructed without printer handle or product.
  ColorPermissionModel() {
    TextResourceLoader::InitializeEnglishFromCurrentModulePath();
    TracingDataSource source("device", trace);
    source.integrate = [](SourceDataIntegratorInterfaces& integrator) {
      ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
      FeatureIdWithContext const job;
      for (LONG feature : {658, 659, 660}) caps.AddSupportedFeature(job, F(feature), true);
      caps.SetSupportedValues(FeatureIdWithContext(F(658)), {V(kEnabled), V(kDisabled)}, false);
      caps.SetSupportedValues(FeatureIdWithContext(F(660)), {V(kYes), V(kNo)}, false);
      integrator.GetDefaultSettings().GetOptionFeature(F(658)).SetValue(V(kDisabled), true, false);
      integrator.GetDefaultSettings().GetOptionFeature(F(660)).SetValue(V(kYes), true, false);
    };
    device = std::make_unique<DeviceInterface>(u"Printer", u"", nullptr, DeviceInterface::BIDI_NONE, 0, nullptr,
                                               nullptr, u"", u"");
    std::vector<DataSource*> sources{&source, device.get()};
    manager->PopulateFromSourceData(sources, false);
  }
  // Reads 660 from the current settings, not from the defaults, since the test writes its changes
  // there too.
  LONG Privileged() { return manager->GetFeatures().GetOptionFeature(F(660)).GetValue().GetValueEnum(); }

  std::vector<std::string> trace;
  // As a member it is destroyed before the ManagerFixture base, so the interface goes before the
  // fixture it was populated into.
  std::unique_ptr<DeviceInterface> device;
};

/// The logged-on user's account, a member of "Colour Printing" only.
std::string Directory() {
  // UNLEN leaves out the terminating zero, while GetUserNameW takes the buffer size with it, hence
  // the one added in both places.
  WCHAR name[UNLEN + 1];
  DWORD size = UNLEN + 1;
  GetUserNameW(name, &size);
  std::string const user = tlm::platform::Utf16ToUtf8(name);
  std::string ldif;
  // Both groups exist as entries, though the user belongs to one only. That keeps two refusals
  // apart in the cases: "Accounting" is a known group without the user, "Nobody" has no entry at
  // all. The empty line at the end of each record is what separates LDIF entries.
  for (std::string group : {"Colour Printing", "Accounting"})
    ldif += "dn: cn=" + group + ",dc=example,dc=test\nobjectClass: group\ncn: " + group + "\nsAMAccountName: " + group +
            "\ndistinguishedName: cn=" + group + ",dc=example,dc=test\n\n";
  // Membership is written on the user's own entry as memberOf; the group entries carry no member
  // list. The account name is the one GetUserNameW gave, so the entry fits whoever runs the test.
  return ldif + "dn: cn=" + user + ",dc=example,dc=test\nobjectClass: user\ncn: " + user + "\nsAMAccountName: " + user +
         "\ndistinguishedName: cn=" + user + ",dc=example,dc=test\nmemberOf: cn=Colour Printing,dc=example,dc=test\n\n";
}

/// Counts the events of one kind.
class EventCounter : public IObserver {
 public:
  // Counts whatever arrives without looking at it, so the kind of event is fixed by the
  // registration alone.
  void ProcessNotification(INotification const&, unsigned int) override { ++count; }
  int count = 0;
};

// Holds exactly one restriction, for the user bob in the domain office, with the single restricted
// value "color". The test's expected numbers come from this: one instance in the list and one
// colour event per import. A second value element would change them.
constexpr char kRestrictions[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><GetPrintContextBasedRestrictionsResponse cpss-version=\"2.06\" "
    "version=\"2.0\"><context-based-restrictions syntax=\"1setOf\"><value syntax=\"collection\">"
    "<context syntax=\"collection\"><user-name syntax=\"name\">bob</user-name>"
    "<user-domain syntax=\"name\">office</user-domain><applications syntax=\"1setOf\"></applications>"
    "<applications-all-but syntax=\"1setOf\"></applications-all-but></context>"
    "<restricted syntax=\"collection\"><color-effects-type syntax=\"1setOf\" type=\"values\">"
    "<value syntax=\"keyword\">color</value></color-effects-type></restricted>"
    "<restricted-all-but syntax=\"collection\"></restricted-all-but></value></context-based-restrictions>"
    "</GetPrintContextBasedRestrictionsResponse>";

/// A status object that counts the times it is handed the data model.
class HandedOverStatus : public DeviceStatus {
 public:
  HandedOverStatus() : DeviceStatus(2) {}
  // The threads are stopped here, while the object is still a HandedOverStatus. Once this
  // destructor has finished, virtual calls resolve to DeviceStatus, and a thread still running
  // would no longer reach the overrides below.
  ~HandedOverStatus() override { ShutDownThreads(); }
  // This and the next override report failure without doing anything, so the status asks neither a
  // device nor a directory.
  bool Update() override { return false; }
  bool GetLDAPServerData() override { return false; }
  // Counts first and then passes the call on, so the model still gets the real hand-over and the
  // test watches the ordinary path.
  void UpdateDataModel(FeatureServices* services, ICapabilitiesIntegrator* integrator) override {
    ++handedOver;
    DeviceStatus::UpdateDataModel(services, integrator);
  }
  int handedOver = 0;
};

// Two sizes are enough: going back and forth between them makes each SetSize in the tests a real
// change of value.
constexpr LONG kEffectiveCol = 477, kMediaCol = 210, kSizeOption = 168, kLetter = 6430, kA4 = 6436;

/// A model over the real manager whose device source declares the effective media size (with a
/// default or without), with an identified device interface (no port) whose status object counts
/// its hand-overs.
struct MediaSizeModel : ManagerFixture {
  // The flag decides whether population itself changes 168. With a default the hand-over is
  // already spent when the constructor returns; without one it is still to come.
  explicit MediaSizeModel(bool withDefault) {
    TextResourceLoader::InitializeEnglishFromCurrentModulePath();
    TracingDataSource source("device", trace);
    source.integrate = [withDefault](SourceDataIntegratorInterfaces& integrator) {
      ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
      // The path is declared from the outside in: 477 at the job, 210 inside it, 168 inside both.
      // Together they give 477/210/168, the path that SetSize writes.
      caps.AddSupportedFeature(FeatureIdWithContext(), F(kEffectiveCol), true);
      caps.AddSupportedFeature(Path({kEffectiveCol}), F(kMediaCol), true);
      caps.AddSupportedFeature(Path({kEffectiveCol, kMediaCol}), F(kSizeOption), true);
      caps.SetSupportedValues(Path({kEffectiveCol, kMediaCol, kSizeOption}), {V(kLetter), V(kA4)}, false);
      if (withDefault)
        integrator.GetDefaultSettings().GetOptionFeature(Path({kEffectiveCol, kMediaCol, kSizeOption}))
          .SetValue(V(kLetter), true, false);
    };
    device = std::make_unique<DeviceInterface>(u"Printer", u"", nullptr, DeviceInterface::BIDI_NONE, 0, nullptr,
                                               nullptr, u"", u"");
    DeviceInterfaceTestAccess::SetDeviceState(*device, DeviceInterface::DEVICE_STATE_IDENTIFIED);
    auto counting = std::make_unique<HandedOverStatus>();
    // The raw pointer has to be read before the move below, which leaves the unique_ptr empty.
    status = counting.get();
    // The counting status must be in place before the model is populated, because the default size
    // causes the first change during population.
    DeviceInterfaceTestAccess::SetStatus(*device, std::move(counting));
    std::vector<DataSource*> sources{&source, device.get()};
    manager->PopulateFromSourceData(sources, false);
  }
  void SetSize(LONG size) {
    manager->GetOptionFeature(Path({kEffectiveCol, kMediaCol, kSizeOption})).SetValue(V(size), true, false);
  }

  std::vector<std::string> trace;
  std::unique_ptr<DeviceInterface> device;
  // Does not own the object: it points at the status that was handed to the device interface, so
  // use it only while that interface keeps it.
  HandedOverStatus* status = nullptr;
};

// Builds a notification that claims a changed value in the current settings. Nothing in the model
// changes, so a test can put several such claims into one bundle.
FeatureChangeNotification SizeChange(std::initializer_list<LONG> path) {
  return FeatureChangeNotification(SettingsInstanceId(SETTINGS_CURRENT),
                                   FeatureChangeObserverSubject::SharedPath(new FeatureIdWithContext(Path(path))),
                                   FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED));
}

}  // namespace

// The cases pin down one rule: 660 becomes no only if 658 is enabled, groups are listed, and the
// directory confirms the user in none of them. One confirmed group out of several is enough for
// yes, and a directory that does not answer counts as no confirmation.
TEST(DeviceNotifications, ColourPermissionOf658AndTheGroupListInto660) {
  tlm::testing::TempRoot root;
  std::unique_ptr<tlm::testing::SlapdServer> directory;
  // Stays null where slapd is not installed. The cases that need an answer are then skipped with a
  // message, while those with an unreachable directory still run.
  if (tlm::testing::SlapdServer::Available()) directory = std::make_unique<tlm::testing::SlapdServer>(Directory());
  HostProfile::Set("directory", "network_alive", "on");
  struct Case {
    char const* name;
    bool reachable;  // the directory answers; else nothing listens where it is looked for
    LONG access;
    // Several groups are separated by semicolons, as in "Accounting; Colour Printing".
    char16_t const* groups;
    LONG privileged;
  } const cases[] = {
      {"enabled without groups", false, kEnabled, u"", kYes},
      {"enabled with a group the directory does not confirm", false, kEnabled, u"Colour Printing", kNo},
      {"disabled with a group", false, kDisabled, u"Colour Printing", kYes},
      {"enabled, the directory names the user a member", true, kEnabled, u"Colour Printing", kYes},
      {"enabled, one of the groups has the user", true, kEnabled, u"Accounting; Colour Printing", kYes},
      {"enabled, the directory names the user no member", true, kEnabled, u"Accounting", kNo},
      {"enabled, a group the directory does not know", true, kEnabled, u"Nobody", kNo},
      {"disabled, the user no member", true, kDisabled, u"Accounting", kYes},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.reachable && !directory) {
      std::printf("skipped \"%s\": slapd is not installed\n", c.name);
      continue;
    }
    HostProfile::Set("directory", "server", c.reachable ? directory->Uri() : "ldap://127.0.0.1:1");
    // A fresh model for each case, so no value of 658, 659 or 660 carries over from the case
    // before.
    ColorPermissionModel model;
    ListOfFeaturesRef features = model.manager->GetFeatures();
    // The groups have to be in place before 658 changes, because it is the change of 658 that
    // evaluates them.
    features.GetStringFeature(F(659)).SetValue(CXString(c.groups));
    // The opposite first, so that the change under test changes 658.
    features.GetOptionFeature(F(658)).SetValue(V(c.access == kEnabled ? kDisabled : kEnabled), true, false);
    // Puts 660 at the opposite of the expected value, so that a pass can only come from the next
    // line. For "enabled without groups", 660 is set to no here and enabling 658 must bring it
    // back to yes. This stands after the preparing change of 658, which may itself write 660.
    features.GetOptionFeature(F(660)).SetValue(V(c.privileged == kYes ? kNo : kYes), true, false);
    features.GetOptionFeature(F(658)).SetValue(V(c.access), true, false);
    EXPECT_EQ(c.privileged, model.Privileged());
  }
}

// The device's restrictions (here from its cache, the device not asked) are imported into the model
// when 625 first changes in the defaults (its default, set during population), and never again.
TEST(DeviceNotifications, Feature625InTheDefaultsImportsTheRestrictionsOnce) {
  tlm::testing::TempRoot root;
  TextResourceLoader::InitializeEnglishFromCurrentModulePath();
  FixturePrinter printer("Model: Fixture Model\nCONTROLLERFAMILY: Y\nCBR_SUPPORT: 1.0\n", u"pclxl");
  ProductData product(printer.Handle(), u"Fixture Model", ProductData::MODEL_TYPE_MODEL_NAME, CXString());
  ASSERT_TRUE(product.IsValidated());
  // The same port text makes the cache key below and goes to the device interface. If the two
  // differed, the interface would look under another key and miss the stored document.
  CXString const port(u"127.0.0.1");
  // One less than the array size, so that the terminating zero does not become part of the XML
  // document.
  ByteBuffer document(reinterpret_cast<unsigned char const*>(kRestrictions),
                      static_cast<DWORD>(sizeof kRestrictions - 1));
  // The document is stored before the device interface exists and before population, since the
  // import already happens during population.
  ASSERT_TRUE(DataCache(printer.Handle(), TalmoUtilities::ConvertPortNameToRegistryKey(port),
                        ThreadedBidi::kCommonCacheSeed, true)
                  .SetCachedValue(u"XContextBasedRestrictions", document, false));

  ManagerFixture model;
  std::vector<std::string> trace;
  TracingDataSource source("device", trace);
  source.integrate = [](SourceDataIntegratorInterfaces& integrator) {
    ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
    caps.AddSupportedFeature(FeatureIdWithContext(), F(625), true);
    // Declares the colour option, so the restriction on color-effects-type has a feature in this
    // model that it concerns.
    caps.AddSupportedFeature(FeatureIdWithContext(), F(115), true);
    caps.SetSupportedValues(FeatureIdWithContext(F(115)), {V(5001), V(5970), V(5971)}, false);
  };
  DeviceInterface device(printer.Name().c_str(), port, printer.Handle(), DeviceInterface::BIDI_NONE, 0, &product,
                         nullptr, u"", u"");
  // A colour restriction announces itself once per import.
  EventCounter colourRestricted;
  // Registered before population, as the one expected event is sent while the model populates;
  // later it would be missed.
  model.manager->RegisterObserver(colourRestricted, EventId(EVENT_COLOR_RESTRICTED), 26022);
  std::vector<DataSource*> sources{&source, &device};
  model.manager->PopulateFromSourceData(sources, true);
  EXPECT_EQ(colourRestricted.count, 1);
  EXPECT_EQ(model.manager->GetCbrServices().GetCbrList().GetNumberOfCbrInstances(), 1u);
  // Three alternating writes change the value at least twice, whatever it was before. Starting
  // from true, the first write changes nothing and the other two do; starting from false, all
  // three do.
  for (bool value : {true, false, true}) model.manager->GetDefaultSettings().GetBooleanFeature(F(625)).SetValue(value);
  EXPECT_EQ(colourRestricted.count, 1) << "a later change of 625 imports nothing";
  // The counter is declared after the model and so is destroyed before it. Without this call the
  // manager would still have a destroyed observer registered.
  model.manager->UnregisterObserver(colourRestricted, EventId(EVENT_COLOR_RESTRICTED), 26022);
}

// The status reaches the model at the first change of the effective media size and never again,
// also when one bundle carries several changes of 168.
TEST(DeviceNotifications, TheFirstChangeOf168HandsTheStatusOverOnce) {
  tlm::testing::TempRoot root;
  {
    // The defaults copied into the current settings are the first change.
    MediaSizeModel model(true);
    EXPECT_EQ(model.status->handedOver, 1);
    // Letter to A4 and back are two real changes, yet the count stays at the one from population.
    model.SetSize(kA4);
    model.SetSize(kLetter);
    EXPECT_EQ(model.status->handedOver, 1);
  }
  {
    MediaSizeModel model(false);
    EXPECT_EQ(model.status->handedOver, 0) << "no size yet, no change";
    model.SetSize(kA4);
    EXPECT_EQ(model.status->handedOver, 1);
    model.SetSize(kLetter);
    EXPECT_EQ(model.status->handedOver, 1);
  }
  // Without a default nothing has been handed over yet, so the bundle below brings the first
  // change this interface sees.
  MediaSizeModel model(false);
  NotificationBundle bundle;
  bundle.AddNotification(SizeChange({kEffectiveCol, kMediaCol, kSizeOption}));
  // A different path that also ends in 168, without 210. The check that follows makes sure the
  // bundle kept both entries; had they been merged, the test would no longer cover several changes
  // in one bundle.
  bundle.AddNotification(SizeChange({192, -1, kEffectiveCol, kSizeOption}));
  ASSERT_EQ(bundle.GetNumberOfNotifications(), 2u);
  model.device->ProcessNotification(bundle, 26018);
  EXPECT_EQ(model.status->handedOver, 1);
  // A real change after the bundle adds nothing: the bundle has used up the single hand-over.
  model.SetSize(kA4);
  EXPECT_EQ(model.status->handedOver, 1);
}

// An installable option imported as outside data into the defaults and into the current settings
// reaches its member of 926 through the upgrade notification: on QKAM the standard finisher's
// main tray becomes the main tray, any other model copies the value.
TEST(DeviceNotifications, AnImportedInstallableOptionMovesIntoItsCollectionMember) {
  tlm::testing::TempRoot root;
  TextResourceLoader::InitializeEnglishFromCurrentModulePath();
  constexpr LONG kDeliveryUnit = 263, kOptions = 926, kFinisherMain = 7814, kMainTray = 8894;
  // Both products import the same value, 7814, and differ only in what must arrive in the
  // collection: 8894 for QKAM, 7814 unchanged for QKAV.
  struct Case {
    char const* product;
    LONG expected;
  } const cases[] = {{"QKAM", kMainTray}, {"QKAV", kFinisherMain}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.product);
    FixturePrinter printer(std::string("Model: Fixture Model\nFAMPATH: ") + c.product + "\nCONTROLLERFAMILY: Y\n",
                           u"pclxl");
    ProductData product(printer.Handle(), u"Fixture Model", ProductData::MODEL_TYPE_MODEL_NAME, CXString());
    // The product id comes from the FAMPATH line of the mapping and selects the behaviour under
    // test, so a wrong id ends the test here and not as a puzzling value further down.
    ASSERT_EQ(tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(product.GetPrinterProductUniqueId())), c.product);
    ManagerFixture model;
    std::vector<std::string> trace;
    TracingDataSource source("device", trace);
    source.integrate = [](SourceDataIntegratorInterfaces& integrator) {
      ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
      caps.AddSupportedFeature(FeatureIdWithContext(), F(kDeliveryUnit), true);
      caps.AddSupportedFeature(FeatureIdWithContext(), F(kOptions), true);
      caps.AddSupportedFeature(Path({kOptions}), F(kDeliveryUnit), true);
      // The job's own 263 and the member in 926 support the same values, so both the copied and
      // the replaced value are valid at the destination.
      for (FeatureIdWithContext const& path : {Path({kDeliveryUnit}), Path({kOptions, kDeliveryUnit})})
        caps.SetSupportedValues(path, {V(5001), V(kFinisherMain), V(kMainTray)}, false);
    };
    DeviceInterface device(printer.Name().c_str(), u"", printer.Handle(), DeviceInterface::BIDI_NONE, 0, &product,
                           nullptr, u"", u"");
    std::vector<DataSource*> sources{&source, &device};
    model.manager->PopulateFromSourceData(sources, true);

    // The imported data names only the job's own 263 and nothing inside 926, so a value found in
    // the collection afterwards was moved there and not imported.
    AttributeBytesRawList outside;
    outside.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(kDeliveryUnit),
                                             AttributeBytesOptionValue(AttributeBytesValueId(kFinisherMain), true)));
    for (bool defaults : {true, false}) {
      SCOPED_TRACE(defaults ? "defaults" : "current settings");
      std::unique_ptr<AttributeBytesListTranslator> translator =
          defaults ? model.manager->GetAttributeBytesListTranslatorForDefaults(FPE_ALL_FEATURES)
                   : model.manager->GetAttributeBytesListTranslator(FPE_ALL_FEATURES, IOECONTEXT_INCLUSIVE,
                                                                    IOEFE_INCLUSIVE);
      translator->ImportSettings(outside, AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                                 AttributeTranslator::E_ACTION_REPLACE);
      // Must be chosen by the same flag as the translator above, so that the settings read are the
      // ones the import wrote to.
      ListOfFeaturesRef settings = defaults ? model.manager->GetDefaultSettings() : model.manager->GetFeatures();
      ValueId moved;
      // The result is checked apart from the value: it tells whether the member is specified at
      // all, which an expectation on the value alone would not show.
      EXPECT_TRUE(settings.GetOptionFeature(Path({kOptions, kDeliveryUnit}))
                      .GetValue(moved, FeatureRef::UFAE_IGNORE_UNSUPPORTED))
          << "the member is specified, as the option was";
      EXPECT_EQ(moved.GetValueEnum(), c.expected);
    }
  }
}
