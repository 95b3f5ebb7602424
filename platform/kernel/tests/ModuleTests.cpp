// Modules: loading by Windows names, exports, module handles and file names, unloading.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "KernelTestSupport.h"
#include "TempRoot.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/errors.h"

using tlm::platform::UnmapPath;
using tlm::testing::BinFolder;
using tlm::testing::HelperProcess;
using tlm::testing::Quoted;
using tlm::testing::TempRoot;

extern "C" __attribute__((visibility("default"))) int TlmKernelTestsProgramExport() { return 7; }

namespace {

const std::filesystem::path kLibrary = BinFolder() / "libtlmkerneltestmod.so";

std::u16string FileNameOf(HMODULE module) {
  WCHAR name[4096];
  DWORD n = GetModuleFileNameW(module, name, 4096);
  return std::u16string(name, n);
}

using IntFunction = int (*)();

int Call(HMODULE module, const char* name) {
  FARPROC proc = GetProcAddress(module, name);
  return proc ? reinterpret_cast<IntFunction>(reinterpret_cast<void (*)()>(proc))() : -1;
}

}  // namespace

TEST(Module, WindowsNamesOfOneLibraryAnswerTheSameHandle) {
  TempRoot root;
  HMODULE module = LoadLibraryW(u"tlmkerneltestmod.dll");
  ASSERT_NE(module, nullptr) << GetLastError();
  const std::u16string folder = UnmapPath(BinFolder());
  struct Case {
    std::u16string name;
  } sameLibrary[] = {
      {u"TLMKERNELTESTMOD"}, {u"TlmKernelTestMod.DLL"}, {u"libtlmkerneltestmod.so"}, {folder + u"\\tlmkerneltestmod.dll"},
  };
  for (const auto& c : sameLibrary) {
    EXPECT_EQ(GetModuleHandleW(c.name.c_str()), module) << tlm::platform::Utf16ToUtf8(c.name);
    HMODULE again = LoadLibraryW(c.name.c_str());
    EXPECT_EQ(again, module) << tlm::platform::Utf16ToUtf8(c.name);
    FreeLibrary(again);
  }
  FARPROC answer = GetProcAddress(module, "TlmKernelTestAnswer");
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(reinterpret_cast<IntFunction>(reinterpret_cast<void (*)()>(answer))(), 42);
  HMODULE fromAddress = nullptr;
  ASSERT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                 reinterpret_cast<LPCWSTR>(answer), &fromAddress));
  EXPECT_EQ(fromAddress, module);
  EXPECT_EQ(FileNameOf(module), UnmapPath(kLibrary));
  ASSERT_TRUE(FreeLibrary(module));
  SetLastError(0);
  EXPECT_EQ(GetModuleHandleW(u"tlmkerneltestmod.dll"), nullptr);  // unloaded with its last reference
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

// A module keeps the Windows name it was loaded by: a process that moves to another system root
// later (its drive C: now another folder) still finds the module's own folder by that name.
TEST(Module, AModuleKeepsTheNameItWasLoadedByWhenTheSystemRootChanges) {
  TempRoot first;
  const std::filesystem::path folder = first.Path() / "c" / "Drivers";
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(kLibrary, folder / kLibrary.filename());
  HMODULE module = LoadLibraryW(u"C:\\Drivers\\tlmkerneltestmod.dll");
  ASSERT_NE(module, nullptr) << GetLastError();
  const std::u16string name = FileNameOf(module);
  EXPECT_EQ(name, u"C:\\Drivers\\libtlmkerneltestmod.so") << tlm::platform::Utf16ToUtf8(name);
  {
    TempRoot second;
    EXPECT_EQ(FileNameOf(module), name);
  }
  tlm::platform::SystemRoot::Use(first.Path());
  EXPECT_TRUE(FreeLibrary(module));
}

