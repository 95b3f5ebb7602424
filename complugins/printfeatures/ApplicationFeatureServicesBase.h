// ApplicationFeatureServicesBase: the services a plug-in host hands a data model for the
// features the application itself sets (its page size, among others). The data model attaches
// and detaches them and resets them before it builds its media handler.
#pragma once

class FeatureServices;
class MediaHandler;
class ProductStringLoader;
class Settings;

class ApplicationFeatureServicesBase {
 public:
  virtual ~ApplicationFeatureServicesBase() = default;

  /// Attaches the services to a data model; all four empty detach them.
  virtual void Attach(FeatureServices* services, Settings* settings, MediaHandler* media,
                      ProductStringLoader* strings) = 0;
  /// Clears the services' lists and detaches them.
  virtual void Reset() = 0;

 protected:
  ApplicationFeatureServicesBase() = default;
  ApplicationFeatureServicesBase(ApplicationFeatureServicesBase const&) = default;
  ApplicationFeatureServicesBase& operator=(ApplicationFeatureServicesBase const&) = default;
};
