// The host profile's port map: well-known ports reached on unprivileged ones.
#pragma once

#include <cstdint>

namespace tlm::platform::net {

/// The port a well-known port is reached on ([network] ports = "161:16161, 80:18080"), else the
/// port itself.
std::uint16_t MapPortOut(std::uint16_t port);
/// The well-known port whose mapped port is `port`, else `port`.
std::uint16_t MapPortIn(std::uint16_t port);

}  // namespace tlm::platform::net
