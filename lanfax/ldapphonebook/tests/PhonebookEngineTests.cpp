// Tests of the phonebook engine through its binding: books shared by processes, the record limit
// and the result codes, read-only files, files that are not books, ANSI texts and kills mid-write.
#include <gtest/gtest.h>
#include <iconv.h>
#include <zlib.h>
#include <signal.h>
#include <sys/wait.h>

#include <fcntl.h>
#include <linux/capability.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>

#include <chrono>
#include <fstream>
#include <set>
#include <thread>

#include "PhonebookTestSupport.h"
#include "tlmwin/handles.h"

using tlm::testing::BookFolder;
using tlm::testing::EnginePath;

namespace {

// A record with its field array, sized for the book.
template <typename Char>
struct Record {
  PhonebookRecord<Char> r;
  std::vector<Char> fields;
  explicit Record(std::uint16_t count = kPhonebookDefaultFieldCount) : fields(count * kPhonebookFieldLength) {
    r.fields = fields.data();
    r.fieldCount = count;
  }
};

template <typename Char>
void SetText(Char* to, std::size_t size, std::basic_string<Char> const& text) {
  std::fill(to, to + size, Char(0));
  std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(std::min(text.size(), size - 1)), to);
}

std::u16string Name(Record<WCHAR> const& rec) { return std::u16string(rec.r.name); }

// The bytes one slot of a new book takes: its header, texts, fields, work buffer and checksum.
std::uintmax_t PhonebookSlotSizeForTest(bool unicode) {
  std::uintmax_t charSize = unicode ? 2 : 1;
  return 8 + charSize * (kPhonebookNameLength + kPhonebookFaxLength + kPhonebookFieldLength * kPhonebookDefaultFieldCount) +
         kPhonebookWorkBufferBytes + 4;
}

class PhonebookEngineTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(engine_.Load(EnginePath())); }
  PhonebookEntryPoints<WCHAR> const& W() { return *engine_.Unicode(); }
  PhonebookEntryPoints<char> const& A() { return *engine_.Ansi(); }

  static void Close(PBHANDLE& h) {
    if (h.fileHandle >= 0) close(h.fileHandle);
    if (h.win32Handle != INVALID_HANDLE_VALUE) CloseHandle(h.win32Handle);
    h = PBHANDLE{};
  }
  int Create(PBHANDLE& h, CXString const& path) {
    int error = -1;
    W().create(&h, path, &error);
    return error;
  }
  int Open(PBHANDLE& h, CXString const& path, int mode = 0) {
    int error = -1;
    W().open(&h, path, mode, &error);
    return error;
  }
  int Add(PBHANDLE& h, std::u16string const& name, std::u16string const& fax = u"555", std::uint8_t type = 1) {
    Record<WCHAR> rec(h.fieldCount);
    rec.r.type = type;
    SetText(rec.r.name, kPhonebookNameLength, name);
    SetText(rec.r.fax, kPhonebookFaxLength, fax);
    int result = -1;
    W().addEntry(&h, &rec.r, &result);
    return result;
  }
  std::vector<Record<WCHAR>> All(PBHANDLE& h, WPBFILTER const* filter = nullptr) {
    std::vector<Record<WCHAR>> out;
    DWORD state = 0;
    int end = 0;
    while (!end) {
      Record<WCHAR> rec(h.fieldCount);
      if (W().findFirstOrNext2(&h, &rec.r, filter, &state, &end) <= 0) break;
      out.push_back(rec);
      out.back().r.fields = out.back().fields.data();
    }
    return out;
  }

  BookFolder books_;
  PhonebookEngine engine_;
};

TEST_F(PhonebookEngineTest, BindsBothSetsByAbsolutePathOnly) {
  EXPECT_NE(engine_.Unicode(), nullptr);
  EXPECT_NE(engine_.Ansi(), nullptr);
  PhonebookEngine bare;
  EXPECT_FALSE(bare.Load(u"tlmfpd02.dll"));  // a bare name is never searched for
  EXPECT_FALSE(bare.Load(u"books\\tlmfpd02.dll"));
}

