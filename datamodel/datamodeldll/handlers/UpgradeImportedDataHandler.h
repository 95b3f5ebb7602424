// UpgradeImportedDataHandler: upgrades settings imported from an older driver version.
// Only its construction and its place among the data model's sources are here; it contributes
// nothing to a population yet.
#pragma once

#include "DataSource.h"

class UpgradeImportedDataHandler : public DataSource {
 public:
  UpgradeImportedDataHandler() = default;
  UpgradeImportedDataHandler(UpgradeImportedDataHandler const&) = delete;
  UpgradeImportedDataHandler& operator=(UpgradeImportedDataHandler const&) = delete;
  ~UpgradeImportedDataHandler() override;

  void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override;
  void UpdateCurrentSettings(FeatureServices& services) override;
};
