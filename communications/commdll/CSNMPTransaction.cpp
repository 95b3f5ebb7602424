// CSNMPTransaction: version choice per device (cached per user in the registry), the probe in a
// fixed order, version 1 through the mediator and version 3 through net-snmp under the named
// mutex that serialises them across processes.
#include "CSNMPTransaction.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <vector>

#include "CIPAddress.h"
#include "CSetMultiSNMP.h"
#include "CSimpleGetNextSNMP.h"
#include "CSimpleSNMP.h"
#include "DriverLoadedContext.h"
#include "RevertToPrinterSelfWrapper.h"
#include "XMutex.h"
#include "tlmwin/kernel.h"
#include "tlmwin/registry.h"

namespace {

constexpr WCHAR kCacheKey[] = u"Software\\Talmo\\utility\\snmp";
constexpr WCHAR kV3Mutex[] = u"X_SNMPV3_MUTEX";
constexpr DWORD kMutexStepMs = 100;
constexpr int kMutexSteps = 101;

// The version 3 protocol the probe tries first (then the other); the probe order is version 1,
// this one, the other, read and changed as one value by every thread of the process.
std::atomic<SNMP_VERSION_SUPPORTED> g_firstV3Protocol{SNMP_V3_SHA};

std::array<SNMP_VERSION_SUPPORTED, 3> ProbeOrder() {
  SNMP_VERSION_SUPPORTED first = g_firstV3Protocol.load();
  return {SNMP_V1, first, first == SNMP_V3_MD5 ? SNMP_V3_SHA : SNMP_V3_MD5};
}
HMODULE g_cryptoLibrary = nullptr;

bool InSpooler() { return DriverLoadedContext().IsSpoolerContext(); }

// The 4-byte cache value of the address under one hive; false when there is none.
bool ReadCache(HKEY hive, CXString const& address, SNMP_VERSION_SUPPORTED& version) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(hive, kCacheKey, 0, nullptr, 0, KEY_READ, nullptr, &key, nullptr) != ERROR_SUCCESS &&
      RegOpenKeyExW(hive, kCacheKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
    return false;
  DWORD type = 0, value = 0, size = sizeof value;
  bool found = RegQueryValueExW(key, address, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS &&
               size == 4 && value <= SNMP_VERSION_UNKNOWN;
  RegCloseKey(key);
  if (found) version = static_cast<SNMP_VERSION_SUPPORTED>(value);
  return found;
}

// "tlmlibeay.dll" from the folder this library was loaded from.
HMODULE LoadCryptoLibrary() {
  HMODULE self = nullptr;
  WCHAR path[1024] = {};
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR>(&LoadCryptoLibrary), &self) ||
      !GetModuleFileNameW(self, path, 1024))
    return nullptr;
  CXString folder = path;
  int slash = std::max(folder.ReverseFind(u'\\'), folder.ReverseFind(u'/'));
  if (slash < 0) return nullptr;
  return LoadLibraryW(folder.Left(slash + 1) + u"tlmlibeay.dll");
}

void CopyCommunity(char* to, char const* from) {
  std::memset(to, 0, CSNMPTransaction::kCommunitySize);
  if (from) std::strncpy(to, from, CSNMPTransaction::kCommunitySize - 1);
}

}  // namespace

CSNMPTransaction::CSNMPTransaction(HANDLE stopEvent)
    : m_pMediator(nullptr), m_ownsMediator(true), m_version(SNMP_VERSION_UNKNOWN), m_stopEvent(stopEvent),
      m_readCommunity{}, m_writeCommunity{}, m_communitiesSet(false) {}

CSNMPTransaction::CSNMPTransaction(CSNMPMediator* mediator) : CSNMPTransaction(static_cast<HANDLE>(nullptr)) {
  m_pMediator = mediator;
  m_ownsMediator = false;
}

CSNMPTransaction::CSNMPTransaction(char const* readCommunity, char const* writeCommunity)
    : CSNMPTransaction(static_cast<HANDLE>(nullptr)) {
  setCommunityNames(readCommunity, writeCommunity);
}

CSNMPTransaction::~CSNMPTransaction() {
  if (m_ownsMediator) delete m_pMediator;
  m_utilityObjects.RemoveAll();
  m_v3.reset();
  volatile char* r = m_readCommunity;
  volatile char* w = m_writeCommunity;
  for (int i = 0; i < kCommunitySize; ++i) {
    r[i] = 0;
    w[i] = 0;
  }
}

