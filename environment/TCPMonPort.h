// TCPMonPort: a port of the standard TCP/IP port monitor, read and added through the monitor's
// transceive interface.
#pragma once

#include "CXString.h"
#include "tlmwin/spooler.h"
#include "tlmwin/types.h"

/// The configuration of one standard TCP/IP port. Copying copies the type and the port data.
class TCPMonPort {
 public:
  /// 0 raw TCP printing, 1 LPR.
  enum PortType : DWORD { PortTypeRaw = 0, PortTypeLpr = 1 };

  /// Raw type, zero-filled port data.
  TCPMonPort();
  virtual ~TCPMonPort();
  TCPMonPort(TCPMonPort const&) = default;
  TCPMonPort& operator=(TCPMonPort const&) = default;

  /// Reads the port's configuration; true when the port exists and answered it.
  bool OpenPort(CXString const& portName);
  /// The port name and host address of the port data.
  CXString GetPortName() const;
  CXString GetPortAddress() const;
  PortType GetPortType() const { return m_portType; }
  /// The port data as last read or written.
  PORT_DATA_1 const& GetPortData() const { return m_portData; }
  /// Uses the port of that name when it has this address, else the first free "<name>_<n>" or
  /// the name itself, adding it; true when the object then holds the port's data.
  bool AddTCPPort(CXString const& portName, CXString const& hostAddress, PortType type);
  /// AddTCPPort with the name "Tq_<address>", dots turned into underscores.
  bool AddTCPPort(CXString const& hostAddress, PortType type);

 private:
  PortType m_portType;
  PORT_DATA_1 m_portData;
};
