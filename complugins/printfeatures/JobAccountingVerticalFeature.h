// JobAccountingVerticalFeature: the job-accounting print feature, a stand-in that accepts every
// job; its dialogs and account checks are not built yet.
#pragma once

#include <utility>
#include <vector>

#include "CXString.h"
#include "EmptyPrintFeature.h"
#include "tlmwin/spooler.h"

class ProductData;

class JobAccountingVerticalFeature : public EmptyPrintFeature {
 public:
  /// Prepares the feature for the printer.
  virtual void Initialize(HANDLE printer, ProductData* product) {
    m_printer = printer;
    m_product = product;
  }
  /// Whether the job may start; refusing cancels it. Accepts every job.
  virtual bool DoJobStartCheck(HANDLE /*printer*/, HDC /*dc*/, DEVMODEW const* /*devmode*/) { return true; }
  /// The accounting values of an accepted job, by client job data item; the stand-in has none.
  virtual std::vector<std::pair<int, CXString>> GetJobValues() const { return {}; }
  HANDLE GetPrinter() const { return m_printer; }

 private:
  HANDLE m_printer = nullptr;
  ProductData* m_product = nullptr;
};