bool CSNMPTransaction::initialize(char const* readCommunity, char const* writeCommunity) {
  if (!readCommunity || !*readCommunity || !writeCommunity || !*writeCommunity) return false;
  setCommunityNames(readCommunity, writeCommunity);
  return true;
}

bool CSNMPTransaction::initialize(CXString const& address, char const* readCommunity, char const* writeCommunity) {
  if (!initialize(readCommunity, writeCommunity)) return false;
  m_version = probeForSnmpVersion(address);
  return true;
}

void CSNMPTransaction::setCommunityNames(char const* readCommunity, char const* writeCommunity) {
  CopyCommunity(m_readCommunity, readCommunity);
  CopyCommunity(m_writeCommunity, writeCommunity);
  m_communitiesSet = true;
}

void CSNMPTransaction::ClearSnmpVersion(CXString const& address) { setSnmpVersion(address, SNMP_VERSION_UNKNOWN); }

void CSNMPTransaction::SetSNMPV3AuthProtocolDefault(SNMP_VERSION_SUPPORTED version) {
  if (version == SNMP_V3_MD5 || version == SNMP_V3_SHA) g_firstV3Protocol.store(version);
}

SNMP_VERSION_SUPPORTED CSNMPTransaction::probeForSnmpVersion(CXString const& address) {
  SNMP_VERSION_SUPPORTED version = SNMP_VERSION_UNKNOWN;
  if (!ReadCache(InSpooler() ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, address, version))
    version = SNMP_VERSION_UNKNOWN;
  if (version == SNMP_VERSION_UNKNOWN && !ReadCache(HKEY_LOCAL_MACHINE, address, version))
    version = SNMP_VERSION_UNKNOWN;
  m_version = version;
  return version;
}

int CSNMPTransaction::setSnmpVersion(CXString const& address, SNMP_VERSION_SUPPORTED version) {
  if (version == m_version) return 0;
  m_version = version;
  try {
    bool spooler = InSpooler();
    RevertToPrinterSelfWrapper revert;
    if (spooler) revert.RemoveImpersonationToken();
    HKEY key = nullptr;
    if (RegCreateKeyExW(spooler ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, kCacheKey, 0, nullptr, 0, KEY_WRITE, nullptr,
                        &key, nullptr) == ERROR_SUCCESS) {
      DWORD value = static_cast<DWORD>(version);
      RegSetValueExW(key, address, 0, REG_BINARY, reinterpret_cast<BYTE const*>(&value), sizeof value);
      RegCloseKey(key);
    }
  } catch (...) {
    // A registry or impersonation failure leaves the cache as it was.
  }
  return 0;
}

SNMP_VERSION_SUPPORTED CSNMPTransaction::getSnmpVersion(CXString const& address) {
  // The last address is this transaction's own: another thread's device does not make this one's
  // version unknown, and no two threads write one buffer.
  if (CXString(m_lastAddress).CompareNoCase(address) != 0) {
    std::memset(m_lastAddress, 0, sizeof m_lastAddress);
    for (int i = 0; i < 259 && i < address.GetLength(); ++i) m_lastAddress[i] = address[i];
    m_version = SNMP_VERSION_UNKNOWN;
  }
  if (m_version == SNMP_VERSION_UNKNOWN) probeForSnmpVersion(address);
  return m_version;
}

bool CSNMPTransaction::StopEventSignaled() const {
  return m_stopEvent && WaitForSingleObject(m_stopEvent, 0) == WAIT_OBJECT_0;
}

template <typename Run>
int CSNMPTransaction::Probe(CXString const& address, Run run) {
  SNMP_VERSION_SUPPORTED known = getSnmpVersion(address);
  if (known != SNMP_VERSION_UNKNOWN) {
    int result = run(known);
    if (result == 1) return 1;
    if (result != -1) return 0;
  }
  for (SNMP_VERSION_SUPPORTED version : ProbeOrder()) {
    if (StopEventSignaled()) return 0;
    if (version == known) continue;
    int result = run(version);
    if (result == -2) return 0;
    if (result == 1) return 1;
  }
  return 0;
}

int CSNMPTransaction::ExecuteOneOID(CXString const& address, SimpleOID* record) {
  if (address.IsBlank() || !record) return 0;
  CSimpleOIDList list(0);
  list.AddItem(record);
  return Probe(address, [&](SNMP_VERSION_SUPPORTED v) { return RunVersion(address, KIND_GET, &list, CXString(), v); });
}

