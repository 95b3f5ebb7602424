// The workflow library of another product, as the plug-in finds it for choice 2. Like the other
// outside library it makes no object, unless TLM_WORKFLOW_TRACE names a file: then it makes an
// engine that works as the driver's own and appends a line to that file for every document-event
// call it gets, so that a test sees what the plug-in asks of a workflow during a job:
//   "<event>" or "<event> devmode" for a document-event operation (with a DEVMODE of at least
//   220 bytes as its first argument), "13 settings-ui <dialog kind>" for the settings UI at the
//   start of the job, "hook <first> <second>" for the print-time hook.
#include <cstdlib>
#include <fstream>
#include <string>

#include "TraditionalWorkflow.h"

namespace {

constexpr unsigned kMinDevmodeBytes = 220;

class RecordingWorkflow final : public TraditionalWorkflow {
 public:
  RecordingWorkflow(DataSourceProvider* provider, std::string trace)
      : TraditionalWorkflow(provider), trace_(std::move(trace)) {}

  INT DoNothing(HANDLE printer, ULONG_PTR first, ULONG_PTR second) override {
    Record("hook " + std::to_string(first) + " " + std::to_string(second));
    return TraditionalWorkflow::DoNothing(printer, first, second);
  }
  INT DocumentEventOperation(INT event, HANDLE, ULONG_PTR first, ULONG_PTR) override {
    auto const* devmode = reinterpret_cast<DEVMODEW const*>(first);
    bool const carriesDevmode = event >= 1 && event <= 5 && devmode && devmode->dmSize >= kMinDevmodeBytes;
    Record(std::to_string(event) + (carriesDevmode ? " devmode" : ""));
    return 0;
  }
  BOOL RunSettingsUI(HANDLE printer, PVOID devmode, ApplicationFeatureServicesBase* services, PVOID buffers) override {
    int const kind = buffers ? *static_cast<int const*>(buffers) : -1;
    Record("13 settings-ui " + std::to_string(kind));
    return TraditionalWorkflow::RunSettingsUI(printer, devmode, services, buffers);
  }

 private:
  void Record(std::string const& line) const {
    std::ofstream out(trace_, std::ios::app);
    out << line << '\n';
  }
  std::string trace_;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) WorkflowBase* GetWorkflowObject(DataSourceProvider* provider) {
  char const* trace = std::getenv("TLM_WORKFLOW_TRACE");
  if (!trace || !*trace) return nullptr;
  try {
    return new RecordingWorkflow(provider, trace);
  } catch (...) {
    return nullptr;
  }
}

extern "C" __attribute__((visibility("default"))) void ReleaseWorkflowObject(WorkflowBase* object) { delete object; }
