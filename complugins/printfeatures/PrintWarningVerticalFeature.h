// PrintWarningVerticalFeature: the print-warning feature, declared with its constructor and the
// calls the plug-in makes; a stand-in that warns about nothing and accepts every job.
#pragma once

#include "CXString.h"
#include "EmptyPrintFeature.h"
#include "tlmwin/spooler.h"

class ProductData;

class PrintWarningVerticalFeature : public EmptyPrintFeature {
 public:
  /// The names of the two settings the warning reads.
  PrintWarningVerticalFeature(CXString const& warningName, CXString const& preferenceName)
      : m_warningName(warningName), m_preferenceName(preferenceName) {}
  virtual void Initialize(HANDLE printer, ProductData* product) {
    m_printer = printer;
    m_product = product;
  }
  /// Whether the job may start; refusing cancels it. Accepts every job.
  virtual bool DoJobStartCheck(HDC /*dc*/, DEVMODEW const* /*devmode*/) { return true; }
  CXString const& GetWarningName() const { return m_warningName; }
  CXString const& GetPreferenceName() const { return m_preferenceName; }

 private:
  CXString m_warningName;
  CXString m_preferenceName;
  HANDLE m_printer = nullptr;
  ProductData* m_product = nullptr;
};
