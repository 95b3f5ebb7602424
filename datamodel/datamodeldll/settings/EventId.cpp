// EventId: the names of the events.
#include "EventId.h"

#include <algorithm>
#include <iterator>

#include "TalmoUtilities.h"

namespace {

struct EventName {
  LONG number;
  WCHAR const* name;
};

// Sorted by number: the table lists the events in ascending order.
#define TLM_EVENT_TEXT(text) u##text
#define TLM_EVENT_WIDE(text) TLM_EVENT_TEXT(text)
#define TLM_EVENT(name, number) {number, TLM_EVENT_WIDE(#name)},
constexpr EventName kEventNames[] = {
#include "DataModelEvents.def"
};
#undef TLM_EVENT
#undef TLM_EVENT_WIDE
#undef TLM_EVENT_TEXT

}  // namespace

CXString EventId::GetDebugDisplayString(DataModelIds::EventEnum event) {
  auto found = std::lower_bound(std::begin(kEventNames), std::end(kEventNames), static_cast<LONG>(event),
                                [](EventName const& entry, LONG number) { return entry.number < number; });
  if (found == std::end(kEventNames) || found->number != event) return CXString(u"UNKNOWN!");
  return CXString(found->name);
}

CXString EventId::GetDumpDisplayString() const {
  CXString name = GetDebugDisplayString(m_eEvent);
  return TalmoUtilities::SafeFormatString(u"EventId: %s", static_cast<LPCWSTR>(name));
}
