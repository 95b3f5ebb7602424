// TalmoWsdRequest: the GetPrinterElements request of the WSD print service: its endpoint, message
// id and settings; the exchange (libxml2 and WinHTTP) is WsdExchange's, loaded on first use.
#include "TalmoWsdRequest.h"

#include <cctype>
#include <chrono>
#include <cstring>

#include "DebuggerOutput.h"
#include "RegistryKey.h"
#include "WsdExchange.h"
#include "kernel/AreaModule.h"
#include "tlmwin/kernel.h"
#include "tlmwin/registry.h"
#include "tlmwin/rpc.h"
#include "tlmwin/unicode.h"

namespace {

constexpr char kScheme[] = "http://";
constexpr char kPortAndPath[] = ":3303/PrinterService/";
constexpr char kFallbackHost[] = "127.0.0.1";
constexpr char kDefaultCpssNs[] = "http://www.talmo.com/schemas/2008/cpss";
constexpr WCHAR kSettingsKey[] = u"SOFTWARE\\Talmo\\utility\\wsd";

// A host text that can stand in a URL and an address element as it is.
bool PlainHost(std::string const& host) {
  for (char c : host)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || std::strchr(".-_:[]%", c))) return false;
  return true;
}

// The host as the endpoint names it: the fallback for none, an IPv6 address in brackets.
std::string EndpointHost(CXString const& host) {
  std::string name = tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(host));
  if (name.empty()) name = kFallbackHost;
  if (name.find(':') != std::string::npos && name.front() != '[') name = "[" + name + "]";
  return name;
}

}  // namespace

int wsd_GetaUuid(char* buffer, int length) {
  if (!buffer || length <= 0) return 128;
  UUID uuid{};
  RPC_STATUS status = UuidCreate(&uuid);
  if (status != RPC_S_OK && status != RPC_S_UUID_LOCAL_ONLY) return 128;
  RPC_CSTR text = nullptr;
  if (UuidToStringA(&uuid, &text) != RPC_S_OK || !text) return 128;
  std::size_t n = std::min<std::size_t>(std::strlen(reinterpret_cast<char*>(text)), static_cast<std::size_t>(length) - 1);
  std::memcpy(buffer, text, n);
  buffer[n] = 0;
  RpcStringFreeA(&text);
  return 0;
}

std::string TalmoWsdRequest::CpssNamespace() {
  try {
    RegistryKey hive(HKEY_LOCAL_MACHINE, false);
    if (auto key = RegistryKey::OpenRegistryKey(hive, CXString(kSettingsKey), KEY_READ)) {
      CXString value = key->GetStringValue(u"CpssNamespace", CXString());
      if (!value.IsBlank()) return tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(value));
    }
  } catch (std::exception const&) {
    // an unreadable setting leaves the built-in address
  }
  return kDefaultCpssNs;
}

TalmoWsdRequest::TalmoWsdRequest(CXString const& host, HANDLE stopEvent, DWORD timeLimit)
    : m_host(host), m_stopEvent(stopEvent), m_timeLimit(timeLimit) {
  m_endpoint = kScheme + EndpointHost(host) + kPortAndPath;
  char uuid[52];
  if (wsd_GetaUuid(uuid, sizeof uuid) == 0) m_messageId = uuid;
  else WsdDiagnostic("error getting message uuid");
}

std::unique_ptr<GetPrinterElementsResponse> TalmoWsdRequest::GetPrinterElements(CXString const& host, int group) {
  return GetPrinterElements(host, std::vector<int>{group});
}

std::unique_ptr<GetPrinterElementsResponse> TalmoWsdRequest::GetPrinterElements(CXString const& host,
                                                                                std::vector<int> const& groups) {
  return GetPrinterElements(host, groups, nullptr, 0xFFFFFFFF);
}

std::unique_ptr<GetPrinterElementsResponse> TalmoWsdRequest::GetPrinterElements(CXString const& host,
                                                                                std::vector<int> const& groups,
                                                                                HANDLE stopEvent, DWORD timeLimit) {
  if (stopEvent && WaitForSingleObject(stopEvent, 0) == WAIT_OBJECT_0) return nullptr;
  std::string name = tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(host));
  if (!PlainHost(name)) return nullptr;
  TalmoWsdRequest request(host, stopEvent, timeLimit);
  return request.Run(groups);
}

// The exchange itself is libtlmnetlink_wsd.so's, opened on the first request.
std::unique_ptr<GetPrinterElementsResponse> TalmoWsdRequest::Run(std::vector<int> const& groups) {
  static tlm::platform::AreaModule module(kWsdModuleFile, kWsdModuleEntry);
  WsdEntries const* entries = module.Entries<WsdEntries>();
  if (!entries) {
    WsdDiagnostic("SOAP error sending request: libtlmnetlink_wsd.so cannot be loaded");
    return nullptr;
  }
  // The endpoint keeps port 3303; WinHTTP connects where the host profile's port map says.
  return entries->exchange({EndpointHost(m_host), m_endpoint, m_messageId, CpssNamespace(), &groups, m_stopEvent, m_timeLimit});
}
