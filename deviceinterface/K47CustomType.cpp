// K47CustomType: the custom-paper-types download, its cache bytes and the media types it writes.
#include "K47CustomType.h"

#include <algorithm>
#include <memory>

#include "CriticalResource.h"
#include "DeviceCacheBytes.h"
#include "DeviceXmlDocument.h"
#include "FeatureIdWithContext.h"
#include "HandlerIds.h"
#include "ICapabilitiesIntegrator.h"
#include "NetworkLibrary.h"
#include "XmlDomNode.h"

namespace {

using handler_ids::F;
using handler_ids::Path;
using handler_ids::V;

constexpr int kPendraFamily = 8430;
constexpr double kFirstPlatform = 3.5;
constexpr char16_t kPath[] = u"device.xml?custompapertypes=1";
constexpr char kMarker[] = "<customPaperTypes>";
constexpr char16_t kVersion[] = u"0.1a";
constexpr LONG kMediaType = 175, kMediaCol = 210, kEffectiveCol = 477, kInputTraysCol = 192;
// "custom1" to "custom7", the values of the names "Custom Type 1" to "Custom Type 7".
constexpr LONG kFirstCustom = 6840, kLastCustom = 6846;
constexpr DWORD kNoTimeLimit = 0xFFFFFFFF;

// The value of a fixed name, or 0 for any other.
LONG FixedValue(CXString const& name) {
  // Index 12 is the digit after "Custom Type ". For 6842 the offset is 2, which gives '3' and so
  // the name "Custom Type 3".
  for (LONG value = kFirstCustom; value <= kLastCustom; ++value) {
    char16_t text[] = u"Custom Type 0";
    text[12] = static_cast<char16_t>(u'1' + (value - kFirstCustom));
    if (name.Compare(text) == 0) return value;
  }
  return 0;
}

}  // namespace

K47CustomType::K47CustomType()
    : ThreadedBidi(DataModelIds::EVENT_UPDATE_K47_CUSTOM_TYPE_DATA, DATA_MODEL_MODE_WAIT,
                   CXString(u"XK47CustomTypes"), kCommonCacheSeed, -1) {}

// The download thread calls a member of this class, so it must end before the name lists are
// destroyed.
K47CustomType::~K47CustomType() { ShutDownThreads(); }

bool K47CustomType::IsCustomTypeDevice(int controllerFamily, double platformVersion) {
  return controllerFamily == kPendraFamily && platformVersion >= kFirstPlatform;
}

bool K47CustomType::ProceedWithBidi() {
  ProductData& product = GetProductData();
  return IsCustomTypeDevice(product.GetControllerFamily(), product.GetPlatformVersion());
}

// True with no names is a valid result: an answer of another version or without a "printer"
// empties the downloaded list, whereas false makes the caller keep the old one.
bool K47CustomType::ReadCustomPaperTypes(ByteBuffer const& answer, std::vector<CXString>& names) {
  if (answer.empty() || !DeviceXmlDocument::Contains(answer, kMarker)) return false;
  DeviceXmlDocument document(answer);
  XmlDomNode& root = document.Root();
  std::unique_ptr<XmlDomNode> version = DeviceXmlDocument::Find(root, u"version");
  if (!version || version->GetTextValue().Compare(kVersion) != 0) return true;
  std::unique_ptr<XmlDomNode> printer = DeviceXmlDocument::Find(root, u"printer");
  if (!printer) return true;
  for (std::unique_ptr<XmlDomNode> child = printer->getFirstChild(); child && *child; child = child->getNextSibling()) {
    // Only direct element children count. Names are collected in document order with duplicates;
    // ApplyNames drops the repeats.
    if (!child->isElementNode() || child->getNodeName().Compare(u"customPaperType") != 0) continue;
    std::unique_ptr<XmlDomNode> name = child->FindNamedChildElementNode(CXString(u"name"));
    if (name && *name) names.push_back(name->GetTextValue());
  }
  return true;
}

std::vector<CXString> K47CustomType::GetDownloadedNames() {
  OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
  return m_downloadedNames;
}

// The count comes first, then the names; ReadCacheBytes relies on this order.
void K47CustomType::WriteCacheBytes(std::vector<CXString> const& names, ByteBuffer& bytes) {
  device_cache_bytes::AppendNumber(bytes, static_cast<std::uint32_t>(names.size()));
  for (CXString const& name : names) device_cache_bytes::AppendName(bytes, name);
}

