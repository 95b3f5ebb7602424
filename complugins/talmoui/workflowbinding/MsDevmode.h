// MsDevmode: the base driver's DEVMODE access object. A stand-in that knows no setting of the
// base driver: every property and setting query answers false.
#pragma once

#include "CXString.h"

class MsDevmode {
 public:
  virtual ~MsDevmode() = default;
  /// A flag property of the access object.
  virtual bool GetBoolProperty(int /*property*/) { return false; }
  /// Whether the DEVMODE carries a setting of the base driver's feature (such as "%MetafileSpooling").
  virtual bool HasSetting(CXString const& /*feature*/) { return false; }
};
