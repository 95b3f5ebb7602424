// The layout's job attributes and imageable areas: one page per side, the DEVMODE's copies and
// zero margins.
#include "LayoutFeatureManager.h"

#include <cstring>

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
