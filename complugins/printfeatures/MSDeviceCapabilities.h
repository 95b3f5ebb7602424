// MSDeviceCapabilities: the print features' device capabilities, prepared for a printer and
// published; a stand-in whose answers leave every index to the base driver.
#pragma once

#include <vector>

#include "CXString.h"
#include "EmptyPrintFeature.h"
#include "tlmwin/printoem.h"

class ProductData;

class MSDeviceCapabilities : public EmptyPrintFeature {
 public:
  /// Prepares the capabilities for a printer; drops what was answered for another one.
  virtual void PrepareForPrinter(HANDLE printer, IPrintOemDriverUI* driverUi, bool levelFlag, bool countFlag,
                                 int capabilityLevel, int workflowType, ProductData* product, bool lastFlag);
  /// Makes the prepared capabilities the ones answered.
  virtual void PublishCapabilities() { m_published = m_prepared; }
  /// Drops the stored answers; the next query prepares them again.
  virtual void DropStoredAnswers();
  /// Answers one device capability into `output` and `result`; false leaves the base driver's
  /// answer, which every index does here.
  virtual bool GetDeviceCapability(WORD capability, PVOID output, DWORD& result);

  HANDLE GetPrinter() const { return m_printer; }
  int GetWorkflowType() const { return m_workflowType; }
  bool IsPrepared() const { return m_prepared; }
  bool IsPublished() const { return m_published; }

 private:
  HANDLE m_printer = nullptr;
  ProductData* m_product = nullptr;
  int m_workflowType = 0;
  bool m_prepared = false;
  bool m_published = false;
};
