// ThreadedWsd: the WSD status request, the clock difference, the change counter and the
// restrictions helper it drives.
#include "ThreadedWsd.h"

#include <ctime>

#include "CriticalResource.h"
#include "NetworkLibrary.h"

namespace {

constexpr DWORD kWsdTimeLimitMs = 3000;
constexpr std::size_t kCacheBytes = 8;

void AppendInt32(ByteBuffer& bytes, std::int32_t value) {
  auto bits = static_cast<std::uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<unsigned char>(bits >> shift));
}

std::int32_t ReadInt32(ByteBuffer const& bytes, std::size_t offset) {
  std::uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) bits |= static_cast<std::uint32_t>(bytes[offset + i]) << (8 * i);
  return static_cast<std::int32_t>(bits);
}

}  // namespace

ThreadedWsd::ThreadedWsd(CXString const& address, ProductData* productData)
    : ThreadedWsd(address, productData, std::make_unique<ContextBasedRestrictions>()) {}

ThreadedWsd::ThreadedWsd(CXString const& address, ProductData* productData,
                         std::unique_ptr<ContextBasedRestrictions> restrictions)
    : ThreadedBidi(DataModelIds::EVENT_UPDATE_WSD_DATA, DATA_MODEL_MODE_NONE, CXString(u"XThreadedWsd"),
                   kCommonCacheSeed, 10),
      m_address(address),
      m_pProductData(productData),
      m_restrictions(std::move(restrictions)) {}

// The restrictions helper goes first: its download may run on this helper's download thread.
ThreadedWsd::~ThreadedWsd() {
  if (m_restrictions) m_restrictions->SignalStopEvent();
  ShutDownThreads();
}

bool ThreadedWsd::ProceedWithBidi() {
  ProductData& product = GetProductData();
  return IsContextBasedRestrictionsDevice(product.GetInfo(CXString(u"CBR_SUPPORT")), product.GetControllerFamily(),
                                          product.GetPlatformVersion());
}

void ThreadedWsd::SignalStopEvent() {
  ThreadedBidi::SignalStopEvent();
  m_restrictions->SignalStopEvent();
}

HANDLE ThreadedWsd::RunDownloadThread() {
  return StartDownloadThread(CXString(u"WsdRequestThreadMethod"), [this] {
    CXString port = GetPortName();
    if (port.IsEmpty()) return false;
    bool answer = ExecuteWsdRequest(port);
    InitializeContextBasedRestrictions(port);
    return answer;
  });
}

bool ThreadedWsd::ExecuteWsdRequest(CXString const& address) {
  {
    OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
    m_valid = false;
  }
  NetlinkEntries const* network = NetworkLibrary::Entries();
  NetlinkPrinterStatus status;
  if (!network || !network->getPrinterStatus(address, GetStopEvent(), kWsdTimeLimitMs, status)) return false;
  // Both times in seconds of the calendar time; a difference beyond 32 bits is clamped.
  std::int64_t difference = status.currentTime - static_cast<std::int64_t>(std::time(nullptr));
  if (difference > INT32_MAX) difference = INT32_MAX;
  if (difference < INT32_MIN) difference = INT32_MIN;
  OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
  m_clockDifference = static_cast<std::int32_t>(difference);
  m_counterPresent = status.counterPresent;
  if (m_counterPresent) m_changeCounter = status.changeCounter;
  m_valid = true;
  return true;
}

void ThreadedWsd::InitializeContextBasedRestrictions(CXString const& address) {
  _TerminationMode mode = TERMINATION_MODE_2;
  {
    OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
    if (m_valid && m_counterPresent)
      mode = m_changeCounter != m_previousChangeCounter ? TERMINATION_MODE_0 : TERMINATION_MODE_1;
    if (IsStopSignalled()) return;
    m_restrictionsStarted = true;
  }
  std::lock_guard start(m_restrictionsStartMutex);
  m_restrictions->Initialize(mode, address, m_pProductData);
}

bool ThreadedWsd::GetCBRs(ByteBuffer& document, int& clockDifference) {
  bool start = false;
  {
    OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
    clockDifference = m_valid ? m_clockDifference : m_cachedClockDifference;
    if (!m_restrictionsStarted) start = m_restrictionsStarted = true;
  }
  if (start) {
    // A download thread starting the helper now does so for this reader too.
    std::unique_lock starting(m_restrictionsStartMutex, std::try_to_lock);
    if (starting.owns_lock()) m_restrictions->Initialize(TERMINATION_MODE_1, m_address, m_pProductData);
  }
  return m_restrictions->GetCBRs(document);
}

bool ThreadedWsd::GetChangeCounter(int& counter) {
  OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
  if (!m_valid || !m_counterPresent) return false;
  counter = m_changeCounter;
  return true;
}

// The counter is stored only once its document came: a failed download is retried next run.
bool ThreadedWsd::ProvideCacheDataBytes(ByteBuffer& bytes) {
  bool downloaded = m_restrictions->HasDownloadedDocument();
  OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
  if (!m_valid) return false;
  if (m_counterPresent && downloaded) m_previousChangeCounter = m_changeCounter;
  bytes.clear();
  AppendInt32(bytes, m_clockDifference);
  AppendInt32(bytes, m_previousChangeCounter);
  return true;
}

bool ThreadedWsd::UnpackCachedDataBytes(ByteBuffer& bytes) {
  if (bytes.size() != kCacheBytes) return false;
  OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
  m_cachedClockDifference = ReadInt32(bytes, 0);
  m_previousChangeCounter = ReadInt32(bytes, 4);
  return true;
}
