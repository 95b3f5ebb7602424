// PrinterNameSource: the workflow's data source of the printer's own name. It gives the model's
// `tlmd-printer-name` the name of the printer's queue, as its only value and its default, so that
// what a model keeps per printer (the passcode store's link to its entry) is kept under the
// printer's own name.
#pragma once

#include <utility>

#include "CXString.h"
#include "DataSource.h"

class PrinterNameSource : public DataSource {
 public:
  /// `printerName` is the queue's name as the spooler gives it; an empty name adds nothing.
  explicit PrinterNameSource(CXString printerName) : m_printerName(std::move(printerName)) {}

  void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override;
  void UpdateCurrentSettings(FeatureServices&) override {}

  CXString const& GetPrinterName() const { return m_printerName; }

 private:
  CXString m_printerName;
};
