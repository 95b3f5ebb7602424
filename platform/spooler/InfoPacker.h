// The size protocol of the spooler's information calls: fixed structures at the front of the
// caller's buffer, their strings and other variable data packed at its end, as Windows packs them.
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tlmwin/errors.h"
#include "tlmwin/types.h"

namespace tlm::platform::spooler {

/// Lays out one answer. A first pass without a buffer measures it (`Needed`); a second pass
/// with a buffer of at least that size writes it. Every item is placed on an 8-byte boundary
/// counted from the buffer's start, so the size does not depend on the buffer's size.
class InfoPacker {
 public:
  /// Measures when `buffer` is null.
  InfoPacker(BYTE* buffer, DWORD size);

  /// Room for one fixed structure of `size` bytes at the front; null while measuring.
  void* Fixed(std::size_t size);
  template <class T>
  T* Fixed() {
    return static_cast<T*>(Fixed(sizeof(T)));
  }
  /// A copy of the text with its terminator; null while measuring (and for a null text when
  /// `nullWhenEmpty` and the text is empty).
  LPWSTR String(std::u16string_view text, bool nullWhenEmpty = false);
  /// A double-terminated list of texts (REG_MULTI_SZ form).
  LPWSTR MultiString(const std::vector<std::u16string>& texts);
  /// A copy of `size` bytes; null while measuring or when `size` is 0.
  BYTE* Bytes(const void* data, std::size_t size);

  /// Bytes the whole answer takes.
  DWORD Needed() const;

 private:
  BYTE* Variable(std::size_t size);

  BYTE* buffer_;
  std::size_t end_;
  std::size_t fixed_ = 0;
  std::size_t variable_ = 0;
};

/// Runs `pack` (a callable taking an InfoPacker&) to measure, then, when the caller's buffer is
/// large enough, to write. Answers the Windows result: TRUE, or FALSE with the last error set
/// (ERROR_INSUFFICIENT_BUFFER, ERROR_INVALID_USER_BUFFER, RPC_X_NULL_REF_POINTER).
template <class Pack>
BOOL PackAnswer(LPBYTE buffer, DWORD size, LPDWORD needed, Pack&& pack);

/// PackAnswer for an enumeration of `count` entries; `*returned` receives `count` once they are
/// written (StartCount has set it to 0 before).
template <class Pack>
BOOL PackEntries(LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD returned, std::size_t count, Pack&& pack);

/// An enumeration answer that a size query measured: which enumeration, the size it named, and
/// how to lay out the state it measured again.
struct MeasuredListing {
  std::u16string id;
  DWORD needed = 0;
  std::size_t count = 0;
  std::function<void(InfoPacker&)> pack;
};
/// The id of an enumeration call: its kind, the object it lists and its numeric arguments.
std::u16string ListingId(std::u16string_view kind, std::u16string_view object, std::initializer_list<DWORD> numbers);
/// Keeps the measured listing of the calling thread's last size query (one at a time).
void RememberListing(MeasuredListing listing);
/// The calling thread's remembered listing of enumeration `id`, handed out once; nothing when the
/// thread's last size query was of another enumeration or is too old to stand for the present.
std::optional<MeasuredListing> TakeListing(const std::u16string& id);

/// PackEntries for the enumerations whose state other processes change: `pack` must own (or
/// share) what it lays out. When the state has grown between this thread's size query of
/// enumeration `id` and the call that fills a buffer of the size it named, the state the size
/// query measured is answered, so that the two calls always agree on one consistent state.
template <class Pack>
BOOL PackListing(const std::u16string& id, LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD returned,
                 std::size_t count, Pack pack);

/// The checks every size-protocol call makes first; false with the last error set.
bool CheckAnswerBuffer(LPBYTE buffer, DWORD size, LPDWORD needed);
/// The first check of an enumeration: false with RPC_X_NULL_REF_POINTER for a null count, else
/// the count is 0 until an answer is written.
bool StartCount(LPDWORD returned);
void SetError(DWORD error);

template <class Pack>
BOOL PackAnswer(LPBYTE buffer, DWORD size, LPDWORD needed, Pack&& pack) {
  if (!CheckAnswerBuffer(buffer, size, needed)) return FALSE;
  InfoPacker measure(nullptr, 0);
  pack(measure);
  *needed = measure.Needed();
  if (size < *needed) {
    SetError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  InfoPacker write(buffer, size);
  pack(write);
  return TRUE;
}

template <class Pack>
BOOL PackEntries(LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD returned, std::size_t count, Pack&& pack) {
  if (!PackAnswer(buffer, size, needed, std::forward<Pack>(pack))) return FALSE;
  *returned = static_cast<DWORD>(count);
  return TRUE;
}

template <class Pack>
BOOL PackListing(const std::u16string& id, LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD returned,
                 std::size_t count, Pack pack) {
  if (!CheckAnswerBuffer(buffer, size, needed)) return FALSE;
  std::optional<MeasuredListing> earlier = TakeListing(id);
  InfoPacker measure(nullptr, 0);
  pack(measure);
  const DWORD now = measure.Needed();
  if (size >= now) {
    InfoPacker write(buffer, size);
    pack(write);
    *needed = now;
    *returned = static_cast<DWORD>(count);
    return TRUE;
  }
  if (earlier && size >= earlier->needed) {
    InfoPacker write(buffer, size);
    earlier->pack(write);
    *needed = earlier->needed;
    *returned = static_cast<DWORD>(earlier->count);
    return TRUE;
  }
  *needed = now;
  if (now > size) RememberListing({id, now, count, std::move(pack)});
  SetError(ERROR_INSUFFICIENT_BUFFER);
  return FALSE;
}

}  // namespace tlm::platform::spooler