TEST_F(PhonebookEngineTest, BookWrittenByOneProcessIsReadByAnother) {
  CXString path = books_.Book("shared.tpb");
  pid_t child = fork();
  if (child == 0) {
    PBHANDLE h;
    int ok = Create(h, path) == 0 && Add(h, u"Anna", u"111") > 0 && Add(h, u"Bert", u"222") > 0;
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  PBHANDLE h;
  ASSERT_EQ(Open(h, path), 0);
  EXPECT_EQ(h.signature, kPhonebookSignatureUnicode);
  EXPECT_EQ(h.isUnicode, 1);
  auto all = All(h);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(Name(all[0]), u"Anna");
  EXPECT_EQ(std::u16string(all[1].r.fax), u"222");
  Close(h);
}

TEST_F(PhonebookEngineTest, TwoProcessesAddingAtOnceLoseNothing) {
  CXString path = books_.Book("busy.tpb");
  PBHANDLE h;
  ASSERT_EQ(Create(h, path), 0);
  Close(h);
  std::vector<pid_t> children;
  for (int c = 0; c < 2; ++c) {
    pid_t child = fork();
    if (child == 0) {
      PBHANDLE mine;
      if (Open(mine, path) != 0) _exit(1);
      for (int i = 0; i < 60; ++i)
        if (Add(mine, u"p" + std::u16string(1, u'A' + c) + tlm::platform::Utf8ToUtf16(std::to_string(i))) <= 0)
          _exit(2);
      _exit(0);
    }
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  ASSERT_EQ(Open(h, path), 0);
  auto all = All(h);
  EXPECT_EQ(all.size(), 120u);
  std::set<std::uint16_t> ids;
  for (auto const& rec : all) ids.insert(rec.r.id);
  EXPECT_EQ(ids.size(), 120u);
  Close(h);
}

TEST_F(PhonebookEngineTest, ResultsOfAddsAndGroups) {
  PBHANDLE h;
  ASSERT_EQ(Create(h, books_.Book("results.tpb")), 0);
  std::set<int> ids;
  for (int i = 0; i < kPhonebookMaxRecords - 1; ++i) {
    int id = Add(h, u"n" + tlm::platform::Utf8ToUtf16(std::to_string(i)));
    ASSERT_GT(id, 0) << i;
    ids.insert(id);
  }
  // No id may read as a result code or as "no row".
  for (int reserved : {0, kPhonebookFull, kPhonebookNameExists, 255, 0xFFFF}) EXPECT_EQ(ids.count(reserved), 0u);
  EXPECT_EQ(Add(h, u"N0"), kPhonebookNameExists);  // names compare without case
  int group = Add(h, u"Team", u"", kPhonebookGroup);  // the 1000th record
  ASSERT_GT(group, 0);
  EXPECT_EQ(Add(h, u"one more"), kPhonebookFull);
  EXPECT_EQ(Add(h, u"another group", u"", kPhonebookGroup), kPhonebookFull);

  int error = -1;
  std::uint16_t member = static_cast<std::uint16_t>(*ids.begin());
  W().addToGroup(&h, static_cast<std::uint16_t>(group), member, &error);
  EXPECT_EQ(error, 0);
  W().addToGroup(&h, static_cast<std::uint16_t>(group), member, &error);  // already a member
  EXPECT_EQ(error, 0);
  Record<WCHAR> got(h.fieldCount);
  int result = -1;
  W().getEntry(&h, &got.r, nullptr, nullptr, static_cast<std::uint16_t>(group), &result);
  EXPECT_EQ(result, group);
  EXPECT_EQ(got.r.memberCount, 1);
  // A removed entry leaves its groups.
  W().removeEntry(&h, member, &error);
  EXPECT_EQ(error, 0);
  W().getEntry(&h, &got.r, nullptr, nullptr, static_cast<std::uint16_t>(group), &result);
  EXPECT_EQ(got.r.memberCount, 0);
  EXPECT_GT(Add(h, u"one more"), 0);  // room again
  Close(h);
}

// The book keeps its number of records, so that an add to a full book answers without reading
// every slot; a book whose header has no count (an older engine wrote it) is counted slot by slot.
TEST_F(PhonebookEngineTest, AFullBookAnswersAtOnceAndABookWithoutACountIsCounted) {
  PBHANDLE h;
  std::filesystem::path file = books_.File("count.tpb");
  ASSERT_EQ(Create(h, books_.Book("count.tpb")), 0);
  for (int i = 0; i < kPhonebookMaxRecords - 1; ++i)
    ASSERT_GT(Add(h, u"n" + tlm::platform::Utf8ToUtf16(std::to_string(i))), 0) << i;
  Close(h);
  // The header as an engine without the count wrote it: its spare bytes zero, its checksum new.
  {
    std::fstream io(file, std::ios::in | std::ios::out | std::ios::binary);
    std::uint8_t header[64];
    io.read(reinterpret_cast<char*>(header), sizeof header);
    std::fill(header + 24, header + 60, std::uint8_t{0});
    std::uint32_t crc = static_cast<std::uint32_t>(crc32(0L, header, 60));
    for (int i = 0; i < 4; ++i) header[60 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
    io.seekp(0);
    io.write(reinterpret_cast<char const*>(header), sizeof header);
  }
  ASSERT_EQ(Open(h, books_.Book("count.tpb")), 0);
  EXPECT_EQ(Add(h, u"n0"), kPhonebookNameExists);
  EXPECT_GT(Add(h, u"the last"), 0);
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(Add(h, u"more " + tlm::platform::Utf8ToUtf16(std::to_string(i))), kPhonebookFull);
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took, std::chrono::milliseconds(500)) << std::chrono::duration<double>(took).count() << " s";
  EXPECT_EQ(All(h).size(), static_cast<std::size_t>(kPhonebookMaxRecords));
  Close(h);
}

TEST_F(PhonebookEngineTest, FilterMatchesNamePrefixWithoutCase) {
  PBHANDLE h;
  ASSERT_EQ(Create(h, books_.Book("filter.tpb")), 0);
  for (auto name : {u"Anna", u"anton", u"Bert", u"ANDREA"}) ASSERT_GT(Add(h, name), 0);
  WPBFILTER filter;
  filter.count = 1;
  SetText(filter.prefix[0], kPhonebookNameLength, std::u16string(u"an"));
  EXPECT_EQ(All(h, &filter).size(), 3u);
  SetText(filter.prefix[0], kPhonebookNameLength, std::u16string(u"*"));
  EXPECT_EQ(All(h, &filter).size(), 0u);
  Close(h);
}

// Makes this process `user`, keeping of root's rights only the one to pass through every folder
// and read every file: the folders above the book (the temporary folder, say) may be closed to
// others, and writing stays as each file's mode allows it.
bool BecomeUserWhoMayOnlyRead(uid_t user) {
  if (prctl(PR_SET_KEEPCAPS, 1) != 0 || setgid(user) != 0 || setuid(user) != 0) return false;
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct rights[_LINUX_CAPABILITY_U32S_3] = {};
  rights[0].effective = rights[0].permitted = 1u << CAP_DAC_READ_SEARCH;
  return syscall(SYS_capset, &header, rights) == 0;
}

TEST_F(PhonebookEngineTest, ReadOnlyFileOpensOnlyReadOnly) {
  CXString path = books_.Book("locked.tpb");
  PBHANDLE h;
  ASSERT_EQ(Create(h, path), 0);
  ASSERT_GT(Add(h, u"Anna"), 0);
  Close(h);
  chmod(books_.File("locked.tpb").c_str(), 0444);
  // Run as an unprivileged user: root may write any file.
  pid_t child = fork();
  if (child == 0) {
    if (!BecomeUserWhoMayOnlyRead(65534)) _exit(10);
    PBHANDLE mine;
    if (Open(mine, path, 0) != kPhonebookAccessDenied) _exit(11);
    if (Open(mine, path, 1) != 0 || !mine.readOnly) _exit(12);
    if (All(mine).size() != 1) _exit(13);
    if (Add(mine, u"Bert") != -kPhonebookAccessDenied) _exit(14);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(PhonebookEngineTest, FilesThatAreNotBooksFailToOpen) {
  PBHANDLE h;
  ASSERT_EQ(Create(h, books_.Book("good.tpb")), 0);
  for (int i = 0; i < 3; ++i) ASSERT_GT(Add(h, u"n" + tlm::platform::Utf8ToUtf16(std::to_string(i))), 0);
  Close(h);
  std::string good;
  {
    std::ifstream in(books_.File("good.tpb"), std::ios::binary);
    good.assign(std::istreambuf_iterator<char>(in), {});
  }
  std::string flipped = good;
  flipped[20] ^= 1;  // slot count
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"one byte", good.substr(0, 1)},
      {"header cut", good.substr(0, 40)},
      {"slots cut", good.substr(0, good.size() - 100)},
      {"foreign", std::string(4096, 'x')},
      {"flipped header", flipped},
  };
  for (auto const& c : cases) {
    std::ofstream(books_.File("bad.tpb"), std::ios::binary | std::ios::trunc) << c.bytes;
    EXPECT_NE(Open(h, books_.Book("bad.tpb")), 0) << c.name;
    EXPECT_EQ(h.win32Handle, INVALID_HANDLE_VALUE) << c.name;
  }
  // A flipped byte inside an entry is damage: that entry is not read as another value.
  std::string damaged = good;
  damaged[64 + 8 + 2] ^= 0x20;  // the first entry's second name character
  std::ofstream(books_.File("bad.tpb"), std::ios::binary | std::ios::trunc) << damaged;
  ASSERT_EQ(Open(h, books_.Book("bad.tpb")), 0);
  auto left = All(h);
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(Name(left[0]), u"n1");
  Close(h);
  // Bytes after the slots without a whole journal are a change that never committed: read as
  // the book before it, and cut by the next writer.
  std::ofstream(books_.File("bad.tpb"), std::ios::binary | std::ios::trunc) << good << std::string(3000, '\x5a');
  ASSERT_EQ(Open(h, books_.Book("bad.tpb"), 1), 0);
  EXPECT_EQ(All(h).size(), 3u);
  Close(h);
  ASSERT_EQ(Open(h, books_.Book("bad.tpb"), 0), 0);
  EXPECT_EQ(std::filesystem::file_size(books_.File("bad.tpb")), good.size());
  EXPECT_GT(Add(h, u"n3"), 0);
  EXPECT_EQ(All(h).size(), 4u);
  Close(h);
  // A FIFO or a folder where a book belongs is refused at once, never waited on.
  ASSERT_EQ(mkfifo(books_.File("fifo.tpb").c_str(), 0600), 0);
  std::filesystem::create_directory(books_.File("folder.tpb"));
  for (auto name : {"fifo.tpb", "folder.tpb"}) {
    int error = -1;
    A().open(&h, std::string(books_.Book(name).GetAsMultiByte().data()).c_str(), 0, &error);
    EXPECT_NE(error, 0) << name;
    EXPECT_NE(Open(h, books_.Book(name)), 0) << name;
  }
}

TEST_F(PhonebookEngineTest, AnsiBookKeepsCodePageText) {
  // "Müller Café" in CP1252, made by iconv.
  std::string utf8 = "M\xc3\xbcller Caf\xc3\xa9", cp1252(64, '\0');
  iconv_t cd = iconv_open("CP1252", "UTF-8");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  char* in = utf8.data();
  char* out = cp1252.data();
  std::size_t inLeft = utf8.size(), outLeft = cp1252.size();
  ASSERT_NE(iconv(cd, &in, &inLeft, &out, &outLeft), static_cast<std::size_t>(-1));
  iconv_close(cd);
  cp1252.resize(cp1252.size() - outLeft);
  ASSERT_EQ(cp1252, "M\xfcller Caf\xe9");

  std::string path(books_.Book("old.pb").GetAsMultiByte().data());
  PBHANDLE h;
  int error = -1;
  A().create(&h, path.c_str(), &error);
  ASSERT_EQ(error, 0);
  EXPECT_EQ(h.signature, kPhonebookSignatureAnsi);
  Record<char> rec;
  SetText(rec.r.name, kPhonebookNameLength, cp1252);
  SetText(rec.r.fax, kPhonebookFaxLength, std::string("0301234"));
  int result = -1;
  A().addEntry(&h, &rec.r, &result);
  ASSERT_GT(result, 0);
  Close(h);
  A().open(&h, path.c_str(), 1, &error);
  ASSERT_EQ(error, 0);
  EXPECT_EQ(h.isUnicode, 0);
  Record<char> back;
  DWORD state = 0;
  int end = 0;
  ASSERT_TRUE(A().findFirstOrNext2(&h, &back.r, nullptr, &state, &end));
  EXPECT_EQ(std::string(back.r.name), cp1252);
  Close(h);
  // The Unicode set opens the ANSI book only to say what it is.
  ASSERT_EQ(Open(h, books_.Book("old.pb")), 0);
  EXPECT_EQ(h.isUnicode, 0);
  EXPECT_EQ(Add(h, u"x"), -kPhonebookBadArgument);
  Close(h);
}

TEST_F(PhonebookEngineTest, KillDuringAddsLeavesReadableBookWithEveryCompletedAdd) {
  for (int run = 0; run < 4; ++run) {
    CXString path = books_.Book("kill" + std::to_string(run) + ".tpb");
    PBHANDLE h;
    ASSERT_EQ(Create(h, path), 0);
    Close(h);
    int progress[2];
    ASSERT_EQ(pipe(progress), 0);
    pid_t child = fork();
    if (child == 0) {
      close(progress[0]);
      PBHANDLE mine;
      if (Open(mine, path) != 0) _exit(1);
      for (int i = 0; i < 200; ++i) {
        if (Add(mine, u"p" + tlm::platform::Utf8ToUtf16(std::to_string(i))) <= 0) _exit(2);
        if (write(progress[1], &i, sizeof i) != sizeof i) _exit(3);
      }
      _exit(0);
    }
    close(progress[1]);
    std::this_thread::sleep_for(std::chrono::milliseconds(15 + 25 * run));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    int last = -1, i = 0;
    while (read(progress[0], &i, sizeof i) == sizeof i) last = i;
    close(progress[0]);
    ASSERT_EQ(Open(h, path), 0) << run;
    auto all = All(h);
    // Every add that returned is there, in order; at most the one in flight besides.
    ASSERT_GE(static_cast<int>(all.size()), last + 1) << run;
    ASSERT_LE(static_cast<int>(all.size()), last + 2) << run;
    for (std::size_t k = 0; k < all.size(); ++k)
      EXPECT_EQ(Name(all[k]), u"p" + tlm::platform::Utf8ToUtf16(std::to_string(k)));
    EXPECT_GT(Add(h, u"after"), 0);  // and it takes changes again
    Close(h);
  }
}

// Ends the calling process at its next fsync or fdatasync, as a power cut right after a write.
void DieAtNextSync() {
  sock_filter program[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_fsync, 2, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_fdatasync, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
  };
  sock_fprog filter{static_cast<unsigned short>(std::size(program)), program};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) != 0) _exit(9);
}

