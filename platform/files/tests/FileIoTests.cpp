// CreateFileW and the calls on open files: dispositions, errors, I/O, file pointer, times, share modes.
#include <sys/stat.h>

#include "FilesFixture.h"

using namespace tlm::files_test;

namespace {

std::string ReadAll(HANDLE h, DWORD max = 256) {
  std::string text(max, '\0');
  DWORD read = 0;
  EXPECT_TRUE(ReadFile(h, text.data(), max, &read, nullptr));
  text.resize(read);
  return text;
}

bool WriteText(HANDLE h, const std::string& text) {
  DWORD written = 0;
  return WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) && written == text.size();
}

}  // namespace

TEST_F(FilesTest, CreateFileDispositions) {
  struct Case {
    DWORD disposition;
    bool exists;
    bool opens;
    DWORD error;          // last error after the call
    std::string content;  // of the file afterwards; "-" when there is none
  };
  const Case cases[] = {
      {CREATE_NEW, false, true, ERROR_SUCCESS, ""},
      {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
      {CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
      {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
      {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, "-"},
      {OPEN_EXISTING, true, true, ERROR_SUCCESS, "old"},
      {OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
      {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
      {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, "-"},
      {TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "disposition " << c.disposition << (c.exists ? " existing" : " missing"));
    fs::remove(Work() / "f.txt");
    if (c.exists) Write("f.txt", "old");
    SetLastError(12345);
    Handle h(Open(W("f.txt"), GENERIC_READ | GENERIC_WRITE, 0, c.disposition));
    EXPECT_EQ(h.valid(), c.opens);
    EXPECT_EQ(GetLastError(), c.error);
    h.Close();
    EXPECT_EQ(fs::exists(Work() / "f.txt") ? Read("f.txt") : "-", c.content);
  }
}

TEST_F(FilesTest, CreateFileErrors) {
  Write("file.txt", "x");
  Write("readonly.txt", "x");
  fs::permissions(Work() / "readonly.txt", fs::perms::owner_read | fs::perms::group_read);
  fs::create_directories(Work() / "folder");
  struct Case {
    std::u16string name;
    DWORD access;
    DWORD disposition;
    DWORD flags;
    DWORD error;  // 0: opens
  };
  const Case cases[] = {
      {W("missing\\a.txt"), GENERIC_READ, OPEN_EXISTING, 0, ERROR_PATH_NOT_FOUND},
      {W("missing\\a.txt"), GENERIC_WRITE, CREATE_ALWAYS, 0, ERROR_PATH_NOT_FOUND},
      {W("file.txt\\a.txt"), GENERIC_READ, OPEN_EXISTING, 0, ERROR_PATH_NOT_FOUND},
      {W("folder"), GENERIC_READ, OPEN_EXISTING, 0, ERROR_ACCESS_DENIED},
      {W("folder"), GENERIC_READ, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, 0},
      {W("FOLDER"), 0, OPEN_ALWAYS, FILE_FLAG_BACKUP_SEMANTICS, 0},
      {W("folder"), GENERIC_READ, CREATE_NEW, FILE_FLAG_BACKUP_SEMANTICS, ERROR_FILE_EXISTS},
      {W("readonly.txt"), GENERIC_WRITE, OPEN_EXISTING, 0, ERROR_ACCESS_DENIED},
      {W("readonly.txt"), GENERIC_READ, CREATE_ALWAYS, 0, ERROR_ACCESS_DENIED},
      {W("readonly.txt"), GENERIC_READ, OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, ERROR_ACCESS_DENIED},
      {W("readonly.txt"), GENERIC_READ, OPEN_EXISTING, 0, 0},
      {W("file.txt"), GENERIC_READ, TRUNCATE_EXISTING, 0, ERROR_ACCESS_DENIED},
      {W("bad|name.txt"), GENERIC_WRITE, CREATE_ALWAYS, 0, ERROR_INVALID_NAME},
      {W("file.txt"), GENERIC_READ, 0, 0, ERROR_INVALID_PARAMETER},
      {W("file.txt"), GENERIC_READ, 6, 0, ERROR_INVALID_PARAMETER},
      {u"", GENERIC_READ, OPEN_EXISTING, 0, ERROR_PATH_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(tlm::platform::Utf16ToUtf8(c.name));
    Handle h(Open(c.name, c.access, FILE_SHARE_READ, c.disposition, c.flags));
    EXPECT_EQ(h.valid(), c.error == 0);
    if (c.error) {
      EXPECT_EQ(GetLastError(), c.error);
    }
  }
  EXPECT_EQ(Read("readonly.txt"), "x");
  EXPECT_EQ(Read("file.txt"), "x");
  EXPECT_FALSE(fs::exists(Work() / "bad|name.txt"));
  EXPECT_EQ(CreateFileW(nullptr, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
}

TEST_F(FilesTest, CreatedAttributesAndReadOnlyCreation) {
  // A read-only file made by CreateFileW is still written through the handle that made it.
  Handle h(Open(W("ro.txt"), GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  ASSERT_TRUE(h.valid());
  EXPECT_TRUE(WriteText(h.get(), "data"));
  h.Close();
  EXPECT_EQ(Read("ro.txt"), "data");
  DWORD attributes = GetFileAttributesW(W("ro.txt").c_str());
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_READONLY);
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN);
  Handle again(Open(W("ro.txt"), GENERIC_WRITE));
  EXPECT_FALSE(again.valid());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST_F(FilesTest, ReadWriteAndEndOfFile) {
  Handle h(Open(W("data.bin"), GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS));
  ASSERT_TRUE(h.valid());
  EXPECT_TRUE(WriteText(h.get(), "hello world"));
  EXPECT_EQ(SetFilePointer(h.get(), 0, nullptr, FILE_BEGIN), 0u);
  EXPECT_EQ(ReadAll(h.get(), 5), "hello");
  EXPECT_EQ(ReadAll(h.get()), " world");
  DWORD read = 99;
  char c;
  EXPECT_TRUE(ReadFile(h.get(), &c, 1, &read, nullptr));  // end of file: TRUE with nothing read
  EXPECT_EQ(read, 0u);
  EXPECT_TRUE(WriteFile(h.get(), "", 0, &read, nullptr));

  // Reads and writes at an offset leave the file pointer after them.
  OVERLAPPED at{};
  at.Offset = 6;
  EXPECT_TRUE(WriteFile(h.get(), "WORLD", 5, &read, &at));
  EXPECT_EQ(SetFilePointer(h.get(), 0, nullptr, FILE_CURRENT), 11u);
  at.Offset = 0;
  char first[5];
  EXPECT_TRUE(ReadFile(h.get(), first, 5, &read, &at));
  EXPECT_EQ(std::string(first, read), "hello");
  EXPECT_EQ(at.InternalHigh, 5u);
  at.Offset = 100;
  EXPECT_FALSE(ReadFile(h.get(), first, 5, &read, &at));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_HANDLE_EOF));
  h.Close();
  EXPECT_EQ(Read("data.bin"), "hello WORLD");

  Handle reader(Open(W("data.bin"), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE));
  Handle writer(Open(W("data.bin"), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE));
  EXPECT_FALSE(WriteText(reader.get(), "x"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(ReadFile(writer.get(), &c, 1, &read, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(SetEndOfFile(reader.get()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(FlushFileBuffers(writer.get()));
  writer.Close();
  reader.Close();

  // A handle that may only append writes at the end wherever its pointer is.
  Handle appender(Open(W("data.bin"), FILE_APPEND_DATA));
  ASSERT_TRUE(appender.valid());
  EXPECT_EQ(SetFilePointer(appender.get(), 0, nullptr, FILE_BEGIN), 0u);
  EXPECT_TRUE(WriteText(appender.get(), "!"));
  appender.Close();
  EXPECT_EQ(Read("data.bin"), "hello WORLD!");
}

TEST_F(FilesTest, FilePointerSizeAndEndOfFile) {
  Handle h(Open(W("big.bin"), GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS));
  ASSERT_TRUE(h.valid());
  ASSERT_TRUE(WriteText(h.get(), "0123456789"));

  struct Move {
    LONG low;
    bool useHigh;
    LONG high;
    DWORD method;
    DWORD answer;        // low part answered
    LONG newHigh;        // high part answered
    DWORD error;         // last error
  };
  const Move moves[] = {
      {4, false, 0, FILE_BEGIN, 4, 0, ERROR_SUCCESS},
      {2, false, 0, FILE_CURRENT, 6, 0, ERROR_SUCCESS},
      {-3, false, 0, FILE_END, 7, 0, ERROR_SUCCESS},
      {-8, false, 0, FILE_CURRENT, INVALID_SET_FILE_POINTER, 0, ERROR_NEGATIVE_SEEK},  // stays at 7
      {-1, true, -1, FILE_CURRENT, 6, 0, ERROR_SUCCESS},
      {0x10, true, 1, FILE_BEGIN, 0x10, 1, ERROR_SUCCESS},  // 4 GiB + 16
      {0, false, 0, 7, INVALID_SET_FILE_POINTER, 0, ERROR_INVALID_PARAMETER},
  };
  for (const Move& m : moves) {
    SCOPED_TRACE(testing::Message() << m.low << " method " << m.method);
    LONG high = m.high;
    EXPECT_EQ(SetFilePointer(h.get(), m.low, m.useHigh ? &high : nullptr, m.method), m.answer);
    EXPECT_EQ(GetLastError(), m.error);
    if (m.useHigh) {
      EXPECT_EQ(high, m.newHigh);
    }
  }
  // The file grows to 4 GiB + 16 (sparse) at the pointer.
  EXPECT_TRUE(SetEndOfFile(h.get()));
  DWORD sizeHigh = 0;
  EXPECT_EQ(GetFileSize(h.get(), &sizeHigh), 0x10u);
  EXPECT_EQ(sizeHigh, 1u);
  LARGE_INTEGER size{}, distance{}, position{};
  distance.QuadPart = 3;
  EXPECT_TRUE(SetFilePointerEx(h.get(), distance, &position, FILE_BEGIN));
  EXPECT_EQ(position.QuadPart, 3);
  EXPECT_TRUE(SetEndOfFile(h.get()));
  EXPECT_TRUE(GetFileSizeEx(h.get(), &size));
  EXPECT_EQ(size.QuadPart, 3);
  distance.QuadPart = -4;
  EXPECT_FALSE(SetFilePointerEx(h.get(), distance, &position, FILE_END));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
  EXPECT_EQ(ReadAll(h.get()), "");  // still at 3, the end
  h.Close();
  EXPECT_EQ(Read("big.bin"), "012");
}

TEST_F(FilesTest, FileTimesAndType) {
  Handle h(Open(W("t.txt"), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, CREATE_NEW));
  ASSERT_TRUE(h.valid());
  FILETIME created{}, accessed{}, written{};
  ASSERT_TRUE(GetFileTime(h.get(), &created, &accessed, &written));
  // Made just now: within a minute of the Linux clock.
  ULONGLONG now = (static_cast<ULONGLONG>(time(nullptr)) + 11644473600ULL) * 10000000ULL;
  ULONGLONG made = (static_cast<ULONGLONG>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
  EXPECT_LT(made > now ? made - now : now - made, 600000000ULL);

  // 2020-01-02 03:04:05.5 UTC, as the Linux side sees it.
  ULONGLONG when = (1577934245ULL + 11644473600ULL) * 10000000ULL + 5000000ULL;
  FILETIME set{static_cast<DWORD>(when & 0xFFFFFFFF), static_cast<DWORD>(when >> 32)};
  FILETIME keep{0, 0};
  EXPECT_TRUE(SetFileTime(h.get(), nullptr, &keep, &set));
  EXPECT_TRUE(GetFileTime(h.get(), nullptr, nullptr, &written));
  EXPECT_EQ(written.dwLowDateTime, set.dwLowDateTime);
  EXPECT_EQ(written.dwHighDateTime, set.dwHighDateTime);
  EXPECT_EQ(RunTool({"stat", "-c", "%Y", (Work() / "t.txt").string()}), "1577934245");
  EXPECT_EQ(GetFileType(h.get()), FILE_TYPE_DISK);

  Handle reader(Open(W("t.txt"), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE));
  EXPECT_FALSE(SetFileTime(reader.get(), nullptr, nullptr, &set));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

  Handle null(Open(u"Z:\\dev\\null", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE));
  ASSERT_TRUE(null.valid());
  EXPECT_EQ(GetFileType(null.get()), FILE_TYPE_CHAR);
  EXPECT_TRUE(WriteText(null.get(), "gone"));
  EXPECT_EQ(ReadAll(null.get()), "");
}

TEST_F(FilesTest, ShareModesAmongHandlesOfTheProcess) {
  Write("s.txt", "shared");
  constexpr DWORD R = GENERIC_READ, Wr = GENERIC_WRITE, RW = GENERIC_READ | GENERIC_WRITE;
  constexpr DWORD SR = FILE_SHARE_READ, SW = FILE_SHARE_WRITE, SD = FILE_SHARE_DELETE;
  struct Case {
    DWORD firstAccess, firstShare, secondAccess, secondShare;
    bool secondOpens;
  };
  const Case cases[] = {
      {R, SR, R, SR, true},
      {R, SR, Wr, SR | SW, false},   // the first does not share writing
      {Wr, 0, R, SR | SW, false},    // the first shares nothing
      {R, SR | SW, Wr, SR, true},
      {R, SR, R, 0, false},          // the second would not share the first's reading
      {RW, SR | SW, RW, SR | SW, true},
      {0, 0, RW, 0, true},           // no data access: no conflict
      {R, SR, FILE_READ_ATTRIBUTES, 0, true},
      {DELETE, SR, R, SR, false},    // the second does not share deleting
      {DELETE, SR | SD, R, SR | SD, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.firstAccess << "/" << c.firstShare << " then "
                                    << c.secondAccess << "/" << c.secondShare);
    Handle first(Open(W("s.txt"), c.firstAccess, c.firstShare));
    ASSERT_TRUE(first.valid());
    Handle second(Open(W("s.txt"), c.secondAccess, c.secondShare));
    EXPECT_EQ(second.valid(), c.secondOpens);
    if (!c.secondOpens) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    }
  }

  // Truncating needs the others to share writing even through a read handle; closing frees the file.
  Handle reader(Open(W("s.txt"), R, SR));
  Handle overwrite(Open(W("s.txt"), R, SR, CREATE_ALWAYS));
  EXPECT_FALSE(overwrite.valid());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_EQ(Read("s.txt"), "shared");
  EXPECT_FALSE(DeleteFileW(W("s.txt").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_FALSE(MoveFileW(W("s.txt").c_str(), W("t.txt").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  reader.Close();
  Handle writer(Open(W("s.txt"), Wr, 0));
  EXPECT_TRUE(writer.valid());
  writer.Close();

  Handle deletable(Open(W("s.txt"), R, SR | SD));
  EXPECT_TRUE(DeleteFileW(W("s.txt").c_str()));
}

TEST_F(FilesTest, DeleteOnClose) {
  Handle h(Open(W("temp.txt"), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE));
  ASSERT_TRUE(h.valid());
  EXPECT_TRUE(WriteText(h.get(), "scratch"));
  Handle other(Open(W("temp.txt"), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE));
  EXPECT_FALSE(other.valid());  // the deleting handle is only shared with FILE_SHARE_DELETE
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_TRUE(fs::exists(Work() / "temp.txt"));
  h.Close();
  EXPECT_FALSE(fs::exists(Work() / "temp.txt"));
}

TEST_F(FilesTest, FolderHandles) {
  fs::create_directories(Work() / "dir");
  Handle dir(Open(W("dir"), GENERIC_READ | FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS));
  ASSERT_TRUE(dir.valid());
  char c;
  DWORD n;
  EXPECT_FALSE(ReadFile(dir.get(), &c, 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FUNCTION));
  DWORD high = 7;
  EXPECT_EQ(GetFileSize(dir.get(), &high), 0u);
  EXPECT_EQ(high, 0u);
  FILETIME written{};
  EXPECT_TRUE(GetFileTime(dir.get(), nullptr, nullptr, &written));
  EXPECT_TRUE(SetFileTime(dir.get(), nullptr, nullptr, &written));
  EXPECT_FALSE(RemoveDirectoryW(W("dir").c_str()));  // open without FILE_SHARE_DELETE
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
}

TEST_F(FilesTest, BadHandlesAnswerInvalidHandle) {
  Write("f.txt", "x");
  HANDLE closed = Open(W("f.txt"), GENERIC_READ);
  ASSERT_NE(closed, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(CloseHandle(closed));
  WIN32_FIND_DATAW found{};
  Handle search(FindFirstFileW(u"C:\\work\\*", &found));  // a handle, but not a file
  ASSERT_TRUE(search.valid());

  for (HANDLE bad : {INVALID_HANDLE_VALUE, static_cast<HANDLE>(nullptr), closed, search.get()}) {
    SCOPED_TRACE(bad);
    char buffer[4];
    DWORD n = 0;
    LONG high = 0;
    LARGE_INTEGER li{};
    FILETIME ft{};
    auto expectInvalid = [](bool failed) {
      EXPECT_TRUE(failed);
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    };
    expectInvalid(!ReadFile(bad, buffer, 4, &n, nullptr));
    expectInvalid(!WriteFile(bad, buffer, 4, &n, nullptr));
    expectInvalid(SetFilePointer(bad, 0, &high, FILE_BEGIN) == INVALID_SET_FILE_POINTER);
    expectInvalid(!SetFilePointerEx(bad, li, nullptr, FILE_BEGIN));
    expectInvalid(!SetEndOfFile(bad));
    expectInvalid(!FlushFileBuffers(bad));
    expectInvalid(GetFileSize(bad, nullptr) == INVALID_FILE_SIZE);
    expectInvalid(!GetFileSizeEx(bad, &li));
    expectInvalid(!GetFileTime(bad, &ft, &ft, &ft));
    expectInvalid(!SetFileTime(bad, &ft, &ft, &ft));
    expectInvalid(GetFileType(bad) == FILE_TYPE_UNKNOWN);
  }
  Handle file(Open(W("f.txt"), GENERIC_READ));
  for (HANDLE notSearch : {INVALID_HANDLE_VALUE, closed, file.get()}) {
    EXPECT_FALSE(FindNextFileW(notSearch, &found));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(FindClose(notSearch));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  }
}
