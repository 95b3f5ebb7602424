// VelmoorVCDs: the colour-mode download (CIM-XML), its cache bytes and the seven colour features
// it writes.
#include "VelmoorVCDs.h"

#include <algorithm>
#include <memory>

#include "CriticalResource.h"
#include "DeviceCacheBytes.h"
#include "DeviceXmlDocument.h"
#include "FeatureIdWithContext.h"
#include "HandlerIds.h"
#include "ICapabilitiesIntegrator.h"
#include "NetworkLibrary.h"
#include "ProductData.h"
#include "TextResourceLoader.h"
#include "XmlDomNode.h"

namespace {

using handler_ids::Path;
using handler_ids::V;
using Modes = std::vector<VelmoorVCDs::_VCD>;

constexpr int kPendraFamily = 8430;
constexpr char16_t kPath[] = u"downloadedvcds.html";
constexpr char kMarker[] = "ColorModeCount";
constexpr char16_t kClassName[] = u"TalmoCIM_DownloadedColorMode";
constexpr LONG kRgbImages = 123, kRgbText = 125, kCmykImages = 129, kCmykText = 131, kCorrection = 143,
               kSpotImages = 293, kSpotText = 295;
// "tlmd-custom-vcd-1" to "tlmd-custom-vcd-20": slot s is 6020 + s for a CMYK mode, 6030 + s for RGB.
constexpr LONG kSlotBase = 6020, kRgbBase = 6030, kFirstVcd = 6021, kLastSlotVcd = 6030, kLastVcd = 6040;
constexpr std::int32_t kCmyk = 0, kRgb = 1, kFirstSlot = 1, kLastSlot = 10;
constexpr ULONGLONG kFirstText = 40056;
constexpr DWORD kNoTimeLimit = 0xFFFFFFFF;
// The versioned cache form: a count of 0 (older readers find no modes in it), this tag, the
// count, then each mode's name, type and slot.
constexpr std::uint32_t kVersionedTag = 0x02444356;  // "VCD" and version 2, little-endian

bool IsRgb(VelmoorVCDs::_VCD const& mode) { return mode.type == kRgb; }

// Reads one INSTANCE into `mode`; false when it names no slot within 1 to 10.
bool ReadInstance(XmlDomNode& instance, VelmoorVCDs::_VCD& mode) {
  bool slotRead = false;
  for (std::unique_ptr<XmlDomNode> property = instance.getFirstChild(); property && *property;
       property = property->getNextSibling()) {
    CXString name;
    if (!property->isElementNode() || !property->GetAttribute(CXString(u"NAME"), name)) continue;
    std::unique_ptr<XmlDomNode> value = property->FindNamedChildElementNode(CXString(u"VALUE"));
    if (!value || !*value) continue;
    if (name.Compare(u"ColorModeName") == 0) {
      mode.name = value->GetTextValue();
    } else if (name.Compare(u"VCDType") == 0) {
      CXString const type = value->GetTextValue();
      if (type.Compare(u"CMYK") == 0) mode.type = kCmyk;
      else if (type.Compare(u"RGB") == 0) mode.type = kRgb;
    } else if (name.Compare(u"ColorModeSlotIndex") == 0) {
      mode.slot = static_cast<std::int32_t>(value->GetLongValue());
      slotRead = true;
    }
  }
  return slotRead && mode.slot >= kFirstSlot && mode.slot <= kLastSlot;
}

// Keeps each value from 6021 to 6030 of `values` only when `keep` holds for the mode of its slot;
// true when any was removed.
template <class Keep>
bool KeepSlotValues(std::vector<ValueId>& values, Modes const& modes, Keep keep) {
  std::size_t const before = values.size();
  std::erase_if(values, [&](ValueId const& value) {
    LONG const number = value.GetValueEnum();
    if (number < kFirstVcd || number > kLastSlotVcd) return false;
    VelmoorVCDs::_VCD const* mode = VelmoorVCDs::GetIndexedVCD(number, modes);
    return !mode || !keep(*mode);
  });
  return values.size() != before;
}

}  // namespace

VelmoorVCDs::VelmoorVCDs()
    : ThreadedBidi(DataModelIds::EVENT_UPDATE_VELMOOR_VCDS_DATA, DATA_MODEL_MODE_WAIT, CXString(u"XVelmoorVCDs"),
                   kCommonCacheSeed, -1) {}

