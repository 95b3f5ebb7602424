// Tests of ThreadedBidi: every termination mode with every data-model mode, over a fake helper
// whose download the test releases; the cache record in the registry; posts reaching the model
// only while its thread pumps; event 21046 joining the threads; shut-downs racing downloads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../../datamodel/datamodeldll/settings/tests/FakeDataModelServices.h"
#include "ByteBuffer.h"
#include "DataCache.h"
#include "EventNotification.h"
#include "TempRoot.h"
#include "TestPrinter.h"
#include "ThreadedBidi.h"
#include "tlmwin/kernel.h"
#include "tlmwin/ui.h"

namespace {

using namespace std::chrono_literals;
using Mode = ThreadedBidi::_TerminationMode;
using ModelMode = ThreadedBidi::_DataModelMode;

constexpr char16_t kPort[] = u"IP_10.1.2.3";
constexpr char16_t kCacheKey[] = u"PrinterPorts\\IP_10.1.2.3";
constexpr unsigned long kSeed = 0x5eedu;
constexpr auto kEvent = DataModelIds::EVENT_UPDATE_DATA_MODEL_WITH_STATUS;

std::string Narrow(ByteBuffer const& bytes) { return std::string(bytes.begin(), bytes.end()); }

void Pump() {
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

// Pumps the model's thread until `done` holds or two seconds have passed.
template <class Predicate>
bool PumpUntil(Predicate done) {
  for (auto end = std::chrono::steady_clock::now() + 2s; std::chrono::steady_clock::now() < end;) {
    Pump();
    if (done()) return true;
    std::this_thread::sleep_for(2ms);
  }
  return done();
}

// A helper whose downloads on the worker wait until the test releases them; a download started
// on the model's thread (the synchronous cases) runs at once. It records what it writes into the
// model: "fresh N" for the result of download N, "cached X" for the cached bytes X.
class FakeHelper : public ThreadedBidi {
 public:
  FakeHelper(ModelMode mode, int maximumAge)
      : ThreadedBidi(kEvent, mode, CXString(u"XFake"), kSeed, maximumAge), m_modelThread(GetCurrentThreadId()) {}
  ~FakeHelper() override { ShutDownThreads(); }

  void Release() {
    std::lock_guard lock(m_gateMutex);
    m_released = true;
    m_gate.notify_all();
  }
  void Hold() {
    std::lock_guard lock(m_gateMutex);
    m_released = false;
  }
  std::vector<std::string> Written() {
    OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
    return m_written;
  }
  int Downloads() const { return m_downloads; }
  int SynchronousDownloads() const { return m_synchronous; }
  bool WorkerStarted() const { return m_workerDownloads > 0; }
  using ThreadedBidi::GetCompletionPolicy;
  using ThreadedBidi::ShutDownThreads;

  std::atomic<bool> failDownloads{false};
  std::atomic<bool> throwInDownload{false};

 protected:
  HANDLE RunDownloadThread() override {
    bool onModel = GetCurrentThreadId() == m_modelThread;
    (onModel ? m_synchronous : m_workerDownloads)++;
    return StartDownloadThread(CXString(u"FakeHelper download"), [this, onModel] {
      if (!onModel) {
        std::unique_lock lock(m_gateMutex);
        while (!m_released && !IsStopSignalled()) m_gate.wait_for(lock, 5ms);
      }
      if (throwInDownload) throw std::runtime_error("the device went away");
      int number = ++m_downloads;
      if (failDownloads) return false;
      OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
      m_result = "fresh " + std::to_string(number);
      return true;
    });
  }
  bool UpdateDataModelWithBidiInfo() override {
    OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
    if (m_result.empty()) return false;
    m_written.push_back(m_result);
    return true;
  }
  bool UpdateDataModelWithCachedBidiInfo() override {
    OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
    if (m_cached.empty()) return false;
    m_written.push_back("cached " + m_cached);
    return true;
  }
  bool ProvideCacheDataBytes(ByteBuffer& bytes) override {
    OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
    bytes = ByteBuffer(reinterpret_cast<unsigned char const*>(m_result.data()), m_result.size());
    return !m_result.empty();
  }
  bool UnpackCachedDataBytes(ByteBuffer& bytes) override {
    m_cached = Narrow(bytes);
    return true;
  }

 private:
  DWORD m_modelThread;
  std::mutex m_gateMutex;
  std::condition_variable m_gate;
  bool m_released = false;
  std::atomic<int> m_downloads{0};
  std::atomic<int> m_synchronous{0};
  std::atomic<int> m_workerDownloads{0};
  std::string m_result;
  std::string m_cached;
  std::vector<std::string> m_written;
};

// A system root with one printer and its product data, and the data model's event delivery.
class ThreadedBidiTest : public ::testing::Test {
 protected:
  ThreadedBidiTest()
      : printer(u"Bidi Printer", u"Bidi Driver"),
        productData(printer.Get(), CXString(), ProductData::MODEL_TYPE_PRODUCT_UNIQUE_ID, CXString()) {}

  void StoreCache(std::string const& text) {
    DataCache cache(printer.Get(), CXString(kCacheKey), kSeed, true);
    ASSERT_TRUE(cache.SetCachedValue(u"XFake", ByteBuffer(reinterpret_cast<unsigned char const*>(text.data()),
                                                          text.size()),
                                     false));
  }
  std::string ReadCache() {
    DataCache cache(printer.Get(), CXString(kCacheKey), kSeed, true);
    ByteBuffer bytes;
    cache.GetCachedBytesValue(u"XFake", bytes);
    return Narrow(bytes);
  }
  void Shutdown() { services.ProcessEvent(EventNotification(EventId(DataModelIds::EVENT_SHUT_DOWN_THREADS))); }

  tlm::testing::TempRoot root;
  tlm::testing::TestPrinter printer;
  ProductData productData;
  FakeDataModelServices services;
};

// What one termination mode does with one data-model mode, with a fresh cached record or none:
// whether Initialize downloads on the model's thread, whether a worker runs, what the first
// UpdateDataModel writes ("wait": the fresh result after waiting for the download, "cached": the
// cached copy, "fresh": the result of the synchronous download, "": nothing) and whether the
// worker downloads again after the interval.
struct ModeCase {
  int termination;
  int model;
  bool cached;
  bool synchronous;
  bool worker;
  char const* update;
  bool repeats;
};

// Policies (cache, start, completion): 0 (0,2,1), 1 (1,0,1), 2 (0,1,0), 3 (2,2,0), 4 (2,2,3),
// 5 (1,2,2); data-model mode 0 makes the completion 1.
constexpr ModeCase kModeCases[] = {
    // Mode 0: the model waits; data-model mode 0 downloads in Initialize, mode 2 never blocks.
    {0, 0, true, true, false, "fresh", false},
    {0, 1, true, true, false, "fresh", false},
    {0, 2, true, false, true, "", false},  // a download under way is not waited for, nor ever posted
    {0, 0, false, true, false, "fresh", false},
    {0, 1, false, true, false, "fresh", false},
    {0, 2, false, false, true, "", false},
    // Mode 1: no download; the cached copy only.
    {1, 0, true, false, false, "cached", false},
    {1, 1, true, false, false, "cached", false},
    {1, 2, true, false, false, "cached", false},
    {1, 0, false, false, false, "", false},
    {1, 1, false, false, false, "", false},
    {1, 2, false, false, false, "", false},
    // Mode 2: a download only when stale or waited for, the model told once after.
    {2, 0, true, true, false, "fresh", false},
    {2, 1, true, true, false, "fresh", false},
    {2, 2, true, false, false, "cached", false},
    {2, 0, false, true, false, "fresh", false},
    {2, 1, false, true, false, "fresh", false},
    {2, 2, false, false, true, "", false},
    // Mode 3: a fresh cache is taken first; a stale one makes the model wait.
    {3, 0, true, false, true, "cached", false},
    {3, 1, true, false, true, "cached", false},
    {3, 2, true, false, true, "cached", false},
    {3, 0, false, true, false, "fresh", false},
    {3, 1, false, false, true, "wait", false},
    {3, 2, false, false, true, "", false},
    // Mode 4: as 3, never telling the model after the download.
    {4, 0, true, false, true, "cached", false},
    {4, 1, true, false, true, "cached", false},
    {4, 2, true, false, true, "cached", false},
    {4, 0, false, true, false, "fresh", false},
    {4, 1, false, false, true, "wait", false},
    {4, 2, false, false, true, "", false},
    // Mode 5: the cached copy first (its age unexamined: data-model mode 0 always downloads), then
    // a download every interval.
    {5, 0, true, true, false, "fresh", false},
    {5, 1, true, false, true, "cached", true},
    {5, 2, true, false, true, "cached", true},
    {5, 0, false, true, false, "fresh", false},
    {5, 1, false, false, true, "", true},
    {5, 2, false, false, true, "", true},
};

TEST_F(ThreadedBidiTest, EveryTerminationModeWithEveryDataModelMode) {
  for (ModeCase const& c : kModeCases) {
    SCOPED_TRACE("termination " + std::to_string(c.termination) + ", data model " + std::to_string(c.model) +
                 (c.cached ? ", cached" : ", no cache"));
    {
      DataCache cache(printer.Get(), CXString(kCacheKey), kSeed, true);
      cache.DeleteCache(u"XFake", false);
    }
    if (c.cached) StoreCache("before");
    FakeDataModelServices model;
    FakeHelper helper(static_cast<ModelMode>(c.model), 3600);
    helper.SetRefreshRate(20);
    helper.Initialize(static_cast<Mode>(c.termination), CXString(kPort), &productData);
    EXPECT_EQ(helper.SynchronousDownloads(), c.synchronous ? 1 : 0);
    if (c.worker) {
      EXPECT_TRUE(PumpUntil([&] { return helper.WorkerStarted(); }));
    }

    std::string const update = c.update;
    std::thread releaser;
    if (update == "wait")
      releaser = std::thread([&] {
        std::this_thread::sleep_for(50ms);
        helper.Release();
      });
    helper.UpdateDataModel(&model, nullptr);
    if (releaser.joinable()) releaser.join();
    std::vector<std::string> written = helper.Written();
    std::string first = written.empty() ? "" : written.front();
    if (update == "wait" || update == "fresh")
      EXPECT_EQ(first, "fresh 1");
    else if (update == "cached")
      EXPECT_EQ(first, "cached before");
    else
      EXPECT_EQ(first, "");
    EXPECT_LE(written.size(), 1u) << "one update writes once";
    EXPECT_EQ(helper.WorkerStarted(), c.worker);

    helper.Release();
    if (c.repeats) {
      EXPECT_TRUE(PumpUntil([&] { return helper.Downloads() >= 3; })) << "downloads again after the interval";
      EXPECT_TRUE(PumpUntil([&] { return helper.Written().size() >= 2; })) << "each result is posted";
    } else if (c.worker) {
      // The worker ends after one download; its result reaches the model only by its policy.
      PumpUntil([&] { return helper.Downloads() >= 1; });
      std::this_thread::sleep_for(30ms);
      Pump();
      EXPECT_EQ(helper.Downloads(), 1);
    }
    if (c.worker) {
      // The finished download is cached once the worker is done with it.
      EXPECT_TRUE(PumpUntil([&] { return ReadCache().rfind("fresh", 0) == 0; })) << ReadCache();
    } else if (c.synchronous) {
      EXPECT_EQ(ReadCache(), "fresh 1");
    }
    model.ProcessEvent(EventNotification(EventId(DataModelIds::EVENT_SHUT_DOWN_THREADS)));
    int downloads = helper.Downloads();
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(helper.Downloads(), downloads) << "21046 stopped every thread";
  }
}

TEST_F(ThreadedBidiTest, TheWorkersResultsReachTheModelOnlyWhileItsThreadPumps) {
  FakeHelper helper(ThreadedBidi::DATA_MODEL_MODE_NEVER_BLOCK, 3600);
  helper.Initialize(ThreadedBidi::TERMINATION_MODE_3, CXString(kPort), &productData);
  helper.UpdateDataModel(&services, nullptr);
  helper.Release();
  std::this_thread::sleep_for(100ms);
  EXPECT_TRUE(helper.Written().empty()) << "nothing is written on another thread";
  EXPECT_TRUE(PumpUntil([&] { return !helper.Written().empty(); }));
  std::this_thread::sleep_for(600ms);  // later posts, if any, find the result taken
  Pump();
  EXPECT_EQ(helper.Written(), std::vector<std::string>{"fresh 1"});
}

TEST_F(ThreadedBidiTest, PostsQueuedForADestroyedHelperAreDropped) {
  {
    auto helper = std::make_unique<FakeHelper>(ThreadedBidi::DATA_MODEL_MODE_NEVER_BLOCK, 3600);
    helper->Initialize(ThreadedBidi::TERMINATION_MODE_5, CXString(kPort), &productData);
    helper->UpdateDataModel(&services, nullptr);
    helper->Release();
    std::this_thread::sleep_for(100ms);  // the worker has posted; nobody pumped
  }
  Pump();  // reaches neither the destroyed helper nor the model
  services.ProcessEvent(EventNotification(EventId(kEvent)));  // its registration is gone with it
}

TEST_F(ThreadedBidiTest, AHelperWhoseWorkerEndedMayBeInitialisedAgain) {
  FakeHelper helper(ThreadedBidi::DATA_MODEL_MODE_NEVER_BLOCK, 3600);
  helper.Release();
  helper.Initialize(ThreadedBidi::TERMINATION_MODE_3, CXString(kPort), &productData);
  helper.UpdateDataModel(&services, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return helper.Written().size() == 1; }));
  ASSERT_TRUE(PumpUntil([&] { return ReadCache() == "fresh 1"; }));
  std::this_thread::sleep_for(50ms);  // the worker ends after one cycle
  helper.Initialize(ThreadedBidi::TERMINATION_MODE_3, CXString(kPort), &productData);
  helper.UpdateDataModel(&services, nullptr);
  // The fresh record is taken first, then the new worker's result arrives.
  EXPECT_TRUE(PumpUntil([&] { return helper.Written().size() == 3; }));
  EXPECT_EQ(helper.Written(), (std::vector<std::string>{"fresh 1", "cached fresh 1", "fresh 2"}));
}

