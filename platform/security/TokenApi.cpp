// The token calls of the Win32 interface: opening process and thread tokens, reading their
// information, membership tests, copies and privilege changes.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "security/Token.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/errors.h"
#include "tlmwin/kernel.h"

using namespace tlm::platform;

namespace {

bool IsCurrentProcess(HANDLE process) { return process == GetCurrentProcess(); }

bool IsCurrentThread(HANDLE thread) {
  return thread == GetCurrentThread() || (thread && GetThreadId(thread) == GetCurrentThreadId());
}

DWORD SessionId() {
  std::string text = HostProfile::Get("session", "id", "1");
  char* end = nullptr;
  unsigned long value = std::strtoul(text.c_str(), &end, 10);
  return end && *end == 0 && !text.empty() ? static_cast<DWORD>(value) : 1;
}

// The logon session of a token's user: the same for every token of that user in this host session
// until the machine restarts (the boot id changes), different for another user or session.
LUID LogonSession(const Token& token) {
  std::string boot;
  std::ifstream("/proc/sys/kernel/random/boot_id") >> boot;
  std::uint64_t hash = 1469598103934665603ull;  // FNV-1a
  auto mix = [&hash](const unsigned char* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
  };
  mix(reinterpret_cast<const unsigned char*>(boot.data()), boot.size());
  DWORD session = SessionId();
  mix(reinterpret_cast<const unsigned char*>(&session), sizeof session);
  mix(token.User().data(), token.User().size());
  LUID id{static_cast<DWORD>(hash), static_cast<LONG>((hash >> 32) & 0x7FFFFFFF)};
  if (id.LowPart == 0 && id.HighPart == 0) id.LowPart = 1;
  return id;
}

// Writes a structure of SID_AND_ATTRIBUTES entries followed by their SIDs at `out`: the entries
// start `head` bytes in, the SIDs after the last entry.
void WriteEntries(BYTE* out, std::size_t head, const std::vector<Token::Group>& entries) {
  BYTE* sids = out + head + entries.size() * sizeof(SID_AND_ATTRIBUTES);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    std::memcpy(sids, entries[i].sid.data(), entries[i].sid.size());
    SID_AND_ATTRIBUTES entry{sids, entries[i].attributes};
    std::memcpy(out + head + i * sizeof(SID_AND_ATTRIBUTES), &entry, sizeof entry);
    sids += entries[i].sid.size();
  }
}

std::size_t EntriesSize(std::size_t head, const std::vector<Token::Group>& entries) {
  std::size_t size = head + entries.size() * sizeof(SID_AND_ATTRIBUTES);
  for (const auto& e : entries) size += e.sid.size();
  return size;
}

// One class of information: its bytes are built into `out` once its size is known to fit.
struct Information {
  std::size_t size = 0;
  bool fixedSize = false;
  std::vector<BYTE> fixed;                        // for the fixed-size classes
  std::size_t head = 0;                           // for the entry lists
  std::vector<Token::Group> entries;
  std::vector<LUID_AND_ATTRIBUTES> privileges;    // for TokenPrivileges
  bool isPrivileges = false;
};

template <class T>
Information Fixed(T value) {
  Information info;
  info.fixedSize = true;
  info.fixed.resize(sizeof value);
  std::memcpy(info.fixed.data(), &value, sizeof value);
  info.size = sizeof value;
  return info;
}

Information List(std::size_t head, std::vector<Token::Group> entries) {
  Information info;
  info.head = head;
  info.entries = std::move(entries);
  info.size = EntriesSize(head, info.entries);
  return info;
}

bool Describe(const Token& token, TOKEN_INFORMATION_CLASS kind, Information& info) {
  switch (kind) {
    case TokenUser:
      info = List(0, {{token.User(), 0}});
      return true;
    case TokenGroups:
      info = List(offsetof(TOKEN_GROUPS, Groups), token.Groups());
      return true;
    case TokenPrimaryGroup: {
      // TOKEN_PRIMARY_GROUP is one pointer: the entry list with its attributes cut off.
      info = List(0, {{token.PrimaryGroup(), 0}});
      info.size -= sizeof(SID_AND_ATTRIBUTES) - sizeof(PSID);
      return true;
    }
    case TokenIntegrityLevel:
      info = List(0, {{IntegritySid(token.IntegrityLevel()), SE_GROUP_INTEGRITY | SE_GROUP_INTEGRITY_ENABLED}});
      return true;
    case TokenPrivileges:
      info.isPrivileges = true;
      info.privileges = token.Privileges();
      info.size = offsetof(TOKEN_PRIVILEGES, Privileges) + info.privileges.size() * sizeof(LUID_AND_ATTRIBUTES);
      return true;
    case TokenType:
      info = Fixed(static_cast<DWORD>(token.Type()));
      return true;
    case TokenImpersonationLevel:
      if (token.Type() != TokenImpersonation) return false;
      info = Fixed(static_cast<DWORD>(token.Level()));
      return true;
    case TokenSessionId:
      info = Fixed(SessionId());
      return true;
    case TokenElevation:
      info = Fixed(TOKEN_ELEVATION{token.Elevated() ? 1u : 0u});
      return true;
    case TokenElevationType:
      info = Fixed(static_cast<DWORD>(token.Elevated() ? TokenElevationTypeFull : TokenElevationTypeDefault));
      return true;
    case TokenStatistics: {
      TOKEN_STATISTICS statistics{};
      statistics.TokenId = {static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(&token)),
                            static_cast<LONG>((reinterpret_cast<std::uintptr_t>(&token) >> 32) & 0x7FFFFFFF)};
      statistics.AuthenticationId = LogonSession(token);
      statistics.ExpirationTime.QuadPart = 0x7FFFFFFFFFFFFFFFll;  // never
      statistics.TokenType = static_cast<DWORD>(token.Type());
      statistics.ImpersonationLevel = token.Type() == TokenImpersonation ? static_cast<DWORD>(token.Level()) : 0;
      statistics.GroupCount = static_cast<DWORD>(token.Groups().size());
      statistics.PrivilegeCount = static_cast<DWORD>(token.Privileges().size());
      statistics.ModifiedId = statistics.TokenId;
      info = Fixed(statistics);
      return true;
    }
    default:
      return false;
  }
}

