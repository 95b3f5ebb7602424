// PrinterDescriptionGroupData: a plain copy of a WSD printer's description group.
#pragma once

#include "CXString.h"

/// Filled from wprt:PrinterDescription; every field keeps its empty value when its element is absent.
class PrinterDescriptionGroupData {
 public:
  bool GetColorSupported() const { return m_colorSupported; }
  CXString GetDeviceIdType() const { return m_deviceId; }
  bool GetMultipleDocumentJobsSupported() const { return m_multipleDocumentJobsSupported; }
  int GetPagesPerMinute() const { return m_pagesPerMinute; }
  int GetPagesPerMinuteColor() const { return m_pagesPerMinuteColor; }
  CXString GetPrinterName() const { return m_printerName; }
  CXString GetPrinterInfo() const { return m_printerInfo; }
  CXString GetPrinterLocation() const { return m_printerLocation; }
  CXString GetAny() const { return m_any; }
  CXString GetAnyAttribute() const { return m_anyAttribute; }

 private:
  friend class WsdReplyParser;
  bool m_colorSupported = false;
  CXString m_deviceId;
  bool m_multipleDocumentJobsSupported = false;
  int m_pagesPerMinute = 0;
  int m_pagesPerMinuteColor = 0;
  CXString m_printerName;
  CXString m_printerInfo;
  CXString m_printerLocation;
  CXString m_any;
  CXString m_anyAttribute;
};