TEST(Module, SystemLibraryNamesAnswerTheLayerItself) {
  tlm::testing::TempRoot root;
  HMODULE kernel = LoadLibraryW(u"kernel32.dll");
  ASSERT_NE(kernel, nullptr);
  EXPECT_NE(GetProcAddress(kernel, "GetTickCount"), nullptr);
  for (const char16_t* name : {u"KERNEL32", u"UxTheme.dll", u"winspool.drv", u"C:\\Windows\\System32\\ieframe.dll"}) {
    HMODULE same = LoadLibraryW(name);
    EXPECT_EQ(same, kernel) << tlm::platform::Utf16ToUtf8(name);
    FreeLibrary(same);
    EXPECT_EQ(GetModuleHandleW(name), kernel) << tlm::platform::Utf16ToUtf8(name);
  }
  // Only in the system folder: elsewhere the name is an ordinary library name.
  EXPECT_EQ(LoadLibraryW(u"C:\\Users\\kernel32.dll"), nullptr);
  FreeLibrary(kernel);
}

TEST(Module, GetProcAddressFindsOnlyTheModulesOwnExportsByName) {
  TempRoot root;
  HMODULE module = LoadLibraryExW(u"tlmkerneltestmod", nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
  ASSERT_NE(module, nullptr);
  struct Case {
    const char* name;
  } missing[] = {
      {"NoSuchExport"},
      {"TlsAlloc"},  // defined by a library the module depends on, not by the module
      {reinterpret_cast<const char*>(static_cast<ULONG_PTR>(1))},  // by ordinal
  };
  for (const auto& c : missing) {
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(module, c.name), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  }
  FreeLibrary(module);
}

TEST(Module, TheProgramIsAModuleToo) {
  TempRoot root;
  HMODULE program = GetModuleHandleW(nullptr);
  ASSERT_NE(program, nullptr);
  HMODULE fromAddress = nullptr;
  ASSERT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                                 reinterpret_cast<LPCWSTR>(&TlmKernelTestsProgramExport), &fromAddress));
  EXPECT_EQ(fromAddress, program);
  EXPECT_EQ(GetModuleHandleW(u"platform_kernel_tests.exe"), program);
  EXPECT_EQ(Call(program, "TlmKernelTestsProgramExport"), 7);
  EXPECT_EQ(Call(nullptr, "TlmKernelTestsProgramExport"), 7);
  EXPECT_EQ(FileNameOf(nullptr), UnmapPath(std::filesystem::read_symlink("/proc/self/exe")));
  EXPECT_EQ(FileNameOf(program), FileNameOf(nullptr));
  EXPECT_TRUE(FreeLibrary(program));  // the program stays, whatever the count
}

