// The network area: the port map reaches a well-known port on a mapped one and reports the
// well-known port back; Winsock refuses calls before its start-up.
#include <gtest/gtest.h>

#include "TempRoot.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/winsock.h"

namespace {

TEST(NetPortMap, DatagramsGoToTheMappedPortAndComeBackFromTheWellKnownOne) {
  tlm::testing::TempRoot root;
  WSADATA data;
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  SOCKET server = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  SOCKADDR_IN local{};
  local.sin_family = AF_INET;
  local.sin_addr.S_un.S_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(server, reinterpret_cast<SOCKADDR*>(&local), sizeof local), 0);
  int length = sizeof local;
  ASSERT_EQ(getsockname(server, reinterpret_cast<SOCKADDR*>(&local), &length), 0);
  tlm::platform::HostProfile::Set("network", "ports", "161:" + std::to_string(ntohs(local.sin_port)));
  EXPECT_EQ(tlm::platform::MappedNetworkPort(161), ntohs(local.sin_port));

  SOCKET client = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  SOCKADDR_IN to = local;
  to.sin_port = htons(161);
  ASSERT_EQ(sendto(client, "x", 1, 0, reinterpret_cast<SOCKADDR*>(&to), sizeof to), 1);
  char byte = 0;
  SOCKADDR_IN from{};
  int fromLength = sizeof from;
  ASSERT_EQ(recvfrom(server, &byte, 1, 0, reinterpret_cast<SOCKADDR*>(&from), &fromLength), 1);
  ASSERT_EQ(sendto(server, "y", 1, 0, reinterpret_cast<SOCKADDR*>(&from), fromLength), 1);
  ASSERT_EQ(recvfrom(client, &byte, 1, 0, reinterpret_cast<SOCKADDR*>(&from), &fromLength), 1);
  EXPECT_EQ(byte, 'y');
  EXPECT_EQ(ntohs(from.sin_port), 161);  // the peer's well-known port
  closesocket(client);
  closesocket(server);
  WSACleanup();
}

TEST(NetWinsock, CallsBeforeStartUpAnswerNotInitialised) {
  EXPECT_EQ(socket(AF_INET, SOCK_DGRAM, 0), INVALID_SOCKET);
  EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
}

}  // namespace
