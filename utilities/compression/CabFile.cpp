// CabFile: open, read, write, seek, close and delete of disk files for the cabinet library, with
// the C run time's flag values translated to the system's.
#include "CabFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string>

#include "TalmoUtilities.h"
#include "tlmwin/errors.h"
#include "tlmwin/files.h"
#include "tlmwin/paths.h"

namespace {

// The C run time's open flags as the cabinet library passes them.
constexpr int kWriteOnly = 0x0001;
constexpr int kReadWrite = 0x0002;
constexpr int kAppend = 0x0008;
constexpr int kCreate = 0x0100;
constexpr int kTruncate = 0x0200;
constexpr int kExclusive = 0x0400;

int PosixFlags(int flags) {
  int result = (flags & kReadWrite) ? O_RDWR : (flags & kWriteOnly) ? O_WRONLY : O_RDONLY;
  if (flags & kAppend) result |= O_APPEND;
  if (flags & kCreate) result |= O_CREAT;
  if (flags & kTruncate) result |= O_TRUNC;
  if (flags & kExclusive) result |= O_EXCL;
  return result | O_CLOEXEC;
}

CXString ErrnoText(int error) {
  return TalmoUtilities::FormatLastErrorDisplayString(error == ENOENT ? ERROR_FILE_NOT_FOUND
                                                      : error == EACCES ? ERROR_ACCESS_DENIED
                                                                        : ERROR_GEN_FAILURE);
}

std::string LinuxPath(CXString const& name) {
  return tlm::platform::MapPath(std::u16string_view(static_cast<LPCWSTR>(name), name.GetLength())).string();
}

}  // namespace

CabFile::CabFile(char const* name, CXString* errorDetails, bool closeOnDestroy)
    : CabAbstractFile(name, errorDetails, closeOnDestroy) {}

CabFile::CabFile(std::int64_t handle, CXString* errorDetails, bool closeOnDestroy)
    : CabAbstractFile(CabOpenFileInstance(handle), errorDetails, closeOnDestroy) {}

CabFile::~CabFile() { CloseOnDestroy(); }

std::unique_ptr<CabAbstractOpenFileInstance> CabFile::DoOpenCabFile(int flags, int mode, int& error) {
  CXString name = GetPathAndFileName();
  std::string path = name.IsEmpty() ? std::string() : LinuxPath(name);
  if (path.empty()) {
    AppendErrorDetails(TalmoUtilities::SafeFormatString(
        u"CabFile::DoOpenCabFile(0x%x, 0x%x): The filename hasn't been specified, yet! ", flags, mode));
    return std::make_unique<CabOpenFileInstance>(-1);
  }
  int fd = ::open(path.c_str(), PosixFlags(flags), 0644);
  error = fd == -1 ? errno : 0;
  if (fd == -1) {
    std::vector<char> narrow = name.GetAsMultiByte();
    AppendErrorDetails(TalmoUtilities::SafeFormatString(
        u"CabFile::DoOpenCabFile(0x%x, 0x%x): _open returned -1 for the file '%S'! errno=%ld %s ", flags, mode,
        narrow.data(), static_cast<LONG>(error), static_cast<LPCWSTR>(ErrnoText(error))));
  }
  return std::make_unique<CabOpenFileInstance>(fd);
}

int CabFile::DoCloseCabFile(std::int64_t handle, int& error) {
  int result = ::close(static_cast<int>(handle));
  error = result == -1 ? errno : 0;
  if (result == -1) {
    AppendErrorDetails(TalmoUtilities::SafeFormatString(u"CabFile::DoCloseCabFile(0x%p): _close returned -1! errno=%ld %s ",
                                                        reinterpret_cast<void*>(handle), static_cast<LONG>(error),
                                                        static_cast<LPCWSTR>(ErrnoText(error))));
  }
  return result;
}

unsigned int CabFile::ReadCabFile(std::int64_t handle, void* destination, unsigned int count, int& error) {
  ssize_t got = ::read(static_cast<int>(handle), destination, count);
  error = got < 0 ? errno : 0;
  if (got < 0) {
    AppendErrorDetails(TalmoUtilities::SafeFormatString(
        u"CabFile::ReadCabFile(0x%p, 0x%p, %ld bytes): _read returned -1! errno=%ld %s ", reinterpret_cast<void*>(handle),
        destination, static_cast<LONG>(count), static_cast<LONG>(error), static_cast<LPCWSTR>(ErrnoText(error))));
    return static_cast<unsigned int>(-1);
  }
  return static_cast<unsigned int>(got);
}

unsigned int CabFile::WriteCabFile(std::int64_t handle, void* source, unsigned int count, int& error) {
  ssize_t wrote = ::write(static_cast<int>(handle), source, count);
  error = wrote < 0 ? errno : 0;
  if (wrote < 0) {
    AppendErrorDetails(TalmoUtilities::SafeFormatString(
        u"CabFile::WriteCabFile(0x%p, 0x%p, %ld bytes): _write returned -1! errno=%ld %s ", reinterpret_cast<void*>(handle),
        source, static_cast<LONG>(count), static_cast<LONG>(error), static_cast<LPCWSTR>(ErrnoText(error))));
    return static_cast<unsigned int>(-1);
  }
  return static_cast<unsigned int>(wrote);
}

