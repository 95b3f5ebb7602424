// PclXlPageStream: the parts of a PCL XL printer's job stream: the PJL job around one PCL XL
// session, each page begun with the media and sides the job asks for, its content, its end.
#pragma once

#include <string>

#include "JobSettings.h"
#include "tlmwin/types.h"

/// The protocol class a printer's PCL XL stream header names.
struct PclXlClass {
  int high = 2, low = 0;
};

namespace PclXlPageStream {

/// The job's opening: PJL's universal exit and job, the job's PJL settings, `pjlLines` (whole
/// "@PJL " lines, each ended by CR LF), the language switch, the PCL XL stream header, the
/// session at `dpi` and its data source.
std::string Opening(JobSettings const& settings, int dpi, PclXlClass protocol, std::string const& pjlLines);
/// BeginPage of page `page` (from 1): orientation, media size, tray, media type, output bin
/// and sides.
std::string PageBegin(JobSettings const& settings, DWORD page);
/// The page's own content: its number in black at (`x`, `y`) device units, `height` units high.
std::string PageContent(JobSettings const& settings, DWORD page, int x, int y, int height);
/// EndPage, with the copies of an uncollated job.
std::string PageEnd(JobSettings const& settings);
/// The session's and the job's end.
std::string Closing();

}  // namespace PclXlPageStream
