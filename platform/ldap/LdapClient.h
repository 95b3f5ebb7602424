// LdapClient: one connection to a directory server over OpenLDAP's libldap, in UTF-8 texts and
// the Windows numbering of result codes, so that the wldap32 calls never see libldap's types.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tlm::platform::ldap {

/// One attribute of an entry: its description as the server spelt it and its values.
struct Attribute {
  std::string name;
  std::vector<std::string> values;
};

/// One entry of a search result.
struct Entry {
  std::string dn;
  std::vector<Attribute> attributes;
};

/// A request or response control, its value in BER.
struct Control {
  std::string oid;
  std::string value;
  bool critical = false;
};

/// What a search answered: the entries, the result code (Windows numbering), the server's texts
/// and its response controls.
struct SearchResult {
  std::vector<Entry> entries;
  unsigned long code = 0;
  std::string matched;
  std::string error;
  std::vector<Control> controls;
};

/// The parameters of one search.
struct SearchRequest {
  std::string base;
  int scope = 2;
  std::string filter;
  std::optional<std::vector<std::string>> attributes;  // none: all user attributes
  bool attributesOnly = false;
  std::vector<Control> controls;
  int timeLimitSeconds = 0;
  int sizeLimit = 0;
};

/// A connection to one server URI (ldap:// or ldaps://). Used by one thread at a time.
class LdapClient {
 public:
  /// Prepares a session for `uri` (protocol version 3, bounded network timeouts); null with
  /// the result code in `code` when the URI is not usable.
  static std::unique_ptr<LdapClient> Open(const std::string& uri, int networkTimeoutSeconds, unsigned long& code);
  ~LdapClient();
  LdapClient(const LdapClient&) = delete;
  LdapClient& operator=(const LdapClient&) = delete;

  /// A simple bind (both empty: anonymous); the result code.
  unsigned long SimpleBind(const std::string& dn, const std::string& password);
  /// Runs a search and waits for its end; the result code (also in `result.code`).
  unsigned long Search(const SearchRequest& request, SearchResult& result);
  /// Sends a search without waiting for it: its message id, or -1 with the result code.
  int StartSearch(const SearchRequest& request, unsigned long& code);
  /// Waits up to `waitMilliseconds` (negative: until its end) for search `id`: `done` with the
  /// entries and the result code when it ended, else LDAP_TIMEOUT (0x55) and the search goes on.
  /// A search not ended within its time limit is abandoned and ends with LDAP_TIMEOUT.
  unsigned long CollectSearch(int id, int waitMilliseconds, SearchResult& result, bool& done);
  /// Drops search `id`: the server is told to stop and nothing more of it is kept; false when no
  /// such search goes on.
  bool AbandonSearch(int id);
  /// Whether search `id` was sent and has not ended.
  bool IsSearching(int id) const { return searches_.count(id) != 0; }
  /// Connects now when not yet connected; the result code.
  unsigned long Connect();
  void SetProtocolVersion(int version);
  void SetNetworkTimeout(int seconds);

  /// The BER value of a paged-results request control.
  static std::optional<std::string> EncodePageRequest(unsigned long pageSize, const std::string& cookie);
  /// The estimated total and the cookie of a paged-results response value; none when malformed.
  static std::optional<std::pair<unsigned long, std::string>> DecodePageResponse(const std::string& value);

  /// A value escaped for a search filter (RFC 4515); none when the area is not there.
  static std::optional<std::string> EscapeFilterValue(const std::string& value);

  /// The Windows result code of a libldap result code.
  static unsigned long MapCode(int code);

 private:
  explicit LdapClient(void* session);
  void* session_;
  /// The searches sent and not yet ended, with the time by which each must end.
  std::map<int, std::chrono::steady_clock::time_point> searches_;
};

}  // namespace tlm::platform::ldap
