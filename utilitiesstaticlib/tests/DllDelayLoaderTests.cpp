// The delay loader: where a library comes from (an already loaded one, the module's own folder,
// the printer-driver folder's "3"), what is recorded and unloaded, and that neither the library
// path of the environment nor the current folder is ever searched.
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "ExceptionClasses.h"
#include "TempRoot.h"
#include "tlmwin/errors.h"
#include "tlmwin/kernel.h"
#include "tlmwin/paths.h"
#include "tlmwin/spooler.h"
#include "tlmwin/unicode.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using tlm::platform::MapPath;
using tlm::platform::UnmapPath;

// The loader is asked for the Windows name, while the file copied and compared on disk is the
// shared object below, so the two constants must go on meaning the same library.
constexpr char kDelayed[] = "tlmdelayed.dll";
constexpr char kDelayedFile[] = "libtlmdelayed.so";
constexpr char kHostFile[] = "libtlmdelayhost.so";

// The modules under test are copied from the folder of the running test program, so the build has
// to put them beside it.
fs::path BinFolder() { return fs::read_symlink("/proc/self/exe").parent_path(); }

// The path is made canonical so that it compares equal to the folders below, which are canonical
// too. The error code overload yields an empty path instead of throwing when the file cannot be
// resolved.
fs::path FileOf(HMODULE module) {
  WCHAR name[4096];
  DWORD length = GetModuleFileNameW(module, name, 4096);
  std::error_code ec;
  return fs::canonical(MapPath(std::u16string_view(name, length)), ec);
}

// Whether the file is loaded in this process (looked up by its full path, without a reference).
bool IsLoaded(fs::path const& file) {
  return GetModuleHandleW(UnmapPath(file).c_str()) != nullptr;
}

fs::path DriverVersionFolder() {
  WCHAR folder[MAX_PATH];
  DWORD needed = 0;
  // The buffer size is passed in bytes, not in characters, hence sizeof on the wide array.
  if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder), sizeof folder, &needed))
    return {};
  fs::path version = MapPath(folder) / "3";
  // The folder has to exist before canonical is called, because that form throws for a missing
  // path.
  fs::create_directories(version);
  return fs::canonical(version);
}

fs::path NewFolder(fs::path const& parent, char const* name) {
  fs::path folder = parent / name;
  fs::create_directories(folder);
  return fs::canonical(folder);
}

// Returns the path of the copy, which is canonical when the folder is, so tests can compare it
// directly with FileOf.
fs::path PlaceDelayed(fs::path const& folder) {
  fs::copy_file(BinFolder() / kDelayedFile, folder / kDelayedFile, fs::copy_options::overwrite_existing);
  return folder / kDelayedFile;
}

