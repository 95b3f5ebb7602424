// The system's folders and path names: size protocol, temporary names, full names, drives.
#include <unistd.h>

#include "FilesFixture.h"

using namespace tlm::files_test;

namespace {

using Getter = UINT (*)(LPWSTR, UINT);

DWORD TempPath(LPWSTR buffer, UINT size) { return GetTempPathW(size, buffer); }

}  // namespace

TEST_F(FilesTest, FolderAnswersFollowTheSizeProtocol) {
  struct Case {
    const char* call;
    Getter get;
    std::u16string text;
  };
  const std::u16string temp = u"C:\\Users\\" + tlm::platform::Utf8ToUtf16(RunTool({"id", "-un"})) + u"\\AppData\\Local\\Temp\\";
  const Case cases[] = {
      {"GetWindowsDirectoryW", GetWindowsDirectoryW, u"C:\\Windows"},
      {"GetSystemDirectoryW", GetSystemDirectoryW, u"C:\\Windows\\System32"},
      {"GetSystemWindowsDirectoryW", GetSystemWindowsDirectoryW, u"C:\\Windows"},
      {"GetTempPathW", TempPath, temp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    const UINT length = static_cast<UINT>(c.text.size());
    WCHAR buffer[MAX_PATH];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    EXPECT_EQ(c.get(nullptr, 0), length + 1);            // size needed, terminator included
    EXPECT_EQ(c.get(buffer, length), length + 1);        // one short
    EXPECT_EQ(c.get(buffer, length + 1), length);        // fits: length written, terminator excluded
    EXPECT_EQ(std::u16string(buffer), c.text);
    EXPECT_EQ(c.get(buffer, MAX_PATH), length);
  }
  EXPECT_TRUE(fs::is_directory(tlm::platform::MapPath(temp)));  // made on first use
}

TEST_F(FilesTest, TempFileNames) {
  WCHAR name[MAX_PATH];
  EXPECT_EQ(GetTempFileNameW(u"C:\\work", u"abcdef", 0x1A2B, name), 0x1A2Bu);
  EXPECT_EQ(std::u16string(name), u"C:\\work\\abc1A2B.tmp");
  EXPECT_FALSE(fs::exists(Work() / "abc1A2B.tmp"));  // a given number makes no file
  EXPECT_EQ(GetTempFileNameW(u"C:\\work\\", u"", 0x10012, name), 0x12u);  // low 16 bits
  EXPECT_EQ(std::u16string(name), u"C:\\work\\12.tmp");

  WCHAR first[MAX_PATH], second[MAX_PATH];
  UINT a = GetTempFileNameW(u"C:\\work", u"tlm", 0, first);
  UINT b = GetTempFileNameW(u"C:\\work", u"tlm", 0, second);
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  EXPECT_NE(std::u16string(first), std::u16string(second));
  for (const WCHAR* made : {first, second}) {
    std::string made8 = tlm::platform::Utf16ToUtf8(made);
    EXPECT_EQ(made8.rfind("C:\\work\\tlm", 0), 0u) << made8;
    EXPECT_EQ(made8.substr(made8.size() - 4), ".tmp");
    EXPECT_TRUE(fs::is_regular_file(tlm::platform::MapPath(made))) << made8;
  }

  struct Case {
    const char16_t* folder;
    DWORD error;
  };
  const Case bad[] = {{u"C:\\nofolder", ERROR_DIRECTORY}, {u"C:\\work\\nothing", ERROR_DIRECTORY}, {nullptr, ERROR_INVALID_PARAMETER}};
  for (const Case& c : bad) {
    EXPECT_EQ(GetTempFileNameW(c.folder, u"x", 0, name), 0u);
    EXPECT_EQ(GetLastError(), c.error);
  }
  std::u16string tooLong = u"C:\\" + std::u16string(MAX_PATH, u'a');
  EXPECT_EQ(GetTempFileNameW(tooLong.c_str(), u"x", 0, name), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUFFER_OVERFLOW));
}

