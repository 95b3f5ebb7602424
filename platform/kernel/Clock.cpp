// Clocks and sleeping: tick counts, the performance counter, system time, Sleep.
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "kernel/Calendar.h"
#include "kernel/TimeZone.h"
#include "tlmwin/errors.h"
#include "tlmwin/kernel.h"

namespace {

using namespace tlm::platform;

// Frequency of the performance counter: 100 ns units, as current Windows reports.
constexpr LONGLONG kCounterFrequency = 10'000'000;

// steady_clock is CLOCK_MONOTONIC, system_clock CLOCK_REALTIME (Unix time, nanoseconds).
std::int64_t MonotonicNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::uint64_t SystemTicks() {
  auto sinceUnixEpoch = std::chrono::duration_cast<std::chrono::nanoseconds>(
      std::chrono::system_clock::now().time_since_epoch());
  return UnixSecondsToTicks(0) + static_cast<std::uint64_t>(sinceUnixEpoch.count() / 100);
}

}  // namespace

DWORD GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }

ULONGLONG GetTickCount64() { return static_cast<ULONGLONG>(MonotonicNanoseconds() / 1'000'000); }

BOOL QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount) {
  if (!lpPerformanceCount) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  lpPerformanceCount->QuadPart = MonotonicNanoseconds() / 100;
  return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency) {
  if (!lpFrequency) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  lpFrequency->QuadPart = kCounterFrequency;
  return TRUE;
}

void Sleep(DWORD dwMilliseconds) {
  if (dwMilliseconds == INFINITE) {
    for (;;) pause();
  }
  // sleep_for resumes after signals until the whole time has passed.
  std::this_thread::sleep_for(std::chrono::milliseconds(dwMilliseconds));
}

DWORD SleepEx(DWORD dwMilliseconds, BOOL bAlertable) {
  // No APCs are ever queued, so an alertable sleep runs its full time.
  Sleep(dwMilliseconds);
  return 0;
}

void GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime) {
  if (lpSystemTimeAsFileTime) *lpSystemTimeAsFileTime = TicksToFileTime(SystemTicks());
}

void GetSystemTime(LPSYSTEMTIME lpSystemTime) {
  if (lpSystemTime) TicksToSystemTime(SystemTicks(), *lpSystemTime);
}

void GetLocalTime(LPSYSTEMTIME lpSystemTime) {
  if (!lpSystemTime) return;
  tzset();
  std::uint64_t ticks = SystemTicks();
  std::int64_t offset = LocalOffsetSeconds(TicksToUnixSeconds(ticks));
  TicksToSystemTime(ticks + static_cast<std::uint64_t>(offset * kTicksPerSecond), *lpSystemTime);
}

BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime) {
  if (!lpFileTime || !lpSystemTime || !TicksToSystemTime(FileTimeToTicks(*lpFileTime), *lpSystemTime)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime) {
  std::uint64_t ticks = 0;
  if (!lpSystemTime || !lpFileTime || !SystemTimeToTicks(*lpSystemTime, ticks)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *lpFileTime = TicksToFileTime(ticks);
  return TRUE;
}

LONG CompareFileTime(const FILETIME* lpFileTime1, const FILETIME* lpFileTime2) {
  std::uint64_t a = FileTimeToTicks(*lpFileTime1), b = FileTimeToTicks(*lpFileTime2);
  return a < b ? -1 : (a > b ? 1 : 0);
}
