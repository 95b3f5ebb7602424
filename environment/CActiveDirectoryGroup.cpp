// CActiveDirectoryGroup: the group list, the direct and nested membership queries through the
// directory service interfaces, the cached record, and the colour-printing decision.
#include "CActiveDirectoryGroup.h"

#include <ctime>

#include "AdsColorAuthorizationRecord.h"
#include "DriverLoadedContext.h"
#include "tlmwin/errors.h"
#include "tlmwin/kernel.h"
#include "tlmwin/security.h"
#include "tlmwin/unicode.h"
#include "tlmwin/winldap.h"

namespace {

// The filter of the user query is bounded, as the directory's callers have always bounded it.
constexpr std::size_t kMaxUserFilter = 259;

// The component's trace function; it records nothing.
void Trace(const char16_t*) {}

bool IsSpooler() { return DriverLoadedContext().IsSpoolerContext(); }

bool IsBlankChar(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v'; }

// Frees a search column on every path.
struct ColumnGuard {
  IDirectorySearch* search;
  ADS_SEARCH_COLUMN column{};
  bool held = false;
  ~ColumnGuard() {
    if (held) search->FreeColumn(&column);
  }
};

// A search preference with a whole-number value.
ADS_SEARCHPREF_INFO IntegerPreference(ADS_SEARCHPREF which, DWORD value) {
  ADS_SEARCHPREF_INFO pref{};
  pref.dwSearchPref = which;
  pref.vValue.dwType = ADSTYPE_INTEGER;
  pref.vValue.Integer = value;
  return pref;
}

}  // namespace

CActiveDirectoryGroup::CActiveDirectoryGroup(CActiveDirectoryServer* server) : m_server(server) {
  if (!server) {
    m_lastHresult = E_FAIL;
    Trace(u"*ADG ERROR: CActiveDirectoryGroup constructor failed - bad server object.");
  }
}

std::uint32_t CActiveDirectoryGroup::HashString(LPCWSTR text) {
  if (!text) return 1;
  std::uint32_t h = 0;
  for (const char16_t* p = text; *p; ++p) {
    h = (h << 4) + *p;
    std::uint32_t g = h & 0xF0000000u;
    if (g) {
      h ^= g >> 24;
      h &= ~g;
    }
  }
  return h;
}

std::uint32_t CActiveDirectoryGroup::HashInt(int value) {
  std::u16string text = tlm::platform::Utf8ToUtf16(std::to_string(value));
  return HashString(text.c_str());
}

std::u16string CActiveDirectoryGroup::EscapeFilterValue(std::u16string const& value) {
  std::u16string out;
  for (char16_t c : value) {
    switch (c) {
      case u'*': out += u"\\2a"; break;
      case u'(': out += u"\\28"; break;
      case u')': out += u"\\29"; break;
      case u'\\': out += u"\\5c"; break;
      case u'\0': out += u"\\00"; break;
      default: out += c;
    }
  }
  return out;
}

int CActiveDirectoryGroup::SetGroupList(LPCWSTR list) {
  m_names.clear();
  m_listSignature.clear();
  if (!list) return 0;
  std::u16string text(tlm::platform::View16(list));
  std::uint32_t lengthSum = 0, hashSum = 0;
  bool dropped = false;
  std::size_t p = 0;
  while (p < text.size()) {
    while (p < text.size() && (text[p] == u',' || text[p] == u';')) ++p;
    if (p >= text.size()) break;
    std::size_t end = text.find_first_of(u",;", p);
    std::u16string piece = text.substr(p, end == std::u16string::npos ? std::u16string::npos : end - p);
    p = end == std::u16string::npos ? text.size() : end;
    std::size_t b = 0;
    while (b < piece.size() && IsBlankChar(piece[b])) ++b;
    piece.erase(0, b);
    if (std::size_t slash = piece.rfind(u'\\'); slash != std::u16string::npos) piece.erase(0, slash + 1);
    while (!piece.empty() && IsBlankChar(piece.back())) piece.pop_back();
    piece = tlm::platform::Downcase(piece);
    // The sums cover every name of the text; only the first 256 are held.
    lengthSum += static_cast<std::uint32_t>(piece.size());
    hashSum += HashString(piece.c_str());
    if (m_names.size() >= kMaxNames) {
      dropped = true;
      continue;
    }
    m_names.push_back(piece);
  }
  if (!m_names.empty())
    m_listSignature = u"{A-" +
                      tlm::platform::Utf8ToUtf16(std::to_string(m_names.size()) + "-" + std::to_string(lengthSum) +
                                                 "-" + std::to_string(hashSum)) +
                      u"}";
  WCHAR user[UNLEN + 1] = {};
  DWORD size = UNLEN + 1;
  if (!GetUserNameW(user, &size)) {
    m_lastHresult = E_FAIL;
    Trace(u"*ADG ERROR: GetUserName() Failed.");
    return 0;
  }
  m_userName = user;
  return dropped ? 0 : 1;
}

ADG_RESULT CActiveDirectoryGroup::CheckCachedMembershipStatusForLoggedInUser() {
  if (IsSpooler()) return ADG_SKIPPED_SPOOLER;
  if (m_listSignature.empty()) return ADG_NOT_MEMBER;
  std::optional<AdsColorAuthorizationRecord> record;
  try {
    record = AdsColorAuthorizationRecord::Read(m_listSignature, m_userName);
  } catch (...) {
    record.reset();
  }
  // A record that never held a definite answer (only failed queries) is no answer.
  if (!record || record->timeStamp == 0) return ADG_NO_VALID_CACHE;
  bool member = !record->group.empty();
  if (record->session == AdsColorAuthorizationRecord::CurrentLogonSession())
    return member ? ADG_MEMBER : ADG_NOT_MEMBER;
  return member ? ADG_CACHED_MEMBER_EARLIER_SESSION : ADG_CACHED_NOT_MEMBER_EARLIER_SESSION;
}

ADG_RESULT CActiveDirectoryGroup::IsLoggedInUserMember(bool checkNested) {
  return IsUserMember(m_userName.c_str(), checkNested);
}

ADG_RESULT CActiveDirectoryGroup::IsUserMember(LPCWSTR accountName, bool checkNested) {
  m_lastQueryTime = 0;
  DWORD start = GetTickCount();
  ADG_RESULT result = CheckMembership(accountName, checkNested);
  if (result != ADG_SKIPPED_SPOOLER) UpdateCachedRecord(result, m_userName);
  m_lastQueryTime = GetTickCount() - start;
  return result;
}

void CActiveDirectoryGroup::UpdateCachedRecord(ADG_RESULT result, std::u16string const& userName) {
  if (m_listSignature.empty()) return;
  try {
    AdsColorAuthorizationRecord record;
    if (auto existing = AdsColorAuthorizationRecord::Read(m_listSignature, userName)) record = *existing;
    record.session = AdsColorAuthorizationRecord::CurrentLogonSession();
    if (result == ADG_MEMBER || result == ADG_NOT_MEMBER) {
      record.timeStamp = static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::time(nullptr)) & 0xFFFFFFFFu);
      record.group = m_matchedGroup ? *m_matchedGroup : std::u16string();
      record.hresult = static_cast<std::uint32_t>(m_lastHresult);
      record.hasHresult = true;
    } else if (!record.hasHresult) {
      record.hresult = static_cast<std::uint32_t>(E_FAIL);
      record.hasHresult = true;
    }
    record.Write(m_listSignature, userName);
  } catch (...) {
    // The record is a cache: failing to keep it changes no answer.
  }
}

