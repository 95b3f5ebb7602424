// ModelDocumentFile: reads an XML document that a model command imports (a job ticket, a
// capabilities document, a query answer) from a regular file of bounded size, and says why its
// import failed.
#pragma once

#include <cstddef>
#include <string>

#include "ByteBuffer.h"

class JotfParseException;

namespace tlm::host {

/// The bytes of the file at `path`; SpoolerFailure naming `what` when it is no readable regular
/// file or larger than `maxSize`.
ByteBuffer ReadModelDocument(std::string const& path, std::size_t maxSize, std::string const& what);

/// Why an import failed: the failure's code, followed by what in the document failed when the
/// failure says so ("DOMEXCEPTION_DURING_NODE_CONVERSION: the value of job-name on line 3 ...").
std::string ImportFailureText(JotfParseException const& failure);

}  // namespace tlm::host
