// ContainedFile: writing one extracted file below its target folder with openat, O_NOFOLLOW and
// O_EXCL, so that links already in the folder cannot carry the data anywhere else.
#include "cabinet/ContainedFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <random>
#include <vector>

#include "files/Errors.h"
#include "files/NoCaseName.h"
#include "tlmwin/errors.h"
#include "tlmwin/unicode.h"

namespace tlm::platform::cabinet {
namespace {

constexpr std::size_t kMaxName = 255;
constexpr char kTemporarySuffix[] = ".tlmpart";
constexpr int kTemporaryAttempts = 16;

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// The names of a relative Windows path, trailing dots and spaces dropped as Windows drops them;
// nothing when a name would climb out of the folder.
std::optional<std::vector<std::string>> SplitNames(std::u16string_view relative) {
  std::vector<std::string> names;
  std::size_t i = 0;
  while (i < relative.size()) {
    while (i < relative.size() && IsSeparator(relative[i])) ++i;
    std::size_t start = i;
    while (i < relative.size() && !IsSeparator(relative[i])) ++i;
    std::u16string_view name = relative.substr(start, i - start);
    if (name.empty() || name == u".") continue;
    if (name == u"..") return std::nullopt;
    while (!name.empty() && (name.back() == u'.' || name.back() == u' ')) name.remove_suffix(1);
    if (name.empty()) return std::nullopt;
    names.push_back(Utf16ToUtf8(name));
  }
  return names;
}

// The entry of the open folder spelled like `name` without case: the exact name when it exists,
// else the first equal name in byte order, else `name` itself.
std::string FindNoCase(int folder, const std::string& name) {
  struct stat st {};
  if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return name;
  int copy = ::dup(folder);
  if (copy < 0) return name;
  DIR* dir = ::fdopendir(copy);
  if (!dir) {
    ::close(copy);
    return name;
  }
  ::rewinddir(dir);
  std::optional<std::string> found = MatchNameNoCase(dir, name);
  ::closedir(dir);
  return found.value_or(name);
}

// A temporary name beside `name`: first the plain one, then ones with a random part.
std::string TemporaryName(const std::string& name, int attempt) {
  if (attempt == 0 && name.size() + sizeof kTemporarySuffix - 1 <= kMaxName) return name + kTemporarySuffix;
  static thread_local std::mt19937 random{std::random_device{}()};
  char part[16];
  std::snprintf(part, sizeof part, ".%08x", static_cast<unsigned>(random()));
  std::string prefix = name.substr(0, kMaxName - (sizeof kTemporarySuffix - 1) - 9);
  return prefix + part + kTemporarySuffix;
}

}  // namespace

ContainedFile::ContainedFile(const std::filesystem::path& folder, std::u16string_view relative) {
  if (OpenFolders(folder, relative)) MakeTemporary();
}

ContainedFile::~ContainedFile() {
  if (!temporary_.empty()) ::unlinkat(folder_.Get(), temporary_.c_str(), 0);
}

bool ContainedFile::Fail(DWORD error) {
  if (error_ == ERROR_SUCCESS) error_ = error;
  return false;
}

bool ContainedFile::OpenFolders(const std::filesystem::path& folder, std::u16string_view relative) {
  std::optional<std::vector<std::string>> names = SplitNames(relative);
  if (!names || names->empty()) return Fail(ERROR_INVALID_NAME);
  // The target folder is the caller's choice and is taken as it is, links and all.
  folder_.Reset(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder_) return Fail(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno, {}));
  for (std::size_t i = 0; i + 1 < names->size(); ++i) {
    std::string name = FindNoCase(folder_.Get(), (*names)[i]);
    struct stat st {};
    if (::fstatat(folder_.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return Fail(ERROR_PATH_NOT_FOUND);
    // A link below the target folder could lead anywhere: it is not gone through.
    if (S_ISLNK(st.st_mode)) return Fail(ERROR_ACCESS_DENIED);
    if (!S_ISDIR(st.st_mode)) return Fail(ERROR_PATH_NOT_FOUND);
    UniqueFd next(::openat(folder_.Get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next) return Fail(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED);
    folder_ = std::move(next);
  }
  name_ = FindNoCase(folder_.Get(), names->back());
  return true;
}

bool ContainedFile::MakeTemporary() {
  for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
    std::string candidate = TemporaryName(name_, attempt);
    // O_EXCL makes a new file or fails: a link or file already at the name is never written through.
    file_.Reset(::openat(folder_.Get(), candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (file_) {
      temporary_ = candidate;
      return true;
    }
    if (errno != EEXIST) return Fail(ErrorFromErrno(errno, {}));
  }
  return Fail(ERROR_FILE_EXISTS);
}

bool ContainedFile::Write(const unsigned char* data, std::size_t count) {
  if (error_ != ERROR_SUCCESS) return false;
  while (count > 0) {
    ssize_t written = ::write(file_.Get(), data, count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return Fail(written < 0 ? ErrorFromErrno(errno, {}) : ERROR_WRITE_FAULT);
    data += written;
    count -= static_cast<std::size_t>(written);
  }
  return true;
}

DWORD ContainedFile::Commit(const timespec& lastWrite) {
  if (error_ != ERROR_SUCCESS) return error_;
  const timespec times[2] = {lastWrite, lastWrite};
  ::futimens(file_.Get(), times);
  if (::close(file_.Release()) != 0) {
    Fail(ErrorFromErrno(errno, {}));
    return error_;
  }
  // A rename replaces whatever holds the target's name, a link too, and never follows it.
  if (::renameat(folder_.Get(), temporary_.c_str(), folder_.Get(), name_.c_str()) != 0) {
    bool folder = errno == EISDIR || errno == ENOTEMPTY || errno == EEXIST;
    Fail(folder ? ERROR_ACCESS_DENIED : ErrorFromErrno(errno, {}));
    return error_;
  }
  temporary_.clear();
  return ERROR_SUCCESS;
}

}  // namespace tlm::platform::cabinet
