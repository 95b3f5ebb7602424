// MergedDevmodeHelpers: stamping the application into a private DEVMODE, and clearing the merge
// caches when the colour rights that a cached DEVMODE may rely on are gone.
#include "MergedDevmodeHelpers.h"

#include "Application.h"
#include "AttributeBytesId.h"
#include "CActiveDirectoryGroup.h"
#include "CXString.h"
#include "DevmodeCacheSupport.h"
#include "DeviceSettingsManager.h"
#include "Printer.h"
#include "TalmoException.h"
#include "XDevmode.h"
#include "tlmwin/registry.h"

namespace {

constexpr WORD kPropertyApplicationVersion = 20;
// The device's colour access control, its group list, and the value that restricts colour.
constexpr LONG kColourAccessControl = 658, kColourGroupList = 659, kColourByGroup = 9466;
constexpr WCHAR kLastGroupMembership[] = u"LastGroupMembership";

// The applications whose DEVMODEs are anyone's: the shell and the printer folder.
bool IsSharedApplication(CXString name) {
  name.MakeLower();
  return name.Compare(u"explorer.exe") == 0 || name.Compare(u"printui.exe") == 0;
}

// "LastGroupMembership" of the printer's "MergedDms" key, 0 when missing.
DWORD ReadLastMembership(CXString const& path) {
  DWORD value = 0, size = sizeof value;
  if (::RegGetValueW(HKEY_CURRENT_USER, path, kLastGroupMembership, RRF_RT_REG_DWORD, nullptr, &value, &size) !=
      ERROR_SUCCESS)
    return 0;
  return value;
}

}  // namespace

bool StampApplicationIntoPrivateDevmode(XDevmode& devmode) {
  CXString stored;
  if (devmode.GetStringPropertyValue(XDevmode::kPropertyDataSourceText, stored) && !stored.IsEmpty() &&
      !IsSharedApplication(stored))
    return false;
  try {
    Application application;
    CXString const name = application.GetCallingApplicationFilename();
    CXString const version = application.GetCallingApplicationOrDllVersionString();
    devmode.SetStringPropertyValue(XDevmode::kPropertyDataSourceText, name);
    devmode.SetStringPropertyValue(kPropertyApplicationVersion, version);
    return true;
  } catch (TalmoException const&) {
    return false;
  }
}

bool ClearMergedDevmodesOnColourRightsLoss(HANDLE printer) {
  Printer owner(printer);
  DeviceSettingsManager settings(owner);
  if (settings.GetOptionValueFromAttributeBytes(AttributeBytesFeatureId(kColourAccessControl), nullptr) !=
      kColourByGroup)
    return false;
  CXString const path = DevmodeCacheSupport::MergedDmsPath(DevmodeCacheSupport::PrinterNameOf(printer), printer);
  CXString const groups = settings.GetStringValueFromAttributeBytes(AttributeBytesFeatureId(kColourGroupList), nullptr);
  bool const rights = !groups.IsEmpty() && IsLoggedInUserAuthorizedToPrintColor(groups) == TCA_COLOR_AUTHORIZED;
  if (ReadLastMembership(path) == 1 && !rights) owner.ClearDevmodeMergeCache();
  DWORD const now = rights ? 1 : 0;
  ::RegSetKeyValueW(HKEY_CURRENT_USER, path, kLastGroupMembership, REG_DWORD, &now, sizeof now);
  return false;
}
