// EscapeSetJobData and EscapeGetJobData: a job's numbered items sent to and fetched from the
// rendering side of a printer device context through its three private escapes.
#pragma once

#include <cstdint>

#include "ByteBuffer.h"
#include "tlmwin/types.h"

namespace JobDataEscapes {

/// Stores an item: id, length, the bytes and three zero bytes.
constexpr int kSetItem = static_cast<int>(0xF43574AAu);
/// Asks an item's size (4 bytes out, 0 when the item is absent).
constexpr int kItemSize = static_cast<int>(0xF43574ABu);
/// Fetches an item's bytes into an output of the size asked for.
constexpr int kGetItem = static_cast<int>(0xF43574ACu);
/// The largest item either side sends or accepts.
constexpr std::uint32_t kMaxItemSize = 16u * 1024u * 1024u;

}  // namespace JobDataEscapes

/// Sends item `id` with `count` bytes to the rendering side of `dc`; false when the escape fails
/// (or the item is larger than kMaxItemSize).
bool EscapeSetJobData(HDC dc, std::int32_t id, BYTE const* bytes, std::uint32_t count);
/// Fetches item `id`: asks its size, then that many bytes. A failed answer, an absent item or a
/// size above `limit` clears `bytes` and answers false; nothing is read beyond the size asked.
bool EscapeGetJobData(HDC dc, std::int32_t id, ByteBuffer& bytes, std::uint32_t limit = JobDataEscapes::kMaxItemSize);
/// Fetches a 4-byte item straight into `value`; a failure leaves 0 and answers false.
bool EscapeGetJobData(HDC dc, std::int32_t id, DWORD& value);
