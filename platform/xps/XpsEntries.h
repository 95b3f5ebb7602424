// The entry table of libtlmplatform_xps.so: the package reader and writer over libzip and
// libxml2, reached through the layer's ReadXpsPackage and WriteXpsPackage.
#pragma once

#include "kernel/AreaModule.h"
#include "tlmwin/xpspipeline.h"

namespace tlm::platform::xps {

struct XpsEntries {
  DWORD (*read)(std::u16string const& path, XpsPackage& package);
  DWORD (*write)(XpsPackage const& package, std::string& bytes);
  /// A part's relationships part `rels` (empty when it has none) with its print-ticket
  /// relationship naming `ticket` (none when empty) and, when `resources` is given, its
  /// required-resource relationships naming those parts; the other relationships are kept.
  DWORD (*relink)(std::u16string const& ticket, std::vector<std::u16string> const* resources, std::string& rels);
  /// The content types part `types` (empty when the package has none) declaring `part` as
  /// `contentType`, unless a default for its extension or an override for it already does.
  DWORD (*declare)(std::u16string const& part, const char* contentType, std::string& types);
};

}  // namespace tlm::platform::xps
