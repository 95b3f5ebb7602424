// ImageOverlayHandler: keeps the image-overlay features consistent with each other.
// Only its construction and its place among the data model's sources are here; it contributes
// nothing to a population yet.
#pragma once

#include "DataSource.h"

class ImageOverlayHandler : public DataSource {
 public:
  ImageOverlayHandler() = default;
  ImageOverlayHandler(ImageOverlayHandler const&) = delete;
  ImageOverlayHandler& operator=(ImageOverlayHandler const&) = delete;
  ~ImageOverlayHandler() override;

  void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override;
  void UpdateCurrentSettings(FeatureServices& services) override;
};
