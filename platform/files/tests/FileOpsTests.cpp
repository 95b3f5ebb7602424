// Calls on files and folders by name: attributes, delete, move, copy, folders and existence.
#include <sys/stat.h>
#include <sys/xattr.h>

#include "FilesFixture.h"

using namespace tlm::files_test;

namespace {

// True when the file system of `folder` keeps user xattrs (HIDDEN, SYSTEM, ARCHIVE live there).
bool KeepsXattrs(const fs::path& folder) {
  fs::path probe = folder / ".xattr-probe";
  std::ofstream(probe) << "";
  bool kept = ::setxattr(probe.c_str(), "user.probe", "1", 1, 0) == 0;
  fs::remove(probe);
  return kept;
}

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

DWORD Error() { return GetLastError(); }

}  // namespace

TEST_F(FilesTest, GetFileAttributes) {
  Write("plain.txt", "12345");
  Write("ro.txt", "x");
  fs::permissions(Work() / "ro.txt", fs::perms::owner_read);
  fs::create_directories(Work() / "dir");
  struct Case {
    std::u16string name;
    DWORD attributes;
    DWORD error;
  };
  const Case cases[] = {
      {W("plain.txt"), FILE_ATTRIBUTE_NORMAL, 0},
      {W("PLAIN.TXT"), FILE_ATTRIBUTE_NORMAL, 0},
      {W("ro.txt"), FILE_ATTRIBUTE_READONLY, 0},
      {W("dir"), FILE_ATTRIBUTE_DIRECTORY, 0},
      {u"C:\\", FILE_ATTRIBUTE_DIRECTORY, 0},
      {W("missing.txt"), INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND},
      {W("missing\\a.txt"), INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
      {W("a*b"), INVALID_FILE_ATTRIBUTES, ERROR_INVALID_NAME},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(tlm::platform::Utf16ToUtf8(c.name));
    EXPECT_EQ(GetFileAttributesW(c.name.c_str()), c.attributes);
    if (c.error) {
      EXPECT_EQ(Error(), c.error);
    }
  }

  WIN32_FILE_ATTRIBUTE_DATA data{};
  ASSERT_TRUE(GetFileAttributesExW(W("plain.txt").c_str(), GetFileExInfoStandard, &data));
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(data.nFileSizeLow, 5u);
  EXPECT_EQ(data.nFileSizeHigh, 0u);
  struct stat st {};
  ASSERT_EQ(::stat((Work() / "plain.txt").c_str(), &st), 0);
  ULONGLONG written = (static_cast<ULONGLONG>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
  EXPECT_EQ(written, (static_cast<ULONGLONG>(st.st_mtim.tv_sec) + 11644473600ULL) * 10000000ULL + st.st_mtim.tv_nsec / 100);
  EXPECT_FALSE(GetFileAttributesExW(W("plain.txt").c_str(), GetFileExMaxInfoLevel, &data));
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(GetFileAttributesExW(W("nope").c_str(), GetFileExInfoStandard, &data));
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(FilesTest, SetFileAttributes) {
  Write("f.txt", "x");
  fs::create_directories(Work() / "dir");
  ASSERT_TRUE(SetFileAttributesW(W("f.txt").c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(GetFileAttributesW(W("f.txt").c_str()), FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(fs::status(Work() / "f.txt").permissions() & fs::perms::owner_write, fs::perms::none);
  ASSERT_TRUE(SetFileAttributesW(W("f.txt").c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(GetFileAttributesW(W("f.txt").c_str()), FILE_ATTRIBUTE_NORMAL);
  EXPECT_NE(fs::status(Work() / "f.txt").permissions() & fs::perms::owner_write, fs::perms::none);
  EXPECT_FALSE(SetFileAttributesW(W("none.txt").c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  if (!KeepsXattrs(Work())) GTEST_SKIP() << "no user xattrs here: HIDDEN, SYSTEM and ARCHIVE are not kept";
  const DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
  ASSERT_TRUE(SetFileAttributesW(W("f.txt").c_str(), kept | FILE_ATTRIBUTE_TEMPORARY));
  EXPECT_EQ(GetFileAttributesW(W("f.txt").c_str()), kept);
  // The attributes are a user xattr, readable by other tools.
  EXPECT_EQ(RunTool({"python3", "-c", "import os,sys; print(os.getxattr(sys.argv[1], 'user.tlm.attributes').decode())",
                 (Work() / "f.txt").string()}),
            std::to_string(kept));
  // A folder's READONLY is only a mark: files can still be made in it.
  ASSERT_TRUE(SetFileAttributesW(W("dir").c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  EXPECT_EQ(GetFileAttributesW(W("dir").c_str()),
            FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
  EXPECT_NE(fs::status(Work() / "dir").permissions() & fs::perms::owner_write, fs::perms::none);
  ASSERT_TRUE(SetFileAttributesW(W("dir").c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(GetFileAttributesW(W("dir").c_str()), FILE_ATTRIBUTE_DIRECTORY);
}

TEST_F(FilesTest, DeleteFile) {
  Write("f.txt", "x");
  Write("ro.txt", "x");
  SetFileAttributesW(W("ro.txt").c_str(), FILE_ATTRIBUTE_READONLY);
  fs::create_directories(Work() / "dir");
  struct Case {
    std::u16string name;
    DWORD error;  // 0: deleted
  };
  const Case cases[] = {
      {W("F.TXT"), 0},
      {W("f.txt"), ERROR_FILE_NOT_FOUND},
      {W("missing\\f.txt"), ERROR_PATH_NOT_FOUND},
      {W("ro.txt"), ERROR_ACCESS_DENIED},
      {W("dir"), ERROR_ACCESS_DENIED},
      {W("f?.txt"), ERROR_INVALID_NAME},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(tlm::platform::Utf16ToUtf8(c.name));
    EXPECT_EQ(DeleteFileW(c.name.c_str()), c.error == 0 ? TRUE : FALSE);
    if (c.error) {
      EXPECT_EQ(Error(), c.error);
    }
  }
  EXPECT_EQ(Names(Work()), (std::vector<std::string>{"dir", "ro.txt"}));
}

TEST_F(FilesTest, MoveFileWithinAFileSystem) {
  Write("a.txt", "A");
  Write("b.txt", "B");
  Write("ro.txt", "R");
  SetFileAttributesW(W("ro.txt").c_str(), FILE_ATTRIBUTE_READONLY);
  fs::create_directories(Work() / "dir");
  struct Case {
    std::u16string from, to;
    DWORD flags;
    DWORD error;  // 0: moved
  };
  const Case cases[] = {
      {W("a.txt"), W("b.txt"), 0, ERROR_ALREADY_EXISTS},
      {W("a.txt"), W("dir"), MOVEFILE_REPLACE_EXISTING, ERROR_ACCESS_DENIED},
      {W("a.txt"), W("ro.txt"), MOVEFILE_REPLACE_EXISTING, ERROR_ACCESS_DENIED},
      {W("dir"), W("b.txt"), MOVEFILE_REPLACE_EXISTING, ERROR_ACCESS_DENIED},
      {W("none.txt"), W("x.txt"), 0, ERROR_FILE_NOT_FOUND},
      {W("a.txt"), W("nofolder\\a.txt"), 0, ERROR_PATH_NOT_FOUND},
      {W("a.txt"), W("a|.txt"), 0, ERROR_INVALID_NAME},
      {W("a.txt"), W("b.txt"), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH, 0},
      {W("b.txt"), W("B.TXT"), 0, 0},  // a change of case only
      {W("B.TXT"), W("dir\\moved.txt"), 0, 0},
      {W("dir"), W("dir2"), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(tlm::platform::Utf16ToUtf8(c.from + u" -> " + c.to));
    EXPECT_EQ(MoveFileExW(c.from.c_str(), c.to.c_str(), c.flags), c.error == 0 ? TRUE : FALSE);
    if (c.error) {
      EXPECT_EQ(Error(), c.error);
    }
  }
  EXPECT_EQ(Names(Work()), (std::vector<std::string>{"dir2", "ro.txt"}));
  EXPECT_EQ(Read("dir2/moved.txt"), "A");
  EXPECT_EQ(Read("ro.txt"), "R");
  EXPECT_FALSE(MoveFileExW(W("ro.txt").c_str(), nullptr, 0));
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(FilesTest, MoveFileAcrossFileSystems) {
  // /dev/shm is a tmpfs, apart from the file system of the temporary root.
  struct stat shm {}, work {};
  if (::stat("/dev/shm", &shm) != 0 || ::stat(Work().c_str(), &work) != 0 || shm.st_dev == work.st_dev)
    GTEST_SKIP() << "no second file system to move to";
  std::string name = "tlm-move-" + std::to_string(::getpid());
  std::u16string there = u"Z:\\dev\\shm\\" + tlm::platform::Utf8ToUtf16(name);
  struct Cleanup {
    fs::path path;
    ~Cleanup() {
      std::error_code ec;
      fs::remove(path, ec);
    }
  } cleanup{fs::path("/dev/shm") / name};
  if (!std::ofstream(cleanup.path)) GTEST_SKIP() << "/dev/shm cannot be written";
  fs::remove(cleanup.path);

  Write("a.txt", "across");
  EXPECT_FALSE(MoveFileExW(W("a.txt").c_str(), there.c_str(), 0));
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_NOT_SAME_DEVICE));
  EXPECT_TRUE(MoveFileW(W("a.txt").c_str(), there.c_str()));
  EXPECT_FALSE(fs::exists(Work() / "a.txt"));
  Write("b.txt", "second");
  EXPECT_FALSE(MoveFileW(W("b.txt").c_str(), there.c_str()));
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_TRUE(MoveFileExW(there.c_str(), W("c.txt").c_str(), MOVEFILE_COPY_ALLOWED));
  EXPECT_EQ(Read("c.txt"), "across");
  EXPECT_EQ(Names(Work()), (std::vector<std::string>{"b.txt", "c.txt"}));
}

TEST_F(FilesTest, CopyFile) {
  Write("src.txt", "content");
  fs::permissions(Work() / "src.txt", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::last_write_time(Work() / "src.txt", fs::file_time_type::clock::now() - std::chrono::hours(48));
  Write("old.txt", "old");
  Write("ro.txt", "ro");
  SetFileAttributesW(W("ro.txt").c_str(), FILE_ATTRIBUTE_READONLY);
  fs::create_directories(Work() / "dir");
  struct Case {
    std::u16string from, to;
    BOOL failIfExists;
    DWORD error;  // 0: copied
  };
  const Case cases[] = {
      {W("src.txt"), W("new.txt"), TRUE, 0},
      {W("src.txt"), W("old.txt"), TRUE, ERROR_FILE_EXISTS},
      {W("src.txt"), W("ro.txt"), FALSE, ERROR_ACCESS_DENIED},
      {W("src.txt"), W("dir"), FALSE, ERROR_ACCESS_DENIED},
      {W("dir"), W("d.txt"), FALSE, ERROR_ACCESS_DENIED},
      {W("none.txt"), W("n.txt"), FALSE, ERROR_FILE_NOT_FOUND},
      {W("src.txt"), W("nofolder\\x.txt"), FALSE, ERROR_PATH_NOT_FOUND},
      {W("src.txt"), W("x<.txt"), FALSE, ERROR_INVALID_NAME},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(tlm::platform::Utf16ToUtf8(c.from + u" -> " + c.to));
    EXPECT_EQ(CopyFileW(c.from.c_str(), c.to.c_str(), c.failIfExists), c.error == 0 ? TRUE : FALSE);
    if (c.error) {
      EXPECT_EQ(Error(), c.error);
    }
  }
  EXPECT_EQ(Read("new.txt"), "content");
  EXPECT_EQ(Read("old.txt"), "old");  // fail-if-exists keeps the target whole
  EXPECT_EQ(Read("ro.txt"), "ro");
  EXPECT_EQ(fs::status(Work() / "new.txt").permissions(), fs::status(Work() / "src.txt").permissions());
  // Times are kept in 100 ns units, as FILETIMEs hold them.
  auto drift = fs::last_write_time(Work() / "src.txt") - fs::last_write_time(Work() / "new.txt");
  EXPECT_GE(drift, std::chrono::nanoseconds(0));
  EXPECT_LT(drift, std::chrono::nanoseconds(100));

  EXPECT_TRUE(CopyFileW(W("src.txt").c_str(), W("OLD.TXT").c_str(), FALSE));
  EXPECT_EQ(Read("old.txt"), "content");
  EXPECT_EQ(Names(Work()), (std::vector<std::string>{"dir", "new.txt", "old.txt", "ro.txt", "src.txt"}));
}

TEST_F(FilesTest, CopyFileThatFailsMidwayLeavesNoTarget) {
  // The process's own memory file opens but answers an error to the first read.
  EXPECT_FALSE(CopyFileW(u"Z:\\proc\\self\\mem", W("mem.bin").c_str(), FALSE));
  EXPECT_NE(Error(), static_cast<DWORD>(ERROR_SUCCESS));
  Write("mem.bin", "kept");
  EXPECT_FALSE(CopyFileW(u"Z:\\proc\\self\\mem", W("mem.bin").c_str(), FALSE));
  EXPECT_EQ(Read("mem.bin"), "kept");
  EXPECT_EQ(Names(Work()), (std::vector<std::string>{"mem.bin"}));  // no temporary left behind
}

TEST_F(FilesTest, CreateAndRemoveDirectory) {
  Write("file.txt", "x");
  fs::create_directories(Root() / "d");
  struct Case {
    bool create;
    std::u16string name;
    DWORD error;  // 0: done
  };
  const Case cases[] = {
      {true, W("new"), 0},
      {true, W("NEW"), ERROR_ALREADY_EXISTS},
      {true, W("file.txt"), ERROR_ALREADY_EXISTS},
      {true, W("none\\sub"), ERROR_PATH_NOT_FOUND},
      {true, W("new\\sub"), 0},
      {true, W("bad>"), ERROR_INVALID_NAME},
      {false, W("new"), ERROR_DIR_NOT_EMPTY},
      {false, W("file.txt"), ERROR_DIRECTORY},
      {false, W("nothing"), ERROR_FILE_NOT_FOUND},
      {false, W("none\\sub"), ERROR_PATH_NOT_FOUND},
      {false, u"D:\\", ERROR_ACCESS_DENIED},  // a drive's own folder stays
      {false, W("new\\SUB"), 0},
      {false, W("new"), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(tlm::platform::Utf16ToUtf8(c.name) + (c.create ? " create" : " remove"));
    BOOL done = c.create ? CreateDirectoryW(c.name.c_str(), nullptr) : RemoveDirectoryW(c.name.c_str());
    EXPECT_EQ(done, c.error == 0 ? TRUE : FALSE);
    if (c.error) {
      EXPECT_EQ(Error(), c.error);
    }
  }
  EXPECT_TRUE(fs::is_directory(Root() / "d"));
  EXPECT_EQ(Names(Work()), (std::vector<std::string>{"file.txt"}));
}

TEST_F(FilesTest, PathFileExists) {
  Write("f.txt", "x");
  EXPECT_TRUE(PathFileExistsW(W("F.txt").c_str()));
  EXPECT_TRUE(PathFileExistsW(u"C:\\work"));
  EXPECT_TRUE(PathFileExistsW(u"Z:\\"));
  EXPECT_FALSE(PathFileExistsW(W("g.txt").c_str()));
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(PathFileExistsW(nullptr));
}
