// Mapping Windows paths onto the system root and back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "TempRoot.h"
#include "tlmwin/errors.h"
#include "tlmwin/paths.h"
#include "tlmwin/unicode.h"

namespace fs = std::filesystem;
using namespace tlm::platform;

namespace {

// Changes the current directory for one test and puts the old one back.
class CurrentDirectoryGuard {
 public:
  explicit CurrentDirectoryGuard(const fs::path& to) : saved_(fs::current_path()) { fs::current_path(to); }
  ~CurrentDirectoryGuard() { ::chdir(saved_.c_str()); }
  CurrentDirectoryGuard(const CurrentDirectoryGuard&) = delete;
  CurrentDirectoryGuard& operator=(const CurrentDirectoryGuard&) = delete;

 private:
  fs::path saved_;
};

struct MapCase {
  std::u16string windows;
  std::string expected;  // below the root, or absolute when it starts with '/'
};

fs::path Expected(const fs::path& root, const std::string& e) {
  if (!e.empty() && e[0] == '/') return e;
  return e.empty() ? root : root / e;
}

void ExpectMaps(const fs::path& root, const std::vector<MapCase>& cases) {
  for (const auto& c : cases)
    EXPECT_EQ(MapPath(c.windows), Expected(root, c.expected)) << Utf16ToUtf8(c.windows);
}

}  // namespace

TEST(MapPath, AbsolutePaths) {
  tlm::testing::TempRoot root;
  ExpectMaps(root.Path(), {
                              {u"C:\\", "c"},
                              {u"c:/Windows", "c/Windows"},
                              {u"C:\\Windows\\\\System32\\", "c/Windows/System32"},
                              {u"D:\\x\\y", "d/x/y"},
                              {u"Z:\\", "/"},
                              {u"z:\\tmp", "/tmp"},
                              {u"Z:/..\\..", "/"},
                              {u"\\\\?\\C:\\Windows", "c/Windows"},
                              {u"\\\\.\\C:\\Windows", "c/Windows"},
                              {u"\\\\Server\\Share\\a\\b", "unc/Server/Share/a/b"},
                              {u"//server/share", "unc/server/share"},
                              {u"\\\\?\\UNC\\srv\\sh\\a", "unc/srv/sh/a"},
                              {u"\\\\srv\\sh\\..\\..\\x", "unc/srv/sh/x"},
                              {u"C:\\a\\..\\..\\..\\b", "c/b"},
                              {u"C:\\a\\.\\b\\.", "c/a/b"},
                              {u"C:\\dir.\\name. . ", "c/dir/name"},
                              {u"C:\\a\\...\\b", "c/a/b"},
                          });
}

TEST(MapPath, ExistingNamesAreFoundWithoutCase) {
  tlm::testing::TempRoot root;
  fs::create_directories(root.Path() / "c/Data/abc");
  fs::create_directories(root.Path() / "c/Data/ABC");
  std::ofstream(root.Path() / "c/Data/\xC3\xA4nderung.txt") << "x";  // "änderung.txt"
  ExpectMaps(root.Path(), {
                              {u"C:\\WINDOWS\\system32", "c/Windows/System32"},
                              {u"c:\\windows\\NewFolder\\File.TXT", "c/Windows/NewFolder/File.TXT"},
                              {u"C:\\data\\abc", "c/Data/abc"},   // exact name wins
                              {u"C:\\data\\Abc", "c/Data/ABC"},   // else the first in byte order
                              {u"C:\\DATA\\\u00C4NDERUNG.TXT", "c/Data/\xC3\xA4nderung.txt"},
                              {u"C:\\Windows\\..\\WINDOWS\\.\\TEMP", "c/Windows/Temp"},
                          });
}

