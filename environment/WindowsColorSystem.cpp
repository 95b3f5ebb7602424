// WindowsColorSystem: run-time binding of the colour system's default-profile functions.
#include "WindowsColorSystem.h"

#include <vector>

#include "OperatingSystem.h"
#include "Printer.h"
#include "tlmwin/kernel.h"

WindowsColorSystem::WindowsColorSystem(CXString const& deviceName) : m_deviceName(deviceName) { Initialize(); }

WindowsColorSystem::WindowsColorSystem(HANDLE printer) {
  try {
    Printer wrapper(printer);
    wrapper.GetPrinterName(printer, m_deviceName);
  } catch (...) {
    m_deviceName.Empty();
  }
  Initialize();
}

WindowsColorSystem::~WindowsColorSystem() {
  if (m_library) FreeLibrary(m_library);
}

void WindowsColorSystem::Initialize() {
  if (!OperatingSystem::IsOsVersionGreaterThanOrEqual(6, 0)) return;
  m_library = LoadLibraryW(u"mscms.dll");
  if (!m_library) return;
  m_sizeFunction = reinterpret_cast<SizeFunction>(
      reinterpret_cast<void (*)()>(GetProcAddress(m_library, "WcsGetDefaultColorProfileSize")));
  m_profileFunction = reinterpret_cast<ProfileFunction>(
      reinterpret_cast<void (*)()>(GetProcAddress(m_library, "WcsGetDefaultColorProfile")));
  m_available = m_sizeFunction && m_profileFunction;
}

CXString WindowsColorSystem::WcsGetDefaultColorProfile(WCS_PROFILE_MANAGEMENT_SCOPE scope, LPCWSTR deviceName,
                                                       COLORPROFILETYPE type, COLORPROFILESUBTYPE subtype,
                                                       DWORD profileId) {
  if (!m_available) return CXString();
  DWORD size = 0;
  if (!m_sizeFunction(scope, deviceName, type, subtype, profileId, &size) || size == 0) return CXString();
  std::vector<WCHAR> name(size / 2 + 1, 0);
  if (!m_profileFunction(scope, deviceName, type, subtype, profileId, size, name.data())) return CXString();
  name.back() = 0;
  return CXString(name.data());
}

CXString WindowsColorSystem::GetDefaultColorProfile(COLORPROFILETYPE type, COLORPROFILESUBTYPE subtype,
                                                    DWORD profileId) {
  return WcsGetDefaultColorProfile(WCS_PROFILE_MANAGEMENT_SCOPE_CURRENT_USER, m_deviceName, type, subtype, profileId);
}
