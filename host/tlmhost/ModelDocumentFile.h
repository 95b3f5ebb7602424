// ModelDocumentFile: reads an XML document that a model command imports (a job ticket, a
// capabilities document, a query answer) from a regular file of bounded size.
#pragma once

#include <cstddef>
#include <string>

#include "ByteBuffer.h"

namespace tlm::host {

/// The bytes of the file at `path`; SpoolerFailure naming `what` when it is no readable regular
/// file or larger than `maxSize`.
ByteBuffer ReadModelDocument(std::string const& path, std::size_t maxSize, std::string const& what);

}  // namespace tlm::host