TEST(Module, GetModuleFileNameWTruncatesLikeWindows) {
  TempRoot root;
  std::u16string full = FileNameOf(nullptr);
  ASSERT_GT(full.size(), 5u);
  WCHAR buffer[64];
  std::fill(std::begin(buffer), std::end(buffer), u'#');
  SetLastError(0);
  EXPECT_EQ(GetModuleFileNameW(nullptr, buffer, 5), 5u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(std::u16string(buffer), full.substr(0, 4));
  EXPECT_EQ(buffer[5], u'#');
  std::vector<WCHAR> exact(full.size() + 1);
  EXPECT_EQ(GetModuleFileNameW(nullptr, exact.data(), static_cast<DWORD>(exact.size())), full.size());
  EXPECT_EQ(GetModuleFileNameW(nullptr, buffer, 0), 0u);
  EXPECT_EQ(GetModuleFileNameW(reinterpret_cast<HMODULE>(buffer), buffer, 64), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

// A program named anew answers by its folder and the new name; the program itself, its handle and
// its own name back after an empty name stay as they were; what is no plain file name is refused.
TEST(Module, TheProgramTakesTheFileNameItIsGiven) {
  TempRoot root;
  std::u16string const own = FileNameOf(nullptr);
  std::u16string const folder = own.substr(0, own.rfind(u'\\') + 1);
  HMODULE const program = GetModuleHandleW(nullptr);
  ASSERT_TRUE(tlm::platform::SetProgramFileName(u"WinWord.exe"));
  EXPECT_EQ(FileNameOf(nullptr), folder + u"WinWord.exe");
  EXPECT_EQ(FileNameOf(program), folder + u"WinWord.exe");
  EXPECT_EQ(GetModuleHandleW(nullptr), program);
  for (const char16_t* bad : {u"a/b", u"a\\b", u"..", u".", u"tab\there"}) {
    SetLastError(0);
    EXPECT_FALSE(tlm::platform::SetProgramFileName(bad));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
  }
  EXPECT_FALSE(tlm::platform::SetProgramFileName(std::u16string(256, u'x').c_str()));
  EXPECT_EQ(FileNameOf(nullptr), folder + u"WinWord.exe") << "a refused name changes nothing";
  ASSERT_TRUE(tlm::platform::SetProgramFileName(std::u16string(255, u'x').c_str()));
  EXPECT_EQ(FileNameOf(nullptr), folder + std::u16string(255, u'x'));
  ASSERT_TRUE(tlm::platform::SetProgramFileName(u""));
  EXPECT_EQ(FileNameOf(nullptr), own);

  // Named on one thread while another asks: each answer is one name or the other, whole.
  std::thread renaming([] {
    for (int i = 0; i < 200; ++i) tlm::platform::SetProgramFileName(i % 2 ? u"a.exe" : u"bb.exe");
  });
  for (int i = 0; i < 200; ++i) {
    std::u16string const name = FileNameOf(nullptr);
    EXPECT_TRUE(name == folder + u"a.exe" || name == folder + u"bb.exe" || name == own) << i;
  }
  renaming.join();
  tlm::platform::SetProgramFileName(nullptr);
  EXPECT_EQ(FileNameOf(nullptr), own);
}

TEST(Module, BadNamesAndFilesFail) {
  TempRoot root;
  std::filesystem::path notElf = root.Path() / "c" / "notalibrary.dll";
  std::ofstream(notElf) << "text, not code";
  struct Case {
    std::u16string name;
    DWORD flags;
    DWORD error;
  } cases[] = {
      {u"nosuchlibrary.dll", 0, ERROR_MOD_NOT_FOUND},
      {u"subfolder\\tlmkerneltestmod.dll", 0, ERROR_MOD_NOT_FOUND},  // relative to the current folder
      {u"C:\\nosuch\\x.dll", 0, ERROR_MOD_NOT_FOUND},
      {u"C:\\NotALibrary.DLL", 0, ERROR_BAD_EXE_FORMAT},
      {u"", 0, ERROR_INVALID_PARAMETER},
      {u"tlmkerneltestmod.dll", 0x80000000u, ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    SetLastError(0);
    EXPECT_EQ(LoadLibraryExW(c.name.c_str(), nullptr, c.flags), nullptr) << tlm::platform::Utf16ToUtf8(c.name);
    EXPECT_EQ(GetLastError(), c.error) << tlm::platform::Utf16ToUtf8(c.name);
  }
  int dummy = 0;
  HMODULE bogus = reinterpret_cast<HMODULE>(&dummy);
  EXPECT_FALSE(FreeLibrary(bogus));
  EXPECT_EQ(GetProcAddress(bogus, "x"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  HMODULE out = bogus;
  EXPECT_FALSE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                  nullptr, &out));
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(Module, ReferencesOfGetModuleHandleExWKeepTheLibraryLoaded) {
  TempRoot root;
  HMODULE module = LoadLibraryW(u"tlmkerneltestmod.dll");
  HMODULE counted = nullptr;
  ASSERT_TRUE(GetModuleHandleExW(0, u"tlmkerneltestmod.dll", &counted));
  EXPECT_EQ(counted, module);
  FreeLibrary(module);
  EXPECT_EQ(GetModuleHandleW(u"tlmkerneltestmod.dll"), module);  // still held by the counted handle
  FreeLibrary(counted);
  EXPECT_EQ(GetModuleHandleW(u"tlmkerneltestmod.dll"), nullptr);
}

TEST(Module, LibraryThatUnregistersItsThreadCallbackIsNeverCalledAfterUnload) {
  TempRoot root;
  DWORD slot = TlsAlloc();
  auto touchLayer = [&slot] { TlsSetValue(slot, &slot); };
  HMODULE module = LoadLibraryW(u"tlmkerneltestmod.dll");
  ASSERT_NE(module, nullptr);
  std::thread(touchLayer).join();
  EXPECT_EQ(Call(module, "TlmKernelTestDetachCalls"), 1);
  ASSERT_TRUE(FreeLibrary(module));
  ASSERT_EQ(GetModuleHandleW(u"tlmkerneltestmod.dll"), nullptr);
  // The library's code is gone; a call into it would crash here.
  std::thread(touchLayer).join();
  HANDLE thread = CreateThread(
      nullptr, 0, [](LPVOID p) -> DWORD { return TlsSetValue(*static_cast<DWORD*>(p), p); }, &slot, 0, nullptr);
  EXPECT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
  CloseHandle(thread);
  TlsFree(slot);
}

// The A forms read their names in the ANSI code page and otherwise behave as the W forms.
TEST(Module, AnsiFormsLoadAndCountReferencesLikeTheWideForms) {
  TempRoot root;
  const std::string path = tlm::platform::Utf16ToUtf8(UnmapPath(BinFolder())) + "\\TlmKernelTestMod.dll";
  HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  ASSERT_NE(module, nullptr) << GetLastError();
  EXPECT_EQ(module, GetModuleHandleW(u"tlmkerneltestmod.dll"));
  HMODULE counted = nullptr;
  ASSERT_TRUE(GetModuleHandleExA(0, path.c_str(), &counted));
  EXPECT_EQ(counted, module);
  HMODULE fromAddress = nullptr;
  ASSERT_TRUE(GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                 reinterpret_cast<LPCSTR>(GetProcAddress(module, "TlmKernelTestAnswer")), &fromAddress));
  EXPECT_EQ(fromAddress, module);
  FreeLibrary(module);
  EXPECT_EQ(GetModuleHandleW(u"tlmkerneltestmod.dll"), module);  // still held by the counted handle
  FreeLibrary(counted);
  EXPECT_EQ(GetModuleHandleW(u"tlmkerneltestmod.dll"), nullptr);

  HMODULE out = nullptr;
  EXPECT_FALSE(GetModuleHandleExA(0, "tlmkerneltestmod.dll", &out));  // no longer loaded
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  EXPECT_EQ(LoadLibraryExA(nullptr, nullptr, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

namespace {

// Whether the library's file is mapped into this process.
bool Mapped(const std::filesystem::path& library) {
  std::ifstream maps("/proc/self/maps");
  std::string canonical = std::filesystem::canonical(library).string();
  for (std::string line; std::getline(maps, line);)
    if (line.size() >= canonical.size() && line.compare(line.size() - canonical.size(), canonical.size(), canonical) == 0)
      return true;
  return false;
}

}  // namespace

// A thread running the library's own code frees the library's last reference as it ends: the
// library is gone afterwards and the thread never returns into it. On a thread of CreateThread
// the handle then answers the exit code; on any other thread the library goes with the thread.
TEST(Module, FreeLibraryAndExitThreadUnloadsOnlyOnceTheThreadHasLeftTheLibrary) {
  TempRoot root;
  for (bool layerThread : {true, false}) {
    SCOPED_TRACE(layerThread ? "a thread of CreateThread" : "another thread");
    HMODULE module = LoadLibraryW(u"tlmkerneltestmod.dll");
    ASSERT_NE(module, nullptr) << GetLastError();
    ASSERT_TRUE(Mapped(kLibrary));
    auto procedure =
        reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<void (*)()>(GetProcAddress(module, "TlmKernelTestFreeAndExit")));
    ASSERT_NE(procedure, nullptr);
    if (layerThread) {
      HANDLE thread = CreateThread(nullptr, 0, procedure, module, 0, nullptr);
      ASSERT_NE(thread, nullptr);
      ASSERT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
      DWORD code = 0;
      EXPECT_TRUE(GetExitCodeThread(thread, &code));
      EXPECT_EQ(code, 7u);
      CloseHandle(thread);
    } else {
      std::thread other([&] { procedure(module); });
      other.join();
    }
    EXPECT_FALSE(Mapped(kLibrary));
  }
}

// Windows ends a process's other threads before its libraries see the process detach. Here they run
// on while the exiting thread runs the libraries' static destructors: a library another thread
// unloads then must stay mapped under the destructor, and the process ends cleanly.
TEST(Module, ALibraryFreedWhileTheProcessExitsStaysMappedUnderItsDestructors) {
  HelperProcess race(u"exit-race " + Quoted(kLibrary));
  ASSERT_TRUE(race.Started());
  EXPECT_EQ(race.ExitCode(), 0u);
}
