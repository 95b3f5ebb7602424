// USBUtilities: binding SetupAPI by name, and the reading of device paths and properties.
#include "USBUtilities.h"

#include <vector>

#include "tlmwin/errors.h"
#include "tlmwin/kernel.h"

const GUID kUsbPrintInterfaceClass = {0x28D78FAD, 0x5A12, 0x11D1, {0xAE, 0x5B, 0x00, 0x00, 0xF8, 0x03, 0xA8, 0xC2}};
const GUID kUsbStatusInterfaceClass = {0x6BDD1FC6, 0x810F, 0x11D0, {0xBE, 0xC7, 0x08, 0x00, 0x2B, 0xE2, 0x09, 0x2F}};

namespace {

constexpr DWORD kDetailFixedSize = 8;  // the fixed part of the detail record on 64-bit Windows

template <typename F>
void BindOne(HMODULE module, char const* name, F& function) {
  function = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

HMODULE SetupApiFunctions::Bind(SetupApiFunctions& f) {
  f = SetupApiFunctions{};
  HMODULE module = LoadLibraryW(u"setupapi.dll");
  if (!module) return nullptr;
  BindOne(module, "SetupDiGetClassDevsW", f.SetupDiGetClassDevsW);
  BindOne(module, "SetupDiEnumDeviceInfo", f.SetupDiEnumDeviceInfo);
  BindOne(module, "SetupDiGetDeviceInstanceIdW", f.SetupDiGetDeviceInstanceIdW);
  BindOne(module, "SetupDiDestroyDeviceInfoList", f.SetupDiDestroyDeviceInfoList);
  BindOne(module, "SetupDiEnumDeviceInterfaces", f.SetupDiEnumDeviceInterfaces);
  BindOne(module, "SetupDiGetDeviceInterfaceDetailW", f.SetupDiGetDeviceInterfaceDetailW);
  BindOne(module, "SetupDiGetDeviceRegistryPropertyW", f.SetupDiGetDeviceRegistryPropertyW);
  return module;
}

bool SetupApiFunctions::CoreBound() const {
  return SetupDiGetClassDevsW && SetupDiEnumDeviceInfo && SetupDiGetDeviceInstanceIdW &&
         SetupDiDestroyDeviceInfoList && SetupDiEnumDeviceInterfaces && SetupDiGetDeviceInterfaceDetailW;
}

CXString SetupApiFunctions::InterfacePath(HDEVINFO set, SP_DEVICE_INTERFACE_DATA& data) const {
  if (!SetupDiGetDeviceInterfaceDetailW) return CXString();
  DWORD size = 0;
  SetupDiGetDeviceInterfaceDetailW(set, &data, nullptr, 0, &size, nullptr);
  if (size <= kDetailFixedSize) return CXString();
  std::vector<unsigned char> storage(size + sizeof(WCHAR));
  auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(storage.data());
  detail->cbSize = kDetailFixedSize;
  if (!SetupDiGetDeviceInterfaceDetailW(set, &data, detail, size, &size, nullptr)) return CXString();
  return CXString(detail->DevicePath);
}

USBUtilities::USBUtilities() : m_hSetupApi(nullptr) { m_hSetupApi = SetupApiFunctions::Bind(m_Functions); }

USBUtilities::USBUtilities(USBUtilities const& other)
    : m_hSetupApi(other.m_hSetupApi ? LoadLibraryW(u"setupapi.dll") : nullptr), m_Functions(other.m_Functions) {}

USBUtilities::~USBUtilities() {
  if (m_hSetupApi) FreeLibrary(m_hSetupApi);
}

CXString USBUtilities::GetRegistryProperty(HDEVINFO set, SP_DEVINFO_DATA* device, DWORD property) {
  if (!m_Functions.SetupDiGetDeviceRegistryPropertyW) return CXString();
  DWORD type = 0;
  DWORD size = 0;
  m_Functions.SetupDiGetDeviceRegistryPropertyW(set, device, property, &type, nullptr, 0, &size);
  if (size == 0) return CXString();
  std::vector<WCHAR> buffer(size / sizeof(WCHAR) + 1, 0);
  if (!m_Functions.SetupDiGetDeviceRegistryPropertyW(set, device, property, &type,
                                                     reinterpret_cast<PBYTE>(buffer.data()), size, &size))
    return CXString();
  return CXString(buffer.data());
}
