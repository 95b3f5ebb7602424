// Files and folders of the Win32 interface: CreateFileW and its I/O, attributes, moves and copies,
// folder searches and the system's folders.
#pragma once

#include "tlmwin/access.h"
#include "tlmwin/types.h"

// Access rights of files.
#define FILE_READ_DATA 0x0001u
#define FILE_LIST_DIRECTORY 0x0001u
#define FILE_WRITE_DATA 0x0002u
#define FILE_ADD_FILE 0x0002u
#define FILE_APPEND_DATA 0x0004u
#define FILE_READ_EA 0x0008u
#define FILE_WRITE_EA 0x0010u
#define FILE_EXECUTE 0x0020u
#define FILE_READ_ATTRIBUTES 0x0080u
#define FILE_WRITE_ATTRIBUTES 0x0100u

// Share modes.
#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define FILE_SHARE_DELETE 0x00000004u

// Creation dispositions.
#define CREATE_NEW 1u
#define CREATE_ALWAYS 2u
#define OPEN_EXISTING 3u
#define OPEN_ALWAYS 4u
#define TRUNCATE_EXISTING 5u

// Attributes.
#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_HIDDEN 0x00000002u
#define FILE_ATTRIBUTE_SYSTEM 0x00000004u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020u
#define FILE_ATTRIBUTE_DEVICE 0x00000040u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100u
#define FILE_ATTRIBUTE_SPARSE_FILE 0x00000200u
#define FILE_ATTRIBUTE_REPARSE_POINT 0x00000400u
#define FILE_ATTRIBUTE_COMPRESSED 0x00000800u
#define FILE_ATTRIBUTE_OFFLINE 0x00001000u
#define FILE_ATTRIBUTE_NOT_CONTENT_INDEXED 0x00002000u
#define FILE_ATTRIBUTE_ENCRYPTED 0x00004000u

// The reparse tag of a symbolic link (dwReserved0 of a search's entry).
#define IO_REPARSE_TAG_SYMLINK 0xA000000Cu

// Flags of CreateFileW.
#define FILE_FLAG_WRITE_THROUGH 0x80000000u
#define FILE_FLAG_OVERLAPPED 0x40000000u
#define FILE_FLAG_NO_BUFFERING 0x20000000u
#define FILE_FLAG_RANDOM_ACCESS 0x10000000u
#define FILE_FLAG_SEQUENTIAL_SCAN 0x08000000u
#define FILE_FLAG_DELETE_ON_CLOSE 0x04000000u
#define FILE_FLAG_BACKUP_SEMANTICS 0x02000000u
#define FILE_FLAG_POSIX_SEMANTICS 0x01000000u
#define FILE_FLAG_OPEN_REPARSE_POINT 0x00200000u
#define FILE_FLAG_OPEN_NO_RECALL 0x00100000u

// Move methods of SetFilePointer.
#define FILE_BEGIN 0u
#define FILE_CURRENT 1u
#define FILE_END 2u

// Answers of GetFileType.
#define FILE_TYPE_UNKNOWN 0x0000u
#define FILE_TYPE_DISK 0x0001u
#define FILE_TYPE_CHAR 0x0002u
#define FILE_TYPE_PIPE 0x0003u

// Flags of MoveFileExW.
#define MOVEFILE_REPLACE_EXISTING 0x00000001u
#define MOVEFILE_COPY_ALLOWED 0x00000002u
#define MOVEFILE_DELAY_UNTIL_REBOOT 0x00000004u
#define MOVEFILE_WRITE_THROUGH 0x00000008u

// Answers of GetDriveTypeW.
#define DRIVE_UNKNOWN 0u
#define DRIVE_NO_ROOT_DIR 1u
#define DRIVE_REMOVABLE 2u
#define DRIVE_FIXED 3u
#define DRIVE_REMOTE 4u
#define DRIVE_CDROM 5u
#define DRIVE_RAMDISK 6u

// Flags of FindFirstFileExW.
#define FIND_FIRST_EX_CASE_SENSITIVE 0x00000001u
#define FIND_FIRST_EX_LARGE_FETCH 0x00000002u

#ifndef TLM_OVERLAPPED_DEFINED
#define TLM_OVERLAPPED_DEFINED
/// The position of a read or write; hEvent is not used (I/O completes before the call returns).
struct OVERLAPPED {
  ULONG_PTR Internal;
  ULONG_PTR InternalHigh;
  union {
    struct {
      DWORD Offset;
      DWORD OffsetHigh;
    };
    PVOID Pointer;
  };
  HANDLE hEvent;
};
using LPOVERLAPPED = OVERLAPPED*;
#endif

