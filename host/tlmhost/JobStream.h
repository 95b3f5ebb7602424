// JobStream: a job's spooled stream read back for `job show`: its language, the PJL lines and the
// job ticket before it, the settings its setup and each of its pages ask for.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tlm::host {

struct JobStreamPage {
  /// The page's settings in order, each "name=value".
  std::vector<std::string> settings;
};

struct JobStreamSummary {
  /// "pclxl", "postscript", "pcl", or "unknown"; "empty" for a stream of no bytes.
  std::string language;
  /// The PJL command lines (the job ticket's comment lines left out), as they stand.
  std::vector<std::string> pjl;
  /// The job ticket's lines without their comment prefix.
  std::vector<std::string> ticket;
  /// The job's own settings: PostScript's page-device request, each "name=value".
  std::vector<std::string> setup;
  std::vector<JobStreamPage> pages;
  /// Where the stream stops making sense, empty for a whole stream.
  std::string damage;
};

/// Reads a job's stream; never fails: what it cannot read is named in `damage`.
JobStreamSummary ReadJobStream(std::string_view bytes);

}  // namespace tlm::host
