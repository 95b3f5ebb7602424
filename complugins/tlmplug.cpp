// tlmplug: the COM in-process server the base drivers load as their plug-in.
// The subsystems of this library add their sources to its target; this file gives the
// library its identity until they do.
extern "C" __attribute__((visibility("default"))) const char* TlmPlugLibraryName() { return "tlmplug"; }
