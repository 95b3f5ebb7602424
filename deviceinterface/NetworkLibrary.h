// NetworkLibrary: the network library's entry table as the model's background helpers reach it,
// opened on first use through the module's delay loader (the model library does not link it).
#pragma once

#include "../communications/commdll/NetlinkEntries.h"

class NetworkLibrary {
 public:
  /// The table; null when the library cannot be loaded or exports none (every caller then fails
  /// its download as a device that does not answer).
  static NetlinkEntries const* Entries();
};
