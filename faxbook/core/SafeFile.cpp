// SafeFile: regular files only, read bounded and written whole through a renamed temporary.
#include "SafeFile.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace faxbook {
namespace {

namespace fs = std::filesystem;

// A descriptor closed with its scope.
struct Fd {
  int fd;
  explicit Fd(int f) : fd(f) {}
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  // A copy would close the same descriptor twice.
  Fd(Fd const&) = delete;
  Fd& operator=(Fd const&) = delete;
};

// Why a file that is not regular cannot be used.
int ErrorOfKind(mode_t mode) { return S_ISDIR(mode) ? EISDIR : EINVAL; }

// One write may take only part of the bytes, so the loop goes on from where the last one stopped.
bool WriteAll(int fd, std::string const& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of zero bytes sets no errno, so the caller is given a reason here.
      if (n == 0) errno = ENOSPC;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// A new file beside `target` under a random name, never through a link planted there.
int CreateTemporary(fs::path const& target, fs::path& temp) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 16; ++attempt) {
    unsigned char random[10];
    if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) return -1;
    std::string name = "." + target.filename().string() + ".";
    // A byte of 200 gives index 20, the letter u.
    for (unsigned char c : random) name += kLetters[c % 36];
    // The same folder keeps the later rename within one file system.
    temp = target.parent_path() / (name + ".tmp");
    // O_EXCL fails on any existing name, a link included; 0600 keeps others out until the final
    // mode is set.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

mode_t CurrentUmask() {
  // The mask can only be read by replacing it, so the second call puts it back.
  mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

}  // namespace

bool WriteTarget(fs::path const& path, fs::path& target, bool& exists) {
  exists = false;
  target = path;
  struct stat st {};
  // A missing path is a valid target for a new file; other errors refuse the write.
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
  if (S_ISLNK(st.st_mode)) {
    std::error_code ec;
    // Renaming onto a link would replace the link itself, so the file behind it becomes the
    // target.
    target = fs::canonical(path, ec);
    if (ec || ::stat(target.c_str(), &st) != 0) {
      errno = ENOENT;
      return false;
    }
  }
  if (!S_ISREG(st.st_mode)) {
    errno = ErrorOfKind(st.st_mode);
    return false;
  }
  exists = true;
  return true;
}

// Also true when the file is missing, so ask only after WriteTarget has set exists.
bool IsReadOnlyFile(fs::path const& target) { return ::access(target.c_str(), W_OK) != 0; }

bool WriteFileWhole(fs::path const& path, std::string const& bytes) {
  fs::path target;
  bool exists = false;
  if (!WriteTarget(path, target, exists)) return false;
  struct stat old {};
  if (exists && ::stat(target.c_str(), &old) != 0) return false;
  fs::path temp;
  Fd fd(CreateTemporary(target, temp));
  if (fd.fd < 0) return false;
  // An existing 0640 stays 0640; a new file under mask 022 gets 0644.
  mode_t mode = exists ? (old.st_mode & 07777) : (0666 & ~CurrentUmask());
  // The bytes are flushed before the rename, so the name never moves to text still unwritten.
  bool written = ::fchmod(fd.fd, mode) == 0 && WriteAll(fd.fd, bytes) && ::fsync(fd.fd) == 0;
  int closed = ::close(fd.fd);
  // Keeps the destructor from closing the number again, which another open may have taken by then.
  fd.fd = -1;
  if (!written || closed != 0 || ::rename(temp.c_str(), target.c_str()) != 0) {
    // unlink may overwrite errno, and the caller needs the first error.
    int error = errno;
    ::unlink(temp.c_str());
    errno = error;
    return false;
  }
  return true;
}

bool ReadRegularFile(fs::path const& path, std::size_t limit, std::string& bytes) {
  bytes.clear();
  // Non-blocking, so that opening a FIFO does not wait for a writer.
  Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.fd < 0) return false;
  // Asking the descriptor, not the path, checks the very file that is read.
  struct stat st {};
  if (::fstat(fd.fd, &st) != 0) return false;
  if (!S_ISREG(st.st_mode)) {
    errno = ErrorOfKind(st.st_mode);
    return false;
  }
  if (static_cast<std::size_t>(st.st_size) > limit) {
    errno = EFBIG;
    return false;
  }
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd.fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    // After a failure in this loop, bytes may hold the part already read.
    if (bytes.size() + static_cast<std::size_t>(n) > limit) {  // the file grew while it was read
      errno = EFBIG;
      return false;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace faxbook
