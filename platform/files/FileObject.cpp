// Open files and folders: descriptor, granted access, share mode and delete-on-close.
#include "files/FileObject.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "files/Errors.h"
#include "files/FileInfo.h"
#include "tlmwin/files.h"

namespace tlm::platform {
namespace {

namespace fs = std::filesystem;

constexpr DWORD kReadRights = GENERIC_READ | GENERIC_ALL | FILE_READ_DATA;
constexpr DWORD kWriteRights = GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA;
constexpr DWORD kAttributeRights = GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_ATTRIBUTES;
constexpr DWORD kCreationAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                      FILE_ATTRIBUTE_ARCHIVE;

bool Wants(DWORD access, DWORD rights) { return (access & rights) != 0; }

// The open(2) flags of a request on an existing file or a file to create.
int OpenFlags(const OpenRequest& r, bool truncates) {
  bool read = Wants(r.access, kReadRights);
  bool write = Wants(r.access, kWriteRights) || truncates;
  int flags = O_CLOEXEC | (read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY);
  bool appendOnly = (r.access & FILE_APPEND_DATA) && !(r.access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA));
  if (appendOnly) flags |= O_APPEND;
  if (r.flagsAndAttributes & FILE_FLAG_WRITE_THROUGH) flags |= O_DSYNC;
  return flags;
}

// Opens an existing file; a FIFO is opened without waiting for its other end, and an open that
// asks for no data falls back to a path descriptor when the file cannot be read.
int OpenExisting(const fs::path& path, int flags, const FileInfo& info, bool wantsData) {
  bool fifo = S_ISFIFO(info.mode);
  int fd = ::open(path.c_str(), flags | (fifo ? O_NONBLOCK : 0));
  if (fd < 0 && errno == EACCES && !wantsData) fd = ::open(path.c_str(), O_PATH | O_CLOEXEC);
  if (fd >= 0 && fifo) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// Settles the attributes of a file just created or overwritten. The xattr goes first: it can only
// be written while the file is writable.
bool ApplyCreationAttributes(int fd, DWORD attributes, bool overwritten) {
  if ((overwritten || (attributes & KeptAttributes(false))) && !StoreAttributes(fd, false, attributes)) return false;
  if (!(attributes & FILE_ATTRIBUTE_READONLY)) return true;
  struct stat st {};
  return ::fstat(fd, &st) == 0 && ::fchmod(fd, st.st_mode & ~(S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

bool ValidRequest(const OpenRequest& r) {
  return r.disposition >= CREATE_NEW && r.disposition <= TRUNCATE_EXISTING &&
         (r.share & ~(FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE)) == 0;
}

}  // namespace

FileObject::FileObject(UniqueFd fd, DWORD access, std::unique_ptr<ShareTable::Lease> lease, fs::path path,
                       mode_t mode, bool deleteOnClose)
    : fd_(std::move(fd)),
      access_(access),
      lease_(std::move(lease)),
      path_(std::move(path)),
      mode_(mode),
      deleteOnClose_(deleteOnClose) {}

FileObject::~FileObject() {
  if (!deleteOnClose_) return;
  // Only when the name still names this file: it may have been moved or replaced meanwhile.
  struct stat mine {}, named {};
  if (::fstat(fd_.Get(), &mine) != 0 || ::lstat(path_.c_str(), &named) != 0) return;
  if (mine.st_dev != named.st_dev || mine.st_ino != named.st_ino) return;
  if (IsDirectory())
    ::rmdir(path_.c_str());
  else
    ::unlink(path_.c_str());
}

bool FileObject::CanRead() const { return Wants(access_, kReadRights); }
bool FileObject::CanWrite() const { return Wants(access_, kWriteRights); }
bool FileObject::CanWriteAttributes() const { return Wants(access_, kAttributeRights); }

namespace {

// One CreateFileW: a few attempts (a file made or removed meanwhile by another process starts
// the next one), then the share mode, truncation and attributes.
class Opener {
 public:
  Opener(const fs::path& path, const OpenRequest& r)
      : path_(path),
        r_(r),
        deleteOnClose_(r.flagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE),
        attributes_(r.flagsAndAttributes & kCreationAttributes) {}

  std::shared_ptr<FileObject> Run(DWORD& error, bool& existed) {
    if (!ValidRequest(r_)) return Failed(ERROR_INVALID_PARAMETER, error);
    for (int attempt = 0; attempt < 8 && !fd_; ++attempt) {
      if (!Attempt()) return Failed(error_, error);
    }
    existed = existed_;
    if (!fd_) return Failed(ERROR_ACCESS_DENIED, error);
    return Finish(error);
  }

 private:
  // One try; false with error_ set when the open fails for good, true (fd_ maybe still empty) else.
  bool Attempt() {
    if (StatPath(path_, info_)) {
      existed_ = true;
      if (r_.disposition == CREATE_NEW) return Fail(ERROR_FILE_EXISTS);
      return info_.IsDirectory() ? OpenFolder() : OpenExistingFile();
    }
    if (errno != ENOENT) return Fail(ErrorFromErrno(errno, path_));
    existed_ = false;
    if (r_.disposition == OPEN_EXISTING || r_.disposition == TRUNCATE_EXISTING) return Fail(NotFoundError(path_));
    fd_.Reset(::open(path_.c_str(), OpenFlags(r_, false) | O_CREAT | O_EXCL, 0666));
    if (fd_) {
      created_ = true;
      return true;
    }
    if (errno == EEXIST) return r_.disposition == CREATE_NEW ? Fail(ERROR_FILE_EXISTS) : true;  // made meanwhile
    return Fail(ErrorFromErrno(errno, path_));
  }

  bool OpenFolder() {
    bool backup = r_.flagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS;
    if (!backup || r_.disposition == CREATE_ALWAYS || r_.disposition == TRUNCATE_EXISTING)
      return Fail(ERROR_ACCESS_DENIED);
    fd_.Reset(::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return Opened();
  }

  bool OpenExistingFile() {
    truncate_ = r_.disposition == CREATE_ALWAYS || r_.disposition == TRUNCATE_EXISTING;
    bool wantsWrite = Wants(r_.access, kWriteRights);
    bool readOnly = !(info_.mode & S_IWUSR);
    if (readOnly && (wantsWrite || truncate_ || deleteOnClose_)) return Fail(ERROR_ACCESS_DENIED);
    if (r_.disposition == TRUNCATE_EXISTING && !wantsWrite) return Fail(ERROR_ACCESS_DENIED);
    bool wantsData = Wants(r_.access, kReadRights | kWriteRights) || truncate_;
    fd_.Reset(OpenExisting(path_, OpenFlags(r_, truncate_), info_, wantsData));
    return Opened();
  }

  // After an open(2) of an existing entry: a name removed meanwhile tries again.
  bool Opened() { return fd_ || errno == ENOENT || Fail(ErrorFromErrno(errno, path_)); }

  std::shared_ptr<FileObject> Finish(DWORD& error) {
    if (!StatFd(fd_.Get(), info_)) return Failed(ErrorFromErrno(errno, path_), error);
    // Cutting the file writes it, so the other opens must share writing even when this one only reads.
    std::unique_ptr<ShareTable::Lease> lease;
    if ((truncate_ && !ShareTable::Allows(info_.device, info_.inode, FILE_WRITE_DATA, r_.share)) ||
        !ShareTable::Acquire(info_.device, info_.inode, r_.access | (deleteOnClose_ ? DELETE : 0), r_.share, lease))
      return Failed(ERROR_SHARING_VIOLATION, error);
    bool settled = (!truncate_ || ::ftruncate(fd_.Get(), 0) == 0) &&
                   (!(created_ || r_.disposition == CREATE_ALWAYS) ||
                    ApplyCreationAttributes(fd_.Get(), attributes_, !created_));
    if (!settled) return Failed(ErrorFromErrno(errno, path_), error);
    return std::make_shared<FileObject>(std::move(fd_), r_.access, std::move(lease), path_, info_.mode,
                                        deleteOnClose_);
  }

  bool Fail(DWORD error) {
    error_ = error;
    return false;
  }

  // Gives up: a file this call made goes again.
  std::shared_ptr<FileObject> Failed(DWORD why, DWORD& error) {
    if (created_) ::unlink(path_.c_str());
    error = why;
    return nullptr;
  }

  const fs::path& path_;
  const OpenRequest& r_;
  const bool deleteOnClose_;
  const DWORD attributes_;
  FileInfo info_;
  UniqueFd fd_;
  DWORD error_ = 0;
  bool existed_ = false;
  bool created_ = false;
  bool truncate_ = false;
};

}  // namespace

std::shared_ptr<FileObject> OpenFile(const fs::path& path, const OpenRequest& request, DWORD& error, bool& existed) {
  existed = false;
  return Opener(path, request).Run(error, existed);
}

}  // namespace tlm::platform
