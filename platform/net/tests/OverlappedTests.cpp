// Winsock's overlapped calls: a receive with nothing waiting stays pending and completes inside a
// wait once a datagram arrives, a wait times out, and closing the socket ends a pending receive.
#include <gtest/gtest.h>

#include <chrono>

#include "TempRoot.h"
#include "tlmwin/kernel.h"
#include "tlmwin/winsock.h"
#include "tlmwin/winsockoverlapped.h"

namespace {

TEST(NetOverlapped, PendingReceiveCompletesInAWaitAndEndsWithItsSocket) {
  tlm::testing::TempRoot root;
  WSADATA data;
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  SOCKET s = WSASocketW(AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, WSA_FLAG_OVERLAPPED);
  ASSERT_NE(s, INVALID_SOCKET);
  SOCKADDR_IN local{};
  local.sin_family = AF_INET;
  local.sin_addr.S_un.S_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(s, reinterpret_cast<SOCKADDR*>(&local), sizeof local), 0);
  int length = sizeof local;
  ASSERT_EQ(getsockname(s, reinterpret_cast<SOCKADDR*>(&local), &length), 0);

  WSAOVERLAPPED overlapped{};
  overlapped.hEvent = WSACreateEvent();
  char buffer[16] = {};
  WSABUF in{sizeof buffer, buffer};
  SOCKADDR_IN from{};
  int fromLength = sizeof from;
  DWORD flags = 0;
  ASSERT_EQ(WSARecvFrom(s, &in, 1, nullptr, &flags, reinterpret_cast<SOCKADDR*>(&from), &fromLength, &overlapped,
                        nullptr),
            SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSA_IO_PENDING);
  DWORD got = 0;
  EXPECT_FALSE(WSAGetOverlappedResult(s, &overlapped, &got, FALSE, &flags));
  EXPECT_EQ(WSAGetLastError(), WSA_IO_INCOMPLETE);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(WSAWaitForMultipleEvents(1, &overlapped.hEvent, FALSE, 30, TRUE), WSA_WAIT_TIMEOUT);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));

  SOCKET client = WSASocketW(AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, WSA_FLAG_OVERLAPPED);
  WSAOVERLAPPED sendOverlapped{};
  sendOverlapped.hEvent = WSACreateEvent();
  char hello[] = "hello";
  WSABUF out{5, hello};
  DWORD sent = 0;
  ASSERT_EQ(WSASendTo(client, &out, 1, &sent, 0, reinterpret_cast<SOCKADDR*>(&local), sizeof local, &sendOverlapped,
                      nullptr),
            0);
  EXPECT_EQ(sent, 5u);
  WSAEVENT events[2] = {sendOverlapped.hEvent, overlapped.hEvent};
  EXPECT_EQ(WSAWaitForMultipleEvents(2, events, TRUE, 2000, TRUE), WSA_WAIT_EVENT_0);
  ASSERT_TRUE(WSAGetOverlappedResult(s, &overlapped, &got, FALSE, &flags));
  EXPECT_EQ(std::string(buffer, got), "hello");
  EXPECT_EQ(from.sin_addr.S_un.S_addr, htonl(INADDR_LOOPBACK));

  // A receive still pending when its socket closes ends, and no later datagram reaches its buffer.
  WSAResetEvent(overlapped.hEvent);
  ASSERT_EQ(WSARecv(s, &in, 1, nullptr, &flags, &overlapped, nullptr), SOCKET_ERROR);
  closesocket(s);
  EXPECT_EQ(WaitForSingleObject(overlapped.hEvent, 0), WAIT_OBJECT_0);
  EXPECT_FALSE(WSAGetOverlappedResult(s, &overlapped, &got, FALSE, &flags));
  closesocket(client);
  WSACloseEvent(overlapped.hEvent);
  WSACloseEvent(sendOverlapped.hEvent);
  WSACleanup();
}

}  // namespace