TEST_F(ThreadedBidiTest, UpdateImmediatelyDownloadsAndWritesBeforeReturning) {
  FakeHelper helper(ThreadedBidi::DATA_MODEL_MODE_WAIT, 3600);
  helper.SetRefreshRate(60'000);
  helper.UpdateImmediately();  // no worker: nothing
  EXPECT_EQ(helper.Downloads(), 0);
  helper.Initialize(ThreadedBidi::TERMINATION_MODE_5, CXString(kPort), &productData);
  helper.UpdateDataModel(&services, nullptr);
  helper.Release();
  ASSERT_TRUE(PumpUntil([&] { return helper.Written().size() == 1; }));
  // The worker now waits a minute; the request starts the next download at once.
  PumpUntil([&] { return ReadCache() == "fresh 1"; });
  helper.UpdateImmediately();
  EXPECT_EQ(helper.Written(), (std::vector<std::string>{"fresh 1", "fresh 2"}));
  helper.UpdateImmediately();
  EXPECT_EQ(helper.Written().back(), "fresh 3");
  EXPECT_TRUE(PumpUntil([&] { return ReadCache() == "fresh 3"; }));
}

TEST_F(ThreadedBidiTest, CacheRecordAgesAndFailures) {
  struct Case {
    int maximumAge;
    long long offsetSeconds;  // the stored time against now
    bool fresh;
  } const cases[] = {
      {3600, -10, true},
      {3600, -7200, false},
      {3600, 3600 * 24, false},  // a time in the future wraps to a huge age
      {-1, -3600 * 24 * 365, true},
      {-1, 3600 * 24, true},
      {0, -10, false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(std::to_string(c.maximumAge) + " " + std::to_string(c.offsetSeconds));
    StoreCache("before");
    // The record's time, moved in the user's hive file itself.
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    std::uint64_t stamp = (static_cast<std::uint64_t>(now.dwHighDateTime) << 32 | now.dwLowDateTime) +
                          static_cast<std::uint64_t>(c.offsetSeconds * 10'000'000LL);
    char hex[17];
    std::snprintf(hex, sizeof hex, "%02X%02X%02X%02X%02X%02X%02X%02X", unsigned(stamp & 0xFF),
                  unsigned(stamp >> 8 & 0xFF), unsigned(stamp >> 16 & 0xFF), unsigned(stamp >> 24 & 0xFF),
                  unsigned(stamp >> 32 & 0xFF), unsigned(stamp >> 40 & 0xFF), unsigned(stamp >> 48 & 0xFF),
                  unsigned(stamp >> 56 & 0xFF));
    // The name is stored as UTF-16: "XFake".
    std::string sql = "UPDATE key_values SET data = substr(data, 1, length(data) - 12) || X'" + std::string(hex) +
          "' || substr(data, length(data) - 3, 4) WHERE hex(name) = '5800460061006B006500';";
    std::string hive;
    for (auto const& entry : std::filesystem::recursive_directory_iterator(root.Path()))
      if (entry.path().filename() == "ntuser.db") hive = entry.path().string();
    ASSERT_FALSE(hive.empty());
    std::string command = "sqlite3 '" + hive + "' \"" + sql + " SELECT changes();\"";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[32] = {};
    std::fgets(line, sizeof line, pipe);
    ASSERT_EQ(pclose(pipe), 0);
    ASSERT_EQ(std::string(line), "1\n") << "one cache record in the hive";

    FakeHelper helper(ThreadedBidi::DATA_MODEL_MODE_NEVER_BLOCK, c.maximumAge);
    helper.Initialize(ThreadedBidi::TERMINATION_MODE_3, CXString(kPort), &productData);
    helper.UpdateDataModel(&services, nullptr);
    if (c.fresh)
      EXPECT_EQ(helper.Written(), std::vector<std::string>{"cached before"});
    else
      EXPECT_TRUE(helper.Written().empty()) << "a stale record is not taken";
    helper.Release();
    helper.ShutDownThreads();
  }

  // A failed download stores nothing: the previous record stays.
  StoreCache("before");
  FakeHelper failing(ThreadedBidi::DATA_MODEL_MODE_NONE, -1);
  failing.failDownloads = true;
  failing.Initialize(ThreadedBidi::TERMINATION_MODE_0, CXString(kPort), &productData);
  EXPECT_FALSE(failing.GetBidiSuccessStatus());
  EXPECT_EQ(ReadCache(), "before");
  // An exception stays on the download thread.
  FakeHelper throwing(ThreadedBidi::DATA_MODEL_MODE_NONE, -1);
  throwing.throwInDownload = true;
  throwing.Initialize(ThreadedBidi::TERMINATION_MODE_0, CXString(kPort), &productData);
  EXPECT_FALSE(throwing.GetBidiSuccessStatus());
  EXPECT_EQ(ReadCache(), "before");
}

TEST_F(ThreadedBidiTest, AnEmptyPortRunsOnlyWhenAllowedUnderNoPort) {
  class NoPortHelper : public FakeHelper {
   public:
    using FakeHelper::FakeHelper;
    bool AllowEmptyPortCaseToExecute() override { return true; }
    using ThreadedBidi::GetCacheKey;
  };
  FakeHelper refused(ThreadedBidi::DATA_MODEL_MODE_NONE, -1);
  refused.Initialize(ThreadedBidi::TERMINATION_MODE_0, CXString(), &productData);
  EXPECT_EQ(refused.SynchronousDownloads(), 0);
  NoPortHelper allowed(ThreadedBidi::DATA_MODEL_MODE_NONE, -1);
  allowed.Initialize(ThreadedBidi::TERMINATION_MODE_0, CXString(), &productData);
  EXPECT_EQ(allowed.SynchronousDownloads(), 1);
  EXPECT_TRUE(allowed.GetCacheKey() == CXString(u"PrinterPorts\\NO_PORT"));
}

// A shut-down from any thread ends every wait of the model's thread and of the worker: a model
// waiting for a download that never comes, a worker posting to a model that never pumps, and a
// download finishing while the threads are joined.
TEST_F(ThreadedBidiTest, ShutDownFromAnyThreadEndsEveryWait) {
  {
    FakeHelper helper(ThreadedBidi::DATA_MODEL_MODE_WAIT, 3600);
    helper.Initialize(ThreadedBidi::TERMINATION_MODE_3, CXString(kPort), &productData);
    std::thread stopper([&] {
      std::this_thread::sleep_for(50ms);
      helper.ShutDownThreads();
    });
    helper.UpdateDataModel(&services, nullptr);  // the download is never released
    stopper.join();
    EXPECT_TRUE(helper.Written().empty());
  }
  {
    FakeHelper helper(ThreadedBidi::DATA_MODEL_MODE_NEVER_BLOCK, 3600);
    helper.Initialize(ThreadedBidi::TERMINATION_MODE_5, CXString(kPort), &productData);
    helper.UpdateDataModel(&services, nullptr);
    helper.Release();
    std::this_thread::sleep_for(30ms);  // the worker posts, nobody pumps
    std::thread first([&] { helper.ShutDownThreads(); });
    std::thread second([&] { helper.ShutDownThreads(); });
    Shutdown();
    first.join();
    second.join();
    Pump();  // posts left in the queue find nothing to take
    EXPECT_TRUE(helper.Written().empty());
  }
  for (int round = 0; round < 20; ++round) {
    FakeHelper helper(ThreadedBidi::DATA_MODEL_MODE_WAIT, 3600);
    helper.SetRefreshRate(0);
    helper.Initialize(ThreadedBidi::TERMINATION_MODE_5, CXString(kPort), &productData);
    helper.UpdateDataModel(&services, nullptr);
    std::thread releaser([&] { helper.Release(); });
    std::this_thread::sleep_for(std::chrono::microseconds(round * 150));
    Pump();
    helper.ShutDownThreads();
    releaser.join();
    // Stopped helpers may start again.
    helper.Hold();
    helper.Initialize(ThreadedBidi::TERMINATION_MODE_5, CXString(kPort), &productData);
    helper.Release();
    PumpUntil([&] { return helper.Downloads() >= 1; });
  }
}

}  // namespace
