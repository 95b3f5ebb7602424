// Test helper process: writes a series of patterned values into one key and reports each commit.
// Usage: platform_registry_writer KEY-BELOW-HKLM WRITER COUNT SIZE (the root is $TLM_ROOT).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "RegistryTestSupport.h"
#include "tlmwin/unicode.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s KEY WRITER COUNT SIZE\n", argv[0]);
    return 2;
  }
  std::u16string path = tlm::platform::Utf8ToUtf16(argv[1]);
  std::string writer = argv[2];
  unsigned count = static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10));
  std::size_t size = std::strtoul(argv[4], nullptr, 10);
  tlm::testing::ScopedKey key;
  if (LSTATUS status = tlm::testing::CreateKey(HKEY_LOCAL_MACHINE, path.c_str(), key); status != ERROR_SUCCESS) {
    std::fprintf(stderr, "cannot create the key: %d\n", static_cast<int>(status));
    return 1;
  }
  for (unsigned i = 0; i < count; ++i) {
    std::u16string name = tlm::testing::PatternName(writer, i);
    LSTATUS status = tlm::testing::SetValue(key.Get(), name.c_str(), REG_BINARY, tlm::testing::Pattern(writer, i, size));
    if (status != ERROR_SUCCESS) {
      std::fprintf(stderr, "value %u failed: %d\n", i, static_cast<int>(status));
      return 1;
    }
    std::printf("%u\n", i);
    std::fflush(stdout);
  }
  return 0;
}
