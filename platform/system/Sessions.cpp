// Terminal-services sessions of the host profile: the one session of this machine, its id,
// user, connection state and client protocol.
#include <pwd.h>
#include <unistd.h>

#include <cerrno>

#include <cstring>
#include <vector>

#include "system/Profile.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/errors.h"
#include "tlmwin/memory.h"
#include "tlmwin/system.h"
#include "tlmwin/unicode.h"

using namespace tlm::platform;

namespace {

DWORD SessionId() { return ProfileNumber("session", "id", 1); }

// The client protocol of the profile's [session] remote: off (the console), rdp or on, ica.
USHORT Protocol() {
  std::string remote = ProfileWord("session", "remote", "off");
  if (remote == "ica" || remote == "citrix") return WTS_PROTOCOL_TYPE_ICA;
  if (remote == "off" || remote == "no" || remote == "false" || remote == "0") return WTS_PROTOCOL_TYPE_CONSOLE;
  return WTS_PROTOCOL_TYPE_RDP;
}

std::u16string StationName() {
  switch (Protocol()) {
    case WTS_PROTOCOL_TYPE_ICA:
      return u"ICA-tcp#0";
    case WTS_PROTOCOL_TYPE_RDP:
      return u"RDP-Tcp#0";
    default:
      return u"Console";
  }
}

// The session belongs to the process's own user, whoever a thread impersonates.
std::u16string SessionUser() {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  while (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE && buffer.size() < (1u << 24))
    buffer.resize(buffer.size() * 2);
  if (found && found->pw_name && *found->pw_name) return Utf8ToUtf16(found->pw_name);
  return Utf8ToUtf16("uid" + std::to_string(geteuid()));
}

bool Deliver(const void* data, std::size_t size, LPWSTR* buffer, DWORD* bytes) {
  void* block = LocalAlloc(LMEM_FIXED, size);
  if (!block) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  std::memcpy(block, data, size);
  *buffer = static_cast<LPWSTR>(block);
  *bytes = static_cast<DWORD>(size);
  return true;
}

bool DeliverText(const std::u16string& text, LPWSTR* buffer, DWORD* bytes) {
  return Deliver(text.c_str(), (text.size() + 1) * sizeof(WCHAR), buffer, bytes);
}

bool IsOurSession(DWORD session) { return session == WTS_CURRENT_SESSION || session == SessionId(); }

}  // namespace

BOOL ProcessIdToSessionId(DWORD dwProcessId, DWORD* pSessionId) {
  if (!pSessionId) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *pSessionId = SessionId();
  return TRUE;
}

DWORD WTSGetActiveConsoleSessionId() { return Protocol() == WTS_PROTOCOL_TYPE_CONSOLE ? SessionId() : 0xFFFFFFFFu; }

BOOL WTSQuerySessionInformationW(HANDLE hServer, DWORD SessionId, WTS_INFO_CLASS WTSInfoClass, LPWSTR* ppBuffer,
                                 DWORD* pBytesReturned) {
  if (!ppBuffer || !pBytesReturned) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *ppBuffer = nullptr;
  *pBytesReturned = 0;
  if (hServer != WTS_CURRENT_SERVER_HANDLE) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!IsOurSession(SessionId)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  switch (WTSInfoClass) {
    case WTSSessionId: {
      DWORD id = ::SessionId();
      return Deliver(&id, sizeof id, ppBuffer, pBytesReturned);
    }
    case WTSUserName:
      return DeliverText(SessionUser(), ppBuffer, pBytesReturned);
    case WTSDomainName:
      return DeliverText(Utf8ToUtf16(HostProfile::Get("system", "computer_name", "TLMHOST")), ppBuffer,
                         pBytesReturned);
    case WTSWinStationName:
      return DeliverText(StationName(), ppBuffer, pBytesReturned);
    case WTSConnectState: {
      DWORD state = WTSActive;
      return Deliver(&state, sizeof state, ppBuffer, pBytesReturned);
    }
    case WTSClientProtocolType: {
      USHORT protocol = Protocol();
      return Deliver(&protocol, sizeof protocol, ppBuffer, pBytesReturned);
    }
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
  }
}

BOOL WTSEnumerateSessionsW(HANDLE hServer, DWORD Reserved, DWORD Version, PWTS_SESSION_INFOW* ppSessionInfo,
                           DWORD* pCount) {
  if (!ppSessionInfo || !pCount || Reserved != 0 || Version != 1) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *ppSessionInfo = nullptr;
  *pCount = 0;
  if (hServer != WTS_CURRENT_SERVER_HANDLE) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // One block: the entry, then its station name.
  std::u16string station = StationName();
  std::size_t size = sizeof(WTS_SESSION_INFOW) + (station.size() + 1) * sizeof(WCHAR);
  auto* block = static_cast<BYTE*>(LocalAlloc(LMEM_FIXED, size));
  if (!block) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  auto* name = reinterpret_cast<WCHAR*>(block + sizeof(WTS_SESSION_INFOW));
  std::memcpy(name, station.c_str(), (station.size() + 1) * sizeof(WCHAR));
  auto* info = reinterpret_cast<WTS_SESSION_INFOW*>(block);
  *info = WTS_SESSION_INFOW{SessionId(), name, WTSActive};
  *ppSessionInfo = info;
  *pCount = 1;
  return TRUE;
}

void WTSFreeMemory(PVOID pMemory) { LocalFree(pMemory); }
