// USBUtilities: SetupAPI's device-installation functions, bound by name at run time, for the
// USB printer classes.
#pragma once

#include <memory>

#include "CXString.h"
#include "tlmwin/setupapi.h"

/// The seven SetupAPI functions the USB classes call; null when missing.
struct SetupApiFunctions {
  using GetClassDevs = HDEVINFO (*)(const GUID*, PCWSTR, HWND, DWORD);
  using EnumDeviceInfo = BOOL (*)(HDEVINFO, DWORD, PSP_DEVINFO_DATA);
  using GetDeviceInstanceId = BOOL (*)(HDEVINFO, PSP_DEVINFO_DATA, PWSTR, DWORD, PDWORD);
  using DestroyDeviceInfoList = BOOL (*)(HDEVINFO);
  using EnumDeviceInterfaces = BOOL (*)(HDEVINFO, PSP_DEVINFO_DATA, const GUID*, DWORD, PSP_DEVICE_INTERFACE_DATA);
  using GetDeviceInterfaceDetail = BOOL (*)(HDEVINFO, PSP_DEVICE_INTERFACE_DATA, PSP_DEVICE_INTERFACE_DETAIL_DATA_W,
                                            DWORD, PDWORD, PSP_DEVINFO_DATA);
  using GetDeviceRegistryProperty = BOOL (*)(HDEVINFO, PSP_DEVINFO_DATA, DWORD, PDWORD, PBYTE, DWORD, PDWORD);

  GetClassDevs SetupDiGetClassDevsW = nullptr;
  EnumDeviceInfo SetupDiEnumDeviceInfo = nullptr;
  GetDeviceInstanceId SetupDiGetDeviceInstanceIdW = nullptr;
  DestroyDeviceInfoList SetupDiDestroyDeviceInfoList = nullptr;
  EnumDeviceInterfaces SetupDiEnumDeviceInterfaces = nullptr;
  GetDeviceInterfaceDetail SetupDiGetDeviceInterfaceDetailW = nullptr;
  GetDeviceRegistryProperty SetupDiGetDeviceRegistryPropertyW = nullptr;

  /// Loads "setupapi.dll" and binds the functions; all null when it cannot be loaded.
  static HMODULE Bind(SetupApiFunctions& functions);
  /// Whether the first six are bound (the registry-property call is optional).
  bool CoreBound() const;
  /// The device path of an interface (size asked first); empty when it cannot be read.
  CXString InterfacePath(HDEVINFO set, SP_DEVICE_INTERFACE_DATA& data) const;
};

/// The interface classes of USB printing and of the status endpoints.
extern const GUID kUsbPrintInterfaceClass;
extern const GUID kUsbStatusInterfaceClass;

class USBUtilities {
 public:
  USBUtilities();
  /// Shares the bound functions and takes its own reference to the library.
  USBUtilities(USBUtilities const& other);
  USBUtilities& operator=(USBUtilities const&) = delete;
  virtual ~USBUtilities();

  /// A device property as text (the first text of a multi-text value); empty on failure.
  CXString GetRegistryProperty(HDEVINFO set, SP_DEVINFO_DATA* device, DWORD property);

 protected:
  HMODULE m_hSetupApi;
  SetupApiFunctions m_Functions;
};
