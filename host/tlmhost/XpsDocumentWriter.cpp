// The XPS document writer's rendering side, played by the host: the stream of a job printed
// through the XPS print path, in the printer's language, from the settings of the application's
// print ticket (its DEVMODE snapshot), else the printer's own.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ByteBuffer.h"
#include "DocumentWriterStream.h"
#include "JobListRegistry.h"
#include "JobTicket.h"
#include "PrintTicketManager.h"
#include "TicketFile.h"
#include "tlmwin/registry.h"
#include "tlmwin/spooler.h"
#include "tlmwin/errors.h"
#include "tlmwin/text.h"
#include "tlmwin/ui.h"

namespace {

constexpr int kDefaultDpi = 600;
// The longest language name read from the driver data.
constexpr DWORD kMaxLanguageBytes = 64;
// A ticket far smaller than any real one is none, as the document events take it.
constexpr std::size_t kMinTicketBytes = 2001;

// The printer's driver data "xPDL", lower case; empty when it has none.
std::string LanguageOf(HANDLE printer) {
  char16_t data[kMaxLanguageBytes / 2] = {};
  DWORD type = 0, needed = 0;
  if (GetPrinterDataExW(printer, u"PrinterDriverData", u"xPDL", &type, reinterpret_cast<LPBYTE>(data),
                        sizeof data - sizeof data[0], &needed) != ERROR_SUCCESS ||
      type != REG_SZ)
    return {};
  std::string text;
  for (char16_t const* c = data; *c; ++c) text.push_back(*c < 0x80 ? static_cast<char>(*c >= 'A' && *c <= 'Z' ? *c + 32 : *c) : '?');
  return text;
}

// The DEVMODE the ticket carries as its snapshot: the ticket's text from its first '<' to its
// first NUL, in the ANSI code page, as the document events read it. Empty when it has none.
std::vector<BYTE> TicketDevmode(BYTE const* ticket, std::size_t size) {
  if (!ticket || size < kMinTicketBytes) return {};
  std::size_t start = 0, end = 0;
  while (start < size && ticket[start] != '<') ++start;
  for (end = start; end < size && ticket[end] != 0;) ++end;
  if (end == start || end - start > 0x7FFFFFFF) return {};
  auto const* text = reinterpret_cast<char const*>(ticket + start);
  int const length = static_cast<int>(end - start);
  int const wide = MultiByteToWideChar(CP_ACP, 0, text, length, nullptr, 0);
  if (wide <= 0) return {};
  std::vector<WCHAR> utf16(static_cast<std::size_t>(wide) + 1, 0);
  MultiByteToWideChar(CP_ACP, 0, text, length, utf16.data(), wide);
  tlm::host::TicketApartment apartment;  // the ticket's text is read into a DOM document
  ByteBuffer devmode;
  if (PrintTicketManager::GetDevmodeFromPrintTicketString(utf16.data(), devmode) != S_OK) return {};
  return std::vector<BYTE>(devmode.begin(), devmode.end());
}

// The printer's DEVMODE as the driver gives it (the user's kept one, else the printer's own).
std::vector<BYTE> PrinterDevmode(HANDLE printer, std::u16string name) {
  LONG const size = DocumentPropertiesW(nullptr, printer, name.data(), nullptr, nullptr, 0);
  if (size < static_cast<LONG>(sizeof(DEVMODEW))) return {};
  std::vector<BYTE> devmode(static_cast<std::size_t>(size));
  if (DocumentPropertiesW(nullptr, printer, name.data(), reinterpret_cast<DEVMODEW*>(devmode.data()), nullptr,
                          DM_OUT_BUFFER) != IDOK)
    return {};
  return devmode;
}

int DpiOf(std::vector<BYTE> const& devmode) {
  if (devmode.size() < sizeof(DEVMODEW)) return kDefaultDpi;
  auto const* dm = reinterpret_cast<DEVMODEW const*>(devmode.data());
  if ((dm->dmFields & DM_YRESOLUTION) && dm->dmYResolution >= 72 && dm->dmYResolution <= 2400) return dm->dmYResolution;
  return kDefaultDpi;
}

}  // namespace

/// Writes the stream of the job begun on `printer` (`name`'s handle): `pages` pages in the
/// printer's language with the settings of `ticket` (`ticketSize` bytes, may be none). 0 when
/// the stream is spooled or the printer's language is none the writer renders, else the error
/// of the spooler's refused write.
extern "C" DWORD TlmhostWriteXpsJobStream(HANDLE printer, char16_t const* name, BYTE const* ticket,
                                          std::size_t ticketSize, unsigned long pages) {
  std::string const language = LanguageOf(printer);
  if (language != "pclxl" && language != "postscript") return 0;
  bool const postScript = language == "postscript";
  std::vector<BYTE> devmode = TicketDevmode(ticket, ticketSize);
  if (devmode.empty()) devmode = PrinterDevmode(printer, name ? name : u"");
  BaseDriverKind const& kind = postScript ? BaseDriverKind::PostScript() : BaseDriverKind::Pcl();
  JobSettings const settings = JobSettings::FromDevmode(kind, devmode.data(), devmode.size()).value_or(JobSettings{});
  // The passcode the plug-in handed the job at its start, for the ticket to seal; wiped after.
  std::vector<BYTE> item = JobListRegistry::Instance().KeptItem(printer, JobTicket::kPasscodeItem);
  std::u16string passcode = JobTicket::PasscodeOfItem(item.data(), item.size());
  std::fill(item.begin(), item.end(), BYTE{0});
  std::string const jobTicket =
      JobTicket::OfDevmode(printer, devmode.data(), devmode.size(),
                           postScript ? JobTicket::Form::kPostScript : JobTicket::Form::kPjl, passcode);
  std::fill(passcode.begin(), passcode.end(), u'\0');
  for (std::string const& piece :
       DocumentWriterStream(postScript ? DocumentLanguage::kPostScript : DocumentLanguage::kPclXl, settings,
                            DpiOf(devmode), static_cast<DWORD>(pages), PclXlClass{}, jobTicket)) {
    DWORD written = 0;
    if (!WritePrinter(printer, const_cast<char*>(piece.data()), static_cast<DWORD>(piece.size()), &written) ||
        written != piece.size())
      return GetLastError() ? GetLastError() : ERROR_WRITE_FAULT;
  }
  return 0;
}

/// From now on the job data the driver makes for the printer handle's XPS job is handed to the
/// document writer as the driver empties it (once the job's start has made it).
extern "C" void TlmhostKeepXpsJobItems(HANDLE printer) { JobListRegistry::Instance().Keep(printer); }

/// Writes the item list of the handle's XPS job `job` from the job data handed over since
/// TlmhostKeepXpsJobItems (none when the driver made none), and hands nothing over any more;
/// 0, or the error.
extern "C" DWORD TlmhostWriteXpsJobItems(HANDLE printer, DWORD job) {
  std::map<std::int32_t, std::vector<BYTE>> items;
  for (JobDataItem& item : JobListRegistry::Instance().TakeKept(printer)) items[item.id] = std::move(item.bytes);
  if (job == 0) return 0;
  if (tlm::platform::WriteJobItemList(printer, job, items)) return 0;
  return GetLastError() ? GetLastError() : ERROR_WRITE_FAULT;
}