template <class Function>
Function Export(HMODULE module, char const* name) {
  // The detour through a plain function pointer type keeps the compiler from warning about a cast
  // between unlike function types. A missing export stays null, which Ready then reports.
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// A copy of the host module in a folder of the test, loaded from there, with its loader's calls.
class Host {
 public:
  // The loader derives its own folder from the file of the module it is linked into, so the place
  // of this copy decides where that loader searches first. A failed load or export does not throw
  // here; tests must check Ready before calling anything else.
  explicit Host(fs::path const& folder) {
    fs::copy_file(BinFolder() / kHostFile, folder / kHostFile, fs::copy_options::overwrite_existing);
    module_ = LoadLibraryW(UnmapPath(folder / kHostFile).c_str());
    if (!module_) return;
    load_ = Export<HMODULE (*)(char const*)>(module_, "TlmDelayHostLoad");
    notify_ = Export<HMODULE (*)(unsigned, char const*)>(module_, "TlmDelayHostNotify");
    names_ = Export<void (*)(std::string*)>(module_, "TlmDelayHostLoadedNames");
    baseLoaded_ = Export<bool (*)()>(module_, "TlmDelayHostBaseLoaded");
  }
  ~Host() { Unload(); }
  Host(Host const&) = delete;
  Host& operator=(Host const&) = delete;

  bool Ready() const { return module_ && load_ && notify_ && names_ && baseLoaded_; }
  HMODULE Load(char const* name) const { return load_(name); }
  HMODULE Notify(unsigned notification, char const* name) const { return notify_(notification, name); }
  // One recorded library reads as "tlmdelayed.dll" and a line feed, so comparing the whole string
  // also catches a duplicate entry.
  std::string LoadedNames() const {
    std::string names;
    names_(&names);
    return names;
  }
  bool BaseLoaded() const { return baseLoaded_(); }
  /// Unloads the module, which unloads what its loader recorded.
  void Unload() {
    // Dropping the last reference destroys the module's global loader, whose destructor frees the
    // recorded libraries. Clearing the handle makes a second call, such as the destructor's, do
    // nothing; the function pointers dangle from here on.
    if (module_) FreeLibrary(module_);
    module_ = nullptr;
  }

 private:
  HMODULE module_ = nullptr;
  HMODULE (*load_)(char const*) = nullptr;
  HMODULE (*notify_)(unsigned, char const*) = nullptr;
  void (*names_)(std::string*) = nullptr;
  bool (*baseLoaded_)() = nullptr;
};

class DllDelayLoaderTest : public ::testing::Test {
 protected:
  // work_ is built from root_, so root_ must stay declared before it: members are initialised in
  // declaration order.
  DllDelayLoaderTest() : work_(NewFolder(root_.Path(), "work")), driver_(DriverVersionFolder()) {}

  tlm::testing::TempRoot root_;
  fs::path work_;
  fs::path driver_;
};

TEST_F(DllDelayLoaderTest, OwnFolderFirstThenThePrinterDriverFolder) {
  enum Where { kOwn, kDriver };
  struct Case {
    char const* scene;
    bool inOwn, inDriver;
    Where expected;
  } cases[] = {
      {"in both folders", true, true, kOwn},
      {"only in the driver folder", false, true, kDriver},
      {"only in the own folder", true, false, kOwn},
  };
  int index = 0;
  for (Case const& c : cases) {
    SCOPED_TRACE(c.scene);
    // Each case gets a fresh folder (own0, own1, own2), so no copy from an earlier case can be
    // found there.
    fs::path own = NewFolder(work_, ("own" + std::to_string(index++)).c_str());
    // The driver folder is shared by the cases, so the copy left by the previous one is removed
    // before this one is set up.
    fs::remove(driver_ / kDelayedFile);
    fs::path ownCopy = own / kDelayedFile, driverCopy = driver_ / kDelayedFile;
    if (c.inOwn) PlaceDelayed(own);
    if (c.inDriver) PlaceDelayed(driver_);
    Host host(own);
    ASSERT_TRUE(host.Ready()) << GetLastError();
    HMODULE module = host.Load(kDelayed);
    ASSERT_NE(module, nullptr);
    fs::path expected = c.expected == kOwn ? ownCopy : driverCopy;
    EXPECT_EQ(FileOf(module), expected);
    EXPECT_EQ(host.LoadedNames(), "tlmdelayed.dll\n");
    host.Unload();
    EXPECT_FALSE(IsLoaded(expected)) << "the loader's unload gives the library back";
  }
}

TEST_F(DllDelayLoaderTest, LibraryFoundNowhereThrowsButTheBaseLibraryDoesNot) {
  fs::path own = NewFolder(work_, "own");
  Host host(own);
  ASSERT_TRUE(host.Ready());
  try {
    host.Load(kDelayed);
    ADD_FAILURE() << "no exception";
  } catch (ExceptionDelayLoadDllLoadFailure const& e) {
    EXPECT_EQ(std::u16string(e.GetExceptionLocationFunctionName()), u"ThrowDelayLoadDllLoadFailureException");
    EXPECT_EQ(std::u16string(e.GetExceptionMesage()), u"");
  }
  // The process has the base library loaded from the build's folder, which is neither of the two:
  // it is not taken, and its absence is no error.
  for (char const* base : {"tlmbase.dll", "TLMBase.DLL"}) {
    // Cleared first, so that the code read afterwards must come from this Load and not from an
    // earlier call.
    SetLastError(0);
    EXPECT_EQ(host.Load(base), nullptr) << base;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  }
  // Only Record sets this flag, and a library that was not found never reaches it.
  EXPECT_FALSE(host.BaseLoaded());
  // A name with a folder or drive part would lead out of the two folders, to a copy that exists.
  fs::path elsewhere = NewFolder(work_, "elsewhere");
  PlaceDelayed(elsewhere);
  // This copy is what "..\tlmdelayed.dll" would reach from the driver folder's "3"; the one in
  // "elsewhere" is what the longer relative names would reach from the own folder.
  PlaceDelayed(driver_ / "..");
  std::string const elsewhereWindows = tlm::platform::Utf16ToUtf8(UnmapPath(elsewhere));
  for (std::string const& name : {std::string("..\\elsewhere\\tlmdelayed.dll"), std::string("../elsewhere/tlmdelayed.dll"),
                                  std::string("..\\tlmdelayed.dll"), elsewhereWindows + "\\tlmdelayed.dll", std::string()})
    EXPECT_THROW(host.Load(name.c_str()), ExceptionDelayLoadDllLoadFailure) << name;
  // The exception leaves the hook before Record runs, so no refused name is listed.
  EXPECT_EQ(host.LoadedNames(), "");
}

TEST_F(DllDelayLoaderTest, LoadedLibraryIsTakenOnlyFromTheTwoFolders) {
  fs::path own = NewFolder(work_, "own");
  fs::path elsewhere = NewFolder(work_, "elsewhere");
  HMODULE foreign = LoadLibraryW(UnmapPath(PlaceDelayed(elsewhere)).c_str());
  ASSERT_NE(foreign, nullptr);
  {
    Host host(own);
    ASSERT_TRUE(host.Ready());
    EXPECT_THROW(host.Load(kDelayed), ExceptionDelayLoadDllLoadFailure) << "a same-named library elsewhere";
    // The earlier failure is not remembered: the same loader searches again and now finds this
    // copy.
    PlaceDelayed(own);
    HMODULE module = host.Load(kDelayed);
    ASSERT_NE(module, nullptr);
    EXPECT_NE(module, foreign);
    EXPECT_EQ(FileOf(module), own / kDelayedFile);
  }
  EXPECT_FALSE(IsLoaded(own / kDelayedFile));
  // The loader may give back only references it took itself; the one this test holds must survive
  // the host's unload.
  EXPECT_TRUE(IsLoaded(elsewhere / kDelayedFile));
  FreeLibrary(foreign);
}

TEST_F(DllDelayLoaderTest, LibraryLoadedFromTheDriverFolderIsUsedAndUnloadedOnce) {
  fs::path own = NewFolder(work_, "own");
  PlaceDelayed(own);
  fs::path driverCopy = PlaceDelayed(driver_);
  HMODULE mine = LoadLibraryW(UnmapPath(driverCopy).c_str());
  ASSERT_NE(mine, nullptr);
  Host host(own);
  ASSERT_TRUE(host.Ready());
  // The loader looks for a loaded module in both folders before it loads from either, so the
  // loaded driver copy wins although the own folder comes first in the search.
  EXPECT_EQ(host.Load(kDelayed), mine) << "already loaded beats a copy in the own folder";
  // References to the driver copy: 1 from the test, 2 after the first Load, 3 during the second
  // and 2 again once Record gives the extra one back. Unload leaves 1, and the test's FreeLibrary
  // leaves none.
  EXPECT_EQ(host.Load(kDelayed), mine);  // a second load records it once
  EXPECT_EQ(host.LoadedNames(), "tlmdelayed.dll\n");
  EXPECT_FALSE(IsLoaded(own / kDelayedFile));
  host.Unload();
  ASSERT_TRUE(IsLoaded(driverCopy)) << "the loader gave back more references than it took";
  FreeLibrary(mine);
  EXPECT_FALSE(IsLoaded(driverCopy)) << "the loader kept a reference";
}

TEST_F(DllDelayLoaderTest, OnlyThePreLoadNotificationLoads) {
  fs::path own = NewFolder(work_, "own");
  PlaceDelayed(own);
  Host host(own);
  ASSERT_TRUE(host.Ready());
  // The hook answers null for these before it searches, although a copy lies ready in the own
  // folder; the call with 1 at the end shows that it could have been found.
  for (unsigned notification : {0u, 2u, 3u, 4u, 5u}) EXPECT_EQ(host.Notify(notification, kDelayed), nullptr);
  EXPECT_EQ(host.LoadedNames(), "");
  EXPECT_NE(host.Notify(1, kDelayed), nullptr);
}

TEST_F(DllDelayLoaderTest, ThreadsLoadingAtOnceShareOneRecordedLibrary) {
  fs::path own = NewFolder(work_, "own");
  fs::path ownCopy = PlaceDelayed(own);
  Host host(own);
  ASSERT_TRUE(host.Ready());
  constexpr int kThreads = 8;
  std::vector<HMODULE> modules(kThreads);
  {
    std::vector<std::jthread> threads;
    // Each thread writes only its own element, so no lock is needed. The jthreads join when the
    // block closes, before the results are read.
    for (int i = 0; i < kThreads; ++i) threads.emplace_back([&, i] { modules[i] = host.Load(kDelayed); });
  }
  for (HMODULE module : modules) EXPECT_EQ(module, modules[0]);
  EXPECT_EQ(host.LoadedNames(), "tlmdelayed.dll\n");
  host.Unload();
  // Eight loads take eight references: one is recorded and seven are given back, so the single
  // unload must bring the count to zero.
  EXPECT_FALSE(IsLoaded(ownCopy)) << "a thread that lost the race kept its reference";
}

// Started by DefaultSearchIsNeverUsed with a library path and a current folder that both hold the
// library: the loader finds it in neither, and then in the driver folder.
TEST(DllDelayLoaderChild, DefaultSearchIsNeverUsed) {
  // The variable is set only by the parent test, so an ordinary run of the whole program skips
  // this one.
  char const* own = std::getenv("TLM_DELAY_OWN");
  if (!own) GTEST_SKIP() << "runs only as the child of DefaultSearchIsNeverUsed";
  Host host(own);
  ASSERT_TRUE(host.Ready());
  // At this point the library lies only in the library path and the current folder, so finding it
  // would mean that a default search took place.
  EXPECT_THROW(host.Load(kDelayed), ExceptionDelayLoadDllLoadFailure);
  fs::path driverCopy = PlaceDelayed(DriverVersionFolder());
  HMODULE module = host.Load(kDelayed);
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(FileOf(module), driverCopy);
  // The environment would have misled a default search.
  void* fromLibraryPath = dlopen(kDelayedFile, RTLD_LAZY);
  ASSERT_NE(fromLibraryPath, nullptr);
  EXPECT_NE(static_cast<void*>(module), fromLibraryPath);
  dlclose(fromLibraryPath);
}

// Runs the check in a child process, because the dynamic linker reads LD_LIBRARY_PATH at program
// start and a change made in this process would come too late.
TEST_F(DllDelayLoaderTest, DefaultSearchIsNeverUsed) {
  fs::path own = NewFolder(work_, "own");
  fs::path libraryPath = NewFolder(work_, "librarypath");
  fs::path current = NewFolder(work_, "current");
  PlaceDelayed(libraryPath);
  PlaceDelayed(current);

  // The variable name must match the one the child reads: without it the child skips, and a
  // skipped test also exits with 0.
  std::vector<std::string> env = {"TLM_DELAY_OWN=" + own.string(), "LD_LIBRARY_PATH=" + libraryPath.string()};
  // The rest of the environment is passed on, but an inherited library path is dropped so that the
  // test's own is the only one.
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("LD_LIBRARY_PATH=", 0) != 0) env.push_back(*e);
  std::vector<char*> envp;
  // The pointers refer into the strings of env, so they are taken only after the last push_back,
  // which could move the strings, and env must outlive the spawn.
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string self = fs::read_symlink("/proc/self/exe").string();
  std::string filter = "--gtest_filter=DllDelayLoaderChild.DefaultSearchIsNeverUsed";
  char* argv[] = {self.data(), filter.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Changes the folder in the child only, which leaves this process and its other tests alone. The
  // program path is absolute and still resolves after the change.
  posix_spawn_file_actions_addchdir_np(&actions, current.c_str());
  pid_t pid = 0;
  int status = -1;
  ASSERT_EQ(posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // A child killed by a signal has no exit code, so this is checked before the code is read.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
