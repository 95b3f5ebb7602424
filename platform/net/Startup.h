// Whether Winsock was started in this process (WSAStartup without its WSACleanup).
#pragma once

namespace tlm::platform::net {

/// True while a WSAStartup is not yet matched by a WSACleanup; else sets WSANOTINITIALISED.
bool WinsockStarted();

}  // namespace tlm::platform::net
