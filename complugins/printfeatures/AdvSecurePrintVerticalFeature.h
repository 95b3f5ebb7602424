// AdvSecurePrintVerticalFeature: the secure-print print feature, a stand-in that accepts every
// job without a dialog; its passcode dialog is not built yet.
#pragma once

#include "CXString.h"
#include "EmptyPrintFeature.h"
#include "tlmwin/spooler.h"

class ProductData;

class AdvSecurePrintVerticalFeature : public EmptyPrintFeature {
 public:
  /// Prepares the feature for the printer with its own copy of the product data.
  virtual void Initialize(HANDLE printer, ProductData* product, void* workflow) {
    m_printer = printer;
    m_product = product;
    m_workflow = workflow;
  }
  /// Whether the job's secure-print dialog is needed; none is.
  virtual bool IsDialogNeeded(HDC /*dc*/, DEVMODEW const* /*devmode*/) { return false; }
  /// Runs the dialog; a cancelled dialog cancels the job.
  virtual bool ShowDialog(HWND /*parent*/) { return true; }
  /// Whether the job may start: its dialog, when one is needed, must not be cancelled.
  bool DoJobStartCheck(HDC dc, DEVMODEW const* devmode) { return !IsDialogNeeded(dc, devmode) || ShowDialog(nullptr); }
  /// The passcode the job prints under, once the job start check passed; false when the job
  /// has none (the stand-in never has one).
  virtual bool GetJobPasscode(HDC /*dc*/, DEVMODEW const* /*devmode*/, CXString& passcode) {
    passcode = CXString();
    return false;
  }
  HANDLE GetPrinter() const { return m_printer; }

 private:
  HANDLE m_printer = nullptr;
  ProductData* m_product = nullptr;
  void* m_workflow = nullptr;
};
