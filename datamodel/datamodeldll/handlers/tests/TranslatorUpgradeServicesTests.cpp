// Upgrade services: which instances take upgrade observers, one bundle of "imported" changes
// then the upgrade event, and the lifetime of the imported data's attributes.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "../../../attributes/tests/ModelFixture.h"
#include "EventObserverManager.h"
#include "FeatureIdWithContext.h"
#include "../../settings/tests/RecordingObserver.h"
#include "TranslatorUpgradeServices.h"

namespace {

using namespace model_fixture;
using namespace DataModelIds;
using SharedPath = TranslatorUpgradeServices::SharedPath;
using DVA = DriverVersionAttributes;

FeatureIdWithContext Path(LONG feature) { return FeatureIdWithContext(FeatureId(Feature(feature))); }
// Puts a newly allocated path into the shared pointer on each call, so staged paths match
// registered ones by content, not by address.
SharedPath Shared(LONG feature) { return SharedPath(new FeatureIdWithContext(Path(feature))); }

// The three observers write into one log, which makes the order of deliveries between them
// visible. Members are constructed in the order declared: m_log has to precede the observers and
// m_events has to precede m_services, which are built from them.
class UpgradeServicesTest : public ::testing::Test {
 protected:
  ModelFixture m_fixture;
  std::vector<Delivery> m_log;
  EventObserverManager m_events{CXString(u"DataModelEventObserverManager")};
  TranslatorUpgradeServices m_services{m_events};
  RecordingObserver m_upgrader{"upgrader", m_log};
  RecordingObserver m_late{"late", m_log};
  RecordingObserver m_eventObserver{"event", m_log};
};

TEST_F(UpgradeServicesTest, OneBundlePerObserverThenTheEvent) {
  // Registered first but with the larger priority number. The log below has it after the upgrader,
  // so the number decides the order and not the time of registration.
  m_services.RegisterUpgradeObserver(m_late, SETTINGS_CURRENT, Path(kCopies), 26018);
  m_services.RegisterUpgradeObserver(m_upgrader, SETTINGS_CURRENT, Path(kCopies), 26007);
  // Same observer and same priority as the line before, but another path. The two registrations
  // have to end up in one bundle.
  m_services.RegisterUpgradeObserver(m_upgrader, SETTINGS_CURRENT, Path(kMedia), 26007);
  m_services.RegisterForUpgradeEvent(m_eventObserver, 26007);

  // Three paths are staged, but no observer is registered for kMediaType here, so the bundles hold
  // two changes for the upgrader and one for the late observer.
  m_services.AddUpgradeNotification(SETTINGS_CURRENT, {Shared(kCopies), Shared(kMedia), Shared(kMediaType)});
  EXPECT_TRUE(m_log.empty()) << "staged, not delivered";
  m_services.NotifyUpgradeObservers();

  // Two bundles and one event. The event comes last although its observer has the smaller priority
  // number 26007 and the late observer 26018.
  ASSERT_EQ(m_log.size(), 3u);
  EXPECT_EQ(m_log[0].observer, "upgrader");
  EXPECT_EQ(m_log[0].priority, 26007u);
  ASSERT_EQ(m_log[0].changes.size(), 2u);
  for (FeatureChangeNotification const& change : m_log[0].changes) {
    EXPECT_EQ(change.GetFeatureChangeId().GetFeatureChangeEnum(), FEAT_CHANGE_FEATURE_IMPORTED);
    EXPECT_EQ(change.GetSettingsInstanceId().GetSettingsEnum(), SETTINGS_CURRENT);
  }
  EXPECT_EQ(m_log[1].observer, "late");
  ASSERT_EQ(m_log[1].changes.size(), 1u);
  EXPECT_EQ(m_log[2].observer, "event");
  EXPECT_EQ(m_log[2].events, std::vector<LONG>{EVENT_EXTERNAL_DATA_IMPORTED_AND_READY_FOR_UPGRADE});
}

TEST_F(UpgradeServicesTest, OnlyCurrentAndDefaultSettingsTakeUpgradeObservers) {
  struct Case {
    SettingsEnum settings;
    bool delivered;
  } const cases[] = {
      {SETTINGS_CURRENT, true},       {SETTINGS_DEFAULT, true},   {SETTINGS_CAPABILITIES, false},
      {SETTINGS_PRINTER_DEFAULT, false}, {SETTINGS_TEMP, false}, {SETTINGS_ANY, false},
  };
  for (Case const& c : cases) {
    m_log.clear();
    // For the instances that take no upgrade observers, the calls in this loop have to pass
    // quietly: nothing is thrown and nothing is delivered.
    m_services.RegisterUpgradeObserver(m_upgrader, c.settings, Path(kCopies), 26007);
    m_services.AddUpgradeNotification(c.settings, {Shared(kCopies)});
    m_services.NotifyUpgradeObservers();
    std::size_t bundles = 0;
    // The comparison adds 0 or 1, so this counts the deliveries made to the upgrader.
    for (Delivery const& delivery : m_log) bundles += delivery.observer == "upgrader";
    EXPECT_EQ(bundles, c.delivered ? 1u : 0u) << c.settings;
    // The services are shared by all cases, so a registration left behind could add deliveries to
    // a later one.
    m_services.UnregisterUpgradeObserver(m_upgrader, c.settings, Path(kCopies), 26007);
  }
  // Unregistered: nothing more arrives.
  m_log.clear();
  m_services.AddUpgradeNotification(SETTINGS_CURRENT, {Shared(kCopies)});
  m_services.NotifyUpgradeObservers();
  EXPECT_TRUE(m_log.empty());
}

TEST_F(UpgradeServicesTest, TheEventGoesOutAlsoWithNothingStaged) {
  m_services.RegisterForUpgradeEvent(m_eventObserver, 26007);
  m_services.NotifyUpgradeObservers();
  ASSERT_EQ(m_log.size(), 1u);
  EXPECT_EQ(m_log[0].observer, "event");
  m_services.UnregisterForUpgradeEvent(m_eventObserver, 26007);
  // The log keeps its one entry from the first notification, which shows that the unregistered
  // observer is no longer told.
  m_services.NotifyUpgradeObservers();
  EXPECT_EQ(m_log.size(), 1u);
}

TEST_F(UpgradeServicesTest, ImportedAttributesLiveUntilTheObserversWereTold) {
  // Before an import the services still answer with attributes of the unspecific kind, while the
  // imported attributes are absent, which reads as a null pointer.
  EXPECT_EQ(m_services.GetDriverVersionAttributes().GetKindOfDriverData(), DVA::E_ANY_DRIVER_DATA);
  EXPECT_EQ(m_services.GetImportedDataDriverVersionAttributes().Get(), nullptr);

  DVA& held = m_services.SetImportedDriverVersion(DVA::E_JOTF_DRIVER_DATA);
  EXPECT_EQ(held.GetKindOfDriverData(), DVA::E_JOTF_DRIVER_DATA);
  // A second call hands out the same object; recording assigns into it.
  EXPECT_EQ(&m_services.SetImportedDriverVersion(DVA::E_CBR_DRIVER_DATA), &held);
  // This copy shares ownership. The reference held above stays usable after the notification below
  // because this copy keeps the object alive.
  UpgradeServices::SharedDriverVersionAttributes seen = m_services.GetImportedDataDriverVersionAttributes();
  // Assigns into the object already held instead of replacing it, so the earlier sharer sees the
  // new kind too.
  m_services.RecordImportedDriverVersion(DVA(DVA::E_ATTRIBUTE_BYTES_DRIVER_DATA));
  EXPECT_EQ(seen.Get(), &held);
  EXPECT_EQ(seen.Get()->GetKindOfDriverData(), DVA::E_ATTRIBUTE_BYTES_DRIVER_DATA);

  // An observer reads them while it is told; afterwards the services let go, the sharer keeps them.
  LONG kindSeenByObserver = 0;
  // Reads through the services during the delivery. If the attributes were released before the
  // event went out, this would dereference a null pointer.
  m_eventObserver.m_react = [&](int) {
    kindSeenByObserver = m_services.GetImportedDataDriverVersionAttributes().Get()->GetKindOfDriverData();
  };
  m_services.RegisterForUpgradeEvent(m_eventObserver, 26007);
  m_services.NotifyUpgradeObservers();
  EXPECT_EQ(kindSeenByObserver, DVA::E_ATTRIBUTE_BYTES_DRIVER_DATA);
  // The services drop their share once the observers have been told, so the next import does not
  // start with this one's attributes.
  EXPECT_EQ(m_services.GetImportedDataDriverVersionAttributes().Get(), nullptr);
  EXPECT_EQ(seen.Get()->GetKindOfDriverData(), DVA::E_ATTRIBUTE_BYTES_DRIVER_DATA);

  // With none held, recording holds a copy.
  m_services.RecordImportedDriverVersion(DVA(DVA::E_QNMF_DRIVER_DATA));
  ASSERT_NE(m_services.GetImportedDataDriverVersionAttributes().Get(), nullptr);
  EXPECT_EQ(m_services.GetImportedDataDriverVersionAttributes().Get()->GetKindOfDriverData(), DVA::E_QNMF_DRIVER_DATA);
}

TEST_F(UpgradeServicesTest, AFailingObserverStillEndsTheImportsAttributes) {
  // The exception has to reach the caller of NotifyUpgradeObservers, yet the imported attributes
  // must be released on that way out as well. Otherwise a failed upgrade would leave its writer's
  // version behind for the next import.
  m_upgrader.m_react = [](int) { throw std::runtime_error("upgrade failed"); };
  m_services.RegisterUpgradeObserver(m_upgrader, SETTINGS_CURRENT, Path(kCopies), 26007);
  m_services.RecordImportedDriverVersion(DVA(DVA::E_ATTRIBUTE_BYTES_DRIVER_DATA));
  m_services.AddUpgradeNotification(SETTINGS_CURRENT, {Shared(kCopies)});
  EXPECT_THROW(m_services.NotifyUpgradeObservers(), std::runtime_error);
  EXPECT_EQ(m_services.GetImportedDataDriverVersionAttributes().Get(), nullptr);
}

}  // namespace
