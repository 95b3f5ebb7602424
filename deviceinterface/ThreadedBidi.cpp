// ThreadedBidi: the policies of a background helper, its worker loop, its download threads, the
// hand-over of their results to the data model's thread, and its data-cache record.
#include "ThreadedBidi.h"

#include <chrono>
#include <memory>
#include <utility>

#include "BasicExecutionContext.h"
#include "ByteBuffer.h"
#include "DataCache.h"
#include "EventNotification.h"
#include "ExecutionContextIds.h"
#include "ExecutionContextLifetime.h"
#include "FeatureServices.h"
#include "MouseCursor.h"
#include "OperatingSystem.h"
#include "TalmoException.h"
#include "TalmoUtilities.h"
#include "UtilitiesDllPerThreadStorage.h"
#include "tlmwin/handles.h"
#include "tlmwin/kernel.h"
#include "tlmwin/registry.h"
#include "tlmwin/ui.h"

namespace {

// Runs printer downloads away from the data model's thread and hands their results back to it,
// with a cache record to fall back on. Initialize reads the cache, then downloads at once or
// starts a worker that runs each download on a thread of its own. Three counts under m_stateMutex,
// m_started >= m_finished >= m_taken, tell the threads whether a download runs and whether a
// result waits. The worker posts to the message window, whose handler raises the event that leads
// to TakeResult; UpdateDataModel and UpdateImmediately take results directly. ShutDownThreads
// joins the threads and levels the counts, so that Initialize can run again.
constexpr char16_t kSourceFile[] = u"ThreadedBidi.cpp";
constexpr char16_t kNoPortKey[] = u"PrinterPorts\\NO_PORT";
constexpr DWORD kPostIntervalMs = 500;
// FILETIME counts units of 100 ns, so an age divided by this is in whole seconds.
constexpr std::uint64_t kFileTimeUnitsPerSecond = 10'000'000;

// The policies of each termination mode: cache, start, completion.
struct Policies {
  // Cache 0 makes the model wait for a running download, 1 leaves the record stale whatever its
  // age, and 2 makes the model wait only when the record is stale; DATA_MODEL_MODE_NEVER_BLOCK
  // overrides these waits. Start 0 stops after the cache is read, 1 downloads for a stale record,
  // 2 starts the worker even for a fresh one. Completion 1 and 3 end the worker after one download
  // without a post, 0 hands one result over and ends, 2 repeats.
  std::uint32_t cache, start, completion;
};
// Indexed by termination mode: mode 5 is {1, 2, 2}, a worker that starts whatever the cache holds
// and downloads again after each interval.
constexpr Policies kPolicies[] = {{0, 2, 1}, {1, 0, 1}, {0, 1, 0}, {2, 2, 0}, {2, 2, 3}, {1, 2, 2}};

// What a download thread needs: its helper, the download it runs and which one it is.
struct DownloadContext {
  // Borrowed: the helper has to outlive the thread, which is why the download thread is joined
  // before the helper goes.
  ThreadedBidi* helper;
  CXString name;
  std::function<bool()> download;
  // The value of m_started for this download, with which the thread marks its own end and no later
  // one's.
  std::uint64_t generation;
};

bool IsValidPrinter(HANDLE printer) { return printer != nullptr && printer != INVALID_HANDLE_VALUE; }

// A null event counts as not signalled. The wait of 0 ms only tests the state, and the helper's
// events are manual-reset, so testing one does not clear it.
bool IsSignalled(HANDLE event) { return event && WaitForSingleObject(event, 0) == WAIT_OBJECT_0; }

// Joins the two halves into one number that can be subtracted: high 1 and low 5 give 4294967301.
std::uint64_t FileTimeValue(FILETIME const& time) {
  return static_cast<std::uint64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime;
}

// Shows a failure caught on a helper's thread, without a window.
void ReportCaught(std::exception const* exception, int line, CXString const& function) {
  TalmoException::DisplayExceptionMessage(false, OperatingSystem::IsThreadWithLowPermissions(), exception,
                                          CXString(kSourceFile), line, function,
                                          &UtilitiesDllPerThreadStorage::GetExecutionContextStack(), nullptr,
                                          CXString(), CXString());
}

}  // namespace

