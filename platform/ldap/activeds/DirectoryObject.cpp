// DirectoryObject: binding, property reads and row-by-row searches with paged results over the
// layer's wldap32 calls, with values typed by the directory attributes the driver reads.
#include "ldap/activeds/DirectoryObject.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "ldap/DirectoryProfile.h"
#include "tlmwin/errors.h"
#include "tlmwin/unicode.h"

namespace tlm::platform::adsi {

/// One attribute of a row, its values as the server sent them.
struct RowAttribute {
  std::u16string name;
  // Raw bytes with their length, so a value may hold zero bytes. It stays empty when the server
  // sent the name without values, as a types-only search asks for.
  std::vector<std::string> values;
};

/// An open search: its request, the rows of the page in hand and the paging cookie.
struct DirectoryObject::Search {
  std::u16string filter;
  std::vector<std::u16string> attributes;  // empty: all attributes
  std::vector<std::vector<RowAttribute>> rows;
  // Empty asks the server for the first page; FetchPage replaces it with the one each paged answer
  // brings.
  std::string cookie;
  bool morePages = false;
  bool firstPage = true;
  // An index into `rows`, which holds one page, so it restarts with each page. It equals
  // rows.size() once the rows have run out.
  long row = -1;  // before the first row
  std::size_t column = 0;
};

namespace {

// Attributes whose values are bytes or names, as a domain's schema types them.
ADSTYPE TypeOf(std::u16string_view name) {
  static constexpr std::u16string_view octets[] = {u"objectSid", u"tokenGroups", u"objectGUID", u"sIDHistory"};
  static constexpr std::u16string_view names[] = {u"distinguishedName", u"memberOf", u"member", u"manager",
                                                  u"defaultNamingContext", u"namingContexts", u"objectCategory"};
  for (auto o : octets)
    if (EqualsNoCase(name, o)) return ADSTYPE_OCTET_STRING;
  for (auto n : names)
    if (EqualsNoCase(name, n)) return ADSTYPE_DN_STRING;
  return ADSTYPE_CASE_IGNORE_STRING;
}

// Uses malloc because the caller returns the block through FreeADsMem, which calls std::free. A
// name such as "cn" takes three units, the last being the terminator. Null means out of memory.
LPWSTR MallocCopy(std::u16string_view text) {
  auto* out = static_cast<LPWSTR>(std::malloc((text.size() + 1) * sizeof(WCHAR)));
  if (!out) return nullptr;
  std::memcpy(out, text.data(), text.size() * sizeof(WCHAR));
  out[text.size()] = 0;
  return out;
}

// A zero-terminated copy of the column memory that FreeColumn releases with delete[].
LPWSTR NewCopy(std::u16string_view text) {
  auto* out = new WCHAR[text.size() + 1];
  std::memcpy(out, text.data(), text.size() * sizeof(WCHAR));
  out[text.size()] = 0;
  return out;
}

// The rows of one search result.
std::vector<std::vector<RowAttribute>> ReadRows(PLDAP ld, LDAPMessage* res) {
  std::vector<std::vector<RowAttribute>> rows;
  for (LDAPMessage* e = ldap_first_entry(ld, res); e; e = ldap_next_entry(ld, e)) {
    std::vector<RowAttribute> row;
    BerElement* walk = nullptr;
    for (PWCHAR a = ldap_first_attributeW(ld, e, &walk); a; a = ldap_next_attributeW(ld, e, walk)) {
      RowAttribute attribute{std::u16string(View16(a)), {}};
      if (berval** values = ldap_get_values_lenW(ld, e, a)) {
        // The length comes from bv_len, not from a terminator, so binary values such as objectSid
        // arrive whole.
        for (berval** v = values; *v; ++v) attribute.values.emplace_back((*v)->bv_val, (*v)->bv_len);
        ldap_value_free_len(values);
      }
      row.push_back(std::move(attribute));
      ldap_memfreeW(a);
    }
    // The zero frees the walk's element but leaves alone the message buffer it points into.
    ber_free(walk, 0);
    rows.push_back(std::move(row));
  }
  return rows;
}

// A base search of one object for some attributes; the first entry's attributes.
HRESULT ReadObject(PLDAP ld, const std::u16string& dn, std::vector<std::u16string> attributes,
                   std::vector<RowAttribute>& out) {
  // Local copies, because the call takes writable pointers. `attributes` is passed by value for
  // the same reason, and must not change while `names` points into its strings.
  std::u16string base = dn, filter = u"(objectClass=*)";
  std::vector<PWCHAR> names;
  for (auto& a : attributes) names.push_back(a.data());
  names.push_back(nullptr);
  LDAPMessage* res = nullptr;
  ULONG rc = ldap_search_ext_sW(ld, base.data(), LDAP_SCOPE_BASE, filter.data(), names.data(), 0, nullptr, nullptr,
                                nullptr, 1, &res);
  std::vector<std::vector<RowAttribute>> rows;
  if (res) rows = ReadRows(ld, res);
  // Freed before the return code is looked at, so the error paths below leak nothing; `rows`
  // already holds its own copies.
  ldap_msgfree(res);
  if (rc != LDAP_SUCCESS) return HresultFromLdap(rc);
  // A search that succeeds without an entry counts as a missing object, so on S_OK `out` was
  // filled from a real entry.
  if (rows.empty()) return HresultFromLdap(LDAP_NO_SUCH_OBJECT);
  out = std::move(rows.front());
  return S_OK;
}

}  // namespace

std::optional<AdsPath> AdsPath::Parse(std::u16string_view path) {
  constexpr std::u16string_view scheme = u"LDAP://";
  if (path.size() < scheme.size() || !EqualsNoCase(path.substr(0, scheme.size()), scheme)) return std::nullopt;
  std::u16string_view rest = path.substr(scheme.size());
  AdsPath out;
  // A server part comes before the first "/" and holds no "=" (a name's components do).
  std::size_t slash = rest.find(u'/');
  if (slash != std::u16string_view::npos && rest.substr(0, slash).find(u'=') == std::u16string_view::npos) {
    out.server = std::u16string(rest.substr(0, slash));
    rest = rest.substr(slash + 1);
  } else if (!rest.empty() && rest.find(u'=') == std::u16string_view::npos && !EqualsNoCase(rest, u"rootDSE")) {
    out.server = std::u16string(rest);  // "LDAP://server": the server's default naming context
    rest = {};
  }
  if (EqualsNoCase(rest, u"rootDSE")) {
    out.rootDse = true;
  } else {
    out.dn = std::u16string(rest);
  }
  return out;
}

// Folds related LDAP codes into one HRESULT. The 0x8007 values carry a Win32 error in the low
// word: 0x052E is 1326, the logon failure. A code without its own case becomes the general
// operations error.
HRESULT HresultFromLdap(ULONG code) {
  switch (code) {
    case LDAP_SUCCESS: return S_OK;
    case LDAP_SERVER_DOWN:
    case LDAP_CONNECT_ERROR:
    case LDAP_UNAVAILABLE:
    case LDAP_TIMEOUT: return TLM_HR(0x8007203A);  // the server is not operational
    case LDAP_NO_SUCH_OBJECT: return TLM_HR(0x80072030);
    case LDAP_INVALID_DN_SYNTAX: return E_ADS_BAD_PATHNAME;
    case LDAP_INVALID_CREDENTIALS:
    case LDAP_INAPPROPRIATE_AUTH: return TLM_HR(0x8007052E);  // logon failure
    case LDAP_INSUFFICIENT_RIGHTS: return E_ACCESSDENIED;
    case LDAP_FILTER_ERROR: return E_ADS_INVALID_FILTER;
    case LDAP_NO_MEMORY: return E_OUTOFMEMORY;
    case LDAP_SIZELIMIT_EXCEEDED: return TLM_HR(0x80072023);
    default: return TLM_HR(0x80072020);  // an operations error occurred
  }
}

DirectoryObject::DirectoryObject(PLDAP session, AdsPath path) : session_(session), path_(std::move(path)) {}

// The object owns its session and the searches nobody closed, so outstanding search handles end
// with it.
DirectoryObject::~DirectoryObject() {
  for (Search* s : searches_) delete s;
  ldap_unbind(session_);
}

// Connects, binds, fills in a missing name and checks that the object exists before handing it
// out. On success the caller owns one reference; on failure `*out` stays null.
HRESULT DirectoryObject::Open(const AdsPath& path, LPCWSTR user, LPCWSTR password, DWORD flags,
                              DirectoryObject** out) {
  *out = nullptr;
  std::u16string server = path.server;
  PLDAP ld = ldap_initW(server.empty() ? nullptr : server.data(), 0);
  if (!ld) return E_ADS_BAD_PATHNAME;
  ULONG rc;
  // Either credential alone selects the simple bind, whatever `flags` says. A missing or empty one
  // is passed as null.
  if (user || password) {
    std::u16string u = user ? std::u16string(View16(user)) : std::u16string();
    std::u16string p = password ? std::u16string(View16(password)) : std::u16string();
    rc = ldap_simple_bind_sW(ld, u.empty() ? nullptr : u.data(), p.empty() ? nullptr : p.data());
    std::fill(p.begin(), p.end(), u'\0');
  } else if (flags & ADS_SECURE_AUTHENTICATION) {
    rc = ldap_bind_sW(ld, nullptr, nullptr, LDAP_AUTH_NEGOTIATE);
  } else {
    rc = ldap_simple_bind_sW(ld, nullptr, nullptr);
  }
  if (rc != LDAP_SUCCESS) {
    // No object owns the session yet, so this path must unbind it by hand.
    ldap_unbind(ld);
    return HresultFromLdap(rc);
  }
  // From here the object owns `ld`: each early return below destroys it, and its destructor
  // unbinds the session.
  std::unique_ptr<DirectoryObject> object(new DirectoryObject(ld, path));
  if (!path.rootDse && object->path_.dn.empty()) {
    VARIANT context;
    VariantInit(&context);
    std::u16string name = u"defaultNamingContext";
    AdsPath root = path;
    root.rootDse = true;
    // Get reads whatever path_ names, so the object poses as the root entry for this one call.
    // That also turns on Get's fallback for defaultNamingContext. The second swap must come before
    // the error check and before `dn` is set, or the name would land in the temporary path.
    std::swap(object->path_, root);
    BSTR bname = SysAllocString(name.c_str());
    HRESULT hr = object->Get(bname, &context);
    SysFreeString(bname);
    std::swap(object->path_, root);
    if (FAILED(hr)) return hr;
    object->path_.dn = std::u16string(View16(context.bstrVal));
    VariantClear(&context);
  }
  std::vector<RowAttribute> attributes;
  // The attribute "1.1" asks for no attributes at all, so this only proves that the object can be
  // found. A wrong name thus fails here rather than at the first read.
  HRESULT hr = ReadObject(ld, path.rootDse ? std::u16string() : object->path_.dn, {u"1.1"}, attributes);
  if (FAILED(hr)) return hr;
  *out = object.release();
  return S_OK;
}

HRESULT DirectoryObject::QueryInterface(REFIID riid, void** ppvObject) {
  if (!ppvObject) return E_POINTER;
  *ppvObject = nullptr;
  // IUnknown is answered with the same IADs pointer each time, as COM's identity rule asks. The
  // search interface below is another base, so its pointer may differ and needs its own cast.
  if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IADs) {
    *ppvObject = static_cast<IADs*>(this);
  } else if (riid == IID_IDirectorySearch) {
    *ppvObject = static_cast<IDirectorySearch*>(this);
  } else {
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

ULONG DirectoryObject::AddRef() { return ++refs_; }

ULONG DirectoryObject::Release() {
  // The count is kept in a local because the member is gone after `delete this`.
  ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

// Reads the attribute afresh from the server on each call and returns its first value as a BSTR,
// which the caller must clear. Further values of a multi-valued attribute are dropped.
HRESULT DirectoryObject::Get(BSTR bstrName, VARIANT* pvProp) {
  if (!bstrName || !pvProp) return E_POINTER;
  VariantInit(pvProp);
  std::u16string name(View16(bstrName));
  std::vector<RowAttribute> attributes;
  std::vector<std::u16string> wanted = {name};
  bool defaultContext = path_.rootDse && EqualsNoCase(name, u"defaultNamingContext");
  // Asked for in the same request, so the fallback below needs no second trip to the server.
  if (defaultContext) wanted.push_back(u"namingContexts");
  HRESULT hr = ReadObject(session_, path_.rootDse ? std::u16string() : path_.dn, wanted, attributes);
  if (FAILED(hr)) return hr;
  std::string value;
  bool found = false;
  for (const auto& a : attributes)
    if (EqualsNoCase(a.name, name) && !a.values.empty()) {
      value = a.values.front();
      found = true;
    }
  if (!found && defaultContext) {
    // A server that is not a domain controller names no default context: the profile's, else
    // the first context the server holds.
    value = ldap::DirectoryProfile::Read().namingContext;
    // A context from the profile wins: with `found` set, the loop below changes nothing.
    found = !value.empty();
    for (const auto& a : attributes)
      if (!found && EqualsNoCase(a.name, u"namingContexts") && !a.values.empty()) {
        value = a.values.front();
        found = true;
      }
  }
  if (!found) return E_ADS_PROPERTY_NOT_FOUND;
  std::u16string wide = Utf8ToUtf16(value);
  pvProp->vt = VT_BSTR;
  pvProp->bstrVal = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
  return pvProp->bstrVal ? S_OK : E_OUTOFMEMORY;
}

// Handles each entry on its own and records the result in its dwStatus, so a bad entry does not
// stop the good ones from taking effect. The values live in the object, not in a search, and
// FetchPage reads them anew for each page.
HRESULT DirectoryObject::SetSearchPreference(PADS_SEARCHPREF_INFO pSearchPrefs, DWORD dwNumPrefs) {
  if (!pSearchPrefs && dwNumPrefs) return E_ADS_BAD_PARAMETER;
  bool failures = false;
  for (DWORD i = 0; i < dwNumPrefs; ++i) {
    ADS_SEARCHPREF_INFO& p = pSearchPrefs[i];
    p.dwStatus = ADS_STATUS_S_OK;
    if (p.vValue.dwType != ADSTYPE_INTEGER && p.vValue.dwType != ADSTYPE_BOOLEAN) {
      p.dwStatus = ADS_STATUS_INVALID_SEARCHPREFVALUE;
      failures = true;
      continue;
    }
    // Booleans are read through the integer member too, since the value kinds share a union.
    DWORD v = p.vValue.Integer;
    switch (p.dwSearchPref) {
      // Zero turns paging off: FetchPage then sends no page control and expects no cookie.
      case ADS_SEARCHPREF_PAGESIZE: pageSize_ = v; break;
      case ADS_SEARCHPREF_SEARCH_SCOPE:
        // `v` is unsigned, so a negative scope turns into a huge number and is refused here as
        // well.
        if (v > ADS_SCOPE_SUBTREE) {
          p.dwStatus = ADS_STATUS_INVALID_SEARCHPREFVALUE;
          failures = true;
        } else {
          scope_ = v;
        }
        break;
      case ADS_SEARCHPREF_SIZE_LIMIT: sizeLimit_ = v; break;
      case ADS_SEARCHPREF_TIME_LIMIT:
      // Both preferences write one field, so the later entry in the array wins. FetchPage applies
      // it only when it is above zero.
      case ADS_SEARCHPREF_TIMEOUT: timeLimit_ = static_cast<LONG>(v); break;
      case ADS_SEARCHPREF_ATTRIBTYPES_ONLY: typesOnly_ = v != 0; break;
      case ADS_SEARCHPREF_CHASE_REFERRALS:
      case ADS_SEARCHPREF_ASYNCHRONOUS:
      case ADS_SEARCHPREF_DEREF_ALIASES:
      case ADS_SEARCHPREF_PAGED_TIME_LIMIT: break;  // accepted, no effect here
      default:
        p.dwStatus = ADS_STATUS_INVALID_SEARCHPREF;
        failures = true;
    }
  }
  // This is a success code, so FAILED() does not catch it; callers have to look at the dwStatus
  // fields.
  return failures ? S_ADS_ERRORSOCCURRED : S_OK;
}

// Runs one request and replaces the page in hand. With a page size of 500 and 1200 matches, three
// calls bring 500, 500 and 200 rows; the last answer's empty cookie clears morePages.
HRESULT DirectoryObject::FetchPage(Search& search) {
  std::u16string base = path_.rootDse ? std::u16string() : path_.dn;
  std::vector<PWCHAR> names;
  for (auto& a : search.attributes) names.push_back(a.data());
  names.push_back(nullptr);
  LDAPControlW* page = nullptr;
  if (pageSize_ > 0) {
    berval cookie{static_cast<ULONG>(search.cookie.size()), search.cookie.data()};
    if (ULONG rc = ldap_create_page_controlW(session_, pageSize_, &cookie, 0, &page); rc != LDAP_SUCCESS)
      return HresultFromLdap(rc);
  }
  LDAPControlW* controls[] = {page, nullptr};
  l_timeval limit{timeLimit_, 0};
  LDAPMessage* res = nullptr;
  ULONG rc = ldap_search_ext_sW(session_, base.data(), scope_, search.filter.data(),
                                search.attributes.empty() ? nullptr : names.data(), typesOnly_ ? 1 : 0,
                                page ? controls : nullptr, nullptr, timeLimit_ > 0 ? &limit : nullptr, sizeLimit_,
                                &res);
  ldap_control_freeW(page);
  search.rows = res ? ReadRows(session_, res) : std::vector<std::vector<RowAttribute>>();
  // Cleared first, so an answer without a readable page control ends the search instead of
  // repeating the page.
  search.morePages = false;
  if (res && pageSize_ > 0) {
    LDAPControlW** response = nullptr;
    // FALSE keeps the message alive; ldap_msgfree below releases it.
    ldap_parse_resultW(session_, res, nullptr, nullptr, nullptr, nullptr, &response, FALSE);
    berval* next = nullptr;
    if (ldap_parse_page_controlW(session_, response, nullptr, &next) == LDAP_SUCCESS && next) {
      search.cookie.assign(next->bv_val, next->bv_len);
      search.morePages = !search.cookie.empty();
    }
    ber_bvfree(next);
    ldap_controls_freeW(response);
  }
  ldap_msgfree(res);
  search.row = -1;
  search.column = 0;
  // A size limit reached still hands over the rows that came.
  return rc == LDAP_SUCCESS || rc == LDAP_SIZELIMIT_EXCEEDED ? S_OK : HresultFromLdap(rc);
}

// Compares the handle with the open searches without dereferencing it, so an unknown or closed one
// gives null, which callers report as a bad parameter.
DirectoryObject::Search* DirectoryObject::Find(ADS_SEARCH_HANDLE handle) {
  for (Search* s : searches_)
    if (s == handle) return s;
  return nullptr;
}

// Sends the first request at once, so a bad filter or lost server shows up here and not at the
// first row. The cursor is left before the first row.
HRESULT DirectoryObject::ExecuteSearch(LPWSTR pszSearchFilter, LPWSTR* pAttributeNames, DWORD dwNumberAttributes,
                                       PADS_SEARCH_HANDLE phSearchResult) {
  if (!phSearchResult) return E_ADS_BAD_PARAMETER;
  *phSearchResult = nullptr;
  auto search = std::make_unique<Search>();
  search->filter = pszSearchFilter ? std::u16string(View16(pszSearchFilter)) : u"(objectClass=*)";
  if (pAttributeNames && dwNumberAttributes != 0xFFFFFFFFu) {
    for (DWORD i = 0; i < dwNumberAttributes; ++i)
      if (pAttributeNames[i]) search->attributes.emplace_back(View16(pAttributeNames[i]));
    // The caller named a list but it held nothing. Left empty it would mean all attributes, so
    // "1.1" asks for none.
    if (search->attributes.empty()) search->attributes.push_back(u"1.1");
  }
  HRESULT hr = FetchPage(*search);
  if (FAILED(hr)) return hr;
  // Listed while the unique_ptr still owns it, so a push_back that throws does not leak the
  // search.
  searches_.push_back(search.get());
  *phSearchResult = search.release();
  return S_OK;
}

HRESULT DirectoryObject::AbandonSearch(ADS_SEARCH_HANDLE phSearchResult) {
  Search* s = Find(phSearchResult);
  if (!s) return E_ADS_BAD_PARAMETER;
  // Drops the rows but keeps the handle valid: GetNextRow then reports no more rows, and
  // CloseSearchHandle is still needed.
  s->rows.clear();
  s->morePages = false;
  return S_OK;
}

HRESULT DirectoryObject::GetFirstRow(ADS_SEARCH_HANDLE hSearchResult) {
  Search* s = Find(hSearchResult);
  if (!s) return E_ADS_BAD_PARAMETER;
  // While the first page is still in hand, rewinding needs no request.
  if (!s->firstPage) {
    // Pages already left behind are asked for again.
    s->cookie.clear();
    s->firstPage = true;
    if (HRESULT hr = FetchPage(*s); FAILED(hr)) return hr;
  }
  s->row = -1;
  return GetNextRow(hSearchResult);
}

HRESULT DirectoryObject::GetNextRow(ADS_SEARCH_HANDLE hSearchResult) {
  Search* s = Find(hSearchResult);
  if (!s) return E_ADS_BAD_PARAMETER;
  // The column walk starts over with each row.
  s->column = 0;
  if (s->row + 1 < static_cast<long>(s->rows.size())) {
    ++s->row;
    return S_OK;
  }
  // A loop, because a page may come back without rows and still carry a cookie for the next one.
  while (s->morePages) {
    s->firstPage = false;
    if (HRESULT hr = FetchPage(*s); FAILED(hr)) return hr;
    if (!s->rows.empty()) {
      s->row = 0;
      return S_OK;
    }
  }
  // Parks the cursor past the end, so the column methods find no current row and another call here
  // ends the same way.
  s->row = static_cast<long>(s->rows.size());
  return S_ADS_NOMORE_ROWS;
}

// Steps through the current row's attribute names, including those without values, for which
// GetColumn answers E_ADS_COLUMN_NOT_SET. The caller owns the returned name and frees it with
// FreeADsMem.
HRESULT DirectoryObject::GetNextColumnName(ADS_SEARCH_HANDLE hSearchHandle, LPWSTR* ppszColumnName) {
  Search* s = Find(hSearchHandle);
  if (!s || !ppszColumnName) return E_ADS_BAD_PARAMETER;
  *ppszColumnName = nullptr;
  if (s->row < 0 || s->row >= static_cast<long>(s->rows.size())) return S_ADS_NOMORE_COLUMNS;
  const auto& row = s->rows[static_cast<std::size_t>(s->row)];
  if (s->column >= row.size()) return S_ADS_NOMORE_COLUMNS;
  *ppszColumnName = MallocCopy(row[s->column++].name);
  return *ppszColumnName ? S_OK : E_OUTOFMEMORY;
}

// Fills the column with copies, so it outlives a move to another row or the closing of the search
// until FreeColumn releases it.
HRESULT DirectoryObject::GetColumn(ADS_SEARCH_HANDLE hSearchResult, LPWSTR szColumnName,
                                   PADS_SEARCH_COLUMN pSearchColumn) {
  Search* s = Find(hSearchResult);
  if (!s || !szColumnName || !pSearchColumn) return E_ADS_BAD_PARAMETER;
  // Zeroed before the lookup, so a column that was not found can still go to FreeColumn, which
  // then has nothing to free.
  std::memset(pSearchColumn, 0, sizeof *pSearchColumn);
  if (s->row < 0 || s->row >= static_cast<long>(s->rows.size())) return E_ADS_COLUMN_NOT_SET;
  const RowAttribute* attribute = nullptr;
  for (const auto& a : s->rows[static_cast<std::size_t>(s->row)])
    if (EqualsNoCase(a.name, View16(szColumnName))) attribute = &a;
  if (!attribute || attribute->values.empty()) return E_ADS_COLUMN_NOT_SET;
  ADSTYPE type = TypeOf(attribute->name);
  auto* values = new ADSVALUE[attribute->values.size()]();
  for (std::size_t i = 0; i < attribute->values.size(); ++i) {
    values[i].dwType = type;
    const std::string& v = attribute->values[i];
    if (type == ADSTYPE_OCTET_STRING) {
      values[i].OctetString.dwLength = static_cast<DWORD>(v.size());
      // The spare byte gives even an empty value a real buffer; dwLength counts the value alone.
      values[i].OctetString.lpValue = new BYTE[v.size() + 1]();
      std::memcpy(values[i].OctetString.lpValue, v.data(), v.size());
    } else {
      values[i].DNString = NewCopy(Utf8ToUtf16(v));  // every text kind shares the one member
    }
  }
  // The server's spelling of the name, which may differ in case from the one asked for.
  pSearchColumn->pszAttrName = NewCopy(attribute->name);
  pSearchColumn->dwADsType = type;
  pSearchColumn->pADsValues = values;
  pSearchColumn->dwNumValues = static_cast<DWORD>(attribute->values.size());
  return S_OK;
}

HRESULT DirectoryObject::FreeColumn(PADS_SEARCH_COLUMN pSearchColumn) {
  if (!pSearchColumn) return E_ADS_BAD_PARAMETER;
  for (DWORD i = 0; pSearchColumn->pADsValues && i < pSearchColumn->dwNumValues; ++i) {
    // dwType tells which union member holds the pointer, so callers must leave it as GetColumn set
    // it.
    if (pSearchColumn->pADsValues[i].dwType == ADSTYPE_OCTET_STRING)
      delete[] pSearchColumn->pADsValues[i].OctetString.lpValue;
    else
      delete[] pSearchColumn->pADsValues[i].DNString;
  }
  delete[] pSearchColumn->pADsValues;
  delete[] pSearchColumn->pszAttrName;
  // With pointers and count back at zero, a second call on the same column frees nothing.
  std::memset(pSearchColumn, 0, sizeof *pSearchColumn);
  return S_OK;
}

HRESULT DirectoryObject::CloseSearchHandle(ADS_SEARCH_HANDLE hSearchResult) {
  Search* s = Find(hSearchResult);
  if (!s) return E_ADS_BAD_PARAMETER;
  // Taken off the list before the delete; otherwise the destructor would delete it again.
  std::erase(searches_, s);
  delete s;
  return S_OK;
}

}  // namespace tlm::platform::adsi
