// Processor, metrics, desktop parameters, themes, sessions and the process snapshot.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TempRoot.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/errors.h"
#include "tlmwin/handles.h"
#include "tlmwin/kernel.h"
#include "tlmwin/paths.h"
#include "tlmwin/system.h"
#include "tlmwin/unicode.h"

namespace {

using tlm::platform::HostProfile;
using tlm::platform::Utf16ToUtf8;

TEST(SystemInfo, ProcessorFollowsTheProfile) {
  tlm::testing::TempRoot root;
  struct Case {
    const char* architecture;
    WORD processor;
    USHORT machine;
  } cases[] = {{"x64", PROCESSOR_ARCHITECTURE_AMD64, IMAGE_FILE_MACHINE_AMD64},
               {"x86", PROCESSOR_ARCHITECTURE_INTEL, IMAGE_FILE_MACHINE_I386},
               {"arm64", PROCESSOR_ARCHITECTURE_ARM64, IMAGE_FILE_MACHINE_ARM64}};
  for (const auto& c : cases) {
    HostProfile::Set("system", "architecture", c.architecture);
    SYSTEM_INFO native{}, plain{};
    GetNativeSystemInfo(&native);
    GetSystemInfo(&plain);
    EXPECT_EQ(native.u.s.wProcessorArchitecture, c.processor) << c.architecture;
    EXPECT_EQ(plain.u.s.wProcessorArchitecture, c.processor);
    EXPECT_GE(native.dwNumberOfProcessors, 1u);
    EXPECT_EQ(native.dwPageSize, static_cast<DWORD>(sysconf(_SC_PAGESIZE)));
    USHORT process = 1, machine = 0;
    ASSERT_TRUE(IsWow64Process2(GetCurrentProcess(), &process, &machine));
    EXPECT_EQ(process, IMAGE_FILE_MACHINE_UNKNOWN);
    EXPECT_EQ(machine, c.machine);
  }
  BOOL wow = TRUE;
  ASSERT_TRUE(IsWow64Process(GetCurrentProcess(), &wow));
  EXPECT_FALSE(wow);
}

TEST(SystemInfo, MetricsAndParameters) {
  tlm::testing::TempRoot root;
  struct Metric {
    int index;
    int value;
  } metrics[] = {{SM_CXSCREEN, 1920}, {SM_CYSCREEN, 1080}, {SM_CLEANBOOT, 0}, {SM_CMONITORS, 1},
                 {SM_CXSMICON, 16},   {SM_REMOTESESSION, 0}, {9999, 0}};
  for (const auto& m : metrics) EXPECT_EQ(GetSystemMetrics(m.index), m.value) << m.index;
  HostProfile::Set("session", "remote", "rdp");
  EXPECT_EQ(GetSystemMetrics(SM_REMOTESESSION), 1);

  HIGHCONTRASTW contrast{sizeof contrast, 0, nullptr};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0));
  EXPECT_EQ(contrast.dwFlags & HCF_HIGHCONTRASTON, 0u);
  HostProfile::Set("ui", "high_contrast", "on");
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0));
  EXPECT_NE(contrast.dwFlags & HCF_HIGHCONTRASTON, 0u);
  contrast.cbSize = 4;
  EXPECT_FALSE(SystemParametersInfoW(SPI_GETHIGHCONTRAST, 4, &contrast, 0));

  NONCLIENTMETRICSW ncm{};
  ncm.cbSize = sizeof ncm;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0));
  EXPECT_EQ(Utf16ToUtf8(ncm.lfMessageFont.lfFaceName), "Segoe UI");
  RECT work{};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  EXPECT_EQ(work.right, 1920);
  EXPECT_LT(work.bottom, 1080);

  EXPECT_TRUE(IsThemeActive());
  HostProfile::Set("ui", "themes", "off");
  EXPECT_FALSE(IsThemeActive());
  EXPECT_FALSE(IsAppThemed());
  BOOL protectedMode = TRUE;
  ASSERT_EQ(IEIsProtectedModeProcess(&protectedMode), S_OK);
  EXPECT_FALSE(protectedMode);
  HostProfile::Set("session", "protected_mode", "on");
  ASSERT_EQ(IEIsProtectedModeProcess(&protectedMode), S_OK);
  EXPECT_TRUE(protectedMode);
}

