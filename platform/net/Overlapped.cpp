// Winsock's overlapped sends and receives over non-blocking sockets: a send completes at once,
// a receive with nothing waiting stays pending until a wait on its event finds the socket
// readable (poll) and takes the datagram.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <vector>

#include "net/PosixNet.h"
#include "tlmwin/errors.h"
#include "tlmwin/handles.h"
#include "tlmwin/kernel.h"
#include "tlmwin/winsock.h"
#include "tlmwin/winsockoverlapped.h"

namespace {

constexpr int kPollSliceMs = 1;

/// A receive waiting for its datagram.
struct PendingReceive {
  SOCKET socket;
  WSABUF buffer;
  SOCKADDR* from;
  int* fromLength;
  LPWSAOVERLAPPED overlapped;
};

struct PendingTable {
  std::mutex lock;
  std::vector<PendingReceive> receives;
};

PendingTable& Pending() {
  static PendingTable table;
  return table;
}

void Complete(LPWSAOVERLAPPED overlapped, DWORD status, DWORD bytes) {
  overlapped->Internal = status;
  overlapped->InternalHigh = bytes;
  if (overlapped->hEvent) SetEvent(overlapped->hEvent);
}

// One receive without waiting: the bytes, or -1 with the socket error.
int TryReceive(PendingReceive const& r, int& error) {
  int n = r.from ? recvfrom(r.socket, r.buffer.buf, static_cast<int>(r.buffer.len), 0, r.from, r.fromLength)
                 : recv(r.socket, r.buffer.buf, static_cast<int>(r.buffer.len), 0);
  error = n < 0 ? WSAGetLastError() : 0;
  return n;
}

// Completes the pending receives whose sockets are readable, waiting at most `timeoutMs` for one.
void ServicePending(int timeoutMs) {
  std::vector<long> sockets;
  {
    std::lock_guard<std::mutex> guard(Pending().lock);
    for (auto const& r : Pending().receives) sockets.push_back(static_cast<long>(r.socket));
  }
  if (sockets.empty()) {
    if (timeoutMs > 0) Sleep(static_cast<DWORD>(timeoutMs));
    return;
  }
  std::vector<short> events(sockets.size(), 1), ready(sockets.size(), 0);
  int error = 0;
  if (tlm::platform::net::PollSockets(sockets.data(), events.data(), ready.data(), static_cast<int>(sockets.size()),
                                      timeoutMs, error) <= 0)
    return;
  std::lock_guard<std::mutex> guard(Pending().lock);
  auto& receives = Pending().receives;
  for (std::size_t i = 0; i < sockets.size(); ++i) {
    if (!ready[i]) continue;
    auto it = std::find_if(receives.begin(), receives.end(),
                           [&](PendingReceive const& r) { return static_cast<long>(r.socket) == sockets[i]; });
    if (it == receives.end()) continue;
    int n = TryReceive(*it, error);
    if (n < 0 && error == WSAEWOULDBLOCK) continue;
    Complete(it->overlapped, n < 0 ? static_cast<DWORD>(error) : 0, n < 0 ? 0 : static_cast<DWORD>(n));
    receives.erase(it);
  }
}

int Receive(SOCKET s, LPWSABUF buffers, DWORD count, LPDWORD received, SOCKADDR* from, int* fromLength,
            LPWSAOVERLAPPED overlapped, LPWSAOVERLAPPED_COMPLETION_ROUTINE routine) {
  if (!buffers || count == 0) {
    WSASetLastError(WSAEINVAL);
    return SOCKET_ERROR;
  }
  if (routine) {
    WSASetLastError(WSAEOPNOTSUPP);
    return SOCKET_ERROR;
  }
  PendingReceive r{s, buffers[0], from, fromLength, overlapped};
  int error = 0;
  int n = TryReceive(r, error);
  if (n >= 0) {
    if (received) *received = static_cast<DWORD>(n);
    if (overlapped) Complete(overlapped, 0, static_cast<DWORD>(n));
    return 0;
  }
  if (error != WSAEWOULDBLOCK || !overlapped) {
    WSASetLastError(error);
    return SOCKET_ERROR;
  }
  overlapped->Internal = static_cast<ULONG_PTR>(WSA_IO_PENDING);
  overlapped->InternalHigh = 0;
  {
    std::lock_guard<std::mutex> guard(Pending().lock);
    Pending().receives.push_back(r);
  }
  WSASetLastError(WSA_IO_PENDING);
  return SOCKET_ERROR;
}

}  // namespace

SOCKET WSASocketW(int af, int type, int protocol, LPWSAPROTOCOL_INFOW, UINT, DWORD dwFlags) {
  SOCKET s = socket(af, type, protocol);
  if (s == INVALID_SOCKET || !(dwFlags & WSA_FLAG_OVERLAPPED)) return s;
  ULONG on = 1;
  if (ioctlsocket(s, FIONBIO, &on) != 0) {
    int error = WSAGetLastError();
    closesocket(s);
    WSASetLastError(error);
    return INVALID_SOCKET;
  }
  return s;
}

WSAEVENT WSACreateEvent() { return CreateEventW(nullptr, TRUE, FALSE, nullptr); }
BOOL WSACloseEvent(WSAEVENT hEvent) { return CloseHandle(hEvent); }
BOOL WSASetEvent(WSAEVENT hEvent) { return SetEvent(hEvent); }
BOOL WSAResetEvent(WSAEVENT hEvent) { return ResetEvent(hEvent); }

