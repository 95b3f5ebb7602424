// Private helpers of the PrintDriver sources: the failures they throw, small text conversions and
// the printer opened by name for the length of one query.
#pragma once

#include "CXString.h"
#include "ExceptionClasses.h"
#include "Printer.h"
#include "TalmoThrow.h"
#include "TalmoUtilities.h"
#include "tlmwin/types.h"

namespace printdriversupport {

inline constexpr WCHAR kSourceFile[] = u"environment\\printdriver";

[[noreturn]] inline void ThrowDriverFailure(WCHAR const* function, int line) {
  TalmoThrowSite::Throw(u"ExceptionPrintDriverFailure", &GetExceptionPrintDriverFailure, kSourceFile, line, function,
                        [] { return TalmoUtilities::SafeFormatString(u""); });
}

[[noreturn]] inline void ThrowRegistryFailure(WCHAR const* function, int line) {
  TalmoThrowSite::Throw(u"ExceptionRegistryRequest", &GetExceptionRegistryRequest, kSourceFile, line, function,
                        [] { return TalmoUtilities::SafeFormatString(u""); });
}

inline CXString Lower(CXString text) {
  text.MakeLower();
  return text;
}

inline CXString TextOf(LPCWSTR text) { return text ? CXString(text) : CXString(); }

/// Opens the printer by name for the length of one by-name query; the handle is closed with it.
class NamedPrinter {
 public:
  /// A printer that does not open is a driver failure of `function` at `line`.
  NamedPrinter(CXString const& printerName, WCHAR const* function, int line) {
    try {
      m_handle = m_printer.CreateHandle(printerName);
    } catch (ExceptionPrinterFailure const&) {
      ThrowDriverFailure(function, line);
    }
  }
  /// A printer that does not open leaves the handle null, for queries that answer empty.
  explicit NamedPrinter(CXString const& printerName) {
    try {
      m_handle = m_printer.CreateHandle(printerName);
    } catch (ExceptionPrinterFailure const&) {
      m_handle = nullptr;
    }
  }
  NamedPrinter(NamedPrinter const&) = delete;
  NamedPrinter& operator=(NamedPrinter const&) = delete;

  HANDLE Handle() const { return m_handle; }

 private:
  Printer m_printer;
  HANDLE m_handle = nullptr;
};

}  // namespace printdriversupport
