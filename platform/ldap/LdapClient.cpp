// LdapClient: the layer's side of a directory connection. The work is libldap's, in
// libtlmplatform_ldap.so, opened on the first connection, so that libldap and the TLS and SASL
// libraries it needs are loaded only by a process that talks to a directory.
#include "ldap/LdapEntries.h"

#include <algorithm>

namespace tlm::platform::ldap {
namespace {

// The LDAP area's object.
const LdapEntries* Area() {
  // Never destroyed: calls may come from the exit handlers of other libraries.
  static AreaModule& module = *new AreaModule("libtlmplatform_ldap.so", "TlmPlatformLdapEntries");
  return module.Entries<LdapEntries>();
}

// LDAP_LOCAL_ERROR: what a call answers when the area's object is not there.
constexpr unsigned long kLocalError = 0x52;
// LDAP_TIMEOUT and LDAP_PARAM_ERROR in the Windows numbering.
constexpr unsigned long kTimeout = 0x55, kParamError = 0x59;
// The time limit of a search that names none, as the synchronous search has it.
constexpr int kDefaultTimeLimitSeconds = 30;

}  // namespace

unsigned long LdapClient::MapCode(int code) {
  if (code >= 0) return static_cast<unsigned long>(code);
  // libldap's client codes count down from -1 (server down); Windows counts up from 0x51.
  return code >= -17 ? 0x50ul + static_cast<unsigned long>(-code) : 0x52ul;
}

LdapClient::LdapClient(void* session) : session_(session) {}

// A client exists only over a session that the area made, so the area is there.
LdapClient::~LdapClient() { Area()->close(session_); }

std::unique_ptr<LdapClient> LdapClient::Open(const std::string& uri, int networkTimeoutSeconds, unsigned long& code) {
  const LdapEntries* area = Area();
  if (!area) {
    code = kLocalError;
    return nullptr;
  }
  void* session = area->open(uri, networkTimeoutSeconds, code);
  if (!session) return nullptr;
  return std::unique_ptr<LdapClient>(new LdapClient(session));
}

void LdapClient::SetProtocolVersion(int version) { Area()->setProtocolVersion(session_, version); }

void LdapClient::SetNetworkTimeout(int seconds) { Area()->setNetworkTimeout(session_, seconds); }

unsigned long LdapClient::Connect() { return Area()->connect(session_); }

unsigned long LdapClient::SimpleBind(const std::string& dn, const std::string& password) {
  return Area()->simpleBind(session_, dn, password);
}

unsigned long LdapClient::Search(const SearchRequest& request, SearchResult& result) {
  return Area()->search(session_, request, result);
}

int LdapClient::StartSearch(const SearchRequest& request, unsigned long& code) {
  int const id = Area()->startSearch(session_, request, code);
  if (id < 0) return id;
  int const seconds = request.timeLimitSeconds > 0 ? request.timeLimitSeconds : kDefaultTimeLimitSeconds;
  searches_[id] = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  return id;
}

unsigned long LdapClient::CollectSearch(int id, int waitMilliseconds, SearchResult& result, bool& done) {
  result = SearchResult{};
  done = false;
  auto const search = searches_.find(id);
  if (search == searches_.end()) {
    done = true;
    result.code = kParamError;
    return result.code;
  }
  // The wait ends at the search's own deadline at the latest, whatever the server does.
  auto const now = std::chrono::steady_clock::now();
  auto const left = std::chrono::duration_cast<std::chrono::milliseconds>(search->second - now).count();
  long long const wait = waitMilliseconds < 0 ? left : std::min<long long>(waitMilliseconds, left);
  unsigned long code = Area()->collectSearch(session_, id, static_cast<int>(std::max<long long>(wait, 0)), result, done);
  if (!done && std::chrono::steady_clock::now() >= search->second) {
    Area()->abandonSearch(session_, id);
    done = true;
    result.code = code = kTimeout;
  }
  if (done) searches_.erase(id);
  return code;
}

bool LdapClient::AbandonSearch(int id) {
  if (searches_.erase(id) == 0) return false;
  Area()->abandonSearch(session_, id);
  return true;
}

std::optional<std::string> LdapClient::EncodePageRequest(unsigned long pageSize, const std::string& cookie) {
  const LdapEntries* area = Area();
  return area ? area->encodePageRequest(pageSize, cookie) : std::nullopt;
}

std::optional<std::pair<unsigned long, std::string>> LdapClient::DecodePageResponse(const std::string& value) {
  const LdapEntries* area = Area();
  return area ? area->decodePageResponse(value) : std::nullopt;
}

std::optional<std::string> LdapClient::EscapeFilterValue(const std::string& value) {
  const LdapEntries* area = Area();
  return area ? area->escapeFilterValue(value) : std::nullopt;
}

}  // namespace tlm::platform::ldap
