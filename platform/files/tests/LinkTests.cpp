// Symbolic links: what attributes and searches report of them, and removing a folder link.
#include <map>
#include <utility>

#include "FilesFixture.h"

using namespace tlm::files_test;

namespace {

constexpr DWORD kFolderLink = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
constexpr DWORD kFileLink = FILE_ATTRIBUTE_REPARSE_POINT;

// C:\work with a folder and a file outside it and a link to each, plus one whose target is gone.
class LinkTest : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    fs::create_directories(Root() / "c/outside");
    std::ofstream(Root() / "c/outside/inner.txt") << "12345";
    fs::create_directory_symlink(Root() / "c/outside", Work() / "folderlink");
    fs::create_symlink(Root() / "c/outside/inner.txt", Work() / "filelink");
    fs::create_symlink(Root() / "c/gone", Work() / "dangling");
  }
};

}  // namespace

TEST_F(LinkTest, AttributesAndSearchesDescribeTheLinkItself) {
  struct Case {
    const char* name;
    DWORD attributes;
  };
  const Case cases[] = {
      {"folderlink", kFolderLink},
      {"FOLDERLINK", kFolderLink},
      {"filelink", kFileLink},
      {"dangling", kFileLink},  // nothing to tell a folder link by: a file link, as Windows' default kind
      {"folderlink\\inner.txt", FILE_ATTRIBUTE_NORMAL},  // a link inside a path leads on, as on Windows
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GetFileAttributesW(W(c.name).c_str()), c.attributes);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    ASSERT_TRUE(GetFileAttributesExW(W(c.name).c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(data.dwFileAttributes, c.attributes);
    WIN32_FIND_DATAW found{};
    Handle search(FindFirstFileW(W(c.name).c_str(), &found));
    ASSERT_TRUE(search.valid());
    EXPECT_EQ(found.dwFileAttributes, c.attributes);
    bool link = c.attributes & FILE_ATTRIBUTE_REPARSE_POINT;
    EXPECT_EQ(found.dwReserved0, link ? IO_REPARSE_TAG_SYMLINK : 0u);
    // A link's own size is that of the link, not of its target.
    EXPECT_EQ(found.nFileSizeLow, link ? 0u : 5u);
    EXPECT_EQ(data.nFileSizeLow, link ? 0u : 5u);
  }

  // A wildcard search reports the links among the other entries the same way.
  std::map<std::string, std::pair<DWORD, DWORD>> listed;
  WIN32_FIND_DATAW found{};
  Handle all(FindFirstFileW(W("*").c_str(), &found));
  ASSERT_TRUE(all.valid());
  do listed[tlm::platform::Utf16ToUtf8(found.cFileName)] = {found.dwFileAttributes, found.dwReserved0};
  while (FindNextFileW(all.get(), &found));
  EXPECT_EQ(listed["folderlink"], std::make_pair(kFolderLink, DWORD{IO_REPARSE_TAG_SYMLINK}));
  EXPECT_EQ(listed["filelink"], std::make_pair(kFileLink, DWORD{IO_REPARSE_TAG_SYMLINK}));
  EXPECT_EQ(listed["dangling"], std::make_pair(kFileLink, DWORD{IO_REPARSE_TAG_SYMLINK}));
  EXPECT_EQ(listed["."], std::make_pair(DWORD{FILE_ATTRIBUTE_DIRECTORY}, DWORD{0}));

  // Searching for folders only keeps the folder link.
  WIN32_FIND_DATAW folder{};
  Handle folders(FindFirstFileExW(W("*link").c_str(), FindExInfoBasic, &folder, FindExSearchLimitToDirectories,
                                  nullptr, 0));
  ASSERT_TRUE(folders.valid());
  EXPECT_EQ(tlm::platform::Utf16ToUtf8(folder.cFileName), "folderlink");
  EXPECT_FALSE(FindNextFileW(folders.get(), &folder));
}

TEST_F(LinkTest, RemovingAFolderLinkLeavesItsTarget) {
  EXPECT_FALSE(RemoveDirectoryW(W("filelink").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
  EXPECT_TRUE(RemoveDirectoryW(W("folderlink").c_str()));
  EXPECT_FALSE(fs::exists(fs::symlink_status(Work() / "folderlink")));
  EXPECT_EQ(Read("../outside/inner.txt"), "12345");
  // Removing a file link removes the link alone as well.
  EXPECT_TRUE(DeleteFileW(W("filelink").c_str()));
  EXPECT_FALSE(fs::exists(fs::symlink_status(Work() / "filelink")));
  EXPECT_TRUE(fs::exists(Root() / "c/outside/inner.txt"));
}
