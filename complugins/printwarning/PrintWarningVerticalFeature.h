// PrintWarningVerticalFeature: at the start of a job on a colour printer from Adobe Reader 9
// without the reader's own printing setting, warns the user and lets them stop the job.
#pragma once

#include "CXString.h"
#include "ProductData.h"
#include "tlmwin/spooler.h"

class XDevmode;

/// What the user answered the warning.
struct ReaderWarningAnswer {
  bool cancelled = true;        ///< the dialog was cancelled
  bool firstOption = true;      ///< "Fix (Recommended)" chosen
  bool doNotShowAgain = false;  ///< the check box ticked
};

/// Made once by the plug-in host's data-source provider; neither a data source nor an observer.
class PrintWarningVerticalFeature {
 public:
  PrintWarningVerticalFeature();
  virtual ~PrintWarningVerticalFeature();
  PrintWarningVerticalFeature(PrintWarningVerticalFeature const&) = delete;
  PrintWarningVerticalFeature& operator=(PrintWarningVerticalFeature const&) = delete;

  /// The printer and a copy of its product data, given by the host before each use.
  void Initialize(HANDLE printer, ProductData* product);
  /// True lets the job go on; false asks the caller to cancel it. The job number is not used.
  bool CheckAdobeReaderPrintSettings(HDC dc, DWORD job, XDevmode& devmode);
  /// Fills the reader version ("9." and the second part of the calling program's version); true
  /// when the calling program is version 9.
  bool GetReaderVersion();

  CXString const& GetReaderVersionText() const { return m_readerVersion; }
  CXString const& GetWarningKey() const { return m_warningKey; }
  CXString const& GetWarningValue() const { return m_warningValue; }

 protected:
  /// The calling program's version text.
  virtual CXString CallingProgramVersion();
  /// The product data's colour capability (information 13).
  virtual CXString ProductColour();
  /// Shows the plug-in's warning dialog on a thread of its own and waits for it without a time
  /// limit; a dialog that cannot start counts as not cancelled, with no fix chosen.
  virtual ReaderWarningAnswer ShowWarning();

 private:
  bool IsSwitchedOff();
  void SwitchOff();

  HANDLE m_printer = nullptr;
  ProductData m_productData;
  CXString m_readerVersion;
  CXString m_warningKey;
  CXString m_warningValue;
};
