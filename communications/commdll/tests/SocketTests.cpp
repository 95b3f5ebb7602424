// CXSocket: the IPv4 text check, a socket never made, and the datagram size limit.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>

#include <string>
#include <vector>

#include "CXSocket.h"
#include "SnmpdPeer.h"
#include "TempRoot.h"

namespace {

TEST(XSocket, VerifyIPWantsADigitFirstAndThreeDots) {
  struct Case {
    char16_t const* text;
    bool valid;
  } cases[] = {{u"192.168.1.5", true}, {u"a.b.c.d", false}, {u"1.2.3", false}, {u"1.2.3.4.5", false}, {u"", false}};
  CXSocket socket;
  for (auto const& c : cases) {
    SXError error;
    socket.GetError(error);
    EXPECT_EQ(socket.VerifyIP(c.text), c.valid);
    socket.GetError(error);
    EXPECT_EQ(error.code, c.valid ? 0u : 14003u);
  }
  EXPECT_FALSE(socket.VerifyIP(nullptr));
}

TEST(XSocket, ASocketNeverMadeAnswersMinusOne) {
  CXSocket socket;
  EXPECT_EQ(socket.SendTo("x", 1, 0, nullptr, 0), -1);
  SXError error;
  socket.GetError(error);
  EXPECT_EQ(error.code, 14004u);
  RecvFromInfo info;
  EXPECT_EQ(socket.RecvFrom(info), -1);
  EXPECT_EQ(socket.Bind(u"127.0.0.1", 0), -1);
}

TEST(XSocket, DatagramsUpTo1472BytesAreDeliveredWhole) {
  tlm::testing::TempRoot root;
  CXSocket socket;
  ASSERT_EQ(socket.Initialize(2, 2, 17), 1);
  ASSERT_EQ(socket.Bind(u"127.0.0.1", 0), 0);
  sockaddr_in local{};
  socklen_t n = sizeof local;
  ::getsockname(static_cast<int>(socket.Handle()), reinterpret_cast<sockaddr*>(&local), &n);
  tlm::testing::UdpPeer peer;
  for (std::size_t size : {std::size_t{1472}, std::size_t{1473}}) {
    peer.SendTo(std::vector<unsigned char>(size, 'a'), ntohs(local.sin_port));
    TIMEVAL wait{1, 0};
    ASSERT_EQ(socket.SelectForRead(wait), 1);
    RecvFromInfo info;
    int got = socket.RecvFrom(info);
    if (size == 1472) {
      EXPECT_EQ(got, 1472);
      EXPECT_EQ(info.GetDataLength(), 1472);
      EXPECT_EQ(info.m_Address.GetPort(), peer.Port());
    } else {
      EXPECT_EQ(got, -1);
      SXError error;
      socket.GetError(error);
      EXPECT_EQ(error.code, 10040u);  // WSAEMSGSIZE
    }
  }
}

}  // namespace
