// CForms: a copy of the spooler's forms database for one printer, with lookups by name and by
// position, and the adding and changing of forms in the spooler.
#pragma once

#include <vector>

#include "CXString.h"
#include "Printer.h"
#include "tlmwin/spooler.h"
#include "tlmwin/types.h"

/// The forms of level 1 of the spooler's enumeration, copied into fixed entries. Lookups sort the
/// copy by what they search and answer pointers into it, valid until the next enumeration or
/// CleanUp. Used on one thread.
class CForms {
 public:
  /// One form of the copy.
  struct _TLM_FORM_INFO {
    WORD index;          ///< position in the spooler's enumeration, from 1
    DWORD flags;         ///< FORM_USER, FORM_BUILTIN or FORM_PRINTER
    WCHAR name[64];      ///< at most 63 characters and a NUL
    SIZEL size;          ///< thousandths of a millimetre
    RECTL imageableArea; ///< thousandths of a millimetre
  };

  /// Empty, with a printer without handle.
  CForms();
  /// Shares the handle; enumerates at once when asked.
  CForms(HANDLE printer, bool enumerateNow);
  /// Opens the printer with the spooler's default access; a printer that does not open leaves an
  /// empty copy.
  CForms(CXString const& printerName, bool enumerateNow);
  virtual ~CForms();
  CForms(CForms const&) = delete;
  CForms& operator=(CForms const&) = delete;

  /// Rebuilds the copy from the spooler; answers the form count.
  WORD EnumPrinterForms(HANDLE printer);
  WORD EnumPrinterForms();
  WORD GetNumForms() const;
  /// The size of the entry storage in bytes.
  DWORD GetPrinterFormsDBSize() const;
  /// No entries, count 0, unsorted.
  void CleanUp();
  /// The entry of that name (case-sensitive), or null.
  _TLM_FORM_INFO const* GetFormW(CXString const& formName);
  /// The entry of that index, or null.
  _TLM_FORM_INFO const* GetFormW(WORD index);
  /// True when the copy holds the form; an empty copy is filled first.
  bool DoesFormExist(HANDLE printer, CXString const& formName);
  bool DoesFormExist(CXString const& formName);
  /// Adds a form in the spooler (the copy is not updated); the error is kept on failure.
  bool AddFormW(HANDLE printer, FORM_INFO_1W* form);
  bool AddFormW(FORM_INFO_1W* form);
  /// Changes a form in the spooler; without a name, the one inside `form`.
  bool SetFormW(HANDLE printer, CXString const& formName, FORM_INFO_1W* form);
  bool SetFormW(HANDLE printer, FORM_INFO_1W* form);
  bool SetFormW(FORM_INFO_1W* form);
  /// The error of the last failed add or change.
  DWORD GetLastError() const { return m_lastError; }

 private:
  void SortByName();
  void SortByIndex();
  HANDLE PrinterHandle();

  _TLM_FORM_INFO* m_pForms;
  Printer m_printer;
  WORD m_formCount;
  bool m_sortedByName;
  bool m_sortedByIndex;
  std::vector<BYTE> m_storage;
  DWORD m_lastError;
};
