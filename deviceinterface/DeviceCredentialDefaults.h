// DeviceCredentialDefaults: the stand-in credentials the device helpers send when the user gave
// none, kept as settings (HKLM\SOFTWARE\Talmo\utility\credentials) rather than built in.
#pragma once

#include "CXString.h"

namespace device_credential_defaults {

/// The password sent with the login name when no password is stored: "UnsetCredential",
/// "UNSET_CREDENTIAL" when the setting is missing or empty.
CXString UnsetCredential();
/// The colour-access PIN that stands for a cleared one: "ClearedColorPin", "----" when the
/// setting is missing or empty.
CXString ClearedColorPin();

}  // namespace device_credential_defaults
