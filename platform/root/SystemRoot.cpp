// The system root folder of the emulated machine and its host profile.
#include "tlmwin/SystemRoot.h"

#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <pthread.h>
#include <pwd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace tlm::platform {
namespace {

namespace fs = std::filesystem;

struct RootState {
  std::mutex lock;
  std::optional<fs::path> path;
  std::atomic<std::uint64_t> generation{1};
};

RootState& State() {
  static RootState* state = new RootState;
  return *state;
}

fs::path DefaultRoot() {
  if (const char* env = std::getenv("TLM_ROOT"); env && *env) return fs::path(env);
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "tlm";
  const char* home = std::getenv("HOME");
  if (!home || !*home) {
    if (const passwd* pw = getpwuid(getuid())) home = pw->pw_dir;
  }
  return fs::path(home ? home : "/tmp") / ".local/share/tlm";
}

// Letter where the locale's paper is 8.5 by 11 inches, else A4.
std::string LocalePaper() {
  locale_t loc = newlocale(LC_PAPER_MASK, "", static_cast<locale_t>(0));
  if (!loc) return "A4";
  auto width = reinterpret_cast<std::intptr_t>(nl_langinfo_l(_NL_PAPER_WIDTH, loc));
  freelocale(loc);
  return (width & 0xFFFFFFFF) == 216 ? "Letter" : "A4";
}

std::string HostName() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0 || !*name) return "TLMHOST";
  std::string upper(name);
  if (auto dot = upper.find('.'); dot != std::string::npos) upper.resize(dot);
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper.substr(0, 15);
}

std::string DefaultProfile() {
  std::string paper = LocalePaper();
  std::ostringstream out;
  out << "; Answers of the emulated Windows host. Edit to model another machine.\n"
      << "[system]\n"
      << "major_version = 10\nminor_version = 0\nbuild_number = 19045\n"
      << "product_type = workstation\narchitecture = x64\nservice_pack =\n"
      << "computer_name = " << HostName() << "\n"
      << "domain = WORKGROUP\n"
      << "[locale]\n"
      << "language = en-US\nuser_lcid = 1033\nsystem_lcid = 1033\nui_language = 1033\n"
      << "ansi_code_page = 1252\noem_code_page = 437\n"
      << "paper = " << paper << "\n"
      << "measurement = " << (paper == "Letter" ? "imperial" : "metric") << "\n"
      << "[ui]\n"
      << "themes = on\nhigh_contrast = off\ninteractive = auto\n"
      << "[session]\n"
      << "id = 1\nremote = off\nprotected_mode = off\n"
      << "[security]\n"
      << "administrators_group = sudo,wheel\n";
  return out.str();
}

// Writes `text` to `target` whole: into a temporary of an unpredictable name made beside it
// (O_EXCL, so nothing planted at that name is followed or overwritten), then renamed over it.
void WriteFileAtomically(const fs::path& target, const std::string& text) {
  std::string temp = target.string() + ".tmp.XXXXXX";
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot write " + target.string() + ": " + std::strerror(errno));
  bool written = true;
  for (std::size_t done = 0; written && done < text.size();) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    written = n > 0;
    if (written) done += static_cast<std::size_t>(n);
  }
  // The file gets the mode a new file of the user's umask would have, not mkostemp's 0600.
  mode_t const mask = ::umask(0);
  ::umask(mask);
  written = written && ::fchmod(fd, 0666 & ~mask) == 0;
  written = ::close(fd) == 0 && written;
  if (!written || ::rename(temp.c_str(), target.c_str()) != 0) {
    ::unlink(temp.c_str());
    throw std::runtime_error("cannot write " + target.string());
  }
}

// The profile's text, read only from a regular file of at most kMaxProfileBytes (opened without
// waiting, so a FIFO planted there holds no process); nothing when it is none.
constexpr off_t kMaxProfileBytes = 1 << 20;