int CActiveDirectoryGroup::IsGroupNameInList(LPCWSTR distinguishedName) {
  if (!distinguishedName) return 0;
  std::u16string name = tlm::platform::Upcase(tlm::platform::View16(distinguishedName));
  if (std::size_t cn = name.find(u"CN="); cn != std::u16string::npos) {
    std::size_t end = name.find(u',', cn + 3);
    name = name.substr(cn + 3, end == std::u16string::npos ? std::u16string::npos : end - cn - 3);
  }
  for (const auto& listName : m_names) {
    if (tlm::platform::EqualsNoCase(name, listName)) {
      m_matchedGroup = listName;
      return 1;
    }
  }
  return 0;
}

ADG_RESULT CActiveDirectoryGroup::CheckMembership(LPCWSTR accountName, bool checkNested) {
  if (IsSpooler()) return ADG_SKIPPED_SPOOLER;
  if (m_names.empty()) return ADG_NOT_MEMBER;
  if (!m_server) {
    Trace(u"*ADG ERROR: Group Object Error: Server Object is NULL.");
    return ADG_QUERY_FAILED;
  }
  m_lastHresult = m_server->Init();
  if (m_server->IsAdsiLoadError()) return ADG_ADSI_NOT_AVAILABLE;
  if (FAILED(m_lastHresult) || !m_server->IsInitialized()) return ADG_BIND_FAILED;

  m_userPath.reset();
  m_matchedGroup.reset();
  std::u16string filter = u"(&(objectClass=user)(sAMAccountName=" +
                          EscapeFilterValue(std::u16string(tlm::platform::View16(accountName))) + u"))";
  // A longer filter is refused rather than cut, which could change what it selects.
  if (filter.size() > kMaxUserFilter) return ADG_QUERY_FAILED;
  IDirectorySearch* search = m_server->GetPtrToDirectorySearchObj();
  ADS_SEARCHPREF_INFO pref = IntegerPreference(ADS_SEARCHPREF_PAGESIZE, 1);
  m_lastHresult = search->SetSearchPreference(&pref, 1);
  if (FAILED(m_lastHresult)) return ADG_QUERY_FAILED;

  LPWSTR attributes[] = {const_cast<LPWSTR>(u"distinguishedName"), const_cast<LPWSTR>(u"memberOf")};
  ADS_SEARCH_HANDLE handle = nullptr;
  int match = 0;
  m_lastHresult = search->ExecuteSearch(filter.data(), attributes, 2, &handle);
  if (SUCCEEDED(m_lastHresult)) {
    m_lastHresult = search->GetFirstRow(handle);
    if (m_lastHresult == S_OK) {
      LPWSTR column = nullptr;
      while ((m_lastHresult = search->GetNextColumnName(handle, &column)) == S_OK) {
        ColumnGuard values{search};
        if (SUCCEEDED(search->GetColumn(handle, column, &values.column))) {
          values.held = true;
          if (values.column.dwADsType == ADSTYPE_DN_STRING) {
            std::u16string_view name = tlm::platform::View16(column);
            if (tlm::platform::EqualsNoCase(name, u"distinguishedName") && values.column.dwNumValues > 0)
              m_userPath = std::u16string(tlm::platform::View16(values.column.pADsValues[0].DNString));
            else if (tlm::platform::EqualsNoCase(name, u"memberOf"))
              for (DWORD i = 0; i < values.column.dwNumValues && !match; ++i)
                match = IsGroupNameInList(values.column.pADsValues[i].DNString);
          }
        }
        m_server->CallFreeADsMem(column);
      }
    }
    if (m_lastHresult == S_ADS_NOMORE_COLUMNS || m_lastHresult == S_ADS_NOMORE_ROWS) m_lastHresult = S_OK;
    search->CloseSearchHandle(handle);
  }
  ADG_RESULT result = match ? ADG_MEMBER : ADG_NOT_MEMBER;
  if (SUCCEEDED(m_lastHresult) && !match && checkNested) result = CheckMembershipInNestedGroups();
  if (FAILED(m_lastHresult)) {
    Trace(u"*ADG ERROR: HRESULT: %u");
    return ADG_QUERY_FAILED;
  }
  return result;
}

