// Lookup in the system message table generated from SystemMessages.tsv.
#include "text/SystemMessages.h"

#include <algorithm>
#include <iterator>

namespace tlm::platform::text {
namespace {

struct SystemMessage {
  DWORD id;
  const char16_t* text;
};

// Sorted by id by the generator.
constexpr SystemMessage kMessages[] = {
#include "SystemMessages.inc"
};

const char16_t* Lookup(DWORD id) {
  auto it = std::lower_bound(std::begin(kMessages), std::end(kMessages), id,
                             [](const SystemMessage& m, DWORD value) { return m.id < value; });
  return it != std::end(kMessages) && it->id == id ? it->text : nullptr;
}

}  // namespace

const char16_t* FindSystemMessage(DWORD id) {
  if (const char16_t* text = Lookup(id)) return text;
  if ((id & 0xFFFF0000u) == 0x80070000u) return Lookup(id & 0xFFFFu);
  return nullptr;
}

}  // namespace tlm::platform::text
