// The kernel part of the Win32 interface: synchronisation, threads, TLS, time, waits, mutexes,
// modules, processes, the environment and the current directory.
#pragma once

#include "tlmwin/access.h"
#include "tlmwin/errors.h"
#include "tlmwin/types.h"

// Waits.
#ifndef WAIT_IO_COMPLETION
#define WAIT_IO_COMPLETION 0x000000C0u
#endif

// Events and mutexes.
#define EVENT_MODIFY_STATE 0x0002u
#define EVENT_ALL_ACCESS (STANDARD_RIGHTS_REQUIRED | SYNCHRONIZE | 0x3u)
#define CREATE_EVENT_MANUAL_RESET 0x00000001u
#define CREATE_EVENT_INITIAL_SET 0x00000002u
#define MUTEX_MODIFY_STATE 0x0001u
#define MUTEX_ALL_ACCESS (STANDARD_RIGHTS_REQUIRED | SYNCHRONIZE | 0x1u)
#define CREATE_MUTEX_INITIAL_OWNER 0x00000001u

// Threads.
#define STILL_ACTIVE 259u
#define CREATE_SUSPENDED 0x00000004u
#define STACK_SIZE_PARAM_IS_A_RESERVATION 0x00010000u
#define THREAD_PRIORITY_IDLE (-15)
#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_HIGHEST 2
#define THREAD_PRIORITY_TIME_CRITICAL 15
#define THREAD_PRIORITY_ERROR_RETURN 0x7FFFFFFF
#define THREAD_MODE_BACKGROUND_BEGIN 0x00010000
#define THREAD_MODE_BACKGROUND_END 0x00020000
#define TLS_OUT_OF_INDEXES 0xFFFFFFFFu
#define TLS_MINIMUM_AVAILABLE 64u

using PTHREAD_START_ROUTINE = DWORD(WINAPI*)(LPVOID lpThreadParameter);
using LPTHREAD_START_ROUTINE = PTHREAD_START_ROUTINE;

// Processes.
#define PROCESS_TERMINATE 0x0001u
#define PROCESS_CREATE_THREAD 0x0002u
#define PROCESS_VM_READ 0x0010u
#define PROCESS_DUP_HANDLE 0x0040u
#define PROCESS_QUERY_INFORMATION 0x0400u
#define PROCESS_QUERY_LIMITED_INFORMATION 0x1000u
#define PROCESS_ALL_ACCESS (STANDARD_RIGHTS_REQUIRED | SYNCHRONIZE | 0xFFFFu)
#define DEBUG_PROCESS 0x00000001u
#define DEBUG_ONLY_THIS_PROCESS 0x00000002u
#define DETACHED_PROCESS 0x00000008u
#define CREATE_NEW_CONSOLE 0x00000010u
#define NORMAL_PRIORITY_CLASS 0x00000020u
#define IDLE_PRIORITY_CLASS 0x00000040u
#define HIGH_PRIORITY_CLASS 0x00000080u
#define CREATE_NEW_PROCESS_GROUP 0x00000200u
#define CREATE_UNICODE_ENVIRONMENT 0x00000400u
#define BELOW_NORMAL_PRIORITY_CLASS 0x00004000u
#define ABOVE_NORMAL_PRIORITY_CLASS 0x00008000u
#define CREATE_BREAKAWAY_FROM_JOB 0x01000000u
#define CREATE_DEFAULT_ERROR_MODE 0x04000000u
#define CREATE_NO_WINDOW 0x08000000u
#define STARTF_USESHOWWINDOW 0x00000001u
#define STARTF_USESIZE 0x00000002u
#define STARTF_USEPOSITION 0x00000004u
#define STARTF_USESTDHANDLES 0x00000100u
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOW 5

struct STARTUPINFOW {
  DWORD cb;
  LPWSTR lpReserved;
  LPWSTR lpDesktop;
  LPWSTR lpTitle;
  DWORD dwX;
  DWORD dwY;
  DWORD dwXSize;
  DWORD dwYSize;
  DWORD dwXCountChars;
  DWORD dwYCountChars;
  DWORD dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
};
using LPSTARTUPINFOW = STARTUPINFOW*;

struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
};
using PPROCESS_INFORMATION = PROCESS_INFORMATION*;
using LPPROCESS_INFORMATION = PROCESS_INFORMATION*;

