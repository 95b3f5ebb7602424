// CapabilityIndexCheck: the index check of the capability views' accessors: an index at or past
// the count throws ExceptionIndexOutOfBounds with an empty message from the view's fixed line.
#pragma once

#include <cstddef>

#include "CXString.h"

namespace CapabilityIndexCheck {

/// Throws unless index < count; `source` and `line` name the throw site.
void Check(std::size_t index, std::size_t count, WCHAR const* source, int line, WCHAR const* function);

}  // namespace CapabilityIndexCheck
