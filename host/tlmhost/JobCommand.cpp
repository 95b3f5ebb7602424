// tlmhost job: list a printer's jobs.
#include <ostream>

#include "SpoolerClient.h"

namespace tlm::host {
namespace {

constexpr char kUsage[] = "job list PRINTER";

std::string StatusText(DWORD status) {
  if (status & JOB_STATUS_SPOOLING) return "spooling";
  if (status & JOB_STATUS_PAUSED) return "paused";
  if (status & JOB_STATUS_PRINTED) return "printed";
  if (status & JOB_STATUS_ERROR) return "error";
  return "queued";
}

}  // namespace

int RunJob(const Args& args, std::ostream& out, std::ostream& err) {
  return RunSpoolerCommand("job", err, [&]() -> int {
    if (args.size() != 2 || args[0] != "list") throw SpoolerUsage{kUsage};
    PrinterHandle printer(U16(args[1]), PRINTER_ACCESS_USE);
    std::vector<BYTE> buffer;
    auto jobs = ListAll<JOB_INFO_2W>(buffer, "cannot list the jobs", [&](LPBYTE b, DWORD n, LPDWORD need, LPDWORD ret) {
      return EnumJobsW(printer.Get(), 0, 0xFFFFFFFFu, 2, b, n, need, ret) != FALSE;
    });
    for (const auto& j : jobs) {
      out << j.JobId << "\t" << U8(j.pDocument) << "\t" << U8(j.pUserName) << "\t" << StatusText(j.Status) << "\t"
          << j.Size << "\n";
    }
    return 0;
  });
}

}  // namespace tlm::host
