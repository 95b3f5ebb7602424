// Modules over dlopen: LoadLibraryW/ExW/ExA, GetProcAddress, FreeLibrary, GetModuleHandleW/ExW/ExA,
// GetModuleFileNameW. An HMODULE is the dlopen handle (the library's link map), so every way of
// reaching one library answers the same value.
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <system_error>

#include "kernel/NameSearch.h"
#include "kernel/UnloadGate.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/errors.h"
#include "tlmwin/kernel.h"
#include "tlmwin/paths.h"
#include "tlmwin/text.h"
#include "tlmwin/unicode.h"

namespace tlm::platform {
namespace {

namespace fs = std::filesystem;

constexpr DWORD kLoadFlags = DONT_RESOLVE_DLL_REFERENCES | LOAD_LIBRARY_AS_DATAFILE | LOAD_WITH_ALTERED_SEARCH_PATH |
                             LOAD_IGNORE_CODE_AUTHZ_LEVEL | LOAD_LIBRARY_AS_IMAGE_RESOURCE |
                             LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE | LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR |
                             LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_USER_DIRS |
                             LOAD_LIBRARY_SEARCH_SYSTEM32 | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS;

// What the layer has handed out: the module's path ("" for the program) and how many references
// of LoadLibraryW/GetModuleHandleExW the caller still has to give back.
struct Module {
  std::string path;
  unsigned references = 0;
  // The Windows name of the file, fixed when the layer first met the module: a module keeps the
  // name it was loaded by when the process's system root changes later (its drive C: was then
  // that root's).
  std::u16string windowsName;
};

struct Modules {
  std::mutex lock;
  std::map<void*, Module> byHandle;
  std::vector<fs::path> folders;  // folders LoadLibraryW loaded from, searched for later bare names
  std::string programFileName;    // the name SetProgramFileName gave the program; empty: its own
};

Modules& TheModules() {
  static Modules* modules = new Modules;
  return *modules;
}

void* ProgramHandle() {
  static void* program = dlopen(nullptr, RTLD_LAZY);
  return program;
}

// A process keeps its program for its whole life, so its path is read once. The text is never
// destroyed: threads of loaded libraries (a plug-in's owner thread) may still ask for modules
// while the exit handlers run.
std::string ProgramPath() {
  static std::string const* const path = [] {
    std::error_code ec;
    return new std::string(fs::read_symlink("/proc/self/exe", ec).string());
  }();
  return *path;
}

std::string PathOfHandle(void* handle) {
  struct link_map* map = nullptr;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name) return {};
  return map->l_name;
}

// The module of a handle the layer handed out; false for one it never did.
bool Lookup(void* handle, Module& module) {
  Modules& m = TheModules();
  std::lock_guard<std::mutex> guard(m.lock);
  auto it = m.byHandle.find(handle);
  if (it == m.byHandle.end()) return false;
  module = it->second;
  return true;
}

void Forget(void* handle) {
  Modules& m = TheModules();
  std::lock_guard<std::mutex> guard(m.lock);
  m.byHandle.erase(handle);
}

// Keeps a module the layer handed out loaded while a call uses it, and tells whether it still is:
// a library unloaded behind our back must not reach dlsym. No lock of ours is held meanwhile, since
// the last dlclose runs the library's destructors, which may call back into the layer.
class ModuleHold {
 public:
  explicit ModuleHold(void* handle) : handle_(handle) {
    Module module;
    if (!Lookup(handle, module)) return;
    if (handle == ProgramHandle()) {
      valid_ = true;
      return;
    }
    held_ = dlopen(module.path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    valid_ = held_ == handle;
    path_ = module.path;
    if (!valid_) Forget(handle);
  }
  ~ModuleHold() {
    if (held_) dlclose(held_);
  }
  ModuleHold(const ModuleHold&) = delete;
  ModuleHold& operator=(const ModuleHold&) = delete;
  bool Valid() const { return valid_; }
  /// The module's file; the program's for the program.
  std::string Path() const { return handle_ == ProgramHandle() ? ProgramPath() : path_; }

 private:
  void* handle_;
  void* held_ = nullptr;
  bool valid_ = false;
  std::string path_;
};

void Remember(void* handle, const std::string& path, unsigned addedReferences) {
  const bool program = handle == ProgramHandle();
  Module known;
  const bool named = Lookup(handle, known) && known.path == path && !known.windowsName.empty();
  // Mapped outside the lock, and only for a module not named yet. Before the process has a system
  // root no name is fixed (mapping one would make the root): the first GetModuleFileNameW names it.
  const bool mapped = !program && !named && !path.empty() && SystemRoot::InUse();
  const std::u16string name = mapped ? UnmapPath(fs::path(path)) : known.windowsName;
  Modules& m = TheModules();
  std::lock_guard<std::mutex> guard(m.lock);
  Module& module = m.byHandle[handle];
  if (!program) {
    if (module.path != path || module.windowsName.empty()) module.windowsName = name;
    module.path = path;
  }
  module.references += addedReferences;
}

// Fixes the Windows name of a module met before the process had a system root, at its first ask.
void KeepWindowsName(void* handle, const std::u16string& name) {
  Modules& m = TheModules();
  std::lock_guard<std::mutex> guard(m.lock);
  auto const module = m.byHandle.find(handle);
  if (module != m.byHandle.end() && module->second.windowsName.empty()) module->second.windowsName = name;
}

// The Windows name the module was first met under; empty for the program and unknown handles.
std::u16string WindowsNameOf(void* handle) {
  Module module;
  return Lookup(handle, module) ? module.windowsName : std::u16string();
}

bool IsFile(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

bool IsElf(const fs::path& path) {
  char magic[4] = {};
  std::ifstream in(path, std::ios::binary);
  return in.read(magic, 4) && std::memcmp(magic, "\x7f" "ELF", 4) == 0;
}

// The folders a bare library name is looked for in, in order: the program's, the layer's (where
// the build puts every deliverable), then those libraries were loaded from before.
std::vector<fs::path> SearchFolders() {
  std::vector<fs::path> folders = {ProgramFolder(), LayerFolder()};
  Modules& m = TheModules();
  std::lock_guard<std::mutex> guard(m.lock);
  for (const auto& folder : m.folders)
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
  return folders;
}

// The system's own libraries are this layer: a name like "kernel32.dll" or
// "C:\Windows\System32\UxTheme.dll" answers libtlmplatform, which exports their calls.
constexpr std::u16string_view kSystemLibraries[] = {
    u"kernel32", u"kernelbase", u"ntdll",    u"user32",   u"gdi32",    u"advapi32", u"shell32",
    u"shlwapi",  u"ole32",      u"oleaut32", u"uxtheme",  u"ieframe",  u"wtsapi32", u"version",
    u"winspool", u"setupapi",   u"cabinet",  u"crypt32",  u"secur32",  u"comctl32", u"userenv",
    u"mscms",    u"prntvpt",    u"msxml6",   u"comdlg32", u"dwmapi",   u"netapi32", u"rpcrt4",
    u"ws2_32",   u"iphlpapi",   u"icmp"};

bool IsSystemLibrary(std::u16string_view name) {
  if (HasFolderPart(name)) {
    std::error_code ec;
    if (!IsRootedWindowsPath(name) || !fs::equivalent(MapPath(name).parent_path(), SystemDirectory(), ec))
      return false;
  }
  std::u16string_view base = BaseName(name);
  for (std::u16string_view suffix : {std::u16string_view(u".dll"), std::u16string_view(u".drv")}) {
    if (base.size() > suffix.size() && EqualsNoCase(base.substr(base.size() - suffix.size()), suffix)) {
      base.remove_suffix(suffix.size());
      break;
    }
  }
  for (std::u16string_view system : kSystemLibraries)
    if (EqualsNoCase(base, system)) return true;
  return false;
}

// The dlopen handle of this layer itself (a reference the caller owns).
void* OpenPlatformLibrary() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&LoadLibraryExW), &info) || !info.dli_fname) return nullptr;
  return dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
}

