// TranslatorUpgradeServices: the registrations of upgrade observers, the staging and delivery of
// "imported" changes and the attributes of the data being imported.
#include "TranslatorUpgradeServices.h"

#include "BasicExecutionContext.h"
#include "EventNotification.h"
#include "EventObserverManager.h"
#include "EventObserverSubject.h"
#include "ExecutionContextLifetime.h"
#include "FeatureChangeObserverManager.h"
#include "SettingIdWithContext.h"

namespace {

/// Upgrades are offered only where settings are imported to be kept.
bool TakesUpgradeObservers(SettingsInstanceId settings) {
  return settings.GetSettingsEnum() == DataModelIds::SETTINGS_CURRENT ||
         settings.GetSettingsEnum() == DataModelIds::SETTINGS_DEFAULT;
}

// Registering and unregistering both take the subject from here, so they name the same event.
EventObserverSubject UpgradeEvent() {
  return EventObserverSubject(EventId(DataModelIds::EVENT_EXTERNAL_DATA_IMPORTED_AND_READY_FOR_UPGRADE));
}

// The caller has to keep the result in a named variable, since the context lasts only as long as
// that object. The line is passed in because __LINE__ gives the place where it is written.
ExecutionContextLifetime Trace(char16_t const* name, int line) {
  return ExecutionContextLifetime(std::make_unique<BasicExecutionContext>(
      ECIE_NOT_SPECIFIED, CXString(__FILE__), CXString(name), line, false, CXString()));
}

}  // namespace

TranslatorUpgradeServices::TranslatorUpgradeServices(EventObserverManager& events)
    : m_events(events),
      m_driverVersionAttributes(DriverVersionAttributes::E_ANY_DRIVER_DATA),
      m_upgradeObservers(std::make_unique<FeatureChangeObserverManager>(CXString(u"FeatureChangeObserverManagerForUpgrades"))) {}

TranslatorUpgradeServices::~TranslatorUpgradeServices() = default;

void TranslatorUpgradeServices::RegisterUpgradeObserver(IObserver& observer, SettingsInstanceId settings,
                                                        SettingIdWithContext const& path, unsigned int priority) {
  // Other settings instances are ignored without an error, here and when unregistering, so callers
  // need not check first.
  if (!TakesUpgradeObservers(settings)) return;
  // The registration gets its own copy of the path, so the caller's may go away afterwards.
  m_upgradeObservers->RegisterObserver(observer, settings, SharedPath(path.Clone().release()),
                                       FeatureChangeId(DataModelIds::FEAT_CHANGE_FEATURE_IMPORTED), priority);
}

void TranslatorUpgradeServices::UnregisterUpgradeObserver(IObserver& observer, SettingsInstanceId settings,
                                                          SettingIdWithContext const& path, unsigned int priority) {
  if (!TakesUpgradeObservers(settings)) return;
  // The copy is a new object, so the registration has to be found by the path's content, not its
  // address.
  m_upgradeObservers->UnregisterObserver(observer, settings, SharedPath(path.Clone().release()),
                                         FeatureChangeId(DataModelIds::FEAT_CHANGE_FEATURE_IMPORTED), priority);
}

void TranslatorUpgradeServices::RegisterForUpgradeEvent(IObserver& observer, unsigned int priority) {
  m_events.RegisterObserver(observer, UpgradeEvent(), priority);
}

void TranslatorUpgradeServices::UnregisterForUpgradeEvent(IObserver& observer, unsigned int priority) {
  m_events.UnregisterObserver(observer, UpgradeEvent(), priority);
}

// Only stages the change; observers hear of it when NotifyUpgradeObservers runs. The settings
// instance is not checked here, but registration admits no observers for instances other than
// current and default.
void TranslatorUpgradeServices::AddUpgradeNotification(SettingsInstanceId settings, std::vector<SharedPath> const& paths) {
  auto context = Trace(u"TranslatorUpgradeServices::AddUpgradeNotification", __LINE__);
  m_upgradeObservers->AddNotification(settings, paths, FeatureChangeId(DataModelIds::FEAT_CHANGE_FEATURE_IMPORTED));
}

void TranslatorUpgradeServices::NotifyUpgradeObservers() {
  auto context = Trace(u"TranslatorUpgradeServices::NotifyUpgradeObservers", __LINE__);
  // The attributes belong to this import only: let go of them also when an observer fails.
  struct Release {
    SharedDriverVersionAttributes& held;
    ~Release() { held = SharedDriverVersionAttributes(); }
  } release{m_importedAttributes};
  // Observers of single features come first, then those of the event, which can therefore rely on
  // the feature upgrades having been delivered. The imported attributes are held through both
  // calls.
  m_upgradeObservers->NotifyObservers();
  m_events.ProcessEventNotification(EventNotification(EventId(DataModelIds::EVENT_EXTERNAL_DATA_IMPORTED_AND_READY_FOR_UPGRADE)));
}

// The kind counts only for the first call of an import. Later calls return the same object with
// the kind it has, until NotifyUpgradeObservers lets go of it.
DriverVersionAttributes& TranslatorUpgradeServices::SetImportedDriverVersion(DriverVersionAttributes::KindOfDriverDataEnum kind) {
  if (m_importedAttributes.Get() == nullptr) m_importedAttributes.Reset(new DriverVersionAttributes(kind));
  return *m_importedAttributes.Get();
}

void TranslatorUpgradeServices::RecordImportedDriverVersion(DriverVersionAttributes const& attributes) {
  // Existing attributes are overwritten in place, so a reference handed out by
  // SetImportedDriverVersion sees the new content instead of being left with a replaced object.
  if (m_importedAttributes.Get() != nullptr) {
    *m_importedAttributes.Get() = attributes;
    return;
  }
  m_importedAttributes.Reset(new DriverVersionAttributes(attributes));
}