ThreadedBidi::ThreadedBidi(DataModelIds::EventEnum event, _DataModelMode mode, CXString const& cacheValueName,
                           unsigned long cacheSeed, int maximumCacheAgeSeconds)
    : m_criticalResource(u"ThreadedBidi"),
      m_cacheValueName(cacheValueName),
      m_cacheSeed(static_cast<std::uint32_t>(cacheSeed)),
      m_dataModelMode(mode),
      m_event(event),
      m_maximumCacheAgeSeconds(maximumCacheAgeSeconds) {
  // Window messages are handled on the thread that created the window, so the helper must be
  // constructed on the data model's thread for posted results to arrive there.
  CreateMessageWindow(CXString(u"bidiMOW"));
  // All four events are manual-reset and start unsignalled. The stop event has to stay set until
  // every waiting thread has seen it, and the model-ready event has to let later rounds of the
  // worker through as well.
  m_hStopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  m_hConsumedEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  m_hModelReadyEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  m_hUpdateNowEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
}

ThreadedBidi::~ThreadedBidi() {
  for (HANDLE event : {m_hStopEvent, m_hConsumedEvent, m_hModelReadyEvent, m_hUpdateNowEvent})
    if (event) CloseHandle(event);
  DestroyMessageWindow();
}

void ThreadedBidi::ProcessNotification(INotification const& notification, unsigned int) {
  auto const* event = dynamic_cast<EventNotification const*>(&notification);
  if (!event) return;
  DataModelIds::EventEnum id = event->GetEventId().GetEventEnum();
  if (id == DataModelIds::EVENT_SHUT_DOWN_THREADS) {
    ShutDownThreads();
    return;
  }
  // Posts keep coming every 500 ms until the worker sees the result taken; the later ones, and
  // any that arrive while the next download runs, find nothing to take.
  if (id == m_event && TakeResult()) SetEvent(m_hConsumedEvent);
}

void ThreadedBidi::SetPolicies(_TerminationMode mode) {
  m_terminationMode = mode;
  // A mode outside 0 to 5 gets the policies of mode 2, while m_terminationMode keeps the value
  // that was passed.
  Policies policies = (mode >= 0 && mode <= 5) ? kPolicies[mode] : kPolicies[TERMINATION_MODE_2];
  m_cachePolicy = policies.cache;
  m_startPolicy = policies.start;
  // Without a data model nobody would signal the consumed event, so the worker is made to cache
  // its one result and end.
  m_completionPolicy = m_dataModelMode == DATA_MODEL_MODE_NONE ? 1 : policies.completion;
}

void ThreadedBidi::RefreshPrinterHandle() { m_hPrinter = m_productData.GetAssociatedPrinterHandle(); }