VelmoorVCDs::~VelmoorVCDs() { ShutDownThreads(); }

void VelmoorVCDs::UpdateDatamodelOverrideStrings(ProductData* productData, ICapabilitiesIntegrator* integrator) {
  SetCapabilitiesIntegrator(integrator);
  if (productData) GetProductData().CopyFromAnother(*productData, false, false);
  if (!integrator || !ProceedWithBidi()) return;
  for (LONG offset = 0; offset < 10; ++offset) {
    CXString const text = TextResourceLoader::LoadStringW(kFirstText + static_cast<ULONGLONG>(offset));
    if (text.IsEmpty()) continue;  // a text library without the text keeps the dictionary's string
    integrator->ChangeValueDisplayString(V(kFirstVcd + offset), text);
    integrator->ChangeValueDisplayString(V(kFirstVcd + 10 + offset), text);
  }
}

bool VelmoorVCDs::ProceedWithBidi() {
  ICapabilitiesIntegrator* integrator = GetCapabilitiesIntegrator();
  if (!integrator || GetProductData().GetControllerFamily() != kPendraFamily) return false;
  std::vector<ValueId> values;
  integrator->GetSupportedValues(Path({kCorrection}), values);
  return std::find(values.begin(), values.end(), V(kFirstVcd)) != values.end();
}

std::vector<VelmoorVCDs::_VCD> VelmoorVCDs::GetDownloadedModes() {
  OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
  return m_downloadedModes;
}

VelmoorVCDs::_VCD const* VelmoorVCDs::GetIndexedVCD(LONG value, std::vector<_VCD> const& list) {
  for (_VCD const& mode : list)
    if (mode.slot + kSlotBase == value) return &mode;
  return nullptr;
}

bool VelmoorVCDs::ReadColorModes(ByteBuffer const& answer, std::vector<_VCD>& modes) {
  if (answer.empty() || !DeviceXmlDocument::Contains(answer, kMarker)) return false;
  DeviceXmlDocument document(answer);
  std::unique_ptr<XmlDomNode> responses = DeviceXmlDocument::Find(document.Root(), u"MULTIRSP");
  if (!responses) return true;
  std::int32_t order = 0;
  for (std::unique_ptr<XmlDomNode> child = responses->getFirstChild(); child && *child;
       child = child->getNextSibling()) {
    std::unique_ptr<XmlDomNode> instance = DeviceXmlDocument::Find(*child, u"INSTANCE");
    CXString className;
    if (!instance || !instance->GetAttribute(CXString(u"CLASSNAME"), className) || className.Compare(kClassName) != 0)
      continue;
    _VCD mode;
    if (!ReadInstance(*instance, mode)) continue;  // no slot of its own: it would take another's
    mode.order = ++order;
    modes.push_back(mode);
  }
  return true;
}

void VelmoorVCDs::WriteCacheBytes(std::vector<_VCD> const& modes, ByteBuffer& bytes) {
  device_cache_bytes::AppendNumber(bytes, 0);
  device_cache_bytes::AppendNumber(bytes, kVersionedTag);
  device_cache_bytes::AppendNumber(bytes, static_cast<std::uint32_t>(modes.size()));
  for (_VCD const& mode : modes) {
    device_cache_bytes::AppendName(bytes, mode.name);
    device_cache_bytes::AppendNumber(bytes, static_cast<std::uint32_t>(mode.type));
    device_cache_bytes::AppendNumber(bytes, static_cast<std::uint32_t>(mode.slot));
  }
}

void VelmoorVCDs::ReadCacheBytes(ByteBuffer const& bytes, std::vector<_VCD>& modes) {
  device_cache_bytes::Reader reader(bytes);
  std::uint32_t count = 0, tag = 0;
  if (!reader.Number(count)) return;
  bool const versioned = count == 0 && reader.Number(tag) && tag == kVersionedTag && reader.Number(count);
  if (!versioned && count == 0) return;
  for (std::uint32_t i = 0; i < count; ++i) {
    _VCD mode;
    std::uint32_t type = 0, slot = 0;
    if (!reader.Name(mode.name) || !reader.Number(type)) return;
    if (versioned && !reader.Number(slot)) return;
    mode.type = static_cast<std::int32_t>(type);
    mode.order = static_cast<std::int32_t>(i + 1);
    // The older form carries no slot: the modes were listed slot by slot, so the order stands in.
    mode.slot = versioned ? static_cast<std::int32_t>(slot) : mode.order;
    modes.push_back(mode);
  }
}

