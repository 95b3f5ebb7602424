// DeviceInterface: the device's LAN-fax and directory-server settings, read by the status object,
// written to the user's registry below the printer's and port's key for the LAN-fax phonebooks.
#include "DeviceInterface.h"

#include "DeviceStatus.h"
#include "ExceptionClasses.h"
#include "Printer.h"
#include "TalmoUtilities.h"
#include "User.h"
#include "tlmwin/spooler.h"

namespace {

/// The longest text written: the texts are device answers.
constexpr int kMaxTextLength = 1024;

// Cuts instead of refusing: a text of 1500 characters comes back as its first 1024, while one of
// exactly 1024 or fewer, including an empty one, comes back unchanged.
CXString Bounded(CXString const& text) {
  return text.GetLength() > kMaxTextLength ? text.Left(kMaxTextLength) : text;
}

}  // namespace

// Returns without touching the registry when there is no status object or its GetLDAPServerData
// reports failure. That call has to come first, because the record passed on at the end is taken
// from the same status object.
void DeviceInterface::UpdateLANFaxRegistryInfo() {
  if (!m_pStatus || !m_pStatus->GetLDAPServerData()) return;
  CXString printerName = m_printerName, portName = m_port;
  if (Printer::IsValidHandle(m_hPrinter)) {
    try {
      Printer reader;
      auto const* info = reinterpret_cast<PRINTER_INFO_2W const*>(reader.GetPrinterInfo(m_hPrinter, 2));
      // Each name is replaced on its own, so a null printer name with a valid port name gives the
      // object's m_printerName together with the spooler's port. Both are read while reader is
      // still alive.
      if (info && info->pPrinterName) printerName = CXString(info->pPrinterName);
      if (info && info->pPortName) portName = CXString(info->pPortName);
    } catch (ExceptionPrinterFailure const&) {
      // The names the object was given stand in.
    }
  }
  WriteLANFaxRegistryValues(printerName, portName, m_hPrinter, m_pStatus->GetLDAPServerRecord());
}

// Works from its parameters alone and reads no member of the object, so the caller decides which
// names and which record belong together.
void DeviceInterface::WriteLANFaxRegistryValues(CXString const& printerName, CXString const& portName, HANDLE printer,
                                                DeviceStatus::_LDAPServerData const& data) {
  User user(CXString(u"PrinterDriver"));
  // Built once and used for both tables, which keeps the numbers and the texts of one printer and
  // port under the same key.
  CXString const key = TalmoUtilities::CombinePrinterNameAndPortIntoRegistryKey(printerName, portName, printer);
  struct Number {
    WCHAR const* name;
    std::int32_t value;
  } const numbers[] = {{u"XLANFaxMem", data.lanFaxMemory},
                       {u"XLDAPPriPort", data.primaryPort},
                       {u"XLDAPBackPort", data.backupPort},
                       {u"XLDAPServerFlag", data.serverFlags},
                       {u"XLDAPServerType", data.serverKind}};
  // No row is skipped for its value: a zero port or flag is handed to the store call like any
  // other.
  for (Number const& number : numbers)
    user.StoreUserDataLongInRegistry(key, CXString(number.name), false, number.value, true);
  struct Text {
    WCHAR const* name;
    // A reference, not a copy: the table lives only within this call, while data belongs to the
    // caller. Bounded is applied later, as each row is written.
    CXString const& value;
  } const texts[] = {{u"XLDAPAttribLoginName", data.loginNameAttribute},
                     {u"XLDAPAttribName", data.nameAttribute},
                     {u"XLDAPAttribEmail", data.emailAttribute},
                     {u"XLDAPAttribPhone", data.phoneAttribute},
                     {u"XLDAPAttribAddress", data.addressAttribute},
                     {u"XLDAPAttribOffice", data.officeAttribute},
                     {u"XLDAPAttribCity", data.cityAttribute},
                     {u"XLDAPAttribState", data.stateAttribute},
                     {u"XLDAPAttribZip", data.postalCodeAttribute},
                     {u"XLDAPAttribCountry", data.countryAttribute},
                     {u"XLDAPAttribFax", data.faxNumberAttribute},
                     {u"XLDAPPriHostName", data.primaryHost},
                     {u"XLDAPBackHostName", data.backupHost},
                     {u"XLDAPPriIP", data.primaryAddress},
                     {u"XLDAPBackIP", data.backupAddress},
                     {u"XLDAPDirRoot", data.searchRoot}};
  // Plain strings: a device's text is stored as it came, never as an expandable string.
  for (Text const& text : texts)
    user.StoreUserDataStringInRegistry(key, CXString(text.name), false, Bounded(text.value), true);
}