void ThreadedBidi::Initialize(_TerminationMode mode, CXString const& port, ProductData* productData) {
  {
    std::lock_guard lock(m_stateMutex);
    // The counts also differ while a synchronous download that ran out of time is still finishing,
    // when there is no worker; that blocks a new start too.
    if (m_workerRunning || m_started != m_finished) return;
  }
  if (productData)
    m_productData.CopyFromAnother(*productData, false, CreateGreatestAccessHandleIfPossible(*productData));
  m_portName = port;
  SetPolicies(mode);
  m_bInitialized = true;
  // m_hPrinter is a copy of the handle that m_productData holds, so it is read again after each
  // CopyFromAnother. The cache methods do nothing without a valid one.
  RefreshPrinterHandle();

  if (!ProceedWithBidi()) {
    m_bBidiAllowed = false;
    return;
  }
  if (port.IsEmpty()) {
    if (!AllowEmptyPortCaseToExecute()) return;
    m_cacheKey = CXString(kNoPortKey);
  } else {
    m_cacheKey = TalmoUtilities::ConvertPortNameToRegistryKey(port);
  }

  m_bStale = true;  // a new initialisation looks at the cache again
  // The record is read under every policy because reading it also unpacks the bytes into the
  // subclass. Cache policy 1 only skips the age check and so leaves the record stale.
  if (RetrieveCachedBidiData() && m_cachePolicy != 1) {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    // A cache time in the future wraps to a huge age: such a record is stale.
    std::uint64_t age = (FileTimeValue(now) - FileTimeValue(m_cacheTime)) / kFileTimeUnitsPerSecond;
    // A maximum of -1 accepts a record of any age. With 3600, an age of 3599 s is fresh and 3600 s
    // is stale; with 0, or a negative value other than -1, no record is fresh.
    if (m_maximumCacheAgeSeconds == -1 ||
        (m_maximumCacheAgeSeconds >= 0 && age < static_cast<std::uint64_t>(m_maximumCacheAgeSeconds)))
      m_bStale = false;
  }
  if (m_startPolicy == 0) return;

  // A synchronous download takes precedence when both conditions hold, and then no worker is
  // started. For example, mode 2 with DATA_MODEL_MODE_WAIT has cache policy 0 and downloads here
  // even if the record is fresh.
  bool synchronous = (m_bStale && m_dataModelMode == DATA_MODEL_MODE_NONE) ||
                     (m_cachePolicy == 0 && m_dataModelMode != DATA_MODEL_MODE_NEVER_BLOCK);
  bool background = (m_bStale && m_startPolicy == 1) || m_startPolicy == 2;
  if (!synchronous && !background) return;
  if (productData)
    m_productData.CopyFromAnother(*productData, true, CreateGreatestAccessHandleIfPossible(*productData));
  RefreshPrinterHandle();
  m_downloadLimitMs = DownloadDeadline::ConfiguredLimitMs();
  m_bRanOutOfTime = false;

  if (synchronous) {
    std::uint64_t generation;
    {
      std::lock_guard lock(m_stateMutex);
      // The count must go up before RunDownloadThread, because StartDownloadThread gives the new
      // thread the current m_started as its generation.
      generation = BeginDownloadLocked();
    }
    HANDLE download = RunDownloadThread();
    if (!download) {
      // Nothing ran, so the download counts as both finished and taken; otherwise later calls
      // would wait for it or try to take its result.
      MarkFinished(generation, false);
      return;
    }
    // The deadline was set when the download was counted, so time spent starting the thread is
    // part of the limit. If it has already passed, the wait of 0 ms just checks whether the thread
    // has ended.
    DownloadDeadline::Clock::time_point const end{DownloadDeadline::Clock::duration(m_deadline.load())};
    auto const left = std::chrono::duration_cast<std::chrono::milliseconds>(end - DownloadDeadline::Clock::now());
    if (WaitForSingleObject(download, left.count() > 0 ? static_cast<DWORD>(left.count()) : 0) != WAIT_OBJECT_0) {
      // Out of time: the download ends by itself (it looks at its deadline between requests) and
      // marks itself finished; ShutDownThreads joins it. Its results are not taken.
      m_bRanOutOfTime = true;
      std::lock_guard lock(m_stateMutex);
      m_hDownloadThread = download;
      return;
    }
    CloseHandle(download);
    // The download thread has normally marked this generation already, and a repeat changes
    // nothing. The result stays untaken until UpdateDataModel fetches it.
    MarkFinished(generation, true);
    CacheBidiData();
    return;
  }

  std::lock_guard lock(m_stateMutex);
  // A worker of an earlier initialisation has ended (m_workerRunning was false): its handle goes.
  if (m_hRefreshThread) {
    // Waiting with the lock held cannot block the old worker: it clears m_workerRunning under this
    // same lock as its last use of it, so it needs only to return.
    WaitForSingleObject(m_hRefreshThread, INFINITE);
    CloseHandle(m_hRefreshThread);
    m_hRefreshThread = nullptr;
  }
  BeginDownloadLocked();  // the worker's first download: from now on the model knows one is under way
  m_workerRunning = true;
  m_hRefreshThread = CreateThread(nullptr, 0, &ThreadedBidi::WorkerProc, this, 0, &m_refreshThreadId);
  if (!m_hRefreshThread) {
    m_workerRunning = false;
    // With no worker to run it, the download counted above is written off, so that nobody waits
    // for it.
    m_finished = m_taken = m_started;
  }
}

