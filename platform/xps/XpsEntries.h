// The entry table of libtlmplatform_xps.so: the package reader and writer over libzip and
// libxml2, reached through the layer's ReadXpsPackage and WriteXpsPackage.
#pragma once

#include "kernel/AreaModule.h"
#include "tlmwin/xpspipeline.h"

namespace tlm::platform::xps {

struct XpsEntries {
  DWORD (*read)(std::u16string const& path, XpsPackage& package);
  DWORD (*write)(XpsPackage const& package, std::string& bytes);
};

}  // namespace tlm::platform::xps
