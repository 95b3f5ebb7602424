// The private-profile functions: INI files of the mapped drive read whole, changed in memory and
// written back through a temporary file and a rename, one writer of a folder at a time.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "files/Errors.h"
#include "profile/IniDocument.h"
#include "tlmwin/errors.h"
#include "tlmwin/paths.h"
#include "tlmwin/profile.h"
#include "tlmwin/text.h"
#include "tlmwin/unicode.h"

namespace fs = std::filesystem;
using tlm::platform::profile::IniDocument;

namespace {

// ---- Texts of the two forms -----------------------------------------------------------------
// Inside, every name and value is UTF-8: the A forms pass their bytes through, the W forms
// convert. Only the A forms' file names are in the ANSI code page, as Windows reads them.

std::optional<std::string> In(LPCSTR text) {
  if (!text) return std::nullopt;
  return std::string(text);
}
std::optional<std::string> In(LPCWSTR text) {
  if (!text) return std::nullopt;
  return tlm::platform::Utf16ToUtf8(tlm::platform::View16(text));
}
std::string Out(const std::string& text, char) { return text; }
std::u16string Out(const std::string& text, char16_t) { return tlm::platform::Utf8ToUtf16(text); }

std::optional<std::u16string> FileName(LPCWSTR name) {
  if (!name) return std::nullopt;
  return std::u16string(tlm::platform::View16(name));
}
std::optional<std::u16string> FileName(LPCSTR name) {
  if (!name) return std::nullopt;
  int count = MultiByteToWideChar(CP_ACP, 0, name, -1, nullptr, 0);
  if (count <= 0) return std::u16string();
  std::u16string wide(static_cast<std::size_t>(count), u'\0');
  MultiByteToWideChar(CP_ACP, 0, name, -1, wide.data(), count);
  wide.resize(static_cast<std::size_t>(count - 1));
  return wide;
}

// ---- Files ----------------------------------------------------------------------------------

/// The Linux path of an INI file: a null name is win.ini, a name without a folder lies in the
/// Windows folder, any other name is mapped as a Windows path.
bool ResolvePath(const std::optional<std::u16string>& name, fs::path& out, DWORD& error) {
  std::u16string windowsName = name ? *name : std::u16string(u"win.ini");
  if (windowsName.empty()) {
    error = ERROR_INVALID_PARAMETER;
    return false;
  }
  if (windowsName.find_first_of(u"\\/:") == std::u16string::npos)
    windowsName = tlm::platform::UnmapPath(tlm::platform::WindowsDirectory()) + u"\\" + windowsName;
  return tlm::platform::MapPathChecked(windowsName, out, error);
}

/// The largest INI file read; a larger one is refused as a whole.
constexpr off_t kMaxProfileBytes = 32 * 1024 * 1024;

/// The file's bytes; nothing with `error` set when it cannot be read. Only a regular file of at
/// most kMaxProfileBytes is read: a FIFO or device at the name would block or never end, and it
/// is opened without waiting for a writer.
std::optional<std::string> ReadBytes(const fs::path& path, DWORD& error) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error = errno == ENOENT || errno == ENOTDIR ? ERROR_FILE_NOT_FOUND : tlm::platform::ErrorFromErrno(errno, path);
    return std::nullopt;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMaxProfileBytes) {
    error = S_ISREG(info.st_mode) ? ERROR_FILE_TOO_LARGE : ERROR_ACCESS_DENIED;
    ::close(fd);
    return std::nullopt;
  }
  std::string bytes;
  char chunk[65536];
  for (;;) {
    ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = tlm::platform::ErrorFromErrno(errno, path);
      ::close(fd);
      return std::nullopt;
    }
    if (got == 0) break;
    bytes.append(chunk, static_cast<std::size_t>(got));
    if (bytes.size() > static_cast<std::size_t>(kMaxProfileBytes)) {  // grown while it was read
      error = ERROR_FILE_TOO_LARGE;
      ::close(fd);
      return std::nullopt;
    }
  }
  ::close(fd);
  return bytes;
}

