// TranslatorUpgradeServices: the data model's upgrade services. Translators record which driver
// version wrote the data they import and queue the settings they imported; when the import
// ends the upgrade observers receive one bundle, then the upgrade event goes out.
#pragma once

#include <memory>
#include <vector>

#include "UpgradeServices.h"

class EventObserverManager;
class FeatureChangeObserverManager;

class TranslatorUpgradeServices : public UpgradeServices {
 public:
  using SharedPath = SharedPtr<SettingIdWithContext, SharedPtrCompare<SettingIdWithContext>>;

  /// `events` is the data model's event observer manager; it must outlive the services.
  explicit TranslatorUpgradeServices(EventObserverManager& events);
  ~TranslatorUpgradeServices() override;

  DriverVersionAttributes& GetDriverVersionAttributes() override { return m_driverVersionAttributes; }
  DriverVersionAttributes const& GetDriverVersionAttributes() const override { return m_driverVersionAttributes; }
  SharedDriverVersionAttributes GetImportedDataDriverVersionAttributes() override { return m_importedAttributes; }
  SharedDriverVersionAttributes GetImportedDataDriverVersionAttributes() const override { return m_importedAttributes; }

  /// Only the current and default settings take upgrade observers; other instances are ignored.
  void RegisterUpgradeObserver(IObserver& observer, SettingsInstanceId settings, SettingIdWithContext const& path,
                               unsigned int priority) override;
  void UnregisterUpgradeObserver(IObserver& observer, SettingsInstanceId settings, SettingIdWithContext const& path,
                                 unsigned int priority) override;
  void RegisterForUpgradeEvent(IObserver& observer, unsigned int priority) override;
  void UnregisterForUpgradeEvent(IObserver& observer, unsigned int priority) override;

  /// Stages one "imported" change of `paths` in `settings`; nothing is delivered yet.
  void AddUpgradeNotification(SettingsInstanceId settings, std::vector<SharedPath> const& paths);
  /// Delivers the staged changes, then sends the upgrade event (also with nothing staged), then
  /// lets go of the imported data's attributes.
  void NotifyUpgradeObservers();
  /// The imported data's attributes, created empty of `kind` when none are held, for the caller to fill.
  DriverVersionAttributes& SetImportedDriverVersion(DriverVersionAttributes::KindOfDriverDataEnum kind);
  /// Holds `attributes` as the imported data's.
  void RecordImportedDriverVersion(DriverVersionAttributes const& attributes);

 private:
  EventObserverManager& m_events;
  DriverVersionAttributes m_driverVersionAttributes;
  SharedDriverVersionAttributes m_importedAttributes;
  std::unique_ptr<FeatureChangeObserverManager> m_upgradeObservers;
};
