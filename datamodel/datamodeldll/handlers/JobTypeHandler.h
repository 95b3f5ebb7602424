// JobTypeHandler: keeps the job-type features consistent with the job type.
// Only its construction and its place among the data model's sources are here; it contributes
// nothing to a population yet.
#pragma once

#include "DataSource.h"

class JobTypeHandler : public DataSource {
 public:
  JobTypeHandler() = default;
  JobTypeHandler(JobTypeHandler const&) = delete;
  JobTypeHandler& operator=(JobTypeHandler const&) = delete;
  ~JobTypeHandler() override;

  void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override;
  void UpdateCurrentSettings(FeatureServices& services) override;
};