LONG CabFile::SeekCabFile(std::int64_t handle, LONG offset, int origin, int& error) {
  int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : -1;
  off_t result = whence == -1 ? -1 : ::lseek(static_cast<int>(handle), offset, whence);
  error = result == -1 ? (whence == -1 ? EINVAL : errno) : 0;
  if (result == -1 || result > 0x7FFFFFFF) {
    AppendErrorDetails(TalmoUtilities::SafeFormatString(u"CabFile::SeekCabFile(0x%p, %ld, 0x%x): _lseek -1! errno=%ld %s ",
                                                        reinterpret_cast<void*>(handle), offset, origin,
                                                        static_cast<LONG>(error), static_cast<LPCWSTR>(ErrnoText(error))));
    return -1;
  }
  return static_cast<LONG>(result);
}

int CabFile::DeleteCabFile(int& error) {
  CXString name = GetPathAndFileName();
  if (name.IsEmpty()) {
    AppendErrorDetails(CXString(u"CabFile::DeleteCabFile(): The filename hasn't been specified, yet! "));
    return -1;
  }
  if (IsOpen()) CloseAllFileHandles(error);
  int result = ::remove(LinuxPath(name).c_str());
  error = result == -1 ? errno : 0;
  if (result == -1) {
    std::vector<char> narrow = name.GetAsMultiByte();
    AppendErrorDetails(TalmoUtilities::SafeFormatString(u"CabFile::DeleteCabFile(%S): remove -1! errno=%ld %s ",
                                                        narrow.data(), static_cast<LONG>(error),
                                                        static_cast<LPCWSTR>(ErrnoText(error))));
  }
  return result;
}

std::int64_t CabFile::GetOpenInfo(unsigned short& date, unsigned short& time, unsigned short& attributes, int& error) {
  CXString name = GetPathAndFileName();
  struct stat info {};
  if (name.IsEmpty() || ::stat(LinuxPath(name).c_str(), &info) != 0) {
    AppendErrorDetails(TalmoUtilities::SafeFormatString(
        u"CabFile::GetOpenInfo(): Failed to open the file, '%s', with CreateFile()! %s ", static_cast<LPCWSTR>(name),
        static_cast<LPCWSTR>(ErrnoText(errno))));
    return -1;
  }
  std::tm local{};
  localtime_r(&info.st_mtime, &local);
  int year = local.tm_year - 80;
  date = year < 0 ? 0 : static_cast<unsigned short>((year << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
  time = static_cast<unsigned short>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
  attributes = static_cast<unsigned short>(FILE_ATTRIBUTE_ARCHIVE | ((info.st_mode & S_IWUSR) ? 0 : FILE_ATTRIBUTE_READONLY));
  return OpenCabFile(0x8000, 0x180, error);
}

std::unique_ptr<CabAbstractFile> CabFile::GetTempCabFile(char* name, int size) {
  WCHAR folder[MAX_PATH + 1] = {};
  DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  if (length == 0 || length > static_cast<DWORD>(size)) {
    AppendErrorDetails(TalmoUtilities::SafeFormatString(
        u"CabFile::GetTempCabFile(): Failed to get a temporary path in the buffer of size %ld! GetTempPathA returned %ld. %s ",
        static_cast<LONG>(size), static_cast<LONG>(length),
        static_cast<LPCWSTR>(TalmoUtilities::FormatLastErrorDisplayString(GetLastError()))));
    return nullptr;
  }
  if (!CreateDirectoryW(folder, nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
    AppendErrorDetails(TalmoUtilities::SafeFormatString(u"CabFile::GetTempCabFile(): Failed to create the '%s' directory! %s ",
                                                        folder, static_cast<LPCWSTR>(TalmoUtilities::FormatLastErrorDisplayString(GetLastError()))));
    return nullptr;
  }
  WCHAR file[MAX_PATH + 1] = {};
  if (GetTempFileNameW(folder, u"FCI", 0, file) == 0) {
    AppendErrorDetails(TalmoUtilities::SafeFormatString(
        u"CabFile::GetTempCabFile(): Failed to get a temporary filename in the '%s' directory! %s ", folder,
        static_cast<LPCWSTR>(TalmoUtilities::FormatLastErrorDisplayString(GetLastError()))));
    return nullptr;
  }
  if (!DeleteFileW(file)) {
    AppendErrorDetails(TalmoUtilities::SafeFormatString(
        u"CabFile::GetTempCabFile(): Failed to remove the temporary file, '%s', after getting the name! %s ", file,
        static_cast<LPCWSTR>(TalmoUtilities::FormatLastErrorDisplayString(GetLastError()))));
    return nullptr;
  }
  CXString fileName(file);
  int needed = fileName.GetAsMultiByte(nullptr, 0);
  if (!name || needed <= 0 || needed > size || fileName.GetAsMultiByte(name, size) <= 0) return nullptr;
  return std::make_unique<CabFile>(name, &GetErrorDetailsRef(), false);
}
