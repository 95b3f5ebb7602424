// Names of keys and values as the database keeps them: as written, and upper-cased for lookup and order.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tlm::platform::registry {

/// A name in its two stored forms: the text as written (UTF-16, native order) and its upper-cased
/// form in big-endian order, whose byte order is the code-unit order of names compared without case.
class KeyName {
 public:
  explicit KeyName(std::u16string_view name);
  std::span<const std::uint8_t> Written() const;
  std::span<const std::uint8_t> Upper() const { return upper_; }

 private:
  std::u16string written_;
  std::vector<std::uint8_t> upper_;
};

/// The text of a name stored as written.
std::u16string NameFromStored(std::span<const std::uint8_t> stored);

}  // namespace tlm::platform::registry
