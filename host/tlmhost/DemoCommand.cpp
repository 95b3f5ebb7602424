// tlmhost demo: the driver's main job on a fresh temporary system root, on a PostScript and a PCL XL
// sample printer: the package installed, a user's watermark, the user's settings through the
// DEVMODE with a constraint acting, the DEVMODE as a print ticket and back, the job printed and its
// spooled stream read back (and the PostScript job's first page drawn by Ghostscript). Each step
// is a tlmhost command, shown as a user types it.
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "Command.h"
#include "CommandModules.h"
#include "Install.h"
#include "TicketCommand.h"
#include "tlmwin/SystemRoot.h"

extern char** environ;

namespace tlm::host {
int RunDevmodeShow(const Args& args, std::ostream& out, std::ostream& err);
namespace {

namespace fs = std::filesystem;
using tlm::platform::HostProfile;

// Removes the demo's root when the demo ends, unless asked to keep it.
class DemoRoot {
 public:
  explicit DemoRoot(bool keep) : keep_(keep) {
    std::string pattern = (fs::temp_directory_path() / "tlmdemo.XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
    tlm::platform::SystemRoot::Use(path_);
  }
  ~DemoRoot() {
    std::error_code ec;
    if (!keep_) fs::remove_all(path_, ec);
  }
  DemoRoot(const DemoRoot&) = delete;
  DemoRoot& operator=(const DemoRoot&) = delete;
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
  bool keep_;
};

void ShowProfile(std::ostream& out) {
  out << "Host profile: Windows " << HostProfile::Get("system", "major_version") << "."
      << HostProfile::Get("system", "minor_version") << " build " << HostProfile::Get("system", "build_number") << " ("
      << HostProfile::Get("system", "product_type") << ", " << HostProfile::Get("system", "architecture") << "), "
      << HostProfile::Get("locale", "language") << ", ANSI code page " << HostProfile::Get("locale", "ansi_code_page")
      << ", paper " << HostProfile::Get("locale", "paper") << "\n";
}

// Runs one tlmhost command in this process, echoing it first as a user types it; the command's
// output is kept when `kept` is given, else shown.
std::string Shown(const char* name, const Args& args) {
  std::string line = std::string("$ tlmhost ") + name;
  for (const auto& a : args) line += " " + (a.find_first_of(" \t") != std::string::npos ? "\"" + a + "\"" : a);
  return line;
}

void Step(std::ostream& out, std::ostream& err, int (*command)(const Args&, std::ostream&, std::ostream&),
          const char* name, const Args& args, std::string* kept = nullptr) {
  out << Shown(name, args) << "\n";
  std::ostringstream text;
  if (command(args, text, err) != 0) throw std::runtime_error(std::string("tlmhost ") + name + " failed");
  if (kept) *kept = text.str();
  else out << text.str();
}

// Runs one tlmhost command in this process and shows the head of what it writes, or only its
// lines that hold `only`, and how many lines it wrote in all.
void StepHead(std::ostream& out, std::ostream& err, int (*command)(const Args&, std::ostream&, std::ostream&),
              const char* name, const Args& args, int lines, const char* only = nullptr) {
  out << Shown(name, args) << (only ? std::string(" | grep '") + only + "'" : " | head -" + std::to_string(lines))
      << "\n";
  std::ostringstream text;
  int const code = command(args, text, err);
  if (code != 0) throw std::runtime_error(std::string("tlmhost ") + name + " failed");
  std::istringstream in(text.str());
  int count = 0, shown = 0;
  for (std::string line; std::getline(in, line); ++count) {
    if (!line.empty() && line.back() == '\r') line.pop_back();  // a job ticket's lines end in CR LF
    if (only ? line.find(only) != std::string::npos && shown < lines : count < lines) {
      out << line << "\n";
      ++shown;
    }
  }
  out << "  (" << count << " lines in all)\n";
}

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The job number `job print` reports ("printed job N of ...").
std::string PrintedJob(const std::string& printed) {
  std::istringstream words(printed);
  std::string printedWord, jobWord, id;
  words >> printedWord >> jobWord >> id;
  if (printedWord != "printed" || jobWord != "job") throw std::runtime_error("job print reported no job");
  return id;
}

// Runs a program found on the search path with its arguments, no shell, its output dropped: its
// exit code, or -1 when it cannot start.
int RunProgram(std::vector<std::string> args) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  int const started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One sample printer through the main job: the user's settings through the DEVMODE (a constraint
// acting, and its row named), the watermark and a front cover chosen, the DEVMODE as a print
// ticket and back, the job printed and its spooled stream read back.
void ShowMainJob(std::ostream& out, std::ostream& err, const fs::path& root, const std::string& printer,
                 const std::string& model, const std::string& watermark, std::optional<fs::path> picture) {
  out << "\nThe main job on \"" << printer << "\", a printer of " << model << "\n";
  Step(out, err, RunPrinter, "printer", {"add", printer, "--model", model});
  out << "A user change: uncollated copies; the printer's constraints make it at least two copies\n";
  StepHead(out, err, RunModelSetInModule, "model set", {printer, "tlmd-ms-collation=uncollated", "--trace"}, 4,
           "\tset\t");
  out << "The application's settings, kept in the user's DEVMODE: two copies, both sides, the watermark\n";
  Step(out, err, RunDevmodeSettingsInModule, "devmode settings",
       {printer, "tlmd-ms-copies=2", "sides=two-sided-short-edge", "tlmd-watermark=" + watermark});
  out << "A front cover chosen, kept in the user's DEVMODE beside those settings and carried in the job ticket\n";
  Step(out, err, RunDevmodeSettingsInModule, "devmode settings", {printer, "tlmd-cover-options=cover-front-only"});
  out << "A page exception, as the special-pages dialog makes it: pages 2-3 on both sides, in the job ticket\n";
  fs::path const pages = root / (printer + ".pages");
  Step(out, err, RunModelSpecialPagesInModule, "model special-pages",
       {"exception", "add", printer, "2-3", "sides=two-sided-long-edge", "--save-state", pages.string()});
  StepHead(out, err, RunModelJotfInModule, "model jotf", {printer, "--from-state", pages.string()}, 6, "-bound");
  out << "The DEVMODE as a print ticket, and back\n";
  fs::path const before = root / (printer + ".devmode"), ticket = root / (printer + ".ticket.xml"),
                 after = root / (printer + ".from-ticket.devmode");
  std::string ignored;
  Step(out, err, RunDevmodeShow, "devmode show", {printer, "--out", before.string()}, &ignored);
  Step(out, err, RunTicketSnapshotInModule, "ticket snapshot", {printer, ticket.string()});
  Step(out, err, RunTicketDevmode, "ticket devmode", {ticket.string(), "--out", after.string()}, &ignored);
  std::string const a = ReadAll(before), b = ReadAll(after);
  out << "  the DEVMODE from the ticket is " << (a == b && !a.empty() ? "equal to" : "NOT equal to")
      << " the printer's (" << a.size() << " bytes)\n";
  out << "The job, printed as an application prints it, and its spooled stream read back\n";
  std::string printed;
  Step(out, err, RunJob, "job", {"print", printer, "--pages", "3"}, &printed);
  out << printed;
  std::string const id = PrintedJob(printed);
  Step(out, err, RunJob, "job", {"show", printer, id});
  if (!picture) return;
  char spool[16];
  std::snprintf(spool, sizeof spool, "%05lu.SPL", std::stoul(id));
  fs::path const stream = root / "spool" / "PRINTERS" / spool;
  std::vector<std::string> const gs = {"gs", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-q", "-sDEVICE=png16m", "-r50",
                                       "-dFirstPage=1", "-dLastPage=1", "-o", picture->string(), stream.string()};
  out << "$";
  for (std::string const& arg : gs) out << " " << arg;
  out << "\n";
  int const drawn = RunProgram(gs);
  if (drawn == -1) out << "  (Ghostscript is not installed: no picture of the first page)\n";
  else if (drawn != 0 || !fs::is_regular_file(*picture)) throw std::runtime_error("Ghostscript could not draw the job");
  else out << "  the first page drawn by Ghostscript: " << picture->string() << "\n";
}

}  // namespace

int RunDemo(const Args& args, std::ostream& out, std::ostream& err) {
  bool keep = false;
  for (const auto& a : args) {
    if (a == "--keep") {
      keep = true;
    } else {
      err << "usage: tlmhost demo [--keep]\n";
      return 2;
    }
  }
  DemoRoot root(keep);
  out << "tlmhost demo: a fresh system root at " << root.Path().string() << "\n"
      << "Each step is a tlmhost command, run here as you can run it yourself with TLM_ROOT set to that root.\n";
  ShowProfile(out);
  out << "\nThe driver package installed, and the user's watermark\n";
  StepHead(out, err, RunInstall, "install", {}, 2);
  std::string added;
  Step(out, err, RunWatermark, "watermark", {"add-text", "CONFIDENTIAL", "--density", "40", "--rgb", "200,0,0"}, &added);
  out << added;
  std::string const watermark = added.substr(added.find_last_of(' ') + 1, added.find('\n') - added.find_last_of(' ') - 1);
  // The picture of the PostScript job's first page goes beside the root when it is kept, else
  // into the temporary folder, where it stays after the demo.
  fs::path const picture = keep ? root.Path() / "first-page.png"
                                : fs::temp_directory_path() / ("tlmdemo-" + std::to_string(::getpid()) + "-first-page.png");
  ShowMainJob(out, err, root.Path(), "Office PostScript", "Talmo Model 24", watermark, picture);
  ShowMainJob(out, err, root.Path(), "Office PCL XL", "Talmo Model 31", watermark, std::nullopt);
  out << "\n" << (keep ? "Kept " : "Removed ") << root.Path().string() << (keep ? "\n" : " (--keep keeps it)\n");
  return 0;
}

}  // namespace tlm::host