void Write(const Information& info, BYTE* out) {
  if (info.fixedSize) {
    std::memcpy(out, info.fixed.data(), info.fixed.size());
    return;
  }
  if (info.isPrivileges) {
    DWORD count = static_cast<DWORD>(info.privileges.size());
    std::memcpy(out, &count, sizeof count);
    if (count)
      std::memcpy(out + offsetof(TOKEN_PRIVILEGES, Privileges), info.privileges.data(),
                  info.privileges.size() * sizeof(LUID_AND_ATTRIBUTES));
    return;
  }
  if (info.head) {
    DWORD count = static_cast<DWORD>(info.entries.size());
    std::memcpy(out, &count, sizeof count);
  }
  if (info.size < EntriesSize(info.head, info.entries)) {
    // TOKEN_PRIMARY_GROUP: the pointer, then the SID.
    const SidBytes& sid = info.entries.front().sid;
    BYTE* place = out + sizeof(PSID);
    std::memcpy(place, sid.data(), sid.size());
    PSID pointer = place;
    std::memcpy(out, &pointer, sizeof pointer);
    return;
  }
  WriteEntries(out, info.head, info.entries);
}

}  // namespace

BOOL OpenProcessToken(HANDLE ProcessHandle, DWORD DesiredAccess, PHANDLE TokenHandle) {
  if (!TokenHandle) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *TokenHandle = nullptr;
  std::shared_ptr<Token> token;
  if (IsCurrentProcess(ProcessHandle)) {
    token = ProcessToken();
  } else {
    DWORD pid = GetProcessId(ProcessHandle);
    if (!pid) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    token = TokenOfProcessId(static_cast<pid_t>(pid));
    if (!token) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
  }
  *TokenHandle = InsertTokenHandle(std::move(token), DesiredAccess);
  return *TokenHandle != nullptr;
}

