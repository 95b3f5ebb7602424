// The workflow engine's two exports: the workflow object made for a data-source provider, and
// its release.
#include "TraditionalWorkflow.h"

#include <new>

extern "C" __attribute__((visibility("default"))) WorkflowBase* GetWorkflowObject(DataSourceProvider* provider) {
  try {
    return new TraditionalWorkflow(provider);
  } catch (...) {
    return nullptr;
  }
}

extern "C" __attribute__((visibility("default"))) void ReleaseWorkflowObject(WorkflowBase* object) {
  delete object;
}
