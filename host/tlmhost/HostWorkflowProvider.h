// HostWorkflowProvider: the plug-in's workflow holder and data-source provider as tlmhost uses
// it: the plug-in's own data sources, and the workflow's (its device interface and the product's
// settings table), as the driver builds its model.
#pragma once

#include "WorkflowObjectWithReusableDataModel.h"

namespace tlm::host {

class HostWorkflowProvider final : public WorkflowObjectWithReusableDataModel {
 public:
  HostWorkflowProvider() = default;
  ~HostWorkflowProvider() override;
};

}  // namespace tlm::host
