// PhonebookDesktopEntry: the user's desktop association of phonebook files with the editor.
#include "PhonebookDesktopEntry.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <random>
#include <system_error>
#include <vector>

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

// Runs a program found on the search path with its arguments, no shell; its standard output
// when `output` is given. False when it cannot start or does not end with 0.
bool Run(std::vector<std::string> args, std::string* output = nullptr) {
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
  int const started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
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

fs::path PhonebookDesktopEntry::DataHome() {
  if (char const* data = std::getenv("XDG_DATA_HOME"); data && *data == '/') return fs::path(data);
  if (char const* home = std::getenv("HOME"); home && *home == '/') return fs::path(home) / ".local" / "share";
  return fs::path();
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

bool PhonebookDesktopEntry::Write(fs::path const& editor) {
  fs::path const data = DataHome();
  std::string const exec = ExecLine(editor);
  if (data.empty() || exec.empty()) return false;
  std::string const entry = std::string("[Desktop Entry]\n") +
                            "Type=Application\n"
                            "Name=Talmo fax phonebook\n"
                            "Exec=" + exec + "\n"
                            "MimeType=" + kMimeType + ";\n"
                            "NoDisplay=true\n";
  if (!WriteWhole(data / "mime" / "packages" / kPackageFile, kPackage)) return false;
  if (!WriteWhole(data / "applications" / kDesktopFile, entry)) return false;
  Run({"update-mime-database", (data / "mime").string()});
  // A default the user chose stays: only a type without one gets ours.
  std::string current;
  Run({"xdg-mime", "query", "default", kMimeType}, &current);
  if (current.find_first_not_of(" \n") == std::string::npos) Run({"xdg-mime", "default", kDesktopFile, kMimeType});
  return true;
}
