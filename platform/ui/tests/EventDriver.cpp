// A driver user-interface module for the printer device-context tests (each load noted in the file
// TLM_EVENT_LOADS names): it answers no DEVMODE and
// no capability, records every document event it gets (a line each into the file that
// TLM_EVENT_LOG names), refuses the start of a document while TLM_EVENT_REFUSE is set, fails the
// event whose number TLM_EVENT_FAIL holds (as a driver whose page stream the spool file refused), and while
// TLM_EVENT_DPI is set hands back a DEVMODE of its own at CREATEDCPRE and RESETDCPRE (that
// resolution) and releases it when it gets it back.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tlmwin/memory.h"
#include "tlmwin/printoem.h"
#include "tlmwin/ui.h"
#include "tlmwin/unicode.h"

#define TLM_TEST_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// What a create-DC or reset-DC record carries: the device, the caller's resolution or "none".
std::string RecordText(ULONG inSize, PVOID in) {
  if (!in || inSize < sizeof(DOCEVENT_CREATEDCPRE)) return " no-record";
  auto const* record = static_cast<DOCEVENT_CREATEDCPRE const*>(in);
  std::string text = " " + (record->pszDevice ? tlm::platform::Utf16ToUtf8(record->pszDevice) : std::string("-"));
  text += record->pdm ? " dpi" + std::to_string(record->pdm->dmPrintQuality) : std::string(" none");
  return text + (record->bIC ? " ic" : " dc");
}

// Whether the POST event got back the DEVMODE this module handed out (and releases it).
std::string HandedBackText(ULONG inSize, PVOID in) {
  if (!in || inSize < sizeof(PVOID)) return " no-record";
  auto* devmode = *static_cast<DEVMODEW**>(in);
  if (!devmode) return " null";
  std::string const text = " own" + std::to_string(devmode->dmPrintQuality);
  LocalFree(devmode);
  return text;
}

// Each load of the module adds a line to the file TLM_EVENT_LOADS names: how often a caller
// loaded it.
__attribute__((constructor)) void NoteLoad() {
  if (char const* loads = std::getenv("TLM_EVENT_LOADS"))
    if (FILE* file = std::fopen(loads, "a")) {
      std::fputs("loaded\n", file);
      std::fclose(file);
    }
}

}  // namespace

TLM_TEST_EXPORT LONG DrvDocumentPropertySheets(PPROPSHEETUI_INFO, LPARAM) { return -1; }

TLM_TEST_EXPORT DWORD DrvDeviceCapabilities(HANDLE, PWSTR, WORD, PVOID, PDEVMODEW) { return 0xFFFFFFFFu; }

TLM_TEST_EXPORT INT DrvDocumentEvent(HANDLE printer, HDC dc, INT event, ULONG inSize, PVOID in, ULONG outSize,
                                     PVOID out) {
  std::string details;
  char const* dpi = std::getenv("TLM_EVENT_DPI");
  if (event == DOCUMENTEVENT_CREATEDCPRE || event == DOCUMENTEVENT_RESETDCPRE) {
    details = RecordText(inSize, in);
    if (dpi && out && outSize >= sizeof(PDEVMODEW)) {
      auto* own = static_cast<DEVMODEW*>(LocalAlloc(LPTR, sizeof(DEVMODEW)));
      own->dmSize = sizeof(DEVMODEW);
      own->dmFields = DM_PRINTQUALITY;
      own->dmPrintQuality = static_cast<short>(std::atoi(dpi));
      *static_cast<PDEVMODEW*>(out) = own;
    }
  } else if (event == DOCUMENTEVENT_CREATEDCPOST || event == DOCUMENTEVENT_RESETDCPOST) {
    details = HandedBackText(inSize, in);
  } else if (event == DOCUMENTEVENT_ESCAPE && in && inSize >= sizeof(DOCEVENT_ESCAPE)) {
    details = " escape" + std::to_string(static_cast<DOCEVENT_ESCAPE const*>(in)->iEscape);
  }
  if (char const* log = std::getenv("TLM_EVENT_LOG")) {
    if (FILE* file = std::fopen(log, "a")) {
      std::fprintf(file, "%d %s %s%s\n", event, printer ? "printer" : "-", dc ? "dc" : "-", details.c_str());
      std::fclose(file);
    }
  }
  if (event == DOCUMENTEVENT_STARTDOC && std::getenv("TLM_EVENT_REFUSE")) return DOCUMENTEVENT_FAILURE;
  if (char const* fail = std::getenv("TLM_EVENT_FAIL"); fail && std::atoi(fail) == event) return DOCUMENTEVENT_FAILURE;
  return DOCUMENTEVENT_SUCCESS;
}
