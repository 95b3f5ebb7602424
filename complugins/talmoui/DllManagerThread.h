// DllManagerThread: the plug-in's owner thread, which holds a reference on the plug-in's own file
// while a UI plug-in object lives and for a grace time after the last one, so that the base
// driver's user interface can still call it; it ends early once no base-driver UI module is loaded.
#pragma once

#include <array>
#include <atomic>
#include <mutex>
#include <string_view>

#include "tlmwin/kernel.h"

class DllManagerThread {
 public:
  static constexpr DWORD kDefaultMaxMilliseconds = 250;
  static constexpr DWORD kDefaultCheckInterval = 50;

  /// The process's one owner thread, its settings read from the registry when the plug-in loads.
  static DllManagerThread& Get();

  DllManagerThread();
  ~DllManagerThread();
  DllManagerThread(DllManagerThread const&) = delete;
  DllManagerThread& operator=(DllManagerThread const&) = delete;

  /// A UI plug-in object was made: wakes the running thread, or starts it.
  void UiCreated();
  /// A UI plug-in object is gone: the last one starts the grace time.
  void UiDestroyed();
  /// Takes the extra reference on the plug-in and starts the thread; false when either fails
  /// (the plug-in then works without it and the next UI object tries again).
  bool Start();

  bool IsDisabled() const { return disabled_; }
  DWORD MaxMilliseconds() const { return maxMilliseconds_; }
  DWORD CheckInterval() const { return checkInterval_; }

 private:
  friend DWORD ThreadFunctionForDllManagerThread(LPVOID parameter);
  /// The passes of the thread until it is told to end.
  void WorkerThread();
  /// Whether one of the base drivers' UI modules is loaded.
  bool BaseDriverModuleLoaded() const;
  /// Waits the grace time for a new UI object; false when the thread is to end.
  bool WaitForUi();
  /// Ends the thread: frees the extra reference once its code has left the plug-in.
  [[noreturn]] void End();
  void ReadSettings();

  bool disabled_ = false;
  DWORD maxMilliseconds_ = kDefaultMaxMilliseconds;
  DWORD checkInterval_ = kDefaultCheckInterval;
  /// The base drivers' UI modules; views of constants, so nothing of them is freed while the
  /// thread may still read them at the end of the process.
  std::array<std::u16string_view, 2> baseDriverModules_{};
  std::atomic<LONG> liveUiObjects_{0};
  bool started_ = false;
  HMODULE ownModule_ = nullptr;
  HANDLE thread_ = nullptr;
  HANDLE uiReleased_ = nullptr;
  HANDLE uiCreated_ = nullptr;
  HMODULE baseLibrary_ = nullptr;
  /// Set when the process ends while the thread runs: it then touches nothing any more.
  std::atomic<bool> exiting_{false};
  std::mutex lock_;
};
