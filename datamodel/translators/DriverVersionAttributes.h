// DriverVersionAttributes: the attributes that record which driver version wrote a set of
// settings. Only the question which features they are is here so far.
#pragma once

#include "tlmwin/types.h"

class SettingId;

class DriverVersionAttributes {
 public:
  /// The kinds of driver data that driver-version attributes are written for.
  enum KindOfDriverDataEnum : LONG {
    KODDE_CBRS = 4,
    KODDE_SAVED_DEFAULT_AND_DEVICE_SETTINGS = 6,
  };

  /// Whether `setting` is a feature among the driver-version attributes written for `kind`.
  /// No driver-version attribute is defined yet, so the answer is false.
  static bool IsDriverVersionAttributeFeature(SettingId const& setting, KindOfDriverDataEnum kind);
};
