// The entry table of libtlmplatform_crypt.so: data protection over OpenSSL, reached through the
// layer's CryptProtectData and CryptUnprotectData.
#pragma once

#include "kernel/AreaModule.h"
#include "tlmwin/crypt.h"

namespace tlm::platform::crypt {

struct CryptEntries {
  decltype(&CryptProtectData) protect;
  decltype(&CryptUnprotectData) unprotect;
};

}  // namespace tlm::platform::crypt
