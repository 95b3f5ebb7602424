// The colour system of the Win32 interface (mscms) as the driver asks it: the colour-profile
// folder and a device's default colour profile.
#pragma once

#include "tlmwin/types.h"

enum WCS_PROFILE_MANAGEMENT_SCOPE {
  WCS_PROFILE_MANAGEMENT_SCOPE_SYSTEM_WIDE = 0,
  WCS_PROFILE_MANAGEMENT_SCOPE_CURRENT_USER = 1,
};

enum COLORPROFILETYPE { CPT_ICC = 0, CPT_DMP = 1, CPT_CAMP = 2, CPT_GMMP = 3 };

enum COLORPROFILESUBTYPE {
  CPST_PERCEPTUAL = 0,
  CPST_RELATIVE_COLORIMETRIC = 1,
  CPST_SATURATION = 2,
  CPST_ABSOLUTE_COLORIMETRIC = 3,
  CPST_NONE = 4,
  CPST_RGB_WORKING_SPACE = 5,
  CPST_CUSTOM_WORKING_SPACE = 6,
  CPST_STANDARD_DISPLAY_COLOR_MODE = 7,
  CPST_EXTENDED_DISPLAY_COLOR_MODE = 8,
};

/// The colour-profile folder of the local machine ("C:\Windows\System32\spool\drivers\color",
/// the system root's colour folder); *pdwSize in bytes, terminator counted, with the size
/// protocol (ERROR_INSUFFICIENT_BUFFER and the size needed).
TLM_API BOOL GetColorDirectoryW(PCWSTR pMachineName, PWSTR pBuffer, PDWORD pdwSize);
/// The size in bytes (terminator counted) of the name of a device's default profile.
TLM_API BOOL WcsGetDefaultColorProfileSize(WCS_PROFILE_MANAGEMENT_SCOPE scope, PCWSTR pDeviceName,
                                           COLORPROFILETYPE cptColorProfileType,
                                           COLORPROFILESUBTYPE cpstColorProfileSubType, DWORD dwProfileID,
                                           PDWORD pcbProfileName);
/// The file name of a device's default profile (a profile of the colour folder), in a buffer of
/// cbProfileName bytes.
TLM_API BOOL WcsGetDefaultColorProfile(WCS_PROFILE_MANAGEMENT_SCOPE scope, PCWSTR pDeviceName,
                                       COLORPROFILETYPE cptColorProfileType,
                                       COLORPROFILESUBTYPE cpstColorProfileSubType, DWORD dwProfileID,
                                       DWORD cbProfileName, LPWSTR pProfileName);
