// PrintWith: the print-with settings that the device interface contributes.
// Only its construction and its place among the data model's sources are here; it contributes
// nothing to a population yet.
#pragma once

#include "DataSource.h"

class PrintWith : public DataSource {
 public:
  PrintWith() = default;
  PrintWith(PrintWith const&) = delete;
  PrintWith& operator=(PrintWith const&) = delete;
  ~PrintWith() override;

  void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override;
  void UpdateCurrentSettings(FeatureServices& services) override;
};
