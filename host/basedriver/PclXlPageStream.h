// PclXlPageStream: the parts of a PCL XL printer's job stream: the PJL job around one PCL XL
// session, each page begun with the media and sides the job asks for, its content, its end.
#pragma once

#include <string>

#include "ByteBuffer.h"
#include "CXString.h"
#include "JobSettings.h"
#include "tlmwin/types.h"

/// The protocol class a printer's PCL XL stream header names.
struct PclXlClass {
  int high = 2, low = 0;
};

/// The parts of one job's stream, made in turn by one writer: it asks the host for the code page
/// of the stream's texts once, when it is made (a job's texts are in one code page), and keeps
/// its buffers from part to part. Each part has the same bytes as the function of its name below.
class PclXlJobStream {
 public:
  PclXlJobStream();
  std::string Opening(JobSettings const& settings, int dpi, PclXlClass protocol, std::string const& pjlLines);
  std::string PageBegin(JobSettings const& settings, DWORD page);
  std::string PageContent(JobSettings const& settings, DWORD page, int x, int y, int height);
  std::string PageEnd(JobSettings const& settings);
  /// One whole page: its begin, its content and its end, in one piece.
  std::string Page(JobSettings const& settings, DWORD page, int x, int y, int height);
  std::string Closing();

 private:
  void AppendPageBegin(JobSettings const& settings, DWORD page, std::string& out);
  void AppendPageContent(JobSettings const& settings, DWORD page, int x, int y, int height, std::string& out);
  void AppendPageEnd(JobSettings const& settings, std::string& out);
  /// Appends what the emitter wrote into the buffer and empties the buffer.
  void Take(std::string& out);
  CXString const& MediaType(JobSettings const& settings);

  UINT codePage_;
  ByteBuffer buffer_;
  CXString const font_;
  std::string mediaTypeName_;
  CXString mediaType_;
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
