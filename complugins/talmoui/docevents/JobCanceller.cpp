// Cancelling a refused job: delete what the spooler can delete, mark the rest "NUL" so the
// rendering side sends nothing to the printer.
#include "JobCanceller.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "tlmwin/spooler.h"

namespace {

/// Whether the job's data type names EMF.
bool IsEmfJob(HANDLE printer, DWORD jobId) {
  DWORD needed = 0;
  GetJobW(printer, jobId, 1, nullptr, 0, &needed);
  if (needed < sizeof(JOB_INFO_1W)) return false;
  std::vector<BYTE> buffer(needed);
  if (!GetJobW(printer, jobId, 1, buffer.data(), needed, &needed)) return false;
  auto const* info = reinterpret_cast<JOB_INFO_1W const*>(buffer.data());
  if (!info->pDatatype) return false;
  return std::u16string_view(info->pDatatype).find(u"EMF") != std::u16string_view::npos;
}

}  // namespace

void JobCanceller::CancelJob(HANDLE printer, DWORD jobId, bool xpsDriver, VirtualizedPDevJobDataMgr& channel) {
  if (IsEmfJob(printer, jobId)) {
    SetJobW(printer, jobId, 0, nullptr, JOB_CONTROL_DELETE);
    channel.SetJobDataInt(kDeletedItem, 1);
    return;
  }
  if (xpsDriver) {
    SetJobW(printer, jobId, 0, nullptr, JOB_CONTROL_DELETE);
    return;
  }
  channel.SetJobDataInt(kDiscardItem, 1);
  channel.SetJobDataString(kOutputItem, CXString(u"NUL"));
}