int CSNMPTransaction::ExecuteMultOID(CXString const& address, CSimpleOIDList* list) {
  if (address.IsBlank() || !list) return 0;
  return Probe(address, [&](SNMP_VERSION_SUPPORTED v) { return RunVersion(address, KIND_GET, list, CXString(), v); });
}

int CSNMPTransaction::ExecuteMultOID(CXString const& address, MultiSimpleObject objects) {
  if (address.IsBlank() || !objects.pObjects) return 0;
  CSimpleOIDList list(0);
  for (std::uint32_t i = 0; i < objects.nCount; ++i) list.AddItem(&objects.pObjects[i]);
  return ExecuteMultOID(address, &list);
}

int CSNMPTransaction::ExecuteMultOID(CXString const& address, OIDMultiValuePair pairs) {
  if (address.IsBlank() || !pairs.pEntries) return 0;
  CSimpleOIDList list(1);
  for (std::uint32_t i = 0; i < pairs.nCount; ++i) list.AddOID(pairs.pEntries[i].pszOID);
  if (!ExecuteMultOID(address, &list)) return 0;
  for (std::uint32_t i = 0; i < pairs.nCount; ++i) {
    OIDValueEntry& entry = pairs.pEntries[i];
    SimpleOID* record = list.GetItem(static_cast<int>(i));
    if (entry.pnResult) {
      *entry.pnResult = record->nValue;
    } else if (entry.pszResult && entry.nCapacity) {
      std::uint32_t n = 0;
      for (; n + 1 < entry.nCapacity && record->szValue[n]; ++n) entry.pszResult[n] = record->szValue[n];
      entry.pszResult[n] = 0;
    }
  }
  return 1;
}

int CSNMPTransaction::ExecuteGetNextOID(CXString const& address, CXString const& start, SimpleOID* record) {
  if (address.IsBlank() || !record) return 0;
  return Probe(address, [&](SNMP_VERSION_SUPPORTED v) { return ExecuteGetNextOID(address, start, record, v); });
}

int CSNMPTransaction::ExecuteSetMultiOID(CXString const& address, CSimpleOIDList* list) {
  if (address.IsBlank() || !list) return 0;
  return Probe(address, [&](SNMP_VERSION_SUPPORTED v) { return RunVersion(address, KIND_SET, list, CXString(), v); });
}

int CSNMPTransaction::ExecuteSetMultiOID(CXString const& address, MultiSimpleObject objects) {
  if (address.IsBlank() || !objects.pObjects) return 0;
  CSimpleOIDList list(0);
  for (std::uint32_t i = 0; i < objects.nCount; ++i) list.AddItem(&objects.pObjects[i]);
  return ExecuteSetMultiOID(address, &list);
}

int CSNMPTransaction::ExecuteSetOneOID(CXString const& address, SimpleOID* record) {
  if (address.IsBlank() || !record) return 0;
  CSimpleOIDList list(0);
  list.AddItem(record);
  return ExecuteSetMultiOID(address, &list);
}

int CSNMPTransaction::ExecuteGetMultiNextOID(CXString const& address, CXString const&, CSimpleOIDList*) {
  CIPAddress ip(address, false);
  InitializeLocalMediator(ip.GetIPVer());
  return 0;
}

int CSNMPTransaction::ExecuteMultOID(CXString const& address, CSimpleOIDList* list, SNMP_VERSION_SUPPORTED version) {
  return RunVersion(address, KIND_GET, list, CXString(), version);
}

int CSNMPTransaction::ExecuteGetNextOID(CXString const& address, CXString const& start, SimpleOID* record,
                                        SNMP_VERSION_SUPPORTED version) {
  CSimpleOIDList list(0);
  list.AddItem(record);
  return RunVersion(address, KIND_GETNEXT, &list, start, version);
}

int CSNMPTransaction::ExecuteSetMultiOID(CXString const& address, CSimpleOIDList* list, SNMP_VERSION_SUPPORTED version) {
  return RunVersion(address, KIND_SET, list, CXString(), version);
}

