// The delay loader: the search for a delay-loaded library (already loaded, this module's folder,
// the printer-driver folder), the record of what it obtained and the unload at module detach.
#include "DllDelayLoader.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

#include "ExceptionClasses.h"
#include "TalmoThrow.h"
#include "tlmwin/errors.h"
#include "tlmwin/kernel.h"
#include "tlmwin/paths.h"
#include "tlmwin/spooler.h"
#include "tlmwin/text.h"

namespace {

/// The base library, which the loader never reports as missing.
constexpr char kBaseLibraryName[] = "tlmbase.dll";
/// Paths are built in a buffer of this many characters, terminator included.
constexpr std::size_t kPathCapacity = 261;
/// The subfolder of the printer-driver folder that holds the driver's files.
constexpr char kDriverVersionFolder[] = "\\3\\";
/// Enough for any module file name the platform answers (used only to check where a module lies).
constexpr DWORD kLongPathCapacity = 32768;

// The module's one loader; constant-initialised, so no static constructor can reset the loaded
// flag that the module's entry point set before this file's own initialisation ran.
constinit DllDelayLoader g_moduleLoader;

bool EqualsNoCaseAscii(char const* a, char const* b) {
  for (; *a && *b; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
  return *a == *b;
}

// Whether the name is a plain file name: anything with a folder or drive part would lead out of
// the two folders the loader takes libraries from.
bool IsPlainFileName(char const* name) { return *name && !std::strpbrk(name, "\\/:"); }

// `folder` (ending in a backslash) with `name` appended, when it fits the path buffer.
std::optional<std::string> BoundedPath(std::string const& folder, char const* name) {
  std::string path = folder + name;
  if (path.size() + 1 > kPathCapacity) return std::nullopt;
  return path;
}

std::u16string FromAnsi(std::string const& text) {
  int count = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
  if (count <= 1) return {};
  std::u16string wide(static_cast<std::size_t>(count), u'\0');
  MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), count);
  wide.resize(static_cast<std::size_t>(count - 1));
  return wide;
}

// The ANSI form of a path; none when a character has no exact ANSI form (a lossy path would name
// another file).
std::optional<std::string> ToAnsi(std::u16string const& wide) {
  BOOL lossy = FALSE;
  int count = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, nullptr, 0, nullptr, &lossy);
  if (count <= 0 || lossy) return std::nullopt;
  std::string narrow(static_cast<std::size_t>(count), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, narrow.data(), count, nullptr, &lossy);
  narrow.resize(static_cast<std::size_t>(count - 1));
  return narrow;
}

// The folder (with its last backslash) of a Windows path; empty when it has none.
std::string FolderOf(std::string const& path) {
  std::size_t slash = path.find_last_of('\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The folder of the module this loader is linked into; empty when its name does not fit the path
// buffer or has no folder, so that nothing is ever loaded by a bare name.
std::string OwnFolder() {
  HMODULE self = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR>(&OwnFolder), &self))
    return {};
  WCHAR file[kPathCapacity];
  DWORD length = GetModuleFileNameW(self, file, static_cast<DWORD>(kPathCapacity));
  if (length == 0 || length >= kPathCapacity) return {};
  std::optional<std::string> narrow = ToAnsi(std::u16string(file, length));
  return narrow ? FolderOf(*narrow) : std::string();
}

// The printer-driver folder's version subfolder of the local machine and this environment.
std::string DriverFolder() {
  char folder[kPathCapacity];
  DWORD needed = 0;
  if (!GetPrinterDriverDirectoryA(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder), sizeof folder, &needed))
    return {};
  return std::string(folder) + kDriverVersionFolder;
}

// Whether the module's file lies in `folder` (the same folder on disk, however it is spelt).
bool LiesIn(HMODULE module, std::string const& folder) {
  std::u16string file(kLongPathCapacity, u'\0');
  DWORD length = GetModuleFileNameW(module, file.data(), kLongPathCapacity);
  if (length == 0 || length >= kLongPathCapacity) return false;
  file.resize(length);
  std::size_t slash = file.find_last_of(u'\\');
  if (slash == std::u16string::npos) return false;
  std::error_code ec;
  std::filesystem::path actual = tlm::platform::MapPath(std::u16string_view(file).substr(0, slash));
  std::filesystem::path expected = tlm::platform::MapPath(FromAnsi(folder));
  return !actual.empty() && !expected.empty() && std::filesystem::equivalent(actual, expected, ec);
}

