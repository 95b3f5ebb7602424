// SettingsInstanceId: the debug names of the settings instances.
#include "SettingsInstanceId.h"

namespace {

// Indexed by distance from SETTINGS_ANY, so the order must follow the enum values up to
// SETTINGS_TEMP.
constexpr WCHAR const* kNames[] = {
    u"SETTINGS_ANY",      u"SETTINGS_CURRENT", u"SETTINGS_DEFAULT",
    u"SETTINGS_CAPABILITIES", u"SETTINGS_SUPPLEMENTAL_DEFAULT", u"SETTINGS_PRINTER_DEFAULT",
    u"SETTINGS_CBRS",     u"SETTINGS_TEMP",
};

}  // namespace

CXString SettingsInstanceId::GetDebugDisplayString(DataModelIds::SettingsEnum settings) {
  // Both ends are checked because the value indexes the table directly below.
  if (settings < DataModelIds::SETTINGS_ANY || settings > DataModelIds::SETTINGS_TEMP) return CXString(u"UNKNOWN!");
  return CXString(kNames[settings - DataModelIds::SETTINGS_ANY]);
}
