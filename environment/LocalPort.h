// LocalPort: ports of the local port monitor (file and pipe ports), tested for and added through
// the monitor's transceive interface.
#pragma once

#include "CXString.h"

/// Stateless wrapper of the local port monitor.
class LocalPort {
 public:
  LocalPort();
  virtual ~LocalPort();

  /// True when the port can be opened with the right to administer the server.
  bool OpenPort(CXString const& portName);
  /// True when the port exists or was added.
  bool AddLocalPort(CXString const& portName);
};