/// The document of a file; an empty one (and `missing`) when the file cannot be read.
IniDocument Load(const std::optional<std::u16string>& name, bool& missing) {
  fs::path path;
  DWORD error = ERROR_SUCCESS;
  std::optional<std::string> bytes;
  if (ResolvePath(name, path, error)) bytes = ReadBytes(path, error);
  missing = !bytes.has_value();
  return bytes ? IniDocument::Parse(*bytes) : IniDocument();
}

class FdCloser {
 public:
  explicit FdCloser(int fd) : fd_(fd) {}
  ~FdCloser() {
    if (fd_ >= 0) ::close(fd_);
  }
  FdCloser(const FdCloser&) = delete;
  FdCloser& operator=(const FdCloser&) = delete;
  int get() const { return fd_; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<std::size_t>(put);
  }
  return true;
}

/// The temporary a writer of `name` makes beside it: this prefix and six characters of mkostemp.
std::string TemporaryPrefix(const std::string& name) { return "." + name + ".tlmini."; }

/// Removes the temporaries of `name` that writers killed before their rename left in the folder.
/// Called with the folder's lock held: a live writer holds that lock for as long as its
/// temporary exists, so every temporary found then belongs to a writer that is gone.
void RemoveDeadWritersTemporaries(int folderFd, const fs::path& folder, const std::string& name) {
  const std::string prefix = TemporaryPrefix(name);
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    if (entry.size() == prefix.size() + 6 && entry.compare(0, prefix.size(), prefix) == 0)
      ::unlinkat(folderFd, entry.c_str(), 0);
  }
}

/// Reads the file, lets `change` alter it and writes it back when it changed. Writers of one
/// folder hold the folder's lock, so no change of another thread or process is lost; the new
/// text goes to a temporary file that replaces the old one whole.
bool Change(const std::optional<std::u16string>& name, const std::function<bool(IniDocument&)>& change) {
  fs::path path;
  DWORD error = ERROR_SUCCESS;
  if (!ResolvePath(name, path, error)) return tlm::platform::Fail(error);
  fs::path folder = path.parent_path();
  FdCloser folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folderFd.get() < 0)
    return tlm::platform::Fail(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND
                                                                   : tlm::platform::ErrorFromErrno(errno, folder));
  while (::flock(folderFd.get(), LOCK_EX) != 0) {
    if (errno != EINTR) return tlm::platform::Fail(tlm::platform::ErrorFromErrno(errno, folder));
  }
  RemoveDeadWritersTemporaries(folderFd.get(), folder, path.filename().string());
  std::optional<std::string> bytes = ReadBytes(path, error);
  if (!bytes && error != ERROR_FILE_NOT_FOUND) return tlm::platform::Fail(error);
  IniDocument doc = bytes ? IniDocument::Parse(*bytes) : IniDocument::Parse({});
  if (!change(doc)) {
    SetLastError(ERROR_SUCCESS);
    return TRUE;
  }
  std::string text = doc.Serialize();
  mode_t mode = 0644;
  struct stat existing {};
  if (::stat(path.c_str(), &existing) == 0) mode = existing.st_mode & 07777;
  std::string temp = (folder / (TemporaryPrefix(path.filename().string()) + "XXXXXX")).string();
  FdCloser tempFd(::mkostemp(temp.data(), O_CLOEXEC));
  if (tempFd.get() < 0) return tlm::platform::Fail(tlm::platform::ErrorFromErrno(errno, folder));
  bool written = ::fchmod(tempFd.get(), mode) == 0 && WriteAll(tempFd.get(), text) && ::fsync(tempFd.get()) == 0;
  int writeErrno = errno;
  bool closed = ::close(tempFd.release()) == 0;
  if (!written || !closed || ::rename(temp.c_str(), path.c_str()) != 0) {
    int failure = written && closed ? errno : writeErrno;
    ::unlink(temp.c_str());
    return tlm::platform::Fail(failure == ENOSPC ? ERROR_DISK_FULL : tlm::platform::ErrorFromErrno(failure, path));
  }
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

// ---- Answers in the caller's buffer ---------------------------------------------------------