TEST(MapPath, RelativePathsUseTheCurrentDirectory) {
  tlm::testing::TempRoot root;
  {
    CurrentDirectoryGuard cwd(root.Path() / "c/Windows");
    ExpectMaps(root.Path(), {
                                {u"system32", "c/Windows/System32"},
                                {u".\\Temp\\x.tmp", "c/Windows/Temp/x.tmp"},
                                {u"..\\..\\..\\Users", "c/Users"},
                                {u"\\ProgramData", "c/ProgramData"},
                                {u"C:System32", "c/Windows/System32"},  // same drive: current directory
                                {u"D:System32", "d/System32"},          // other drive: its root
                            });
  }
  {
    fs::create_directories(root.Path() / "unc/srv/share/sub");
    CurrentDirectoryGuard cwd(root.Path() / "unc/srv/share/sub");
    ExpectMaps(root.Path(), {{u"..\\..\\x", "unc/srv/share/x"}, {u"\\top", "unc/srv/share/top"}});
  }
  {
    CurrentDirectoryGuard cwd("/tmp");
    ExpectMaps(root.Path(), {{u"\\etc\\hosts", "/etc/hosts"}, {u"..\\..", "/"}});
  }
}

TEST(MapPath, InvalidNamesAnswerAnEmptyPathAndTheReason) {
  tlm::testing::TempRoot root;
  struct Case {
    std::u16string windows;
    DWORD error;
  };
  const std::vector<Case> cases = {
      {u"C:\\a<b", ERROR_INVALID_NAME},  {u"C:\\a>b", ERROR_INVALID_NAME},  {u"C:\\a\"b", ERROR_INVALID_NAME},
      {u"C:\\a|b", ERROR_INVALID_NAME},  {u"C:\\a?b", ERROR_INVALID_NAME},  {u"C:\\*.txt", ERROR_INVALID_NAME},
      {u"C:\\a\u0001", ERROR_INVALID_NAME}, {u"C:\\a:stream", ERROR_INVALID_NAME}, {u"1:\\a", ERROR_INVALID_NAME},
      {u"\\\\srv\\sh\\a?", ERROR_INVALID_NAME}, {u"\\\\server", ERROR_BAD_NETPATH}, {u"\\\\..\\c\\x", ERROR_BAD_NETPATH},
      {u"\\\\srv\\..\\x", ERROR_BAD_NETPATH}, {u"", ERROR_PATH_NOT_FOUND},
  };
  for (const auto& c : cases) {
    fs::path out = "unchanged";
    DWORD error = 0;
    EXPECT_FALSE(MapPathChecked(c.windows, out, error)) << Utf16ToUtf8(c.windows);
    EXPECT_EQ(error, c.error) << Utf16ToUtf8(c.windows);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(MapPath(c.windows).empty()) << Utf16ToUtf8(c.windows);
  }
}

TEST(UnmapPath, WindowsFormsOfLinuxPaths) {
  tlm::testing::TempRoot root;
  const fs::path& r = root.Path();
  struct Case {
    fs::path linux;
    std::u16string windows;
  };
  const std::vector<Case> cases = {
      {r / "c", u"C:\\"},
      {r / "c/Windows/", u"C:\\Windows"},
      {r / "d/x/../y", u"D:\\y"},
      {r / "unc/srv/share/a", u"\\\\srv\\share\\a"},
      {r / "unc/srv/share", u"\\\\srv\\share"},
      {"/", u"Z:\\"},
      {"/etc/hosts", u"Z:\\etc\\hosts"},
      {r / "z/a", u"Z:" + Utf8ToUtf16(r.string()) + u"/z/a"},
      {r / "unc/srv", u"Z:" + Utf8ToUtf16(r.string()) + u"/unc/srv"},
  };
  for (auto c : cases) {
    for (auto& ch : c.windows)
      if (ch == u'/') ch = u'\\';
    EXPECT_EQ(UnmapPath(c.linux), c.windows) << c.linux;
    EXPECT_EQ(MapPath(c.windows), c.linux.lexically_normal().string().back() == '/'
                                      ? c.linux.lexically_normal().parent_path()
                                      : c.linux.lexically_normal())
        << c.linux;
  }
  CurrentDirectoryGuard cwd(r / "c/Windows");
  EXPECT_EQ(UnmapPath("System32"), u"C:\\Windows\\System32");
  EXPECT_EQ(WindowsDirectory(), r / "c/Windows");
  EXPECT_EQ(SystemDirectory(), r / "c/Windows/System32");
}
