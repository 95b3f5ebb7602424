// DllDelayLoader: where a module's delay-loaded libraries come from, which of them it loaded, and
// their unloading when the module goes away. Linked into every deliverable that delay-loads.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "tlmwin/types.h"

/// The notification of the delay-load run time that a library is about to be loaded.
inline constexpr unsigned kDelayLoadPreLoadLibrary = 1;

/// What the run time tells the notification hook about the library in question.
struct DelayLoadRequest {
  char const* libraryName;  ///< as the import names it ("tlmnetlink.dll")
};

/// One per module (each module that links this library has its own): a library is taken only from
/// this module's own folder or the printer-driver folder's "3" subfolder, always by full path, and
/// an already loaded one only when its file lies in one of those folders. Libraries it obtained stay
/// loaded until the module is unloaded, and are unloaded then, each once.
class DllDelayLoader {
 public:
  constexpr DllDelayLoader() = default;
  /// Unloads every recorded library (once) unless that happened already.
  ~DllDelayLoader();
  DllDelayLoader(DllDelayLoader const&) = delete;
  DllDelayLoader& operator=(DllDelayLoader const&) = delete;

  /// This module's loader.
  static DllDelayLoader& GetModuleInstance();

  /// The module's entry point saw the process attach: from now on the hook looks for libraries.
  void SetLoaded();
  /// For a module that may run before its base library is loaded: a library found nowhere raises
  /// only once the base library was recorded (the exception classes live there); before, the hook
  /// answers null.
  void SetRaiseOnlyOnceBaseLoaded() { raiseOnlyOnceBaseLoaded_.store(true); }

  /// The delay-load notification hook. For kDelayLoadPreLoadLibrary: the library, taken already
  /// loaded or loaded from one of the two folders and recorded; null before the process attach,
  /// after the unload and for every other notification. A library found nowhere raises
  /// ExceptionDelayLoadDllLoadFailure, except the base library ("tlmbase.dll"), which answers null.
  HMODULE DelayLoadNotifyHook(unsigned notification, DelayLoadRequest const* request);

  /// The explicit form of a delay-loaded import: the hook's answer for `libraryName`. There is no
  /// default search behind it: where the hook answers null, so does this, with ERROR_MOD_NOT_FOUND.
  static HMODULE Load(char const* libraryName);

  /// The libraries recorded, each once, in the order they were first obtained.
  std::vector<std::string> GetLoadedNames() const;
  /// Whether the base library was recorded (cleared again by the unload).
  bool IsBaseLoaded() const { return baseLoaded_.load(); }

 private:
  struct LoadedLibrary {
    std::string name;
    HMODULE module;
  };

  HMODULE Record(char const* name, HMODULE module, bool isBase);

  std::atomic<bool> loaded_{false};
  std::atomic<bool> unloaded_{false};
  std::atomic<bool> baseLoaded_{false};
  std::atomic<bool> raiseOnlyOnceBaseLoaded_{false};
  mutable std::mutex namesLock_;
  std::vector<LoadedLibrary> loadedNames_;
};

/// Raises ExceptionDelayLoadDllLoadFailure with an empty message for the library `libraryName`.
[[noreturn]] void ThrowDelayLoadDllLoadFailureException(char const* libraryName);