void ThreadedBidi::InitializeWithDataModel(_TerminationMode mode, CXString const& port, ProductData* productData,
                                           FeatureServices* services, ICapabilitiesIntegrator* integrator) {
  // The order matters: UpdateDataModel chooses between the result, the cached copy and a wait from
  // the state that Initialize leaves, and it signals the model-ready event that a worker started
  // there waits for.
  Initialize(mode, port, productData);
  UpdateDataModel(services, integrator);
}

void ThreadedBidi::InitializeWithCapabilities(_TerminationMode mode, CXString const& port, ProductData* productData,
                                              ICapabilitiesIntegrator* integrator) {
  // Set first, because Initialize may already run a download or start the worker.
  m_pIntegrator = integrator;
  Initialize(mode, port, productData);
}

DWORD WINAPI ThreadedBidi::WorkerProc(LPVOID self) {
  auto* helper = static_cast<ThreadedBidi*>(self);
  // An exception that left a thread procedure would end the process, so each is reported here, and
  // the state below is still brought up to date.
  try {
    helper->m_threadTokenManager.SetThreadToken();
    helper->RunWorker();
  } catch (std::exception const& e) {
    ReportCaught(&e, __LINE__, CXString(u"ThreadedBidi::WorkerProc"));
  } catch (...) {
    ReportCaught(nullptr, __LINE__, CXString(u"ThreadedBidi::WorkerProc"));
  }
  std::lock_guard lock(helper->m_stateMutex);
  // A download the worker never began is no longer under way.
  if (helper->m_started > helper->m_finished && !helper->m_hDownloadThread)
    helper->m_finished = helper->m_taken = helper->m_started;
  // The notification wakes UpdateImmediately, which would otherwise wait out its deadline for a
  // worker that is gone.
  helper->m_workerRunning = false;
  helper->m_stateChanged.notify_all();
  return 0;
}

// Each round starts a download, waits for the model and for the download, hands the result over,
// caches it and sleeps. Every wait includes the stop event. A return in mid-download leaves
// m_hDownloadThread set, and ShutDownThreads then joins that thread.
void ThreadedBidi::RunWorker() {
  bool first = true;
  for (;;) {
    std::uint64_t generation;
    {
      std::lock_guard lock(m_stateMutex);
      if (m_stopRequested) return;
      // Initialize has already counted the first download, so counting it again here would leave
      // one that never finishes.
      generation = first ? m_started : BeginDownloadLocked();
    }
    first = false;
    HANDLE download = RunDownloadThread();
    if (!download) {
      MarkFinished(generation, false);
      return;
    }
    {
      std::lock_guard lock(m_stateMutex);
      m_hDownloadThread = download;
    }
    // The model-ready event is reset only by ShutDownThreads, so just the first round really waits
    // here. The download is already running meanwhile.
    if (m_dataModelMode != DATA_MODEL_MODE_NONE && WaitOrStop(m_hModelReadyEvent, INFINITE) != WAIT_OBJECT_0)
      return;
    // Stopped mid-download: ShutDownThreads joins and closes the download thread.
    if (WaitOrStop(download, INFINITE) != WAIT_OBJECT_0) return;
    {
      std::lock_guard lock(m_stateMutex);
      CloseHandle(m_hDownloadThread);
      m_hDownloadThread = nullptr;
    }
    MarkFinished(generation, true);

    // No post is made under these policies: the result stays untaken in the counts, and the next
    // UpdateDataModel takes it.
    if (m_completionPolicy == 1 || m_completionPolicy == 3) {
      CacheBidiData();
      return;
    }
    // If the consumed event is already set, the model took this result on its own, through
    // UpdateDataModel for instance, and no post is needed.
    if (!IsSignalled(m_hConsumedEvent)) {
      if (!IsSignalled(m_hUpdateNowEvent)) {
        for (;;) {
          {
            std::lock_guard lock(m_stateMutex);
            // Until the feature services are known, the window procedure would drop the message,
            // so posting is pointless.
            if (!m_attached) break;
          }
          // The event number travels in lParam; MessageOnlyWinProc turns it back into a
          // notification that reaches ProcessNotification. The result of the post is not checked,
          // since the next one follows after 500 ms if this one is lost.
          PostMessageW(GetMessageWindow(), WM_APP, 0, static_cast<LPARAM>(m_event));
          if (WaitOrStop(m_hConsumedEvent, kPostIntervalMs) != WAIT_TIMEOUT) break;
        }
      } else {
        // The model's thread is inside UpdateImmediately, which takes the result itself and then
        // signals the consumed event.
        WaitOrStop(m_hConsumedEvent, INFINITE);
      }
    }
    if (!IsSignalled(m_hStopEvent)) {
      // After a stop neither step is done: the cache keeps its earlier record, and ShutDownThreads
      // resets the event.
      CacheBidiData();
      ResetEvent(m_hConsumedEvent);
    }
    // Sleeps for the refresh interval, cut short by an update-now request or a stop. A timeout or
    // a request leads to another download, but only under completion policy 2; an interval of 0
    // goes on at once.
    DWORD wait = WaitOrStop(m_hUpdateNowEvent, static_cast<DWORD>(m_refreshIntervalMs));
    if (wait == WAIT_OBJECT_0 + 1 || wait == WAIT_FAILED || m_completionPolicy != 2) return;
  }
}

