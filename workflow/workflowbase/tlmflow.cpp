// libtlmflow: the workflow engine loaded by name.
// The subsystems of this library add their sources to its target; this file gives the
// library its identity until they do.
extern "C" __attribute__((visibility("default"))) const char* TlmFlowLibraryName() { return "tlmflow"; }