// Modules.
#define DONT_RESOLVE_DLL_REFERENCES 0x00000001u
#define LOAD_LIBRARY_AS_DATAFILE 0x00000002u
#define LOAD_WITH_ALTERED_SEARCH_PATH 0x00000008u
#define LOAD_IGNORE_CODE_AUTHZ_LEVEL 0x00000010u
#define LOAD_LIBRARY_AS_IMAGE_RESOURCE 0x00000020u
#define LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE 0x00000040u
#define LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR 0x00000100u
#define LOAD_LIBRARY_SEARCH_APPLICATION_DIR 0x00000200u
#define LOAD_LIBRARY_SEARCH_USER_DIRS 0x00000400u
#define LOAD_LIBRARY_SEARCH_SYSTEM32 0x00000800u
#define LOAD_LIBRARY_SEARCH_DEFAULT_DIRS 0x00001000u
#define GET_MODULE_HANDLE_EX_FLAG_PIN 0x00000001u
#define GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT 0x00000002u
#define GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS 0x00000004u

// Time.
#define TIME_ZONE_ID_UNKNOWN 0u
#define TIME_ZONE_ID_STANDARD 1u
#define TIME_ZONE_ID_DAYLIGHT 2u
#define TIME_ZONE_ID_INVALID 0xFFFFFFFFu

struct TIME_ZONE_INFORMATION {
  LONG Bias;
  WCHAR StandardName[32];
  SYSTEMTIME StandardDate;
  LONG StandardBias;
  WCHAR DaylightName[32];
  SYSTEMTIME DaylightDate;
  LONG DaylightBias;
};
using PTIME_ZONE_INFORMATION = TIME_ZONE_INFORMATION*;
using LPTIME_ZONE_INFORMATION = TIME_ZONE_INFORMATION*;

// Environment.
#define MAX_COMPUTERNAME_LENGTH 15

// Critical sections: a re-entrant lock owned through a pointer (the layout is ours, not Windows').
struct RTL_CRITICAL_SECTION {
  void* Lock;
};
using CRITICAL_SECTION = RTL_CRITICAL_SECTION;
using PCRITICAL_SECTION = RTL_CRITICAL_SECTION*;
using LPCRITICAL_SECTION = RTL_CRITICAL_SECTION*;

TLM_API void InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
TLM_API BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION lpCriticalSection, DWORD dwSpinCount);
TLM_API BOOL InitializeCriticalSectionEx(LPCRITICAL_SECTION lpCriticalSection, DWORD dwSpinCount, DWORD Flags);
TLM_API void EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
TLM_API BOOL TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
TLM_API void LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
TLM_API void DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection);

// Arithmetic. nNumber * nNumerator / nDenominator through a 64-bit product, rounded to the
// nearest integer with halves away from zero; -1 when the divisor is 0 or the result leaves the
// 32-bit range.
TLM_API int MulDiv(int nNumber, int nNumerator, int nDenominator);

// Interlocked operations, sequentially consistent. The Increment/Decrement forms answer the new
// value, the others the value before the operation.
inline LONG InterlockedIncrement(LONG volatile* Addend) { return __atomic_add_fetch(Addend, 1, __ATOMIC_SEQ_CST); }
inline LONG InterlockedDecrement(LONG volatile* Addend) { return __atomic_sub_fetch(Addend, 1, __ATOMIC_SEQ_CST); }
inline LONG InterlockedExchange(LONG volatile* Target, LONG Value) {
  return __atomic_exchange_n(Target, Value, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedExchangeAdd(LONG volatile* Addend, LONG Value) {
  return __atomic_fetch_add(Addend, Value, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedCompareExchange(LONG volatile* Destination, LONG Exchange, LONG Comperand) {
  __atomic_compare_exchange_n(Destination, &Comperand, Exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return Comperand;
}
inline LONGLONG InterlockedIncrement64(LONGLONG volatile* Addend) {
  return __atomic_add_fetch(Addend, 1, __ATOMIC_SEQ_CST);
}
inline LONGLONG InterlockedDecrement64(LONGLONG volatile* Addend) {
  return __atomic_sub_fetch(Addend, 1, __ATOMIC_SEQ_CST);
}
inline LONGLONG InterlockedExchange64(LONGLONG volatile* Target, LONGLONG Value) {
  return __atomic_exchange_n(Target, Value, __ATOMIC_SEQ_CST);
}
inline LONGLONG InterlockedExchangeAdd64(LONGLONG volatile* Addend, LONGLONG Value) {
  return __atomic_fetch_add(Addend, Value, __ATOMIC_SEQ_CST);
}
inline LONGLONG InterlockedCompareExchange64(LONGLONG volatile* Destination, LONGLONG Exchange, LONGLONG Comperand) {
  __atomic_compare_exchange_n(Destination, &Comperand, Exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return Comperand;
}
inline PVOID InterlockedExchangePointer(PVOID volatile* Target, PVOID Value) {
  return __atomic_exchange_n(Target, Value, __ATOMIC_SEQ_CST);
}
inline PVOID InterlockedCompareExchangePointer(PVOID volatile* Destination, PVOID Exchange, PVOID Comperand) {
  __atomic_compare_exchange_n(Destination, &Comperand, Exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return Comperand;
}

// Thread-local storage slots.
TLM_API DWORD TlsAlloc();
TLM_API BOOL TlsFree(DWORD dwTlsIndex);
TLM_API LPVOID TlsGetValue(DWORD dwTlsIndex);
TLM_API BOOL TlsSetValue(DWORD dwTlsIndex, LPVOID lpTlsValue);

// Time.
TLM_API DWORD GetTickCount();
TLM_API ULONGLONG GetTickCount64();
TLM_API BOOL QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount);
TLM_API BOOL QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency);
TLM_API void Sleep(DWORD dwMilliseconds);
TLM_API DWORD SleepEx(DWORD dwMilliseconds, BOOL bAlertable);
TLM_API void GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime);
TLM_API void GetSystemTime(LPSYSTEMTIME lpSystemTime);
TLM_API void GetLocalTime(LPSYSTEMTIME lpSystemTime);
TLM_API BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime);
TLM_API BOOL SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime);
TLM_API BOOL FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime);
TLM_API BOOL LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime, LPFILETIME lpFileTime);
TLM_API BOOL SystemTimeToTzSpecificLocalTime(const TIME_ZONE_INFORMATION* lpTimeZoneInformation,
                                             const SYSTEMTIME* lpUniversalTime, LPSYSTEMTIME lpLocalTime);