HANDLE ThreadedBidi::StartDownloadThread(CXString const& name, std::function<bool()> download) {
  auto context = std::make_unique<DownloadContext>();
  context->helper = this;
  context->name = name;
  context->download = std::move(download);
  {
    std::lock_guard lock(m_stateMutex);
    // Relies on the caller having counted the download with BeginDownloadLocked; m_started then
    // names this one.
    context->generation = m_started;
  }
  // Cleared before the thread exists, so that a failed download does not keep the success of the
  // one before, which would let CacheBidiData store its data.
  m_bSuccess = false;
  // The context is released only if the thread was created; on failure the unique_ptr still frees
  // it.
  HANDLE thread = CreateThread(nullptr, 0, &ThreadedBidi::DownloadProc, context.get(), 0, nullptr);
  if (thread) context.release();  // the thread owns it now
  return thread;
}

DWORD WINAPI ThreadedBidi::DownloadProc(LPVOID parameter) {
  // Takes over the context from StartDownloadThread and frees it on every way out.
  std::unique_ptr<DownloadContext> owned(static_cast<DownloadContext*>(parameter));
  DownloadContext& context = *owned;
  ThreadedBidi& helper = *context.helper;
  DWORD exitCode = 0;
  try {
    helper.m_threadTokenManager.SetThreadToken();
    ExecutionContextLifetime const executionContext(std::make_unique<BasicExecutionContext>(
        ECIE_NOT_SPECIFIED, CXString(kSourceFile), context.name, __LINE__, false, CXString()));
    if (context.download()) helper.m_bSuccess = true;
  } catch (std::exception const& e) {
    ReportCaught(&e, __LINE__, context.name);
    exitCode = 1;
  } catch (...) {
    ReportCaught(nullptr, __LINE__, context.name);
    exitCode = 1;
  }
  // Marked here rather than by the worker, which may still be waiting for the model-ready event
  // while the model's thread waits for this very download. A failed download is marked too, so
  // that waits end promptly.
  helper.MarkFinished(context.generation, true);
  return exitCode;
}

void ThreadedBidi::MarkFinished(std::uint64_t generation, bool hasResult) {
  std::lock_guard lock(m_stateMutex);
  // The counts only grow, so a second mark of the same generation, or a late one after
  // ShutDownThreads has levelled them, has no effect.
  if (generation > m_finished) m_finished = generation;
  if (!hasResult && generation > m_taken) m_taken = generation;
  m_stateChanged.notify_all();
}

std::uint64_t ThreadedBidi::BeginDownloadLocked() {
  // Kept as a bare clock count in an atomic, so that the download's requests can read it without
  // the state lock.
  m_deadline = DownloadDeadline(m_downloadLimitMs).End().time_since_epoch().count();
  return ++m_started;
}

