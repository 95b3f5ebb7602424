// USBDiscovery: listing the USB printing interfaces and reading each device's IEEE 1284 id.
#include "USBDiscovery.h"

#include <cstring>

#include "tlmwin/files.h"
#include "tlmwin/handles.h"
#include "tlmwin/setupapi.h"

namespace {

constexpr DWORD kDeviceIdBufferSize = 2048;
constexpr int kIdLength = 4;

// The four characters after `tag` in `path` (looked for exactly as written); empty when absent.
CXString IdAfter(CXString const& path, WCHAR const* tag) {
  int at = path.Find(tag);
  if (at < 0) return CXString();
  int start = at + static_cast<int>(std::char_traits<char16_t>::length(tag));
  if (start + kIdLength > path.GetLength()) return CXString();
  return path.Mid(start, kIdLength);
}

}  // namespace

bool USBDiscovery::ModelOfDeviceId(char const* deviceId, CXString& model) {
  CXString id(deviceId);
  for (auto const& part : id.Tokenize(u';')) {
    if (part.Find(u"MDL:") < 0) continue;
    std::vector<CXString> pieces = part.Tokenize(u':');
    if (pieces.size() != 2) return false;
    model = pieces[1];
    return true;
  }
  return false;
}

bool USBDiscovery::DiscoverDevices(std::vector<PrintingDevice>& devices) {
  if (!m_Functions.CoreBound()) return false;
  HDEVINFO set = m_Functions.SetupDiGetClassDevsW(&kUsbPrintInterfaceClass, nullptr, nullptr,
                                                  DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  if (set == INVALID_HANDLE_VALUE) return false;
  for (DWORD index = 0;; ++index) {
    SP_DEVICE_INTERFACE_DATA data{};
    data.cbSize = sizeof data;
    if (!m_Functions.SetupDiEnumDeviceInterfaces(set, nullptr, &kUsbPrintInterfaceClass, index, &data)) break;
    CXString path = m_Functions.InterfacePath(set, data);
    if (path.IsEmpty()) continue;
    PrintingDevice device;
    device.m_DiscoveryType = PrintingDevice::DISCOVERY_USB;
    device.m_VendorId = IdAfter(path, u"vid_");
    device.m_ProductId = IdAfter(path, u"pid_");
    if (device.m_VendorId.IsEmpty()) continue;
    HANDLE file = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) continue;
    char id[kDeviceIdBufferSize + 1] = {};
    DWORD got = 0;
    if (DeviceIoControl(file, IOCTL_PAR_QUERY_DEVICE_ID, nullptr, 0, id, kDeviceIdBufferSize, &got, nullptr) &&
        ModelOfDeviceId(id, device.m_Model))
      devices.push_back(device);
    CloseHandle(file);
  }
  m_Functions.SetupDiDestroyDeviceInfoList(set);
  return false;
}
