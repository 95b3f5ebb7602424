// libFuzzer target of the version-information reader: the input is taken as a version block, as
// GetFileVersionInfoW would have filled it, and queried for the values callers ask for.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "tlmwin/resources.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A block carries its own length in its first word, and the reader trusts it as Windows does
  // (GetFileVersionInfoW made the block that long): hold at least that many bytes, aligned as a
  // real block is.
  std::size_t declared = size ? static_cast<std::size_t>(data[0] | (size > 1 ? data[1] << 8 : 0)) : 0;
  std::size_t bytes = size > declared ? size : declared;
  std::vector<std::uint32_t> block((bytes + 3) / 4 + 1, 0);
  if (size) std::memcpy(block.data(), data, size);
  static const char16_t* const kQueries[] = {
      u"\\", u"\\VarFileInfo\\Translation", u"\\StringFileInfo\\040904B0\\FileVersion",
      u"\\StringFileInfo\\040904B0\\ProductName", u"\\StringFileInfo\\040904E4\\CompanyName", u"\\StringFileInfo"};
  for (const char16_t* query : kQueries) {
    void* value = nullptr;
    UINT length = 0;
    if (VerQueryValueW(block.data(), query, &value, &length) && value && length) {
      // What the reader answers must lie inside the block.
      volatile std::uint8_t sink = *static_cast<const std::uint8_t*>(value);
      (void)sink;
    }
  }
  return 0;
}
