// tlmhost job: list a printer's jobs, submit a file as a raw job, print pages through a device
// context as an application does, cancel a job and show the data items its device context handed
// to the rendering side.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <ostream>
#include <sstream>

#include "tlmwin/gdi.h"
#include "tlmwin/paths.h"
#include "tlmwin/ui.h"

#include "CommandModules.h"
#include "DialogAnswers.h"
#include "FaxJobDevmode.h"
#include "JobStream.h"
#include "ShownText.h"
#include "SpoolerClient.h"
#include "UserFile.h"
#include "XpsJobPrint.h"

namespace tlm::host {
namespace {

constexpr char kUsage[] =
    "job list PRINTER | submit PRINTER FILE | print PRINTER [--pages N] [--document NAME] [--devmode FILE] "
    "[--answers FILE] [--fax NUMBER[,NUMBER...]] [--xps [--ticket FILE]] | cancel PRINTER ID | items PRINTER ID | show PRINTER ID";
// The most pages a printed job may have.
constexpr unsigned long kMaxPages = 9999;
#ifndef ERROR_PRINT_CANCELLED
#define ERROR_PRINT_CANCELLED 63L
#endif
// The largest item list read; the rendering side keeps items of at most 16 MB each.
constexpr std::size_t kMaxItemList = 64u * 1024u * 1024u;
// The largest spooled stream job show reads back.
constexpr std::size_t kMaxShownStream = 256u * 1024u * 1024u;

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

// A printer device context, deleted at the end of its scope.
class PrinterDc {
 public:
  PrinterDc(const std::string& printer, const DEVMODEW* devmode) {
    std::u16string const name = U16(printer);
    dc_ = CreateDCW(nullptr, name.c_str(), nullptr, devmode);
    if (!dc_) FailWithLastError("cannot make a device context of '" + printer + "'");
  }
  ~PrinterDc() { DeleteDC(dc_); }
  PrinterDc(const PrinterDc&) = delete;
  PrinterDc& operator=(const PrinterDc&) = delete;
  HDC Get() const { return dc_; }

