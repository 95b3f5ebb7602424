// Winsock 2's overlapped calls (ws2_32): overlapped sockets, socket events, overlapped sends
// and receives, and the wait on several events, as the device sweep calls them.
#pragma once

#include "tlmwin/files.h"
#include "tlmwin/types.h"
#include "tlmwin/winsocktypes.h"

using WSAEVENT = HANDLE;
using LPWSAEVENT = WSAEVENT*;
using WSAOVERLAPPED = OVERLAPPED;
using LPWSAOVERLAPPED = OVERLAPPED*;
using LPWSAOVERLAPPED_COMPLETION_ROUTINE = void (*)(DWORD dwError, DWORD cbTransferred, LPWSAOVERLAPPED lpOverlapped,
                                                    DWORD dwFlags);

struct WSABUF {
  ULONG len;
  CHAR* buf;
};
using LPWSABUF = WSABUF*;

#define WSA_FLAG_OVERLAPPED 0x01u
#define WSA_INVALID_EVENT (static_cast<WSAEVENT>(nullptr))
#define WSA_IO_PENDING 997L
#define WSA_IO_INCOMPLETE 996L
#define WSA_INVALID_HANDLE 6L
#define WSA_INVALID_PARAMETER 87L
#define WSA_MAXIMUM_WAIT_EVENTS 64u
#define WSA_WAIT_EVENT_0 0u
#define WSA_WAIT_IO_COMPLETION 0xC0u
#define WSA_WAIT_TIMEOUT 0x102u
#define WSA_WAIT_FAILED 0xFFFFFFFFu
#define WSA_INFINITE 0xFFFFFFFFu

/// A socket; with WSA_FLAG_OVERLAPPED its sends and receives may complete later.
TLM_API SOCKET WSASocketW(int af, int type, int protocol, LPWSAPROTOCOL_INFOW lpProtocolInfo, UINT g, DWORD dwFlags);
/// A manual-reset event, not signalled.
TLM_API WSAEVENT WSACreateEvent();
TLM_API BOOL WSACloseEvent(WSAEVENT hEvent);
TLM_API BOOL WSASetEvent(WSAEVENT hEvent);
TLM_API BOOL WSAResetEvent(WSAEVENT hEvent);
/// Sends one datagram of the buffers; with an overlapped record its event is signalled when done.
TLM_API int WSASendTo(SOCKET s, LPWSABUF lpBuffers, DWORD dwBufferCount, LPDWORD lpNumberOfBytesSent, DWORD dwFlags,
                      const SOCKADDR* lpTo, int iTolen, LPWSAOVERLAPPED lpOverlapped,
                      LPWSAOVERLAPPED_COMPLETION_ROUTINE lpCompletionRoutine);
/// Receives one datagram into the first buffer; with an overlapped record and nothing waiting,
/// SOCKET_ERROR with WSA_IO_PENDING, the event signalled once a datagram was taken.
TLM_API int WSARecv(SOCKET s, LPWSABUF lpBuffers, DWORD dwBufferCount, LPDWORD lpNumberOfBytesRecvd, LPDWORD lpFlags,
                    LPWSAOVERLAPPED lpOverlapped, LPWSAOVERLAPPED_COMPLETION_ROUTINE lpCompletionRoutine);
/// WSARecv that also gives the sender.
TLM_API int WSARecvFrom(SOCKET s, LPWSABUF lpBuffers, DWORD dwBufferCount, LPDWORD lpNumberOfBytesRecvd,
                        LPDWORD lpFlags, SOCKADDR* lpFrom, int* lpFromlen, LPWSAOVERLAPPED lpOverlapped,
                        LPWSAOVERLAPPED_COMPLETION_ROUTINE lpCompletionRoutine);
/// The result of an overlapped operation; WSA_IO_INCOMPLETE while it is pending (and fWait false).
TLM_API BOOL WSAGetOverlappedResult(SOCKET s, LPWSAOVERLAPPED lpOverlapped, LPDWORD lpcbTransfer, BOOL fWait,
                                    LPDWORD lpdwFlags);
/// Waits until one (or every) event is signalled, completing pending receives meanwhile:
/// WSA_WAIT_EVENT_0 + the index, WSA_WAIT_TIMEOUT or WSA_WAIT_FAILED.
TLM_API DWORD WSAWaitForMultipleEvents(DWORD cEvents, const WSAEVENT* lphEvents, BOOL fWaitAll, DWORD dwTimeout,
                                       BOOL fAlertable);

namespace tlm::platform::net {
/// Forgets the pending operations of a socket that is being closed.
void CancelOverlapped(SOCKET s);
}  // namespace tlm::platform::net
