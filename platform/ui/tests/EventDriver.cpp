// A driver user-interface module for the printer device-context tests: it answers no DEVMODE and
// no capability, records every document event it gets (a line each into the file that
// TLM_EVENT_LOG names) and refuses the start of a document while TLM_EVENT_REFUSE is set.
#include <cstdio>
#include <cstdlib>

#include "tlmwin/printoem.h"

#define TLM_TEST_EXPORT extern "C" __attribute__((visibility("default")))

TLM_TEST_EXPORT LONG DrvDocumentPropertySheets(PPROPSHEETUI_INFO, LPARAM) { return -1; }

TLM_TEST_EXPORT DWORD DrvDeviceCapabilities(HANDLE, PWSTR, WORD, PVOID, PDEVMODEW) { return 0xFFFFFFFFu; }

TLM_TEST_EXPORT INT DrvDocumentEvent(HANDLE printer, HDC dc, INT event, ULONG, PVOID, ULONG, PVOID) {
  if (char const* log = std::getenv("TLM_EVENT_LOG")) {
    if (FILE* file = std::fopen(log, "a")) {
      std::fprintf(file, "%d %s %s\n", event, printer ? "printer" : "-", dc ? "dc" : "-");
      std::fclose(file);
    }
  }
  if (event == DOCUMENTEVENT_STARTDOC && std::getenv("TLM_EVENT_REFUSE")) return DOCUMENTEVENT_FAILURE;
  return DOCUMENTEVENT_SUCCESS;
}
