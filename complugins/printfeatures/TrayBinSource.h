// TrayBinSource: where the tray handler learns the device's input bins (the bins the cached device
// capabilities report for a printer), as bin number, input-tray value and display name.
#pragma once

#include <vector>

#include "ApplicationFeatureServicesBase.h"
#include "tlmwin/types.h"

/// The device's bins of one printer; an empty list for a device without bins.
class TrayBinSource {
 public:
  virtual ~TrayBinSource() = default;
  virtual std::vector<_tag_InputBinRec> GetInputBins(HANDLE printer) = 0;

 protected:
  TrayBinSource() = default;
  TrayBinSource(TrayBinSource const&) = default;
  TrayBinSource& operator=(TrayBinSource const&) = default;
};
