// ThreadedWsd: the background helper that asks the device's WSD print service for its status
// group (its clock and the change counter of its restrictions) and then runs the restrictions
// download in the mode the counter calls for.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "ContextBasedRestrictions.h"
#include "ThreadedBidi.h"

class ThreadedWsd : public ThreadedBidi {
 public:
  ThreadedWsd(CXString const& address, ProductData* productData);
  ~ThreadedWsd() override;

  /// The restrictions document (the helper's downloaded or cached one) and the device's clock
  /// difference in seconds (the cached one when the last request failed); starts the restrictions
  /// helper with its cached document only when it never ran. True when the document is not empty.
  bool GetCBRs(ByteBuffer& document, int& clockDifference);
  /// Asks `address` for the status group and keeps its clock difference and change counter.
  bool ExecuteWsdRequest(CXString const& address);
  /// Starts the restrictions helper: downloading when the counter changed, cached when unchanged,
  /// by its cache's age when no counter is known.
  void InitializeContextBasedRestrictions(CXString const& address);

  /// The change counter of the last successful request; false when the device sent none.
  bool GetChangeCounter(int& counter);

  bool ProceedWithBidi() override;
  void SignalStopEvent() override;

 protected:
  /// For tests: a restrictions helper of the caller's making.
  ThreadedWsd(CXString const& address, ProductData* productData,
              std::unique_ptr<ContextBasedRestrictions> restrictions);

  HANDLE RunDownloadThread() override;
  bool UpdateDataModelWithBidiInfo() override { return false; }
  bool UpdateDataModelWithCachedBidiInfo() override { return false; }
  bool ProvideCacheDataBytes(ByteBuffer& bytes) override;
  bool UnpackCachedDataBytes(ByteBuffer& bytes) override;

 private:
  CXString m_address;
  ProductData* m_pProductData;
  bool m_valid = false;
  std::int32_t m_clockDifference = 0;
  std::int32_t m_cachedClockDifference = 0;
  bool m_counterPresent = false;
  std::int32_t m_changeCounter = 0;
  std::int32_t m_previousChangeCounter = -1;
  bool m_restrictionsStarted = false;
  std::unique_ptr<ContextBasedRestrictions> m_restrictions;
  // Held while the restrictions helper is initialised: the download thread and a reader on
  // another thread may both start it, and a helper's Initialize runs on one thread at a time.
  std::mutex m_restrictionsStartMutex;
};
