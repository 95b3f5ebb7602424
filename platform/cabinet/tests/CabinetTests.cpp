// Cabinet library: FCI/FDI round trips in memory, cabinets checked by cabextract and gcab, cabinets
// made by gcab read back, and SetupIterateCabinetW's refusal of names that leave the target.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "TempRoot.h"
#include "tlmwin/cabinet.h"
#include "tlmwin/errors.h"
#include "tlmwin/paths.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<unsigned char>;

// In-memory files for the callbacks: a name is a buffer; a handle is an index with a position.
struct MemoryFiles {
  std::map<std::string, Bytes> files;
  struct Open {
    std::string name;
    std::size_t position;
  };
  std::map<INT_PTR, Open> open;
  INT_PTR next = 100;
};
MemoryFiles* g_files = nullptr;

INT_PTR MemOpen(char const* name, int flags) {
  if (!(flags & 0x0100) && !g_files->files.count(name)) return -1;
  if (flags & 0x0200) g_files->files[name].clear();
  g_files->files[name];
  g_files->open[g_files->next] = {name, 0};
  return g_files->next++;
}
UINT MemRead(INT_PTR hf, void* data, UINT cb) {
  auto& o = g_files->open.at(hf);
  Bytes& b = g_files->files[o.name];
  std::size_t n = std::min<std::size_t>(cb, b.size() - std::min(o.position, b.size()));
  if (n) std::memcpy(data, b.data() + o.position, n);
  o.position += n;
  return static_cast<UINT>(n);
}
UINT MemWrite(INT_PTR hf, void const* data, UINT cb) {
  auto& o = g_files->open.at(hf);
  Bytes& b = g_files->files[o.name];
  if (b.size() < o.position + cb) b.resize(o.position + cb);
  if (cb) std::memcpy(b.data() + o.position, data, cb);
  o.position += cb;
  return cb;
}
int MemClose(INT_PTR hf) { return g_files->open.erase(hf) ? 0 : -1; }
LONG MemSeek(INT_PTR hf, LONG dist, int origin) {
  auto& o = g_files->open.at(hf);
  LONG base = origin == 0 ? 0 : origin == 1 ? static_cast<LONG>(o.position)
                                            : static_cast<LONG>(g_files->files[o.name].size());
  o.position = static_cast<std::size_t>(base + dist);
  return static_cast<LONG>(o.position);
}

void* Alloc(ULONG cb) { return ::operator new(cb); }
void Free(void* p) { ::operator delete(p); }

INT_PTR FciOpen(char* name, int flags, int, int*, void*) { return MemOpen(name, flags); }
UINT FciRead(INT_PTR hf, void* m, UINT cb, int*, void*) { return MemRead(hf, m, cb); }
UINT FciWrite(INT_PTR hf, void* m, UINT cb, int*, void*) { return MemWrite(hf, m, cb); }
int FciClose(INT_PTR hf, int*, void*) { return MemClose(hf); }
LONG FciSeek(INT_PTR hf, LONG d, int t, int*, void*) { return MemSeek(hf, d, t); }
int FciDelete(char* name, int*, void*) { return g_files->files.erase(name) ? 0 : -1; }
BOOL FciTemp(char* buffer, int size, void*) { return std::snprintf(buffer, size, "temp") < size; }
INT_PTR FciOpenInfo(char* name, USHORT* date, USHORT* time, USHORT* attribs, int*, void*) {
  *date = 0x5A21;  // 2025-01-01
  *time = 0x6000;  // 12:00:00
  *attribs = 0x20;
  return MemOpen(name, 0);
}
LONG FciStatus(UINT type, ULONG, ULONG cb2, void*) { return type == statusCabinet ? static_cast<LONG>(cb2) : 0; }

