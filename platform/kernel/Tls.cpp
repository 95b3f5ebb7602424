// Thread-local storage slots: TlsAlloc, TlsFree, TlsGetValue, TlsSetValue.
#include <array>
#include <atomic>
#include <mutex>

#include "kernel/ThreadRecord.h"
#include "tlmwin/errors.h"
#include "tlmwin/kernel.h"

namespace tlm::platform {
namespace {

// As many slots as Windows offers (64 plus 1024 expansion slots).
constexpr DWORD kSlots = 1088;

// A slot's generation is odd while it is allocated. A value set in a thread belongs to the
// generation it was set in, so freeing a slot clears it in every thread at once, as Windows does.
struct Slots {
  std::mutex lock;
  std::array<std::atomic<std::uint32_t>, kSlots> generation{};
};

Slots& TheSlots() {
  static Slots* slots = new Slots;
  return *slots;
}

// The current generation of an allocated slot, or 0 for a bad or free index.
std::uint32_t LiveGeneration(DWORD index) {
  if (index >= kSlots) return 0;
  std::uint32_t g = TheSlots().generation[index].load(std::memory_order_acquire);
  return (g & 1) ? g : 0;
}

}  // namespace
}  // namespace tlm::platform

using namespace tlm::platform;

DWORD TlsAlloc() {
  Slots& s = TheSlots();
  std::lock_guard<std::mutex> guard(s.lock);
  for (DWORD i = 0; i < kSlots; ++i) {
    std::uint32_t g = s.generation[i].load(std::memory_order_relaxed);
    if (g & 1) continue;
    s.generation[i].store(g + 1, std::memory_order_release);
    return i;
  }
  SetLastError(ERROR_NO_MORE_ITEMS);
  return TLS_OUT_OF_INDEXES;
}

BOOL TlsFree(DWORD dwTlsIndex) {
  Slots& s = TheSlots();
  std::lock_guard<std::mutex> guard(s.lock);
  if (!LiveGeneration(dwTlsIndex)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  s.generation[dwTlsIndex].fetch_add(1, std::memory_order_release);
  return TRUE;
}

LPVOID TlsGetValue(DWORD dwTlsIndex) {
  std::uint32_t g = LiveGeneration(dwTlsIndex);
  if (!g) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  SetLastError(ERROR_SUCCESS);
  ThreadRecord* record = ThreadRecord::Current();
  if (!record || dwTlsIndex >= record->tls.size()) return nullptr;
  const TlsCell& cell = record->tls[dwTlsIndex];
  return cell.generation == g ? cell.value : nullptr;
}

BOOL TlsSetValue(DWORD dwTlsIndex, LPVOID lpTlsValue) {
  std::uint32_t g = LiveGeneration(dwTlsIndex);
  if (!g) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  ThreadRecord* record = ThreadRecord::Current();
  if (!record) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);  // the thread is past its exit work
    return FALSE;
  }
  if (dwTlsIndex >= record->tls.size()) record->tls.resize(dwTlsIndex + 1);
  record->tls[dwTlsIndex] = TlsCell{g, lpTlsValue};
  return TRUE;
}
