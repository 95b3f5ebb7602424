// The layout's job attributes, imageable areas and layout flag: one page per side, the DEVMODE's
// copies, zero margins, and a booklet as the only layout of the driver's own.
#include "LayoutFeatureManager.h"

#include <cstddef>
#include <cstring>
#include <vector>

#include "AttributeBytesId.h"
#include "XDevmode.h"

namespace {

constexpr LONG kBooklet = 216;  // tlmd-booklet

}  // namespace

bool LayoutFeatureManager::ReadLayoutSettings(DEVMODEW const* devmode) {
  if (!devmode || devmode->dmSize < offsetof(DEVMODEW, dmFormName) || devmode->dmSize > sizeof(DEVMODEW)) return false;
  // The private part is read from a copy: attaching never writes, but the caller's DEVMODE is const.
  auto const* bytes = reinterpret_cast<BYTE const*>(devmode);
  std::vector<BYTE> copy(bytes, bytes + devmode->dmSize + devmode->dmDriverExtra);
  XDevmode part;
  part.AttachDevmode(reinterpret_cast<DEVMODEW*>(copy.data()));
  if (!part.IsAttached() || part.IsAttributeBytesListEmpty()) return false;
  bool specified = false;
  bool const booklet = part.GetBooleanValueFromAttributeBytes(AttributeBytesFeatureId(kBooklet), &specified);
  return specified && booklet;
}

HRESULT LayoutFeatureManager::QueryJobAttributes(HANDLE, DWORD level, LPBYTE attributes, DEVMODEW const* devmode,
                                                 XDevmode*, MSDeviceCapabilities*, IPrintCoreHelper*) {
  if (!attributes || !devmode) return E_INVALIDARG;
  std::size_t size = 0;
  switch (level) {
    case 1: size = sizeof(ATTRIBUTE_INFO_1); break;
    case 2: size = sizeof(ATTRIBUTE_INFO_2); break;
    case 3: size = sizeof(ATTRIBUTE_INFO_3); break;
    case 4: size = sizeof(ATTRIBUTE_INFO_4); break;
    default: return E_INVALIDARG;
  }
  std::memset(attributes, 0, size);
  // Every level begins with the fields of level 1.
  auto* info = reinterpret_cast<ATTRIBUTE_INFO_1*>(attributes);
  DWORD const copies = (devmode->dmFields & DM_COPIES) && devmode->dmCopies > 0 ? devmode->dmCopies : 1;
  info->dwJobNumberOfPagesPerSide = 1;
  info->dwDrvNumberOfPagesPerSide = 1;
  info->dwJobNumberOfCopies = copies;
  info->dwDrvNumberOfCopies = copies;
  if (level == 4) {
    auto* four = reinterpret_cast<ATTRIBUTE_INFO_4*>(attributes);
    four->dwScalingPercentX = 100;
    four->dwScalingPercentY = 100;
  }
  return S_OK;
}

void LayoutFeatureManager::GetImageableAreaForPaperSize(ProductData*, HANDLE, short, SIZEL const&, LONG margins[4],
                                                        int) {
  margins[0] = margins[1] = margins[2] = margins[3] = 0;
}
