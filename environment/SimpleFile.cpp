// SimpleFile: reads and writes over CreateFileW with a handle owned per operation, and the
// byte-order marks removed on request.
#include "SimpleFile.h"

#include <cstring>
#include <utility>

#include "ExceptionClasses.h"
#include "TalmoThrow.h"
#include "tlmwin/errors.h"
#include "tlmwin/files.h"
#include "tlmwin/handles.h"

namespace {

// A file handle of one operation, closed on every way out.
class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : m_handle(handle) {}
  ~FileHandle() { Close(); }
  FileHandle(FileHandle const&) = delete;
  FileHandle& operator=(FileHandle const&) = delete;

  bool IsOpen() const { return m_handle != INVALID_HANDLE_VALUE && m_handle != nullptr; }
  HANDLE Get() const { return m_handle; }
  void Close() {
    if (IsOpen()) CloseHandle(m_handle);
    m_handle = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE m_handle;
};

// A byte-order mark; the longer marks that begin like a shorter one are tested first.
struct ByteOrderMark {
  unsigned char bytes[4];
  std::size_t length;
};

constexpr ByteOrderMark kByteOrderMarks[] = {
    {{0x00, 0x00, 0xFE, 0xFF}, 4},  // UTF-32, big-endian
    {{0xFF, 0xFE, 0x00, 0x00}, 4},  // UTF-32, little-endian
    {{0xFE, 0xFF}, 2},              // UTF-16, big-endian
    {{0xFF, 0xFE}, 2},              // UTF-16, little-endian
    {{0xEF, 0xBB, 0xBF}, 3},        // UTF-8
};

void RemoveByteOrderMark(ByteBuffer& buffer) {
  for (ByteOrderMark const& mark : kByteOrderMarks) {
    if (buffer.size() >= mark.length && std::memcmp(buffer.data(), mark.bytes, mark.length) == 0) {
      buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(mark.length));
      return;
    }
  }
}

bool MoveToOffset(HANDLE file, DWORD offset) {
  LARGE_INTEGER distance{};
  distance.QuadPart = offset;
  return SetFilePointerEx(file, distance, nullptr, FILE_BEGIN) != FALSE;
}

void ApplyAction(CXString const& path, SimpleFile::FileAttributeActionEnum action) {
  if (action == SimpleFile::MAKE_WRITABLE) SimpleFile::EnsureFileIsWritable(path);
}

// The folder part of a path (up to its last separator), or "." for a bare name.
CXString FolderOf(CXString const& path) {
  int last = -1;
  for (int i = 0; i < path.GetLength(); ++i)
    if (path[i] == u'\\' || path[i] == u'/') last = i;
  if (last < 0) return CXString(u".");
  if (last == 0 || (last == 2 && path[1] == u':')) return path.Left(last + 1);
  return path.Left(last);
}

}  // namespace

SimpleFile::SimpleFile(CXString const& path, _CharacterEncodingMode mode)
    : m_fullFileName(path), m_encodingMode(mode) {}