INT_PTR FdiOpen(char* name, int flags, int) { return MemOpen(name, flags); }
UINT FdiRead(INT_PTR hf, void* m, UINT cb) { return MemRead(hf, m, cb); }
UINT FdiWrite(INT_PTR hf, void* m, UINT cb) { return MemWrite(hf, m, cb); }
int FdiClose(INT_PTR hf) { return MemClose(hf); }
LONG FdiSeek(INT_PTR hf, LONG d, int t) { return MemSeek(hf, d, t); }

// Every entry is written to the memory file "out:<name>".
INT_PTR Notify(FDINOTIFICATIONTYPE type, PFDINOTIFICATION note) {
  if (type == fdintCOPY_FILE) return MemOpen((std::string("out:") + note->psz1).c_str(), 0x0100 | 0x0200);
  if (type == fdintCLOSE_FILE_INFO) return MemClose(note->hf) == 0;
  return 0;
}

Bytes Pattern(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  Bytes bytes(size);
  // Half text-like, half noise, so that blocks both compress and refer back across block ends.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = (i / 1000) % 2 ? static_cast<unsigned char>(random()) : "abcabd"[i % 6];
  return bytes;
}

class CabinetTest : public ::testing::Test {
 protected:
  void SetUp() override { g_files = &files; }
  void TearDown() override { g_files = nullptr; }

  // Builds the memory cabinet "set.cab" of the given files.
  bool Build(std::vector<std::pair<std::string, Bytes>> const& entries, TCOMP type = tcompTYPE_MSZIP) {
    ERF erf{};
    CCAB ccab{};
    ccab.cb = 0x7FFFFFFF;
    ccab.cbFolderThresh = 0x7FFFFFFF;
    ccab.iCab = 1;
    ccab.setID = 12345;
    std::strcpy(ccab.szCab, "set.cab");
    HFCI fci = FCICreate(&erf, nullptr, Alloc, Free, FciOpen, FciRead, FciWrite, FciClose, FciSeek, FciDelete,
                         FciTemp, &ccab, nullptr);
    if (!fci) return false;
    bool ok = true;
    for (auto const& [name, bytes] : entries) {
      files.files["src:" + name] = bytes;
      std::string source = "src:" + name;
      ok = ok && FCIAddFile(fci, source.data(), const_cast<char*>(name.c_str()), FALSE, nullptr, FciStatus,
                            FciOpenInfo, type);
    }
    ok = ok && FCIFlushFolder(fci, nullptr, FciStatus) && FCIFlushCabinet(fci, FALSE, nullptr, FciStatus);
    FCIDestroy(fci);
    return ok;
  }

  // Expands the memory cabinet `name`; the entries land in "out:<entry>".
  bool Expand(std::string const& name, ERF& erf) {
    HFDI fdi = FDICreate(Alloc, Free, FdiOpen, FdiRead, FdiWrite, FdiClose, FdiSeek, cpu80386, &erf);
    if (!fdi) return false;
    BOOL ok = FDICopy(fdi, const_cast<char*>(name.c_str()), const_cast<char*>(""), 0, Notify, nullptr, nullptr);
    FDIDestroy(fdi);
    return ok;
  }

  MemoryFiles files;
};

