// HostWorkflowProvider: the plug-in's workflow holder as tlmhost uses it.
#include "HostWorkflowProvider.h"

namespace tlm::host {

// The workflow's model goes before the feature objects it points to.
HostWorkflowProvider::~HostWorkflowProvider() {
  try {
    ReleaseDataModel();
  } catch (...) {
  }
}

}  // namespace tlm::host
