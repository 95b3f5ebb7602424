// Fuzz target of the base drivers' DEVMODE access: the input is a DEVMODE as an application or a
// stored file hands it over (its first byte chooses the driver kind, its sizes are made to fit the
// bytes there are); every applying feature is read through the DEVMODE's bytes, its table's first
// value written back and read again. Only the library's exceptions may end it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "MsDevmodeBase.h"
#include "TalmoException.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static constexpr std::uint64_t kKinds[] = {0x40, 0x80, 0x200, 0x400, 0x7C0};
  std::uint64_t const pdl = kKinds[data[0] % 5];
  bool const turning = data[0] & 0x80;
  ++data;
  --size;
  std::vector<unsigned char> bytes(std::max(size, sizeof(DEVMODEW)), 0);
  std::memcpy(bytes.data(), data, size);
  auto* devmode = reinterpret_cast<DEVMODEW*>(bytes.data());
  // The sizes as a careful caller leaves them: within the bytes that came.
  devmode->dmSize = static_cast<WORD>(sizeof(DEVMODEW));
  devmode->dmDriverExtra = static_cast<WORD>(std::min<std::size_t>(bytes.size() - sizeof(DEVMODEW), 0xFFFF));
  MsDevmodeUsingReverseEngineering access(nullptr, devmode, MsDevmodeBase::DriverWords{pdl, turning ? 0x4u : 0u, 0}, 5);
  for (MsDevmodeBase::Entry const& entry : access.GetEntries()) {
    int const feature = entry.feature->feature;
    try {
      (void)access.GetMsFeatureValue(feature);
    } catch (TalmoException const&) {
    }
    try {
      int const first = entry.HasTable() ? static_cast<int>(entry.table[0]->value) : 1;
      access.SetMsFeatureValue(feature, first);
      if (access.GetMsFeatureValue(feature) != first) __builtin_trap();
    } catch (TalmoException const&) {
    }
  }
  return 0;
}
