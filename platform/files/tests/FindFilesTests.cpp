// Folder searches: patterns, order, entry data and errors.
#include "FilesFixture.h"

using namespace tlm::files_test;

namespace {

// Every name a search answers, in its order; the error when it finds nothing.
std::vector<std::string> Search(const std::u16string& pattern, DWORD* error = nullptr,
                                FINDEX_SEARCH_OPS op = FindExSearchNameMatch, DWORD flags = 0) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW data{};
  HANDLE h = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, op, nullptr, flags);
  if (h == INVALID_HANDLE_VALUE) {
    if (error) *error = GetLastError();
    return names;
  }
  do names.push_back(tlm::platform::Utf16ToUtf8(data.cFileName));
  while (FindNextFileW(h, &data));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
  EXPECT_TRUE(FindClose(h));
  if (error) *error = 0;
  return names;
}

using Names = std::vector<std::string>;

}  // namespace

class FindTest : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    for (const char* name : {"b.txt", "A.txt", "c", "D.TXT", "readme", "archive.tar.gz"}) Write(name, name);
    fs::create_directories(Work() / "Sub");
  }
};

TEST_F(FindTest, PatternsMatchWithoutCaseInWindowsOrder) {
  // NTFS answers names in upper-case order; "." and ".." come first in a folder below a drive's root.
  const Names all = {".", "..", "A.txt", "archive.tar.gz", "b.txt", "c", "D.TXT", "readme", "Sub"};
  struct Case {
    std::u16string pattern;
    Names expected;
  };
  const Case cases[] = {
      {u"*", all},
      {u"*.*", all},
      {u"*.txt", {"A.txt", "b.txt", "D.TXT"}},
      {u"*.TXT", {"A.txt", "b.txt", "D.TXT"}},
      {u"?.txt", {"A.txt", "b.txt", "D.TXT"}},
      {u"*.", {"c", "readme", "Sub"}},
      {u"a*", {"A.txt", "archive.tar.gz"}},
      {u"*.gz", {"archive.tar.gz"}},
      {u"*z", {"archive.tar.gz"}},
      {u"*a*.*z", {"archive.tar.gz"}},
      {u"readme.*", {"readme"}},
      {u"r?adm?", {"readme"}},
      {u"SUB", {"Sub"}},
      {u"sub.", {"Sub"}},
      {u"d.txt", {"D.TXT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(tlm::platform::Utf16ToUtf8(c.pattern));
    EXPECT_EQ(Search(W("") + c.pattern), c.expected);
  }
  EXPECT_EQ(Search(u"C:/work/*.txt"), (Names{"A.txt", "b.txt", "D.TXT"}));
  EXPECT_EQ(Search(W("*.txt"), nullptr, FindExSearchNameMatch, FIND_FIRST_EX_CASE_SENSITIVE), (Names{"A.txt", "b.txt"}));
  EXPECT_EQ(Search(W("*"), nullptr, FindExSearchLimitToDirectories), (Names{".", "..", "Sub"}));
}

TEST_F(FindTest, DriveRootsHaveNoDotEntries) {
  Names names = Search(u"C:\\*");
  ASSERT_FALSE(names.empty());
  EXPECT_NE(names.front(), ".");
  EXPECT_NE(std::find(names.begin(), names.end(), "work"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "Windows"), names.end());
}

TEST_F(FindTest, EntryData) {
  WIN32_FIND_DATAW data{};
  Handle h(FindFirstFileW(W("a*.gz").c_str(), &data));
  ASSERT_TRUE(h.valid());
  EXPECT_EQ(tlm::platform::Utf16ToUtf8(data.cFileName), "archive.tar.gz");
  EXPECT_EQ(data.cAlternateFileName[0], u'\0');
  EXPECT_EQ(data.nFileSizeLow, 14u);
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
  WIN32_FILE_ATTRIBUTE_DATA attributes{};
  ASSERT_TRUE(GetFileAttributesExW(W("archive.tar.gz").c_str(), GetFileExInfoStandard, &attributes));
  EXPECT_EQ(data.ftLastWriteTime.dwLowDateTime, attributes.ftLastWriteTime.dwLowDateTime);
  EXPECT_EQ(data.ftCreationTime.dwHighDateTime, attributes.ftCreationTime.dwHighDateTime);

  Handle sub(FindFirstFileW(W("sub").c_str(), &data));
  ASSERT_TRUE(sub.valid());
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_FALSE(FindNextFileW(sub.get(), &data));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
  EXPECT_FALSE(FindNextFileW(sub.get(), &data));  // and stays at the end
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
}

TEST_F(FindTest, Errors) {
  struct Case {
    std::u16string pattern;
    DWORD error;
  };
  const Case cases[] = {
      {W("*.doc"), ERROR_FILE_NOT_FOUND},
      {W("nothing"), ERROR_FILE_NOT_FOUND},
      {W(""), ERROR_FILE_NOT_FOUND},  // "C:\work\": a folder, no name
      {u"C:\\nofolder\\*", ERROR_PATH_NOT_FOUND},
      {W("b.txt\\*"), ERROR_PATH_NOT_FOUND},
      {W("a|b*"), ERROR_INVALID_NAME},
      {u"C:\\wo<rk\\*", ERROR_INVALID_NAME},
      {u"", ERROR_PATH_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(tlm::platform::Utf16ToUtf8(c.pattern));
    DWORD error = 0;
    EXPECT_TRUE(Search(c.pattern, &error).empty());
    EXPECT_EQ(error, c.error);
  }
  WIN32_FIND_DATAW data{};
  EXPECT_EQ(FindFirstFileExW(W("*").c_str(), FindExInfoMaxInfoLevel, &data, FindExSearchNameMatch, nullptr, 0),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(FindFirstFileW(W("*").c_str(), nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(FindTest, RelativePatternsUseTheCurrentDirectory) {
  fs::path saved = fs::current_path();
  fs::current_path(Work());
  Names names = Search(u"*.txt");
  Names sub = Search(u"Sub\\..\\?.TXT");
  fs::current_path(saved);
  EXPECT_EQ(names, (Names{"A.txt", "b.txt", "D.TXT"}));
  EXPECT_EQ(sub, (Names{"A.txt", "b.txt", "D.TXT"}));
}
