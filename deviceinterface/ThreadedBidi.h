// ThreadedBidi: the base of the background helpers that fetch data from a printer. It owns their
// worker and download threads, their events, the message-only window through which results reach
// the data model's thread, and their copy of the results in the data cache.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

#include "CXString.h"
#include "CriticalResource.h"
#include "DataModelIds.h"
#include "DownloadDeadline.h"
#include "IObserver.h"
#include "MessageOnlyWindow.h"
#include "ProductData.h"
#include "ThreadTokenManager.h"
#include "tlmwin/types.h"

class ByteBuffer;
class DataModelObserverInterfaces;
class FeatureServices;
class ICapabilitiesIntegrator;

/// A subclass supplies one download (RunDownloadThread, normally through StartDownloadThread),
/// the bytes it caches and the writing of its results into the data model; the termination mode
/// and the data-model mode decide whether and when it downloads, and whether the model waits.
///
/// Which download has run is kept under the helper's own lock as three counts (started,
/// finished, taken by the model); the model's thread waits on that state, never on a thread
/// handle, so the worker may close its handles at any time. Every wait also ends on the stop event,
/// and every wait of the model's thread at the download's deadline (DownloadDeadline): the model
/// then goes on with what it has, and the helper says the device did not answer in time.
class ThreadedBidi : public IObserver, public MessageOnlyWindow {
 public:
  /// When to download, and what happens after: see the policy table in Initialize.
  enum _TerminationMode : std::int32_t {
    TERMINATION_MODE_0 = 0,
    TERMINATION_MODE_1 = 1,
    TERMINATION_MODE_2 = 2,
    TERMINATION_MODE_3 = 3,
    TERMINATION_MODE_4 = 4,
    TERMINATION_MODE_5 = 5,
  };
  /// 0: no data model (the owner reads the results; a stale helper downloads in Initialize);
  /// 1: the worker waits for the model before each download; 2: as 1, and the model's thread
  /// never blocks on a download.
  enum _DataModelMode : std::int32_t {
    DATA_MODEL_MODE_NONE = 0,
    DATA_MODEL_MODE_WAIT = 1,
    DATA_MODEL_MODE_NEVER_BLOCK = 2,
  };

  /// The cache seed that every helper of the device interface passes (the auto-configuration
  /// helper keeps one of its own); it only has to stay the same from one run to the next.
  static constexpr unsigned long kCommonCacheSeed = 0x54424944ul;

  /// Creates the window (class "bidiMOW") and the four events; nothing runs yet.
  ThreadedBidi(DataModelIds::EventEnum event, _DataModelMode mode, CXString const& cacheValueName,
               unsigned long cacheSeed, int maximumCacheAgeSeconds);
  /// Closes the events and destroys the window; threads must already be stopped (subclasses call
  /// ShutDownThreads in their destructors).
  ~ThreadedBidi() override;
  ThreadedBidi(ThreadedBidi const&) = delete;
  ThreadedBidi& operator=(ThreadedBidi const&) = delete;

  /// The helper's own event: its download's result; EVENT_SHUT_DOWN_THREADS: ShutDownThreads.
  void ProcessNotification(INotification const& notification, unsigned int priority) override;

