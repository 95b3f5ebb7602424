// SetupAPI's device and interface enumeration over the device table, and DeviceIoControl's
// device-id request over usblp (a real printer) or the table (a stand-in).
#include <sys/ioctl.h>
#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "setupapi/DeviceTable.h"
#include "files/FileObject.h"
#include "tlmwin/errors.h"
#include "tlmwin/handles.h"
#include "tlmwin/registry.h"
#include "tlmwin/setupapi.h"
#include "tlmwin/unicode.h"

namespace {

using tlm::platform::HandleTable;
using tlm::platform::setupapi::TableDevice;

// usblp's device-id request: a two-byte big-endian length, then the id.
constexpr unsigned long kUsblpGetDeviceId(unsigned length) { return _IOC(_IOC_READ, 'P', 1, length); }
constexpr DWORD kDetailFixedSize = 8;  // cbSize of the detail record on 64-bit Windows

/// The devices one SetupDiGetClassDevsW call chose.
class DeviceInfoSet : public tlm::platform::KernelObject {
 public:
  explicit DeviceInfoSet(std::vector<TableDevice> devices) : devices_(std::move(devices)) {}
  std::vector<TableDevice> const& Devices() const { return devices_; }

 private:
  std::vector<TableDevice> devices_;
};

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}


char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }
bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

std::shared_ptr<DeviceInfoSet> SetOf(HDEVINFO handle) {
  auto set = HandleTable::FindAs<DeviceInfoSet>(handle);
  if (!set) SetLastError(ERROR_INVALID_HANDLE);
  return set;
}

// The set's device a record names; null with ERROR_INVALID_PARAMETER.
TableDevice const* DeviceOf(DeviceInfoSet const& set, SP_DEVINFO_DATA const* data) {
  if (!data || data->cbSize != sizeof(SP_DEVINFO_DATA) || data->DevInst >= set.Devices().size()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return &set.Devices()[data->DevInst];
}

void FillDeviceData(DeviceInfoSet const& set, DWORD index, SP_DEVINFO_DATA* data) {
  data->ClassGuid = set.Devices()[index].setupClass;
  data->DevInst = index;
  data->Reserved = index;
}

// Copies `bytes` to the caller's buffer; ERROR_INSUFFICIENT_BUFFER with the size when it does not fit.
BOOL Answer(void const* bytes, DWORD size, BYTE* buffer, DWORD capacity, DWORD* required) {
  if (required) *required = size;
  if (!buffer || capacity < size) return Fail(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(buffer, bytes, size);
  return TRUE;
}

// The IEEE 1284 id of an open usblp device, without its length bytes; false when it is none.
bool UsblpDeviceId(int fd, std::string& id) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode)) return false;
  unsigned char buffer[1024] = {};
  if (::ioctl(fd, kUsblpGetDeviceId(sizeof buffer), buffer) < 0) return false;
  std::size_t length = (static_cast<std::size_t>(buffer[0]) << 8) | buffer[1];
  if (length < 2) return false;
  length = std::min(length, sizeof buffer) - 2;
  id.assign(reinterpret_cast<char const*>(buffer + 2), strnlen(reinterpret_cast<char const*>(buffer + 2), length));
  return true;
}

}  // namespace

HDEVINFO SetupDiGetClassDevsW(const GUID* ClassGuid, PCWSTR Enumerator, HWND, DWORD Flags) {
  bool allClasses = (Flags & DIGCF_ALLCLASSES) != 0;
  bool interfaces = (Flags & DIGCF_DEVICEINTERFACE) != 0;
  if (!allClasses && !ClassGuid) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::u16string_view enumerator = Enumerator ? std::u16string_view(Enumerator) : std::u16string_view();
  std::vector<TableDevice> chosen;
  for (auto& device : tlm::platform::setupapi::ReadDeviceTable()) {
    if (!enumerator.empty() && !EqualsNoCase(device.Enumerator(), enumerator)) continue;
    if (interfaces && !device.hasInterface) continue;
    if (!allClasses && !(interfaces ? device.interfaceClass == *ClassGuid : device.setupClass == *ClassGuid)) continue;
    chosen.push_back(std::move(device));
  }
  SetLastError(ERROR_SUCCESS);
  return HandleTable::Insert(std::make_shared<DeviceInfoSet>(std::move(chosen)));
}

BOOL SetupDiDestroyDeviceInfoList(HDEVINFO DeviceInfoSet) {
  if (!SetOf(DeviceInfoSet)) return FALSE;
  HandleTable::Remove(DeviceInfoSet);
  return TRUE;
}

BOOL SetupDiEnumDeviceInfo(HDEVINFO DeviceInfoSet, DWORD MemberIndex, PSP_DEVINFO_DATA DeviceInfoData) {
  auto set = SetOf(DeviceInfoSet);
  if (!set) return FALSE;
  if (!DeviceInfoData || DeviceInfoData->cbSize != sizeof(SP_DEVINFO_DATA)) return Fail(ERROR_INVALID_USER_BUFFER);
  if (MemberIndex >= set->Devices().size()) return Fail(ERROR_NO_MORE_ITEMS);
  FillDeviceData(*set, MemberIndex, DeviceInfoData);
  return TRUE;
}