BOOL OpenThreadToken(HANDLE ThreadHandle, DWORD DesiredAccess, BOOL OpenAsSelf, PHANDLE TokenHandle) {
  if (!TokenHandle) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *TokenHandle = nullptr;
  if (!IsCurrentThread(ThreadHandle)) {
    // Another thread's impersonation lives in that thread alone.
    SetLastError(ThreadHandle ? ERROR_NOT_SUPPORTED : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::shared_ptr<Token> token = ThreadToken();
  if (!token) {
    SetLastError(ERROR_NO_TOKEN);
    return FALSE;
  }
  *TokenHandle = InsertTokenHandle(std::move(token), DesiredAccess);
  return *TokenHandle != nullptr;
}

BOOL GetTokenInformation(HANDLE TokenHandle, TOKEN_INFORMATION_CLASS TokenInformationClass, LPVOID TokenInformation,
                         DWORD TokenInformationLength, PDWORD ReturnLength) {
  if (!ReturnLength) {
    SetLastError(ERROR_NOACCESS);
    return FALSE;
  }
  *ReturnLength = 0;
  std::shared_ptr<Token> token = TokenOfHandle(TokenHandle, TOKEN_QUERY);
  if (!token) return FALSE;
  Information info;
  if (!Describe(*token, TokenInformationClass, info)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *ReturnLength = static_cast<DWORD>(info.size);
  if (!TokenInformation || TokenInformationLength < info.size) {
    SetLastError(info.fixedSize ? ERROR_BAD_LENGTH : ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  Write(info, static_cast<BYTE*>(TokenInformation));
  return TRUE;
}

BOOL CheckTokenMembership(HANDLE TokenHandle, PSID SidToCheck, PBOOL IsMember) {
  if (!IsMember || !IsValidSid(SidToCheck)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *IsMember = FALSE;
  std::shared_ptr<Token> token;
  if (!TokenHandle) {
    token = EffectiveToken();
  } else {
    token = TokenOfHandle(TokenHandle, TOKEN_QUERY);
    if (!token) return FALSE;
    if (token->Type() != TokenImpersonation) {
      SetLastError(ERROR_NO_IMPERSONATION_TOKEN);  // as Windows: a primary token must be duplicated first
      return FALSE;
    }
  }
  *IsMember = token->Holds(CopySidBytes(SidToCheck)) ? TRUE : FALSE;
  return TRUE;
}

BOOL DuplicateTokenEx(HANDLE hExistingToken, DWORD dwDesiredAccess, LPSECURITY_ATTRIBUTES lpTokenAttributes,
                      SECURITY_IMPERSONATION_LEVEL ImpersonationLevel, TOKEN_TYPE TokenType, PHANDLE phNewToken) {
  if (!phNewToken || (TokenType != TokenPrimary && TokenType != ::TokenImpersonation) ||
      ImpersonationLevel < SecurityAnonymous || ImpersonationLevel > SecurityDelegation) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *phNewToken = nullptr;
  std::shared_ptr<Token> token = TokenOfHandle(hExistingToken, TOKEN_DUPLICATE);
  if (!token) return FALSE;
  if (token->Type() == ::TokenImpersonation && ImpersonationLevel > token->Level()) {
    SetLastError(ERROR_BAD_IMPERSONATION_LEVEL);
    return FALSE;
  }
  // Access 0 asks for the access of the existing handle.
  ACCESS_MASK access = dwDesiredAccess;
  if (!access) access = HandleTable::FindAs<::tlm::platform::TokenHandle>(hExistingToken)->Access();
  *phNewToken = InsertTokenHandle(token->Copy(TokenType, ImpersonationLevel), access);
  return *phNewToken != nullptr;
}

BOOL DuplicateToken(HANDLE ExistingTokenHandle, SECURITY_IMPERSONATION_LEVEL ImpersonationLevel,
                    PHANDLE DuplicateTokenHandle) {
  return DuplicateTokenEx(ExistingTokenHandle, TOKEN_IMPERSONATE | TOKEN_QUERY, nullptr, ImpersonationLevel,
                          ::TokenImpersonation, DuplicateTokenHandle);
}

BOOL AdjustTokenPrivileges(HANDLE TokenHandle, BOOL DisableAllPrivileges, PTOKEN_PRIVILEGES NewState,
                           DWORD BufferLength, PTOKEN_PRIVILEGES PreviousState, PDWORD ReturnLength) {
  if (!DisableAllPrivileges && !NewState) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::shared_ptr<Token> token =
      TokenOfHandle(TokenHandle, TOKEN_ADJUST_PRIVILEGES | (PreviousState ? TOKEN_QUERY : 0u));
  if (!token) return FALSE;

  bool notAll = false, written = true;
  bool changed = token->EditPrivileges([&](std::vector<LUID_AND_ATTRIBUTES>& privileges) {
    std::vector<LUID_AND_ATTRIBUTES> previous;
    auto change = [&](LUID_AND_ATTRIBUTES& held, DWORD wanted) {
      DWORD now = (held.Attributes & ~SE_PRIVILEGE_ENABLED) | (wanted & SE_PRIVILEGE_ENABLED);
      if (now == held.Attributes) return;
      previous.push_back(held);
      held.Attributes = now;
    };
    if (DisableAllPrivileges) {
      for (auto& held : privileges) change(held, 0);
    } else {
      for (DWORD i = 0; i < NewState->PrivilegeCount; ++i) {
        const LUID_AND_ATTRIBUTES& asked = NewState->Privileges[i];
        auto held = std::find_if(privileges.begin(), privileges.end(), [&](const LUID_AND_ATTRIBUTES& p) {
          return p.Luid.LowPart == asked.Luid.LowPart && p.Luid.HighPart == asked.Luid.HighPart;
        });
        if (held == privileges.end()) {
          notAll = true;
        } else if (asked.Attributes & SE_PRIVILEGE_REMOVED) {
          previous.push_back(*held);
          privileges.erase(held);
        } else {
          change(*held, asked.Attributes);
        }
      }
    }
    if (!PreviousState) return true;
    std::size_t needed = offsetof(TOKEN_PRIVILEGES, Privileges) + previous.size() * sizeof(LUID_AND_ATTRIBUTES);
    if (ReturnLength) *ReturnLength = static_cast<DWORD>(needed);
    if (BufferLength < needed) return written = false;  // nothing is changed
    DWORD count = static_cast<DWORD>(previous.size());
    auto* out = reinterpret_cast<BYTE*>(PreviousState);
    std::memcpy(out, &count, sizeof count);
    if (count)
      std::memcpy(out + offsetof(TOKEN_PRIVILEGES, Privileges), previous.data(), count * sizeof(LUID_AND_ATTRIBUTES));
    return true;
  });
  if (!changed || !written) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  SetLastError(notAll ? ERROR_NOT_ALL_ASSIGNED : ERROR_SUCCESS);
  return TRUE;
}