// The file a library name stands for; empty with the error when none is found. A bare name that
// no folder holds is left to the standard dlopen search (`bare` set).
fs::path ResolveLibrary(std::u16string_view name, bool& bare, DWORD& error) {
  bare = false;
  if (HasFolderPart(name)) {
    if (!IsRootedWindowsPath(name)) {
      error = ERROR_MOD_NOT_FOUND;  // nothing is loaded from a path relative to the current directory
      return {};
    }
    fs::path mapped;
    if (!MapPathChecked(name, mapped, error)) return {};
    if (IsFile(mapped)) return mapped;
    fs::path found = FindInFolder(mapped.parent_path(), LibraryFileNames(BaseName(name)), IsFile);
    if (found.empty()) error = ERROR_MOD_NOT_FOUND;
    return found;
  }
  auto names = LibraryFileNames(name);
  for (const auto& folder : SearchFolders()) {
    if (folder.empty()) continue;
    fs::path found = FindInFolder(folder, names, IsFile);
    if (!found.empty()) return found;
  }
  bare = true;
  return {};
}

void* OpenLibrary(std::u16string_view name, DWORD& error) {
  if (IsSystemLibrary(name)) return OpenPlatformLibrary();
  bool bare = false;
  fs::path file = ResolveLibrary(name, bare, error);
  if (bare) {
    for (const auto& candidate : LibraryFileNames(name)) {
      if (void* handle = dlopen(Utf16ToUtf8(candidate).c_str(), RTLD_NOW | RTLD_LOCAL)) return handle;
    }
    error = ERROR_MOD_NOT_FOUND;
    return nullptr;
  }
  if (file.empty()) return nullptr;
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    error = IsElf(file) ? ERROR_MOD_NOT_FOUND : ERROR_BAD_EXE_FORMAT;
    return nullptr;
  }
  Modules& m = TheModules();
  std::lock_guard<std::mutex> guard(m.lock);
  fs::path folder = fs::absolute(file).parent_path();
  if (std::find(m.folders.begin(), m.folders.end(), folder) == m.folders.end()) m.folders.push_back(folder);
  return handle;
}

