// The data model the model-level fuzz targets import into: a manager over empty product data,
// populated without sources and built again every few inputs, so that imported values do not pile
// up over a long run.
#pragma once

#include <memory>
#include <vector>

#include "../datamodel/datamodeldll/manager/tests/ManagerFixture.h"

namespace fuzz_model {

/// The model is built again this often.
constexpr unsigned kInputsPerModel = 64;

/// The model for the next input.
inline DataModelManager& NextModel() {
  static std::unique_ptr<ManagerFixture> fixture;
  static unsigned inputs = 0;
  if (!fixture || ++inputs % kInputsPerModel == 0) {
    fixture.reset();
    fixture = std::make_unique<ManagerFixture>(true);
    std::vector<DataSource*> none;
    fixture->manager->PopulateFromSourceData(none, true);
  }
  return *fixture->manager;
}

}  // namespace fuzz_model
