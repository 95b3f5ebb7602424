// CActiveDirectoryGroup: whether the logged-on user belongs to one of a list of directory groups,
// directly or through nested groups, with the answer cached per user and group list; and the
// colour-printing decision built on it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "CActiveDirectoryServer.h"
#include "tlmwin/types.h"

/// Answers of the membership checks.
enum ADG_RESULT {
  ADG_MEMBER = 1,
  ADG_NOT_MEMBER = 0,
  ADG_CACHED_MEMBER_EARLIER_SESSION = -1,
  ADG_CACHED_NOT_MEMBER_EARLIER_SESSION = -2,
  ADG_NO_VALID_CACHE = -3,
  ADG_SKIPPED_SPOOLER = -4,
  ADG_QUERY_FAILED = -5,
  ADG_BIND_FAILED = -6,
  ADG_ADSI_NOT_AVAILABLE = -7,
};

/// Answers of the colour-printing authorisation.
enum TCA_RESULT { TCA_COLOR_NOT_AUTHORIZED = 0, TCA_COLOR_AUTHORIZED = 1, TCA_CHECK_SKIPPED = 2 };

/// Whether the logged-on user may print in colour: a member of one of the groups of `groupList`
/// ("," or ";" separated). A cached non-member answer of this logon session denies at once;
/// colour is granted only on the directory's answer. Never raises.
TCA_RESULT IsLoggedInUserAuthorizedToPrintColor(LPCWSTR groupList);

/// The group list, the user and the queries of one check; used by one thread.
class CActiveDirectoryGroup {
 public:
  static constexpr std::size_t kMaxNames = 256;

  /// Works on `server` (not owned); without one the last HRESULT is E_FAIL.
  explicit CActiveDirectoryGroup(CActiveDirectoryServer* server);
  virtual ~CActiveDirectoryGroup() = default;

  /// Takes the names of `list`; true when every name was kept and the user name was read.
  int SetGroupList(LPCWSTR list);
  /// The cached answer for the logged-on user and the list.
  ADG_RESULT CheckCachedMembershipStatusForLoggedInUser();
  /// `IsUserMember` for the logged-on user.
  ADG_RESULT IsLoggedInUserMember(bool checkNested);
  /// Asks the directory whether `accountName` is a member and updates the cached record.
  ADG_RESULT IsUserMember(LPCWSTR accountName, bool checkNested);

  /// The PJW/ELF hash of a text over its 16-bit characters; 1 for null.
  static std::uint32_t HashString(LPCWSTR text);
  /// The hash of a number's signed decimal text.
  static std::uint32_t HashInt(int value);
  /// `value` escaped for an LDAP filter (RFC 4515: "*", "(", ")", "\" and NUL).
  static std::u16string EscapeFilterValue(std::u16string const& value);

  HRESULT GetLastHresult() const { return m_lastHresult; }
  std::uint32_t GetLastQueryTime() const { return m_lastQueryTime; }
  LPCWSTR GetPtrToUserDistinguishedName() const { return m_userPath ? m_userPath->c_str() : nullptr; }
  LPCWSTR GetPtrToMatchedGroup() const { return m_matchedGroup ? m_matchedGroup->c_str() : nullptr; }
  LPCWSTR GetPtrToListSignature() const { return m_listSignature.c_str(); }

 private:
  ADG_RESULT CheckMembership(LPCWSTR accountName, bool checkNested);
  ADG_RESULT CheckMembershipInNestedGroups();
  bool QueryGroupSIDs();
  int IsGroupNameInList(LPCWSTR distinguishedName);
  void UpdateCachedRecord(ADG_RESULT result, std::u16string const& userName);

  CActiveDirectoryServer* m_server;
  std::vector<std::u16string> m_names;
  std::vector<std::pair<std::u16string, std::vector<BYTE>>> m_groupSids;
  std::u16string m_userName;
  std::u16string m_listSignature;
  std::optional<std::u16string> m_userPath;
  std::optional<std::u16string> m_matchedGroup;
  HRESULT m_lastHresult = S_OK;
  std::uint32_t m_lastQueryTime = 0;
};
