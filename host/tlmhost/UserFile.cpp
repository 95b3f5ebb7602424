// Files that tlmhost commands read and write for their user.
#include "UserFile.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <utility>

#include "tlmwin/paths.h"
#include "tlmwin/unicode.h"

namespace tlm::host {
namespace {

namespace fs = std::filesystem;

// More than any password file holds: a bound for what a mistaken path can make the command read.
constexpr std::size_t kMaxPasswordFile = 64 * 1024;

FileError Failure(const fs::path& path, const std::string& why) { return FileError(path.string() + ": " + why); }
FileError Failure(const fs::path& path) { return Failure(path, std::strerror(errno)); }

// What a file that is not a regular one is, for the refusal.
const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "is a folder";
  if (S_ISFIFO(mode)) return "is a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device";
  if (S_ISSOCK(mode)) return "is a socket";
  return "is not a regular file";
}

mode_t UserUmask() {
  mode_t mask = umask(0);
  umask(mask);
  return mask;
}

// An open file descriptor, closed at the end of its scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }
  /// Closes now, answering whether the close succeeded.
  bool Close() { return ::close(std::exchange(fd_, -1)) == 0; }

 private:
  int fd_;
};

bool WriteAll(int fd, const std::vector<BYTE>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Creates a new temporary file beside `target` under a name no one can guess, never through a
// link planted there: -1 with errno when none can be made. `temp` gets its path.
int OpenTemporaryBeside(const fs::path& target, std::string& temp) {
  static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  for (int attempt = 0; attempt < 16; ++attempt) {
    unsigned char random[12];
    if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) return -1;
    std::string suffix;
    for (unsigned char c : random) suffix += kDigits[c % 36];
    fs::path name = TemporaryPrefix(target) + suffix + ".tmp";
    temp = (target.parent_path().empty() ? name : target.parent_path() / name).string();
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

fs::path CommandLinePath(const std::string& text) {
  bool windows = text.size() >= 2 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':';
  if (!windows) return fs::path(text);
  fs::path mapped;
  DWORD error = 0;
  if (!tlm::platform::MapPathChecked(tlm::platform::Utf8ToUtf16(text), mapped, error))
    throw FileError(text + ": not a valid Windows path");
  return mapped;
}

fs::path WriteTarget(const fs::path& path, bool& exists) {
  struct stat st {};
  exists = false;
  if (lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return path;
    throw Failure(path);
  }
  fs::path target = path;
  if (S_ISLNK(st.st_mode)) {
    std::error_code ec;
    target = fs::canonical(path, ec);
    if (ec) throw Failure(path, "is a symbolic link that leads to no file");
    if (stat(target.c_str(), &st) != 0) throw Failure(path);
  }
  if (!S_ISREG(st.st_mode)) throw Failure(path, KindOf(st.st_mode));
  exists = true;
  return target;
}

std::string TemporaryPrefix(const fs::path& target) { return "." + target.filename().string() + "."; }

void WriteFileWhole(const fs::path& path, const std::vector<BYTE>& bytes) {
  bool exists = false;
  fs::path target = WriteTarget(path, exists);
  struct stat old {};
  if (exists && stat(target.c_str(), &old) != 0) throw Failure(target);

  std::string temp;
  Descriptor fd(OpenTemporaryBeside(target, temp));
  // Never written in place instead: a full disk or a size limit would then leave neither the
  // old file nor the new one.
  if (fd.Get() < 0 && !exists) throw Failure(target);
  if (fd.Get() < 0) {
    const char* why = std::strerror(errno);
    throw Failure(target, std::string("cannot be replaced whole: no new file can be made beside it (") + why + ")");
  }
  struct Remover {
    std::string path;
    bool keep = false;
    ~Remover() {
      if (!keep) ::unlink(path.c_str());
    }
  } remover{temp};

  if (exists) {
    if ((old.st_uid != geteuid() || old.st_gid != getegid()) && fchown(fd.Get(), old.st_uid, old.st_gid) != 0) {
      const char* why = std::strerror(errno);
      throw Failure(target, std::string("cannot be replaced whole: a new file cannot keep its owner (") + why + ")");
    }
    if (fchmod(fd.Get(), old.st_mode & 07777) != 0) throw Failure(target);
  } else if (fchmod(fd.Get(), 0666 & ~UserUmask()) != 0) {
    throw Failure(target);
  }
  if (!WriteAll(fd.Get(), bytes) || fsync(fd.Get()) != 0 || !fd.Close()) throw Failure(target);
  if (::rename(temp.c_str(), target.c_str()) != 0) throw Failure(target);
  remover.keep = true;
}

void ReadRegularFileInPieces(const fs::path& path, const std::function<void(const BYTE*, std::size_t)>& take) {
  // Not blocking on open, so a FIFO cannot hang the command before it is refused.
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.Get() < 0) throw Failure(path);
  struct stat st {};
  if (fstat(fd.Get(), &st) != 0) throw Failure(path);
  if (!S_ISREG(st.st_mode)) throw Failure(path, KindOf(st.st_mode));
  BYTE buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw Failure(path);
    if (n == 0) return;
    take(buffer, static_cast<std::size_t>(n));
  }
}

std::vector<BYTE> ReadRegularFile(const fs::path& path, std::size_t limit) {
  std::vector<BYTE> bytes;
  ReadRegularFileInPieces(path, [&](const BYTE* data, std::size_t size) {
    if (bytes.size() + size > limit) throw Failure(path, "is too large");
    bytes.insert(bytes.end(), data, data + size);
  });
  return bytes;
}

std::string ReadPasswordFile(const std::string& file) {
  fs::path path = CommandLinePath(file);
  // The file's text, wiped however the read ends; room for the whole bound at once, so that no
  // copy of the secret is left behind by a reallocation either.
  struct Wiped {
    std::string text;
    ~Wiped() { std::fill(text.begin(), text.end(), '\0'); }
  } content;
  content.text.reserve(kMaxPasswordFile);
  ReadRegularFileInPieces(path, [&](const BYTE* data, std::size_t size) {
    if (content.text.size() + size > kMaxPasswordFile) throw Failure(path, "is too large for a password file");
    content.text.append(reinterpret_cast<const char*>(data), size);
  });
  if (content.text.empty()) throw Failure(path, "is empty");
  return content.text.substr(0, content.text.find('\n'));
}

}  // namespace tlm::host
