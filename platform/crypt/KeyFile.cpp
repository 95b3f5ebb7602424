// Key files of data protection: safe lookup, validation and first creation under the system root.
#include "KeyFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "tlmwin/SystemRoot.h"
#include "tlmwin/errors.h"
#include "tlmwin/identity.h"
#include "tlmwin/unicode.h"

namespace tlm::platform::crypt {
namespace {

// Owns one file descriptor.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }

 private:
  int fd_;
};

struct Place {
  std::string folder;  // below the system root
  const char* file;
  mode_t folderMode;
  mode_t fileMode;
  bool ownerOnly;  // the user key: owned by us and closed to everyone else
};

// A SID is "S-" followed by digits and dashes only, so it is safe as a folder name.
bool SafeSidFolder(const std::u16string& sid, std::string& out) {
  if (sid.size() < 3 || sid[0] != u'S' || sid[1] != u'-') return false;
  out = "S";
  for (std::size_t i = 1; i < sid.size(); ++i) {
    char16_t c = sid[i];
    if (c != u'-' && (c < u'0' || c > u'9')) return false;
    out.push_back(static_cast<char>(c));
  }
  return true;
}

bool PlaceOf(KeyScope scope, Place& place) {
  if (scope == KeyScope::Machine) {
    place = {"protect", "machine.key", 0755, 0644, false};
    return true;
  }
  std::string sid;
  if (!SafeSidFolder(CurrentUserSid(), sid)) return false;
  place = {"users/" + sid, "protect.key", 0700, 0600, true};
  return true;
}

// A folder or file may be trusted when it is ours (or root's, for shared places) and nobody else
// may change it; the user's own places must be closed to everyone else.
bool Trusted(const struct stat& st, bool ownerOnly) {
  uid_t me = geteuid();
  if (ownerOnly) return st.st_uid == me && (st.st_mode & 077) == 0;
  return (st.st_uid == me || st.st_uid == 0) && (st.st_mode & 022) == 0;
}

// Opens (creating when missing) each folder of `relative` below `rootFd` without following links.
int OpenFolder(int rootFd, const std::string& relative, mode_t mode, bool ownerOnly, DWORD& error) {
  int current = ::dup(rootFd);
  std::size_t start = 0;
  while (current >= 0 && start < relative.size()) {
    std::size_t slash = relative.find('/', start);
    std::string part = relative.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    start = slash == std::string::npos ? relative.size() : slash + 1;
    bool last = start >= relative.size();
    if (::mkdirat(current, part.c_str(), last ? mode : 0755) != 0 && errno != EEXIST) {
      ::close(current);
      error = ERROR_ACCESS_DENIED;
      return -1;
    }
    int next = ::openat(current, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    ::close(current);
    current = next;
    if (current < 0) {
      error = ERROR_ACCESS_DENIED;
      return -1;
    }
    if (last) {
      struct stat st {};
      if (::fstat(current, &st) != 0 || !Trusted(st, ownerOnly)) {
        ::close(current);
        error = ERROR_ACCESS_DENIED;
        return -1;
      }
    }
  }
  return current;
}

enum class ReadResult { Ok, Missing, Refused, Damaged };

ReadResult ReadKey(int folderFd, const Place& place, SecretKey& key) {
  Fd fd(::openat(folderFd, place.file, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
  if (!fd.Valid()) return errno == ENOENT ? ReadResult::Missing : ReadResult::Refused;
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 || !Trusted(st, place.ownerOnly))
    return ReadResult::Refused;
  if (st.st_size != static_cast<off_t>(SecretKey::kSize)) return ReadResult::Damaged;
  std::size_t got = 0;
  while (got < SecretKey::kSize) {
    ssize_t n = ::read(fd.Get(), key.Data() + got, SecretKey::kSize - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return ReadResult::Damaged;
    got += static_cast<std::size_t>(n);
  }
  return ReadResult::Ok;
}

// Writes a fresh key under a temporary name and publishes it with a rename that never replaces
// an existing file: when another process got there first its key wins.
bool CreateKey(int folderFd, const Place& place) {
  SecretKey fresh;
  unsigned char tag[8];
  if (RAND_bytes(fresh.Data(), SecretKey::kSize) != 1 || RAND_bytes(tag, sizeof tag) != 1) return false;
  std::string temp = std::string(place.file) + ".tmp." + std::to_string(::getpid()) + ".";
  static const char kHex[] = "0123456789abcdef";
  for (unsigned char b : tag) {
    temp.push_back(kHex[b >> 4]);
    temp.push_back(kHex[b & 15]);
  }
  bool written = false;
  {
    Fd fd(::openat(folderFd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, place.fileMode));
    if (!fd.Valid()) return false;
    if (::fchmod(fd.Get(), place.fileMode) == 0) {
      std::size_t put = 0;
      while (put < SecretKey::kSize) {
        ssize_t n = ::write(fd.Get(), fresh.Data() + put, SecretKey::kSize - put);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        put += static_cast<std::size_t>(n);
      }
      written = put == SecretKey::kSize && ::fsync(fd.Get()) == 0;
    }
  }
  if (!written) {
    ::unlinkat(folderFd, temp.c_str(), 0);
    return false;
  }
  if (::renameat2(folderFd, temp.c_str(), folderFd, place.file, RENAME_NOREPLACE) == 0) return true;
  bool published = errno == EEXIST;
  if (errno == EINVAL || errno == ENOSYS)  // a file system without RENAME_NOREPLACE
    published = ::linkat(folderFd, temp.c_str(), folderFd, place.file, 0) == 0 || errno == EEXIST;
  ::unlinkat(folderFd, temp.c_str(), 0);
  return published;
}

}  // namespace

SecretKey::~SecretKey() { OPENSSL_cleanse(bytes_.data(), bytes_.size()); }

bool KeyFile::Load(KeyScope scope, bool create, SecretKey& key, DWORD& error) {
  Place place;
  if (!PlaceOf(scope, place)) {
    error = ERROR_INVALID_SID;
    return false;
  }
  Fd root(::open(SystemRoot::Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!root.Valid()) {
    error = ERROR_PATH_NOT_FOUND;
    return false;
  }
  Fd folder(OpenFolder(root.Get(), place.folder, place.folderMode, place.ownerOnly, error));
  if (!folder.Valid()) return false;
  for (int attempt = 0; attempt < 2; ++attempt) {
    switch (ReadKey(folder.Get(), place, key)) {
      case ReadResult::Ok:
        return true;
      case ReadResult::Refused:
        error = ERROR_ACCESS_DENIED;
        return false;
      case ReadResult::Damaged:
        error = ERROR_FILE_INVALID;
        return false;
      case ReadResult::Missing:
        if (!create) {
          error = ERROR_FILE_NOT_FOUND;
          return false;
        }
        if (!CreateKey(folder.Get(), place)) {
          error = ERROR_CANTWRITE;
          return false;
        }
        break;
    }
  }
  error = ERROR_CANTREAD;
  return false;
}

}  // namespace tlm::platform::crypt