bool CActiveDirectoryGroup::QueryGroupSIDs() {
  m_groupSids.clear();
  std::u16string alternatives;
  for (const auto& name : m_names)
    if (!name.empty()) alternatives += u"(sAMAccountName=" + EscapeFilterValue(name) + u")";
  if (alternatives.empty()) return false;
  std::u16string filter = u"(&(objectClass=group)(|" + alternatives + u"))";
  IDirectorySearch* search = m_server->GetPtrToDirectorySearchObj();
  ADS_SEARCHPREF_INFO pref = IntegerPreference(ADS_SEARCHPREF_PAGESIZE, 256);
  m_lastHresult = search->SetSearchPreference(&pref, 1);
  if (FAILED(m_lastHresult)) return false;
  LPWSTR attributes[] = {const_cast<LPWSTR>(u"distinguishedName"), const_cast<LPWSTR>(u"objectSID")};
  ADS_SEARCH_HANDLE handle = nullptr;
  m_lastHresult = search->ExecuteSearch(filter.data(), attributes, 2, &handle);
  if (FAILED(m_lastHresult)) return false;
  for (m_lastHresult = search->GetFirstRow(handle); m_lastHresult == S_OK && m_groupSids.size() < kMaxNames;
       m_lastHresult = search->GetNextRow(handle)) {
    std::u16string dn;
    std::vector<BYTE> sid;
    ColumnGuard dnColumn{search}, sidColumn{search};
    if (SUCCEEDED(search->GetColumn(handle, attributes[0], &dnColumn.column))) {
      dnColumn.held = true;
      if (dnColumn.column.dwADsType == ADSTYPE_DN_STRING && dnColumn.column.dwNumValues > 0)
        dn = tlm::platform::View16(dnColumn.column.pADsValues[0].DNString);
    }
    if (SUCCEEDED(search->GetColumn(handle, attributes[1], &sidColumn.column))) {
      sidColumn.held = true;
      if (sidColumn.column.dwADsType == ADSTYPE_OCTET_STRING && sidColumn.column.dwNumValues > 0) {
        const ADS_OCTET_STRING& o = sidColumn.column.pADsValues[0].OctetString;
        sid.assign(o.lpValue, o.lpValue + o.dwLength);
      }
    }
    if (!sid.empty()) m_groupSids.emplace_back(dn, std::move(sid));
  }
  if (m_lastHresult == S_ADS_NOMORE_ROWS || m_lastHresult == S_ADS_NOMORE_COLUMNS) m_lastHresult = S_OK;
  search->CloseSearchHandle(handle);
  if (m_groupSids.empty() && SUCCEEDED(m_lastHresult))
    Trace(u"*ADG ERROR: Warning:  None of the specified group names were found in the Active Directory.  Please "
          u"check the spelling.");
  else if (m_groupSids.size() < m_names.size())
    Trace(u"*ADG ERROR: One or more groups specified could not be found in the Active Directory");
  return !m_groupSids.empty();
}

