// Folder searches: FindFirstFileW, FindFirstFileExW, FindNextFileW and FindClose.
#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

#include "files/Errors.h"
#include "files/FileInfo.h"
#include "files/Names.h"
#include "files/Wildcard.h"
#include "tlmwin/files.h"
#include "tlmwin/handles.h"
#include "tlmwin/paths.h"
#include "tlmwin/unicode.h"

namespace {

namespace fs = std::filesystem;
using tlm::platform::Fail;

/// The matches of one search, taken when it starts, handed out one by one.
class FindSearch : public tlm::platform::KernelObject {
 public:
  explicit FindSearch(std::vector<WIN32_FIND_DATAW> matches) : matches_(std::move(matches)) {}
  bool Next(WIN32_FIND_DATAW& out) {
    std::lock_guard<std::mutex> guard(lock_);
    if (next_ >= matches_.size()) return false;
    out = matches_[next_++];
    return true;
  }

 private:
  std::mutex lock_;
  std::vector<WIN32_FIND_DATAW> matches_;
  std::size_t next_ = 0;
};

struct Entry {
  std::u16string name;
  fs::path path;
};

// Windows (NTFS) hands out names in their upper-case order; "." and ".." come first.
bool ComesBefore(const Entry& a, const Entry& b) {
  bool aDot = a.name == u"." || a.name == u"..", bDot = b.name == u"." || b.name == u"..";
  if (aDot != bDot) return aDot;
  int order = tlm::platform::CompareNoCase(a.name, b.name);
  return order != 0 ? order < 0 : a.name < b.name;
}

// A link is described by itself, as on Windows: its attributes carry FILE_ATTRIBUTE_REPARSE_POINT
// and dwReserved0 its reparse tag, so that walks can see it and not follow it.
bool FillFindData(const Entry& entry, WIN32_FIND_DATAW& data) {
  tlm::platform::FileInfo info;
  if (!tlm::platform::StatPath(entry.path, info, false)) return false;
  if (entry.name.size() >= MAX_PATH) return false;
  data = WIN32_FIND_DATAW{};
  data.dwFileAttributes = info.attributes;
  data.ftCreationTime = info.creation;
  data.ftLastAccessTime = info.lastAccess;
  data.ftLastWriteTime = info.lastWrite;
  data.nFileSizeHigh = static_cast<DWORD>(info.size >> 32);
  data.nFileSizeLow = static_cast<DWORD>(info.size & 0xFFFFFFFFu);
  data.dwReserved0 = info.reparseTag;
  std::copy(entry.name.begin(), entry.name.end(), data.cFileName);
  return true;
}

bool HasWildcards(std::u16string_view pattern) { return pattern.find_first_of(u"*?") != std::u16string_view::npos; }

bool ValidPattern(std::u16string_view pattern) {
  for (char16_t c : pattern)
    if (c < 0x20 || c == u'<' || c == u'>' || c == u'"' || c == u'|' || c == u':') return false;
  return true;
}

// Splits "folder\pattern" into the Windows folder and the last name.
void SplitPattern(std::u16string_view full, std::u16string& folder, std::u16string_view& pattern) {
  std::size_t slash = full.find_last_of(u"\\/");
  if (slash != std::u16string_view::npos) {
    folder = std::u16string(full.substr(0, slash + 1));
    pattern = full.substr(slash + 1);
  } else if (full.size() >= 2 && full[1] == u':') {
    folder = std::u16string(full.substr(0, 2));
    pattern = full.substr(2);
  } else {
    folder = u".";
    pattern = full;
  }
}

// The names of `folder` that match `pattern`, or false with the last error set.
bool ListMatches(const fs::path& folder, std::u16string_view pattern, bool caseSensitive, std::vector<Entry>& out) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) {
    int error = errno;
    return Fail(error == ENOENT || error == ENOTDIR ? ERROR_PATH_NOT_FOUND : tlm::platform::ErrorFromErrno(error, folder));
  }
  bool dots = !tlm::platform::IsDriveRoot(folder);
  while (const dirent* d = ::readdir(dir)) {
    bool isDot = std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0;
    if (isDot && !dots) continue;
    std::u16string name = tlm::platform::Utf8ToUtf16(d->d_name);
    if (!tlm::platform::MatchesPattern(pattern, name, caseSensitive)) continue;
    out.push_back({name, (folder / d->d_name).lexically_normal()});
  }
  ::closedir(dir);
  return true;
}

