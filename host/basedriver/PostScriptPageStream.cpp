// The PostScript job stream's parts.
#include "PostScriptPageStream.h"

#include "PageStreamProlog.h"

namespace {

// The DEVMODE's automatic tray: the printer picks, the stream asks for none.
constexpr short kAutoBin = 7;

}  // namespace

namespace PostScriptPageStream {

std::string Prolog(std::string const& ticket) {
  // The job ticket's comments belong to the header, right after its first line.
  std::string prolog = kPageStreamProlog;
  std::size_t const firstLine = prolog.find('\n');
  if (!ticket.empty() && firstLine != std::string::npos) prolog.insert(firstLine + 1, ticket);
  return prolog;
}

std::string Setup(JobSettings const& settings, long width, long height) {
  std::string request = "<< /PageSize [" + std::to_string(width) + " " + std::to_string(height) + "]";
  request += " /NumCopies " + std::to_string(settings.copies);
  request += std::string(" /Collate ") + (settings.collate ? "true" : "false");
  request += std::string(" /Duplex ") + (settings.sides == JobSides::kOneSided ? "false" : "true");
  request += std::string(" /Tumble ") + (settings.sides == JobSides::kShortEdge ? "true" : "false");
  if (std::string const type = settings.MediaTypeName(); !type.empty()) request += " /MediaType (" + type + ")";
  if (settings.source > 0 && settings.source != kAutoBin) request += " /MediaPosition " + std::to_string(settings.source);
  // The bin's keyword is the driver's own (letters only): it goes into the string as it stands.
  if (!settings.outputBin.empty()) request += " /OutputType (" + settings.outputBin + ")";
  return request + " >> setpagedevice\n";
}

std::string SpecialPagesRequest(JobTicket::SpecialPages const& pages) {
  std::string request = "<<";
  if (!pages.sides.empty()) {
    request += std::string(" /Duplex ") + (pages.sides == "one-sided" ? "false" : "true");
    request += std::string(" /Tumble ") + (pages.sides == "two-sided-short-edge" ? "true" : "false");
  }
  // The keyword holds letters, digits, '-' and '_' alone (ParseSpecialPages): it goes into the
  // string as it stands.
  if (!pages.mediaType.empty()) request += " /MediaType (" + pages.mediaType + ")";
  return request + " >> setpagedevice\n";
}

std::string PageMatrix(JobSettings const& settings, int dpiX, int dpiY, long height) {
  if (settings.landscape)
    return "[0 72 " + std::to_string(dpiX) + " div 72 " + std::to_string(dpiY) + " div 0 0 0] concat\n";
  return "[72 " + std::to_string(dpiX) + " div 0 0 -72 " + std::to_string(dpiY) + " div 0 " + std::to_string(height) +
         "] concat\n";
}

std::string PageContent(DWORD page, int x, int y, long size) {
  return "/Helvetica findfont [" + std::to_string(size) + " 0 0 " + std::to_string(-size) + " 0 0] makefont setfont " +
         std::to_string(x) + " " + std::to_string(y) + " moveto (Page " + std::to_string(page) + ") show\n";
}

}  // namespace PostScriptPageStream
