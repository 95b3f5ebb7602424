// PhonebookDesktopEntry: the user's desktop association of phonebook files with the editor.
#include "PhonebookDesktopEntry.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>
#include <system_error>
#include <vector>

#include "tlmwin/SystemRoot.h"
#include "tlmwin/identity.h"
#include "tlmwin/unicode.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr char kPackage[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
    "  <mime-type type=\"application/x-talmo-phonebook\">\n"
    "    <comment>Talmo fax phonebook</comment>\n"
    "    <glob pattern=\"*.tpb\"/>\n"
    "  </mime-type>\n"
    "</mime-info>\n";

// Writes `text` to `target` through a new temporary file beside it (O_EXCL|O_NOFOLLOW, a random
// name, mode 0644 less the umask), then renames it over the target.
bool WriteWhole(fs::path const& target, std::string const& text) {
  std::error_code error;
  fs::create_directories(target.parent_path(), error);
  if (error) return false;
  std::random_device random;
  for (int attempt = 0; attempt < 8; ++attempt) {
    fs::path const temporary = target.parent_path() / ("." + target.filename().string() + "." + std::to_string(random()));
    int const fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    std::size_t written = 0;
    while (written < text.size()) {
      ssize_t const n = ::write(fd, text.data() + written, text.size() - written);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      written += static_cast<std::size_t>(n);
    }
    bool const whole = written == text.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (whole && ::rename(temporary.c_str(), target.c_str()) == 0) return true;
    ::unlink(temporary.c_str());
    return false;
  }
  return false;
}

// This process's environment with the XDG data and configuration folders of `desktop`, so that the
// desktop tools read and write that desktop's files and no other.
std::vector<std::string> EnvironmentFor(PhonebookDesktopEntry::Desktop const& desktop) {
  std::vector<std::string> env;
  for (char** entry = environ; entry && *entry; ++entry)
    if (std::strncmp(*entry, "XDG_DATA_HOME=", 14) != 0 && std::strncmp(*entry, "XDG_CONFIG_HOME=", 16) != 0)
      env.emplace_back(*entry);
  env.push_back("XDG_DATA_HOME=" + desktop.data.string());
  env.push_back("XDG_CONFIG_HOME=" + desktop.config.string());
  return env;
}

// Runs a program found on the search path with its arguments and environment, no shell; its
// standard output when `output` is given. False when it cannot start or does not end with 0.
bool Run(std::vector<std::string> args, std::vector<std::string> env, std::string* output = nullptr) {
  int pipeFds[2] = {-1, -1};
  if (output && ::pipe2(pipeFds, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (output)
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  else
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  std::vector<char*> envp;
  for (std::string& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);
  int const started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (output) {
    ::close(pipeFds[1]);
    if (started == 0) {
      char buffer[512];
      for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || output->size() > 65536) break;
        output->append(buffer, static_cast<std::size_t>(n));
      }
    }
    ::close(pipeFds[0]);
  }
  if (started != 0) return false;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

PhonebookDesktopEntry::Desktop PhonebookDesktopEntry::RootDesktop() {
  // A folder of its own per user: the root's "users" folders hold each user's key, which must
  // stay the user's alone.
  fs::path const user = tlm::platform::SystemRoot::Path() / "desktop" /
                        tlm::platform::Utf16ToUtf8(tlm::platform::CurrentUserSid());
  return {user / "data", user / "config"};
}

PhonebookDesktopEntry::Desktop PhonebookDesktopEntry::UserDesktop() {
  Desktop desktop;
  char const* home = std::getenv("HOME");
  bool const homeKnown = home && *home == '/';
  if (char const* data = std::getenv("XDG_DATA_HOME"); data && *data == '/')
    desktop.data = data;
  else if (homeKnown)
    desktop.data = fs::path(home) / ".local" / "share";
  if (char const* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
    desktop.config = config;
  else if (homeKnown)
    desktop.config = fs::path(home) / ".config";
  return desktop;
}

std::string PhonebookDesktopEntry::ExecLine(fs::path const& editor) {
  std::string const path = editor.string();
  if (!editor.is_absolute()) return std::string();
  std::string quoted = "\"";
  for (char c : path) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return std::string();
    // Inside a quoted argument these four take a backslash; the string escape of the file then
    // doubles every backslash. A field code's percent sign is doubled.
    if (c == '"' || c == '`' || c == '$') quoted += "\\\\";
    if (c == '\\') quoted += "\\\\\\";
    if (c == '%') quoted += '%';
    quoted += c;
  }
  return quoted + "\" -f %f";
}

bool PhonebookDesktopEntry::Write(fs::path const& editor, Desktop const& desktop) {
  fs::path const& data = desktop.data;
  std::string const exec = ExecLine(editor);
  if (data.empty() || desktop.config.empty() || exec.empty()) return false;
  std::error_code error;
  if (!fs::is_regular_file(editor, error) || ::access(editor.c_str(), X_OK) != 0) return false;
  std::string const entry = std::string("[Desktop Entry]\n") +
                            "Type=Application\n"
                            "Name=Talmo fax phonebook\n"
                            "Exec=" + exec + "\n"
                            "MimeType=" + kMimeType + ";\n"
                            "NoDisplay=true\n";
  if (!WriteWhole(data / "mime" / "packages" / kPackageFile, kPackage)) return false;
  if (!WriteWhole(data / "applications" / kDesktopFile, entry)) return false;
  std::vector<std::string> const env = EnvironmentFor(desktop);
  Run({"update-mime-database", (data / "mime").string()}, env);
  // A default the user chose stays: only a type without one gets ours.
  fs::create_directories(desktop.config, error);
  std::string current;
  Run({"xdg-mime", "query", "default", kMimeType}, env, &current);
  if (current.find_first_not_of(" \n") == std::string::npos) Run({"xdg-mime", "default", kDesktopFile, kMimeType}, env);
  return true;
}
