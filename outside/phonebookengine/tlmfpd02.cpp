// tlmfpd02: the phonebook engine's exports, the Unicode set (WPb*) and the ANSI set (Pb*). Each
// call works on the caller's handle record and the open file only; the caller closes the file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "BookFile.h"
#include "PhonebookStore.h"
#include "tlmwin/access.h"
#include "tlmwin/errors.h"
#include "tlmwin/files.h"
#include "tlmwin/handles.h"
#include "tlmwin/paths.h"
#include "tlmwin/text.h"

// Turns flat C calls on a caller-owned PBHANDLE into operations on a phonebook file. The exports
// are thin: they pick the character type and forward to one template shared by both sets. Create
// and Open fill the handle, opening the file first, then writing or reading the header, and
// setting the signature last. Record calls come afterwards: FileOf checks signature and kind and
// wraps the open file, StoreOf builds a store for that one call, and the outcome goes back through
// an int pointer or, for the find calls, the return value.
#define TLM_ENGINE_EXPORT extern "C" __attribute__((visibility("default")))

using tlm::phonebook::BookFile;
using tlm::phonebook::BookHeader;
using tlm::phonebook::PhonebookStore;

namespace {

// A null pointer means the caller does not want the code. Returning void lets the void templates
// below report and leave in one `return Report(...)` statement.
void Report(int* error, int code) {
  if (error) *error = code;
}

// Codes not listed, such as ENOSPC or EMFILE, end as kPhonebookIoError.
int FromErrno(int e) {
  switch (e) {
    case EACCES: case EPERM: case EROFS: return kPhonebookAccessDenied;
    case ENOENT: case ENOTDIR: return kPhonebookNotFound;
    case EEXIST: return kPhonebookFileExists;
    default: return kPhonebookIoError;
  }
}

// Counterpart of FromErrno for the CreateFileW path, so that both sets report the same phonebook
// codes. A sharing violation counts as denied access.
int FromWin32(DWORD e) {
  switch (e) {
    case ERROR_ACCESS_DENIED: case ERROR_SHARING_VIOLATION: return kPhonebookAccessDenied;
    case ERROR_FILE_NOT_FOUND: case ERROR_PATH_NOT_FOUND: return kPhonebookNotFound;
    case ERROR_FILE_EXISTS: case ERROR_ALREADY_EXISTS: return kPhonebookFileExists;
    default: return kPhonebookIoError;
  }
}

// Length -1 makes the conversion include the terminating null: "abc" gives n = 4, and the final
// resize leaves 3 characters. A failed conversion yields an empty string, which Resolve answers
// with kPhonebookNotFound.
std::u16string Wide(const char* path) {
  int n = MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
  if (n <= 0) return {};
  std::u16string out(static_cast<std::size_t>(n), u'\0');
  MultiByteToWideChar(CP_ACP, 0, path, -1, out.data(), n);
  out.resize(static_cast<std::size_t>(n - 1));
  return out;
}
// Lets both OpenFile overloads call Wide alike. The path must not be null; Create and Open check
// that first.
std::u16string Wide(const WCHAR* path) { return path; }

// The Linux file of a book path; only a regular file (or a missing one, for create) is a book:
// a FIFO, device or folder where a book belongs is refused before it is opened.
int Resolve(const std::u16string& path, std::filesystem::path& file, bool mustExist) {
  DWORD error = 0;
  // A path that cannot be mapped is reported as not found whatever the reason; the detail in
  // `error` goes no further.
  if (path.empty() || !tlm::platform::MapPathChecked(path, file, error)) return kPhonebookNotFound;
  struct stat st {};
  // For create, ENOENT is the wanted answer. A missing parent folder gives ENOENT too, so it
  // passes here and shows only when the file is opened.
  if (::stat(file.c_str(), &st) != 0) return errno == ENOENT && !mustExist ? 0 : FromErrno(errno);
  // On create, anything already at the path is refused, whatever its type.
  if (!mustExist) return kPhonebookFileExists;
  return S_ISREG(st.st_mode) ? 0 : kPhonebookBadFormat;
}

// Makes a new file's name durable with it.
void SyncFolder(const std::filesystem::path& file) {
  int fd = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Best effort: a folder that cannot be opened or synced does not fail the creation.
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Puts both file fields at their "none" values, which CloseFile relies on to know what to close.
// It closes nothing itself, so a file still held in the handle must be closed before.
void Reset(PBHANDLE* h) {
  h->signature = 0;
  h->fieldCount = 0;
  h->fileHandle = -1;
  h->win32Handle = INVALID_HANDLE_VALUE;
  h->isUnicode = 0;
  h->readOnly = 0;
}

// Opens the book's file for the set; 0 or an error code.
[[maybe_unused]] int OpenFile(PBHANDLE* h, const char* path, bool create, bool readOnly) {
  std::filesystem::path file;
  if (int rc = Resolve(Wide(path), file, !create); rc != 0) return rc;
  // O_EXCL makes the open itself fail with EEXIST if the file appeared after Resolve looked.
  // O_CLOEXEC keeps the descriptor out of programs the process starts.
  int flags = (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC | O_NOCTTY | (create ? O_CREAT | O_EXCL : 0);
  int fd = ::open(file.c_str(), flags, 0666);  // a new book gets the user's umask, like documents
  if (fd < 0) return FromErrno(errno);
  // Checks the type again on the descriptor, because the path may have come to name something else
  // since Resolve.
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return kPhonebookBadFormat;
  }
  if (create) SyncFolder(file);
  // Stored only after the checks, so a failed open leaves the handle as Reset made it and there is
  // nothing for the caller to close.
  h->fileHandle = fd;
  return 0;
}

// The Unicode set keeps a Win32 handle instead of a descriptor. CreateFileW gets the caller's own
// path; the mapped one serves Resolve and SyncFolder. The share flags let others read and write
// the book at the same time, and CREATE_NEW plays the part of O_EXCL.
int OpenFile(PBHANDLE* h, const WCHAR* path, bool create, bool readOnly) {
  std::filesystem::path file;
  if (int rc = Resolve(Wide(path), file, !create); rc != 0) return rc;
  HANDLE handle = CreateFileW(path, GENERIC_READ | (readOnly ? 0u : GENERIC_WRITE), FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, create ? CREATE_NEW : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return FromWin32(GetLastError());
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    CloseHandle(handle);
    return kPhonebookBadFormat;
  }
  if (create) SyncFolder(file);
  h->win32Handle = handle;
  return 0;
}

// Closes whichever of the two is set, then resets the handle so that a closed value does not stay
// behind in it. Create and Open use it when the header step fails after the file was opened.
void CloseFile(PBHANDLE* h) {
  if (h->fileHandle >= 0) ::close(h->fileHandle);
  if (h->win32Handle != INVALID_HANDLE_VALUE) CloseHandle(h->win32Handle);
  Reset(h);
}

// Gate for the record calls: null means the handle does not suit this set, and callers turn that
// into a bad-argument answer. Both tests matter: an ANSI book opened through WPbOpenPhonebook
// carries the Unicode signature but isUnicode 0, so FileOf<WCHAR> refuses it by the flag and
// FileOf<char> by the signature.
template <typename Char>
std::unique_ptr<BookFile> FileOf(const PBHANDLE* h) {
  if (!h) return nullptr;
  constexpr bool unicode = sizeof(Char) == 2;
  if (h->signature != (unicode ? kPhonebookSignatureUnicode : kPhonebookSignatureAnsi) || h->isUnicode != unicode)
    return nullptr;
  return unicode ? BookFile::OfHandle(h->win32Handle) : BookFile::OfDescriptor(h->fileHandle);
}

// The signature is set only after the header is written, so a failed creation leaves it at 0.
// readOnly stays 0 from Reset, which makes the new book writable for later calls.
template <typename Char>
void Create(PBHANDLE* h, const Char* path, int* error) {
  if (!h || !path) return Report(error, kPhonebookBadArgument);
  Reset(h);
  if (int rc = OpenFile(h, path, true, false); rc != 0) return Report(error, rc);
  // FileOf cannot serve here, since the signature it tests is not set yet.
  auto file = sizeof(Char) == 2 ? BookFile::OfHandle(h->win32Handle) : BookFile::OfDescriptor(h->fileHandle);
  if (int rc = PhonebookStore<Char>::Initialize(*file); rc != 0) {
    CloseFile(h);
    return Report(error, rc);
  }
  h->signature = sizeof(Char) == 2 ? kPhonebookSignatureUnicode : kPhonebookSignatureAnsi;
  h->fieldCount = kPhonebookDefaultFieldCount;
  h->isUnicode = sizeof(Char) == 2;
  Report(error, 0);
}

template <typename Char>
void Open(PBHANDLE* h, const Char* path, int mode, int* error) {
  // Mode 0 opens for reading and writing, mode 1 for reading only. Other modes are refused before
  // the handle is touched.
  if (!h || !path || (mode != 0 && mode != 1)) return Report(error, kPhonebookBadArgument);
  Reset(h);
  bool readOnly = mode == 1;
  if (int rc = OpenFile(h, path, false, readOnly); rc != 0) return Report(error, rc);
  auto file = sizeof(Char) == 2 ? BookFile::OfHandle(h->win32Handle) : BookFile::OfDescriptor(h->fileHandle);
  BookHeader header;
  // A writable open also applies an interrupted change; a read-only one must leave the file alone,
  // hence `!readOnly`.
  if (int rc = PhonebookStore<Char>::ReadHeader(*file, !readOnly, header); rc != 0) {
    CloseFile(h);
    return Report(error, rc);
  }
  // The handle carries the set's signature; the flag tells the caller which kind of book it is.
  h->signature = sizeof(Char) == 2 ? kPhonebookSignatureUnicode : kPhonebookSignatureAnsi;
  h->fieldCount = header.fieldCount;
  h->isUnicode = header.unicode;
  h->readOnly = readOnly;
  Report(error, 0);
}

// Needs a non-null handle, which callers have established through FileOf. The store keeps a
// reference to `file`, so the caller's unique_ptr must outlive it.
template <typename Char>
PhonebookStore<Char> StoreOf(BookFile& file, const PBHANDLE* h) {
  return PhonebookStore<Char>(file, !h->readOnly);
}

// Releases the fields array with std::free, so it must come from malloc or its kin. Clearing the
// pointer and count makes a second call on the same record harmless. The handle is not used.
template <typename Char>
void FreeRecord(PBHANDLE*, PhonebookRecord<Char>* record) {
  if (!record) return;
  std::free(record->fields);
  record->fields = nullptr;
  record->fieldCount = 0;
}

template <typename Char>
int FindNext2(PBHANDLE* h, PhonebookRecord<Char>* record, const PhonebookFilterList<Char>* filter, DWORD* state,
              int* end) {
  auto file = FileOf<Char>(h);
  // `filter` and `end` may be null, `state` may not. A bad argument answers 0 with end set to 1,
  // so a loop that watches either value stops.
  if (!file || !record || !state) {
    if (end) *end = 1;
    return 0;
  }
  // Starts at 1 so that the caller sees the end even if Find returns without setting it.
  int finished = 1;
  int produced = StoreOf<Char>(*file, h).Find(*record, filter, *state, finished);
  if (end) *end = finished;
  return produced;
}

template <typename Char>
int FindNext(PBHANDLE* h, PhonebookRecord<Char>* record, DWORD* state, int* end) {
  return FindNext2<Char>(h, record, nullptr, state, end);
}

// One int carries both outcomes, so the bad-argument code is negated here and in GetEntry, unlike
// in the calls that report a plain error code.
template <typename Char>
void AddEntry(PBHANDLE* h, PhonebookRecord<Char>* record, int* result) {
  auto file = FileOf<Char>(h);
  if (!file || !record) return Report(result, -kPhonebookBadArgument);
  Report(result, StoreOf<Char>(*file, h).Add(*record));
}

// Only the handle and the record are checked here; name, fax and id go to the store as given.
template <typename Char>
void GetEntry(PBHANDLE* h, PhonebookRecord<Char>* record, const Char* name, const Char* fax, std::uint16_t id,
              int* result) {
  auto file = FileOf<Char>(h);
  if (!file || !record) return Report(result, -kPhonebookBadArgument);
  Report(result, StoreOf<Char>(*file, h).Get(*record, name, fax, id));
}

// No parameter mentions Char, so it cannot be deduced and the exports must name it. The same holds
// for RemoveEntry and RemoveFromGroup.
template <typename Char>
void AddToGroup(PBHANDLE* h, std::uint16_t group, std::uint16_t member, int* error) {
  auto file = FileOf<Char>(h);
  Report(error, file ? StoreOf<Char>(*file, h).AddMember(group, member) : kPhonebookBadArgument);
}

// The code is reported without negation, since this call has no other result to tell it from.
template <typename Char>
void ModifyEntry(PBHANDLE* h, std::uint16_t id, const PhonebookRecord<Char>* record, int* error) {
  auto file = FileOf<Char>(h);
  Report(error, file && record ? StoreOf<Char>(*file, h).Modify(id, *record) : kPhonebookBadArgument);
}

template <typename Char>
void RemoveEntry(PBHANDLE* h, std::uint16_t id, int* error) {
  auto file = FileOf<Char>(h);
  Report(error, file ? StoreOf<Char>(*file, h).Remove(id) : kPhonebookBadArgument);
}

template <typename Char>
void RemoveFromGroup(PBHANDLE* h, std::uint16_t group, std::uint16_t member, int* error) {
  auto file = FileOf<Char>(h);
  Report(error, file ? StoreOf<Char>(*file, h).RemoveMember(group, member) : kPhonebookBadArgument);
}

}  // namespace

// The Unicode set.
TLM_ENGINE_EXPORT void WPbCreatePhonebook(PBHANDLE* h, const WCHAR* path, int* error) { Create(h, path, error); }
TLM_ENGINE_EXPORT void WPbOpenPhonebook(PBHANDLE* h, const WCHAR* path, int mode, int* error) {
  Open(h, path, mode, error);
}
TLM_ENGINE_EXPORT void WPbFreePBE(PBHANDLE* h, WPBE* record) { FreeRecord(h, record); }
TLM_ENGINE_EXPORT int WPbFindFirstOrNext(PBHANDLE* h, WPBE* record, DWORD* state, int* end) {
  return FindNext(h, record, state, end);
}
TLM_ENGINE_EXPORT int WPbFindFirstOrNext2(PBHANDLE* h, WPBE* record, const WPBFILTER* filter, DWORD* state, int* end) {
  return FindNext2(h, record, filter, state, end);
}
TLM_ENGINE_EXPORT void WPbAddEntry(PBHANDLE* h, WPBE* record, int* result) { AddEntry(h, record, result); }
TLM_ENGINE_EXPORT void WPbGetEntry(PBHANDLE* h, WPBE* record, const WCHAR* name, const WCHAR* fax, std::uint16_t id,
                                   int* result) {
  GetEntry(h, record, name, fax, id, result);
}
TLM_ENGINE_EXPORT void WPbAddToGroup(PBHANDLE* h, std::uint16_t group, std::uint16_t member, int* error) {
  AddToGroup<WCHAR>(h, group, member, error);
}
TLM_ENGINE_EXPORT void WPbModifyEntry(PBHANDLE* h, std::uint16_t id, const WPBE* record, int* error) {
  ModifyEntry(h, id, record, error);
}
TLM_ENGINE_EXPORT void WPbRemoveEntry(PBHANDLE* h, std::uint16_t id, int* error) { RemoveEntry<WCHAR>(h, id, error); }
TLM_ENGINE_EXPORT void WPbRemoveFromGroup(PBHANDLE* h, std::uint16_t group, std::uint16_t member, int* error) {
  RemoveFromGroup<WCHAR>(h, group, member, error);
}

// The ANSI set (left out of the tests' build of an engine that lacks it).
#ifndef TLM_PHONEBOOK_ENGINE_UNICODE_ONLY
TLM_ENGINE_EXPORT void PbCreatePhonebook(PBHANDLE* h, const char* path, int* error) { Create(h, path, error); }
// The char path selects the descriptor overload of OpenFile and is read in the CP_ACP code page.
TLM_ENGINE_EXPORT void PbOpenPhonebook(PBHANDLE* h, const char* path, int mode, int* error) {
  Open(h, path, mode, error);
}
TLM_ENGINE_EXPORT void PbFreePBE(PBHANDLE* h, PBE* record) { FreeRecord(h, record); }
TLM_ENGINE_EXPORT int PbFindFirstOrNext(PBHANDLE* h, PBE* record, DWORD* state, int* end) {
  return FindNext(h, record, state, end);
}
TLM_ENGINE_EXPORT int PbFindFirstOrNext2(PBHANDLE* h, PBE* record, const PBFILTER* filter, DWORD* state, int* end) {
  return FindNext2(h, record, filter, state, end);
}
TLM_ENGINE_EXPORT void PbAddEntry(PBHANDLE* h, PBE* record, int* result) { AddEntry(h, record, result); }
TLM_ENGINE_EXPORT void PbGetEntry(PBHANDLE* h, PBE* record, const char* name, const char* fax, std::uint16_t id,
                                  int* result) {
  GetEntry(h, record, name, fax, id, result);
}
// The explicit char matters: with WCHAR this would still compile, but FileOf would refuse every
// handle the ANSI set opened.
TLM_ENGINE_EXPORT void PbAddToGroup(PBHANDLE* h, std::uint16_t group, std::uint16_t member, int* error) {
  AddToGroup<char>(h, group, member, error);
}
TLM_ENGINE_EXPORT void PbModifyEntry(PBHANDLE* h, std::uint16_t id, const PBE* record, int* error) {
  ModifyEntry(h, id, record, error);
}
TLM_ENGINE_EXPORT void PbRemoveEntry(PBHANDLE* h, std::uint16_t id, int* error) { RemoveEntry<char>(h, id, error); }
TLM_ENGINE_EXPORT void PbRemoveFromGroup(PBHANDLE* h, std::uint16_t group, std::uint16_t member, int* error) {
  RemoveFromGroup<char>(h, group, member, error);
}
#endif