TEST(Sessions, InformationOfTheOneSession) {
  tlm::testing::TempRoot root;
  HostProfile::Set("session", "id", "2");
  HostProfile::Set("system", "computer_name", "TESTPC");
  struct Case {
    const char* remote;
    USHORT protocol;
  } cases[] = {{"off", WTS_PROTOCOL_TYPE_CONSOLE}, {"rdp", WTS_PROTOCOL_TYPE_RDP}, {"ica", WTS_PROTOCOL_TYPE_ICA}};
  for (const auto& c : cases) {
    HostProfile::Set("session", "remote", c.remote);
    LPWSTR buffer = nullptr;
    DWORD bytes = 0;
    ASSERT_TRUE(WTSQuerySessionInformationW(WTS_CURRENT_SERVER_HANDLE, WTS_CURRENT_SESSION, WTSClientProtocolType,
                                            &buffer, &bytes));
    EXPECT_EQ(bytes, 2u);
    EXPECT_EQ(*reinterpret_cast<USHORT*>(buffer), c.protocol) << c.remote;
    WTSFreeMemory(buffer);
  }
  LPWSTR buffer = nullptr;
  DWORD bytes = 0;
  ASSERT_TRUE(WTSQuerySessionInformationW(WTS_CURRENT_SERVER_HANDLE, 2, WTSSessionId, &buffer, &bytes));
  EXPECT_EQ(bytes, 4u);
  EXPECT_EQ(*reinterpret_cast<DWORD*>(buffer), 2u);
  WTSFreeMemory(buffer);
  ASSERT_TRUE(WTSQuerySessionInformationW(WTS_CURRENT_SERVER_HANDLE, WTS_CURRENT_SESSION, WTSDomainName, &buffer,
                                          &bytes));
  EXPECT_EQ(Utf16ToUtf8(buffer), "TESTPC");
  EXPECT_EQ(bytes, 14u);
  WTSFreeMemory(buffer);
  ASSERT_TRUE(WTSQuerySessionInformationW(WTS_CURRENT_SERVER_HANDLE, WTS_CURRENT_SESSION, WTSConnectState, &buffer,
                                          &bytes));
  EXPECT_EQ(*reinterpret_cast<DWORD*>(buffer), static_cast<DWORD>(WTSActive));
  WTSFreeMemory(buffer);
  EXPECT_FALSE(WTSQuerySessionInformationW(WTS_CURRENT_SERVER_HANDLE, 7, WTSSessionId, &buffer, &bytes));

  PWTS_SESSION_INFOW sessions = nullptr;
  DWORD count = 0;
  ASSERT_TRUE(WTSEnumerateSessionsW(WTS_CURRENT_SERVER_HANDLE, 0, 1, &sessions, &count));
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(sessions[0].SessionId, 2u);
  WTSFreeMemory(sessions);
  DWORD session = 0;
  ASSERT_TRUE(ProcessIdToSessionId(GetCurrentProcessId(), &session));
  EXPECT_EQ(session, 2u);
}

TEST(Processes, SnapshotFindsThisProcessAndItsParent) {
  tlm::testing::TempRoot root;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  ASSERT_NE(snapshot, INVALID_HANDLE_VALUE);
  PROCESSENTRY32W entry{};
  EXPECT_FALSE(Process32FirstW(snapshot, &entry));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_LENGTH));
  entry.dwSize = sizeof entry;
  bool self = false, parent = false;
  std::string exe = std::filesystem::read_symlink("/proc/self/exe").filename().string();
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    if (entry.th32ProcessID == static_cast<DWORD>(getpid())) {
      self = true;
      EXPECT_EQ(entry.th32ParentProcessID, static_cast<DWORD>(getppid()));
      EXPECT_EQ(Utf16ToUtf8(entry.szExeFile), exe);
      EXPECT_GE(entry.cntThreads, 1u);
    }
    parent = parent || entry.th32ProcessID == static_cast<DWORD>(getppid());
  }
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
  EXPECT_TRUE(self);
  EXPECT_TRUE(parent);
  CloseHandle(snapshot);

  std::u16string expected = tlm::platform::UnmapPath(std::filesystem::read_symlink("/proc/self/exe"));
  WCHAR path[MAX_PATH];
  ASSERT_EQ(GetModuleFileNameExW(GetCurrentProcess(), nullptr, path, MAX_PATH), expected.size());
  EXPECT_EQ(std::u16string(path), expected);
  EXPECT_EQ(GetModuleFileNameExW(GetCurrentProcess(), nullptr, path, 4), 4u);  // cut and terminated
  EXPECT_EQ(path[3], 0);
  DWORD size = 4;
  EXPECT_FALSE(QueryFullProcessImageNameW(GetCurrentProcess(), 0, path, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  size = MAX_PATH;
  ASSERT_TRUE(QueryFullProcessImageNameW(GetCurrentProcess(), 0, path, &size));
  EXPECT_EQ(size, expected.size());

  HANDLE parentProcess = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, static_cast<DWORD>(getppid()));
  ASSERT_TRUE(parentProcess);
  std::u16string parentExe =
      tlm::platform::UnmapPath(std::filesystem::read_symlink("/proc/" + std::to_string(getppid()) + "/exe"));
  ASSERT_GT(GetModuleFileNameExW(parentProcess, nullptr, path, MAX_PATH), 0u);
  EXPECT_EQ(std::u16string(path), parentExe);
  CloseHandle(parentProcess);
}

}  // namespace