std::optional<std::string> ReadProfileText(const fs::path& file, struct stat& st) {
  int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> text;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxProfileBytes) {
    text.emplace();
    char buffer[8192];
    for (;;) {
      ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0 || static_cast<off_t>(text->size() + n) > kMaxProfileBytes) break;
      text->append(buffer, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  return text;
}

// The parsed profile of one root, re-read when the file changes. Whether it changed is asked of
// a stat of the file, and, once the process has asked the profile often, of an inotify watch on
// the root folder where one can be had, which costs one read that finds nothing instead of a stat
// that walks the whole path (the code-page calls ask the profile on each conversion). The watch
// comes that late because it costs its process tens of milliseconds when it ends (the kernel's
// teardown of the inotify instance), far more than a short-lived process spends on its stats.
constexpr unsigned kReadsBeforeWatch = 64;

struct ProfileCache {
  std::mutex lock;
  fs::path path;
  struct timespec mtime {};
  off_t size = -1;
  std::map<std::string, std::map<std::string, std::string>> values;
  std::uint64_t generation = 0;  // of the root the path and the watch belong to; 0 = none yet
  std::uint64_t owner = 0;       // the fork count the watch belongs to (a forked child makes its own)
  int notify = -1;
  int watch = -1;  // while one is set, the values are current unless it reports a change
  unsigned reads = 0;  // how often the profile was asked, up to kReadsBeforeWatch
};
// How many forks made this process, counted without a system call: the child of a fork sees one
// more than its parent had.
std::atomic<std::uint64_t> g_forkCount{1};

ProfileCache& Cache() {
  static ProfileCache* cache = [] {
    ::pthread_atfork(nullptr, nullptr, [] { g_forkCount.fetch_add(1, std::memory_order_relaxed); });
    return new ProfileCache;
  }();
  return *cache;
}

std::string Trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return std::string(s.substr(b, e - b));
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

void Parse(const std::string& text, std::map<std::string, std::map<std::string, std::string>>& values) {
  values.clear();
  std::istringstream in(text);
  std::string line, section;
  while (std::getline(in, line)) {
    std::string t = Trim(line);
    if (t.empty() || t[0] == ';' || t[0] == '#') continue;
    if (t.front() == '[' && t.back() == ']') {
      section = Lower(Trim(std::string_view(t).substr(1, t.size() - 2)));
      continue;
    }
    auto eq = t.find('=');
    if (eq == std::string::npos) continue;
    values[section][Lower(Trim(std::string_view(t).substr(0, eq)))] = Trim(std::string_view(t).substr(eq + 1));
  }
}

// Reads every pending event of the watch; true when one may concern the profile file.
bool DrainWatch(ProfileCache& cache) {
  bool changed = false;
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    ssize_t n = ::read(cache.notify, buffer, sizeof buffer);
    if (n <= 0) break;
    for (ssize_t at = 0; at < n;) {
      auto* event = reinterpret_cast<inotify_event*>(buffer + at);
      if (event->mask & (IN_Q_OVERFLOW | IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) {
        changed = true;
        cache.generation = 0;  // the folder itself went: watch it anew
      } else if (event->len && std::strcmp(event->name, "profile.ini") == 0) {
        changed = true;
      }
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  return changed;
}

// Points the cache at the current root, and watches that folder (when inotify serves) once the
// profile has been asked often.
void Rearm(ProfileCache& cache, std::uint64_t generation) {
  std::uint64_t self = g_forkCount.load(std::memory_order_relaxed);
  if (cache.owner != self) {
    // A forked child shares its parent's watch queue; it must not read the parent's events.
    if (cache.notify >= 0) ::close(cache.notify);
    cache.notify = -1;
    cache.watch = -1;
    cache.owner = self;
  }
  fs::path root = SystemRoot::Path();
  cache.path = root / "profile.ini";
  cache.generation = generation;
  if (cache.reads < kReadsBeforeWatch) return;  // not yet: each call stats the file
  if (cache.notify < 0) cache.notify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (cache.notify < 0) return;
  if (cache.watch >= 0) ::inotify_rm_watch(cache.notify, cache.watch);
  cache.watch = ::inotify_add_watch(cache.notify, root.c_str(),
                                    IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO |
                                        IN_CREATE | IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF);
  DrainWatch(cache);  // what came before the watch is covered by the stat that follows
  cache.generation = generation;  // draining the removed watch's last event must not undo it
}

// Brings the cache up to date with the profile file of the current root. Caller holds the lock.
void Refresh(ProfileCache& cache) {
  std::uint64_t generation = SystemRoot::Generation();
  std::uint64_t const process = g_forkCount.load(std::memory_order_relaxed);
  if (cache.generation == generation && cache.owner == process && cache.watch >= 0 && cache.size >= 0 &&
      !DrainWatch(cache))
    return;
  bool const watchNow = cache.reads + 1 == kReadsBeforeWatch;
  if (cache.reads < kReadsBeforeWatch) ++cache.reads;
  if (cache.generation != generation || cache.owner != process || watchNow) Rearm(cache, generation);
  const fs::path& file = cache.path;
  struct stat st {};
  if (stat(file.c_str(), &st) != 0) {
    cache.values.clear();
    cache.size = -1;
    return;
  }
  if (cache.size == st.st_size && cache.mtime.tv_sec == st.st_mtim.tv_sec &&
      cache.mtime.tv_nsec == st.st_mtim.tv_nsec)
    return;
  std::optional<std::string> text = ReadProfileText(file, st);
  if (!text) {
    cache.values.clear();
    cache.size = -1;
    return;
  }
  Parse(*text, cache.values);
  cache.size = st.st_size;
  cache.mtime = st.st_mtim;
}

std::string Serialise(const std::map<std::string, std::map<std::string, std::string>>& values) {
  std::ostringstream out;
  for (const auto& [section, keys] : values) {
    out << "[" << section << "]\n";
    for (const auto& [key, value] : keys) out << key << " = " << value << "\n";
  }
  return out.str();
}

}  // namespace

void SystemRoot::Create(const fs::path& root) {
  static const char* const kFolders[] = {
      "spool/PRINTERS", "drivers/x64/3",  "drivers/color",          "c/Windows/System32",
      "c/Windows/Temp", "c/ProgramData", "c/Program Files",        "c/Users",
      "color",          "users",         "c/Windows/System32/spool"};
  std::error_code ec;
  fs::create_directories(root, ec);
  if (ec) throw std::runtime_error("cannot create the system root " + root.string() + ": " + ec.message());
  for (const char* folder : kFolders) fs::create_directories(root / folder, ec);
  fs::path profile = root / "profile.ini";
  if (!fs::exists(profile)) {
    // O_EXCL so that two first users of one root do not both write it.
    int fd = ::open(profile.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd >= 0) {
      std::string text = DefaultProfile();
      ssize_t written = ::write(fd, text.data(), text.size());
      ::close(fd);
      if (written != static_cast<ssize_t>(text.size())) fs::remove(profile, ec);
    }
  }
}

fs::path SystemRoot::Path() {
  RootState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  if (!s.path) {
    fs::path root = fs::absolute(DefaultRoot());
    Create(root);
    s.path = root;
  }
  return *s.path;
}

void SystemRoot::Use(const fs::path& root) {
  fs::path absolute = fs::absolute(root);
  Create(absolute);
  RootState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  s.path = absolute;
  s.generation.fetch_add(1);
}

std::uint64_t SystemRoot::Generation() { return State().generation.load(); }

bool SystemRoot::InUse() {
  RootState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.path.has_value();
}

std::string HostProfile::Get(std::string_view section, std::string_view key, std::string_view fallback) {
  ProfileCache& cache = Cache();
  std::lock_guard<std::mutex> guard(cache.lock);
  Refresh(cache);
  auto s = cache.values.find(Lower(section));
  if (s == cache.values.end()) return std::string(fallback);
  auto k = s->second.find(Lower(key));
  return k == s->second.end() ? std::string(fallback) : k->second;
}

void HostProfile::Set(std::string_view section, std::string_view key, std::string_view value) {
  ProfileCache& cache = Cache();
  std::lock_guard<std::mutex> guard(cache.lock);
  Refresh(cache);
  cache.values[Lower(section)][Lower(key)] = Trim(value);
  WriteFileAtomically(cache.path, Serialise(cache.values));
  cache.size = -1;  // re-read our own write next time
}

}  // namespace tlm::platform
