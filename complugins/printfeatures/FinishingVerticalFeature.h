// FinishingVerticalFeature: the finishing print feature, a stand-in that accepts every job.
#pragma once

#include "EmptyPrintFeature.h"
#include "tlmwin/spooler.h"

class FinishingVerticalFeature : public EmptyPrintFeature {
 public:
  virtual void Initialize(HANDLE printer) { m_printer = printer; }
  /// Whether the job may start; accepts every job.
  virtual bool DoJobStartCheck(HDC /*dc*/, DEVMODEW const* /*devmode*/) { return true; }
  HANDLE GetPrinter() const { return m_printer; }

 private:
  HANDLE m_printer = nullptr;
};
