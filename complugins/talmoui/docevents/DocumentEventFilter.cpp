// QUERYFILTER: the event list written into the printing system's record, never past the bytes
// the caller said it has.
#include "DocumentEventFilter.h"

#include <algorithm>
#include <cstddef>

DocumentEventFilter::Outcome DocumentEventFilter::Fill(PVOID out, ULONG outSize, std::initializer_list<DWORD> events) {
  constexpr std::size_t kHeader = offsetof(DOCEVENT_FILTER, aDocEventCall);
  if (!out || outSize < kHeader) return Outcome::kNothing;
  auto* filter = static_cast<DOCEVENT_FILTER*>(out);
  UINT const count = static_cast<UINT>(events.size());
  filter->cElementsNeeded = count;
  // The record's own size and the caller's buffer both have to hold what is written.
  std::size_t const room = std::min<std::size_t>(outSize, filter->cbSize < kHeader ? kHeader : filter->cbSize);
  std::size_t const fits = (room - kHeader) / sizeof(DWORD);
  if (filter->cElementsAllocated < count || fits < count) return Outcome::kNeededOnly;
  UINT i = 0;
  for (DWORD event : events) filter->aDocEventCall[i++] = event;
  filter->cElementsReturned = count;
  return Outcome::kFilled;
}
