// PrintJotfDataSource: contributes the job-ticket features of the maker's job-ticket format.
// Only its construction and its place among the data model's sources are here; it contributes
// nothing to a population yet.
#pragma once

#include "DataSource.h"

class PrintJotfDataSource : public DataSource {
 public:
  PrintJotfDataSource() = default;
  PrintJotfDataSource(PrintJotfDataSource const&) = delete;
  PrintJotfDataSource& operator=(PrintJotfDataSource const&) = delete;
  ~PrintJotfDataSource() override;

  void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override;
  void UpdateCurrentSettings(FeatureServices& services) override;
};
