// Tests of the shell area: shell folders by CSIDL, profile folders of tokens and the
// workstation's logged-on user.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TempRoot.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/windows.h"
#include "tlmwin/identity.h"
#include "tlmwin/paths.h"
#include "tlmwin/shell.h"

namespace {

std::u16string Profile() { return u"C:\\Users\\" + tlm::platform::CurrentUserName(); }

}  // namespace

TEST(ShellFolders, FoldersBelowTheProfile) {
  tlm::testing::TempRoot root;
  struct Case {
    int csidl;
    std::u16string expected;
  } const cases[] = {
      {CSIDL_PROFILE, Profile()},
      {CSIDL_PERSONAL, Profile() + u"\\Documents"},
      {CSIDL_APPDATA, Profile() + u"\\AppData\\Roaming"},
      {CSIDL_LOCAL_APPDATA, Profile() + u"\\AppData\\Local"},
      {CSIDL_APPDATA | CSIDL_FLAG_CREATE, Profile() + u"\\AppData\\Roaming"},
  };
  for (auto const& c : cases) {
    WCHAR path[MAX_PATH] = {u'x'};
    EXPECT_EQ(SHGetFolderPathW(nullptr, c.csidl, nullptr, SHGFP_TYPE_CURRENT, path), S_OK) << c.csidl;
    EXPECT_EQ(std::u16string(path), c.expected) << c.csidl;
    EXPECT_TRUE(std::filesystem::is_directory(tlm::platform::MapPath(c.expected))) << c.csidl;
  }

  WCHAR path[MAX_PATH] = {u'x'};
  EXPECT_EQ(SHGetFolderPathW(nullptr, 0x7F, nullptr, SHGFP_TYPE_CURRENT, path), E_INVALIDARG);
  EXPECT_EQ(path[0], 0);
  EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 7, path), E_INVALIDARG);
  EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, nullptr), E_INVALIDARG);
  EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, INVALID_HANDLE_VALUE, SHGFP_TYPE_DEFAULT, path), S_OK);
  EXPECT_EQ(std::u16string(path), u"C:\\Users\\Default\\Documents");
}

TEST(ShellFolders, FoldersFollowTheThreadsUser) {
  tlm::testing::TempRoot root;
  ASSERT_TRUE(tlm::platform::SetThreadActingUserSid(u"S-1-5-18"));
  WCHAR path[MAX_PATH] = {};
  EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
  EXPECT_EQ(std::u16string(path), u"C:\\Windows\\System32\\config\\systemprofile\\AppData\\Roaming");
  tlm::platform::ClearThreadActingUser();
}

TEST(ShellFolders, ProfileDirectoryOfAToken) {
  tlm::testing::TempRoot root;
  HANDLE token = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
  DWORD size = 0;
  EXPECT_FALSE(GetUserProfileDirectoryW(token, nullptr, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(size, Profile().size() + 1);
  std::u16string buffer(size, u'\0');
  DWORD small = size - 1;
  EXPECT_FALSE(GetUserProfileDirectoryW(token, buffer.data(), &small));
  EXPECT_EQ(small, size);
  ASSERT_TRUE(GetUserProfileDirectoryW(token, buffer.data(), &size));
  EXPECT_EQ(std::u16string(buffer.c_str()), Profile());
  EXPECT_TRUE(std::filesystem::is_directory(tlm::platform::MapPath(Profile())));
  WCHAR path[MAX_PATH] = {};
  EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, token, SHGFP_TYPE_CURRENT, path), S_OK);
  EXPECT_EQ(std::u16string(path), Profile() + u"\\Documents");
  CloseHandle(token);

  size = 10;
  EXPECT_FALSE(GetUserProfileDirectoryW(nullptr, buffer.data(), &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(GetUserProfileDirectoryW(reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(0x5555)), buffer.data(), &size));
}

TEST(Workstation, LoggedOnUser) {
  tlm::testing::TempRoot root;
  tlm::platform::HostProfile::Set("system", "computer_name", "SHELLPC");
  LPBYTE buffer = nullptr;
  ASSERT_EQ(NetWkstaUserGetInfo(nullptr, 0, &buffer), NERR_Success);
  EXPECT_EQ(std::u16string(reinterpret_cast<WKSTA_USER_INFO_0*>(buffer)->wkui0_username),
            tlm::platform::CurrentUserName());
  EXPECT_EQ(NetApiBufferFree(buffer), NERR_Success);

  ASSERT_EQ(NetWkstaUserGetInfo(nullptr, 1, &buffer), NERR_Success);
  auto* info = reinterpret_cast<WKSTA_USER_INFO_1*>(buffer);
  EXPECT_EQ(std::u16string(info->wkui1_username), tlm::platform::CurrentUserName());
  EXPECT_EQ(std::u16string(info->wkui1_logon_domain), u"SHELLPC");
  EXPECT_EQ(std::u16string(info->wkui1_oth_domains), u"");
  EXPECT_EQ(std::u16string(info->wkui1_logon_server), u"SHELLPC");
  NetApiBufferFree(buffer);

  EXPECT_EQ(NetWkstaUserGetInfo(nullptr, 1101, &buffer), static_cast<NET_API_STATUS>(ERROR_INVALID_LEVEL));
  EXPECT_EQ(buffer, nullptr);
  WCHAR reserved[] = u"x";
  EXPECT_EQ(NetWkstaUserGetInfo(reserved, 0, &buffer), static_cast<NET_API_STATUS>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(NetWkstaUserGetInfo(nullptr, 0, nullptr), static_cast<NET_API_STATUS>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(NetApiBufferFree(nullptr), NERR_Success);
}
