// The [network] port map of the host profile, parsed once per text of the setting.
#include "net/PortMap.h"

#include <cstdlib>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "tlmwin/SystemRoot.h"

namespace tlm::platform::net {
namespace {

using PortPairs = std::vector<std::pair<std::uint16_t, std::uint16_t>>;

// "161:16161, 80:18080" as pairs; entries that are not two ports from 1 to 65535 are skipped.
PortPairs Parse(const std::string& text) {
  PortPairs pairs;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(',', at);
    if (end == std::string::npos) end = text.size();
    std::string entry = text.substr(at, end - at);
    at = end + 1;
    std::size_t colon = entry.find(':');
    if (colon == std::string::npos) continue;
    char* stop = nullptr;
    long from = std::strtol(entry.c_str(), &stop, 10);
    if (stop != entry.c_str() + colon && entry.find_first_not_of(' ', stop - entry.c_str()) != colon) continue;
    long to = std::strtol(entry.c_str() + colon + 1, &stop, 10);
    while (*stop == ' ') ++stop;
    if (*stop || from < 1 || from > 65535 || to < 1 || to > 65535) continue;
    pairs.emplace_back(static_cast<std::uint16_t>(from), static_cast<std::uint16_t>(to));
  }
  return pairs;
}

PortPairs CurrentPairs() {
  static std::mutex lock;
  static std::string text;
  static PortPairs pairs;
  std::string now = HostProfile::Get("network", "ports");
  std::lock_guard<std::mutex> guard(lock);
  if (now != text) {
    text = now;
    pairs = Parse(now);
  }
  return pairs;
}

}  // namespace

std::uint16_t MapPortOut(std::uint16_t port) {
  if (port == 0) return 0;
  for (const auto& [wellKnown, mapped] : CurrentPairs())
    if (wellKnown == port) return mapped;
  return port;
}

std::uint16_t MapPortIn(std::uint16_t port) {
  if (port == 0) return 0;
  for (const auto& [wellKnown, mapped] : CurrentPairs())
    if (mapped == port) return wellKnown;
  return port;
}

}  // namespace tlm::platform::net
