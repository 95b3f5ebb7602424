// File copies through a temporary file and rename, and renames that may refuse to replace.
#include "files/FileCopy.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "files/Errors.h"
#include "files/FileInfo.h"
#include "files/FileObject.h"
#include "tlmwin/files.h"

namespace tlm::platform {
namespace {

namespace fs = std::filesystem;

// A temporary file beside the target, removed unless it was renamed into place.
class TemporaryFile {
 public:
  explicit TemporaryFile(const fs::path& target) {
    std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".tlmcopy.XXXXXX")).string();
    fd_.Reset(::mkostemp(pattern.data(), O_CLOEXEC));
    if (fd_) path_ = pattern;
  }
  ~TemporaryFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  int Fd() const { return fd_.Get(); }
  const fs::path& Path() const { return path_; }
  void Committed() { path_.clear(); }

 private:
  UniqueFd fd_;
  fs::path path_;
};

bool CopyData(int from, int to) {
  std::vector<char> buffer(1 << 17);
  for (;;) {
    ssize_t n = ::read(from, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    for (ssize_t done = 0; done < n;) {
      ssize_t w = ::write(to, buffer.data() + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return false;
      done += w;
    }
  }
}

// What an existing target allows: nothing when it must stay, is a folder, read-only or in use.
bool TargetReplaceable(const fs::path& target, bool failIfExists, DWORD& error) {
  FileInfo info;
  if (!StatPath(target, info)) return true;
  if (failIfExists) error = ERROR_FILE_EXISTS;
  else if (info.IsDirectory() || !(info.mode & S_IWUSR)) error = ERROR_ACCESS_DENIED;
  else if (!ShareTable::Allows(info.device, info.inode, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE))
    error = ERROR_SHARING_VIOLATION;
  else return true;
  return false;
}

}  // namespace

bool RenamePath(const fs::path& from, const fs::path& to, bool replace) {
  if (replace) return ::rename(from.c_str(), to.c_str()) == 0;
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without RENAME_NOREPLACE: check, then rename.
  struct stat st {};
  if (::lstat(to.c_str(), &st) == 0) {
    errno = EEXIST;
    return false;
  }
  return ::rename(from.c_str(), to.c_str()) == 0;
}

void SyncFolder(const fs::path& folder) {
  UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd) ::fsync(fd.Get());
}

bool CopyWhole(const fs::path& source, const fs::path& target, bool failIfExists, bool writeThrough, DWORD& error) {
  bool existed = false;
  OpenRequest read{GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, OPEN_EXISTING, 0};
  auto in = OpenFile(source, read, error, existed);
  if (!in) return false;
  FileInfo info;
  if (!StatFd(in->Fd(), info)) {
    error = ErrorFromErrno(errno, source);
    return false;
  }
  if (!TargetReplaceable(target, failIfExists, error)) return false;
  TemporaryFile temp(target);
  if (temp.Fd() < 0) {
    error = ErrorFromErrno(errno, target);
    return false;
  }
  const timespec times[2] = {{0, UTIME_OMIT}, FromFileTime(info.lastWrite)};
  bool ok = CopyData(in->Fd(), temp.Fd()) && StoreAttributes(temp.Fd(), false, info.attributes) &&
            ::fchmod(temp.Fd(), info.mode & 0777) == 0 && ::futimens(temp.Fd(), times) == 0 &&
            (!writeThrough || ::fsync(temp.Fd()) == 0);
  if (!ok) {
    error = ErrorFromErrno(errno, target);
    return false;
  }
  if (!RenamePath(temp.Path(), target, !failIfExists)) {
    error = errno == EEXIST ? ERROR_FILE_EXISTS : ErrorFromErrno(errno, target);
    return false;
  }
  temp.Committed();
  if (writeThrough) SyncFolder(target.parent_path());
  return true;
}

}  // namespace tlm::platform
