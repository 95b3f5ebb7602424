// SetupAPI's device and interface enumeration (setupapi) and DeviceIoControl (kernel32), as the
// USB printer code calls them, with Windows' structure layouts and flag values.
#pragma once

#include "tlmwin/files.h"
#include "tlmwin/types.h"

using HDEVINFO = PVOID;

#define DIGCF_DEFAULT 0x00000001u
#define DIGCF_PRESENT 0x00000002u
#define DIGCF_ALLCLASSES 0x00000004u
#define DIGCF_PROFILE 0x00000008u
#define DIGCF_DEVICEINTERFACE 0x00000010u

// Device registry properties.
#define SPDRP_DEVICEDESC 0x00000000u
#define SPDRP_HARDWAREID 0x00000001u

#define SPINT_ACTIVE 0x00000001u

/// The parallel-port device-id request: the IEEE 1284 device id of the device as text.
#define IOCTL_PAR_QUERY_DEVICE_ID 0x0016000Cu

struct SP_DEVINFO_DATA {
  DWORD cbSize;
  GUID ClassGuid;
  DWORD DevInst;
  ULONG_PTR Reserved;
};
using PSP_DEVINFO_DATA = SP_DEVINFO_DATA*;

struct SP_DEVICE_INTERFACE_DATA {
  DWORD cbSize;
  GUID InterfaceClassGuid;
  DWORD Flags;
  ULONG_PTR Reserved;
};
using PSP_DEVICE_INTERFACE_DATA = SP_DEVICE_INTERFACE_DATA*;

/// cbSize is the size of the fixed part (8 on 64-bit Windows); the path follows.
struct SP_DEVICE_INTERFACE_DETAIL_DATA_W {
  DWORD cbSize;
  WCHAR DevicePath[1];
};
using PSP_DEVICE_INTERFACE_DETAIL_DATA_W = SP_DEVICE_INTERFACE_DETAIL_DATA_W*;

/// The devices (or, with DIGCF_DEVICEINTERFACE, the devices with an interface) of a class, or
/// of every class with DIGCF_ALLCLASSES, whose instance id starts with `Enumerator`;
/// INVALID_HANDLE_VALUE on failure.
TLM_API HDEVINFO SetupDiGetClassDevsW(const GUID* ClassGuid, PCWSTR Enumerator, HWND hwndParent, DWORD Flags);
TLM_API BOOL SetupDiDestroyDeviceInfoList(HDEVINFO DeviceInfoSet);
/// The device at `MemberIndex`; ERROR_NO_MORE_ITEMS past the end.
TLM_API BOOL SetupDiEnumDeviceInfo(HDEVINFO DeviceInfoSet, DWORD MemberIndex, PSP_DEVINFO_DATA DeviceInfoData);
TLM_API BOOL SetupDiGetDeviceInstanceIdW(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData,
                                         PWSTR DeviceInstanceId, DWORD DeviceInstanceIdSize, PDWORD RequiredSize);
/// The interface of class `InterfaceClassGuid` at `MemberIndex`, of one device or of the whole set.
TLM_API BOOL SetupDiEnumDeviceInterfaces(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData,
                                         const GUID* InterfaceClassGuid, DWORD MemberIndex,
                                         PSP_DEVICE_INTERFACE_DATA DeviceInterfaceData);
/// The interface's device path; ERROR_INSUFFICIENT_BUFFER with the size needed when it does not fit.
TLM_API BOOL SetupDiGetDeviceInterfaceDetailW(HDEVINFO DeviceInfoSet, PSP_DEVICE_INTERFACE_DATA DeviceInterfaceData,
                                              PSP_DEVICE_INTERFACE_DETAIL_DATA_W DeviceInterfaceDetailData,
                                              DWORD DeviceInterfaceDetailDataSize, PDWORD RequiredSize,
                                              PSP_DEVINFO_DATA DeviceInfoData);
/// SPDRP_HARDWAREID (REG_MULTI_SZ) and SPDRP_DEVICEDESC (REG_SZ) of a device.
TLM_API BOOL SetupDiGetDeviceRegistryPropertyW(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData, DWORD Property,
                                               PDWORD PropertyRegDataType, PBYTE PropertyBuffer,
                                               DWORD PropertyBufferSize, PDWORD RequiredSize);

/// IOCTL_PAR_QUERY_DEVICE_ID on a device opened by its path; other codes ERROR_INVALID_FUNCTION.
TLM_API BOOL DeviceIoControl(HANDLE hDevice, DWORD dwIoControlCode, LPVOID lpInBuffer, DWORD nInBufferSize,
                             LPVOID lpOutBuffer, DWORD nOutBufferSize, LPDWORD lpBytesReturned,
                             LPOVERLAPPED lpOverlapped);
