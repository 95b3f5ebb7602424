// An open file or folder behind a HANDLE, and the open that makes one the way CreateFileW does.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <memory>

#include "files/ShareTable.h"
#include "files/UniqueFd.h"
#include "tlmwin/handles.h"

namespace tlm::platform {

/// One open file or folder: its descriptor, the access granted and its share-mode lease.
class FileObject : public KernelObject {
 public:
  FileObject(UniqueFd fd, DWORD access, std::unique_ptr<ShareTable::Lease> lease, std::filesystem::path path,
             mode_t mode, bool deleteOnClose);
  ~FileObject() override;

  int Fd() const { return fd_.Get(); }
  bool IsDirectory() const { return S_ISDIR(mode_); }
  bool IsRegular() const { return S_ISREG(mode_); }
  bool CanRead() const;
  bool CanWrite() const;
  bool CanWriteAttributes() const;

 private:
  UniqueFd fd_;
  DWORD access_;
  std::unique_ptr<ShareTable::Lease> lease_;
  std::filesystem::path path_;
  mode_t mode_;
  bool deleteOnClose_;
};

/// What CreateFileW was asked.
struct OpenRequest {
  DWORD access = 0;
  DWORD share = 0;
  DWORD disposition = 0;
  DWORD flagsAndAttributes = 0;
};

/// Opens or creates `path` as CreateFileW does. Answers null with `error` set on failure;
/// `existed` tells whether the file was there before the call.
std::shared_ptr<FileObject> OpenFile(const std::filesystem::path& path, const OpenRequest& request, DWORD& error,
                                     bool& existed);

}  // namespace tlm::platform
