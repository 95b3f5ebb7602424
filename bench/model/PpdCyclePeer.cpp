// PpdCyclePeer: the PPD taken out of the driver program with posix_spawn (no shell) and the
// cycle over libcups' PPD interface, which libcups keeps though it marks it deprecated.
#include "PpdCyclePeer.h"

#if defined(TLM_BENCH_CUPS)

#include <cups/cups.h>
#include <cups/ppd.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

// Provides one PPD file and a repeatable cycle over it: open, mark the defaults, resolve and count
// conflicts, close. The constructor settles on a file named by TLM_BENCH_PPD or on one extracted
// into a temporary folder, and leaves a message in m_error when extraction fails. A non-empty
// m_folder marks the file as the peer's own to delete.
extern char** environ;

namespace {

constexpr char kDriverProgram[] = "/usr/lib/cups/driver/postscript-hp";
// 1,696 constraints: the most of the package's PPD files.
constexpr char kLargestPpd[] = "postscript-hp:0/ppd/hplip/HP/hp-designjet_z5400-postscript.ppd";

// Writes the driver program's "cat" of `uri` to `path`; false when it cannot.
bool ExtractPpd(std::string const& uri, std::string const& path) {
  int const out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (out < 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copy on the child's standard output survives the exec, while the original descriptor
  // closes there through O_CLOEXEC.
  posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
  char program[] = "postscript-hp";
  char command[] = "cat";
  std::string argument = uri;
  char* argv[] = {program, command, argument.data(), nullptr};
  pid_t child = 0;
  // Returns an error number directly and does not use -1 with errno, hence the test against 0
  // below.
  int const spawned = posix_spawn(&child, kDriverProgram, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out);
  if (spawned != 0) return false;
  int status = 0;
  // Waiting reaps the child and ensures that it has finished writing before the file is read.
  if (::waitpid(child, &status, 0) != child) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::size_t CountConstraints(std::string const& path) {
  std::ifstream in(path);
  std::size_t count = 0;
  // Counts only lines that begin with the keyword; a file that cannot be opened gives 0.
  for (std::string line; std::getline(in, line);)
    if (line.rfind("*UIConstraints", 0) == 0) ++count;
  return count;
}

}  // namespace

PpdCyclePeer::PpdCyclePeer() {
  if (char const* given = std::getenv("TLM_BENCH_PPD"); given && *given) {
    // m_folder stays empty here, so the destructor leaves the user's file alone.
    m_path = given;
  } else {
    // A writable array, because mkdtemp replaces the X's in place.
    char folder[] = "/tmp/tlm-bench-ppd-XXXXXX";
    if (!::mkdtemp(folder)) {
      m_error = "no temporary folder";
      return;
    }
    m_folder = folder;
    std::string const path = m_folder + "/largest.ppd";
    if (!ExtractPpd(kLargestPpd, path)) {
      m_error = std::string("cannot take the PPD out of ") + kDriverProgram + " (printer-driver-postscript-hp)";
      return;
    }
    m_path = path;
  }
  m_constraints = CountConstraints(m_path);
}

PpdCyclePeer::~PpdCyclePeer() {
  if (m_folder.empty()) return;
  // The file goes first, as rmdir removes only an empty folder.
  if (!m_path.empty()) ::unlink(m_path.c_str());
  ::rmdir(m_folder.c_str());
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
int PpdCyclePeer::Cycle() const {
  ppd_file_t* ppd = ppdOpenFile(m_path.c_str());
  if (!ppd) return -1;
  // Conflicts are judged between marked choices, so this must precede the two calls below.
  ppdMarkDefaults(ppd);
  int optionCount = 0;
  cups_option_t* options = nullptr;
  // With no option or choice given, it works on the current marks. The options it returns are
  // freed without being marked.
  cupsResolveConflicts(ppd, nullptr, nullptr, &optionCount, &options);
  int const conflicts = ppdConflicts(ppd);
  cupsFreeOptions(optionCount, options);
  ppdClose(ppd);
  return conflicts;
}
#pragma GCC diagnostic pop

#else  // without libcups the peer is never ready

PpdCyclePeer::PpdCyclePeer() : m_error("libcups2-dev was not found when the benchmarks were configured") {}
PpdCyclePeer::~PpdCyclePeer() = default;
int PpdCyclePeer::Cycle() const { return -1; }

#endif
