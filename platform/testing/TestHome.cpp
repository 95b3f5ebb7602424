// Linked into every test and benchmark program: before anything else runs, HOME, the XDG data,
// cache, config and runtime folders and TLM_ROOT point into a temporary folder of the program's
// own, so that nothing a test or a benchmark does (nor a child it starts: a server, a library's
// cache such as fontconfig's) reaches the running user's home or system root. The folder is
// removed when the program ends; a test program its parent started keeps its parent's.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace {

// The folder and the process that made it (a child made by fork() must not remove it). Plain
// data: this runs before the program's dynamic initialisation, which would reset a std::string.
char g_home[4096];
pid_t g_owner = 0;

void RemoveTestHome() {
  if (g_home[0] == '\0' || getpid() != g_owner) return;
  std::error_code ignored;
  std::filesystem::remove_all(g_home, ignored);
}

__attribute__((constructor(101))) void MakeTestHome() {
  // A test program started by another (a child of a test) keeps the home, and the root, of its
  // parent: TLM_TEST_HOME names the parent's home.
  if (const char* parent = getenv("TLM_TEST_HOME"); parent && *parent) return;
  const char* tmp = getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tlmtesthome.XXXXXX";
  // A test without a home of its own could reach the user's: no test runs then.
  if (pattern.size() >= sizeof g_home || !mkdtemp(pattern.data())) abort();
  pattern.copy(g_home, pattern.size());
  g_owner = getpid();
  std::string data = pattern + "/.local/share";
  std::filesystem::create_directories(data);
  // The runtime folder must be private to the user (sockets of sessions and viewers live there).
  std::string runtime = pattern + "/.runtime";
  if (mkdir(runtime.c_str(), 0700) != 0) abort();
  setenv("TLM_TEST_HOME", g_home, 1);
  setenv("HOME", g_home, 1);
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  setenv("XDG_CACHE_HOME", (pattern + "/.cache").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (pattern + "/.config").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  setenv("TLM_ROOT", (data + "/tlm").c_str(), 1);
  atexit(RemoveTestHome);
}

}  // namespace