/// Copies a text: cut to nSize - 1 characters when it does not fit, always terminated.
template <class Ch>
DWORD CopyText(const std::basic_string<Ch>& text, Ch* buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  std::size_t count = text.size() < size ? text.size() : size - 1;
  text.copy(buffer, count);
  buffer[count] = Ch();
  return static_cast<DWORD>(count);
}

/// Copies a double-null list: when it does not fit, the last name is cut, two nulls follow and
/// the answer is nSize - 2.
template <class Ch>
DWORD CopyList(const std::vector<std::string>& items, Ch* buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  if (size == 1) {
    buffer[0] = Ch();
    return 0;
  }
  std::basic_string<Ch> list;
  for (const std::string& item : items) {
    list += Out(item, Ch());
    list += Ch();
  }
  if (list.size() + 1 <= size) {
    list.copy(buffer, list.size());
    buffer[list.size()] = Ch();
    if (list.empty()) buffer[1] = Ch();
    return static_cast<DWORD>(list.size());
  }
  list.copy(buffer, size - 2);
  buffer[size - 2] = Ch();
  buffer[size - 1] = Ch();
  return size - 2;
}

/// The default of a read: empty for null, trailing spaces removed.
std::string DefaultText(const std::optional<std::string>& text) {
  if (!text) return {};
  std::string value = *text;
  while (!value.empty() && value.back() == ' ') value.pop_back();
  return value;
}

// ---- Names a write may store ----------------------------------------------------------------
// A name or value that would read back as another line (a line break), another section (a "]"
// in a section name, a key starting with "[") or a comment (";"), or a key split at its "=",
// is refused: written, it would change what the rest of the file says.

bool HasLineBreak(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

bool ValidSection(const std::string& section) {
  return !HasLineBreak(section) && section.find(']') == std::string::npos;
}

bool ValidKey(const std::string& key) {
  std::string_view trimmed = tlm::platform::profile::TrimBlanks(key);
  return !trimmed.empty() && !HasLineBreak(key) && key.find('=') == std::string::npos && trimmed.front() != '[' &&
         trimmed.front() != ';';
}

bool ValidLine(const std::string& line) {
  std::string_view trimmed = tlm::platform::profile::TrimBlanks(line);
  return !HasLineBreak(line) && (trimmed.empty() || trimmed.front() != '[');
}

// ---- The calls, for both forms ---------------------------------------------------------------

/// Runs a call's body; no exception leaves the export.
template <class Body>
auto Guard(Body&& body, std::invoke_result_t<Body&> failure) noexcept -> std::invoke_result_t<Body&> {
  try {
    return body();
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return failure;
  }
}

template <class Ch>
DWORD GetString(const Ch* app, const Ch* key, const Ch* def, Ch* buffer, DWORD size, const Ch* file) {
  return Guard(
      [&]() -> DWORD {
        if (!buffer) return tlm::platform::Fail(ERROR_INVALID_PARAMETER);
        bool missing = false;
        IniDocument doc = Load(FileName(file), missing);
        DWORD answer = 0;
        std::optional<std::string> section = In(app);
        std::optional<std::string> name = In(key);
        std::string value;
        bool found = true;
        if (!section) {
          answer = CopyList(doc.SectionNames(), buffer, size);
        } else if (!name && doc.HasSection(*section)) {
          answer = CopyList(doc.KeyNames(*section), buffer, size);
        } else if (name && doc.FindValue(*section, *name, value)) {
          answer = CopyText(Out(value, Ch()), buffer, size);
        } else {
          found = false;
          answer = CopyText(Out(DefaultText(In(def)), Ch()), buffer, size);
        }
        SetLastError(missing || !found ? ERROR_FILE_NOT_FOUND : ERROR_SUCCESS);
        return answer;
      },
      0);
}

/// The number of a value as Windows reads it: blanks, a sign, a 0x, 0o or 0b prefix, then the
/// digits up to the first other character, modulo 2^32.
UINT ParseNumber(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  UINT base = 10;
  if (i + 1 < text.size() && text[i] == '0') {
    char prefix = text[i + 1];
    if (prefix == 'x' || prefix == 'X') base = 16;
    if (prefix == 'o' || prefix == 'O') base = 8;
    if (prefix == 'b' || prefix == 'B') base = 2;
    if (base != 10) i += 2;
  }
  UINT value = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    UINT digit = c >= '0' && c <= '9'   ? UINT(c - '0')
                 : c >= 'a' && c <= 'f' ? UINT(c - 'a' + 10)
                 : c >= 'A' && c <= 'F' ? UINT(c - 'A' + 10)
                                        : 99u;
    if (digit >= base) break;
    value = value * base + digit;
  }
  return negative ? 0u - value : value;
}

