// MediaWeightHandler: keeps the media-weight features consistent with the media type.
// Only its construction and its place among the data model's sources are here; it contributes
// nothing to a population yet.
#pragma once

#include "DataSource.h"

class ProductStringLoader;

class MediaWeightHandler : public DataSource {
 public:
  explicit MediaWeightHandler(ProductStringLoader& strings);
  MediaWeightHandler(MediaWeightHandler const&) = delete;
  MediaWeightHandler& operator=(MediaWeightHandler const&) = delete;
  ~MediaWeightHandler() override;

  void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override;
  void UpdateCurrentSettings(FeatureServices& services) override;

 private:
  [[maybe_unused]] ProductStringLoader* m_pStrings;
};