// The module `found` (holding one reference) when it lies in `folder`; else the reference is given back.
HMODULE KeepWhenIn(HMODULE found, std::string const& folder) {
  if (!found || LiesIn(found, folder)) return found;
  FreeLibrary(found);
  return nullptr;
}

// The library from one of the candidate paths: first one that is loaded already (which takes a
// reference), then one loaded now.
HMODULE FindOrLoad(char const* name) {
  if (!IsPlainFileName(name)) return nullptr;
  std::vector<std::pair<std::string, std::string>> candidates;  // folder, path
  for (std::string const& folder : {OwnFolder(), DriverFolder()}) {
    if (folder.empty()) continue;
    if (std::optional<std::string> path = BoundedPath(folder, name)) candidates.emplace_back(folder, *path);
  }
  for (auto const& [folder, path] : candidates) {
    HMODULE module = nullptr;
    if (GetModuleHandleExA(0, path.c_str(), &module))
      if (HMODULE kept = KeepWhenIn(module, folder)) return kept;
  }
  for (auto const& [folder, path] : candidates)
    if (HMODULE kept = KeepWhenIn(LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH), folder))
      return kept;
  return nullptr;
}

}  // namespace

DllDelayLoader& DllDelayLoader::GetModuleInstance() { return g_moduleLoader; }

void DllDelayLoader::SetLoaded() { loaded_.store(true); }

HMODULE DllDelayLoader::DelayLoadNotifyHook(unsigned notification, DelayLoadRequest const* request) {
  if (notification != kDelayLoadPreLoadLibrary || !request || !request->libraryName) return nullptr;
  if (!loaded_.load() || unloaded_.load()) return nullptr;
  char const* name = request->libraryName;
  bool isBase = EqualsNoCaseAscii(name, kBaseLibraryName);
  HMODULE module = FindOrLoad(name);
  if (!module) {
    if (isBase) return nullptr;
    if (raiseOnlyOnceBaseLoaded_.load() && !baseLoaded_.load()) return nullptr;
    ThrowDelayLoadDllLoadFailureException(name);
  }
  return Record(name, module, isBase);
}

// Records the library once and answers the recorded module. A later hook call for a recorded name
// took a reference of its own, which is given back, so that the one unload at detach balances what
// the loader holds.
HMODULE DllDelayLoader::Record(char const* name, HMODULE module, bool isBase) {
  HMODULE result = module;
  bool giveBack = false;
  try {
    std::lock_guard<std::mutex> guard(namesLock_);
    auto recorded = std::find_if(loadedNames_.begin(), loadedNames_.end(),
                                 [name](LoadedLibrary const& loaded) { return loaded.name == name; });
    if (recorded == loadedNames_.end()) {
      loadedNames_.push_back({name, module});
    } else {
      result = recorded->module;
      giveBack = true;
    }
    if (isBase) baseLoaded_.store(true);
  } catch (...) {
    // A failure to record leaves the library loaded; the caller still gets it.
  }
  if (giveBack) FreeLibrary(module);
  return result;
}

HMODULE DllDelayLoader::Load(char const* libraryName) {
  DelayLoadRequest request{libraryName};
  HMODULE module = GetModuleInstance().DelayLoadNotifyHook(kDelayLoadPreLoadLibrary, &request);
  if (!module) SetLastError(ERROR_MOD_NOT_FOUND);
  return module;
}

std::vector<std::string> DllDelayLoader::GetLoadedNames() const {
  std::lock_guard<std::mutex> guard(namesLock_);
  std::vector<std::string> names;
  for (LoadedLibrary const& loaded : loadedNames_) names.push_back(loaded.name);
  return names;
}

DllDelayLoader::~DllDelayLoader() {
  if (unloaded_.exchange(true)) return;
  baseLoaded_.store(false);
  std::vector<LoadedLibrary> libraries;
  {
    std::lock_guard<std::mutex> guard(namesLock_);
    libraries.swap(loadedNames_);
  }
  // Latest first: a library loaded later may use one loaded before it.
  for (auto it = libraries.rbegin(); it != libraries.rend(); ++it) FreeLibrary(it->module);
}

void ThrowDelayLoadDllLoadFailureException(char const*) {
  TLM_THROW_EXCEPTION(ExceptionDelayLoadDllLoadFailure, u"ThrowDelayLoadDllLoadFailureException", u"");
}