template <class Ch>
UINT GetInt(const Ch* app, const Ch* key, INT def, const Ch* file) {
  return Guard(
      [&]() -> UINT {
        std::optional<std::string> section = In(app);
        std::optional<std::string> name = In(key);
        if (!section || !name) return static_cast<UINT>(def);
        bool missing = false;
        IniDocument doc = Load(FileName(file), missing);
        std::string value;
        if (!doc.FindValue(*section, *name, value) || value.empty()) {
          SetLastError(ERROR_FILE_NOT_FOUND);
          return static_cast<UINT>(def);
        }
        SetLastError(ERROR_SUCCESS);
        return ParseNumber(value);
      },
      static_cast<UINT>(def));
}

template <class Ch>
DWORD GetSection(const Ch* app, Ch* buffer, DWORD size, const Ch* file) {
  return Guard(
      [&]() -> DWORD {
        std::optional<std::string> section = In(app);
        if (!section || !buffer) return tlm::platform::Fail(ERROR_INVALID_PARAMETER);
        bool missing = false;
        IniDocument doc = Load(FileName(file), missing);
        SetLastError(missing ? ERROR_FILE_NOT_FOUND : ERROR_SUCCESS);
        return CopyList(doc.SectionLines(*section), buffer, size);
      },
      0);
}

template <class Ch>
DWORD GetSectionNames(Ch* buffer, DWORD size, const Ch* file) {
  return Guard(
      [&]() -> DWORD {
        if (!buffer) return tlm::platform::Fail(ERROR_INVALID_PARAMETER);
        bool missing = false;
        IniDocument doc = Load(FileName(file), missing);
        SetLastError(missing ? ERROR_FILE_NOT_FOUND : ERROR_SUCCESS);
        return CopyList(doc.SectionNames(), buffer, size);
      },
      0);
}

/// One change of WritePrivateProfileString in UTF-8: a value, a key removed, or a section removed.
struct KeyChange {
  std::string section;
  std::optional<std::string> key;
  std::optional<std::string> value;
};

/// The change of one call's arguments; nothing when a name or value would be refused.
template <class Ch>
std::optional<KeyChange> MakeKeyChange(const Ch* app, const Ch* key, const Ch* text) {
  std::optional<std::string> section = In(app);
  std::optional<std::string> name = In(key);
  std::optional<std::string> value = In(text);
  if (!section || !ValidSection(*section) || (name && !ValidKey(*name)) || (value && HasLineBreak(*value)))
    return std::nullopt;
  return KeyChange{*section, name, value};
}

/// Applies one change; true when the text changed.
bool Apply(IniDocument& doc, const KeyChange& change) {
  if (!change.key) return doc.DeleteSection(change.section);
  if (!change.value) return doc.DeleteKey(change.section, *change.key);
  return doc.SetValue(change.section, *change.key, *change.value);
}

template <class Ch>
BOOL WriteString(const Ch* app, const Ch* key, const Ch* text, const Ch* file) {
  return Guard(
      [&]() -> BOOL {
        if (!app && !key && !text) return FALSE;  // the cache flush of Windows, which answers FALSE
        std::optional<KeyChange> change = MakeKeyChange(app, key, text);
        if (!change) return tlm::platform::Fail(ERROR_INVALID_PARAMETER);
        return Change(FileName(file), [&](IniDocument& doc) { return Apply(doc, *change); });
      },
      FALSE);
}

/// The lines of a double-null list.
template <class Ch>
std::vector<std::string> ListLines(const Ch* list) {
  std::vector<std::string> lines;
  while (*list) {
    std::basic_string<Ch> line(list);
    list += line.size() + 1;
    lines.push_back(*In(line.c_str()));
  }
  return lines;
}