void K47CustomType::ReadCacheBytes(ByteBuffer const& bytes, std::vector<CXString>& names) {
  device_cache_bytes::Reader reader(bytes);
  std::uint32_t count = 0;
  if (!reader.Number(count)) return;
  CXString name;
  // Stops at the first name that cannot be read, so a record cut short yields the names before the
  // cut, whatever its count says. Names are appended, so the caller clears the list first.
  for (std::uint32_t i = 0; i < count && reader.Name(name); ++i) names.push_back(name);
}

HANDLE K47CustomType::RunDownloadThread() {
  return StartDownloadThread(CXString(u"RunK47CustomTypeDownload"), [this] { return DownloadCustomTypes(); });
}

bool K47CustomType::DownloadCustomTypes() {
  NetlinkEntries const* network = NetworkLibrary::Entries();
  if (!network) return false;
  ByteBuffer answer;
  if (!network->downloadHttpContent(GetPortName(), CXString(kPath), GetStopEvent(), kNoTimeLimit, answer, nullptr)) return false;
  // Parsing fills a local list, so a failure halfway leaves the stored names untouched.
  std::vector<CXString> names;
  try {
    if (!ReadCustomPaperTypes(answer, names)) return false;
  } catch (...) {
    return false;  // a document that does not parse ends the download quietly, without success
  }
  // Each run replaces the previous names: a repeated download adds no duplicates.
  OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
  m_downloadedNames = std::move(names);
  return true;
}

bool K47CustomType::UpdateDataModelWithBidiInfo() {
  std::vector<CXString> names;
  {
    OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
    // Copied so that ApplyNames calls the integrator without holding the lock.
    names = m_downloadedNames;
  }
  ApplyNames(names);
  return true;
}

bool K47CustomType::UpdateDataModelWithCachedBidiInfo() {
  ApplyNames(m_cachedNames);
  return true;
}

bool K47CustomType::ProvideCacheDataBytes(ByteBuffer& bytes) {
  OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
  // An empty list still writes its count of 0, so a device without custom types is cached as such.
  WriteCacheBytes(m_downloadedNames, bytes);
  return true;
}

bool K47CustomType::UnpackCachedDataBytes(ByteBuffer& bytes) {
  if (bytes.empty()) return false;
  m_cachedNames.clear();
  ReadCacheBytes(bytes, m_cachedNames);
  return true;
}

// Rebuilds the media type list: takes the supported values, removes what this helper may have put
// there, then appends the current names. Repeated calls therefore do not pile up entries.
void K47CustomType::ApplyNames(std::vector<CXString> const& names) {
  ICapabilitiesIntegrator* integrator = GetCapabilitiesIntegrator();
  if (!integrator) return;
  std::vector<ValueId> values;
  integrator->GetSupportedValues(Path({kMediaCol, kMediaType}), values);
  // The fixed values are recognised by range, the others by the record of the last call. A type
  // deleted on the device thus disappears from the list.
  std::erase_if(values, [this](ValueId const& value) {
    LONG const number = value.GetValueEnum();
    return (number >= kFirstCustom && number <= kLastCustom) || m_addedValues.count(number) != 0;
  });
  std::set<LONG> added;
  for (CXString const& name : names) {
    LONG number = FixedValue(name);
    ValueId value = number ? V(number) : integrator->GetValueIdForStringValue(F(kMediaType), name, name);
    number = value.GetValueEnum();
    // A value already listed is not recorded as added either, so the next call does not remove a
    // media type that was there without this helper.
    if (std::find(values.begin(), values.end(), value) != values.end()) continue;  // one place per value
    if (number < kFirstCustom || number > kLastCustom) added.insert(number);
    values.push_back(value);
  }
  // Replaced only now, because the removal above needed the previous call's record.
  m_addedValues = std::move(added);
  // The list was read from the first place only; the other two receive the same values in place of
  // their own.
  for (FeatureIdWithContext const& place : {Path({kMediaCol, kMediaType}), Path({kEffectiveCol, kMediaCol, kMediaType}),
                                             Path({kInputTraysCol, kMediaCol, kMediaType})})
    integrator->SetSupportedValues(place, values, false);
}
