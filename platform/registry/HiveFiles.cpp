// Users' hive files: made with the owner and modes that keep them to their user, and checked
// before every first use by a connection.
#include "registry/HiveFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "registry/RegistryError.h"
#include "tlmwin/unicode.h"

namespace tlm::platform::registry {
namespace {

constexpr char kHivesFolder[] = "hives";
constexpr char kHiveFile[] = "ntuser.db";

// Owns one file descriptor.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

// The Linux user of a "S-1-22-1-<uid>" SID.
std::optional<uid_t> UidOf(std::u16string_view sid) {
  constexpr std::u16string_view kPrefix = u"S-1-22-1-";
  if (sid.substr(0, kPrefix.size()) != kPrefix || sid.size() == kPrefix.size() || sid.size() > kPrefix.size() + 10)
    return std::nullopt;
  std::uint64_t uid = 0;
  for (char16_t c : sid.substr(kPrefix.size())) {
    if (c < u'0' || c > u'9') return std::nullopt;
    uid = uid * 10 + static_cast<std::uint64_t>(c - u'0');
  }
  if (uid > 0xFFFFFFFEu) return std::nullopt;
  return static_cast<uid_t>(uid);
}

// A hive's folder or file may be used when it belongs to its user or to this process's account
// (which made it while acting for the user) and nobody else may read or change it.
bool Private(const struct stat& st, std::optional<uid_t> user) {
  bool owner = st.st_uid == geteuid() || (user && st.st_uid == *user);
  return owner && (st.st_mode & 077) == 0;
}

// Gives a new folder or file to the hive's user, when this process may.
void GiveTo(int fd, std::optional<uid_t> user) {
  if (user && geteuid() == 0 && *user != 0) {
    if (::fchown(fd, *user, static_cast<gid_t>(-1)) != 0) throw RegistryError(ERROR_ACCESS_DENIED);
  }
}

LONG OpenError(int error) { return error == EACCES || error == EPERM ? ERROR_ACCESS_DENIED : ERROR_REGISTRY_IO_FAILED; }

// Opens (making with `create`) the folder `name` below `parent`; -1 with errno ENOENT when it is
// missing and not to be made.
int OpenFolder(int parent, const char* name, bool create, mode_t mode, bool& made) {
  made = false;
  if (create) {
    if (::mkdirat(parent, name, mode) == 0)
      made = true;
    else if (errno != EEXIST)
      throw RegistryError(OpenError(errno));
  }
  int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 && errno != ENOENT) throw RegistryError(errno == ELOOP || errno == ENOTDIR ? ERROR_ACCESS_DENIED
                                                                                         : OpenError(errno));
  return fd;
}

}  // namespace

bool IsHiveFileName(std::u16string_view sid) {
  if (sid.size() > 255 || sid.substr(0, 4) != u"S-1-" || sid.size() == 4) return false;
  bool lastWasDash = true;
  for (char16_t c : sid.substr(4)) {
    if (c == u'-') {
      if (lastWasDash) return false;
      lastWasDash = true;
    } else if (c >= u'0' && c <= u'9') {
      lastWasDash = false;
    } else {
      return false;
    }
  }
  return !lastWasDash;
}

std::optional<std::filesystem::path> HiveFile(const std::filesystem::path& root, std::u16string_view sid, bool create) {
  Require(IsHiveFileName(sid), ERROR_INVALID_PARAMETER);
  const std::string name = Utf16ToUtf8(sid);
  const std::optional<uid_t> user = UidOf(sid);
  Fd rootFd(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (rootFd.Get() < 0) throw RegistryError(OpenError(errno));

  bool made = false;
  Fd hives(OpenFolder(rootFd.Get(), kHivesFolder, create, 0700, made));
  if (hives.Get() < 0) return std::nullopt;
  // Every account makes its hive here; the sticky bit keeps each one's folder its own.
  if (made && ::fchmod(hives.Get(), 01777) != 0) throw RegistryError(ERROR_ACCESS_DENIED);
  struct stat st {};
  if (::fstat(hives.Get(), &st) != 0 || !S_ISDIR(st.st_mode) || ((st.st_mode & 022) && !(st.st_mode & S_ISVTX)))
    throw RegistryError(ERROR_ACCESS_DENIED);

  Fd folder(OpenFolder(hives.Get(), name.c_str(), create, 0700, made));
  if (folder.Get() < 0) return std::nullopt;
  if (made) GiveTo(folder.Get(), user);
  if (::fstat(folder.Get(), &st) != 0 || !S_ISDIR(st.st_mode) || !Private(st, user))
    throw RegistryError(ERROR_ACCESS_DENIED);

  if (create) {
    Fd file(::openat(folder.Get(), kHiveFile, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (file.Get() >= 0)
      GiveTo(file.Get(), user);
    else if (errno != EEXIST)
      throw RegistryError(OpenError(errno));
  }
  // Looked at, not opened: closing a descriptor of the file would drop every lock this process's
  // connections hold on it (POSIX locks belong to the process), and another process could then
  // take itself for the file's last user and remove its log under them.
  if (::fstatat(folder.Get(), kHiveFile, &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return std::nullopt;
    throw RegistryError(OpenError(errno));
  }
  if (!S_ISREG(st.st_mode) || st.st_nlink != 1 || !Private(st, user)) throw RegistryError(ERROR_ACCESS_DENIED);
  return root / kHivesFolder / name / kHiveFile;
}

}  // namespace tlm::platform::registry
