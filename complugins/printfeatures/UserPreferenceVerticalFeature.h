// UserPreferenceVerticalFeature: the user-preference feature, declared with its constructor and
// the calls the plug-in makes; a stand-in that contributes nothing.
#pragma once

#include "EmptyPrintFeature.h"
#include "tlmwin/spooler.h"

class UserPreferenceVerticalFeature : public EmptyPrintFeature {
 public:
  /// Made for the product's controller family.
  explicit UserPreferenceVerticalFeature(int controllerFamily) : m_controllerFamily(controllerFamily) {}
  /// Whether the job may start; accepts every job.
  virtual bool DoJobStartCheck(HDC /*dc*/, DEVMODEW const* /*devmode*/) { return true; }
  int GetControllerFamily() const { return m_controllerFamily; }

 private:
  int m_controllerFamily;
};
