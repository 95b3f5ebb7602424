// PrintingDevice: the record of one printer found on the network or on USB, and the SNMP probes
// that fill it (identification, printer test, duplex, colour, page-description languages).
#pragma once

#include "CXString.h"

class CSNMPTransaction;

class PrintingDevice {
 public:
  enum DiscoveryTypes {
    DISCOVERY_USB = 0,
    DISCOVERY_NETWORK = 2,
    DISCOVERY_SNMP_BROADCAST = 3,
    DISCOVERY_NETWORK_SWEEP = 4,
    DISCOVERY_WALKUP = 6,
  };
  enum PDLs { PDL_POSTSCRIPT = 0, PDL_PCL = 1, PDL_PCLXL = 2, PDL_ANY = 4 };
  /// m_ColorSupport: colour, monochrome, not yet known.
  enum ColorSupport { COLOR_SUPPORTED = 0, COLOR_MONOCHROME = 1, COLOR_UNDETERMINED = 2 };

  PrintingDevice();
  PrintingDevice(PrintingDevice const& other) = default;
  PrintingDevice& operator=(PrintingDevice const& other) = default;
  virtual ~PrintingDevice() = default;

  /// Equal when both the address and the system name are equal.
  bool operator==(PrintingDevice const& other) const;

  /// Stores `address` and identifies the device there.
  bool GetIdentification(CXString address, bool pingFirst, bool askSubnetMask, bool allowVont, CXString community);
  /// Identifies the device at m_IPAddress: true when its model was read.
  bool GetIdentification(bool pingFirst, bool askSubnetMask, bool allowVont, CXString community);
  /// True when the device answers below the Printer MIB root.
  bool IsPrinter(CXString community);
  /// True when a printer device of the device has a duplex media path.
  bool CanDuplex(CXString community);
  /// True when a printer device has an interpreter of the language's family.
  bool SupportsPDL(PDLs pdl, CXString community);
  /// True (and m_ColorSupport colour) when a colorant is yellow, magenta or cyan; else
  /// m_ColorSupport becomes monochrome.
  bool SupportsColorPrinting(CXString community);
  /// Keeps a host name that still resolves, else looks the name of the address up.
  bool ConvertHostNameToDNS();

  CXString m_IPAddress;
  CXString m_HostName;
  CXString m_SubnetMask;
  CXString m_SystemName;
  CXString m_Model;
  CXString m_Location;
  CXString m_Contact;
  CXString m_SysObjectId;
  CXString m_VendorId;
  CXString m_ProductId;
  CXString m_ModelTag;
  /// The object of the identification whose answer was of another type than the object has (a
  /// system object id that is no object identifier, a name that is no text); empty when none was.
  CXString m_MistypedObject;
  DiscoveryTypes m_DiscoveryType;
  int m_ColorSupport;

 private:
  bool GetBasicInfoViaSNMP(bool askSubnetMask, CXString community);
  /// Identification over the VONT service: a hook that identifies nothing in this system.
  bool GetBasicInfoViaVONT(CXString community);
  bool IsBasicDetectionPreferenceVONT();
  void SetBasicDetectionPreference(bool vont);
  /// Reads the subnet mask from the private object of the first processor device.
  void ReadSubnetMask(CSNMPTransaction& transaction);
  /// Whether a printer device has a value of `column` (a "%d" format taking the device index)
  /// for which `accept` holds.
  template <typename Accept>
  bool AnyPrinterDeviceValue(CXString community, WCHAR const* column, Accept accept);
};
