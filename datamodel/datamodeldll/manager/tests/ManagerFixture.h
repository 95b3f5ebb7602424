// A data-model manager over empty product data, and a data source that writes every call the
// manager makes of it into a shared trace.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DataModelManager.h"
#include "DataSource.h"
#include "ProductData.h"
#include "ProductStringLoader.h"

/// Records "<name>:<step>" for each call; `provides` are handed out as additional sources;
/// `fail` names a step that throws instead.
class TracingDataSource : public DataSource {
 public:
  TracingDataSource(std::string name, std::vector<std::string>& trace) : m_name(std::move(name)), m_trace(trace) {}

  std::vector<DataSource*> provides;
  std::string fail;
  std::function<void(SourceDataIntegratorInterfaces&)> integrate;
  std::function<void(FeatureServices&)> update;

  void ProvideAdditionalDataSourceObjects(std::vector<DataSource*>& sources) override {
    Step("provide");
    sources.insert(sources.end(), provides.begin(), provides.end());
  }
  void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces&) override { Step("register-integrate"); }
  void SaveSourceDataIntegratorInterfacesReferenceForUpgradeHandling(SourceDataIntegratorInterfaces&) override {
    Step("save-integrator");
  }
  void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override {
    Step("integrate");
    if (integrate) integrate(integrator);
  }
  void UnregisterForIntegrateSourceDataChanges(DataModelObserverInterfaces&) override { Step("unregister-integrate"); }
  void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces&) override { Step("register-current"); }
  void SaveFeatureServicesReferenceForUpgradeHandling(FeatureServices&) override { Step("save-services"); }
  void UpdateCurrentSettings(FeatureServices& services) override {
    Step("update");
    if (update) update(services);
  }
  void UnregisterForCurrentSettingsChanges(DataModelObserverInterfaces&) override { Step("unregister-current"); }

 private:
  void Step(std::string const& step) {
    m_trace.push_back(m_name + ":" + step);
    if (step == fail) throw std::runtime_error(m_name + " fails in " + step);
  }

  std::string m_name;
  std::vector<std::string>& m_trace;
};

/// The manager of one test, in document-and-device mode.
struct ManagerFixture {
  explicit ManagerFixture(bool quietModel = false)
      : loader(product),
        manager(std::make_unique<DataModelManager>(DataModelIds::DM_MODE_DOC_AND_DEVICE, CXString(u""), loader, nullptr,
                                                   false, quietModel)) {}

  ProductData product;
  ProductStringLoader loader;
  std::unique_ptr<DataModelManager> manager;
};
