// The system root folder of the emulated machine and its host profile.
#include "tlmwin/SystemRoot.h"

#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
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

void WriteFileAtomically(const fs::path& target, const std::string& text) {
  fs::path temp = target;
  temp += ".tmp." + std::to_string(getpid());
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text;
    out.flush();
    if (!out) throw std::runtime_error("cannot write " + temp.string());
  }
  std::error_code ec;
  fs::rename(temp, target, ec);
  if (ec) {
    fs::remove(temp, ec);
    throw std::runtime_error("cannot write " + target.string());
  }
}

// The parsed profile of one root, re-read when the file changes.
struct ProfileCache {
  std::mutex lock;
  fs::path path;
  struct timespec mtime {};
  off_t size = -1;
  std::map<std::string, std::map<std::string, std::string>> values;
};

ProfileCache& Cache() {
  static ProfileCache* cache = new ProfileCache;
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

// Brings the cache up to date with the profile file of the current root. Caller holds the lock.
void Refresh(ProfileCache& cache) {
  fs::path file = SystemRoot::Path() / "profile.ini";
  struct stat st {};
  if (stat(file.c_str(), &st) != 0) {
    cache.values.clear();
    cache.path = file;
    cache.size = -1;
    return;
  }
  if (cache.path == file && cache.size == st.st_size && cache.mtime.tv_sec == st.st_mtim.tv_sec &&
      cache.mtime.tv_nsec == st.st_mtim.tv_nsec)
    return;
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  Parse(text.str(), cache.values);
  cache.path = file;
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
  WriteFileAtomically(SystemRoot::Path() / "profile.ini", Serialise(cache.values));
  cache.size = -1;  // re-read our own write next time
}

}  // namespace tlm::platform
