// The classes of the xml area that CoCreateInstance creates, by their factories.
#pragma once

#include "tlmwin/com.h"

namespace tlm::platform::xml {

/// A new empty DOM document (IUnknown of the object, one reference).
HRESULT CreateDomDocumentObject(IUnknown** out);
/// A new SAX writer collecting into a string.
HRESULT CreateMxWriterObject(IUnknown** out);
/// A new SAX reader.
HRESULT CreateSaxReaderObject(IUnknown** out);

}  // namespace tlm::platform::xml