bool ThreadedBidi::WaitForDownloadEnd() {
  std::unique_lock lock(m_stateMutex);
  DownloadDeadline::Clock::time_point const end{DownloadDeadline::Clock::duration(m_deadline.load())};
  bool const ended =
      m_stateChanged.wait_until(lock, end, [&] { return m_stopRequested || m_finished >= m_started; });
  if (!ended) m_bRanOutOfTime = true;
  // False means either a stop or a passed deadline; UpdateDataModel tells them apart by
  // m_bRanOutOfTime.
  return ended && !m_stopRequested;
}

bool ThreadedBidi::TakeResult() {
  std::uint64_t finished;
  {
    std::lock_guard lock(m_stateMutex);
    if (m_finished <= m_taken || m_stopRequested) return false;
    // Remembered before writing, so that a download that ends during the write is not counted as
    // taken. If 4 is read here and 5 finishes meanwhile, m_taken becomes 4 and result 5 can still
    // be taken.
    finished = m_finished;
  }
  // Called without the state lock, which the download thread needs to mark its end. The return
  // value is not used: a result counts as taken even if nothing was written.
  UpdateDataModelWithBidiInfo();
  std::lock_guard lock(m_stateMutex);
  if (finished > m_taken) m_taken = finished;
  m_stateChanged.notify_all();
  return true;
}

DWORD ThreadedBidi::WaitOrStop(HANDLE first, DWORD milliseconds) const {
  // When both events are signalled, WaitForMultipleObjects reports the lower index, so `first`
  // wins over the stop event. Callers that must not go on after a stop check it separately.
  HANDLE handles[2] = {first, m_hStopEvent};
  return WaitForMultipleObjects(2, handles, FALSE, milliseconds);
}

void ThreadedBidi::UpdateDataModel(FeatureServices* services, ICapabilitiesIntegrator* integrator) {
  // Only the first services passed are kept, together with their integrator; later calls do not
  // register the observer again.
  if (!m_pFeatureServices && services) {
    m_pFeatureServices = services;
    m_pIntegrator = integrator;
    services->RegisterObserver(*this, EventId(DataModelIds::EVENT_SHUT_DOWN_THREADS),
                               DataModelIds::OBSERVER_PRIORITY_EVENTS);
    services->RegisterObserver(*this, EventId(m_event), DataModelIds::OBSERVER_PRIORITY_EVENTS);
    std::lock_guard lock(m_stateMutex);
    // Set after both registrations, so that a post the worker makes from now on finds its
    // observer.
    m_attached = true;
  }

  bool running, untaken;
  {
    std::lock_guard lock(m_stateMutex);
    running = m_started > m_finished;
    untaken = m_finished > m_taken;
  }
  if (!running && !untaken) {
    // No download is pending, so what the subclass already holds is written, and the unpacked
    // cache copy only if that wrote nothing.
    if (!m_cacheKey.IsEmpty() && m_bBidiAllowed && !UpdateDataModelWithBidiInfo())
      UpdateDataModelWithCachedBidiInfo();
  } else if (!running) {
    // The consumed event spares the worker its posts for this result.
    if (TakeResult()) SetEvent(m_hConsumedEvent);
  } else if (m_cachePolicy == 0 || (m_cachePolicy == 2 && m_bStale)) {
    // In mode 2 the worker posts the result when it is there. A download that runs out of time
    // leaves the model what it had: the cached copy; its result, should it still come, is posted.
    if (m_dataModelMode != DATA_MODEL_MODE_NEVER_BLOCK) {
      if (WaitForDownloadEnd()) {
        if (TakeResult()) SetEvent(m_hConsumedEvent);
      } else if (m_bRanOutOfTime) {
        UpdateDataModelWithCachedBidiInfo();
      }
    }
  } else {
    // The policies do not ask for a wait here, so the model starts with the cached copy while the
    // download goes on.
    UpdateDataModelWithCachedBidiInfo();
    if (m_completionPolicy == 1) SetEvent(m_hConsumedEvent);
  }
  // Reached on every path, because the worker goes no further than its first download until this
  // is set.
  SetEvent(m_hModelReadyEvent);
}

