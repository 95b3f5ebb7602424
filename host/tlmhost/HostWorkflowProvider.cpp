// HostWorkflowProvider: the plug-in's data sources, then the host's settings table.
#include "HostWorkflowProvider.h"

#include "HostDataSource.h"

namespace tlm::host {

HostWorkflowProvider::HostWorkflowProvider(std::unique_ptr<HostDataSource> host) : m_host(std::move(host)) {}

// The workflow's model points to the host's table: it goes before the table does.
HostWorkflowProvider::~HostWorkflowProvider() {
  try {
    ReleaseDataModel();
  } catch (...) {
  }
}

void HostWorkflowProvider::GetDataSources(std::vector<DataSourceListEntry>& list) {
  WorkflowObjectWithReusableDataModel::GetDataSources(list);
  if (m_host) list.push_back({kHostSettings, m_host.get()});
}

}  // namespace tlm::host