 private:
  HDC dc_ = nullptr;
};

// The DEVMODE of a user's file, its sizes checked against the file before the driver sees it.
std::vector<BYTE> DevmodeFile(const std::string& name) {
  constexpr std::size_t kMaxDevmode = 64u * 1024u, kMinPublic = offsetof(DEVMODEW, dmFormName);
  std::vector<BYTE> bytes;
  try {
    bytes = ReadRegularFile(name, kMaxDevmode);
  } catch (const FileError& error) {
    throw SpoolerFailure{"cannot read " + name + ": " + error.what(), 0};
  }
  DEVMODEW head{};
  if (bytes.size() >= kMinPublic) std::memcpy(&head, bytes.data(), kMinPublic);
  if (bytes.size() < kMinPublic || head.dmSize < kMinPublic || head.dmSize > sizeof(DEVMODEW) ||
      static_cast<std::size_t>(head.dmSize) + head.dmDriverExtra > bytes.size())
    throw SpoolerFailure{name + " is no DEVMODE: its sizes do not fit its " + std::to_string(bytes.size()) + " bytes", 0};
  bytes.resize(std::max<std::size_t>(static_cast<std::size_t>(head.dmSize) + head.dmDriverExtra, sizeof(DEVMODEW)));
  return bytes;
}

// The number of pages of --pages: 1 to kMaxPages.
unsigned long PageCount(const Options& options) {
  if (!options.Has("--pages")) return 1;
  const std::string text = options.Value("--pages");
  bool valid = !text.empty() && text.size() <= 4;
  for (char c : text) valid = valid && c >= '0' && c <= '9';
  unsigned long const pages = valid ? std::stoul(text) : 0;
  if (pages == 0 || pages > kMaxPages) throw SpoolerUsage{kUsage, "--pages takes a number from 1 to 9999"};
  return pages;
}

// print --xps: the job through the XPS print path, with the application's ticket when given.
int PrintXps(const Options& options, bool xps, unsigned long pages, const std::u16string& document, std::ostream& out) {
  // The largest ticket an application hands the path here.
  constexpr std::size_t kMaxTicket = 4u * 1024u * 1024u;
  if (!xps) throw SpoolerUsage{kUsage, "--ticket is for --xps"};
  if (options.Has("--devmode")) throw SpoolerUsage{kUsage, "--xps takes a ticket, not a DEVMODE"};
  XpsJobRequest request{options.positional[0], document, pages, {}};
  if (options.Has("--ticket")) {
    std::string const file = options.Value("--ticket");
    if (file.empty()) throw SpoolerUsage{kUsage, "--ticket needs a file"};
    try {
      request.ticket = ReadRegularFile(CommandLinePath(file), kMaxTicket);
    } catch (const FileError& error) {
      throw SpoolerFailure{"cannot read " + file + ": " + error.what(), 0};
    }
  }
  DWORD const job = PrintXpsJob(request);
  out << "printed job " << job << " of " << pages << (pages == 1 ? " page" : " pages") << " to " << request.printer
      << "\n";
  return 0;
}

// Whether the spooler no longer has job `job` of `printer`: the driver deleted it.
bool JobGone(const std::string& printer, DWORD job) {
  PrinterHandle handle(U16(printer), PRINTER_ACCESS_USE);
  return tlm::host::JobGone(handle.Get(), job);
}

// A page of a printed job failed: the job is aborted, and the failure is reported with the
// error of the failed call (the abort's own events must not replace it), or as the driver's
// cancellation when the driver deleted the job.
[[noreturn]] void FailPrintedJob(HDC dc, const std::string& printer, DWORD job, const std::string& what) {
  DWORD const error = GetLastError();
  AbortDoc(dc);
  if (JobGone(printer, job)) FailCancelledByDriver(printer, job);
  SetLastError(error);
  FailWithLastError(what);
}

// Prints pages as an application does: a device context of the printer, a document of N pages
// (each says its number), the document ended and the context deleted; the printer's driver sees
// every step as its document events. With --xps the job goes the XPS print path instead.
int Print(const Args& args, std::ostream& out) {
  Options options(args, 1, {"--pages", "--document", "--devmode", "--answers", "--ticket", "--fax"}, kUsage, {}, {"--xps"});
  bool const xps = options.Has("--xps");
  if (options.positional.size() != 1) throw SpoolerUsage{kUsage};
  const std::string& printer = options.positional[0];
  unsigned long const pages = PageCount(options);
  std::u16string const document = U16(options.Value("--document", "Document"));
  if (options.Has("--answers") && options.Value("--answers").empty()) throw SpoolerUsage{kUsage, "--answers needs a file"};
  // The driver's dialogs are answered from the file, else on the terminal, before the job starts.
  std::unique_ptr<ScopedDialogHost> dialogs =
      options.Has("--answers") ? std::make_unique<ScopedDialogHost>(ReadDialogAnswers(options.Value("--answers")))
                               : std::make_unique<ScopedDialogHost>();
  if (options.Has("--fax") && (xps || options.Has("--ticket") || options.Has("--devmode")))
    throw SpoolerUsage{kUsage, "--fax makes the job's DEVMODE: it takes no --devmode, --xps or --ticket"};
  if (xps || options.Has("--ticket")) return PrintXps(options, xps, pages, document, out);
  std::vector<BYTE> devmode;
  if (options.Has("--devmode")) {
    if (options.Value("--devmode").empty()) throw SpoolerUsage{kUsage, "--devmode needs a file"};
    devmode = DevmodeFile(options.Value("--devmode"));
  }
  PrinterHandle check(U16(printer), PRINTER_ACCESS_USE);  // a clear error for a printer that is not there
  // A fax job as the driver's fax dialog leaves it: the recipients in the fax data file, the
  // fax job type in the DEVMODE.
  if (options.Has("--fax")) devmode = FaxJobDevmodeInModule(printer, options.Value("--fax"), kUsage);
  PrinterDc dc(printer, devmode.empty() ? nullptr : reinterpret_cast<const DEVMODEW*>(devmode.data()));
  DOCINFOW info{sizeof(DOCINFOW), document.c_str(), nullptr, nullptr, 0};
  int const job = StartDocW(dc.Get(), &info);
  if (job <= 0)
    FailWithLastError("cannot start a document on '" + printer + "'",
                      {{ERROR_PRINT_CANCELLED, "The printer's driver refused the document."}});
  DWORD const id = static_cast<DWORD>(job);
  for (unsigned long page = 1; page <= pages; ++page) {
    std::string const pageOfJob = "page " + std::to_string(page) + " of job " + std::to_string(job);
    if (StartPage(dc.Get()) <= 0) FailPrintedJob(dc.Get(), printer, id, "cannot start " + pageOfJob);
    std::u16string const text = u"Page " + U16(std::to_string(page));
    TextOutW(dc.Get(), 300, 300, text.c_str(), static_cast<int>(text.size()));
    if (EndPage(dc.Get()) <= 0) FailPrintedJob(dc.Get(), printer, id, "cannot end " + pageOfJob);
  }
  if (EndDoc(dc.Get()) <= 0) {
    DWORD const error = GetLastError();
    if (JobGone(printer, id)) FailCancelledByDriver(printer, id);
    SetLastError(error);
    FailWithLastError("cannot end job " + std::to_string(job) + " on '" + printer + "'");
  }
  out << "printed job " << job << " of " << pages << (pages == 1 ? " page" : " pages") << " to " << printer << "\n";
  return 0;
}

// The job number of a command line, or a usage failure.
DWORD JobNumber(const std::string& text) {
  DWORD id = 0;
  bool valid = !text.empty() && text.size() <= 10;
  for (char c : text) valid = valid && c >= '0' && c <= '9';
  if (valid && std::stoull(text) <= 0xFFFFFFFFull) id = static_cast<DWORD>(std::stoull(text));
  if (!valid || id == 0) throw SpoolerUsage{kUsage, "'" + text + "' is no job number"};
  return id;
}

int Cancel(const Args& args, std::ostream& out) {
  if (args.size() != 3) throw SpoolerUsage{kUsage};
  const std::string& text = args[2];
  DWORD id = JobNumber(text);
  PrinterHandle printer(U16(args[1]), PRINTER_ACCESS_USE);
  if (!SetJobW(printer.Get(), id, 0, nullptr, JOB_CONTROL_CANCEL))
    FailWithLastError("cannot cancel job " + text + " of '" + args[1] + "'",
                      {{ERROR_INVALID_PARAMETER, "The printer has no job of that number; `tlmhost job list PRINTER` "
                                                 "lists its jobs."}});
  out << "cancelled job " << text << "\n";
  return 0;
}

// An item's value as text: a 32-bit number, a text (UTF-16 with its terminator and nothing that
// does not show), or the bytes in hexadecimal.
std::string ItemValue(const std::vector<BYTE>& bytes, const std::string& hex) {
  if (bytes.size() == 4) {
    DWORD value = 0;
    std::memcpy(&value, bytes.data(), 4);
    return std::to_string(value);
  }
  if (bytes.size() >= 2 && bytes.size() % 2 == 0 && bytes[bytes.size() - 1] == 0 && bytes[bytes.size() - 2] == 0) {
    std::u16string text(bytes.size() / 2 - 1, u'\0');
    std::memcpy(text.data(), bytes.data(), text.size() * 2);
    bool shows = true;
    for (char16_t c : text) shows = shows && c >= 0x20 && c != 0x7F;
    if (shows) return ShownText(tlm::platform::Utf16ToUtf8(text));
  }
  return hex;
}

// The record of job `id` of the printer (level 1); the job must be this printer's: its record
// answers through the printer's handle.
std::vector<BYTE> JobRecord(HANDLE printer, DWORD id, const Args& args) {
  DWORD needed = 0;
  auto fail = [&] {
    FailWithLastError("cannot read job " + args[2] + " of '" + args[1] + "'",
                      {{ERROR_INVALID_PARAMETER, "The printer has no job of that number; `tlmhost job list PRINTER` "
                                                 "lists its jobs."}});
  };
  if (!GetJobW(printer, id, 1, nullptr, 0, &needed) && GetLastError() != ERROR_INSUFFICIENT_BUFFER) fail();
  std::vector<BYTE> record(std::max<DWORD>(needed, sizeof(JOB_INFO_1W)));
  if (!GetJobW(printer, id, 1, record.data(), static_cast<DWORD>(record.size()), &needed)) fail();
  return record;
}

// The job's file of `extension` ("SPL", "ITM") in the spool folder.
std::filesystem::path JobFile(DWORD id, char const* extension) {
  char name[32];
  std::snprintf(name, sizeof name, "%05u.%s", id, extension);
  return tlm::platform::MapPath(u"C:\\Windows\\System32\\spool\\PRINTERS\\" + U16(name));
}

int Items(const Args& args, std::ostream& out) {
  if (args.size() != 3) throw SpoolerUsage{kUsage};
  DWORD const id = JobNumber(args[2]);
  PrinterHandle printer(U16(args[1]), PRINTER_ACCESS_USE);
  JobRecord(printer.Get(), id, args);
  std::error_code ec;
  std::filesystem::path const file = JobFile(id, "ITM");
  if (!std::filesystem::exists(file, ec))
    throw SpoolerFailure{"job " + args[2] + " of '" + args[1] + "' has no item list: it was not printed through a "
                         "device context, or its document did not end", 0};
  std::vector<BYTE> content;
  try {
    content = ReadRegularFile(file, kMaxItemList);
  } catch (const FileError& error) {
    throw SpoolerFailure{std::string("cannot read the item list of job ") + args[2] + ": " + error.what(), 0};
  }
  std::istringstream lines(std::string(content.begin(), content.end()));
  std::string line;
  std::ostringstream shown;
  auto damaged = [&] { return SpoolerFailure{"the item list of job " + args[2] + " is damaged", 0}; };
  while (std::getline(lines, line)) {
    std::size_t const first = line.find('\t'), second = first == std::string::npos ? first : line.find('\t', first + 1);
    if (second == std::string::npos) throw damaged();
    std::string const itemId = line.substr(0, first), size = line.substr(first + 1, second - first - 1),
                      hex = line.substr(second + 1);
    bool numbers = !itemId.empty() && !size.empty() && size.size() <= 9;
    for (std::size_t i = 0; i < itemId.size(); ++i)
      numbers = numbers && ((itemId[i] >= '0' && itemId[i] <= '9') || (i == 0 && itemId[i] == '-')) && itemId.size() <= 11;
    for (char c : size) numbers = numbers && c >= '0' && c <= '9';
    if (!numbers) throw damaged();
    std::size_t const count = std::stoul(size);
    if (!hex.empty() && hex.size() != count * 2) throw damaged();
    std::vector<BYTE> bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
      auto digit = [&](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        throw damaged();
      };
      bytes.push_back(static_cast<BYTE>(digit(hex[i]) << 4 | digit(hex[i + 1])));
    }
    // The rendering side keeps no value of a secret item: only that it exists and its size.
    std::string const value = hex.empty() && count ? "(hidden)" : ItemValue(bytes, hex);
    shown << itemId << '\t' << count << '\t' << value << '\n';
  }
  out << shown.str();
  return 0;
}

// job show: the job's spooled stream read back: its state, language, PJL lines, job ticket,
// setup and the settings each page asks for, a line each, tab-separated, every value as it
// shows on a terminal.
int Show(const Args& args, std::ostream& out) {
  if (args.size() != 3) throw SpoolerUsage{kUsage};
  DWORD const id = JobNumber(args[2]);
  PrinterHandle printer(U16(args[1]), PRINTER_ACCESS_USE);
  std::vector<BYTE> const record = JobRecord(printer.Get(), id, args);
  DWORD const status = reinterpret_cast<JOB_INFO_1W const*>(record.data())->Status;
  std::vector<BYTE> bytes;
  try {
    bytes = ReadRegularFile(JobFile(id, "SPL"), kMaxShownStream);
  } catch (const FileError& error) {
    throw SpoolerFailure{"cannot read the stream of job " + args[2] + ": " + error.what(), 0};
  }
  JobStreamSummary const summary =
      ReadJobStream(std::string_view(reinterpret_cast<char const*>(bytes.data()), bytes.size()));
  std::ostringstream shown;
  shown << "job\t" << id << "\n";
  shown << "status\t" << StatusText(status) << "\n";
  shown << "bytes\t" << bytes.size() << "\n";
  shown << "language\t" << ShownText(summary.language) << "\n";
  for (std::string const& line : summary.pjl) shown << "pjl\t" << ShownText(line) << "\n";
  // The ticket's secrets travel to the device, never to a terminal.
  if (!summary.ticket.empty()) {
    std::string document;
    for (std::string const& line : summary.ticket) document += line + "\n";
    std::istringstream hidden(HideJobTicketSecretsInModule(document));
    for (std::string line; std::getline(hidden, line);) shown << "ticket\t" << ShownText(line) << "\n";
  }
  for (std::string const& setting : summary.setup) shown << "setup\t" << ShownText(setting) << "\n";
  for (std::size_t p = 0; p < summary.pages.size(); ++p) {
    shown << "page\t" << p + 1;
    for (std::string const& setting : summary.pages[p].settings) shown << "\t" << ShownText(setting);
    shown << "\n";
  }
  shown << "pages\t" << summary.pages.size() << "\n";
  if (!summary.damage.empty()) shown << "damage\t" << ShownText(summary.damage) << "\n";
  out << shown.str();
  return 0;
}

}  // namespace

int RunJob(const Args& args, std::ostream& out, std::ostream& err) {
  return RunSpoolerCommand("job", err, [&]() -> int {
    if (args.empty()) throw SpoolerUsage{kUsage};
    if (args[0] == "list") return List(WithoutOptionsEnd(args), out);
    if (args[0] == "submit") return Submit(WithoutOptionsEnd(args), out);
    if (args[0] == "print") return Print(args, out);
    if (args[0] == "cancel") return Cancel(WithoutOptionsEnd(args), out);
    if (args[0] == "items") return Items(WithoutOptionsEnd(args), out);
    if (args[0] == "show") return Show(WithoutOptionsEnd(args), out);
    throw SpoolerUsage{kUsage};
  });
}

}  // namespace tlm::host
