// USBDiscovery: the USB printers present, with their vendor id, product id and model.
#pragma once

#include <vector>

#include "PrintingDevice.h"
#include "USBUtilities.h"

class USBDiscovery : public USBUtilities {
 public:
  /// Appends a record per present USB printing interface whose path names a vendor id and whose
  /// device id names a model. Answers false in every case.
  bool DiscoverDevices(std::vector<PrintingDevice>& devices);

  /// The model of an IEEE 1284 device id ("MFG:..;MDL:Model 5;"): the part after "MDL:"; false
  /// when there is no such part or it holds more than one ":".
  static bool ModelOfDeviceId(char const* deviceId, CXString& model);
};
