// PrintingDevice: identification and capability probes of one device over SNMP, and the
// per-device preference for identification over the VONT service.
#include "PrintingDevice.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "CIPAddress.h"
#include "CSNMPTransaction.h"
#include "DriverLoadedContext.h"
#include "RevertToPrinterSelfWrapper.h"
#include "tlmwin/registry.h"

namespace {

constexpr WCHAR kSysObjectId[] = u"1.3.6.1.2.1.1.2.0";
constexpr WCHAR kSysName[] = u"1.3.6.1.2.1.1.5.0";
constexpr WCHAR kDeviceDescr1[] = u"1.3.6.1.2.1.25.3.2.1.3.1";
constexpr WCHAR kSysLocation[] = u"1.3.6.1.2.1.1.6.0";
constexpr WCHAR kSysContact[] = u"1.3.6.1.2.1.1.4.0";
constexpr WCHAR kPrinterMib[] = u"1.3.6.1.2.1.43";
constexpr WCHAR kDeviceType[] = u"1.3.6.1.2.1.25.3.2.1.2";
constexpr WCHAR kMediaPathType[] = u"1.3.6.1.2.1.43.13.4.%d.9";
constexpr WCHAR kInterpreterLangFamily[] = u"1.3.6.1.2.1.43.15.1.%d.2";
constexpr WCHAR kColorantValue[] = u"1.3.6.1.2.1.43.12.1.1.4";
// The maker's private enterprise arc (seven sub-identifiers) and the processor row's subnet mask.
constexpr WCHAR kPrivateArc[] = u"1.3.6.1.4.1.51234";
constexpr WCHAR kSubnetMaskObject[] = u"%s.8.64.4.2.1.7.%d.22440000";
constexpr WCHAR kVontKey[] = u"Software\\Talmo\\utility\\VONT_Supported";

constexpr int kPingTimeoutMs = 150;
constexpr int kPingAttempts = 2;
// A walk that an agent keeps answering ends here rather than never.
constexpr int kMaxWalkSteps = 10000;

// The BER tags of the answers the identification reads, and those that say there is no value.
constexpr int kTagOctets = 4;
constexpr int kTagObjectId = 6;
bool IsNoValue(int type) { return type == 0 || type == 5 || (type >= 0x80 && type <= 0x82); }

constexpr int kLongEdgeDuplex = 3;
constexpr int kShortEdgeDuplex = 4;
constexpr int kFamilyPcl = 3;
constexpr int kFamilyPostScript = 6;
constexpr int kFamilyPclXl = 47;

// A transaction without stop event; a given community becomes both of its communities.
std::unique_ptr<CSNMPTransaction> MakeTransaction(CXString const& community) {
  auto transaction = std::make_unique<CSNMPTransaction>();
  if (!community.IsEmpty()) {
    std::vector<char> narrow = community.GetAsMultiByte();
    transaction->initialize(narrow.data(), narrow.data());
    std::fill(narrow.begin(), narrow.end(), '\0');  // the community is a secret
  }
  return transaction;
}

void SetOid(SimpleOID& record, WCHAR const* oid) {
  record = SimpleOID{};
  for (int i = 0; oid[i] && i < 511; ++i) record.szOID[i] = oid[i];
}

bool EndsWith(WCHAR const* text, WCHAR const* suffix) {
  CXString t(text);
  CXString s(suffix);
  return t.GetLength() >= s.GetLength() && t.Right(s.GetLength()).Compare(s) == 0;
}

// The last arc of a dotted OID as a number; -1 when it has none.
int LastArc(CXString const& oid) {
  int dot = oid.ReverseFind(u'.');
  if (dot < 0 || dot + 1 >= oid.GetLength()) return -1;
  int value = 0;
  for (int i = dot + 1; i < oid.GetLength(); ++i) {
    WCHAR c = oid[i];
    if (c < u'0' || c > u'9' || value > 0x0CCCCCCC) return -1;
    value = value * 10 + (c - u'0');
  }
  return value;
}

// Walks `prefix` with GET-NEXT while the answered OID contains it; `visit` (record) answers
// false to end the walk early. False when the first GET-NEXT fails.
template <typename Visit>
bool Walk(CSNMPTransaction& transaction, CXString const& address, CXString const& prefix, Visit visit) {
  CXString at = prefix;
  for (int step = 0; step < kMaxWalkSteps; ++step) {
    SimpleOID record{};
    if (transaction.ExecuteGetNextOID(address, at, &record) != 1) return step > 0;
    CXString answered(record.szOID);
    if (answered.Find(prefix) < 0 || record.nType == 5) return true;
    if (!visit(record)) return true;
    if (answered.Compare(at) == 0) return true;  // an agent that does not move on ends the walk
    at = answered;
  }
  return true;
}

HKEY PreferenceHive() {
  return DriverLoadedContext().IsSpoolerContext() ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

// The preference key, created when missing; null when it cannot be opened.
HKEY OpenPreferenceKey() {
  HKEY key = nullptr;
  if (RegCreateKeyExW(PreferenceHive(), kVontKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return nullptr;
  return key;
}

}  // namespace

PrintingDevice::PrintingDevice() : m_DiscoveryType(DISCOVERY_NETWORK), m_ColorSupport(COLOR_UNDETERMINED) {}

bool PrintingDevice::operator==(PrintingDevice const& other) const {
  return m_IPAddress.Compare(other.m_IPAddress) == 0 && m_SystemName.Compare(other.m_SystemName) == 0;
}

bool PrintingDevice::GetIdentification(CXString address, bool pingFirst, bool askSubnetMask, bool allowVont,
                                       CXString community) {
  m_IPAddress = address;
  return GetIdentification(pingFirst, askSubnetMask, allowVont, community);
}

bool PrintingDevice::GetIdentification(bool pingFirst, bool askSubnetMask, bool allowVont, CXString community) {
  if (m_IPAddress.IsEmpty()) return false;
  if (pingFirst) {
    CIPAddress address(m_IPAddress, false);
    if (!address.Ping(kPingTimeoutMs, kPingAttempts)) return false;
  }
  bool preferVont = IsBasicDetectionPreferenceVONT();
  if (GetBasicInfoViaSNMP(askSubnetMask, community)) return true;
  if (allowVont && !preferVont) return GetBasicInfoViaVONT(community);
  return false;
}

bool PrintingDevice::GetBasicInfoViaSNMP(bool askSubnetMask, CXString community) {
  auto transaction = MakeTransaction(community);
  SimpleOID objectId;
  SetOid(objectId, kSysObjectId);
  m_MistypedObject = CXString();
  if (transaction->ExecuteOneOID(m_IPAddress, &objectId) != 1) return false;
  if (objectId.nType != kTagObjectId) {
    m_MistypedObject = kSysObjectId;
    return false;
  }
  m_SysObjectId = objectId.szValue;

  CSimpleOIDList list(1);
  WCHAR const* const texts[] = {kSysName, kDeviceDescr1, kSysLocation, kSysContact};
  for (WCHAR const* oid : texts) list.AddOID(oid);
  bool identified = false;
  if (transaction->ExecuteMultOID(m_IPAddress, &list) == 1) {
    // Each of the four is a text; the model must be one, the others may be absent.
    for (int i = 0; i < 4; ++i) {
      int const type = list.GetItem(i)->nType;
      if (type == kTagOctets || (i != 1 && IsNoValue(type))) continue;
      m_MistypedObject = texts[i];
      m_SysObjectId = CXString();
      return false;
    }
    CXString model(list.GetItem(1)->szValue);
    for (WCHAR cut : {u',', u';'}) {
      int at = model.Find(cut);
      if (at >= 0) model = model.Left(at);
    }
    m_SystemName = list.GetItem(0)->szValue;
    m_Model = model;
    m_Location = list.GetItem(2)->szValue;
    m_Contact = list.GetItem(3)->szValue;
    identified = !m_Model.IsEmpty();
  }
  if (askSubnetMask) ReadSubnetMask(*transaction);
  return identified;
}

void PrintingDevice::ReadSubnetMask(CSNMPTransaction& transaction) {
  Walk(transaction, m_IPAddress, CXString(kDeviceType), [&](SimpleOID const& row) {
    if (!EndsWith(row.szValue, u".3")) return true;
    int index = LastArc(CXString(row.szOID));
    if (index < 0) return false;
    CXString oid;
    oid.Format(kSubnetMaskObject, kPrivateArc, index);
    SimpleOID mask;
    SetOid(mask, oid);
    if (transaction.ExecuteOneOID(m_IPAddress, &mask) == 1) m_SubnetMask = mask.szValue;
    return false;
  });
}

bool PrintingDevice::GetBasicInfoViaVONT(CXString) { return false; }

bool PrintingDevice::IsPrinter(CXString community) {
  auto transaction = MakeTransaction(community);
  SimpleOID record{};
  if (transaction->ExecuteGetNextOID(m_IPAddress, CXString(kPrinterMib), &record) != 1) return false;
  return CXString(record.szOID).Find(kPrinterMib) >= 0;
}

template <typename Accept>
bool PrintingDevice::AnyPrinterDeviceValue(CXString community, WCHAR const* column, Accept accept) {
  auto transaction = MakeTransaction(community);
  bool found = false;
  Walk(*transaction, m_IPAddress, CXString(kDeviceType), [&](SimpleOID const& row) {
    if (!EndsWith(row.szValue, u".5")) return true;
    int index = LastArc(CXString(row.szOID));
    if (index < 0) return true;
    CXString prefix;
    prefix.Format(column, index);
    Walk(*transaction, m_IPAddress, prefix, [&](SimpleOID const& value) {
      found = accept(value.nValue);
      return !found;
    });
    return !found;
  });
  return found;
}

bool PrintingDevice::CanDuplex(CXString community) {
  return AnyPrinterDeviceValue(community, kMediaPathType,
                               [](int type) { return type == kLongEdgeDuplex || type == kShortEdgeDuplex; });
}

bool PrintingDevice::SupportsPDL(PDLs pdl, CXString community) {
  auto accept = [pdl](int family) {
    switch (pdl) {
      case PDL_POSTSCRIPT: return family == kFamilyPostScript;
      case PDL_PCL: return family == kFamilyPcl;
      case PDL_PCLXL: return family == kFamilyPclXl || family == kFamilyPcl;
      default: return false;
    }
  };
  if (pdl != PDL_POSTSCRIPT && pdl != PDL_PCL && pdl != PDL_PCLXL) return false;
  return AnyPrinterDeviceValue(community, kInterpreterLangFamily, accept);
}

bool PrintingDevice::SupportsColorPrinting(CXString community) {
  auto transaction = MakeTransaction(community);
  bool colour = false;
  Walk(*transaction, m_IPAddress, CXString(kColorantValue), [&](SimpleOID const& row) {
    CXString value(row.szValue);
    colour = value.CompareNoCase(u"Yellow") == 0 || value.CompareNoCase(u"Magenta") == 0 ||
             value.CompareNoCase(u"Cyan") == 0;
    return !colour;
  });
  m_ColorSupport = colour ? COLOR_SUPPORTED : COLOR_MONOCHROME;
  return colour;
}

bool PrintingDevice::ConvertHostNameToDNS() {
  CXString address;
  if (!m_HostName.IsEmpty() && CIPAddress::ConvertDNSToIPAddress(m_HostName, address)) return true;
  return CIPAddress::ConvertIPAddressToDNS(m_IPAddress, m_HostName);
}

bool PrintingDevice::IsBasicDetectionPreferenceVONT() {
  HKEY key = OpenPreferenceKey();
  if (!key) return false;
  BYTE data[4] = {};
  DWORD size = sizeof data;
  DWORD type = 0;
  bool set = RegQueryValueExW(key, m_IPAddress, nullptr, &type, data, &size) == ERROR_SUCCESS && size <= 4;
  RegCloseKey(key);
  return set;
}

void PrintingDevice::SetBasicDetectionPreference(bool vont) {
  RevertToPrinterSelfWrapper revert;
  revert.RemoveImpersonationTokenOnlyIfInSpooler();
  HKEY key = OpenPreferenceKey();
  if (!key) return;
  if (vont) {
    DWORD one = 1;
    RegSetValueExW(key, m_IPAddress, 0, REG_BINARY, reinterpret_cast<BYTE const*>(&one), sizeof one);
  } else {
    RegDeleteValueW(key, m_IPAddress);
  }
  RegCloseKey(key);
}