BOOL SetupDiGetDeviceInstanceIdW(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData, PWSTR DeviceInstanceId,
                                 DWORD DeviceInstanceIdSize, PDWORD RequiredSize) {
  auto set = SetOf(DeviceInfoSet);
  if (!set) return FALSE;
  TableDevice const* device = DeviceOf(*set, DeviceInfoData);
  if (!device) return FALSE;
  DWORD size = static_cast<DWORD>(device->instanceId.size() + 1);
  if (RequiredSize) *RequiredSize = size;
  if (!DeviceInstanceId || DeviceInstanceIdSize < size) return Fail(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(DeviceInstanceId, device->instanceId.c_str(), size * sizeof(WCHAR));
  return TRUE;
}

BOOL SetupDiEnumDeviceInterfaces(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData,
                                 const GUID* InterfaceClassGuid, DWORD MemberIndex,
                                 PSP_DEVICE_INTERFACE_DATA DeviceInterfaceData) {
  auto set = SetOf(DeviceInfoSet);
  if (!set) return FALSE;
  if (!InterfaceClassGuid) return Fail(ERROR_INVALID_PARAMETER);
  if (!DeviceInterfaceData || DeviceInterfaceData->cbSize != sizeof(SP_DEVICE_INTERFACE_DATA))
    return Fail(ERROR_INVALID_USER_BUFFER);
  DWORD seen = 0;
  auto const& devices = set->Devices();
  for (DWORD i = 0; i < devices.size(); ++i) {
    if (DeviceInfoData && DeviceInfoData->DevInst != i) continue;
    if (!devices[i].hasInterface || !(devices[i].interfaceClass == *InterfaceClassGuid)) continue;
    if (seen++ != MemberIndex) continue;
    DeviceInterfaceData->InterfaceClassGuid = devices[i].interfaceClass;
    DeviceInterfaceData->Flags = SPINT_ACTIVE;
    DeviceInterfaceData->Reserved = i;
    return TRUE;
  }
  return Fail(ERROR_NO_MORE_ITEMS);
}

BOOL SetupDiGetDeviceInterfaceDetailW(HDEVINFO DeviceInfoSet, PSP_DEVICE_INTERFACE_DATA DeviceInterfaceData,
                                      PSP_DEVICE_INTERFACE_DETAIL_DATA_W DeviceInterfaceDetailData,
                                      DWORD DeviceInterfaceDetailDataSize, PDWORD RequiredSize,
                                      PSP_DEVINFO_DATA DeviceInfoData) {
  auto set = SetOf(DeviceInfoSet);
  if (!set) return FALSE;
  if (!DeviceInterfaceData || DeviceInterfaceData->Reserved >= set->Devices().size())
    return Fail(ERROR_INVALID_PARAMETER);
  DWORD index = static_cast<DWORD>(DeviceInterfaceData->Reserved);
  std::u16string const& path = set->Devices()[index].devicePath;
  DWORD size = kDetailFixedSize + static_cast<DWORD>((path.size() + 1) * sizeof(WCHAR));
  if (RequiredSize) *RequiredSize = size;
  if (DeviceInterfaceDetailData && DeviceInterfaceDetailData->cbSize != kDetailFixedSize)
    return Fail(ERROR_INVALID_USER_BUFFER);
  if (!DeviceInterfaceDetailData || DeviceInterfaceDetailDataSize < size) return Fail(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(DeviceInterfaceDetailData->DevicePath, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
  if (DeviceInfoData && DeviceInfoData->cbSize == sizeof(SP_DEVINFO_DATA)) FillDeviceData(*set, index, DeviceInfoData);
  return TRUE;
}

BOOL SetupDiGetDeviceRegistryPropertyW(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData, DWORD Property,
                                       PDWORD PropertyRegDataType, PBYTE PropertyBuffer, DWORD PropertyBufferSize,
                                       PDWORD RequiredSize) {
  auto set = SetOf(DeviceInfoSet);
  if (!set) return FALSE;
  TableDevice const* device = DeviceOf(*set, DeviceInfoData);
  if (!device) return FALSE;
  std::u16string value;
  DWORD type = REG_SZ;
  if (Property == SPDRP_HARDWAREID) {
    if (device->hardwareIds.empty()) return Fail(ERROR_INVALID_DATA);
    for (auto const& id : device->hardwareIds) value += id + u'\0';
    type = REG_MULTI_SZ;
  } else if (Property == SPDRP_DEVICEDESC) {
    if (device->description.empty()) return Fail(ERROR_INVALID_DATA);
    value = device->description;
  } else {
    return Fail(ERROR_INVALID_DATA);
  }
  value += u'\0';
  if (PropertyRegDataType) *PropertyRegDataType = type;
  return Answer(value.data(), static_cast<DWORD>(value.size() * sizeof(WCHAR)), PropertyBuffer, PropertyBufferSize,
                RequiredSize);
}

BOOL DeviceIoControl(HANDLE hDevice, DWORD dwIoControlCode, LPVOID, DWORD, LPVOID lpOutBuffer, DWORD nOutBufferSize,
                     LPDWORD lpBytesReturned, LPOVERLAPPED) {
  if (lpBytesReturned) *lpBytesReturned = 0;
  auto file = HandleTable::FindAs<tlm::platform::FileObject>(hDevice);
  if (!file) return Fail(ERROR_INVALID_HANDLE);
  if (dwIoControlCode != IOCTL_PAR_QUERY_DEVICE_ID) return Fail(ERROR_INVALID_FUNCTION);
  std::string id;
  if (!UsblpDeviceId(file->Fd(), id) && !tlm::platform::setupapi::StandInDeviceId(file->Fd(), id))
    return Fail(ERROR_INVALID_FUNCTION);
  // The id and its terminating zero byte.
  DWORD size = static_cast<DWORD>(id.size() + 1);
  if (!lpOutBuffer || nOutBufferSize < size) return Fail(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(lpOutBuffer, id.c_str(), size);
  if (lpBytesReturned) *lpBytesReturned = size;
  return TRUE;
}
