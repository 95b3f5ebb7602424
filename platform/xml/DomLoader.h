// Loading a DOM tree from bytes over libxml2: no network, no external entities, and the DTD of a
// validating load read only from the one folder the document names.
#pragma once

#include <string>

#include "DomTree.h"

namespace tlm::platform::xml {

/// How a load treats the document type.
struct LoadOptions {
  bool validate = false;          // validate against the DTD
  bool resolveExternals = false;  // read the external DTD (only from dtdFolder)
  std::u16string dtdFolder;       // the only folder a DTD may come from; empty: none
  bool forceUtf8 = false;         // the bytes are UTF-8 whatever the declaration says
};

/// What a failed load reports; code 0 after success.
struct ParseErrorInfo {
  long code = 0;
  std::u16string url;
  std::u16string reason;
  std::u16string srcText;
  long line = 0;
  long linepos = 0;
  long filepos = 0;
};

/// Parses the bytes into `document` (a node of type NODE_DOCUMENT, its children replaced);
/// false with `error` filled when the bytes are not well-formed or, validating, not valid.
/// White-space-only text is dropped except inside xml:space="preserve".
bool LoadDocument(const unsigned char* bytes, std::size_t size, const LoadOptions& options, Node& document,
                  ParseErrorInfo& error);

}  // namespace tlm::platform::xml
