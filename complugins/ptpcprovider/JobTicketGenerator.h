// JobTicketGenerator: the provider library's job-ticket entry point. It builds a data model of its
// own for one job (the printer's product data and settings table, a device interface that talks
// to no device, the job's DEVMODE last) and writes the job ticket of that model in the form the
// caller's print stream takes it.
#pragma once

#include <cstdint>
#include <string>

#include "tlmwin/types.h"

struct DEVMODEW;

/// The forms a job ticket is handed out in.
enum TalmoJobTicketForm : DWORD {
  kTalmoJobTicketXml = 1,         ///< the XML document as it stands
  kTalmoJobTicketPjl = 2,         ///< every line a "@PJL ZVTK " comment, the last ended by CR LF
  kTalmoJobTicketPostScript = 3,  ///< "%TLMbegin: 001.0300", then a comment line a line of the document
  kTalmoJobTicketSpecialPages = 4,  ///< the job's special pages, as JobSpecialPages writes them
  /// Forms 3 and 4 of one model, in this order: a PostScript job asks once at its start.
  kTalmoJobTicketPostScriptAndSpecialPages = 5,
};

/// The special pages of an XML job ticket that a page stream asks for at their pages: the front
/// cover (page 1), the back cover ("last last": the document's last page), then each page
/// exception's ranges in the ticket's order, one line each: "FIRST LAST SIDES MEDIA-TYPE" and
/// LF, "-" for what the page keeps of the job's. A cover is one sheet: one-sided unless it is
/// printed on its back. Empty for a ticket that holds none, or that is no well-formed document.
std::string JobSpecialPages(std::string const& xml);

/// The PostScript comment form of an XML job ticket: its first line, then each line of the
/// document as a comment of its own ("%TLM " and the line), then "%TLMend"; every line ended by LF.
std::string JobTicketPostScriptComments(std::string const& xml);

/// Writes the job ticket of `printer`'s model over `devmode` (`devmodeSize` bytes, its public and
/// private parts) in `form` into a buffer of the library's that the caller gives back through
/// TalmoPtProviderFreeJobTicket. E_INVALIDARG for a null argument, an unknown form or bytes that
/// are no DEVMODE of this driver; E_FAIL when the model cannot be built.
extern "C" __attribute__((visibility("default"))) HRESULT TalmoPtProviderGetJobTicket(HANDLE printer,
                                                                                      DEVMODEW const* devmode,
                                                                                      DWORD devmodeSize, DWORD form,
                                                                                      BYTE** ticket, DWORD* size);
/// The same for a job printed with `passcode` (null or empty: none; at most 256 characters, else
/// E_INVALIDARG): the ticket carries it only sealed as the ticket's rules ask for the job (a
/// secure-print job's, scrambled with talmo-simple-1), never in the clear, else not at all.
extern "C" __attribute__((visibility("default"))) HRESULT TalmoPtProviderGetJobTicketWithPasscode(
    HANDLE printer, DEVMODEW const* devmode, DWORD devmodeSize, DWORD form, LPCWSTR passcode, BYTE** ticket,
    DWORD* size);
/// Gives back a buffer TalmoPtProviderGetJobTicket handed out; null does nothing.
extern "C" __attribute__((visibility("default"))) void TalmoPtProviderFreeJobTicket(BYTE* ticket);
