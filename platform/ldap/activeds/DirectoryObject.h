// DirectoryObject: one bound directory object of ActiveDS.dll, serving IADs and IDirectorySearch
// over the layer's wldap32 calls; and the parsing of "LDAP://" paths.
#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "tlmwin/adsi.h"
#include "tlmwin/winldap.h"

namespace tlm::platform::adsi {

/// An "LDAP://[server[:port]/]dn" path taken apart; the DN "rootDSE" names the server's root.
struct AdsPath {
  std::u16string server;  // empty: the machine's domain controller
  std::u16string dn;
  bool rootDse = false;

  /// None for a path that is not an LDAP path.
  static std::optional<AdsPath> Parse(std::u16string_view path);
};

/// The HRESULT of a directory result code, as ADSI reports them.
HRESULT HresultFromLdap(ULONG code);

/// A bound object: its session, its name and the searches open on it. Used by one thread.
class DirectoryObject final : public IADs, public IDirectorySearch {
 public:
  /// Binds `path` (null user and password: as `flags` say) and checks that the object exists.
  static HRESULT Open(const AdsPath& path, LPCWSTR user, LPCWSTR password, DWORD flags, DirectoryObject** out);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  HRESULT STDMETHODCALLTYPE Get(BSTR bstrName, VARIANT* pvProp) override;

  HRESULT STDMETHODCALLTYPE SetSearchPreference(PADS_SEARCHPREF_INFO pSearchPrefs, DWORD dwNumPrefs) override;
  HRESULT STDMETHODCALLTYPE ExecuteSearch(LPWSTR pszSearchFilter, LPWSTR* pAttributeNames, DWORD dwNumberAttributes,
                                          PADS_SEARCH_HANDLE phSearchResult) override;
  HRESULT STDMETHODCALLTYPE AbandonSearch(ADS_SEARCH_HANDLE phSearchResult) override;
  HRESULT STDMETHODCALLTYPE GetFirstRow(ADS_SEARCH_HANDLE hSearchResult) override;
  HRESULT STDMETHODCALLTYPE GetNextRow(ADS_SEARCH_HANDLE hSearchResult) override;
  HRESULT STDMETHODCALLTYPE GetNextColumnName(ADS_SEARCH_HANDLE hSearchHandle, LPWSTR* ppszColumnName) override;
  HRESULT STDMETHODCALLTYPE GetColumn(ADS_SEARCH_HANDLE hSearchResult, LPWSTR szColumnName,
                                      PADS_SEARCH_COLUMN pSearchColumn) override;
  HRESULT STDMETHODCALLTYPE FreeColumn(PADS_SEARCH_COLUMN pSearchColumn) override;
  HRESULT STDMETHODCALLTYPE CloseSearchHandle(ADS_SEARCH_HANDLE hSearchResult) override;

  struct Search;
  ~DirectoryObject();

 private:
  DirectoryObject(PLDAP session, AdsPath path);
  HRESULT FetchPage(Search& search);
  Search* Find(ADS_SEARCH_HANDLE handle);

  std::atomic<ULONG> refs_{1};
  PLDAP session_;
  AdsPath path_;
  ULONG pageSize_ = 0;
  ULONG scope_ = ADS_SCOPE_SUBTREE;
  ULONG sizeLimit_ = 0;
  LONG timeLimit_ = 0;
  bool typesOnly_ = false;
  std::vector<Search*> searches_;
};

}  // namespace tlm::platform::adsi
