// The entry table of libtlmplatform_xml.so: the DOM's loader over libxml2, reached through
// LoadDocument.
#pragma once

#include "DomLoader.h"
#include "kernel/AreaModule.h"

namespace tlm::platform::xml {

struct XmlEntries {
  decltype(&LoadDocument) load;
};

}  // namespace tlm::platform::xml
