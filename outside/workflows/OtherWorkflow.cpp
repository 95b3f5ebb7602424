// A workflow library outside the driver's own engine: it exports the entry the plug-in looks up
// and makes no workflow object, so a printer bound to it gets none.
extern "C" __attribute__((visibility("default"))) void* GetWorkflowObject(void* /*provider*/) { return nullptr; }