  /// Sets the policies, reads the cache and, by the policies, downloads now or starts the worker.
  /// A second call while a download or the worker runs does nothing.
  virtual void Initialize(_TerminationMode mode, CXString const& port, ProductData* productData);
  /// Initialize, then UpdateDataModel.
  virtual void InitializeWithDataModel(_TerminationMode mode, CXString const& port, ProductData* productData,
                                       FeatureServices* services, ICapabilitiesIntegrator* integrator);
  /// Stores the integrator, then Initialize.
  virtual void InitializeWithCapabilities(_TerminationMode mode, CXString const& port, ProductData* productData,
                                          ICapabilitiesIntegrator* integrator);
  /// While the worker runs: asks for a download now and writes its result before returning.
  virtual void UpdateImmediately();
  /// The model is ready for the helper's data: writes the result, or the cached copy, or waits.
  virtual void UpdateDataModel(FeatureServices* services, ICapabilitiesIntegrator* integrator);
  /// Stores the subclass's bytes after a successful download (valid printer handle only).
  virtual void CacheBidiData();
  /// Reads the cache record into the subclass; false when there is none or it is unusable.
  virtual bool RetrieveCachedBidiData();
  /// Does nothing.
  virtual void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observers);
  /// Whether the helper runs without a port; false.
  virtual bool AllowEmptyPortCaseToExecute();
  /// Whether the helper runs at all; true.
  virtual bool ProceedWithBidi();
  /// Whether the helper's own printer handle asks for the greatest access; false.
  virtual bool CreateGreatestAccessHandleIfPossible(ProductData& productData);
  /// Whether the last download succeeded.
  virtual bool GetBidiSuccessStatus();
  /// Signals the stop event: every wait of the helper's threads and of the model's thread ends.
  virtual void SignalStopEvent();
  /// Whether the model's thread stopped waiting for a download at its deadline: the device did
  /// not answer in time, and the model holds what it had.
  bool DidDownloadRunOutOfTime() const { return m_bRanOutOfTime; }
  /// Runs one reading cycle on the caller's thread, for a helper that starts no download of its
  /// own (termination mode 1): the cycle has a deadline of the configured download limit, which
  /// all its requests share. True when `cycle` succeeded by then; a cycle that ran out of time
  /// failed, and DidDownloadRunOutOfTime says so.
  bool RunCycleWithDeadline(std::function<bool()> const& cycle);

  /// Whether Initialize has set the helper's policies, and the termination mode it was given
  /// (mode 2 before then); the owner reports them.
  bool IsInitialized() const { return m_bInitialized; }
  _TerminationMode GetTerminationMode() const { return m_terminationMode; }

  /// Sets the interval between repeated downloads.
  void SetRefreshRate(int milliseconds) { m_refreshIntervalMs = milliseconds < 0 ? 0 : milliseconds; }

  LRESULT MessageOnlyWinProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  /// Starts one download on a new thread and answers its handle (the caller closes it), null when
  /// none can start.
  virtual HANDLE RunDownloadThread() = 0;
  /// On the model's thread, after a download: writes its results; true when it wrote them.
  virtual bool UpdateDataModelWithBidiInfo() = 0;
  /// On the model's thread: writes what UnpackCachedDataBytes restored; true when it wrote it.
  virtual bool UpdateDataModelWithCachedBidiInfo() = 0;
  /// The bytes to cache; true to store them.
  virtual bool ProvideCacheDataBytes(ByteBuffer& bytes) = 0;
  /// The stored bytes (never empty); true when they are usable.
  virtual bool UnpackCachedDataBytes(ByteBuffer& bytes) = 0;

  /// Starts a download thread that takes the captured token, names itself in its execution
  /// context, runs `download` (true: it succeeded) and keeps every exception on that thread; the
  /// helper's state learns when it ends. Answers the thread's handle, or null.
  HANDLE StartDownloadThread(CXString const& name, std::function<bool()> download);
  /// Stops and joins the worker and the download thread, then resets the events. Safe from any
  /// thread, more than once and concurrently.
  void ShutDownThreads();
  /// Whether the download should end: the stop event is signalled or its deadline has passed;
  /// long downloads look at it between requests.
  bool IsStopSignalled() const;
  /// The current download's or cycle's deadline, which its requests share; the farthest time
  /// when none runs.
  DownloadDeadline::Clock::time_point DownloadEnd() const;
  /// `limitMs`, or what is left of the deadline when that is less (at least 1 ms, never "no
  /// limit"): the time limit of one request of the download.
  DWORD TimeLimitWithinDeadline(DWORD limitMs) const;
  /// The stop event, for calls that end early on it (an HTTP download); the helper owns it.
  HANDLE GetStopEvent() const { return m_hStopEvent; }

  /// The policies that the termination mode set (tests and subclasses read them).
  std::uint32_t GetCachePolicy() const { return m_cachePolicy; }
  std::uint32_t GetStartPolicy() const { return m_startPolicy; }
  std::uint32_t GetCompletionPolicy() const { return m_completionPolicy; }
  bool IsStale() const { return m_bStale; }
  CXString const& GetPortName() const { return m_portName; }
  CXString const& GetCacheKey() const { return m_cacheKey; }
  ProductData& GetProductData() { return m_productData; }
  FeatureServices* GetFeatureServices() const { return m_pFeatureServices; }
  ICapabilitiesIntegrator* GetCapabilitiesIntegrator() const { return m_pIntegrator; }
  /// For helpers that the owner hands the integrator before Initialize.
  void SetCapabilitiesIntegrator(ICapabilitiesIntegrator* integrator) { m_pIntegrator = integrator; }

  /// The lock around the results that the download thread writes and the model's thread reads.
  CriticalResource m_criticalResource;

 private:
  static DWORD WINAPI WorkerProc(LPVOID self);
  static DWORD WINAPI DownloadProc(LPVOID context);

  void RunWorker();
  void SetPolicies(_TerminationMode mode);
  void RefreshPrinterHandle();
  /// Marks the download `generation` as ended (with no result to take when `hasResult` is false).
  void MarkFinished(std::uint64_t generation, bool hasResult);
  /// The model's thread: waits until no download runs, the stop event is set or the download's
  /// deadline passes; true when none runs.
  bool WaitForDownloadEnd();
  /// Counts a new download as begun and starts its deadline; the state lock is held.
  std::uint64_t BeginDownloadLocked();
  /// Writes the finished, untaken result and marks it taken; false when there is none.
  bool TakeResult();
  /// The events `first` and the stop event: WAIT_OBJECT_0 for the first, +1 for the stop event.
  DWORD WaitOrStop(HANDLE first, DWORD milliseconds) const;

  // The worker's current download, or a synchronous one that ran out of time (no worker then);
  // the worker, that case of Initialize and ShutDownThreads only.
  HANDLE m_hDownloadThread = nullptr;
  HANDLE m_hRefreshThread = nullptr;
  DWORD m_refreshThreadId = 0;
  CXString m_portName;
  CXString m_cacheValueName;
  CXString m_cacheKey;
  std::uint32_t m_cacheSeed;
  ProductData m_productData;
  ICapabilitiesIntegrator* m_pIntegrator = nullptr;
  FeatureServices* m_pFeatureServices = nullptr;
  HANDLE m_hStopEvent = nullptr;
  HANDLE m_hConsumedEvent = nullptr;
  HANDLE m_hModelReadyEvent = nullptr;
  HANDLE m_hUpdateNowEvent = nullptr;
  _TerminationMode m_terminationMode = TERMINATION_MODE_2;
  _DataModelMode m_dataModelMode;
  std::uint32_t m_completionPolicy = 0;
  std::uint32_t m_startPolicy = 0;
  std::uint32_t m_cachePolicy = 0;
  DataModelIds::EventEnum m_event;
  std::atomic<int> m_refreshIntervalMs{0};
  HANDLE m_hPrinter = nullptr;
  FILETIME m_cacheTime{};
  bool m_bStale = true;
  int m_maximumCacheAgeSeconds;
  bool m_bBidiAllowed = true;
  bool m_bInitialized = false;
  std::atomic<bool> m_bSuccess{false};
  std::atomic<bool> m_bRanOutOfTime{false};
  ThreadTokenManager m_threadTokenManager;

  // The download state, shared by the three kinds of thread.
  mutable std::mutex m_stateMutex;
  std::condition_variable m_stateChanged;
  std::uint64_t m_started = 0;   // downloads begun
  std::uint64_t m_finished = 0;  // downloads ended
  std::uint64_t m_taken = 0;     // results the model has taken (or that had none)
  bool m_stopRequested = false;
  bool m_workerRunning = false;
  bool m_attached = false;  // the feature services are known: the worker may post
  std::uint32_t m_downloadLimitMs = 0;                  // read by Initialize
  std::atomic<DownloadDeadline::Clock::rep> m_deadline{0};  // the current download's, as a clock count
  std::mutex m_shutDownMutex;
};
