// JobTrackerLauncher: whether a job gets the job-tracker program, and its start with the
// printer, job key, document name and device address, each one argument whatever it holds.
#pragma once

#include <vector>

#include "CXString.h"
#include "tlmwin/types.h"

class JobTrackerLauncher {
 public:
  /// What decides whether the tracker starts for a job.
  struct Conditions {
    LONG trackerSetting = 0;      ///< device setting 256 (7751: no tracker)
    LONG jobType = 0;             ///< feature 36
    LONG deviceMode = 0;          ///< device setting 750 (9681: no tracker)
    CXString applicationName;     ///< blank: no tracker
    CXString printToFile;         ///< item 3; any text: no tracker
    DWORD notifyOn = 1;           ///< the user's "NotifyOn"
    bool interactive = true;      ///< the process may show windows
    DWORD watermarkItem = 0;      ///< item 11
    CXString productId;           ///< "QLIS": no tracker
    bool cancelled = false;
    CXString output;              ///< item 101; "NUL": no tracker
  };
  static bool ShouldStart(Conditions const& conditions);

  /// The tracker's arguments after the program: printer, job key, document name, address.
  static std::vector<CXString> Arguments(CXString const& printer, CXString const& jobKey, CXString const& document,
                                         CXString const& address);
  /// The command line that the platform's process start splits back into `program` and exactly
  /// `arguments` (no shell is involved).
  static CXString CommandLine(CXString const& program, std::vector<CXString> const& arguments);
  /// Starts the tracker in `folder`; false when it could not be started.
  static bool Start(CXString const& program, std::vector<CXString> const& arguments, CXString const& folder);
};
