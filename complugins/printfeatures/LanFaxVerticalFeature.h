// LanFaxVerticalFeature: the LAN-fax feature, declared with the calls the plug-in makes; a
// stand-in for which no job is a fax job.
#pragma once

#include "CXString.h"
#include "EmptyPrintFeature.h"
#include "tlmwin/spooler.h"

class ProductData;

class LanFaxVerticalFeature : public EmptyPrintFeature {
 public:
  /// Prepares the feature for the printer (metafile spooling or not).
  virtual void Initialize(HANDLE printer, ProductData* product, bool metafile) {
    m_printer = printer;
    m_product = product;
    m_metafile = metafile;
  }
  /// Whether the job needs the fax dialog: no job is a fax job.
  virtual bool IsDialogNeeded(HDC /*dc*/, DEVMODEW const* /*devmode*/) { return false; }
  /// The job-start work of a fax job; true: nothing to do.
  virtual bool DoJobStart(HDC /*dc*/, DEVMODEW const* /*devmode*/) { return true; }
  /// Ends the fax job; there is none.
  virtual void AbortFaxJob() {}
  /// Reads the feature's data file again; there is none.
  virtual bool ReloadDataFile() { return false; }
  /// The cover sheet's notes and the recipients of the LAN-fax job; empty.
  virtual CXString GetCoverSheetNotes() const { return CXString(); }
  virtual CXString GetRecipientList() const { return CXString(); }
  HANDLE GetPrinter() const { return m_printer; }

 private:
  HANDLE m_printer = nullptr;
  ProductData* m_product = nullptr;
  bool m_metafile = false;
};
