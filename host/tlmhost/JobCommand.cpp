// tlmhost job: list a printer's jobs, submit a file as a raw job and cancel a job.
#include <ostream>

#include "ShownText.h"
#include "SpoolerClient.h"
#include "UserFile.h"

namespace tlm::host {
namespace {

constexpr char kUsage[] = "job list PRINTER | submit PRINTER FILE | cancel PRINTER ID";

std::string StatusText(DWORD status) {
  if (status & JOB_STATUS_SPOOLING) return "spooling";
  if (status & JOB_STATUS_PAUSED) return "paused";
  if (status & JOB_STATUS_PRINTED) return "printed";
  if (status & JOB_STATUS_ERROR) return "error";
  return "queued";
}

int List(const Args& args, std::ostream& out) {
  if (args.size() != 2) throw SpoolerUsage{kUsage};
  PrinterHandle printer(U16(args[1]), PRINTER_ACCESS_USE);
  std::vector<BYTE> buffer;
  auto jobs = ListAll<JOB_INFO_2W>(buffer, "cannot list the jobs of '" + args[1] + "'",
                                   [&](LPBYTE b, DWORD n, LPDWORD need, LPDWORD ret) {
    return EnumJobsW(printer.Get(), 0, 0xFFFFFFFFu, 2, b, n, need, ret) != FALSE;
  });
  for (const auto& j : jobs) {
    out << j.JobId << "\t" << ShownText(U8(j.pDocument)) << "\t" << ShownText(U8(j.pUserName)) << "\t"
        << StatusText(j.Status) << "\t"
        << j.Size << "\n";
  }
  return 0;
}

// A job begun on a printer, aborted unless it was ended.
class OpenJob {
 public:
  OpenJob(HANDLE printer, const std::string& printerName, const std::u16string& document) : printer_(printer) {
    std::u16string datatype = u"RAW";
    std::u16string name = document;
    DOC_INFO_1W doc{name.data(), nullptr, datatype.data()};
    id_ = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&doc));
    if (id_ == 0) FailWithLastError("cannot start a job on '" + printerName + "'");
  }
  ~OpenJob() {
    if (!ended_) AbortPrinter(printer_);
  }
  OpenJob(const OpenJob&) = delete;
  OpenJob& operator=(const OpenJob&) = delete;
  DWORD Id() const { return id_; }
  void End(const std::string& printerName) {
    if (!EndDocPrinter(printer_)) FailWithLastError("cannot end job " + std::to_string(id_) + " on '" + printerName + "'");
    ended_ = true;
  }

 private:
  HANDLE printer_;
  DWORD id_ = 0;
  bool ended_ = false;
};

int Submit(const Args& args, std::ostream& out) {
  if (args.size() != 3) throw SpoolerUsage{kUsage};
  const std::string& printerName = args[1];
  std::filesystem::path file;
  try {
    file = CommandLinePath(args[2]);
  } catch (const FileError& error) {
    throw SpoolerFailure{std::string("cannot submit ") + error.what(), 0};
  }
  PrinterHandle printer(U16(printerName), PRINTER_ACCESS_USE);
  OpenJob job(printer.Get(), printerName, U16(file.filename().string()));
  try {
    ReadRegularFileInPieces(file, [&](const BYTE* data, std::size_t size) {
      DWORD written = 0;
      if (!WritePrinter(printer.Get(), const_cast<BYTE*>(data), static_cast<DWORD>(size), &written) || written != size)
        FailWithLastError("cannot write job " + std::to_string(job.Id()) + " on '" + printerName + "'");
    });
  } catch (const FileError& error) {
    throw SpoolerFailure{std::string("cannot submit ") + error.what(), 0};
  }
  job.End(printerName);
  out << "submitted job " << job.Id() << " to " << printerName << "\n";
  return 0;
}

int Cancel(const Args& args, std::ostream& out) {
  if (args.size() != 3) throw SpoolerUsage{kUsage};
  const std::string& text = args[2];
  DWORD id = 0;
  bool valid = !text.empty() && text.size() <= 10;
  for (char c : text) valid = valid && c >= '0' && c <= '9';
  if (valid && std::stoull(text) <= 0xFFFFFFFFull) id = static_cast<DWORD>(std::stoull(text));
  if (!valid || id == 0) throw SpoolerUsage{kUsage, "'" + text + "' is no job number"};
  PrinterHandle printer(U16(args[1]), PRINTER_ACCESS_USE);
  if (!SetJobW(printer.Get(), id, 0, nullptr, JOB_CONTROL_CANCEL))
    FailWithLastError("cannot cancel job " + text + " of '" + args[1] + "'",
                      {{ERROR_INVALID_PARAMETER, "The printer has no job of that number; `tlmhost job list PRINTER` "
                                                 "lists its jobs."}});
  out << "cancelled job " << text << "\n";
  return 0;
}

}  // namespace

int RunJob(const Args& args, std::ostream& out, std::ostream& err) {
  return RunSpoolerCommand("job", err, [&]() -> int {
    if (args.empty()) throw SpoolerUsage{kUsage};
    if (args[0] == "list") return List(WithoutOptionsEnd(args), out);
    if (args[0] == "submit") return Submit(WithoutOptionsEnd(args), out);
    if (args[0] == "cancel") return Cancel(WithoutOptionsEnd(args), out);
    throw SpoolerUsage{kUsage};
  });
}

}  // namespace tlm::host