// The loaded modules' paths, the program's first.
std::vector<std::string> LoadedPaths() {
  std::vector<std::string> paths = {ProgramPath()};
  dl_iterate_phdr(
      [](struct dl_phdr_info* info, size_t, void* data) {
        if (info->dlpi_name && info->dlpi_name[0] == '/')
          static_cast<std::vector<std::string>*>(data)->push_back(info->dlpi_name);
        return 0;
      },
      &paths);
  return paths;
}

// The path the layer names a module by: the program's under the name SetProgramFileName gave it.
std::string ProgramFileName(void* handle, const std::string& path) {
  if (handle != ProgramHandle()) return path;
  Modules& m = TheModules();
  std::lock_guard<std::mutex> guard(m.lock);
  if (m.programFileName.empty()) return path;
  return (fs::path(path).parent_path() / m.programFileName).string();
}

bool SameFolder(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  return fs::equivalent(a, b, ec);
}

// The handle of a loaded module named like Windows names it ("tlmbase.dll", "TLMBASE", a full
// path); null when none is loaded. The program answers to its own name, with or without ".exe".
void* FindLoaded(std::u16string_view name, std::string& path) {
  if (IsSystemLibrary(name)) {
    void* handle = OpenPlatformLibrary();
    if (!handle) return nullptr;
    dlclose(handle);  // a lookup takes no reference; the layer stays loaded
    path = PathOfHandle(handle);
    return handle;
  }
  std::u16string_view base = BaseName(name);
  std::vector<std::u16string> names = LibraryFileNames(base);
  std::u16string program(base);
  if (program.size() > 4 && EqualsNoCase(std::u16string_view(program).substr(program.size() - 4), u".exe"))
    names.push_back(program.substr(0, program.size() - 4));
  fs::path folder;
  if (HasFolderPart(name)) {
    if (!IsRootedWindowsPath(name)) return nullptr;
    folder = MapPath(name).parent_path();
  }
  std::vector<std::string> loaded = LoadedPaths();
  for (std::size_t i = 0; i < loaded.size(); ++i) {
    fs::path file(loaded[i]);
    std::u16string fileName = Utf8ToUtf16(file.filename().string());
    bool match = false;
    for (const auto& candidate : names) match = match || EqualsNoCase(fileName, candidate);
    if (!match || (!folder.empty() && !SameFolder(folder, file.parent_path()))) continue;
    if (i == 0) return ProgramHandle();
    void* handle = dlopen(loaded[i].c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (!handle) continue;
    dlclose(handle);  // a lookup takes no reference; the module stays loaded
    path = loaded[i];
    return handle;
  }
  return nullptr;
}

// A module name of an A form in the ANSI code page, as Windows reads it; false for a null name.
bool AnsiName(LPCSTR name, std::u16string& wide) {
  if (!name) return false;
  wide.clear();
  if (!*name) return true;
  int count = MultiByteToWideChar(CP_ACP, 0, name, -1, nullptr, 0);
  if (count <= 1) return true;
  wide.resize(static_cast<std::size_t>(count));
  MultiByteToWideChar(CP_ACP, 0, name, -1, wide.data(), count);
  wide.resize(static_cast<std::size_t>(count - 1));
  return true;
}

}  // namespace
}  // namespace tlm::platform

