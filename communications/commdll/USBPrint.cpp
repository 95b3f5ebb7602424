// USBPrint: choosing a USB printing interface by product id and sending a file to it.
#include "USBPrint.h"

#include <vector>

#include "tlmwin/files.h"
#include "tlmwin/handles.h"

namespace {

constexpr DWORD kChunkSize = 64 * 1024;

}  // namespace

bool USBPrint::ConnectToPort(CXString productId) {
  if (!m_Functions.CoreBound()) return false;
  HDEVINFO set = m_Functions.SetupDiGetClassDevsW(&kUsbPrintInterfaceClass, nullptr, nullptr,
                                                  DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  if (set == INVALID_HANDLE_VALUE) return false;
  CXString wanted = CXString(u"&Pid_") + productId;
  wanted.MakeLower();
  bool chosen = false;
  for (DWORD index = 0; !chosen; ++index) {
    SP_DEVICE_INTERFACE_DATA data{};
    data.cbSize = sizeof data;
    if (!m_Functions.SetupDiEnumDeviceInterfaces(set, nullptr, &kUsbPrintInterfaceClass, index, &data)) break;
    m_InterfaceName = m_Functions.InterfacePath(set, data);
    if (productId.IsEmpty()) {
      chosen = true;
      break;
    }
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    DWORD size = 0;
    // The detail call also names the interface's device, whose hardware id is asked.
    m_Functions.SetupDiGetDeviceInterfaceDetailW(set, &data, nullptr, 0, &size, nullptr);
    std::vector<unsigned char> storage(size + 2 * sizeof(WCHAR));
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(storage.data());
    detail->cbSize = 8;
    if (!m_Functions.SetupDiGetDeviceInterfaceDetailW(set, &data, detail, size, &size, &device)) continue;
    CXString hardwareId = GetRegistryProperty(set, &device, SPDRP_HARDWAREID);
    hardwareId.MakeLower();
    chosen = hardwareId.Find(wanted) >= 0;
  }
  m_Functions.SetupDiDestroyDeviceInfoList(set);
  return chosen;
}

DWORD USBPrint::WriteFile(CXString filePath) {
  HANDLE source = CreateFileW(filePath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (source == INVALID_HANDLE_VALUE) return 0;
  HANDLE target = CreateFileW(m_InterfaceName, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (target == INVALID_HANDLE_VALUE) {
    CloseHandle(source);
    return 0;
  }
  std::vector<unsigned char> chunk(kChunkSize);
  DWORD total = 0;
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(source, chunk.data(), kChunkSize, &got, nullptr) || got == 0) break;
    DWORD written = 0;
    bool ok = ::WriteFile(target, chunk.data(), got, &written, nullptr);
    total += written;
    if (!ok || written != got) break;
  }
  CloseHandle(target);
  CloseHandle(source);
  return total;
}
