// PrintJob: a print job's information as the spooler reports it, and the job identification key
// that printers of the Pendra controller family expect.
#pragma once

#include <vector>

#include "CXString.h"
#include "tlmwin/types.h"

/// The last job information read, one spooler job structure with its strings. Used on one thread.
class PrintJob {
 public:
  /// No information; level 0.
  PrintJob();
  /// Reads the job's information at once (GetJobInfo).
  PrintJob(HANDLE printer, DWORD jobId, DWORD level);
  virtual ~PrintJob();

  /// The job's information of `level` in the object's buffer, or null when the spooler has none.
  BYTE* GetJobInfo(HANDLE printer, DWORD jobId, DWORD level);
  /// The buffer (null when empty) and its size in bytes.
  BYTE* GetJobInfoPtr();
  DWORD GetJobInfoSize() const;
  /// "8", the user name padded or cut to 39 characters, and when the job can be read its
  /// submission time as "%02d%02d%02d%02d" (hour, minute, second, hundredths).
  static CXString GetPendraPrintJobIDkey(HANDLE printer, DWORD jobId, CXString const& userName);

 private:
  DWORD m_infoLevel;
  std::vector<BYTE> m_info;
};
