// LDAPPhonebook: fax recipients looked up in a directory server over LDAP, with the per-user
// directory settings of a printer's LAN-fax configuration.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CXString.h"
#include "FaxRecipient.h"
#include "tlmwin/winldap.h"

/// One printer's directory phonebook. The settings are read at construction; a search connects
/// to the primary server, else the backup, and returns the people found as recipients. Searches
/// may run on the object's worker thread; the connection is used under the object's lock.
class LDAPPhonebook {
 public:
  /// Reads the settings stored for the printer and its port.
  LDAPPhonebook(CXString const& printerName, CXString const& portName);
  ~LDAPPhonebook();
  LDAPPhonebook(LDAPPhonebook const&) = delete;
  LDAPPhonebook& operator=(LDAPPhonebook const&) = delete;

  /// Reads the per-user settings again; false when no server address is set.
  bool GetLDAPSettings();

  /// "host" or "ip", with ":port" when a port is set; empty when neither name is set.
  CXString GetHostDisplayName() const;
  long GetHostPort() const { return m_nPrimaryPort; }
  CXString GetBackupHostDisplayName() const;
  long GetBackupPort() const { return m_nBackupPort; }
  /// The server kind as the device interface stores it (0 Active Directory ... 5 other); 5 when
  /// none is stored.
  long GetLDAPServerType() const { return m_nServerType; }
  CXString GetSearchDirectoryRoot() const { return m_sDirRoot; }
  CXString GetLoginNameField() const { return m_sAttribLoginName; }
  CXString GetNameField() const { return m_sAttribName; }
  CXString GetEmailAddressField() const { return m_sAttribEmail; }
  CXString GetBusinessPhoneField() const { return m_sAttribPhone; }
  CXString GetBusinessAddressField() const { return m_sAttribAddress; }
  CXString GetOfficeField() const { return m_sAttribOffice; }
  CXString GetCityField() const { return m_sAttribCity; }
  CXString GetStateField() const { return m_sAttribState; }
  CXString GetZipCodeField() const { return m_sAttribZip; }
  CXString GetCountryField() const { return m_sAttribCountry; }
  CXString GetInternetFaxField() const { return m_sAttribFax; }
  /// The device's LAN-fax memory value, as the device interface stored it beside the settings.
  long GetFaxMemory() const { return m_nFaxMemory; }

  /// Connects and binds to one server; false (with the failure mark set) when it cannot.
  bool EstablishLDAPConnection(CXString const& address, long port);
  /// The primary server, else the backup.
  bool ConnectToLDAPServer();
  void CloseLDAPConnection();
  /// Whether a bound connection is there and the last connection did not fail.
  bool IsLDAPConnectionUp() const;
  /// Whether the server answers a search for any entry with a name.
  bool TryBasicSearch();
  /// The people whose name starts with `text` (every named person for an empty text), at most
  /// GetMaxLDAPSearchResults of them; false when no server could be searched.
  bool SearchLDAPPhonebook(CXString const& text, std::vector<FAX_RECIPIENT>& recipients);
  static ULONG GetMaxLDAPSearchResults();

  /// Runs SearchLDAPPhonebook on the worker thread, so that a dialog stays responsive; a search
  /// still running there is abandoned first. The object's end abandons the worker's search too.
  void StartSearch(CXString const& text);
  /// Waits up to `milliseconds` for the worker's search; true with its result when it ended.
  bool WaitForSearch(DWORD milliseconds, std::vector<FAX_RECIPIENT>& recipients, bool& succeeded);

  /// Whether a text is an attribute description (a name or numeric OID with options).
  static bool IsAttributeDescription(CXString const& name);

 private:
  bool Search(CXString const& filter, std::vector<FAX_RECIPIENT>* recipients);
  /// A search that a caller who stops waiting can abandon: sent, then waited for in short steps
  /// until it ends, its time limit passes or the object is told to abandon it; the result code.
  /// Runs under the lock.
  ULONG SearchOrAbandon(std::u16string& base, ULONG scope, std::u16string& filter, PWCHAR* attributes,
                        ULONG limitSeconds, ULONG sizeLimit, LDAPMessage** result);
  bool Bind();
  bool Answers(bool anyAnswer);
  /// Reads the directory servers of the printer's own settings.
  void ReadPrinterServers();
  /// Whether `address` is one of them (the only servers a bind with credentials goes to).
  bool IsPrinterServer(CXString const& address) const;
  void JoinWorker();

  CXString m_sPrinterName;
  CXString m_sPortName;
  CXString m_sPrimaryHost, m_sPrimaryIp, m_sBackupHost, m_sBackupIp;
  long m_nPrimaryPort = 0, m_nBackupPort = 0, m_nServerType = 0, m_nFaxMemory = 0;
  CXString m_sDirRoot;
  CXString m_sAttribLoginName, m_sAttribName, m_sAttribEmail, m_sAttribPhone, m_sAttribAddress;
  CXString m_sAttribOffice, m_sAttribCity, m_sAttribState, m_sAttribZip, m_sAttribCountry, m_sAttribFax;
  bool m_bAllowAnonymousFallback = true;
  bool m_bUseTls = false;
  std::vector<CXString> m_oPrinterServers;

  mutable std::mutex m_oLock;  // the connection and the failure mark
  LDAP* m_pConnection = nullptr;
  bool m_bConnectionFailed = false;

  std::atomic<bool> m_bAbandon{false};  // the worker's search is to end now
  std::thread m_oWorker;
  std::mutex m_oResultLock;
  std::condition_variable m_oResultReady;
  bool m_bSearchDone = false;
  bool m_bSearchSucceeded = false;
  std::vector<FAX_RECIPIENT> m_oSearchResult;
};
