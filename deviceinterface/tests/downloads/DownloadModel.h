// Test helper: a real data model for the download helpers, its device capabilities declared by a
// test source, and the helpers with their protected steps opened to the tests.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../../datamodel/datamodeldll/manager/tests/ManagerFixture.h"
#include "FeatureIdWithContext.h"
#include "HandlerIds.h"
#include "ICapabilitiesIntegrator.h"
#include "K47ColorPin.h"
#include "K47CustomType.h"
#include "OptionFeatureRef.h"
#include "SourceDataIntegratorInterfaces.h"
#include "StringFeatureRef.h"
#include "TempRoot.h"
#include "ValueId.h"
#include "VelmoorVCDs.h"

namespace download_tests {

using handler_ids::F;
using handler_ids::Path;
using handler_ids::V;
using Capabilities = std::function<void(ICapabilitiesIntegrator&)>;

/// A data model whose device declares what `capabilities` says; `extra` sources are populated with
/// it. It makes a system root of its own unless the test has one (`ownRoot` false).
class DownloadModel {
 public:
  explicit DownloadModel(Capabilities capabilities, std::vector<DataSource*> extra = {}, bool ownRoot = true)
      : m_root(ownRoot ? std::make_unique<tlm::testing::TempRoot>() : nullptr), m_source("device", m_trace) {
    m_source.integrate = [capabilities](SourceDataIntegratorInterfaces& integrator) {
      capabilities(integrator.GetCapabilitiesIntegrator());
    };
    std::vector<DataSource*> sources{&m_source};
    sources.insert(sources.end(), extra.begin(), extra.end());
    m_fixture.manager->PopulateFromSourceData(sources, false);
  }

  DataModelManager& Model() { return *m_fixture.manager; }
  ICapabilitiesIntegrator& Caps() { return Model().GetCapabilitiesIntegrator(); }

  /// The supported values of the path as numbers.
  std::vector<LONG> Values(FeatureIdWithContext const& path) {
    std::vector<ValueId> values;
    Caps().GetSupportedValues(path, values);
    std::vector<LONG> numbers;
    for (ValueId const& value : values) numbers.push_back(value.GetValueEnum());
    return numbers;
  }
  /// Those of `values` with numbers from `low` to `high`.
  std::vector<LONG> ValuesWithin(FeatureIdWithContext const& path, LONG low, LONG high) {
    std::vector<LONG> numbers = Values(path);
    std::erase_if(numbers, [&](LONG n) { return n < low || n > high; });
    return numbers;
  }
  LONG Option(LONG feature) {
    ValueId value;
    Model().GetOptionFeature(Path({feature})).GetValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
    return value.GetValueEnum();
  }
  void SetOption(LONG feature, LONG value) { Model().GetOptionFeature(Path({feature})).SetValue(V(value), true, false); }
  void SetText(LONG feature, char16_t const* text) { Model().GetStringFeature(Path({feature})).SetValue(CXString(text)); }

 private:
  std::unique_ptr<tlm::testing::TempRoot> m_root;
  ManagerFixture m_fixture;
  std::vector<std::string> m_trace;
  TracingDataSource m_source;
};

/// The display string of a value as UTF-8.
std::string Shown(LONG value);

// Each test helper stops the threads in its own destructor, as every subclass of the framework
// does, so that no worker calls into it while its part of the object goes.
class TestCustomType : public K47CustomType {
 public:
  ~TestCustomType() override { ShutDownThreads(); }
  using K47CustomType::ApplyNames;
  using K47CustomType::ProvideCacheDataBytes;
  using K47CustomType::SetCapabilitiesIntegrator;
  using K47CustomType::UnpackCachedDataBytes;
  using K47CustomType::UpdateDataModelWithBidiInfo;
  using K47CustomType::UpdateDataModelWithCachedBidiInfo;
  bool ProceedWithBidi() override { return true; }
};

class TestVcds : public VelmoorVCDs {
 public:
  ~TestVcds() override { ShutDownThreads(); }
  /// Proceed whatever the product data says.
  bool proceed = false;
  bool ProceedWithBidi() override { return proceed || VelmoorVCDs::ProceedWithBidi(); }
  using VelmoorVCDs::ApplyModes;
  using VelmoorVCDs::SetCapabilitiesIntegrator;
  using VelmoorVCDs::UnpackCachedDataBytes;
  using VelmoorVCDs::UpdateDataModelWithBidiInfo;
  using VelmoorVCDs::UpdateDataModelWithCachedBidiInfo;
  using VelmoorVCDs::ProvideCacheDataBytes;
};

class TestColorPin : public K47ColorPin {
 public:
  ~TestColorPin() override { ShutDownThreads(); }
  bool ProceedWithBidi() override {
    m_active = true;
    return true;
  }
  using K47ColorPin::IsWakeSignalled;
  using K47ColorPin::UnpackCachedDataBytes;
  using K47ColorPin::UpdateDataModelWithCachedBidiInfo;
};

}  // namespace download_tests
