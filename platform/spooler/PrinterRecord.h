// A printer as the spooler keeps it: the values of its key below ...\Control\Print\Printers.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tlmwin/types.h"

namespace tlm::platform::spooler {

/// One printer's settings. Its key holds the values and the subkeys "PrinterDriverData" and
/// "DsSpooler"; the value "Name" is written last, so a key without it is a half-added printer
/// that counts as missing.
struct PrinterRecord {
  std::u16string name;
  std::u16string share;
  std::u16string port;
  std::u16string driver;
  std::u16string comment;
  std::u16string location;
  std::u16string sepFile;
  std::u16string printProcessor;
  std::u16string datatype;
  std::u16string parameters;
  std::u16string objectGuid;
  DWORD attributes = 0;
  DWORD priority = 1;
  DWORD defaultPriority = 0;
  DWORD startTime = 0;
  DWORD untilTime = 0;
  DWORD status = 0;
  DWORD dnsTimeout = 15000;
  DWORD txTimeout = 45000;
  std::vector<BYTE> devmode;  // the printer-wide default DEVMODE; empty when none is stored

  /// The printer of that name (compared without case), or nothing.
  static std::optional<PrinterRecord> Load(const std::u16string& name);
  /// The same printer with only its name and attributes read (the rest left at its defaults), for
  /// the callers that ask for no more, such as a handle's name looked up on every call.
  static std::optional<PrinterRecord> LoadNameAndAttributes(const std::u16string& name);
  /// Writes every value (and the subkeys) in one registry transaction; answers the registry's status.
  LSTATUS Save() const;

 private:
  LSTATUS SaveValues() const;
};

/// The registry path of a printer's key below HKEY_LOCAL_MACHINE.
std::u16string PrinterKeyPath(const std::u16string& name);
/// The names of every complete printer, sorted without case.
std::vector<std::u16string> PrinterNames();
/// Whether a printer of `name` can be kept and looked up: not empty, at most 220 characters, no
/// "\" (a key separator) and no "," (a list separator). A printer written by other means with
/// any other character in its name still opens and lists.
bool IsPrinterKeyName(const std::u16string& name);
/// Whether `name` may name a new printer: a key name without controls (C0, DEL, C1) and without
/// the format characters that reorder text or show as nothing (Bidi_Control and the other
/// default-ignorable Cf characters), nor a lone surrogate, so that no two printers look the same.
bool IsValidPrinterName(const std::u16string& name);
/// The ports of a port list ("LPT1:,COM1:").
std::vector<std::u16string> SplitPortList(const std::u16string& ports);

/// A DEVMODE from the caller (public and private part), or nothing when its sizes are not sane.
std::optional<std::vector<BYTE>> CopyDevmode(const void* devmode);
/// The DEVMODE the spooler answers for a printer without a stored one.
std::vector<BYTE> BaseDevmode(const std::u16string& printerName);
/// The printer's default DEVMODE: the stored one, else the base one.
std::vector<BYTE> PrinterDevmode(const PrinterRecord& printer);
/// The calling user's DEVMODE of the printer (level 9), empty when the user has none.
std::vector<BYTE> UserDevmode(const std::u16string& printerName);

}  // namespace tlm::platform::spooler