int CSNMPTransaction::RunVersion(CXString const& address, RequestKind kind, CSimpleOIDList* list, CXString const& start,
                                 SNMP_VERSION_SUPPORTED version) {
  if (StopEventSignaled()) return -1;
  if (!list) return -1;
  CErrorMap::GetInstance()->SetErrorCode(0);
  if (version == SNMP_V1) {
    int ok = 0;
    if (kind == KIND_GETNEXT) {
      std::unique_ptr<CSimpleGetNextSNMP> next =
          m_communitiesSet ? std::make_unique<CSimpleGetNextSNMP>(list, m_readCommunity, m_writeCommunity)
                           : std::make_unique<CSimpleGetNextSNMP>(nullptr, list);
      next->SetStartOID(start);
      ok = Execute(address, *next);
    } else {
      ok = Execute(address, list,
                   kind == KIND_SET ? UTILITY_SET_MULTI : list->GetSize() == 1 ? UTILITY_SIMPLE_GET : UTILITY_MULTI_GET);
    }
    SXError error;
    CErrorMap::GetInstance()->GetErrorObj(error);
    bool unparsable = error.code == TLM_SNMP_ERROR_PARSE;
    if (ok || unparsable) setSnmpVersion(address, SNMP_V1);
    CErrorMap::GetInstance()->SetErrorCode(error.code);  // the caller may still read it
    return ok ? 1 : unparsable ? -2 : -1;
  }
  if (version != SNMP_V3_SHA && version != SNMP_V3_MD5) return -1;
  XMutex mutex(kV3Mutex);
  bool held = false;
  for (int step = 0; step < kMutexSteps && !held && !StopEventSignaled(); ++step) {
    DWORD wait = mutex.Wait(kMutexStepMs);
    held = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
  }
  if (!held || !InitV3(version)) return -1;
  bool ok = false;
  switch (kind) {
    case KIND_GET:
      ok = m_v3->getMultipleOIDs(address, *list);
      break;
    case KIND_GETNEXT:
      // The session asks for each record's own OID: a record without one starts at `start`.
      for (int i = 0; i < list->GetSize(); ++i) {
        SimpleOID* record = list->GetItem(i);
        if (!record->szOID[0])
          for (int c = 0; c < 511 && c < start.GetLength(); ++c) record->szOID[c] = start[c];
      }
      ok = m_v3->getNextMultipleOIDs(address, start, *list);
      break;
    case KIND_SET:
      ok = m_v3->setMultipleOIDs(address, *list);
      break;
  }
  if (!ok) return -1;
  setSnmpVersion(address, version);
  if (kind == KIND_GET)
    for (int i = 0; i < list->GetSize(); ++i)
      if (list->GetItem(i)->nType == 5) return -2;
  return 1;
}

bool CSNMPTransaction::InitV3(SNMP_VERSION_SUPPORTED version) {
  if (!g_cryptoLibrary) {
    g_cryptoLibrary = LoadCryptoLibrary();
    if (!g_cryptoLibrary) return false;
  }
  if (m_v3 && m_v3->Version() != version) m_v3.reset();
  if (!m_v3) {
    m_v3 = std::make_unique<CTlmSNMPV3>();
    if (!m_v3->initialize(version)) {
      m_v3.reset();
      return false;
    }
  }
  m_v3->SetStopEvent(m_stopEvent);
  return true;
}

int CSNMPTransaction::Execute(CXString const& address, CSimpleOIDList* list, UtilityObjectID kind) {
  CSNMPUtilBase* object = m_utilityObjects.GetItem(kind);
  if (!object) {
    switch (kind) {
      case UTILITY_SIMPLE_GET:
        object = new CSimpleSNMP();
        break;
      case UTILITY_MULTI_GET:
        object = new CSimpleMultiSNMP();
        break;
      case UTILITY_SET_MULTI:
        object = new CSetMultiSNMP();
        break;
      default:
        return 0;
    }
    if (m_communitiesSet) object->SetCommunities(m_readCommunity, m_writeCommunity);
    object->CreateCodec();
    m_utilityObjects.InsertItem(kind, object);
  }
  object->SetList(list, false);
  return Execute(address, *object);
}

int CSNMPTransaction::Execute(CXString const& address, CSNMPUtilBase& object) {
  CIPAddress ip(address, false);
  InitializeLocalMediator(ip.GetIPVer());
  if (!m_pMediator) return 0;
  CErrorMap::GetInstance()->SetErrorCode(0);
  return m_pMediator->Execute(address, object) > 0 ? 1 : 0;
}

int CSNMPTransaction::InitializeLocalMediator(int ipVersion) {
  if (!m_pMediator) {
    m_pMediator = new CSNMPMediator;
    m_ownsMediator = true;
    if (ipVersion == CIPAddress::IP_V4)
      m_pMediator->Initialize(u"0.0.0.0", 161);
    else if (ipVersion == CIPAddress::IP_V6)
      m_pMediator->Initialize(u"::", 161);
  }
  return 1;
}
