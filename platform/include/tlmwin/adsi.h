// The Active Directory service interfaces the driver binds through "ActiveDS.dll": directory
// objects (IADs, Get only) and directory searches (IDirectorySearch), with their values and
// the library's two exports ADsOpenObject and FreeADsMem.
#pragma once

#include "tlmwin/com.h"
#include "tlmwin/types.h"

enum ADSTYPEENUM {
  ADSTYPE_INVALID = 0,
  ADSTYPE_DN_STRING = 1,
  ADSTYPE_CASE_EXACT_STRING = 2,
  ADSTYPE_CASE_IGNORE_STRING = 3,
  ADSTYPE_PRINTABLE_STRING = 4,
  ADSTYPE_NUMERIC_STRING = 5,
  ADSTYPE_BOOLEAN = 6,
  ADSTYPE_INTEGER = 7,
  ADSTYPE_OCTET_STRING = 8,
};
using ADSTYPE = ADSTYPEENUM;

struct ADS_OCTET_STRING {
  DWORD dwLength;
  LPBYTE lpValue;
};

/// One value of a column or a search preference.
struct ADSVALUE {
  ADSTYPE dwType;
  union {
    LPWSTR DNString;
    LPWSTR CaseExactString;
    LPWSTR CaseIgnoreString;
    LPWSTR PrintableString;
    LPWSTR NumericString;
    BOOL Boolean;
    DWORD Integer;
    ADS_OCTET_STRING OctetString;
  };
};
using PADSVALUE = ADSVALUE*;

enum ADS_SEARCHPREF_ENUM {
  ADS_SEARCHPREF_ASYNCHRONOUS = 0,
  ADS_SEARCHPREF_DEREF_ALIASES = 1,
  ADS_SEARCHPREF_SIZE_LIMIT = 2,
  ADS_SEARCHPREF_TIME_LIMIT = 3,
  ADS_SEARCHPREF_ATTRIBTYPES_ONLY = 4,
  ADS_SEARCHPREF_SEARCH_SCOPE = 5,
  ADS_SEARCHPREF_TIMEOUT = 6,
  ADS_SEARCHPREF_PAGESIZE = 7,
  ADS_SEARCHPREF_PAGED_TIME_LIMIT = 8,
  ADS_SEARCHPREF_CHASE_REFERRALS = 9,
};
using ADS_SEARCHPREF = ADS_SEARCHPREF_ENUM;

enum ADS_SCOPEENUM { ADS_SCOPE_BASE = 0, ADS_SCOPE_ONELEVEL = 1, ADS_SCOPE_SUBTREE = 2 };

enum ADS_STATUSENUM {
  ADS_STATUS_S_OK = 0,
  ADS_STATUS_INVALID_SEARCHPREF = 1,
  ADS_STATUS_INVALID_SEARCHPREFVALUE = 2,
};
using ADS_STATUS = ADS_STATUSENUM;

struct ADS_SEARCHPREF_INFO {
  ADS_SEARCHPREF dwSearchPref;
  ADSVALUE vValue;
  ADS_STATUS dwStatus;
};
using PADS_SEARCHPREF_INFO = ADS_SEARCHPREF_INFO*;

using ADS_SEARCH_HANDLE = HANDLE;
using PADS_SEARCH_HANDLE = ADS_SEARCH_HANDLE*;

/// The values of one attribute of the current row, freed with FreeColumn.
struct ADS_SEARCH_COLUMN {
  LPWSTR pszAttrName;
  ADSTYPE dwADsType;
  PADSVALUE pADsValues;
  DWORD dwNumValues;
  HANDLE hReserved;
};
using PADS_SEARCH_COLUMN = ADS_SEARCH_COLUMN*;

#define ADS_SECURE_AUTHENTICATION 0x1u
#define ADS_USE_ENCRYPTION 0x2u
#define ADS_USE_SSL 0x2u
#define ADS_READONLY_SERVER 0x4u

#define S_ADS_ERRORSOCCURRED TLM_HR(0x00005011)
#define S_ADS_NOMORE_ROWS TLM_HR(0x00005012)
#define S_ADS_NOMORE_COLUMNS TLM_HR(0x00005013)
#define E_ADS_BAD_PATHNAME TLM_HR(0x80005000)
#define E_ADS_PROPERTY_NOT_FOUND TLM_HR(0x8000500D)
#define E_ADS_COLUMN_NOT_SET TLM_HR(0x80005010)
#define E_ADS_INVALID_FILTER TLM_HR(0x80005014)
#define E_ADS_BAD_PARAMETER TLM_HR(0x80005008)

extern const IID IID_IADs;             // {FD8256D0-FD15-11CE-ABC4-02608C9E7553}
extern const IID IID_IDirectorySearch;  // {109BA8EC-92F0-11D0-A790-00C04FD8D5A8}

/// A directory object; only the reading of one property is modelled.
struct IADs : IDispatch {
  /// The first value of a property: texts as VT_BSTR, E_ADS_PROPERTY_NOT_FOUND when absent.
  STDMETHOD(Get)(BSTR bstrName, VARIANT* pvProp) = 0;

 protected:
  ~IADs() = default;
};

/// Searches below a directory object, row by row, with paged results.
struct IDirectorySearch : IUnknown {
  STDMETHOD(SetSearchPreference)(PADS_SEARCHPREF_INFO pSearchPrefs, DWORD dwNumPrefs) = 0;
  STDMETHOD(ExecuteSearch)(LPWSTR pszSearchFilter, LPWSTR* pAttributeNames, DWORD dwNumberAttributes,
                           PADS_SEARCH_HANDLE phSearchResult) = 0;
  STDMETHOD(AbandonSearch)(ADS_SEARCH_HANDLE phSearchResult) = 0;
  STDMETHOD(GetFirstRow)(ADS_SEARCH_HANDLE hSearchResult) = 0;
  STDMETHOD(GetNextRow)(ADS_SEARCH_HANDLE hSearchResult) = 0;
  STDMETHOD(GetNextColumnName)(ADS_SEARCH_HANDLE hSearchHandle, LPWSTR* ppszColumnName) = 0;
  STDMETHOD(GetColumn)(ADS_SEARCH_HANDLE hSearchResult, LPWSTR szColumnName, PADS_SEARCH_COLUMN pSearchColumn) = 0;
  STDMETHOD(FreeColumn)(PADS_SEARCH_COLUMN pSearchColumn) = 0;
  STDMETHOD(CloseSearchHandle)(ADS_SEARCH_HANDLE hSearchResult) = 0;

 protected:
  ~IDirectorySearch() = default;
};

/// The exports of "ActiveDS.dll", as callers bind them with GetProcAddress.
using ADsOpenObjectFunction = HRESULT (*)(LPCWSTR lpszPathName, LPCWSTR lpszUserName, LPCWSTR lpszPassword,
                                          DWORD dwReserved, REFIID riid, void** ppObject);
using FreeADsMemFunction = BOOL (*)(LPVOID pMem);
