# Network area: Winsock over POSIX sockets, IP Helper over getifaddrs, ICMP echo over ping sockets.
tlm_platform_area(net
  SOURCES PosixNet.cpp PortMap.cpp Winsock.cpp Resolver.cpp IpHelper.cpp Overlapped.cpp
  TESTS NetTests.cpp OverlappedTests.cpp)
