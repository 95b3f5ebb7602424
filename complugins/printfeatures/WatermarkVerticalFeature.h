// WatermarkVerticalFeature: the watermark feature, declared with the calls the plug-in makes; a
// stand-in that adds no watermark and accepts every job.
#pragma once

#include "EmptyPrintFeature.h"
#include "tlmwin/spooler.h"

class WatermarkVerticalFeature : public EmptyPrintFeature {
 public:
  /// Prepares the feature for the printer (metafile spooling or not).
  virtual void Initialize(HANDLE printer, bool metafile, int /*reserved*/) {
    m_printer = printer;
    m_metafile = metafile;
  }
  /// Whether the job may start; accepts every job.
  virtual bool DoJobStartCheck(HDC /*dc*/, DEVMODEW const* /*devmode*/) { return true; }
  HANDLE GetPrinter() const { return m_printer; }

 private:
  HANDLE m_printer = nullptr;
  bool m_metafile = false;
};
