// SavedSettingsMgr: the saved-settings manager, declared with its constructor; a stand-in that
// keeps what it was made with and contributes nothing to the data model.
#pragma once

#include "CXString.h"
#include "EmptyPrintFeature.h"
#include "tlmwin/spooler.h"

class SavedSettingsMgr : public EmptyPrintFeature {
 public:
  /// The DEVMODE's data-source text, the printer, the workflow type and the eco-preset flag.
  SavedSettingsMgr(CXString const& dataSourceText, HANDLE printer, int workflowType, bool ecoPreset)
      : m_text(dataSourceText), m_printer(printer), m_workflowType(workflowType), m_ecoPreset(ecoPreset) {}
  CXString const& GetDataSourceText() const { return m_text; }
  HANDLE GetPrinter() const { return m_printer; }
  int GetWorkflowType() const { return m_workflowType; }
  bool GetEcoPreset() const { return m_ecoPreset; }

 private:
  CXString m_text;
  HANDLE m_printer;
  int m_workflowType;
  bool m_ecoPreset;
};
