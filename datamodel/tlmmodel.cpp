// libtlmmodel: the attribute model, data model, constraint engine, device interface and LAN-fax phonebooks.
// The subsystems of this library add their sources to its target; this file gives the
// library its identity until they do.
extern "C" __attribute__((visibility("default"))) const char* TlmModelLibraryName() { return "tlmmodel"; }
