// UpgradeServices: what a data model offers the rewriting of deprecated features after an
// import: the driver-version attributes of the model and of the data being imported, and the
// registrations of upgrade observers and of observers of the upgrade event.
#pragma once

#include "DriverVersionAttributes.h"
#include "SettingsInstanceId.h"
#include "SharedPtr.h"

class IObserver;
class SettingIdWithContext;

/// An interface without state.
class UpgradeServices {
 public:
  using SharedDriverVersionAttributes = SharedPtr<DriverVersionAttributes>;

  virtual ~UpgradeServices() = default;
  UpgradeServices(UpgradeServices const&) = delete;
  UpgradeServices& operator=(UpgradeServices const&) = delete;

  /// The model's own attributes.
  virtual DriverVersionAttributes& GetDriverVersionAttributes() = 0;
  virtual DriverVersionAttributes const& GetDriverVersionAttributes() const = 0;
  /// A shared copy of the pointer to the attributes of the data being imported; may hold nothing.
  virtual SharedDriverVersionAttributes GetImportedDataDriverVersionAttributes() = 0;
  virtual SharedDriverVersionAttributes GetImportedDataDriverVersionAttributes() const = 0;
  /// `observer` learns at `priority` which settings below `path` an import of outside data brought.
  virtual void RegisterUpgradeObserver(IObserver& observer, SettingsInstanceId settings,
                                       SettingIdWithContext const& path, unsigned int priority) = 0;
  virtual void UnregisterUpgradeObserver(IObserver& observer, SettingsInstanceId settings,
                                         SettingIdWithContext const& path, unsigned int priority) = 0;
  /// `observer` receives the event that imported outside data is ready for upgrade.
  virtual void RegisterForUpgradeEvent(IObserver& observer, unsigned int priority) = 0;
  virtual void UnregisterForUpgradeEvent(IObserver& observer, unsigned int priority) = 0;
  virtual void Dump() const {}

 protected:
  UpgradeServices() = default;
};
