// The entry table of libtlmplatform_xml.so: the DOM's loader and XPath over libxml2, reached
// through LoadDocument and SelectNodes.
#pragma once

#include "DomLoader.h"
#include "DomXPath.h"
#include "kernel/AreaModule.h"

namespace tlm::platform::xml {

struct XmlEntries {
  decltype(&LoadDocument) load;
  decltype(&EvaluateXPath) select;
};

}  // namespace tlm::platform::xml