// Runs a program with an argument vector; answers its exit code and its standard output.
int RunTool(std::vector<std::string> args, std::string* output = nullptr) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  close(pipeFds[0]);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  if (output) *output = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void WriteFile(fs::path const& path, Bytes const& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<char const*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

Bytes ReadFile(fs::path const& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST_F(CabinetTest, RoundTripsThroughFciAndFdi) {
  struct Case {
    char const* label;
    std::vector<std::size_t> sizes;
    TCOMP type;
  };
  for (Case const& c : {Case{"1 byte", {1}, tcompTYPE_MSZIP}, Case{"block + 1", {32769}, tcompTYPE_MSZIP},
                        Case{"1 MB", {1 << 20}, tcompTYPE_MSZIP}, Case{"empty", {0}, tcompTYPE_MSZIP},
                        Case{"several", {10, 40000, 0, 70000}, tcompTYPE_MSZIP},
                        Case{"stored", {5, 33000}, tcompTYPE_NONE}}) {
    SCOPED_TRACE(c.label);
    files = MemoryFiles{};
    std::vector<std::pair<std::string, Bytes>> entries;
    for (std::size_t i = 0; i < c.sizes.size(); ++i) {
      entries.emplace_back("dir\\file" + std::to_string(i), Pattern(c.sizes[i], static_cast<unsigned>(i)));
    }
    ASSERT_TRUE(Build(entries, c.type));
    ERF erf{};
    ASSERT_TRUE(Expand("set.cab", erf)) << erf.erfOper;
    for (auto const& [name, bytes] : entries) EXPECT_EQ(files.files["out:" + name], bytes) << name;
  }
}

TEST_F(CabinetTest, RefusesWhatIsNoCabinetOrIsDamaged) {
  ASSERT_TRUE(Build({{"a", Pattern(50000, 1)}}));
  Bytes good = files.files["set.cab"];
  struct Case {
    char const* label;
    Bytes bytes;
    int error;
  };
  Bytes badSignature = good;
  badSignature[0] = 'X';
  Bytes badVersion = good;
  badVersion[25] = 2;
  Bytes truncated(good.begin(), good.end() - 10);
  Bytes flipped = good;
  flipped[flipped.size() - 100] ^= 0x55;  // caught by the block checksum
  for (Case const& c : {Case{"empty", {}, FDIERROR_NOT_A_CABINET}, Case{"signature", badSignature, FDIERROR_NOT_A_CABINET},
                        Case{"version", badVersion, FDIERROR_UNKNOWN_CABINET_VERSION},
                        Case{"truncated", truncated, FDIERROR_CORRUPT_CABINET},
                        Case{"flipped", flipped, FDIERROR_CORRUPT_CABINET}}) {
    SCOPED_TRACE(c.label);
    files.files["bad.cab"] = c.bytes;
    files.files.erase("out:a");
    ERF erf{};
    EXPECT_FALSE(Expand("bad.cab", erf));
    EXPECT_TRUE(erf.fError);
    EXPECT_EQ(erf.erfOper, c.error);
  }
}

TEST_F(CabinetTest, IsCabinetReadsTheHeader) {
  ASSERT_TRUE(Build({{"a", Pattern(10, 1)}, {"b", Pattern(10, 2)}}));
  ERF erf{};
  HFDI fdi = FDICreate(Alloc, Free, FdiOpen, FdiRead, FdiWrite, FdiClose, FdiSeek, cpu80386, &erf);
  ASSERT_NE(fdi, nullptr);
  INT_PTR hf = MemOpen("set.cab", 0);
  FDICABINETINFO info{};
  EXPECT_TRUE(FDIIsCabinet(fdi, hf, &info));
  EXPECT_EQ(info.cFolders, 1);
  EXPECT_EQ(info.cFiles, 2);
  EXPECT_EQ(info.setID, 12345);
  EXPECT_EQ(static_cast<std::size_t>(info.cbCabinet), files.files["set.cab"].size());
  MemClose(hf);
  files.files["text"] = Bytes{'h', 'e', 'l', 'l', 'o'};
  hf = MemOpen("text", 0);
  EXPECT_FALSE(FDIIsCabinet(fdi, hf, &info));
  EXPECT_EQ(erf.erfOper, FDIERROR_NOT_A_CABINET);
  MemClose(hf);
  FDIDestroy(fdi);
}

TEST_F(CabinetTest, OurCabinetsPassCabextractAndGcab) {
  tlm::testing::TempRoot root;
  fs::path dir = fs::temp_directory_path() / ("tlm-cab-" + std::to_string(getpid()));
  fs::create_directories(dir);
  struct Case {
    char const* label;
    std::vector<std::size_t> sizes;
  };
  for (Case const& c : {Case{"1 byte", {1}}, Case{"32769", {32769}}, Case{"1 MB", {1 << 20}},
                        Case{"several", {3, 100000, 7}}}) {
    SCOPED_TRACE(c.label);
    files = MemoryFiles{};
    std::vector<std::pair<std::string, Bytes>> entries;
    for (std::size_t i = 0; i < c.sizes.size(); ++i) entries.emplace_back("f" + std::to_string(i), Pattern(c.sizes[i], 7));
    ASSERT_TRUE(Build(entries));
    fs::path cab = dir / "t.cab";
    WriteFile(cab, files.files["set.cab"]);
    std::string out;
    EXPECT_EQ(RunTool({"cabextract", "-t", cab.string()}, &out), 0) << out;
    EXPECT_NE(out.find("All done, no errors"), std::string::npos) << out;
    EXPECT_EQ(RunTool({"gcab", "-l", cab.string()}, &out), 0);
    for (auto const& e : entries) EXPECT_NE(out.find(e.first), std::string::npos) << out;
    fs::path x = dir / "x";
    fs::remove_all(x);
    ASSERT_EQ(RunTool({"cabextract", "-q", "-d", x.string(), cab.string()}), 0);
    for (auto const& [name, bytes] : entries) EXPECT_EQ(ReadFile(x / name), bytes);
  }
  fs::remove_all(dir);
}

// Handler of the extraction tests: every file goes below `target`.
struct Extraction {
  std::u16string target;
  int extracted = 0;
};
UINT Handler(PVOID context, UINT notification, UINT_PTR param1, UINT_PTR) {
  auto& e = *static_cast<Extraction*>(context);
  if (notification == SPFILENOTIFY_FILEINCABINET) {
    auto* info = reinterpret_cast<PFILE_IN_CABINET_INFO_W>(param1);
    std::u16string full = e.target + u"\\" + info->NameInCabinet;
    std::copy(full.begin(), full.end(), info->FullTargetName);
    info->FullTargetName[full.size()] = 0;
    return FILEOP_DOIT;
  }
  if (notification == SPFILENOTIFY_FILEEXTRACTED) {
    auto* paths = reinterpret_cast<PFILEPATHS_W>(param1);
    if (paths->Win32Error == 0) ++e.extracted;
    return paths->Win32Error;
  }
  return 0;
}

TEST_F(CabinetTest, SetupIterateCabinetReadsGcabCabinets) {
  tlm::testing::TempRoot root;
  fs::path c = tlm::platform::MapPath(u"C:\\");
  fs::create_directories(c / "src");
  fs::create_directories(c / "out");
  Bytes big = Pattern(200000, 3), small = Pattern(12, 4);
  WriteFile(c / "src" / "big.bin", big);
  WriteFile(c / "src" / "small.txt", small);
  int made = RunTool({"gcab", "-c", "-z", "-n", (c / "g.cab").string(), (c / "src" / "big.bin").string(),
                      (c / "src" / "small.txt").string()});
  ASSERT_EQ(made, 0);
  Extraction e{u"C:\\out"};
  ASSERT_TRUE(SetupIterateCabinetW(u"C:\\g.cab", 0, Handler, &e)) << GetLastError();
  EXPECT_EQ(e.extracted, 2);
  EXPECT_EQ(ReadFile(c / "out" / "big.bin"), big);
  EXPECT_EQ(ReadFile(c / "out" / "small.txt"), small);
}

TEST_F(CabinetTest, SetupIterateCabinetRefusesEscapingNames) {
  tlm::testing::TempRoot root;
  fs::path c = tlm::platform::MapPath(u"C:\\");
  fs::create_directories(c / "target");
  for (char const* name : {"..\\evil.txt", "ok\\..\\..\\evil.txt", "\\evil.txt", "C:\\evil.txt", "../evil.txt"}) {
    SCOPED_TRACE(name);
    files = MemoryFiles{};
    ASSERT_TRUE(Build({{"good.txt", Pattern(5, 1)}, {name, Pattern(5, 2)}}));
    WriteFile(c / "crafted.cab", files.files["set.cab"]);
    Extraction e{u"C:\\target"};
    SetLastError(0);
    EXPECT_FALSE(SetupIterateCabinetW(u"C:\\crafted.cab", 0, Handler, &e));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
    EXPECT_EQ(e.extracted, 0);
    EXPECT_FALSE(fs::exists(c / "evil.txt"));
    EXPECT_FALSE(fs::exists(root.Path() / "evil.txt"));
    EXPECT_TRUE(fs::is_empty(c / "target"));
  }
}

// Links already in the target folder never carry a file outside it: a folder link on the way is
// refused, a link planted at the temporary file's name is left alone, and a link at the target's
// own name is replaced by the file.
TEST_F(CabinetTest, SetupIterateCabinetWritesNothingThroughLinks) {
  tlm::testing::TempRoot root;
  fs::path c = tlm::platform::MapPath(u"C:\\");
  fs::create_directories(c / "target");
  fs::create_directories(c / "outside");
  fs::create_directory_symlink(c / "outside", c / "target" / "linked");
  fs::create_symlink(c / "outside" / "stolen.bin", c / "target" / "good.txt.tlmpart");
  fs::create_symlink(c / "outside" / "replaced.txt", c / "target" / "over.txt");
  Bytes const good = Pattern(3000, 5), over = Pattern(40, 6);
  ASSERT_TRUE(Build({{"good.txt", good}, {"over.txt", over}, {"linked\\inside.txt", Pattern(9, 7)}}));
  WriteFile(c / "links.cab", files.files["set.cab"]);

  Extraction e{u"C:\\target"};
  EXPECT_FALSE(SetupIterateCabinetW(u"C:\\links.cab", 0, Handler, &e));
  EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(e.extracted, 2);
  EXPECT_TRUE(fs::is_empty(c / "outside"));
  EXPECT_TRUE(fs::is_symlink(c / "target" / "good.txt.tlmpart"));
  EXPECT_FALSE(fs::is_symlink(c / "target" / "good.txt"));
  EXPECT_EQ(ReadFile(c / "target" / "good.txt"), good);
  EXPECT_FALSE(fs::is_symlink(c / "target" / "over.txt"));
  EXPECT_EQ(ReadFile(c / "target" / "over.txt"), over);
  std::vector<std::string> left;
  for (auto const& entry : fs::directory_iterator(c / "target")) left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"good.txt", "good.txt.tlmpart", "linked", "over.txt"}));
}