TEST_F(FilesTest, FullPathNames) {
  fs::path saved = fs::current_path();
  fs::current_path(Work());
  struct Case {
    std::u16string name;
    std::u16string full;
    std::u16string filePart;  // empty: none
  };
  const Case cases[] = {
      {u"a.txt", u"C:\\work\\a.txt", u"a.txt"},
      {u"..\\Windows\\.\\x.dll", u"C:\\Windows\\x.dll", u"x.dll"},
      {u"\\Windows\\", u"C:\\Windows\\", u""},
      {u"c:/", u"C:\\", u""},
      {u"D:\\a\\..\\b", u"D:\\b", u"b"},
      {u"\\\\srv\\share\\f", u"\\\\srv\\share\\f", u"f"},
  };
  WCHAR buffer[MAX_PATH];
  for (const Case& c : cases) {
    SCOPED_TRACE(tlm::platform::Utf16ToUtf8(c.name));
    LPWSTR part = reinterpret_cast<LPWSTR>(1);
    EXPECT_EQ(GetFullPathNameW(c.name.c_str(), MAX_PATH, buffer, &part), c.full.size());
    EXPECT_EQ(std::u16string(buffer), c.full);
    if (c.filePart.empty())
      EXPECT_EQ(part, nullptr);
    else
      EXPECT_EQ(std::u16string(part ? part : u"(null)"), c.filePart);
  }
  EXPECT_EQ(GetFullPathNameW(u"a.txt", 5, buffer, nullptr), 14u);  // C:\work\a.txt and a terminator
  EXPECT_EQ(GetFullPathNameW(u"a?.txt", MAX_PATH, buffer, nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
  fs::current_path(saved);
}

TEST_F(FilesTest, LongAndShortNamesAreTheNameItself) {
  Write("Long Name.txt", "x");
  WCHAR buffer[MAX_PATH];
  const std::u16string name = W("long name.TXT");
  EXPECT_EQ(GetLongPathNameW(name.c_str(), buffer, MAX_PATH), name.size());
  EXPECT_EQ(std::u16string(buffer), name);
  EXPECT_EQ(GetShortPathNameW(name.c_str(), nullptr, 0), name.size() + 1);
  std::u16string inPlace = name;
  inPlace.resize(MAX_PATH);
  EXPECT_EQ(GetShortPathNameW(inPlace.data(), inPlace.data(), MAX_PATH), name.size());
  EXPECT_EQ(GetLongPathNameW(W("nope.txt").c_str(), buffer, MAX_PATH), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(FilesTest, DiskFreeSpaceAndDriveTypes) {
  ULARGE_INTEGER available{}, total{}, free{};
  ASSERT_TRUE(GetDiskFreeSpaceExW(u"C:\\work", &available, &total, &free));
  EXPECT_GT(total.QuadPart, 0u);
  EXPECT_LE(available.QuadPart, free.QuadPart);
  EXPECT_LE(free.QuadPart, total.QuadPart);
  EXPECT_EQ(RunTool({"python3", "-c", "import shutil,sys; print(shutil.disk_usage(sys.argv[1]).total)", Work().string()}),
            std::to_string(total.QuadPart));
  EXPECT_FALSE(GetDiskFreeSpaceExW(u"C:\\nofolder", &available, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

  struct Case {
    const char16_t* root;
    UINT type;
  };
  const Case cases[] = {
      {u"C:\\", DRIVE_FIXED}, {u"c:", DRIVE_FIXED},        {u"Z:/", DRIVE_FIXED},
      {u"D:\\", DRIVE_NO_ROOT_DIR}, {u"C:\\Windows", DRIVE_NO_ROOT_DIR}, {u"", DRIVE_NO_ROOT_DIR},
      {nullptr, DRIVE_FIXED},
  };
  for (const Case& c : cases) EXPECT_EQ(GetDriveTypeW(c.root), c.type) << (c.root ? tlm::platform::Utf16ToUtf8(c.root) : "null");
}
