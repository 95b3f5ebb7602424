// WindowsColorSystem: a printer's default colour profile from the Windows Color System, its two
// functions bound at run time so that the library loads where they are missing.
#pragma once

#include "CXString.h"
#include "tlmwin/icm.h"
#include "tlmwin/types.h"

/// Binds "mscms.dll" in the constructor (version 6.0 and later) and keeps it to the end.
class WindowsColorSystem {
 public:
  /// For the printer of that name.
  explicit WindowsColorSystem(CXString const& deviceName);
  /// For the printer of an open handle.
  explicit WindowsColorSystem(HANDLE printer);
  /// Frees the colour library.
  virtual ~WindowsColorSystem();
  WindowsColorSystem(WindowsColorSystem const&) = delete;
  WindowsColorSystem& operator=(WindowsColorSystem const&) = delete;
  /// Does nothing.
  virtual void Dump() const {}

  /// Both functions were found.
  bool IsWcsSupported() const { return m_available; }
  /// The name of the default profile of a device; empty when not available or unnamed.
  CXString WcsGetDefaultColorProfile(WCS_PROFILE_MANAGEMENT_SCOPE scope, LPCWSTR deviceName,
                                     COLORPROFILETYPE type, COLORPROFILESUBTYPE subtype, DWORD profileId);
  /// The same for the object's device in the current user's scope.
  CXString GetDefaultColorProfile(COLORPROFILETYPE type, COLORPROFILESUBTYPE subtype, DWORD profileId);

 private:
  using SizeFunction = BOOL (*)(WCS_PROFILE_MANAGEMENT_SCOPE, PCWSTR, COLORPROFILETYPE, COLORPROFILESUBTYPE, DWORD,
                                PDWORD);
  using ProfileFunction = BOOL (*)(WCS_PROFILE_MANAGEMENT_SCOPE, PCWSTR, COLORPROFILETYPE, COLORPROFILESUBTYPE,
                                   DWORD, DWORD, LPWSTR);
  void Initialize();

  CXString m_deviceName;
  bool m_available = false;
  HMODULE m_library = nullptr;
  SizeFunction m_sizeFunction = nullptr;
  ProfileFunction m_profileFunction = nullptr;
};
