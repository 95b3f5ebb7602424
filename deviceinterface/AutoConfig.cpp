// AutoConfig: starting the worker, reading and querying the mapping file's entries, applying the
// results to the data model and the helper's cache record.
#include "AutoConfig.h"

#include "BooleanFeatureRef.h"
#include "CriticalResource.h"
#include "DataCache.h"
#include "DeviceSnmpSession.h"
#include "FeatureServices.h"
#include "ListOfFeaturesRef.h"
#include "MassSetScope.h"
#include "OptionFeatureRef.h"
#include "Printer.h"
#include "tlmwin/registry.h"
#include "tlmwin/spooler.h"

namespace {

constexpr char16_t kHasRunValue[] = u"AutoConfigHasRun";
constexpr char16_t kAlwaysFirstRunProduct[] = u"QKAS";
constexpr char16_t kSysObjectId[] = u"1.3.6.1.2.1.1.2.0";
constexpr char16_t kVariableMark[] = u"*VAR";
constexpr char16_t kUnspecified[] = u"UNSPECIFIED";
constexpr char16_t kGetIndex[] = u"ACF_GET_INDEX";
constexpr char16_t kTrue[] = u"BOOLEAN_TRUE";
constexpr char16_t kFalse[] = u"BOOLEAN_FALSE";
constexpr DataModelIds::tagFeatureEnum kInstallableOptions = static_cast<DataModelIds::tagFeatureEnum>(926);
// A walk that never leaves its subtree (a device answering in a loop) ends after this many rows.
constexpr int kMaxWalkRows = 4096;

bool IsValidPrinter(HANDLE printer) { return printer != nullptr && printer != INVALID_HANDLE_VALUE; }

bool HasRunValueExists(HANDLE printer) {
  DWORD type = 0, needed = 0;
  BYTE data[4];
  DWORD status = GetPrinterDataW(printer, const_cast<LPWSTR>(kHasRunValue), &type, data, sizeof data, &needed);
  return status == ERROR_SUCCESS || status == ERROR_MORE_DATA;
}

// The variable an OID names: from "*VAR" up to and including the last "*" after it.
CXString VariableName(CXString const& oid, int mark) {
  CXString rest = oid.Mid(mark + 4);
  int last = rest.ReverseFind(u'*');
  return last < 0 ? oid.Mid(mark, 4) : oid.Mid(mark, 4 + last + 1);
}

}  // namespace

AutoConfig::AutoConfig(CXString const& community)
    : ThreadedBidi(DataModelIds::EVENT_UPDATE_AUTOCONFIG_DATA, DATA_MODEL_MODE_WAIT, CXString(u"XAutoConfig"),
                   kAutoConfigCacheSeed, -1),
      m_community(community) {}

AutoConfig::~AutoConfig() { ShutDownThreads(); }

bool AutoConfig::AllowEmptyPortCaseToExecute() {
  ProductData& product = GetProductData();
  if (product.GetPrinterProductUniqueId().CompareNoCase(kAlwaysFirstRunProduct) == 0) return true;
  HANDLE printer = product.GetAssociatedPrinterHandle();
  return IsValidPrinter(printer) && !HasRunValueExists(printer);
}

HANDLE AutoConfig::RunDownloadThread() {
  ProductData& product = GetProductData();
  HANDLE printer = product.GetAssociatedPrinterHandle();
  bool start = false;
  if (IsValidPrinter(printer) && product.GetPrinterProductUniqueId().CompareNoCase(kAlwaysFirstRunProduct) == 0) {
    m_firstRun = start = true;
  } else if (IsValidPrinter(printer) && !HasRunValueExists(printer)) {
    DWORD one = 1;
    SetPrinterDataW(printer, const_cast<LPWSTR>(kHasRunValue), REG_DWORD, reinterpret_cast<LPBYTE>(&one), sizeof one);
    m_firstRun = start = true;
  } else {
    start = !GetPortName().IsEmpty();
  }
  if (!start) return nullptr;
  return StartDownloadThread(CXString(u"RunAutoConfig"), [this] { return RunAutoConfig(); });
}

bool AutoConfig::RunAutoConfig() {
  if (!GetAutoFile()) return false;
  ParseAutoConfigMappings();
  // The queries fill a copy of their own; readers of the results see the file's defaults until
  // the copy replaces them, whole, under the lock.
  std::vector<AutoConfigInfo> entries = GetParsedList();
  bool answered = ExecuteQueries(entries);
  OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
  m_parsedList = std::move(entries);
  return answered;
}

bool AutoConfig::GetAutoFile() {
  OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
  m_mappingFile.clear();
  return LoadMappingFile(m_mappingFile) && !m_mappingFile.empty();
}

bool AutoConfig::LoadMappingFile(ByteBuffer& file) { return GetProductData().LoadFile(ProductData::INFO_AUTO, file); }

void AutoConfig::ParseAutoConfigMappings() {
  std::vector<AutoConfigInfo> entries =
      AutoConfigMappings::Parse(m_mappingFile, GetProductData().GetModelName(), m_firstRun);
  OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
  m_parsedList = std::move(entries);
  m_variables.clear();
}

bool AutoConfig::ExecuteQueries(std::vector<AutoConfigInfo>& entries) {
  CXString const address = GetPortName();
  if (address.IsEmpty()) return false;
  DeviceSnmpSession snmp(GetStopEvent(), m_community);
  SimpleOID probe = MakeSimpleOID(CXString(kSysObjectId));
  if (!snmp.Get(address, &probe, 1)) return false;
  for (AutoConfigInfo& entry : entries) {
    if (IsStopSignalled()) return false;
    QueryEntry(snmp, address, entry);
    if (IsStopSignalled()) return false;
  }
  return true;
}