// The one entry a pattern without wildcards names, after the usual mapping of the whole path.
bool FindExact(std::u16string_view full, std::vector<Entry>& out) {
  fs::path path;
  std::u16string name(full);
  if (!tlm::platform::MapArgument(name.c_str(), path)) return false;
  if (tlm::platform::IsDriveRoot(path)) return Fail(ERROR_FILE_NOT_FOUND);
  tlm::platform::FileInfo info;
  if (!tlm::platform::StatPath(path, info, false)) return Fail(tlm::platform::ErrorFromErrno(errno, path));
  out.push_back({tlm::platform::Utf8ToUtf16(path.filename().string()), path});
  return true;
}

}  // namespace

HANDLE FindFirstFileExW(LPCWSTR lpFileName, FINDEX_INFO_LEVELS fInfoLevelId, LPVOID lpFindFileData,
                        FINDEX_SEARCH_OPS fSearchOp, LPVOID lpSearchFilter, DWORD dwAdditionalFlags) {
  bool validLevel = fInfoLevelId == FindExInfoStandard || fInfoLevelId == FindExInfoBasic;
  bool validOp = fSearchOp == FindExSearchNameMatch || fSearchOp == FindExSearchLimitToDirectories;
  bool validFlags = (dwAdditionalFlags & ~(FIND_FIRST_EX_CASE_SENSITIVE | FIND_FIRST_EX_LARGE_FETCH)) == 0;
  if (!validLevel || !validOp || !validFlags || lpSearchFilter || !lpFindFileData) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::u16string_view full = tlm::platform::View16(lpFileName);
  std::u16string folderName;
  std::u16string_view pattern;
  SplitPattern(full, folderName, pattern);
  std::vector<Entry> entries;
  bool listed = false;
  if (pattern.empty()) {
    SetLastError(full.empty() ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND);
  } else if (!ValidPattern(pattern)) {
    SetLastError(ERROR_INVALID_NAME);
  } else if (!HasWildcards(pattern)) {
    listed = FindExact(full, entries);
  } else {
    fs::path folder;
    listed = tlm::platform::MapArgument(folderName.c_str(), folder) &&
             ListMatches(folder, pattern, dwAdditionalFlags & FIND_FIRST_EX_CASE_SENSITIVE, entries);
  }
  if (!listed) return INVALID_HANDLE_VALUE;
  std::sort(entries.begin(), entries.end(), ComesBefore);
  std::vector<WIN32_FIND_DATAW> matches;
  for (const Entry& entry : entries) {
    WIN32_FIND_DATAW data;
    if (!FillFindData(entry, data)) continue;  // gone meanwhile
    if (fSearchOp == FindExSearchLimitToDirectories && !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    matches.push_back(data);
  }
  if (matches.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  auto search = std::make_shared<FindSearch>(std::move(matches));
  search->Next(*static_cast<WIN32_FIND_DATAW*>(lpFindFileData));
  SetLastError(ERROR_SUCCESS);
  return tlm::platform::HandleTable::Insert(std::move(search));
}

HANDLE FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData) {
  return FindFirstFileExW(lpFileName, FindExInfoStandard, lpFindFileData, FindExSearchNameMatch, nullptr, 0);
}

BOOL FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData) {
  auto search = tlm::platform::HandleTable::FindAs<FindSearch>(hFindFile);
  if (!search) return Fail(ERROR_INVALID_HANDLE);
  if (!lpFindFileData) return Fail(ERROR_INVALID_PARAMETER);
  if (!search->Next(*lpFindFileData)) return Fail(ERROR_NO_MORE_FILES);
  return TRUE;
}

BOOL FindClose(HANDLE hFindFile) {
  if (!tlm::platform::HandleTable::FindAs<FindSearch>(hFindFile)) return Fail(ERROR_INVALID_HANDLE);
  tlm::platform::HandleTable::Remove(hFindFile);
  return TRUE;
}