template <class Ch>
BOOL WriteSection(const Ch* app, const Ch* list, const Ch* file) {
  return Guard(
      [&]() -> BOOL {
        std::optional<std::string> section = In(app);
        if (!section || !ValidSection(*section)) return tlm::platform::Fail(ERROR_INVALID_PARAMETER);
        if (!list) return Change(FileName(file), [&](IniDocument& doc) { return doc.DeleteSection(*section); });
        std::vector<std::string> lines = ListLines(list);
        for (const std::string& line : lines)
          if (!ValidLine(line)) return tlm::platform::Fail(ERROR_INVALID_PARAMETER);
        return Change(FileName(file), [&](IniDocument& doc) {
          std::string before = doc.Serialize();
          doc.ReplaceSection(*section, lines);
          return doc.Serialize() != before;
        });
      },
      FALSE);
}

constexpr char kHexDigits[] = "0123456789ABCDEF";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

template <class Ch>
BOOL GetStruct(const Ch* app, const Ch* key, LPVOID data, UINT size, const Ch* file) {
  return Guard(
      [&]() -> BOOL {
        std::optional<std::string> section = In(app);
        std::optional<std::string> name = In(key);
        if (!section || !name || !data) return tlm::platform::Fail(ERROR_INVALID_PARAMETER);
        bool missing = false;
        IniDocument doc = Load(FileName(file), missing);
        std::string value;
        if (!doc.FindValue(*section, *name, value)) return tlm::platform::Fail(ERROR_FILE_NOT_FOUND);
        if (value.size() != 2 * (static_cast<std::size_t>(size) + 1)) return tlm::platform::Fail(ERROR_BAD_LENGTH);
        std::vector<BYTE> bytes(static_cast<std::size_t>(size) + 1);
        for (std::size_t i = 0; i < bytes.size(); ++i) {
          int high = HexValue(value[2 * i]), low = HexValue(value[2 * i + 1]);
          if (high < 0 || low < 0) return tlm::platform::Fail(ERROR_INVALID_DATA);
          bytes[i] = static_cast<BYTE>(high * 16 + low);
        }
        BYTE sum = 0;
        for (UINT i = 0; i < size; ++i) sum = static_cast<BYTE>(sum + bytes[i]);
        if (sum != bytes[size]) return tlm::platform::Fail(ERROR_INVALID_DATA);
        std::copy(bytes.begin(), bytes.begin() + size, static_cast<BYTE*>(data));
        SetLastError(ERROR_SUCCESS);
        return TRUE;
      },
      FALSE);
}

template <class Ch>
BOOL WriteStruct(const Ch* app, const Ch* key, LPVOID data, UINT size, const Ch* file) {
  return Guard(
      [&]() -> BOOL {
        std::optional<std::string> section = In(app);
        std::optional<std::string> name = In(key);
        if (!section || !name || !ValidSection(*section) || !ValidKey(*name))
          return tlm::platform::Fail(ERROR_INVALID_PARAMETER);
        if (!data) return Change(FileName(file), [&](IniDocument& doc) { return doc.DeleteKey(*section, *name); });
        std::string hex;
        hex.reserve(2 * (static_cast<std::size_t>(size) + 1));
        BYTE sum = 0;
        auto put = [&](BYTE b) {
          hex += kHexDigits[b >> 4];
          hex += kHexDigits[b & 15];
        };
        for (UINT i = 0; i < size; ++i) {
          BYTE b = static_cast<const BYTE*>(data)[i];
          sum = static_cast<BYTE>(sum + b);
          put(b);
        }
        put(sum);
        return Change(FileName(file), [&](IniDocument& doc) { return doc.SetValue(*section, *name, hex); });
      },
      FALSE);
}

}  // namespace

