// LDAPPhonebook: the directory settings of a printer, the connection (primary, then backup) with
// its bind chain, and prefix searches whose typed text is escaped before it joins the filter.
#include "LDAPPhonebook.h"

#include <chrono>
#include <cstdio>
#include <string>

#include "ExceptionClasses.h"
#include "Printer.h"
#include "TalmoUtilities.h"
#include "User.h"
#include "tlmwin/unicode.h"

namespace {

constexpr WCHAR kProgramKey[] = u"PrinterDriver";
constexpr long kDefaultPort = 389;
constexpr long kDefaultTlsPort = 636;
constexpr long kMaxPort = 65535;
// The device interface's kind of a server it does not know (its 0 is Active Directory), which a
// type never stored reads as.
constexpr long kOtherServerKind = 5;
// The most people one search returns.
constexpr ULONG kMaxSearchResults = 1000;
// Bounds of the waits on a server, in seconds.
constexpr LONG kConnectSeconds = 10;
constexpr LONG kSearchSeconds = 30;
// How often a search waited for looks whether it is to be abandoned, in milliseconds.
constexpr LONG kAbandonCheckMilliseconds = 50;

// The text of a directory value, cut to a field of `size` characters with its terminator.
void CopyField(WCHAR* to, std::size_t size, WCHAR const* from) {
  std::size_t n = 0;
  for (; from && n + 1 < size && from[n]; ++n) to[n] = from[n];
  for (; n < size; ++n) to[n] = 0;
}

// Whether a stored number names a TCP port.
bool IsPortInRange(long port) { return port >= 1 && port <= kMaxPort; }

bool IsAlpha(WCHAR c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsDigit(WCHAR c) { return c >= u'0' && c <= u'9'; }

// A notice for the log: what the phonebook did and why, never a credential.
void LogNotice(CXString const& text) {
  std::vector<char> bytes = text.GetAsMultiByte();
  std::fprintf(stderr, "tlm: LDAP phonebook: %s\n", bytes.data());
}

// The first value of an attribute of an entry; empty when it has none.
CXString FirstValue(LDAP* ld, LDAPMessage* entry, CXString const& attribute) {
  if (attribute.IsEmpty()) return CXString();
  std::u16string name(static_cast<LPCWSTR>(attribute));
  PWCHAR* values = ldap_get_valuesW(ld, entry, name.data());
  if (!values) return CXString();
  CXString first = values[0] ? CXString(values[0]) : CXString();
  ldap_value_freeW(values);
  return first;
}

}  // namespace

LDAPPhonebook::LDAPPhonebook(CXString const& printerName, CXString const& portName)
    : m_sPrinterName(printerName), m_sPortName(portName) {
  GetLDAPSettings();
}

LDAPPhonebook::~LDAPPhonebook() {
  m_bAbandon = true;
  JoinWorker();
  CloseLDAPConnection();
}

bool LDAPPhonebook::GetLDAPSettings() {
  User user{CXString(kProgramKey)};
  CXString key = TalmoUtilities::CombinePrinterNameAndPortIntoRegistryKey(m_sPrinterName, m_sPortName, nullptr);
  auto text = [&](WCHAR const* name) { return user.GetUserDataStringFromRegistry(key, name, CXString(), true); };
  auto number = [&](WCHAR const* name, long absent = 0) {
    return user.GetUserDataLongFromRegistry(key, name, absent, true);
  };
  m_sPrimaryHost = text(u"XLDAPPriHostName");
  m_sPrimaryIp = text(u"XLDAPPriIP");
  m_nPrimaryPort = number(u"XLDAPPriPort");
  m_sBackupHost = text(u"XLDAPBackHostName");
  m_sBackupIp = text(u"XLDAPBackIP");
  m_nBackupPort = number(u"XLDAPBackPort");
  m_nServerType = number(u"XLDAPServerType", kOtherServerKind);
  m_nFaxMemory = number(u"XLANFaxMem");
  m_sDirRoot = text(u"XLDAPDirRoot");
  m_sAttribLoginName = text(u"XLDAPAttribLoginName");
  m_sAttribName = text(u"XLDAPAttribName");
  m_sAttribEmail = text(u"XLDAPAttribEmail");
  m_sAttribPhone = text(u"XLDAPAttribPhone");
  m_sAttribAddress = text(u"XLDAPAttribAddress");
  m_sAttribOffice = text(u"XLDAPAttribOffice");
  m_sAttribCity = text(u"XLDAPAttribCity");
  m_sAttribState = text(u"XLDAPAttribState");
  m_sAttribZip = text(u"XLDAPAttribZip");
  m_sAttribCountry = text(u"XLDAPAttribCountry");
  m_sAttribFax = text(u"XLDAPAttribFax");
  // The user's own choices: whether a server that refuses the credentials may be searched
  // anonymously, and whether the directory is reached over TLS.
  m_bAllowAnonymousFallback = user.GetUserDataBooleanFromRegistry(key, u"XLDAPAllowAnonymousFallback", true, true);
  m_bUseTls = user.GetUserDataBooleanFromRegistry(key, u"XLDAPUseTLS", false, true);
  ReadPrinterServers();
  return !GetHostDisplayName().IsEmpty() || !GetBackupHostDisplayName().IsEmpty();
}

// The per-user values above are what the device last answered; the servers the printer itself
// is set up with (its own printer data, which only its administrators write) are the ones that
// may be sent the logged-on user's credentials.
void LDAPPhonebook::ReadPrinterServers() {
  m_oPrinterServers.clear();
  try {
    Printer printer(m_sPrinterName, false);
    for (WCHAR const* name : {u"XLDAPPriHostName", u"XLDAPPriIP", u"XLDAPBackHostName", u"XLDAPBackIP"}) {
      CXString server = printer.GetPrinterDataString(u"PrinterDriverData", name);
      server.TrimLeft();
      server.TrimRight();
      if (!server.IsEmpty()) m_oPrinterServers.push_back(server);
    }
  } catch (ExceptionPrinterFailure const&) {
    // No such printer here: no server is the printer's own.
  }
}

bool LDAPPhonebook::IsPrinterServer(CXString const& address) const {
  for (CXString const& server : m_oPrinterServers)
    if (server.CompareNoCase(address) == 0) return true;
  return false;
}

namespace {

// Only a port in range is shown: for 0 or any other number the connection uses the default port.
CXString DisplayName(CXString const& host, CXString const& ip, long port) {
  CXString name = host.IsEmpty() ? ip : host;
  if (name.IsEmpty() || !IsPortInRange(port)) return name;
  return name + TalmoUtilities::SafeFormatString(u":%d", static_cast<int>(port));
}

}  // namespace

CXString LDAPPhonebook::GetHostDisplayName() const { return DisplayName(m_sPrimaryHost, m_sPrimaryIp, m_nPrimaryPort); }

CXString LDAPPhonebook::GetBackupHostDisplayName() const {
  return DisplayName(m_sBackupHost, m_sBackupIp, m_nBackupPort);
}

ULONG LDAPPhonebook::GetMaxLDAPSearchResults() { return kMaxSearchResults; }

bool LDAPPhonebook::IsAttributeDescription(CXString const& name) {
  // attributedescription = (keystring / numericoid) *(";" 1*keychar)
  LPCWSTR p = name;
  int length = name.GetLength();
  if (length == 0 || length > 256) return false;
  int i = 0;
  if (IsAlpha(p[0])) {
    while (i < length && (IsAlpha(p[i]) || IsDigit(p[i]) || p[i] == u'-')) ++i;
  } else {
    for (;;) {
      if (i >= length || !IsDigit(p[i])) return false;
      if (p[i] == u'0' && i + 1 < length && IsDigit(p[i + 1])) return false;  // no leading zeros
      while (i < length && IsDigit(p[i])) ++i;
      if (i < length && p[i] == u'.') {
        ++i;
        continue;
      }
      break;
    }
  }
  while (i < length && p[i] == u';') {
    int start = ++i;
    while (i < length && (IsAlpha(p[i]) || IsDigit(p[i]) || p[i] == u'-')) ++i;
    if (i == start) return false;
  }
  return i == length;
}

// Negotiate, then Digest, as the platform offers them; an anonymous bind after "invalid
// credentials" only when the user allows it. Runs under the lock.
bool LDAPPhonebook::Bind() {
  ULONG negotiate = ldap_bind_sW(m_pConnection, nullptr, nullptr, LDAP_AUTH_NEGOTIATE);
  if (negotiate == LDAP_SUCCESS) return true;
  ULONG digest = ldap_bind_sW(m_pConnection, nullptr, nullptr, LDAP_AUTH_DIGEST);
  if (digest == LDAP_SUCCESS) return true;
  if (negotiate != LDAP_INVALID_CREDENTIALS && digest != LDAP_INVALID_CREDENTIALS) return false;
  if (!m_bAllowAnonymousFallback) {
    LogNotice(u"the server refused the credentials; anonymous searches are not allowed");
    return false;
  }
  LogNotice(u"the server refused the credentials; searching anonymously");
  return ldap_simple_bind_sW(m_pConnection, nullptr, nullptr) == LDAP_SUCCESS;
}

// Whether the server answers a read of its root entry within the connection's bound: with a
// result it can be searched by (`anyAnswer` false), or with any result of its own, a refusal too.
// The read can be abandoned, so that a server that does not answer holds nobody. Runs under the
// lock.
bool LDAPPhonebook::Answers(bool anyAnswer) {
  std::u16string base, filter = u"(objectClass=*)", noAttributes = u"1.1";
  PWCHAR attributes[] = {noAttributes.data(), nullptr};
  LDAPMessage* result = nullptr;
  ULONG rc = SearchOrAbandon(base, LDAP_SCOPE_BASE, filter, attributes, kConnectSeconds, 1, &result);
  if (result) ldap_msgfree(result);
  if (anyAnswer) return rc < LDAP_SERVER_DOWN;  // the client's own codes begin there
  return rc == LDAP_SUCCESS || rc == LDAP_NO_SUCH_OBJECT;
}

bool LDAPPhonebook::EstablishLDAPConnection(CXString const& address, long port) {
  std::lock_guard<std::mutex> guard(m_oLock);
  if (m_pConnection) {
    ldap_unbind(m_pConnection);
    m_pConnection = nullptr;
  }
  std::u16string host(static_cast<LPCWSTR>(address));
  ULONG portNumber = IsPortInRange(port) ? static_cast<ULONG>(port) : (m_bUseTls ? kDefaultTlsPort : kDefaultPort);
  m_pConnection = m_bUseTls ? ldap_sslinitW(host.data(), portNumber, 1) : ldap_initW(host.data(), portNumber);
  // Without a handle the server cannot be reached: that is a failed connection, so that the
  // backup server is tried.
  if (!m_pConnection) {
    m_bConnectionFailed = true;
    return false;
  }
  int version = LDAP_VERSION3;
  l_timeval wait{kConnectSeconds, 0};
  // A server only the device names is searched as the anonymous user of LDAP version 3, which
  // needs no bind request: nothing of the user's goes to it. Its root entry is read in the bind's
  // place, so that a server that does not answer fails within the connection's bound.
  bool credentials = IsPrinterServer(address);
  if (!credentials) LogNotice(u"the server is not one of the printer's own; searching without a bind");
  // The printer's own server is vouched for: over TLS the user's bind may then carry the
  // machine's directory credential to it.
  if (credentials && ldap_set_optionW(m_pConnection, LDAP_OPT_TLM_VOUCHED_SERVER, LDAP_OPT_ON) != LDAP_SUCCESS)
    credentials = false;
  bool up = ldap_set_optionW(m_pConnection, LDAP_OPT_PROTOCOL_VERSION, &version) == LDAP_SUCCESS &&
            ldap_connect(m_pConnection, &wait) == LDAP_SUCCESS &&
            // The bind waits for its answer without a way to abandon it: a server that does not
            // even answer a read is not sent one.
            (credentials ? Answers(true) && Bind() : Answers(false));
  if (!up) {
    ldap_unbind(m_pConnection);
    m_pConnection = nullptr;
    m_bConnectionFailed = true;
    return false;
  }
  m_bConnectionFailed = false;
  return true;
}

bool LDAPPhonebook::ConnectToLDAPServer() {
  CXString primary = m_sPrimaryHost.IsEmpty() ? m_sPrimaryIp : m_sPrimaryHost;
  CXString backup = m_sBackupHost.IsEmpty() ? m_sBackupIp : m_sBackupHost;
  if (!primary.IsEmpty() && EstablishLDAPConnection(primary, m_nPrimaryPort)) return true;
  // A search being abandoned tries no further server.
  return !m_bAbandon && !backup.IsEmpty() && EstablishLDAPConnection(backup, m_nBackupPort);
}

void LDAPPhonebook::CloseLDAPConnection() {
  std::lock_guard<std::mutex> guard(m_oLock);
  if (m_pConnection) ldap_unbind(m_pConnection);
  m_pConnection = nullptr;
}

bool LDAPPhonebook::IsLDAPConnectionUp() const {
  std::lock_guard<std::mutex> guard(m_oLock);
  return m_pConnection && !m_bConnectionFailed;
}

bool LDAPPhonebook::TryBasicSearch() {
  if (!IsAttributeDescription(m_sAttribName)) return false;
  return Search(TalmoUtilities::SafeFormatString(u"(%s=*)", static_cast<LPCWSTR>(m_sAttribName)), nullptr);
}

bool LDAPPhonebook::SearchLDAPPhonebook(CXString const& text, std::vector<FAX_RECIPIENT>& recipients) {
  recipients.clear();
  // An attribute name that is not one could change what the filter asks: nothing is searched.
  if (!IsAttributeDescription(m_sAttribName)) return false;
  if (text.IsEmpty())
    return Search(TalmoUtilities::SafeFormatString(u"(%s=*)", static_cast<LPCWSTR>(m_sAttribName)), &recipients);
  std::string utf8 = tlm::platform::Utf16ToUtf8(std::u16string_view(text, static_cast<std::size_t>(text.GetLength())));
  ULONG needed = ldap_escape_filter_elementW(utf8.data(), static_cast<ULONG>(utf8.size()), nullptr, 0);
  if (needed == 0) return false;
  std::u16string escaped(needed, u'\0');
  if (ldap_escape_filter_elementW(utf8.data(), static_cast<ULONG>(utf8.size()), escaped.data(), needed) != LDAP_SUCCESS)
    return false;
  escaped.resize(needed - 1);
  CXString filter = CXString(u"(") + m_sAttribName + u"=" + CXString(escaped.c_str()) + u"*)";
  return Search(filter, &recipients);
}

// One search below the directory root, connecting first when needed; recipients null: only
// whether the server answered.
bool LDAPPhonebook::Search(CXString const& filter, std::vector<FAX_RECIPIENT>* recipients) {
  if (!IsLDAPConnectionUp() && !ConnectToLDAPServer()) return false;
  std::lock_guard<std::mutex> guard(m_oLock);
  std::vector<std::u16string> names;
  for (CXString const* a : {&m_sAttribName, &m_sAttribFax, &m_sAttribEmail, &m_sAttribPhone, &m_sAttribOffice})
    if (IsAttributeDescription(*a)) names.emplace_back(static_cast<LPCWSTR>(*a));
  std::vector<PWCHAR> attributes;
  for (auto& n : names) attributes.push_back(n.data());
  attributes.push_back(nullptr);
  std::u16string base(static_cast<LPCWSTR>(m_sDirRoot));
  std::u16string query(static_cast<LPCWSTR>(filter));
  LDAPMessage* result = nullptr;
  ULONG rc = SearchOrAbandon(base, LDAP_SCOPE_SUBTREE, query, attributes.data(), kSearchSeconds,
                             recipients ? kMaxSearchResults : 1, &result);
  bool answered = rc == LDAP_SUCCESS || rc == LDAP_SIZELIMIT_EXCEEDED;
  if (answered && recipients) {
    for (LDAPMessage* e = ldap_first_entry(m_pConnection, result); e && recipients->size() < kMaxSearchResults;
         e = ldap_next_entry(m_pConnection, e)) {
      FAX_RECIPIENT r;
      CopyField(r.name, std::size(r.name), FirstValue(m_pConnection, e, m_sAttribName));
      CopyField(r.faxNumber, std::size(r.faxNumber), FirstValue(m_pConnection, e, m_sAttribFax));
      CopyField(r.field0, std::size(r.field0), FirstValue(m_pConnection, e, m_sAttribOffice));
      CopyField(r.field3, std::size(r.field3), FirstValue(m_pConnection, e, m_sAttribPhone));
      CopyField(r.field4, std::size(r.field4), FirstValue(m_pConnection, e, m_sAttribEmail));
      recipients->push_back(r);
    }
  }
  if (result) ldap_msgfree(result);
  if (!answered) m_bConnectionFailed = true;
  return answered;
}

ULONG LDAPPhonebook::SearchOrAbandon(std::u16string& base, ULONG scope, std::u16string& filter, PWCHAR* attributes,
                                     ULONG limitSeconds, ULONG sizeLimit, LDAPMessage** result) {
  *result = nullptr;
  ULONG id = 0;
  ULONG rc = ldap_search_extW(m_pConnection, base.data(), scope, filter.data(), attributes, 0, nullptr, nullptr,
                              limitSeconds, sizeLimit, &id);
  if (rc != LDAP_SUCCESS) return rc;
  for (;;) {
    if (m_bAbandon) {
      ldap_abandon(m_pConnection, id);
      return LDAP_USER_CANCELLED;
    }
    l_timeval step{0, kAbandonCheckMilliseconds * 1000};
    ULONG const kind = ldap_result(m_pConnection, id, LDAP_MSG_ALL, &step, result);
    if (kind == 0) continue;  // not ended yet; its time limit ends it at the latest
    if (kind == static_cast<ULONG>(-1)) return LdapGetLastError();
    ULONG code = LDAP_LOCAL_ERROR;
    ldap_parse_resultW(m_pConnection, *result, &code, nullptr, nullptr, nullptr, nullptr, FALSE);
    return code;
  }
}

void LDAPPhonebook::StartSearch(CXString const& text) {
  m_bAbandon = true;
  JoinWorker();
  m_bAbandon = false;
  {
    std::lock_guard<std::mutex> guard(m_oResultLock);
    m_bSearchDone = false;
    m_oSearchResult.clear();
  }
  m_oWorker = std::thread([this, text] {
    std::vector<FAX_RECIPIENT> found;
    bool ok = false;
    try {
      ok = SearchLDAPPhonebook(text, found);
    } catch (...) {
      ok = false;  // nothing crosses the thread's edge
    }
    std::lock_guard<std::mutex> guard(m_oResultLock);
    m_oSearchResult = std::move(found);
    m_bSearchSucceeded = ok;
    m_bSearchDone = true;
    m_oResultReady.notify_all();
  });
}

bool LDAPPhonebook::WaitForSearch(DWORD milliseconds, std::vector<FAX_RECIPIENT>& recipients, bool& succeeded) {
  std::unique_lock<std::mutex> lock(m_oResultLock);
  if (!m_oResultReady.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_bSearchDone; }))
    return false;
  recipients = m_oSearchResult;
  succeeded = m_bSearchSucceeded;
  return true;
}

void LDAPPhonebook::JoinWorker() {
  if (m_oWorker.joinable()) m_oWorker.join();
}