HANDLE VelmoorVCDs::RunDownloadThread() {
  return StartDownloadThread(CXString(u"RunVCDDownload"), [this] { return DownloadVCDs(); });
}

bool VelmoorVCDs::DownloadVCDs() {
  NetlinkEntries const* network = NetworkLibrary::Entries();
  if (!network) return false;
  ByteBuffer answer;
  if (!network->downloadHttpContent(GetPortName(), CXString(kPath), GetStopEvent(), kNoTimeLimit, answer, nullptr)) return false;
  Modes modes;
  try {
    if (!ReadColorModes(answer, modes)) return false;
  } catch (...) {
    return false;  // a document that does not parse ends the download quietly, without success
  }
  // Each run replaces the previous modes: a repeated download adds no duplicates.
  OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
  m_downloadedModes = std::move(modes);
  return true;
}

bool VelmoorVCDs::UpdateDataModelWithBidiInfo() {
  Modes modes;
  {
    OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
    modes = m_downloadedModes;
  }
  ApplyModes(modes);
  return true;
}

bool VelmoorVCDs::UpdateDataModelWithCachedBidiInfo() {
  ApplyModes(m_cachedModes);
  return true;
}

bool VelmoorVCDs::ProvideCacheDataBytes(ByteBuffer& bytes) {
  OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
  WriteCacheBytes(m_downloadedModes, bytes);
  return true;
}

bool VelmoorVCDs::UnpackCachedDataBytes(ByteBuffer& bytes) {
  if (bytes.empty()) return false;
  m_cachedModes.clear();
  ReadCacheBytes(bytes, m_cachedModes);
  return true;
}

void VelmoorVCDs::ApplyModes(std::vector<_VCD> const& modes) {
  ICapabilitiesIntegrator* integrator = GetCapabilitiesIntegrator();
  if (!integrator) return;
  std::vector<ValueId> corrections;
  integrator->GetSupportedValues(Path({kCorrection}), corrections);
  if (corrections.empty()) return;

  // The values the device's modes name, each shown with its mode's name.
  std::vector<LONG> named;
  for (ValueId const& value : corrections) {
    LONG const number = value.GetValueEnum();
    if (number < kFirstVcd || number > kLastVcd) continue;
    _VCD const* mode = GetIndexedVCD(number, modes);
    if (!mode) continue;
    LONG const names = (IsRgb(*mode) ? kRgbBase : kSlotBase) + mode->slot;
    integrator->ChangeValueDisplayString(V(names), mode->name);
    named.push_back(names);
  }
  std::erase_if(corrections, [&](ValueId const& value) {
    LONG const number = value.GetValueEnum();
    return number >= kFirstVcd && number <= kLastVcd && std::find(named.begin(), named.end(), number) == named.end();
  });
  integrator->SetSupportedValues(Path({kCorrection}), corrections, false);

  auto write = [&](LONG images, LONG text, auto keep) {
    std::vector<ValueId> values;
    integrator->GetSupportedValues(Path({images}), values);
    if (!KeepSlotValues(values, modes, keep)) return;
    integrator->SetSupportedValues(Path({images}), values, false);
    integrator->SetSupportedValues(Path({text}), values, false);
  };
  // RGB sources also show each slot's value with its mode's name.
  std::vector<ValueId> rgb;
  integrator->GetSupportedValues(Path({kRgbImages}), rgb);
  for (ValueId const& value : rgb)
    if (_VCD const* mode = GetIndexedVCD(value.GetValueEnum(), modes);
        mode && value.GetValueEnum() >= kFirstVcd && value.GetValueEnum() <= kLastSlotVcd)
      integrator->ChangeValueDisplayString(value, mode->name);
  write(kRgbImages, kRgbText, [](_VCD const& mode) { return IsRgb(mode); });
  write(kCmykImages, kCmykText, [](_VCD const& mode) { return !IsRgb(mode); });
  write(kSpotImages, kSpotText, [](_VCD const&) { return true; });
}
