// The XPS path's job stream, in PostScript or PCL XL, from the job's settings.
#include "DocumentWriterStream.h"

#include "PostScriptPageStream.h"

namespace {

// Where the page's own content goes, in device units from the top left, and its size in points,
// as on a device context's pages.
constexpr int kContentX = 300, kContentY = 300, kContentPoints = 12;

// Sizes in tenths of a millimetre of the papers a DEVMODE names by number.
struct Paper {
  short number;
  long width, length;
};
constexpr Paper kPapers[] = {{1, 2159, 2794}, {5, 2159, 3556}, {9, 2100, 2970}, {8, 2970, 4200}, {11, 1480, 2100}};

// The media's width and length in points.
void MediaPoints(JobSettings const& settings, long& width, long& length) {
  long w = 2159, l = 2794;
  for (Paper const& paper : kPapers)
    if (paper.number == settings.paper) w = paper.width, l = paper.length;
  if (settings.paperWidth > 0 && settings.paperLength > 0) w = settings.paperWidth, l = settings.paperLength;
  width = (w * 72 + 127) / 254;
  length = (l * 72 + 127) / 254;
}

}  // namespace

std::vector<std::string> DocumentWriterStream(DocumentLanguage language, JobSettings const& settings, int dpi,
                                              DWORD pages, PclXlClass protocol, std::string const& ticket) {
  std::vector<std::string> pieces;
  long const size = static_cast<long>(kContentPoints) * dpi / 72;
  if (language == DocumentLanguage::kPclXl) {
    PclXlJobStream stream;
    pieces.push_back(stream.Opening(settings, dpi, protocol, ticket));
    for (DWORD page = 1; page <= pages; ++page)
      pieces.push_back(stream.Page(settings, page, kContentX, kContentY, static_cast<int>(size)));
    pieces.push_back(stream.Closing());
    return pieces;
  }
  long width = 0, length = 0;
  MediaPoints(settings, width, length);
  pieces.push_back(PostScriptPageStream::Prolog(ticket) + "%%BeginSetup\n" + PostScriptPageStream::Setup(settings, width, length) +
                   "%%EndSetup\n");
  for (DWORD page = 1; page <= pages; ++page)
    pieces.push_back("%%Page: " + std::to_string(page) + " " + std::to_string(page) + "\nsave\n" +
                     PostScriptPageStream::PageMatrix(settings, dpi, dpi, length) +
                     PostScriptPageStream::PageContent(page, kContentX, kContentY, size) + "restore\nshowpage\n");
  pieces.push_back("%%EOF\n");
  return pieces;
}