DWORD GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString,
                               DWORD nSize, LPCSTR lpFileName) {
  return GetString(lpAppName, lpKeyName, lpDefault, lpReturnedString, nSize, lpFileName);
}
DWORD GetPrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpDefault, LPWSTR lpReturnedString,
                               DWORD nSize, LPCWSTR lpFileName) {
  return GetString(lpAppName, lpKeyName, lpDefault, lpReturnedString, nSize, lpFileName);
}
BOOL WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString, LPCSTR lpFileName) {
  return WriteString(lpAppName, lpKeyName, lpString, lpFileName);
}
BOOL WritePrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpString, LPCWSTR lpFileName) {
  return WriteString(lpAppName, lpKeyName, lpString, lpFileName);
}
UINT GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName) {
  return GetInt(lpAppName, lpKeyName, nDefault, lpFileName);
}
UINT GetPrivateProfileIntW(LPCWSTR lpAppName, LPCWSTR lpKeyName, INT nDefault, LPCWSTR lpFileName) {
  return GetInt(lpAppName, lpKeyName, nDefault, lpFileName);
}
DWORD GetPrivateProfileSectionA(LPCSTR lpAppName, LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName) {
  return GetSection(lpAppName, lpReturnedString, nSize, lpFileName);
}
DWORD GetPrivateProfileSectionW(LPCWSTR lpAppName, LPWSTR lpReturnedString, DWORD nSize, LPCWSTR lpFileName) {
  return GetSection(lpAppName, lpReturnedString, nSize, lpFileName);
}
BOOL WritePrivateProfileSectionA(LPCSTR lpAppName, LPCSTR lpString, LPCSTR lpFileName) {
  return WriteSection(lpAppName, lpString, lpFileName);
}
BOOL WritePrivateProfileSectionW(LPCWSTR lpAppName, LPCWSTR lpString, LPCWSTR lpFileName) {
  return WriteSection(lpAppName, lpString, lpFileName);
}
DWORD GetPrivateProfileSectionNamesA(LPSTR lpszReturnBuffer, DWORD nSize, LPCSTR lpFileName) {
  return GetSectionNames(lpszReturnBuffer, nSize, lpFileName);
}
DWORD GetPrivateProfileSectionNamesW(LPWSTR lpszReturnBuffer, DWORD nSize, LPCWSTR lpFileName) {
  return GetSectionNames(lpszReturnBuffer, nSize, lpFileName);
}
BOOL GetPrivateProfileStructA(LPCSTR lpszSection, LPCSTR lpszKey, LPVOID lpStruct, UINT uSizeStruct, LPCSTR szFile) {
  return GetStruct(lpszSection, lpszKey, lpStruct, uSizeStruct, szFile);
}
BOOL GetPrivateProfileStructW(LPCWSTR lpszSection, LPCWSTR lpszKey, LPVOID lpStruct, UINT uSizeStruct, LPCWSTR szFile) {
  return GetStruct(lpszSection, lpszKey, lpStruct, uSizeStruct, szFile);
}
BOOL WritePrivateProfileStructA(LPCSTR lpszSection, LPCSTR lpszKey, LPVOID lpStruct, UINT uSizeStruct, LPCSTR szFile) {
  return WriteStruct(lpszSection, lpszKey, lpStruct, uSizeStruct, szFile);
}
BOOL WritePrivateProfileStructW(LPCWSTR lpszSection, LPCWSTR lpszKey, LPVOID lpStruct, UINT uSizeStruct,
                                LPCWSTR szFile) {
  return WriteStruct(lpszSection, lpszKey, lpStruct, uSizeStruct, szFile);
}

BOOL tlm::platform::WritePrivateProfileChangesW(const ProfileChange* changes, DWORD count, LPCWSTR lpFileName) {
  return Guard(
      [&]() -> BOOL {
        if (!changes && count > 0) return tlm::platform::Fail(ERROR_INVALID_PARAMETER);
        std::vector<KeyChange> list;
        list.reserve(count);
        for (DWORD i = 0; i < count; ++i) {
          std::optional<KeyChange> change = MakeKeyChange(changes[i].section, changes[i].key, changes[i].value);
          if (!change) return tlm::platform::Fail(ERROR_INVALID_PARAMETER);
          list.push_back(std::move(*change));
        }
        return Change(FileName(lpFileName), [&](IniDocument& doc) {
          bool changed = false;
          for (const KeyChange& change : list) changed = Apply(doc, change) || changed;
          return changed;
        });
      },
      FALSE);
}