struct WIN32_FILE_ATTRIBUTE_DATA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
};
using LPWIN32_FILE_ATTRIBUTE_DATA = WIN32_FILE_ATTRIBUTE_DATA*;

enum GET_FILEEX_INFO_LEVELS { GetFileExInfoStandard, GetFileExMaxInfoLevel };

struct WIN32_FIND_DATAW {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  WCHAR cFileName[MAX_PATH];
  WCHAR cAlternateFileName[14];
};
using PWIN32_FIND_DATAW = WIN32_FIND_DATAW*;
using LPWIN32_FIND_DATAW = WIN32_FIND_DATAW*;

enum FINDEX_INFO_LEVELS { FindExInfoStandard, FindExInfoBasic, FindExInfoMaxInfoLevel };
enum FINDEX_SEARCH_OPS {
  FindExSearchNameMatch,
  FindExSearchLimitToDirectories,
  FindExSearchLimitToDevices,
  FindExSearchMaxSearchOp
};

// Opening, reading and writing.

/// Opens or creates a file (or a folder, with FILE_FLAG_BACKUP_SEMANTICS); INVALID_HANDLE_VALUE on failure.
TLM_API HANDLE CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                           LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                           DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);
/// Reads up to nNumberOfBytesToRead bytes; at the end of the file TRUE with 0 bytes read.
TLM_API BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
                      LPOVERLAPPED lpOverlapped);
/// Writes all nNumberOfBytesToWrite bytes, or answers FALSE with the count written before the error.
TLM_API BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
                       LPOVERLAPPED lpOverlapped);
/// Moves the file pointer; answers its low part (high part in *lpDistanceToMoveHigh) or INVALID_SET_FILE_POINTER.
TLM_API DWORD SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh, DWORD dwMoveMethod);
/// Moves the file pointer by a 64-bit distance.
TLM_API BOOL SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove, PLARGE_INTEGER lpNewFilePointer,
                              DWORD dwMoveMethod);
/// Cuts or extends the file at the file pointer.
TLM_API BOOL SetEndOfFile(HANDLE hFile);
/// Writes the file's data through to the disk.
TLM_API BOOL FlushFileBuffers(HANDLE hFile);
// Byte-range locks: advisory record locks of the open file (not of the process), so that two
// handles of one process exclude each other as two processes do.
#define LOCKFILE_FAIL_IMMEDIATELY 0x00000001u
#define LOCKFILE_EXCLUSIVE_LOCK 0x00000002u
/// Locks a byte range (the offset from lpOverlapped), shared or exclusive; waits unless
/// LOCKFILE_FAIL_IMMEDIATELY, which fails with ERROR_LOCK_VIOLATION while another handle holds it.
TLM_API BOOL LockFileEx(HANDLE hFile, DWORD dwFlags, DWORD dwReserved, DWORD nNumberOfBytesToLockLow,
                        DWORD nNumberOfBytesToLockHigh, LPOVERLAPPED lpOverlapped);
/// Releases a range locked through this handle.
TLM_API BOOL UnlockFileEx(HANDLE hFile, DWORD dwReserved, DWORD nNumberOfBytesToUnlockLow,
                          DWORD nNumberOfBytesToUnlockHigh, LPOVERLAPPED lpOverlapped);
/// The file's size: low part answered, high part in *lpFileSizeHigh; INVALID_FILE_SIZE on failure.
TLM_API DWORD GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh);
TLM_API BOOL GetFileSizeEx(HANDLE hFile, PLARGE_INTEGER lpFileSize);
/// The creation, last access and last write times of an open file; null pointers are skipped.
TLM_API BOOL GetFileTime(HANDLE hFile, LPFILETIME lpCreationTime, LPFILETIME lpLastAccessTime,
                         LPFILETIME lpLastWriteTime);
/// Sets the last access and last write times; null or zero times stay. The creation time cannot be set.
TLM_API BOOL SetFileTime(HANDLE hFile, const FILETIME* lpCreationTime, const FILETIME* lpLastAccessTime,
                         const FILETIME* lpLastWriteTime);