TLM_API BOOL TzSpecificLocalTimeToSystemTime(const TIME_ZONE_INFORMATION* lpTimeZoneInformation,
                                             const SYSTEMTIME* lpLocalTime, LPSYSTEMTIME lpUniversalTime);
TLM_API DWORD GetTimeZoneInformation(LPTIME_ZONE_INFORMATION lpTimeZoneInformation);
TLM_API LONG CompareFileTime(const FILETIME* lpFileTime1, const FILETIME* lpFileTime2);

// Events and waits.
TLM_API HANDLE CreateEventW(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState,
                            LPCWSTR lpName);
TLM_API HANDLE CreateEventExW(LPSECURITY_ATTRIBUTES lpEventAttributes, LPCWSTR lpName, DWORD dwFlags,
                              DWORD dwDesiredAccess);
TLM_API HANDLE OpenEventW(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCWSTR lpName);
TLM_API BOOL SetEvent(HANDLE hEvent);
TLM_API BOOL ResetEvent(HANDLE hEvent);
TLM_API DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);
TLM_API DWORD WaitForSingleObjectEx(HANDLE hHandle, DWORD dwMilliseconds, BOOL bAlertable);
TLM_API DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds);

// Threads.
TLM_API HANDLE CreateThread(LPSECURITY_ATTRIBUTES lpThreadAttributes, SIZE_T dwStackSize,
                            LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter, DWORD dwCreationFlags,
                            LPDWORD lpThreadId);
TLM_API DWORD ResumeThread(HANDLE hThread);
TLM_API BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode);
TLM_API DWORD GetCurrentThreadId();
TLM_API DWORD GetCurrentProcessId();
TLM_API HANDLE GetCurrentThread();
TLM_API HANDLE GetCurrentProcess();
TLM_API DWORD GetThreadId(HANDLE Thread);
TLM_API BOOL SetThreadPriority(HANDLE hThread, int nPriority);
TLM_API int GetThreadPriority(HANDLE hThread);
TLM_API BOOL SwitchToThread();

// Mutexes; named ones are shared between the processes of one system root.
TLM_API HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCWSTR lpName);
TLM_API HANDLE CreateMutexExW(LPSECURITY_ATTRIBUTES lpMutexAttributes, LPCWSTR lpName, DWORD dwFlags,
                              DWORD dwDesiredAccess);
TLM_API HANDLE OpenMutexW(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCWSTR lpName);
TLM_API BOOL ReleaseMutex(HANDLE hMutex);

