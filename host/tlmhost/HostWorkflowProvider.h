// HostWorkflowProvider: the plug-in's workflow holder and data-source provider as tlmhost uses
// it, handing the workflow the host's settings table beside the plug-in's own data sources.
#pragma once

#include <memory>

#include "WorkflowObjectWithReusableDataModel.h"

namespace tlm::host {

class HostDataSource;

class HostWorkflowProvider final : public WorkflowObjectWithReusableDataModel {
 public:
  /// `host` (may be null) is listed after the plug-in's data sources.
  explicit HostWorkflowProvider(std::unique_ptr<HostDataSource> host = nullptr);
  ~HostWorkflowProvider() override;

  void GetDataSources(std::vector<DataSourceListEntry>& list) override;

  /// The kind the host's settings table is listed with: after every kind of the plug-in's.
  static constexpr std::uint32_t kHostSettings = 100;

 private:
  std::unique_ptr<HostDataSource> m_host;
};

}  // namespace tlm::host
