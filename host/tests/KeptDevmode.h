// A printer of the test's root made to keep no DEVMODE of its own, as a printer the spooler holds
// from before its driver made one: the model commands then build from the product tables alone.
#pragma once

#include <string>

#include "tlmwin/spooler.h"
#include "tlmwin/unicode.h"

namespace tlm::testing {

/// Drops the printer's own DEVMODE (the one its installation stored); false when the spooler
/// refuses.
inline bool ForgetThePrintersDevmode(std::string const& printer) {
  std::u16string name = tlm::platform::Utf8ToUtf16(printer);
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE handle = nullptr;
  if (!OpenPrinterW(name.data(), &handle, &all)) return false;
  PRINTER_INFO_8W none{nullptr};
  bool const done = SetPrinterW(handle, 8, reinterpret_cast<LPBYTE>(&none), 0) != FALSE;
  ClosePrinter(handle);
  return done;
}

}  // namespace tlm::testing
