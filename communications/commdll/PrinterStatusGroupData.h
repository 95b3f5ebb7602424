// PrinterStatusGroupData: a plain copy of a WSD printer's status group.
#pragma once

#include <cstdint>
#include <vector>

#include "CXString.h"

/// Filled from wprt:PrinterStatus; the restrictions change counter is the maker's extension element.
class PrinterStatusGroupData {
 public:
  /// Seconds of the calendar time (UTC); 0 when the device sent none.
  std::int64_t GetPrinterCurrentTime() const { return m_printerCurrentTime; }
  CXString GetPrinterState() const { return m_printerState; }
  CXString GetPrinterPrimaryStateReason() const { return m_primaryStateReason; }
  std::vector<CXString> const& GetPrinterStateReasons() const { return m_stateReasons; }
  int GetQueuedJobCount() const { return m_queuedJobCount; }
  int GetCbrChangeCounter() const { return m_cbrChangeCounter; }
  bool CbrChangeCounterPresent() const { return m_cbrChangeCounterPresent; }
  CXString GetAny() const { return m_any; }
  CXString GetAnyAttribute() const { return m_anyAttribute; }

 private:
  friend class WsdReplyParser;
  std::int64_t m_printerCurrentTime = 0;
  CXString m_printerState;
  CXString m_primaryStateReason;
  std::vector<CXString> m_stateReasons;
  int m_queuedJobCount = 0;
  int m_cbrChangeCounter = 0;
  bool m_cbrChangeCounterPresent = false;
  CXString m_any;
  CXString m_anyAttribute;
};
