// Environment variables, their expansion, the current directory and the computer name.
#include <gtest/gtest.h>
#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "KernelTestSupport.h"
#include "TempRoot.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/errors.h"

using tlm::platform::Utf16ToUtf8;
using tlm::platform::Utf8ToUtf16;
using tlm::testing::ScopedCwd;
using tlm::testing::TempRoot;

namespace {

std::u16string Variable(const char16_t* name) {
  WCHAR buffer[1024];
  DWORD n = GetEnvironmentVariableW(name, buffer, 1024);
  return n ? std::u16string(buffer, n) : u"<none>";
}

std::u16string Expanded(const char16_t* text) {
  WCHAR buffer[1024];
  DWORD n = ExpandEnvironmentStringsW(text, buffer, 1024);
  return n ? std::u16string(buffer, n - 1) : u"<failed>";
}

}  // namespace

TEST(Environment, WindowsVariablesAnswerWhenLinuxHasNone) {
  TempRoot root;
  for (const char* name : {"TEMP", "TMP", "USERNAME", "COMPUTERNAME", "USERPROFILE", "APPDATA", "LOCALAPPDATA"})
    unsetenv(name);
  tlm::platform::HostProfile::Set("system", "computer_name", "KERNELTEST");
  const std::u16string user = Utf8ToUtf16(getpwuid(geteuid())->pw_name);
  const std::u16string profile = u"C:\\Users\\" + user;
  struct Case {
    const char16_t* name;
    std::u16string value;
  } cases[] = {
      {u"SystemRoot", u"C:\\Windows"},
      {u"windir", u"C:\\Windows"},
      {u"SystemDrive", u"C:"},
      {u"ProgramData", u"C:\\ProgramData"},
      {u"ProgramFiles", u"C:\\Program Files"},
      {u"TEMP", profile + u"\\AppData\\Local\\Temp"},
      {u"tmp", profile + u"\\AppData\\Local\\Temp"},
      {u"USERPROFILE", profile},
      {u"APPDATA", profile + u"\\AppData\\Roaming"},
      {u"LOCALAPPDATA", profile + u"\\AppData\\Local"},
      {u"COMPUTERNAME", u"KERNELTEST"},
      {u"USERNAME", user},
  };
  for (const auto& c : cases) EXPECT_EQ(Variable(c.name), c.value) << Utf16ToUtf8(c.name);

  // The real environment wins, and SetEnvironmentVariableW wins over both.
  setenv("TEMP", "/real/temp", 1);
  EXPECT_EQ(Variable(u"Temp"), u"/real/temp");
  ASSERT_TRUE(SetEnvironmentVariableW(u"temp", u"D:\\Scratch"));
  EXPECT_EQ(Variable(u"TEMP"), u"D:\\Scratch");
  ASSERT_TRUE(SetEnvironmentVariableW(u"SystemRoot", nullptr));  // deleted: no fallback either
  SetLastError(0);
  EXPECT_EQ(GetEnvironmentVariableW(u"SystemRoot", nullptr, 0), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND));
  // Leave this process's answers as they were for later tests.
  SetEnvironmentVariableW(u"TEMP", (profile + u"\\AppData\\Local\\Temp").c_str());
  SetEnvironmentVariableW(u"SystemRoot", u"C:\\Windows");
  unsetenv("TEMP");
}