// Stored folders are found without case below the target and must exist; names with dots at the
// end name the same file as on Windows.
TEST_F(CabinetTest, SetupIterateCabinetExtractsIntoExistingFoldersWithoutCase) {
  tlm::testing::TempRoot root;
  fs::path c = tlm::platform::MapPath(u"C:\\");
  fs::create_directories(c / "target" / "Sub" / "Deep");
  Bytes const deep = Pattern(77, 8);
  ASSERT_TRUE(Build({{"sub\\DEEP\\file.bin", deep}}));
  WriteFile(c / "deep.cab", files.files["set.cab"]);
  Extraction e{u"C:\\target"};
  EXPECT_TRUE(SetupIterateCabinetW(u"C:\\deep.cab", 0, Handler, &e)) << GetLastError();
  EXPECT_EQ(ReadFile(c / "target" / "Sub" / "Deep" / "file.bin"), deep);

  files = MemoryFiles{};
  ASSERT_TRUE(Build({{"missing\\file.bin", deep}}));
  WriteFile(c / "missing.cab", files.files["set.cab"]);
  Extraction missing{u"C:\\target"};
  EXPECT_FALSE(SetupIterateCabinetW(u"C:\\missing.cab", 0, Handler, &missing));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_FALSE(fs::exists(c / "target" / "missing"));
}

TEST_F(CabinetTest, SetupIterateCabinetReportsAMissingCabinet) {
  tlm::testing::TempRoot root;
  Extraction e{u"C:\\target"};
  EXPECT_FALSE(SetupIterateCabinetW(u"C:\\missing.cab", 0, Handler, &e));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

}  // namespace
