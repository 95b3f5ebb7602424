// SpecialPagesDataSource: contributes the special-pages features.
// Only its construction and its place among the data model's sources are here; it contributes
// nothing to a population yet.
#pragma once

#include "DataSource.h"

class SpecialPagesDataSource : public DataSource {
 public:
  SpecialPagesDataSource() = default;
  SpecialPagesDataSource(SpecialPagesDataSource const&) = delete;
  SpecialPagesDataSource& operator=(SpecialPagesDataSource const&) = delete;
  ~SpecialPagesDataSource() override;

  void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override;
  void UpdateCurrentSettings(FeatureServices& services) override;
};
