// The conversions of one code page to and from UTF-16, looked up by code-page number.
#pragma once

#include <string>
#include <string_view>

#include "tlmwin/types.h"

namespace tlm::platform::text {

/// A code page's decoder and encoder. Codecs are shared between threads and never change.
class Codec {
 public:
  virtual ~Codec() = default;
  /// Decodes `bytes` into `out`. Invalid input fails when `strict`, else becomes the code
  /// page's default character (U+FFFD for UTF-8).
  virtual bool Decode(std::string_view bytes, bool strict, std::u16string& out) const = 0;
  /// Encodes `units` into `out`. Characters the code page lacks become `defaultChar` (the code
  /// page's own when empty) and set *usedDefault; invalid UTF-16 fails when `strict`.
  virtual bool Encode(std::u16string_view units, bool strict, std::string_view defaultChar, std::string& out,
                      bool* usedDefault) const = 0;
};

/// The codec of a code page (CP_ACP and the like already resolved), or null when the code
/// page is unknown to this system.
const Codec* CodecFor(UINT codePage);

}  // namespace tlm::platform::text