// A process that dies right after writing a change's journal, before the change is in place:
// a reader sees the change from the journal, and the next writer puts it in place.
TEST_F(PhonebookEngineTest, JournalOfAnInterruptedChangeIsReplayed) {
  for (bool unicode : {true, false}) {
    CXString path = books_.Book(unicode ? "cut.tpb" : "cut.pb");
    std::string narrow(path.GetAsMultiByte().data());
    PBHANDLE h;
    int error = -1;
    if (unicode)
      W().create(&h, path, &error);
    else
      A().create(&h, narrow.c_str(), &error);
    ASSERT_EQ(error, 0);
    Close(h);
    std::uintmax_t before = std::filesystem::file_size(books_.File(unicode ? "cut.tpb" : "cut.pb"));
    pid_t child = fork();
    if (child == 0) {
      PBHANDLE mine;
      int e = -1;
      if (unicode)
        W().open(&mine, path, 0, &e);
      else
        A().open(&mine, narrow.c_str(), 0, &e);
      if (e != 0) _exit(1);
      DieAtNextSync();
      int result = -1;
      if (unicode) {
        Record<WCHAR> rec(mine.fieldCount);
        SetText(rec.r.name, kPhonebookNameLength, std::u16string(u"cut"));
        W().addEntry(&mine, &rec.r, &result);
      } else {
        Record<char> rec(mine.fieldCount);
        SetText(rec.r.name, kPhonebookNameLength, std::string("cut"));
        A().addEntry(&mine, &rec.r, &result);
      }
      _exit(2);  // not reached: the sync ends the process
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << unicode;
    auto file = books_.File(unicode ? "cut.tpb" : "cut.pb");
    EXPECT_GT(std::filesystem::file_size(file), before) << unicode;  // the journal is there
    auto count = [&](int mode) {
      PBHANDLE r;
      int e = -1;
      std::size_t n = 0;
      if (unicode) {
        W().open(&r, path, mode, &e);
        if (e == 0) n = All(r).size();
      } else {
        A().open(&r, narrow.c_str(), mode, &e);
        Record<char> rec(r.fieldCount);
        DWORD state = 0;
        int end = 0;
        while (e == 0 && !end && A().findFirstOrNext2(&r, &rec.r, nullptr, &state, &end)) ++n;
      }
      Close(r);
      return e == 0 ? static_cast<int>(n) : -1;
    };
    EXPECT_EQ(count(1), 1) << unicode;  // read through the journal, the file unchanged
    EXPECT_GT(std::filesystem::file_size(file), before) << unicode;
    EXPECT_EQ(count(0), 1) << unicode;  // a writer's open puts the change in place
    EXPECT_EQ(std::filesystem::file_size(file), before + PhonebookSlotSizeForTest(unicode)) << unicode;
  }
}

TEST_F(PhonebookEngineTest, NewBooksTakeTheUmaskLikeDocuments) {
  mode_t old = umask(027);
  PBHANDLE h;
  EXPECT_EQ(Create(h, books_.Book("mine.tpb")), 0);
  Close(h);
  int error = -1;
  A().create(&h, std::string(books_.Book("mine.pb").GetAsMultiByte().data()).c_str(), &error);
  EXPECT_EQ(error, 0);
  Close(h);
  umask(old);
  for (auto name : {"mine.tpb", "mine.pb"}) {
    struct stat st {};
    ASSERT_EQ(stat(books_.File(name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << name;
  }
  // An existing file, or a link planted where the book goes, is never created over.
  std::filesystem::create_symlink(books_.File("elsewhere"), books_.File("planted.tpb"));
  EXPECT_EQ(Create(h, books_.Book("planted.tpb")), kPhonebookFileExists);
  EXPECT_EQ(Create(h, books_.Book("mine.tpb")), kPhonebookFileExists);
  EXPECT_FALSE(std::filesystem::exists(books_.File("elsewhere")));
}

TEST_F(PhonebookEngineTest, TwoThreadsAddingAtOnceLoseNothing) {
  CXString path = books_.Book("threads.tpb");
  PBHANDLE h;
  ASSERT_EQ(Create(h, path), 0);
  Close(h);
  auto adder = [&](char16_t tag, int& failures) {
    PBHANDLE mine;
    if (Open(mine, path) != 0) {
      ++failures;
      return;
    }
    for (int i = 0; i < 40; ++i)
      if (Add(mine, std::u16string(1, tag) + tlm::platform::Utf8ToUtf16(std::to_string(i))) <= 0) ++failures;
    Close(mine);
  };
  int failuresA = 0, failuresB = 0;
  std::thread a(adder, u'a', std::ref(failuresA)), b(adder, u'b', std::ref(failuresB));
  a.join();
  b.join();
  EXPECT_EQ(failuresA + failuresB, 0);
  ASSERT_EQ(Open(h, path), 0);
  EXPECT_EQ(All(h).size(), 80u);
  Close(h);
}

TEST_F(PhonebookEngineTest, LockHeldElsewhereEndsInAnErrorNotAHang) {
  CXString path = books_.Book("held.tpb");
  PBHANDLE h;
  ASSERT_EQ(Create(h, path), 0);
  ASSERT_GT(Add(h, u"there"), 0);
  // Another holder keeps the book locked and never lets go.
  int holder = open(books_.File("held.tpb").c_str(), O_RDWR);
  ASSERT_GE(holder, 0);
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  ASSERT_EQ(fcntl(holder, F_OFD_SETLK, &lock), 0);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Add(h, u"waits"), -kPhonebookLockTimeout);
  // A listing that cannot read the book says so; it is not the end of an empty book.
  Record<WCHAR> rec(h.fieldCount);
  DWORD state = 0;
  int end = 0;
  EXPECT_EQ(W().findFirstOrNext2(&h, &rec.r, nullptr, &state, &end), -kPhonebookLockTimeout);
  EXPECT_EQ(end, 1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(45));
  close(holder);
  EXPECT_GT(Add(h, u"waits"), 0);
  EXPECT_EQ(All(h).size(), 2u);
  Close(h);
}

}  // namespace
