// ModelsToDiscover: the wanted-model list and the filter of discovered devices.
#include "ModelsToDiscover.h"

#include "MappingData.h"
#include "PrintingDevice.h"

namespace {

bool SameModel(_ModelToDiscover const& a, _ModelToDiscover const& b) {
  return a.ModelName.Compare(b.ModelName) == 0 && a.ModelTag.Compare(b.ModelTag) == 0 &&
         a.VendorId.Compare(b.VendorId) == 0 && a.ProductId.Compare(b.ProductId) == 0 &&
         a.SysObjectId.Compare(b.SysObjectId) == 0;
}

void FillIfEmpty(CXString& field, CXString const& value) {
  if (field.IsEmpty()) field = value;
}

}  // namespace

void ModelsToDiscover::AddModelIfUnique(_ModelToDiscover& model) {
  for (auto const& held : m_Models)
    if (SameModel(held, model)) return;
  m_Models.push_back(model);
}

bool ModelsToDiscover::Matches(PrintingDevice& device, _ModelToDiscover const& model) {
  switch (device.m_DiscoveryType) {
    case PrintingDevice::DISCOVERY_USB: {
      if (device.m_ProductId.CompareNoCase(model.ProductId) != 0 ||
          device.m_VendorId.CompareNoCase(model.VendorId) != 0 || model.ModelName.Find(device.m_Model) < 0)
        return false;
      FillIfEmpty(device.m_Model, model.ModelName);
      FillIfEmpty(device.m_ModelTag, model.ModelTag);
      FillIfEmpty(device.m_SysObjectId, model.SysObjectId);
      return true;
    }
    case PrintingDevice::DISCOVERY_NETWORK:
    case PrintingDevice::DISCOVERY_SNMP_BROADCAST:
    case PrintingDevice::DISCOVERY_NETWORK_SWEEP:
    case PrintingDevice::DISCOVERY_WALKUP: {
      CXString key;
      key.Format(u"%s,%s", static_cast<WCHAR const*>(model.ModelName), static_cast<WCHAR const*>(model.SysObjectId));
      MappingData mapping(key, CXString());
      return mapping.MatchesModel(device.m_Model) || mapping.MatchesSysObjectId(device.m_SysObjectId);
    }
    default:
      return false;
  }
}

void ModelsToDiscover::ValidateDiscoveredPrintingDevices(std::vector<PrintingDevice>& devices) {
  if (m_Models.empty()) return;
  // A USB device that matches takes texts from the model, so the test runs in place.
  std::vector<PrintingDevice> kept;
  for (auto& device : devices) {
    for (auto const& model : m_Models) {
      if (Matches(device, model)) {
        kept.push_back(device);
        break;
      }
    }
  }
  devices.swap(kept);
}
