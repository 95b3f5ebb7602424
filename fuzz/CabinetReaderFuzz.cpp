// Fuzz target of the cabinet reader: any input is offered to FDIIsCabinet and FDICopy over memory
// callbacks, every entry expanded into memory; damage may only be reported, never crash.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "tlmwin/cabinet.h"

namespace {

std::vector<unsigned char> g_input;
std::size_t g_position = 0;
std::map<INT_PTR, std::size_t> g_written;  // handle of an entry being written -> bytes so far

constexpr INT_PTR kInputHandle = 1;

void* Alloc(ULONG cb) { return ::operator new(cb); }
void Free(void* p) { ::operator delete(p); }
INT_PTR Open(char*, int, int) {
  g_position = 0;
  return kInputHandle;
}
UINT Read(INT_PTR hf, void* memory, UINT cb) {
  if (hf != kInputHandle) return static_cast<UINT>(-1);
  std::size_t n = std::min<std::size_t>(cb, g_input.size() - std::min(g_position, g_input.size()));
  if (n) std::memcpy(memory, g_input.data() + g_position, n);
  g_position += n;
  return static_cast<UINT>(n);
}
UINT Write(INT_PTR hf, void*, UINT cb) {
  auto entry = g_written.find(hf);
  if (entry == g_written.end()) return static_cast<UINT>(-1);
  entry->second += cb;
  return cb;
}
int Close(INT_PTR hf) { return hf == kInputHandle || g_written.erase(hf) ? 0 : -1; }
LONG Seek(INT_PTR, LONG distance, int origin) {
  g_position = origin == 0 ? static_cast<std::size_t>(distance) : g_position + static_cast<std::size_t>(distance);
  return static_cast<LONG>(g_position);
}
INT_PTR Notify(FDINOTIFICATIONTYPE type, PFDINOTIFICATION note) {
  static INT_PTR next = 100;
  if (type == fdintCOPY_FILE) {
    g_written[next] = 0;
    return next++;
  }
  if (type == fdintCLOSE_FILE_INFO) return Close(note->hf) == 0;
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  g_input.assign(data, data + size);
  g_written.clear();
  ERF erf{};
  HFDI fdi = FDICreate(Alloc, Free, Open, Read, Write, Close, Seek, cpu80386, &erf);
  if (!fdi) return 0;
  FDICABINETINFO info{};
  g_position = 0;
  FDIIsCabinet(fdi, kInputHandle, &info);
  FDICopy(fdi, const_cast<char*>("fuzz.cab"), const_cast<char*>(""), 0, Notify, nullptr, nullptr);
  FDIDestroy(fdi);
  return 0;
}