void ThreadedBidi::UpdateImmediately() {
  {
    std::lock_guard lock(m_stateMutex);
    // Without a worker nobody would answer the request, and the wait below would last until the
    // deadline.
    if (!m_workerRunning) return;
  }
  MouseCursor const cursor(IDC_WAIT, nullptr);
  // Ends the worker's sleep between downloads, and tells it not to post, since this thread takes
  // the result.
  SetEvent(m_hUpdateNowEvent);
  // A result the model has not taken yet, or the one of the download the request starts.
  bool ready;
  {
    std::unique_lock lock(m_stateMutex);
    // The download the request starts has a deadline of its own; the wait gives it that long.
    auto const end = DownloadDeadline(m_downloadLimitMs).End();
    if (!m_stateChanged.wait_until(lock, end, [&] { return m_stopRequested || m_finished > m_taken || !m_workerRunning; }))
      m_bRanOutOfTime = true;
    ready = !m_stopRequested && m_finished > m_taken;
  }
  if (!ready) {
    // Withdraws the request; left set, it would make the worker wait for a consumed event that
    // this call no longer gives.
    ResetEvent(m_hUpdateNowEvent);
    return;
  }
  // The update-now event goes first, so the worker does not start again before its consumed wait.
  TakeResult();
  ResetEvent(m_hUpdateNowEvent);
  SetEvent(m_hConsumedEvent);
}

void ThreadedBidi::SignalStopEvent() {
  // Two signals are needed: the event ends waits on handles, while the flag and the notification
  // end the model's waits on m_stateChanged.
  if (m_hStopEvent) SetEvent(m_hStopEvent);
  std::lock_guard lock(m_stateMutex);
  m_stopRequested = true;
  m_stateChanged.notify_all();
}

bool ThreadedBidi::IsStopSignalled() const {
  if (IsSignalled(m_hStopEvent)) return true;
  DownloadDeadline::Clock::rep const deadline = m_deadline;
  // A count of 0 means that no deadline is set; otherwise the download should end from the exact
  // moment of the deadline on.
  return deadline != 0 && DownloadDeadline::Clock::now().time_since_epoch().count() >= deadline;
}

DownloadDeadline::Clock::time_point ThreadedBidi::DownloadEnd() const {
  DownloadDeadline::Clock::rep const deadline = m_deadline;
  return deadline == 0 ? DownloadDeadline::Clock::time_point::max()
                       : DownloadDeadline::Clock::time_point(DownloadDeadline::Clock::duration(deadline));
}

DWORD ThreadedBidi::TimeLimitWithinDeadline(DWORD limitMs) const {
  DownloadDeadline::Clock::time_point const end = DownloadEnd();
  if (end == DownloadDeadline::Clock::time_point::max()) return limitMs;
  auto const left = std::chrono::duration_cast<std::chrono::milliseconds>(end - DownloadDeadline::Clock::now()).count();
  // With a limit of 30000 ms and 12000 ms left the answer is 12000; with nothing left, or a
  // deadline already passed, it is 1.
  if (left >= static_cast<long long>(limitMs)) return limitMs;
  return left < 1 ? 1 : static_cast<DWORD>(left);
}

bool ThreadedBidi::RunCycleWithDeadline(std::function<bool()> const& cycle) {
  DownloadDeadline const deadline;
  // Published in m_deadline so that IsStopSignalled and TimeLimitWithinDeadline hold the cycle's
  // requests to it, as they do for a download thread.
  m_deadline = deadline.End().time_since_epoch().count();
  m_bRanOutOfTime = false;
  bool const succeeded = cycle();
  m_bRanOutOfTime = deadline.HasPassed();
  m_deadline = 0;  // what runs after the cycle has no deadline of the cycle's
  // A cycle that succeeded only after its deadline is answered as failed.
  return succeeded && !m_bRanOutOfTime;
}

