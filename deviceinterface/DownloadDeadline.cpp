// DownloadDeadline: the configured limit of a device download, read from the machine's settings,
// and the time left of one download.
#include "DownloadDeadline.h"

#include <exception>
#include <memory>

#include "RegistryKey.h"
#include "tlmwin/registry.h"

namespace {

constexpr char16_t kKey[] = u"SOFTWARE\\Talmo\\utility\\device";
constexpr char16_t kValue[] = u"DownloadDeadline";
constexpr std::uint32_t kDefaultLimitMs = 20000;

}  // namespace

std::uint32_t DownloadDeadline::ConfiguredLimitMs() {
  try {
    RegistryKey hive(HKEY_LOCAL_MACHINE, false);
    std::unique_ptr<RegistryKey> key = RegistryKey::OpenRegistryKey(hive, CXString(kKey), KEY_READ);
    long const value = key ? key->GetLongValue(CXString(kValue), 0) : 0;
    return value > 0 ? static_cast<std::uint32_t>(value) : kDefaultLimitMs;
  } catch (std::exception const&) {
    return kDefaultLimitMs;  // a setting that cannot be read counts as none
  }
}

std::uint32_t DownloadDeadline::RemainingMs() const {
  auto const left = std::chrono::duration_cast<std::chrono::milliseconds>(m_end - Clock::now()).count();
  return left > 0 ? static_cast<std::uint32_t>(left) : 0;
}
