// ResolutionHandler: keeps the resolution features consistent with each other.
// Only its construction and its place among the data model's sources are here; it contributes
// nothing to a population yet.
#pragma once

#include "DataSource.h"

class ResolutionHandler : public DataSource {
 public:
  ResolutionHandler() = default;
  ResolutionHandler(ResolutionHandler const&) = delete;
  ResolutionHandler& operator=(ResolutionHandler const&) = delete;
  ~ResolutionHandler() override;

  void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override;
  void UpdateCurrentSettings(FeatureServices& services) override;
};
