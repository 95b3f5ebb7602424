// The workstation's logged-on user: NetWkstaUserGetInfo at levels 0 and 1, NetApiBufferFree.
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "tlmwin/errors.h"
#include "tlmwin/kernel.h"
#include "tlmwin/security.h"
#include "tlmwin/shell.h"

#ifndef ERROR_NO_SUCH_LOGON_SESSION
#define ERROR_NO_SUCH_LOGON_SESSION 1312L
#endif

namespace {

// The calling thread's user name and logon domain, as the account's "DOMAIN\name" gives them.
bool LoggedOnUser(std::u16string& name, std::u16string& domain) {
  ULONG size = 0;
  ::GetUserNameExW(NameSamCompatible, nullptr, &size);
  if (size == 0) return false;
  std::vector<WCHAR> buffer(size + 1, 0);
  if (!::GetUserNameExW(NameSamCompatible, buffer.data(), &size)) return false;
  std::u16string full(buffer.data());
  std::size_t slash = full.find(u'\\');
  domain = slash == std::u16string::npos ? std::u16string() : full.substr(0, slash);
  name = slash == std::u16string::npos ? full : full.substr(slash + 1);
  return true;
}

// One block that holds the record and, after it, every text it points at.
template <class Record>
LPBYTE PackRecord(std::vector<std::u16string> const& texts, LMSTR Record::*const* fields) {
  std::size_t bytes = sizeof(Record);
  for (auto const& text : texts) bytes += (text.size() + 1) * sizeof(WCHAR);
  auto* block = static_cast<LPBYTE>(std::calloc(1, bytes));
  if (!block) return nullptr;
  auto* record = reinterpret_cast<Record*>(block);
  auto* place = reinterpret_cast<WCHAR*>(block + sizeof(Record));
  for (std::size_t i = 0; i < texts.size(); ++i) {
    record->*fields[i] = place;
    std::memcpy(place, texts[i].data(), texts[i].size() * sizeof(WCHAR));
    place += texts[i].size() + 1;
  }
  return block;
}

}  // namespace

NET_API_STATUS NetWkstaUserGetInfo(LMSTR reserved, DWORD level, LPBYTE* bufptr) {
  if (!bufptr || reserved) return ERROR_INVALID_PARAMETER;
  *bufptr = nullptr;
  if (level != 0 && level != 1) return ERROR_INVALID_LEVEL;
  std::u16string name, domain;
  if (!LoggedOnUser(name, domain)) return ERROR_NO_SUCH_LOGON_SESSION;
  LPBYTE block = nullptr;
  if (level == 0) {
    static LMSTR WKSTA_USER_INFO_0::*const kFields[] = {&WKSTA_USER_INFO_0::wkui0_username};
    block = PackRecord<WKSTA_USER_INFO_0>({name}, kFields);
  } else {
    // The logon server of a local account is the machine itself.
    static LMSTR WKSTA_USER_INFO_1::*const kFields[] = {&WKSTA_USER_INFO_1::wkui1_username,
                                                       &WKSTA_USER_INFO_1::wkui1_logon_domain,
                                                       &WKSTA_USER_INFO_1::wkui1_oth_domains,
                                                       &WKSTA_USER_INFO_1::wkui1_logon_server};
    block = PackRecord<WKSTA_USER_INFO_1>({name, domain, std::u16string(), domain}, kFields);
  }
  if (!block) return ERROR_NOT_ENOUGH_MEMORY;
  *bufptr = block;
  return NERR_Success;
}

NET_API_STATUS NetApiBufferFree(LPVOID Buffer) {
  std::free(Buffer);
  return NERR_Success;
}
