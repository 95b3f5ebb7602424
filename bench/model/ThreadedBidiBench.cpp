// Benchmark of a background helper's full cycle (initialise, start the worker, download on its
// own thread, the model waiting for and taking the result, shut down), reported with its ratio to
// a bare thread running the same download and joined.
#include <benchmark/benchmark.h>

#include <numeric>
#include <thread>
#include <vector>

#include "ByteBuffer.h"
#include "PeerRatio.h"
#include "TempRoot.h"
#include "ThreadedBidi.h"

namespace {

// The download both sides run: a small answer built and summed.
int FakeDownload() {
  std::vector<int> answer(256);
  std::iota(answer.begin(), answer.end(), 1);
  return std::accumulate(answer.begin(), answer.end(), 0);
}

class BenchHelper : public ThreadedBidi {
 public:
  BenchHelper() : ThreadedBidi(DataModelIds::EVENT_UPDATE_DATA_MODEL_WITH_STATUS, DATA_MODEL_MODE_WAIT,
                               CXString(u"XBench"), 1, 600) {}
  ~BenchHelper() override { ShutDownThreads(); }
  int result = 0;

 protected:
  HANDLE RunDownloadThread() override {
    return StartDownloadThread(CXString(u"BenchHelper download"), [this] {
      int value = FakeDownload();
      OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
      m_downloaded = value;
      return true;
    });
  }
  bool UpdateDataModelWithBidiInfo() override {
    OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
    result = m_downloaded;
    return true;
  }
  bool UpdateDataModelWithCachedBidiInfo() override { return false; }
  bool ProvideCacheDataBytes(ByteBuffer&) override { return false; }
  bool UnpackCachedDataBytes(ByteBuffer&) override { return false; }

 private:
  int m_downloaded = 0;
};

void BM_ThreadedBidiFullCycle(benchmark::State& state) {
  tlm::testing::TempRoot root;
  RunWithPeerRatio(
      state, "ratio_to_bare_thread",
      [&] {
        BenchHelper helper;
        // A stale helper of termination mode 3: the worker downloads, the model waits for it.
        helper.Initialize(ThreadedBidi::TERMINATION_MODE_3, CXString(u"IP_10.0.0.1"), nullptr);
        helper.UpdateDataModel(nullptr, nullptr);  // no model to post to: the framework alone
        benchmark::DoNotOptimize(helper.result);
      },
      [&] {
        int value = 0;
        std::thread download([&] { value = FakeDownload(); });
        download.join();
        benchmark::DoNotOptimize(value);
      });
}
BENCHMARK(BM_ThreadedBidiFullCycle)->Unit(benchmark::kMicrosecond);

}  // namespace