using namespace tlm::platform;

HMODULE LoadLibraryExW(LPCWSTR lpLibFileName, HANDLE hFile, DWORD dwFlags) {
  if (!lpLibFileName || !*lpLibFileName || hFile || (dwFlags & ~kLoadFlags)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  DWORD error = ERROR_MOD_NOT_FOUND;
  void* handle = OpenLibrary(View16(lpLibFileName), error);
  if (!handle) {
    SetLastError(error);
    return nullptr;
  }
  Remember(handle, PathOfHandle(handle), 1);
  return static_cast<HMODULE>(handle);
}

HMODULE LoadLibraryW(LPCWSTR lpLibFileName) { return LoadLibraryExW(lpLibFileName, nullptr, 0); }

FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
  void* handle = hModule ? static_cast<void*>(hModule) : ProgramHandle();
  if (!hModule) Remember(handle, {}, 0);
  ModuleHold hold(handle);
  if (!hold.Valid()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  if (!lpProcName || IS_INTRESOURCE(lpProcName)) {
    SetLastError(ERROR_PROC_NOT_FOUND);  // our modules export by name only
    return nullptr;
  }
  void* symbol = dlsym(handle, lpProcName);
  // dlsym also searches the module's dependencies; an export must be the module's own.
  Dl_info info{};
  struct link_map* owner = nullptr;
  if (!symbol || !dladdr1(symbol, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP) ||
      static_cast<void*>(owner) != handle) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(symbol);
}

BOOL FreeLibrary(HMODULE hLibModule) {
  void* handle = static_cast<void*>(hLibModule);
  Module module;
  {
    Modules& m = TheModules();
    std::lock_guard<std::mutex> guard(m.lock);
    auto it = m.byHandle.find(handle);
    if (!handle || it == m.byHandle.end()) {
      SetLastError(ERROR_MOD_NOT_FOUND);
      return FALSE;
    }
    // A reference the caller never took (GetModuleHandleW) is not ours to give back.
    if (handle == ProgramHandle() || it->second.references == 0) return TRUE;
    --it->second.references;
    module = it->second;
  }
  // A process that is exiting keeps its libraries: their destructors may be running right now.
  if (!BeginUnload()) return TRUE;
  dlclose(handle);  // outside our lock: it may run the library's destructors
  EndUnload();
  if (module.references == 0) {
    void* again = dlopen(module.path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (again)
      dlclose(again);
    else
      Forget(handle);
  }
  return TRUE;
}

HMODULE GetModuleHandleW(LPCWSTR lpModuleName) {
  if (!lpModuleName) {
    Remember(ProgramHandle(), {}, 0);
    return static_cast<HMODULE>(ProgramHandle());
  }
  std::string path;
  void* handle = FindLoaded(View16(lpModuleName), path);
  if (!handle) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  Remember(handle, path, 0);
  return static_cast<HMODULE>(handle);
}

BOOL GetModuleHandleExW(DWORD dwFlags, LPCWSTR lpModuleName, HMODULE* phModule) {
  constexpr DWORD kKnown = GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT |
                           GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS;
  if (phModule) *phModule = nullptr;
  bool pin = dwFlags & GET_MODULE_HANDLE_EX_FLAG_PIN;
  bool unchanged = dwFlags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
  if (!phModule || (dwFlags & ~kKnown) || (pin && unchanged)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  void* handle = nullptr;
  std::string path;
  if (dwFlags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS) {
    // The object whose mapping holds the address; unlike dladdr, no search of its symbols, which
    // matters because libraries ask for their own handle while a process starts.
    dl_find_object found{};
    struct link_map* map = nullptr;
    if (_dl_find_object(const_cast<LPWSTR>(lpModuleName), &found) == 0) map = found.dlfo_link_map;
    if (map) {
      bool program = !map->l_name || !map->l_name[0];
      handle = program ? ProgramHandle() : static_cast<void*>(map);
      if (!program) path = map->l_name;
    }
  } else if (!lpModuleName) {
    handle = ProgramHandle();
  } else {
    handle = FindLoaded(View16(lpModuleName), path);
  }
  if (!handle) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return FALSE;
  }
  unsigned added = 0;
  if (!unchanged && handle != ProgramHandle()) {
    void* again = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD | (pin ? RTLD_NODELETE : 0));
    if (again == handle) added = pin ? 0 : 1;
    if (again && (pin || again != handle)) dlclose(again);  // a pinned module ignores FreeLibrary
  }
  Remember(handle, path, added);
  *phModule = static_cast<HMODULE>(handle);
  return TRUE;
}

DWORD GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize) {
  void* handle = hModule ? static_cast<void*>(hModule) : ProgramHandle();
  if (!hModule) Remember(handle, {}, 0);
  ModuleHold hold(handle);
  if (!hold.Valid()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  std::u16string name = handle == ProgramHandle() ? std::u16string() : WindowsNameOf(handle);
  if (name.empty()) {
    name = UnmapPath(fs::path(ProgramFileName(handle, hold.Path())));
    if (handle != ProgramHandle()) KeepWindowsName(handle, name);
  }
  if (!lpFilename || nSize == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (name.size() < nSize) {
    name.copy(lpFilename, name.size());
    lpFilename[name.size()] = 0;
    return static_cast<DWORD>(name.size());
  }
  // Windows copies what fits, terminates it, and answers the buffer size.
  name.copy(lpFilename, nSize - 1);
  lpFilename[nSize - 1] = 0;
  SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return nSize;
}

HMODULE LoadLibraryExA(LPCSTR lpLibFileName, HANDLE hFile, DWORD dwFlags) {
  std::u16string name;
  if (!AnsiName(lpLibFileName, name)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return LoadLibraryExW(name.c_str(), hFile, dwFlags);
}

BOOL GetModuleHandleExA(DWORD dwFlags, LPCSTR lpModuleName, HMODULE* phModule) {
  // With FROM_ADDRESS the name is an address inside the module, not text.
  if ((dwFlags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS) || !lpModuleName)
    return GetModuleHandleExW(dwFlags, reinterpret_cast<LPCWSTR>(lpModuleName), phModule);
  std::u16string name;
  AnsiName(lpModuleName, name);
  return GetModuleHandleExW(dwFlags, name.c_str(), phModule);
}

namespace tlm::platform {

bool SetProgramFileName(const char16_t* fileName) {
  std::u16string_view const name = fileName ? std::u16string_view(fileName) : std::u16string_view();
  // One plain file name: no folder part, no control character, no "." or "..", at most a file
  // name's 255 bytes.
  bool valid = name != u"." && name != u"..";
  for (char16_t c : name) valid = valid && c >= 0x20 && c != 0x7f && c != u'/' && c != u'\\';
  std::string const narrow = Utf16ToUtf8(name);
  if (!valid || narrow.size() > 255) {
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  Modules& m = TheModules();
  std::lock_guard<std::mutex> guard(m.lock);
  m.programFileName = narrow;
  return true;
}

}  // namespace tlm::platform
