// JobCanceller: cancels a print job a print feature refused, as the job's data type allows:
// EMF and XPS-driver jobs are deleted from the queue, other jobs are marked for the rendering
// side to throw away.
#pragma once

#include "VirtualizedPDevJobDataMgr.h"
#include "tlmwin/types.h"

class JobCanceller {
 public:
  enum Item : std::int32_t { kDeletedItem = 4, kDiscardItem = 5, kOutputItem = 6 };

  /// Cancels job `jobId` of `printer`; its marks go through `channel`.
  static void CancelJob(HANDLE printer, DWORD jobId, bool xpsDriver, VirtualizedPDevJobDataMgr& channel);
};