/// FILE_TYPE_DISK, _CHAR or _PIPE of an open file; FILE_TYPE_UNKNOWN for a bad handle.
TLM_API DWORD GetFileType(HANDLE hFile);

// Attributes and names.

/// The attributes of a file or folder, or INVALID_FILE_ATTRIBUTES.
TLM_API DWORD GetFileAttributesW(LPCWSTR lpFileName);
/// Attributes, times and size of a file or folder (GetFileExInfoStandard only).
TLM_API BOOL GetFileAttributesExW(LPCWSTR lpFileName, GET_FILEEX_INFO_LEVELS fInfoLevelId, LPVOID lpFileInformation);
/// Sets READONLY (the owner's write permission), HIDDEN, SYSTEM and ARCHIVE.
TLM_API BOOL SetFileAttributesW(LPCWSTR lpFileName, DWORD dwFileAttributes);
/// Deletes a file; ERROR_ACCESS_DENIED for a read-only file or a folder.
TLM_API BOOL DeleteFileW(LPCWSTR lpFileName);
/// Moves a file or folder; across file systems files are copied.
TLM_API BOOL MoveFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName);
TLM_API BOOL MoveFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, DWORD dwFlags);
/// Copies a file; the target appears whole or not at all.
TLM_API BOOL CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, BOOL bFailIfExists);
TLM_API BOOL CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
/// Removes an empty folder.
TLM_API BOOL RemoveDirectoryW(LPCWSTR lpPathName);
/// TRUE when the file or folder exists.
TLM_API BOOL PathFileExistsW(LPCWSTR pszPath);

// Folder searches.

/// Starts a search of the names matching a pattern (* and ?); INVALID_HANDLE_VALUE when none match.
TLM_API HANDLE FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData);
TLM_API HANDLE FindFirstFileExW(LPCWSTR lpFileName, FINDEX_INFO_LEVELS fInfoLevelId, LPVOID lpFindFileData,
                                FINDEX_SEARCH_OPS fSearchOp, LPVOID lpSearchFilter, DWORD dwAdditionalFlags);
/// The next match; FALSE with ERROR_NO_MORE_FILES at the end.
TLM_API BOOL FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData);
TLM_API BOOL FindClose(HANDLE hFindFile);

// The system's folders and path names. With a buffer too small these answer the size needed
// including the terminator, else the length written without it; 0 on failure.

/// The user's temporary folder with a trailing backslash, created when missing.
TLM_API DWORD GetTempPathW(DWORD nBufferLength, LPWSTR lpBuffer);
/// Makes a temporary file name <path>\<pre><hex>.tmp (MAX_PATH units); creates the file when uUnique is 0.
TLM_API UINT GetTempFileNameW(LPCWSTR lpPathName, LPCWSTR lpPrefixString, UINT uUnique, LPWSTR lpTempFileName);
/// "C:\Windows".
TLM_API UINT GetWindowsDirectoryW(LPWSTR lpBuffer, UINT uSize);
/// "C:\Windows\System32".
TLM_API UINT GetSystemDirectoryW(LPWSTR lpBuffer, UINT uSize);
/// "C:\Windows".
TLM_API UINT GetSystemWindowsDirectoryW(LPWSTR lpBuffer, UINT uSize);
/// The full path of a name; *lpFilePart points at its last name (null when it ends in a backslash).
TLM_API DWORD GetFullPathNameW(LPCWSTR lpFileName, DWORD nBufferLength, LPWSTR lpBuffer, LPWSTR* lpFilePart);
/// The path as given, when it exists (there are no short names).
TLM_API DWORD GetLongPathNameW(LPCWSTR lpszShortPath, LPWSTR lpszLongPath, DWORD cchBuffer);
TLM_API DWORD GetShortPathNameW(LPCWSTR lpszLongPath, LPWSTR lpszShortPath, DWORD cchBuffer);
/// Free and total bytes of the file system that holds a folder (the current one when null).
TLM_API BOOL GetDiskFreeSpaceExW(LPCWSTR lpDirectoryName, PULARGE_INTEGER lpFreeBytesAvailableToCaller,
                                 PULARGE_INTEGER lpTotalNumberOfBytes, PULARGE_INTEGER lpTotalNumberOfFreeBytes);
/// DRIVE_FIXED for the roots of C: and Z: (null: the current directory's drive), else DRIVE_NO_ROOT_DIR.
TLM_API UINT GetDriveTypeW(LPCWSTR lpRootPathName);