int WSASendTo(SOCKET s, LPWSABUF lpBuffers, DWORD dwBufferCount, LPDWORD lpNumberOfBytesSent, DWORD dwFlags,
              const SOCKADDR* lpTo, int iTolen, LPWSAOVERLAPPED lpOverlapped,
              LPWSAOVERLAPPED_COMPLETION_ROUTINE lpCompletionRoutine) {
  if (!lpBuffers || dwBufferCount == 0) {
    WSASetLastError(WSAEINVAL);
    return SOCKET_ERROR;
  }
  if (lpCompletionRoutine) {
    WSASetLastError(WSAEOPNOTSUPP);
    return SOCKET_ERROR;
  }
  std::vector<char> datagram;
  for (DWORD i = 0; i < dwBufferCount; ++i)
    datagram.insert(datagram.end(), lpBuffers[i].buf, lpBuffers[i].buf + lpBuffers[i].len);
  int n = sendto(s, datagram.data(), static_cast<int>(datagram.size()), static_cast<int>(dwFlags), lpTo, iTolen);
  if (n < 0) return SOCKET_ERROR;
  if (lpNumberOfBytesSent) *lpNumberOfBytesSent = static_cast<DWORD>(n);
  if (lpOverlapped) Complete(lpOverlapped, 0, static_cast<DWORD>(n));
  return 0;
}

int WSARecv(SOCKET s, LPWSABUF lpBuffers, DWORD dwBufferCount, LPDWORD lpNumberOfBytesRecvd, LPDWORD lpFlags,
            LPWSAOVERLAPPED lpOverlapped, LPWSAOVERLAPPED_COMPLETION_ROUTINE lpCompletionRoutine) {
  if (lpFlags) *lpFlags = 0;
  return Receive(s, lpBuffers, dwBufferCount, lpNumberOfBytesRecvd, nullptr, nullptr, lpOverlapped,
                 lpCompletionRoutine);
}

int WSARecvFrom(SOCKET s, LPWSABUF lpBuffers, DWORD dwBufferCount, LPDWORD lpNumberOfBytesRecvd, LPDWORD lpFlags,
                SOCKADDR* lpFrom, int* lpFromlen, LPWSAOVERLAPPED lpOverlapped,
                LPWSAOVERLAPPED_COMPLETION_ROUTINE lpCompletionRoutine) {
  if (lpFlags) *lpFlags = 0;
  if (!lpFrom || !lpFromlen) {
    WSASetLastError(WSAEFAULT);
    return SOCKET_ERROR;
  }
  return Receive(s, lpBuffers, dwBufferCount, lpNumberOfBytesRecvd, lpFrom, lpFromlen, lpOverlapped,
                 lpCompletionRoutine);
}

BOOL WSAGetOverlappedResult(SOCKET s, LPWSAOVERLAPPED lpOverlapped, LPDWORD lpcbTransfer, BOOL fWait,
                            LPDWORD lpdwFlags) {
  if (!lpOverlapped) {
    WSASetLastError(WSAEFAULT);
    return FALSE;
  }
  while (lpOverlapped->Internal == static_cast<ULONG_PTR>(WSA_IO_PENDING)) {
    if (!fWait) {
      WSASetLastError(WSA_IO_INCOMPLETE);
      return FALSE;
    }
    ServicePending(kPollSliceMs);
  }
  (void)s;
  if (lpdwFlags) *lpdwFlags = 0;
  if (lpcbTransfer) *lpcbTransfer = static_cast<DWORD>(lpOverlapped->InternalHigh);
  if (lpOverlapped->Internal != 0) {
    WSASetLastError(static_cast<int>(lpOverlapped->Internal));
    return FALSE;
  }
  return TRUE;
}

DWORD WSAWaitForMultipleEvents(DWORD cEvents, const WSAEVENT* lphEvents, BOOL fWaitAll, DWORD dwTimeout, BOOL) {
  if (cEvents == 0 || cEvents > WSA_MAXIMUM_WAIT_EVENTS || !lphEvents) {
    WSASetLastError(WSA_INVALID_PARAMETER);
    return WSA_WAIT_FAILED;
  }
  auto start = std::chrono::steady_clock::now();
  for (;;) {
    ServicePending(0);
    DWORD signalled = 0;
    DWORD first = WSA_WAIT_FAILED;
    for (DWORD i = 0; i < cEvents; ++i) {
      DWORD state = WaitForSingleObject(lphEvents[i], 0);
      if (state == WAIT_FAILED) {
        WSASetLastError(WSA_INVALID_HANDLE);
        return WSA_WAIT_FAILED;
      }
      if (state == WAIT_OBJECT_0) {
        ++signalled;
        if (first == WSA_WAIT_FAILED) first = i;
      }
    }
    if (fWaitAll ? signalled == cEvents : signalled > 0) return WSA_WAIT_EVENT_0 + (fWaitAll ? 0 : first);
    auto elapsed = static_cast<ULONGLONG>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count() / 1000);
    if (dwTimeout != WSA_INFINITE && elapsed >= dwTimeout) return WSA_WAIT_TIMEOUT;
    DWORD left = dwTimeout == WSA_INFINITE ? kPollSliceMs : static_cast<DWORD>(dwTimeout - elapsed);
    ServicePending(static_cast<int>(std::min<DWORD>(left, kPollSliceMs)));
  }
}

namespace tlm::platform::net {
void CancelOverlapped(SOCKET s) {
  std::lock_guard<std::mutex> guard(Pending().lock);
  auto& receives = Pending().receives;
  for (auto it = receives.begin(); it != receives.end();) {
    if (it->socket == s) {
      Complete(it->overlapped, WSAENOTSOCK, 0);
      it = receives.erase(it);
    } else {
      ++it;
    }
  }
}
}  // namespace tlm::platform::net