// Modules.
TLM_API HMODULE LoadLibraryW(LPCWSTR lpLibFileName);
TLM_API HMODULE LoadLibraryExW(LPCWSTR lpLibFileName, HANDLE hFile, DWORD dwFlags);
TLM_API HMODULE LoadLibraryExA(LPCSTR lpLibFileName, HANDLE hFile, DWORD dwFlags);
TLM_API FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
TLM_API BOOL FreeLibrary(HMODULE hLibModule);
TLM_API HMODULE GetModuleHandleW(LPCWSTR lpModuleName);
TLM_API BOOL GetModuleHandleExW(DWORD dwFlags, LPCWSTR lpModuleName, HMODULE* phModule);
TLM_API BOOL GetModuleHandleExA(DWORD dwFlags, LPCSTR lpModuleName, HMODULE* phModule);
TLM_API DWORD GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize);
/// Ends the calling thread with `dwExitCode` and frees one reference of `hLibModule` once the
/// thread's code has left it: on a thread of CreateThread, the thread's frames are left without
/// unwinding (as Windows' ExitThread leaves them) and the library is freed from the layer's own
/// start routine before the thread's exit work and its handle is signalled; on any other thread
/// the thread exits through pthread_exit and the library is freed by its thread-exit work.
TLM_API __attribute__((noreturn)) void FreeLibraryAndExitThread(HMODULE hLibModule, DWORD dwExitCode);

// Processes.
TLM_API BOOL CreateProcessW(LPCWSTR lpApplicationName, LPWSTR lpCommandLine,
                            LPSECURITY_ATTRIBUTES lpProcessAttributes, LPSECURITY_ATTRIBUTES lpThreadAttributes,
                            BOOL bInheritHandles, DWORD dwCreationFlags, LPVOID lpEnvironment,
                            LPCWSTR lpCurrentDirectory, LPSTARTUPINFOW lpStartupInfo,
                            LPPROCESS_INFORMATION lpProcessInformation);
TLM_API LPWSTR* CommandLineToArgvW(LPCWSTR lpCmdLine, int* pNumArgs);
TLM_API BOOL GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode);
TLM_API BOOL TerminateProcess(HANDLE hProcess, UINT uExitCode);
TLM_API DWORD GetProcessId(HANDLE Process);
TLM_API HANDLE OpenProcess(DWORD dwDesiredAccess, BOOL bInheritHandle, DWORD dwProcessId);
// Jobs: processes ended together (a process started with CREATE_NEW_PROCESS_GROUP with every
// descendant that stays in its group). Unnamed only.
TLM_API HANDLE CreateJobObjectW(LPSECURITY_ATTRIBUTES lpJobAttributes, LPCWSTR lpName);
TLM_API BOOL AssignProcessToJobObject(HANDLE hJob, HANDLE hProcess);
TLM_API BOOL TerminateJobObject(HANDLE hJob, UINT uExitCode);

// Environment, current directory, command line, computer name.
TLM_API DWORD GetEnvironmentVariableW(LPCWSTR lpName, LPWSTR lpBuffer, DWORD nSize);
TLM_API BOOL SetEnvironmentVariableW(LPCWSTR lpName, LPCWSTR lpValue);
TLM_API DWORD ExpandEnvironmentStringsW(LPCWSTR lpSrc, LPWSTR lpDst, DWORD nSize);
TLM_API DWORD GetCurrentDirectoryW(DWORD nBufferLength, LPWSTR lpBuffer);
TLM_API BOOL SetCurrentDirectoryW(LPCWSTR lpPathName);
TLM_API LPWSTR GetCommandLineW();
TLM_API BOOL GetComputerNameW(LPWSTR lpBuffer, LPDWORD nSize);

namespace tlm::platform {

/// Names the running program `fileName` from now on, as if its image had that name: the program's
/// GetModuleFileNameW answers its folder with that file name. A host started on behalf of another
/// program sets it at start-up; an empty or null name gives the program its own name back. False
/// (ERROR_INVALID_NAME) for what is no plain file name: a folder part, a control character, "."
/// or "..", more than 255 bytes.
bool SetProgramFileName(const char16_t* fileName);

/// Asks for `callback(owner)` to run on every thread of the process as it exits (our stand-in
/// for a library's DLL_THREAD_DETACH), threads of CreateThread or any other origin that used the
/// layer's per-thread state. Registering an owner again replaces its callback.
void RegisterThreadDetach(void* owner, void (*callback)(void* owner));
/// Withdraws the callback of `owner`. When it returns, the callback runs nowhere and will never
/// run again, so the owner's library may be unloaded.
void UnregisterThreadDetach(void* owner);

/// A thread-exit callback registered for the lifetime of the object.
class ThreadDetachRegistration {
 public:
  ThreadDetachRegistration(void* owner, void (*callback)(void* owner)) : owner_(owner) {
    RegisterThreadDetach(owner, callback);
  }
  ~ThreadDetachRegistration() { UnregisterThreadDetach(owner_); }
  ThreadDetachRegistration(const ThreadDetachRegistration&) = delete;
  ThreadDetachRegistration& operator=(const ThreadDetachRegistration&) = delete;

 private:
  void* owner_;
};

}  // namespace tlm::platform