void ThreadedBidi::ShutDownThreads() {
  // Serialises concurrent calls: a second caller waits until the threads are joined, then finds
  // both handles null.
  std::lock_guard shutDown(m_shutDownMutex);
  SignalStopEvent();
  HANDLE worker;
  DWORD workerId;
  {
    std::lock_guard lock(m_stateMutex);
    // The handle is taken out under the lock, but the join happens outside it, because the worker
    // needs the lock to finish.
    worker = std::exchange(m_hRefreshThread, nullptr);
    workerId = m_refreshThreadId;
  }
  if (worker) {
    // The worker itself never waits for its own end.
    if (workerId != GetCurrentThreadId()) WaitForSingleObject(worker, INFINITE);
    CloseHandle(worker);
  }
  HANDLE download;
  {
    std::lock_guard lock(m_stateMutex);
    // Taken only after the worker has been joined, since until then the worker may still store or
    // close this handle.
    download = std::exchange(m_hDownloadThread, nullptr);
  }
  if (download) {
    WaitForSingleObject(download, INFINITE);
    CloseHandle(download);
  }
  // Reset only after the joins: a stop event cleared earlier could be missed by a thread that had
  // not yet looked at it.
  for (HANDLE event : {m_hStopEvent, m_hConsumedEvent, m_hModelReadyEvent, m_hUpdateNowEvent})
    if (event) ResetEvent(event);
  std::lock_guard lock(m_stateMutex);
  // A stopped helper writes nothing more: posts still queued find no result to take.
  m_finished = m_taken = m_started;
  m_stopRequested = false;
  m_stateChanged.notify_all();
}

void ThreadedBidi::CacheBidiData() {
  // After a failed download the earlier record stays in place.
  if (!IsValidPrinter(m_hPrinter) || !m_bSuccess) return;
  ByteBuffer bytes;
  if (!ProvideCacheDataBytes(bytes)) return;
  try {
    DataCache cache(m_hPrinter, m_cacheKey, m_cacheSeed, true);
    cache.SetCachedValue(m_cacheValueName, bytes, false);
  } catch (std::exception const& e) {
    ReportCaught(&e, __LINE__, CXString(u"ThreadedBidi::CacheBidiData"));
  }
}

bool ThreadedBidi::RetrieveCachedBidiData() {
  if (!IsValidPrinter(m_hPrinter)) return false;
  try {
    HKEY hive = TalmoUtilities::GetRegistryHiveByContext();
    DataCache cache(m_hPrinter, hive, m_cacheKey, m_cacheSeed, true);
    if (!cache.DoesCacheExist(m_cacheValueName)) {
      // A record missing from the current user's hive is looked for in the machine's; with any
      // other hive the search ends here.
      if (hive != HKEY_CURRENT_USER) return false;
      cache.SetHKEY(HKEY_LOCAL_MACHINE);
      if (!cache.DoesCacheExist(m_cacheValueName)) return false;
    }
    ByteBuffer bytes;
    // Also fills m_cacheTime, from which Initialize works out the record's age.
    cache.GetCachedBytesValue(m_cacheValueName, bytes, &m_cacheTime);
    if (bytes.empty()) return false;
    return UnpackCachedDataBytes(bytes);
  } catch (std::exception const&) {
    // A cache that cannot be read counts as having no record, so Initialize keeps the data stale.
    return false;
  }
}

void ThreadedBidi::RegisterForCurrentSettingsChanges(DataModelObserverInterfaces&) {}

bool ThreadedBidi::AllowEmptyPortCaseToExecute() { return false; }

bool ThreadedBidi::ProceedWithBidi() { return true; }

bool ThreadedBidi::CreateGreatestAccessHandleIfPossible(ProductData&) { return false; }

bool ThreadedBidi::GetBidiSuccessStatus() { return m_bSuccess; }

LRESULT ThreadedBidi::MessageOnlyWinProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_APP) return DefWindowProcW(window, message, wParam, lParam);
  if (m_pFeatureServices) {
    // Raised through the feature services, so the result is written by ProcessNotification on the
    // thread that owns this window.
    EventNotification const event(EventId(static_cast<DataModelIds::EventEnum>(lParam)));
    m_pFeatureServices->ProcessEvent(event);
  }
  return 1;
}