void SimpleFile::ReadTheFile(ByteBuffer& buffer) const {
  constexpr WCHAR kFunction[] = u"SimpleFile::ReadTheFile";
  FileHandle file(CreateFileW(m_fullFileName, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.IsOpen()) TLM_THROW_EXCEPTION(ExceptionCreateFileForReading, kFunction, u"");
  LARGE_INTEGER fileSize{};
  if (!GetFileSizeEx(file.Get(), &fileSize)) TLM_THROW_EXCEPTION(ExceptionCreateFileForReading, kFunction, u"");
  // The whole file goes into one buffer in one read: a file of 4 GiB or more cannot.
  if (fileSize.QuadPart > 0xFFFFFFFFll) TLM_THROW_EXCEPTION(ExceptionReadFile, kFunction, u"");
  DWORD size = static_cast<DWORD>(fileSize.QuadPart);

  ByteBuffer content(size, 0);
  DWORD read = 0;
  if (size > 0 && (!ReadFile(file.Get(), content.data(), size, &read, nullptr) || read != size))
    TLM_THROW_EXCEPTION(ExceptionReadFile, kFunction, u"");
  file.Close();

  if (m_encodingMode == ENCODING_WITHOUT_BOM) RemoveByteOrderMark(content);
  buffer = std::move(content);
}

void SimpleFile::ReadFromTheFile(DWORD shareMode, DWORD offset, DWORD count, ByteBuffer& buffer) const {
  constexpr WCHAR kFunction[] = u"SimpleFile::ReadFromTheFile";
  FileHandle file(
      CreateFileW(m_fullFileName, GENERIC_READ, shareMode, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.IsOpen()) TLM_THROW_EXCEPTION(ExceptionCreateFileForReading, kFunction, u"");
  if (!MoveToOffset(file.Get(), offset)) TLM_THROW_EXCEPTION(ExceptionReadFile, kFunction, u"");

  ByteBuffer content(count, 0);
  DWORD read = 0;
  if (count > 0 && (!ReadFile(file.Get(), content.data(), count, &read, nullptr) || read != count))
    TLM_THROW_EXCEPTION(ExceptionReadFile, kFunction, u"");
  buffer = std::move(content);
}

void SimpleFile::WriteTheFile(ByteBuffer const& buffer, FileAttributeActionEnum action) const {
  constexpr WCHAR kFunction[] = u"SimpleFile::WriteTheFile";
  ApplyAction(m_fullFileName, action);

  // An existing file must be writable for this caller; it is left untouched until the new
  // content is complete in a file beside it, which then takes its place.
  {
    FileHandle existing(CreateFileW(m_fullFileName, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!existing.IsOpen() && GetLastError() != ERROR_FILE_NOT_FOUND)
      TLM_THROW_EXCEPTION(ExceptionCreateFileForWriting, kFunction, u"");
  }
  WCHAR temporary[MAX_PATH + 1] = {};
  if (GetTempFileNameW(FolderOf(m_fullFileName), u"tlm", 0, temporary) == 0)
    TLM_THROW_EXCEPTION(ExceptionCreateFileForWriting, kFunction, u"");
  FileHandle file(CreateFileW(temporary, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.IsOpen()) {
    DeleteFileW(temporary);
    TLM_THROW_EXCEPTION(ExceptionCreateFileForWriting, kFunction, u"");
  }
  DWORD written = 0;
  DWORD size = buffer.getDword();
  bool complete = size == 0 || (WriteFile(file.Get(), buffer.data(), size, &written, nullptr) && written == size);
  complete = complete && FlushFileBuffers(file.Get());
  file.Close();
  if (!complete) {
    DeleteFileW(temporary);
    TLM_THROW_EXCEPTION(ExceptionWriteFile, kFunction, u"");
  }
  if (!MoveFileExW(temporary, m_fullFileName, MOVEFILE_REPLACE_EXISTING)) {
    DeleteFileW(temporary);
    TLM_THROW_EXCEPTION(ExceptionCreateFileForWriting, kFunction, u"");
  }
}

void SimpleFile::WriteToTheFile(DWORD shareMode, DWORD offset, DWORD count, unsigned char const* bytes,
                                FileAttributeActionEnum action) const {
  constexpr WCHAR kFunction[] = u"SimpleFile::WriteToTheFile";
  ApplyAction(m_fullFileName, action);
  FileHandle file(
      CreateFileW(m_fullFileName, GENERIC_WRITE, shareMode, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.IsOpen()) TLM_THROW_EXCEPTION(ExceptionCreateFileForWriting, kFunction, u"");
  if (!MoveToOffset(file.Get(), offset)) TLM_THROW_EXCEPTION(ExceptionWriteFile, kFunction, u"");
  if (count == 0) return;
  DWORD written = 0;
  if (!bytes || !WriteFile(file.Get(), bytes, count, &written, nullptr) || written != count)
    TLM_THROW_EXCEPTION(ExceptionWriteFile, kFunction, u"");
}

bool SimpleFile::DeleteTheFile(CXString const& path, FileAttributeActionEnum action) {
  ApplyAction(path, action);
  return DeleteFileW(path) != FALSE;
}

bool SimpleFile::DeleteTheFile(FileAttributeActionEnum) const { return DeleteFileW(m_fullFileName) != FALSE; }

bool SimpleFile::EnsureFileIsWritable(CXString const& path) {
  DWORD attributes = GetFileAttributesW(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  if (!(attributes & FILE_ATTRIBUTE_READONLY)) return true;
  DWORD writable = attributes & ~FILE_ATTRIBUTE_READONLY;
  return SetFileAttributesW(path, writable ? writable : FILE_ATTRIBUTE_NORMAL) != FALSE;
}

bool SimpleFile::EnsureFileIsWritable() const { return EnsureFileIsWritable(m_fullFileName); }

bool SimpleFile::FileExists() const { return DoesFileExist(m_fullFileName); }

bool SimpleFile::DoesFileExist(CXString const& path) {
  FileHandle file(
      CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  return file.IsOpen() || GetLastError() == ERROR_SHARING_VIOLATION;
}
