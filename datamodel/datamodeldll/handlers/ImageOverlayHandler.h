// ImageOverlayHandler: offers the names of the printer's stored image overlays, fills a context's
// overlay from the database when the user picks one, keeps the picked name and the overlay's name
// in line, and drops the pick when a tray or media type is chosen.
#pragma once

#include "DataModelIds.h"
#include "DataSource.h"
#include "FeatureIdWithContext.h"
#include "IObserver.h"

class SettingIdWithContext;

/// A data source and observer of the defaults (during population) and of the current settings.
/// Runs on the data model's thread; its own writes come back to it and find nothing to do.
class ImageOverlayHandler : public DataSource, public IObserver {
 public:
  ImageOverlayHandler() = default;
  ImageOverlayHandler(ImageOverlayHandler const&) = delete;
  ImageOverlayHandler& operator=(ImageOverlayHandler const&) = delete;
  ~ImageOverlayHandler() override;

  /// Observes the overlay database of the defaults.
  void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& interfaces) override;
  void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override;
  /// From now on observes the overlay features, trays and media types of the current settings.
  void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& interfaces) override;
  void UpdateCurrentSettings(FeatureServices& services) override;
  bool ExportSettings(AttributeBytesNameSpacesId&, AttributeBytesRawList&) override { return false; }
  void Dump() const override {}
  using IObserver::Dump;

  void ProcessNotification(INotification const& notification, unsigned int priority) override;

 protected:
  void setImageOverlayCapabilities();
  void processOverlaySelection(FeatureIdWithContext context);
  void clearOverlaySelection(FeatureIdWithContext context);
  void processOverlayChange(FeatureIdWithContext overlay);
  void populateOverlay(FeatureIdWithContext context, DataModelIds::tagValueEnum name);
  FeatureIdWithContext getContext(SettingIdWithContext const& path);

 private:
  SourceDataIntegratorInterfaces* m_pIntegratorInterfaces = nullptr;
  FeatureServices* m_pServices = nullptr;
  bool m_bCapabilitiesSet = false;
};
