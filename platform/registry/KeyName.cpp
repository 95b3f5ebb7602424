// The stored forms of key and value names.
#include "registry/KeyName.h"

#include <cstring>

#include "tlmwin/unicode.h"

namespace tlm::platform::registry {

KeyName::KeyName(std::u16string_view name) : written_(name) {
  upper_.reserve(name.size() * 2);
  for (char16_t c : name) {
    char16_t u = UpcaseChar(c);
    upper_.push_back(static_cast<std::uint8_t>(u >> 8));
    upper_.push_back(static_cast<std::uint8_t>(u & 0xFF));
  }
}

std::span<const std::uint8_t> KeyName::Written() const {
  return {reinterpret_cast<const std::uint8_t*>(written_.data()), written_.size() * sizeof(char16_t)};
}

std::u16string NameFromStored(std::span<const std::uint8_t> stored) {
  std::u16string name(stored.size() / sizeof(char16_t), u'\0');
  if (!name.empty()) std::memcpy(name.data(), stored.data(), name.size() * sizeof(char16_t));
  return name;
}

}  // namespace tlm::platform::registry