ADG_RESULT CActiveDirectoryGroup::CheckMembershipInNestedGroups() {
  if (!m_userPath) {
    Trace(u"*ADG ERROR: Distinguished name not found for specified user.");
    m_lastHresult = E_FAIL;
    return ADG_QUERY_FAILED;
  }
  if (!QueryGroupSIDs()) return FAILED(m_lastHresult) ? ADG_QUERY_FAILED : ADG_NOT_MEMBER;
  IDirectorySearch* search = m_server->OpenDirectorySearchObjForDN(m_userPath->c_str());
  if (!search) {
    m_lastHresult = FAILED(m_server->GetLastHresult()) ? m_server->GetLastHresult() : E_FAIL;
    return ADG_QUERY_FAILED;
  }
  std::u16string filter = u"(&(objectClass=user)(distinguishedName=" + EscapeFilterValue(*m_userPath) + u"))";
  ADS_SEARCHPREF_INFO prefs[2] = {IntegerPreference(ADS_SEARCHPREF_PAGESIZE, 1),
                                   IntegerPreference(ADS_SEARCHPREF_SEARCH_SCOPE, ADS_SCOPE_BASE)};
  m_lastHresult = search->SetSearchPreference(prefs, 2);
  if (FAILED(m_lastHresult)) {
    search->Release();
    return ADG_QUERY_FAILED;
  }
  LPWSTR attributes[] = {const_cast<LPWSTR>(u"tokenGroups")};
  ADS_SEARCH_HANDLE handle = nullptr;
  ADG_RESULT result = ADG_NOT_MEMBER;
  m_lastHresult = search->ExecuteSearch(filter.data(), attributes, 1, &handle);
  if (SUCCEEDED(m_lastHresult)) {
    m_lastHresult = search->GetFirstRow(handle);
    if (m_lastHresult == S_OK) {
      ColumnGuard groups{search};
      HRESULT hr = search->GetColumn(handle, attributes[0], &groups.column);
      if (SUCCEEDED(hr)) {
        groups.held = true;
        for (DWORD i = 0; i < groups.column.dwNumValues; ++i) {
          if (groups.column.pADsValues[i].dwType != ADSTYPE_OCTET_STRING) continue;
          const ADS_OCTET_STRING& o = groups.column.pADsValues[i].OctetString;
          if (o.dwLength < 8 || o.dwLength > SECURITY_MAX_SID_SIZE) continue;
          for (auto& [dn, sid] : m_groupSids) {
            if (sid.size() == o.dwLength && EqualSid(o.lpValue, sid.data())) {
              m_matchedGroup = dn;
              result = ADG_MEMBER;
            }
          }
        }
      }
    }
    if (m_lastHresult == S_ADS_NOMORE_ROWS || m_lastHresult == S_ADS_NOMORE_COLUMNS) m_lastHresult = S_OK;
    search->CloseSearchHandle(handle);
  }
  search->Release();
  return FAILED(m_lastHresult) ? ADG_QUERY_FAILED : result;
}

TCA_RESULT IsLoggedInUserAuthorizedToPrintColor(LPCWSTR groupList) {
  try {
    CActiveDirectoryServer server;
    CActiveDirectoryGroup group(&server);
    group.SetGroupList(groupList);
    ADG_RESULT cached = group.CheckCachedMembershipStatusForLoggedInUser();
    if (cached == ADG_SKIPPED_SPOOLER) {
      Trace(u"*ADG: Color authorization skipped-called from spooler process.");
      return TCA_CHECK_SKIPPED;
    }
    if (cached == ADG_NOT_MEMBER) {
      Trace(u"*ADG: Color denied via cache.");
      return TCA_COLOR_NOT_AUTHORIZED;
    }
    // The record sits in the user's own hive, where the user can write it: it may deny colour,
    // but only the directory's answer of this check grants it. A recorded member therefore
    // keeps no colour while the directory cannot be asked.
    if (!IsNetworkAlive(nullptr)) {
      Trace(u"*ADG: Network is not Alive.");
      return TCA_COLOR_NOT_AUTHORIZED;
    }
    if (group.IsLoggedInUserMember(true) == ADG_MEMBER) {
      Trace(u"*ADG: Color authorized via AD query.");
      return TCA_COLOR_AUTHORIZED;
    }
    Trace(u"*ADG: Color denied via AD query.");
    return TCA_COLOR_NOT_AUTHORIZED;
  } catch (...) {
    return TCA_COLOR_NOT_AUTHORIZED;
  }
}
