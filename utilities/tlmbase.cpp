// libtlmbase: core values, attribute bytes, configuration storage, host environment and watermarks.
// The subsystems of this library add their sources to its target; this file gives the
// library its identity until they do.
extern "C" __attribute__((visibility("default"))) const char* TlmBaseLibraryName() { return "tlmbase"; }
