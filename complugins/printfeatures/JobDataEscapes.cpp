// The per-job data escapes' blocks: what is sent to the rendering side and how its answers are
// checked before they are used.
#include "JobDataEscapes.h"

#include <cstring>
#include <vector>

#include "tlmwin/ui.h"

namespace {

// The 4 little-endian bytes of an item id, the input of the size and fetch escapes.
void PutWord(BYTE* to, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) to[i] = static_cast<BYTE>(value >> (8 * i));
}

std::uint32_t GetWord(BYTE const* from) {
  return std::uint32_t{from[0]} | std::uint32_t{from[1]} << 8 | std::uint32_t{from[2]} << 16 |
         std::uint32_t{from[3]} << 24;
}

}  // namespace

bool EscapeSetJobData(HDC dc, std::int32_t id, BYTE const* bytes, std::uint32_t count) {
  if (!dc || (count && !bytes) || count > JobDataEscapes::kMaxItemSize) return false;
  std::vector<BYTE> block(std::size_t{count} + 11, 0);
  PutWord(block.data(), static_cast<std::uint32_t>(id));
  PutWord(block.data() + 4, count);
  if (count) std::memcpy(block.data() + 8, bytes, count);
  return ExtEscape(dc, JobDataEscapes::kSetItem, static_cast<int>(block.size()),
                   reinterpret_cast<LPCSTR>(block.data()), 0, nullptr) > 0;
}

bool EscapeGetJobData(HDC dc, std::int32_t id, ByteBuffer& bytes, std::uint32_t limit) {
  bytes.clear();
  if (!dc) return false;
  BYTE key[4];
  PutWord(key, static_cast<std::uint32_t>(id));
  BYTE answer[4] = {};
  if (ExtEscape(dc, JobDataEscapes::kItemSize, sizeof key, reinterpret_cast<LPCSTR>(key), sizeof answer,
                reinterpret_cast<LPSTR>(answer)) <= 0)
    return false;
  std::uint32_t const size = GetWord(answer);
  // The size is the other side's word: larger than what the caller accepts reads nothing.
  if (size == 0 || size > limit || size > JobDataEscapes::kMaxItemSize) return false;
  ByteBuffer fetched(size, 0);
  if (ExtEscape(dc, JobDataEscapes::kGetItem, sizeof key, reinterpret_cast<LPCSTR>(key), static_cast<int>(size),
                reinterpret_cast<LPSTR>(fetched.data())) <= 0)
    return false;
  bytes.swap(fetched);
  return true;
}

bool EscapeGetJobData(HDC dc, std::int32_t id, DWORD& value) {
  value = 0;
  if (!dc) return false;
  BYTE key[4];
  PutWord(key, static_cast<std::uint32_t>(id));
  BYTE answer[4] = {};
  if (ExtEscape(dc, JobDataEscapes::kGetItem, sizeof key, reinterpret_cast<LPCSTR>(key), sizeof answer,
                reinterpret_cast<LPSTR>(answer)) <= 0)
    return false;
  value = GetWord(answer);
  return true;
}
