// XcvDataW: the transceive commands of the local port monitor and the standard TCP/IP port
// monitor, on ",XcvMonitor NAME" and ",XcvPort NAME" handles.
#include <arpa/inet.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "registry/RegistryBatch.h"
#include "spooler/ApiGuard.h"
#include "spooler/PortStore.h"
#include "spooler/RegKey.h"
#include "spooler/SpoolerHandle.h"
#include "spooler/SpoolerState.h"
#include "tlmwin/crypt.h"
#include "tlmwin/errors.h"
#include "tlmwin/memory.h"
#include "tlmwin/spooler.h"
#include "tlmwin/unicode.h"

namespace tlm::platform::spooler {
namespace {

// Clears a secret's bytes so that they do not linger in freed memory.
void SecureZero(void* data, std::size_t size) {
  volatile BYTE* bytes = static_cast<volatile BYTE*>(data);
  while (size--) *bytes++ = 0;
}

// The caller's output of one command.
struct Output {
  PBYTE data;
  DWORD size;
  PDWORD needed;
};

DWORD AnswerBytes(const Output& out, const void* bytes, DWORD size) {
  *out.needed = size;
  if (!out.data || out.size < size) return ERROR_INSUFFICIENT_BUFFER;
  std::memcpy(out.data, bytes, size);
  return ERROR_SUCCESS;
}

DWORD AnswerText(const Output& out, const std::u16string& text) {
  return AnswerBytes(out, text.c_str(), static_cast<DWORD>((text.size() + 1) * 2));
}

// A NUL-terminated text of at most `count` characters from a fixed field; empty when unterminated.
std::u16string FieldText(const WCHAR* field, std::size_t count) {
  std::size_t n = 0;
  while (n < count && field[n]) ++n;
  return n == count ? std::u16string() : std::u16string(field, n);
}

void CopyField(WCHAR* field, std::size_t count, const std::u16string& text) {
  std::size_t n = std::min(text.size(), count - 1);
  std::memcpy(field, text.data(), n * 2);
  field[n] = 0;
}

// The input text of a local-port command (with or without its terminator).
std::u16string InputText(PBYTE input, DWORD size) {
  if (!input) return {};
  std::u16string text(size / 2, u'\0');
  std::memcpy(text.data(), input, text.size() * 2);
  if (auto end = text.find(u'\0'); end != std::u16string::npos) text.resize(end);
  return text;
}

bool IsValidPortName(const std::u16string& name) {
  return !name.empty() && name.size() < MAX_PORTNAME_LEN * 4 && name.find(u',') == std::u16string::npos;
}

// A host name or an address literal: letters, digits and . - _ : [ ] % only.
bool IsValidHostAddress(const std::u16string& host) {
  if (host.empty()) return false;
  for (char16_t c : host) {
    bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.' ||
              c == u'-' || c == u'_' || c == u':' || c == u'[' || c == u']' || c == u'%';
    if (!ok) return false;
  }
  return true;
}

bool IsIpv4(const std::u16string& host) {
  in_addr address{};
  return inet_pton(AF_INET, Utf16ToUtf8(host).c_str(), &address) == 1;
}

LSTATUS StoreCommunity(RegKey& key, const std::u16string& community) {
  DATA_BLOB in{static_cast<DWORD>(community.size() * 2),
               reinterpret_cast<BYTE*>(const_cast<char16_t*>(community.data()))};
  DATA_BLOB out{};
  if (!CryptProtectData(&in, u"SNMP Community", nullptr, nullptr, nullptr,
                        CRYPTPROTECT_UI_FORBIDDEN | CRYPTPROTECT_LOCAL_MACHINE, &out))
    return static_cast<LSTATUS>(GetLastError());
  LSTATUS status = key.SetBytes(u"SNMP Community", REG_BINARY, out.pbData, out.cbData);
  LocalFree(out.pbData);
  return status;
}

std::u16string ReadCommunity(const RegKey& key) {
  DWORD type = 0;
  auto bytes = key.Bytes(u"SNMP Community", &type);
  if (!bytes) return {};
  if (type == REG_SZ) return key.String(u"SNMP Community");
  DATA_BLOB in{static_cast<DWORD>(bytes->size()), bytes->data()};
  DATA_BLOB out{};
  if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) return {};
  std::u16string text(out.cbData / 2, u'\0');
  std::memcpy(text.data(), out.pbData, text.size() * 2);
  SecureZero(out.pbData, out.cbData);
  LocalFree(out.pbData);
  return text;
}

// Writes the configuration of a TCP/IP port from the monitor's structure.
DWORD StoreTcpPort(const PORT_DATA_1& data, const std::u16string& name) {
  const std::u16string host = FieldText(data.sztHostAddress, MAX_NETWORKNAME_LEN);
  if (!IsValidHostAddress(host)) return ERROR_INVALID_PARAMETER;
  if (data.dwProtocol != PROTOCOL_RAWTCP_TYPE && data.dwProtocol != PROTOCOL_LPR_TYPE) return ERROR_INVALID_PARAMETER;
  DWORD portNumber = data.dwPortNumber;
  if (portNumber == 0) portNumber = data.dwProtocol == PROTOCOL_LPR_TYPE ? 515 : 9100;
  if (portNumber > 65535) return ERROR_INVALID_PARAMETER;
  std::u16string community = FieldText(data.sztSNMPCommunity, MAX_SNMP_COMMUNITY_STR_LEN);
  if (community.empty()) community = u"public";
  RegKey key = RegKey::Create(HKEY_LOCAL_MACHINE, MonitorPortKey(kTcpMonitor, name));
  if (!key.Valid()) return key.Status();
  const bool ipv4 = IsIpv4(host);
  LSTATUS s = ERROR_SUCCESS;
  auto step = [&](LSTATUS result) {
    if (s == ERROR_SUCCESS) s = result;
  };
  step(key.SetString(u"HostName", ipv4 ? u"" : host));
  step(key.SetString(u"IPAddress", ipv4 ? host : u""));
  step(key.SetDword(u"PortNumber", portNumber));
  step(key.SetDword(u"Protocol", data.dwProtocol));
  step(key.SetDword(u"Version", 1));
  step(key.SetString(u"Queue", FieldText(data.sztQueue, MAX_QUEUENAME_LEN)));
  step(key.SetDword(u"Double Spool", data.dwDoubleSpool));
  step(key.SetDword(u"SNMP Enabled", data.dwSNMPEnabled));
  step(key.SetDword(u"SNMP Index", data.dwSNMPDevIndex));
  step(StoreCommunity(key, community));
  return static_cast<DWORD>(s);
}

DWORD TcpAddPort(const SpoolerHandle& handle, PBYTE input, DWORD size) {
  if (!handle.Has(SERVER_ACCESS_ADMINISTER)) return ERROR_ACCESS_DENIED;
  if (!input || size < sizeof(PORT_DATA_1)) return ERROR_INVALID_PARAMETER;
  PORT_DATA_1 data;
  std::memcpy(&data, input, sizeof data);
  if (data.dwVersion != 1) return ERROR_INVALID_LEVEL;
  const std::u16string name = FieldText(data.sztPortName, MAX_PORTNAME_LEN);
  if (!IsValidPortName(name) || name.find(u'\\') != std::u16string::npos) return ERROR_INVALID_PARAMETER;
  SpoolerLock lock;
  if (PortExists(name)) return ERROR_ALREADY_EXISTS;
  // The port's key and its values are one transaction, so no half-made port is ever seen.
  registry::RegistryBatch batch;
  if (batch.Status() != ERROR_SUCCESS) return static_cast<DWORD>(batch.Status());
  if (DWORD status = StoreTcpPort(data, name); status != ERROR_SUCCESS) return status;
  return static_cast<DWORD>(batch.Commit());
}

DWORD DeleteMonitorPort(const SpoolerHandle& handle, const std::u16string& name) {
  if (!handle.Has(SERVER_ACCESS_ADMINISTER)) return ERROR_ACCESS_DENIED;
  SpoolerLock lock;
  std::u16string monitor;
  if (!PortExists(name, &monitor) || !SameName(monitor, handle.Name())) return ERROR_UNKNOWN_PORT;
  if (PortInUse(name)) return ERROR_BUSY;
  if (SameName(monitor, kLocalMonitor)) return static_cast<DWORD>(RegKey::Open(HKEY_LOCAL_MACHINE, kLocalPortsKey).Delete(name.c_str()));
  return static_cast<DWORD>(SHDeleteKeyW(HKEY_LOCAL_MACHINE, MonitorPortKey(monitor, name).c_str()));
}

DWORD TcpGetConfigInfo(const std::u16string& name, PBYTE input, DWORD size, const Output& out) {
  if (!input || size < sizeof(CONFIG_INFO_DATA_1)) return ERROR_INVALID_PARAMETER;
  RegKey key = RegKey::Open(HKEY_LOCAL_MACHINE, MonitorPortKey(kTcpMonitor, name));
  if (!key.Valid()) return ERROR_UNKNOWN_PORT;
  PORT_DATA_1 data{};
  CopyField(data.sztPortName, MAX_PORTNAME_LEN, name);
  data.dwVersion = 1;
  data.dwProtocol = key.Dword(u"Protocol", PROTOCOL_RAWTCP_TYPE);
  data.cbSize = sizeof data;
  std::u16string host = key.String(u"HostName");
  const std::u16string ip = key.String(u"IPAddress");
  CopyField(data.sztHostAddress, MAX_NETWORKNAME_LEN, host.empty() ? ip : host);
  std::u16string community = ReadCommunity(key);
  CopyField(data.sztSNMPCommunity, MAX_SNMP_COMMUNITY_STR_LEN, community);
  SecureZero(community.data(), community.size() * 2);
  data.dwDoubleSpool = key.Dword(u"Double Spool");
  CopyField(data.sztQueue, MAX_QUEUENAME_LEN, key.String(u"Queue"));
  CopyField(data.sztIPAddress, MAX_IPADDR_STR_LEN, ip);
  data.dwPortNumber = key.Dword(u"PortNumber", 9100);
  data.dwSNMPEnabled = key.Dword(u"SNMP Enabled");
  data.dwSNMPDevIndex = key.Dword(u"SNMP Index", 1);
  DWORD status = AnswerBytes(out, &data, sizeof data);
  SecureZero(&data, sizeof data);
  return status;
}

DWORD MonitorCommand(const SpoolerHandle& handle, const std::u16string& command, PBYTE input, DWORD size,
                     const Output& out) {
  const bool tcp = SameName(handle.Name(), kTcpMonitor);
  const bool local = SameName(handle.Name(), kLocalMonitor);
  if (tcp && command == u"AddPort") return TcpAddPort(handle, input, size);
  if (tcp && command == u"DeletePort") {
    if (!input || size < sizeof(DELETE_PORT_DATA_1)) return ERROR_INVALID_PARAMETER;
    DELETE_PORT_DATA_1 data;
    std::memcpy(&data, input, sizeof data);
    return DeleteMonitorPort(handle, FieldText(data.psztPortName, MAX_PORTNAME_LEN));
  }
  if (local && command == u"AddPort") {
    if (!handle.Has(SERVER_ACCESS_ADMINISTER)) return ERROR_ACCESS_DENIED;
    const std::u16string name = InputText(input, size);
    if (!IsValidPortName(name)) return ERROR_INVALID_PARAMETER;
    SpoolerLock lock;
    if (PortExists(name)) return ERROR_ALREADY_EXISTS;
    return static_cast<DWORD>(RegKey::Create(HKEY_LOCAL_MACHINE, kLocalPortsKey).SetString(name.c_str(), u""));
  }
  if (local && command == u"DeletePort") return DeleteMonitorPort(handle, InputText(input, size));
  if (local && command == u"PortExists") {
    DWORD exists = PortExists(InputText(input, size)) ? TRUE : FALSE;
    return AnswerBytes(out, &exists, sizeof exists);
  }
  return ERROR_INVALID_FUNCTION;
}

DWORD PortCommand(const SpoolerHandle& handle, const std::u16string& command, PBYTE input, DWORD size,
                  const Output& out) {
  std::u16string monitor;
  if (!PortExists(handle.Name(), &monitor)) return ERROR_UNKNOWN_PORT;
  if (SameName(monitor, kLocalMonitor)) return ERROR_INVALID_FUNCTION;
  const bool tcp = SameName(monitor, kTcpMonitor);
  if (tcp && command == u"GetConfigInfo") return TcpGetConfigInfo(handle.Name(), input, size, out);
  if (tcp && command == u"ConfigPort") {
    if (!handle.Has(SERVER_ACCESS_ADMINISTER)) return ERROR_ACCESS_DENIED;
    if (!input || size < sizeof(PORT_DATA_1)) return ERROR_INVALID_PARAMETER;
    PORT_DATA_1 data;
    std::memcpy(&data, input, sizeof data);
    SpoolerLock lock;
    return StoreTcpPort(data, handle.Name());
  }
  RegKey key = RegKey::Open(HKEY_LOCAL_MACHINE, MonitorPortKey(monitor, handle.Name()));
  if (tcp && command == u"SNMPCommunity") {
    std::u16string community = ReadCommunity(key);
    DWORD status = AnswerText(out, community);
    SecureZero(community.data(), community.size() * 2);
    return status;
  }
  if (command == u"HostName" || command == u"IPAddress" || command == u"DeviceID") {
    DWORD type = 0;
    if (!key.Bytes(command.c_str(), &type)) return ERROR_INVALID_FUNCTION;
    return AnswerText(out, key.String(command.c_str()));
  }
  return ERROR_INVALID_FUNCTION;
}

}  // namespace
}  // namespace tlm::platform::spooler

using namespace tlm::platform::spooler;

BOOL XcvDataW(HANDLE hXcv, PCWSTR pszDataName, PBYTE pInputData, DWORD cbInputData, PBYTE pOutputData,
              DWORD cbOutputData, PDWORD pcbOutputNeeded, PDWORD pdwStatus) {
  return Guarded([&]() -> BOOL {
    auto handle = FindHandle(hXcv);
    if (!handle) return FALSE;
    if (handle->Kind() != HandleKind::XcvPort && handle->Kind() != HandleKind::XcvMonitor) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    if (!pszDataName || !pcbOutputNeeded || !pdwStatus) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    *pcbOutputNeeded = 0;
    const std::u16string command = Text(pszDataName);
    const Output out{pOutputData, cbOutputData, pcbOutputNeeded};
    *pdwStatus = handle->Kind() == HandleKind::XcvMonitor
                     ? MonitorCommand(*handle, command, pInputData, cbInputData, out)
                     : PortCommand(*handle, command, pInputData, cbInputData, out);
    return TRUE;
  });
}
