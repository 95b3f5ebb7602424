// CbrDataSource: contributes the context-based restrictions of the device.
// Only its construction and its place among the data model's sources are here; it contributes
// nothing to a population yet.
#pragma once

#include "DataSource.h"

class CbrDataSource : public DataSource {
 public:
  CbrDataSource() = default;
  CbrDataSource(CbrDataSource const&) = delete;
  CbrDataSource& operator=(CbrDataSource const&) = delete;
  ~CbrDataSource() override;

  void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override;
  void UpdateCurrentSettings(FeatureServices& services) override;
};