TEST(Environment, GetEnvironmentVariableWSizeProtocol) {
  TempRoot root;
  setenv("TLM_Mixed_Case", "hello", 1);
  WCHAR buffer[16];
  struct Case {
    DWORD size;
    DWORD answer;
    bool written;
  } cases[] = {
      {0, 6, false}, {5, 6, false}, {6, 5, true}, {16, 5, true},  // too small: the size with the terminator
  };
  for (const auto& c : cases) {
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    EXPECT_EQ(GetEnvironmentVariableW(u"TLM_MIXED_CASE", buffer, c.size), c.answer) << c.size;
    EXPECT_EQ(std::u16string(buffer, 5) == u"hello", c.written) << c.size;
  }
  ASSERT_TRUE(SetEnvironmentVariableW(u"TLM_EMPTY", u""));
  SetLastError(ERROR_ENVVAR_NOT_FOUND);
  EXPECT_EQ(GetEnvironmentVariableW(u"TLM_EMPTY", buffer, 16), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));  // empty, not missing
  EXPECT_EQ(GetEnvironmentVariableW(u"TLM_NO_SUCH_VARIABLE", buffer, 16), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND));
  for (const char16_t* bad : {u"", u"A=B"}) {
    EXPECT_FALSE(SetEnvironmentVariableW(bad, u"x"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  unsetenv("TLM_Mixed_Case");
}

TEST(Environment, ExpandEnvironmentStringsW) {
  TempRoot root;
  SetEnvironmentVariableW(u"TLM_E", u"val");
  struct Case {
    const char16_t* source;
    std::u16string expanded;
  } cases[] = {
      {u"x%TLM_E%y", u"xvaly"},
      {u"%tlm_e%%TLM_E%", u"valval"},
      {u"%TLM_NOPE%", u"%TLM_NOPE%"},
      {u"100%", u"100%"},
      {u"%%", u"%%"},
      {u"50% of %TLM_E%", u"50% of val"},
      {u"%SystemRoot%\\System32", u"C:\\Windows\\System32"},
      {u"", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(Expanded(c.source), c.expanded) << Utf16ToUtf8(c.source);

  // Both the size needed and the size written count the terminator.
  WCHAR buffer[8];
  std::fill(std::begin(buffer), std::end(buffer), u'#');
  EXPECT_EQ(ExpandEnvironmentStringsW(u"x%TLM_E%y", nullptr, 0), 6u);
  EXPECT_EQ(ExpandEnvironmentStringsW(u"x%TLM_E%y", buffer, 5), 6u);
  EXPECT_EQ(buffer[0], u'#');
  EXPECT_EQ(ExpandEnvironmentStringsW(u"x%TLM_E%y", buffer, 6), 6u);
  EXPECT_EQ(std::u16string(buffer), u"xvaly");
  EXPECT_EQ(ExpandEnvironmentStringsW(nullptr, buffer, 8), 0u);
  SetEnvironmentVariableW(u"TLM_E", nullptr);
}

TEST(CurrentDirectory, WindowsFormAndSizeProtocol) {
  TempRoot root;
  ScopedCwd restore;
  ASSERT_TRUE(SetCurrentDirectoryW(u"c:\\WINDOWS"));
  EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::current_path(), root.Path() / "c/Windows"));
  const std::u16string expected = u"C:\\Windows";
  WCHAR buffer[32];
  EXPECT_EQ(GetCurrentDirectoryW(0, nullptr), expected.size() + 1);
  EXPECT_EQ(GetCurrentDirectoryW(static_cast<DWORD>(expected.size()), buffer), expected.size() + 1);
  EXPECT_EQ(GetCurrentDirectoryW(static_cast<DWORD>(expected.size() + 1), buffer), expected.size());
  EXPECT_EQ(std::u16string(buffer), expected);

  ASSERT_TRUE(SetCurrentDirectoryW(u"System32"));  // relative to the current directory
  DWORD n = GetCurrentDirectoryW(32, buffer);
  EXPECT_EQ(std::u16string(buffer, n), u"C:\\Windows\\System32");

  std::ofstream(root.Path() / "c" / "file.txt") << "x";
  struct Case {
    const char16_t* path;
    DWORD error;
  } failures[] = {
      {u"C:\\nosuch", ERROR_FILE_NOT_FOUND},
      {u"C:\\nosuch\\deeper", ERROR_PATH_NOT_FOUND},
      {u"C:\\file.txt", ERROR_DIRECTORY},
      {u"", ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : failures) {
    SetLastError(0);
    EXPECT_FALSE(SetCurrentDirectoryW(c.path)) << Utf16ToUtf8(c.path);
    EXPECT_EQ(GetLastError(), c.error) << Utf16ToUtf8(c.path);
  }
  n = GetCurrentDirectoryW(32, buffer);
  EXPECT_EQ(std::u16string(buffer, n), u"C:\\Windows\\System32");  // failures leave it unchanged
}

TEST(ComputerName, ComesFromTheHostProfile) {
  TempRoot root;
  tlm::platform::HostProfile::Set("system", "computer_name", "PRINTSRV01");
  WCHAR buffer[MAX_COMPUTERNAME_LENGTH + 1];
  DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
  ASSERT_TRUE(GetComputerNameW(buffer, &size));
  EXPECT_EQ(size, 10u);
  EXPECT_EQ(std::u16string(buffer), u"PRINTSRV01");
  size = 10;
  EXPECT_FALSE(GetComputerNameW(buffer, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUFFER_OVERFLOW));
  EXPECT_EQ(size, 11u);
  EXPECT_FALSE(GetComputerNameW(buffer, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}
