// The fixed colour-consistency rules that every device's integration adds, and which of them the
// device's facts select: the rows are numbered 1 to 26 and added in that order.
#pragma once

#include <vector>

#include "SharedPtr.h"

class ConstraintMkIIDefinition;

/// What the device interface knows of the device when it selects the rows.
struct CommonDeviceFacts {
  bool colorDevice = false;
  /// Feature 115 "color-effects-type" is supported.
  bool colorEffects = false;
  /// The forced colour PDL of a saved job (202 / 203 item 0 / 600) is supported.
  bool forcedColorPdl = false;
  /// Feature 673 "color-adjustment-set" is supported.
  bool adjustmentSets = false;
  bool monochromeAllowed = true;
  bool colorChangeOnDocAllowed = true;
  /// The controller family (5001: none).
  int family = 5001;
  /// The driver is a PostScript driver.
  bool postScript = false;
};

/// The numbers of the rows that hold for a device of these facts, in the order they are added.
std::vector<int> SelectCommonDeviceConstraintRows(CommonDeviceFacts const& facts);
/// A new definition of row `row` (1 to 26), its origin "DeviceCommon#row".
SharedPtr<ConstraintMkIIDefinition> BuildCommonDeviceConstraintRow(int row);