void AutoConfig::QueryEntry(DeviceSnmpSession& snmp, CXString const& address, AutoConfigInfo& entry) {
  int mark = entry.m_Oid.Find(kVariableMark);
  if (mark >= 0) {
    CXString name = VariableName(entry.m_Oid, mark);
    auto found = m_variables.find(name);
    if (found != m_variables.end()) {
      if (found->second.Compare(kUnspecified) == 0) return;
      entry.m_Oid.Replace(name, found->second);
    }
  }
  switch (entry.m_MappingMode) {
    case ACF_VALUE_EQUALS_MAP:
    case ACF_VALUE_CONTAINS_MAP: {
      SimpleOID record = MakeSimpleOID(entry.m_Oid);
      if (snmp.Get(address, &record, 1)) MapQueryResult(entry, record);
      break;
    }
    case ACF_SEQUENCE_EQUALS:
    case ACF_SEQUENCE_CONTAINS:
    case ACF_SEQUENCE_CONTAINS_OID:
    case ACF_SEQUENCE_CONTAINS_PRIORITY_MATCH: {
      CXString next = entry.m_Oid;
      for (int rows = 0; rows < kMaxWalkRows; ++rows) {
        SimpleOID record = MakeSimpleOID(CXString());
        if (!snmp.GetNext(address, next, record)) break;
        CXString row(record.szOID);
        if (row.Find(static_cast<LPCWSTR>(entry.m_Oid)) < 0 || row.Compare(next) == 0) break;
        if (entry.m_MappingMode == ACF_SEQUENCE_CONTAINS_OID) {
          CXString mapped = entry.GetMappedValue(row);
          if (!mapped.IsEmpty()) entry.m_Value = mapped;
        } else {
          MapQueryResult(entry, record);
        }
        if (entry.m_Value.Compare(kGetIndex) == 0) entry.m_Value = row.Mid(row.ReverseFind(u'.') + 1);
        if (IsStopSignalled()) break;
        next = row;
      }
      break;
    }
    default:
      break;  // no block of another mode is ever parsed
  }
  if (entry.m_FeatureName.Find(kVariableMark) >= 0) {
    m_variables[entry.m_FeatureName] = entry.m_Value;
    entry.m_IsVariable = true;
  }
}

void AutoConfig::MapQueryResult(AutoConfigInfo& entry, SimpleOID const& answer) {
  CXString mapped = entry.GetMappedValue(AutoConfigMappings::AnswerText(answer));
  if (!mapped.IsEmpty()) entry.m_Value = mapped;
}

bool AutoConfig::UpdateDataModelWithBidiInfo() {
  FeatureServices* services = GetFeatureServices();
  OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
  if (m_parsedList.empty() || !services) return false;
  UpdateDataModel_Internal(*services, m_parsedList);
  return true;
}

bool AutoConfig::UpdateDataModelWithCachedBidiInfo() {
  FeatureServices* services = GetFeatureServices();
  OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
  if (m_cachedList.empty() || !services) return false;
  UpdateDataModel_Internal(*services, m_cachedList);
  return true;
}

void AutoConfig::UpdateDataModel_Internal(FeatureServices& services, std::vector<AutoConfigInfo> const& entries) {
  OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
  MassSetScope mass(services);
  for (AutoConfigInfo const& entry : entries) {
    if (entry.m_IsVariable || entry.m_Value.IsEmpty()) continue;
    FeatureId feature(entry.m_FeatureName);
    if (entry.m_Value.Compare(kTrue) == 0 || entry.m_Value.Compare(kFalse) == 0) {
      services.GetFeatures().GetBooleanFeature(feature).SetValue(entry.m_Value.Compare(kTrue) == 0);
    } else {
      services.GetFeatures(FeatureId(kInstallableOptions)).GetOptionFeature(feature).SetValue(entry.m_Value, true);
    }
  }
  mass.End();
}

bool AutoConfig::ProvideCacheDataBytes(ByteBuffer& bytes) {
  {
    OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
    AutoConfigMappings::WriteCacheBytes(m_parsedList, bytes);
  }
  HANDLE printer = GetProductData().GetAssociatedPrinterHandle();
  if (!IsValidPrinter(printer)) return true;
  ByteBuffer stored;
  try {
    DataCache cache(printer, GetCacheKey(), kAutoConfigCacheSeed, true);
    cache.GetCachedBytesValue(u"XAutoConfig", stored);
  } catch (std::exception const&) {
    stored.clear();
  }
  // New options: DEVMODEs are merged again with them.
  if (stored != bytes) Printer(printer).ClearDevmodeMergeCache();
  return true;
}

bool AutoConfig::UnpackCachedDataBytes(ByteBuffer& bytes) {
  OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
  m_cachedList.clear();
  AutoConfigMappings::ReadCacheBytes(bytes, m_cachedList);
  return true;
}

void AutoConfig::GetFeatureValuePairs(std::vector<CXString>& names, std::vector<CXString>& values) {
  OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
  for (AutoConfigInfo const& entry : m_parsedList) {
    if (entry.m_IsVariable || entry.m_Value.IsEmpty()) continue;
    names.push_back(entry.m_FeatureName);
    values.push_back(entry.m_Value);
  }
}

void AutoConfig::SetDefaults(ProductData const& productData, FeatureServices& services) {
  GetProductData() = productData;
  if (!GetAutoFile()) return;
  ParseAutoConfigMappings();
  UpdateDataModel_Internal(services, m_parsedList);
}

std::vector<AutoConfigInfo> AutoConfig::GetParsedList() {
  OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
  return m_parsedList;
}

std::vector<AutoConfigInfo> AutoConfig::GetCachedList() {
  OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
  return m_cachedList;
}
