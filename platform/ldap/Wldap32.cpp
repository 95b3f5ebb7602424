// The wldap32 calls over LdapClient: sessions, binds, searches, paged results, entries, values
// and result codes, with UTF-16 texts and the Windows memory rules of each call.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ldap/DirectoryProfile.h"
#include "ldap/LdapClient.h"
#include "tlmwin/errors.h"
#include "tlmwin/unicode.h"
#include "tlmwin/winldap.h"

#ifndef ERROR_LOGON_FAILURE
#define ERROR_LOGON_FAILURE 1326L
#endif

using namespace tlm::platform;
using tlm::platform::ldap::LdapClient;

// What a caller's PLDAP points to. Options are gathered here before any connection exists;
// EnsureClient opens the client from them on first use, and later changes to version or timeout
// are also passed to an open client.
struct tlm_ldap_session {
  std::string uri;
  // Null until EnsureClient succeeds, so code that uses it must call that first or test it.
  // Deleting the session closes the connection through LdapClient's destructor.
  std::unique_ptr<LdapClient> client;
  int version = LDAP_VERSION3;
  // Zero or less means no limit of its own; Request then derives one from timeoutSeconds.
  int timeLimit = 0;
  int sizeLimit = 0;
  int timeoutSeconds = 10;
  bool vouched = false;  // the caller checked the server against settings of its own
};

// One type serves both the whole result and its entries. `head == this` marks a result; an entry
// leaves its own `result` empty and finds its data at head->result.entries[index]. Entry pointers
// therefore become invalid when the result is freed.
struct tlm_ldap_message {
  // The result (head) owns its entries; an entry points back at its head.
  tlm_ldap_message* head = nullptr;
  std::size_t index = 0;
  ldap::SearchResult result;
  // Parallel to result.entries: element i has index i.
  std::vector<std::unique_ptr<tlm_ldap_message>> entries;
};

// The position of an attribute walk: allocated by ldap_first_attributeW, advanced by
// ldap_next_attributeW and deleted by ber_free.
struct tlm_ber_element {
  std::size_t next = 0;
};

namespace {

// The paged-results control.
constexpr const char* kPagedResultsOid = "1.2.840.113556.1.4.319";

// One value per thread, so calls on other threads don't disturb what LdapGetLastError returns.
thread_local ULONG t_ldapError = LDAP_SUCCESS;

// Records the code both as the LDAP error and, mapped, as the Win32 last error, then hands it back
// so that a call can end in `return Answer(...)`. Calls that return a pointer, a count or -1 use
// it only for the recording.
ULONG Answer(ULONG code) {
  t_ldapError = code;
  SetLastError(LdapMapErrorToWin32(code));
  return code;
}

std::string Narrow(const WCHAR* text) { return text ? Utf16ToUtf8(View16(text)) : std::string(); }

// A zero-terminated UTF-16 copy in one malloc block (freed with ldap_memfreeW).
PWCHAR WideCopy(const std::string& text) {
  std::u16string wide = Utf8ToUtf16(text);
  auto* out = static_cast<PWCHAR>(std::malloc((wide.size() + 1) * sizeof(WCHAR)));
  if (!out) return nullptr;
  std::memcpy(out, wide.data(), wide.size() * sizeof(WCHAR));
  out[wide.size()] = 0;
  return out;
}

// The bytes of a berval; empty for one without data.
std::string Bytes(const berval& bv) { return bv.bv_val ? std::string(bv.bv_val, bv.bv_len) : std::string(); }

// A control in malloc'd memory (freed with ldap_control_freeW); null when memory is short.
LDAPControlW* NewControl(const std::string& oid, const std::string& value, bool critical) {
  // calloc leaves both pointers null, so ldap_control_freeW can release a control that was only
  // partly built.
  auto* control = static_cast<LDAPControlW*>(std::calloc(1, sizeof(LDAPControlW)));
  if (!control) return nullptr;
  control->ldctl_oid = WideCopy(oid);
  // The extra byte keeps an empty value from asking malloc for zero bytes, which may yield null
  // and would look like a shortage of memory.
  control->ldctl_value.bv_val = static_cast<PCHAR>(std::malloc(value.size() + 1));
  if (!control->ldctl_oid || !control->ldctl_value.bv_val) {
    ldap_control_freeW(control);
    return nullptr;
  }
  std::memcpy(control->ldctl_value.bv_val, value.data(), value.size());
  control->ldctl_value.bv_len = static_cast<ULONG>(value.size());
  control->ldctl_iscritical = critical ? 1 : 0;
  return control;
}

// Makes the session's client on first use.
ULONG EnsureClient(LDAP* ld) {
  if (ld->client) return LDAP_SUCCESS;
  // MakeSession lets a session without any server through when no host was named; the lack of one
  // shows here, at first use.
  if (ld->uri.empty()) return LDAP_SERVER_DOWN;
  unsigned long code = 0;
  ld->client = LdapClient::Open(ld->uri, ld->timeoutSeconds, code);
  // Keeps a failed open from being reported as success should the code be zero.
  if (!ld->client) return code ? code : LDAP_CONNECT_ERROR;
  // A version chosen through ldap_set_optionW before the client existed takes effect here; the
  // timeout already went in through Open.
  ld->client->SetProtocolVersion(ld->version);
  return LDAP_SUCCESS;
}

// Compares without regard to case, so "MEMBEROF" finds "memberOf". The pointer leads into the
// result and is valid only until that is freed.
const ldap::Attribute* FindAttribute(const LDAPMessage* entry, const WCHAR* name) {
  if (!entry || !entry->head || !name) return nullptr;
  const auto& attributes = entry->head->result.entries[entry->index].attributes;
  std::u16string_view wanted = View16(name);
  for (const auto& a : attributes)
    if (EqualsNoCase(Utf8ToUtf16(a.name), wanted)) return &a;
  return nullptr;
}

// Only builds the session; nothing is sent to a server. A null or empty host selects the profile's
// server.
PLDAP MakeSession(const WCHAR* host, ULONG port, bool secure) {
  std::u16string name = host ? std::u16string(View16(host)) : std::u16string();
  auto session = std::make_unique<LDAP>();
  session->timeoutSeconds = ldap::DirectoryProfile::Read().timeoutSeconds;
  session->uri = ldap::ServerUri(host ? &name : nullptr, port, secure);
  // Only a host that was given and rejected by ServerUri fails here. A missing host with no server
  // in the profile still yields a session, whose first use answers LDAP_SERVER_DOWN.
  if (session->uri.empty() && host && *host) {
    Answer(LDAP_PARAM_ERROR);
    return nullptr;
  }
  Answer(LDAP_SUCCESS);
  // The caller owns the session from here and gives it back through ldap_unbind.
  return session.release();
}

}  // namespace

PLDAP ldap_initW(const PWCHAR HostName, ULONG PortNumber) { return MakeSession(HostName, PortNumber, false); }

// A nonzero `secure` selects ldaps, and with it port 636 when PortNumber is 0.
PLDAP ldap_sslinitW(PWCHAR HostName, ULONG PortNumber, int secure) {
  return MakeSession(HostName, PortNumber, secure != 0);
}

ULONG ldap_connect(PLDAP ld, l_timeval* timeout) {
  if (!ld) return Answer(LDAP_PARAM_ERROR);
  // Only whole seconds count: a timeout of 0 s and 500000 µs changes nothing. An accepted value
  // stays with the session and also shapes the time limits of later searches.
  if (timeout && timeout->tv_sec > 0) ld->timeoutSeconds = timeout->tv_sec;
  if (ULONG rc = EnsureClient(ld); rc != LDAP_SUCCESS) return Answer(rc);
  // The client may have been opened earlier with another timeout, so the present one is set again
  // before connecting.
  ld->client->SetNetworkTimeout(ld->timeoutSeconds);
  return Answer(ld->client->Connect());
}

ULONG ldap_set_optionW(PLDAP ld, int option, const void* invalue) {
  if (!ld) return Answer(LDAP_PARAM_ERROR);
  // Referrals are never chased: a search stays on the server it was sent to. The option takes
  // LDAP_OPT_ON and LDAP_OPT_OFF themselves, which are not pointers to a value, as well as a
  // pointer to a number; each is taken and none is read.
  if (option == LDAP_OPT_REFERRALS) return Answer(LDAP_SUCCESS);
  // Like the referral option, the vouching option takes LDAP_OPT_ON and LDAP_OPT_OFF themselves.
  if (option == LDAP_OPT_TLM_VOUCHED_SERVER) {
    // The pointer itself is the value and is compared, never read. This branch must stay ahead of
    // the code below, which dereferences `invalue`.
    if (invalue != LDAP_OPT_ON && invalue != LDAP_OPT_OFF) return Answer(LDAP_PARAM_ERROR);
    // The flag is only stored; ldap_bind_sW reads it when it chooses the credentials.
    ld->vouched = invalue == LDAP_OPT_ON;
    return Answer(LDAP_SUCCESS);
  }
  if (!invalue) return Answer(LDAP_PARAM_ERROR);
  // Read as an int before the option is known. LDAP_OPT_TIMEOUT ignores this value and reads the
  // same memory as an l_timeval.
  int value = *static_cast<const int*>(invalue);
  switch (option) {
    case LDAP_OPT_PROTOCOL_VERSION:
      if (value != LDAP_VERSION2 && value != LDAP_VERSION3) return Answer(LDAP_PARAM_ERROR);
      ld->version = value;
      // Without a client the stored version is enough, since EnsureClient applies it on opening.
      if (ld->client) ld->client->SetProtocolVersion(value);
      return Answer(LDAP_SUCCESS);
    case LDAP_OPT_TIMELIMIT:
      // The time and size limits stay in the session and act on the next search, through Request.
      ld->timeLimit = value;
      return Answer(LDAP_SUCCESS);
    case LDAP_OPT_SIZELIMIT:
      ld->sizeLimit = value;
      return Answer(LDAP_SUCCESS);
    case LDAP_OPT_TIMEOUT: {
      const auto* tv = static_cast<const l_timeval*>(invalue);
      // Zero or negative seconds keep the former timeout; the microseconds are not looked at.
      ld->timeoutSeconds = tv->tv_sec > 0 ? tv->tv_sec : ld->timeoutSeconds;
      if (ld->client) ld->client->SetNetworkTimeout(ld->timeoutSeconds);
      return Answer(LDAP_SUCCESS);
    }
    default:
      return Answer(LDAP_PARAM_ERROR);
  }
}

// Answers from the session's stored values, so it works before any connection exists. `outvalue`
// must have room for an int.
ULONG ldap_get_optionW(PLDAP ld, int option, void* outvalue) {
  if (!ld || !outvalue) return Answer(LDAP_PARAM_ERROR);
  int* out = static_cast<int*>(outvalue);
  switch (option) {
    case LDAP_OPT_PROTOCOL_VERSION: *out = ld->version; break;
    case LDAP_OPT_TIMELIMIT: *out = ld->timeLimit; break;
    case LDAP_OPT_SIZELIMIT: *out = ld->sizeLimit; break;
    default: return Answer(LDAP_PARAM_ERROR);
  }
  return Answer(LDAP_SUCCESS);
}

ULONG ldap_simple_bind_sW(PLDAP ld, PWCHAR dn, PWCHAR passwd) {
  if (!ld) return Answer(LDAP_PARAM_ERROR);
  if (ULONG rc = EnsureClient(ld); rc != LDAP_SUCCESS) return Answer(rc);
  // Null texts become empty strings, so a null name and password make an anonymous bind.
  std::string password = Narrow(passwd);
  ULONG rc = ld->client->SimpleBind(Narrow(dn), password);
  // The code is held in `rc` so that the UTF-8 copy is overwritten before the return.
  std::fill(password.begin(), password.end(), '\0');
  return Answer(rc);
}

// Simple binds are passed on as they are. A negotiate bind without credentials is made with what
// the profile offers, and other requests are refused before a client is opened.
ULONG ldap_bind_sW(PLDAP ld, PWCHAR dn, PWCHAR cred, ULONG method) {
  if (!ld) return Answer(LDAP_PARAM_ERROR);
  if (method == LDAP_AUTH_SIMPLE) return ldap_simple_bind_sW(ld, dn, cred);
  if (method != LDAP_AUTH_NEGOTIATE) return Answer(LDAP_AUTH_METHOD_NOT_SUPPORTED);
  if (cred) return Answer(LDAP_AUTH_METHOD_NOT_SUPPORTED);  // explicit SSPI identities are not supported
  // No Kerberos here: the logged-on user's bind is the profile's anonymous or simple bind.
  if (ULONG rc = EnsureClient(ld); rc != LDAP_SUCCESS) return Answer(rc);
  auto profile = ldap::DirectoryProfile::Read();
  // The profile's password is the machine's domain credential: it goes only to the machine's own
  // directory server, or over TLS (which verifies the server's certificate for the name the
  // session was opened with) to a server the caller vouched for. A valid certificate alone says
  // only who the server is, not that it may have the password: any other server a caller names
  // gets the anonymous bind.
  bool ownServer = !profile.server.empty() &&
                   (ld->uri == ldap::ServerUri(nullptr, 0, false) || ld->uri == ldap::ServerUri(nullptr, 0, true));
  bool overTls = ld->uri.rfind("ldaps://", 0) == 0;
  if (profile.bind == ldap::IntegratedBind::Anonymous || !(ownServer || (overTls && ld->vouched)))
    return Answer(ld->client->SimpleBind({}, {}));
  auto password = ldap::DirectoryProfile::BindPassword();
  // A simple bind that is configured but has no password that can be opened fails; it does not
  // fall back to the anonymous bind.
  if (!password) return Answer(LDAP_INVALID_CREDENTIALS);
  ULONG rc = ld->client->SimpleBind(profile.bindDn, *password);
  std::fill(password->begin(), password->end(), '\0');
  return Answer(rc);
}

// Results don't belong to the session: they outlive it and still need ldap_msgfree. The pointer is
// invalid afterwards.
ULONG ldap_unbind(PLDAP ld) {
  if (!ld) return Answer(LDAP_PARAM_ERROR);
  delete ld;
  return Answer(LDAP_SUCCESS);
}

ULONG ldap_unbind_s(PLDAP ld) { return ldap_unbind(ld); }

namespace {

// The request of a search call; its time limit bounded by the session's timeout.
ldap::SearchRequest Request(PLDAP ld, PWCHAR base, ULONG scope, PWCHAR filter, PWCHAR attrs[], ULONG attrsonly,
                            PLDAPControlW* ServerControls, LONG timeLimitSeconds, ULONG SizeLimit) {
  // Every text is copied to UTF-8, so the request keeps no pointer into the caller's memory.
  ldap::SearchRequest request;
  request.base = Narrow(base);
  request.scope = static_cast<int>(scope);
  request.filter = Narrow(filter);
  if (attrs) {
    // An empty list differs from no list: null `attrs` asks for all user attributes, while an
    // array holding just the terminator asks for none.
    request.attributes.emplace();
    for (PWCHAR* a = attrs; *a; ++a) request.attributes->push_back(Narrow(*a));
  }
  request.attributesOnly = attrsonly != 0;
  for (PLDAPControlW* c = ServerControls; c && *c; ++c)
    request.controls.push_back(
        ldap::Control{Narrow((*c)->ldctl_oid), Bytes((*c)->ldctl_value), (*c)->ldctl_iscritical != 0});
  // The call's own limit comes first, then the session's; the check below applies to whichever was
  // taken.
  request.timeLimitSeconds = timeLimitSeconds > 0 ? timeLimitSeconds : ld->timeLimit;
  // With a timeout of 10 s, a limit of 60 is kept, while 0 and 61 both become 30: a limit that is
  // too long drops to three times the timeout, not to the bound of six.
  if (request.timeLimitSeconds <= 0 || request.timeLimitSeconds > ld->timeoutSeconds * 6)
    request.timeLimitSeconds = ld->timeoutSeconds * 3;
  // Zero in the call means the session's size limit.
  request.sizeLimit = SizeLimit ? static_cast<int>(SizeLimit) : ld->sizeLimit;
  return request;
}

// A result message that owns its entries.
PLDAPMessage ResultMessage(std::unique_ptr<LDAPMessage> message) {
  // Pointing at itself is what marks this message as a result for the other calls.
  message->head = message.get();
  for (std::size_t i = 0; i < message->result.entries.size(); ++i) {
    auto entry = std::make_unique<LDAPMessage>();
    // The raw pointer stays good after release() below, because the object itself doesn't move.
    entry->head = message.get();
    entry->index = i;
    message->entries.push_back(std::move(entry));
  }
  // Ownership passes to the caller, who ends it with ldap_msgfree.
  return message.release();
}

}  // namespace

ULONG ldap_search_ext_sW(PLDAP ld, PWCHAR base, ULONG scope, PWCHAR filter, PWCHAR attrs[], ULONG attrsonly,
                         PLDAPControlW* ServerControls, PLDAPControlW* /*ClientControls*/, l_timeval* timeout,
                         ULONG SizeLimit, PLDAPMessage* res) {
  // Cleared before the checks, so that no failure leaves an old pointer behind for the caller to
  // free.
  if (res) *res = nullptr;
  if (!ld || !res || scope > LDAP_SCOPE_SUBTREE) return Answer(LDAP_PARAM_ERROR);
  if (ULONG rc = EnsureClient(ld); rc != LDAP_SUCCESS) return Answer(rc);
  ldap::SearchRequest const request =
      Request(ld, base, scope, filter, attrs, attrsonly, ServerControls, timeout ? timeout->tv_sec : 0, SizeLimit);
  auto message = std::make_unique<LDAPMessage>();
  // The message is handed over whatever the code is: a search stopped by its size limit can still
  // bring entries. The caller must free the result after a failed search too.
  ULONG rc = ld->client->Search(request, message->result);
  *res = ResultMessage(std::move(message));
  return Answer(rc);
}

ULONG ldap_search_extW(PLDAP ld, PWCHAR base, ULONG scope, PWCHAR filter, PWCHAR attrs[], ULONG attrsonly,
                       PLDAPControlW* ServerControls, PLDAPControlW* /*ClientControls*/, ULONG TimeLimit,
                       ULONG SizeLimit, ULONG* MessageNumber) {
  if (MessageNumber) *MessageNumber = 0;
  // TimeLimit is cast to LONG below; a value above 0x7FFFFFFF would turn negative and be taken for
  // no limit.
  if (!ld || !MessageNumber || scope > LDAP_SCOPE_SUBTREE || TimeLimit > 0x7FFFFFFFu) return Answer(LDAP_PARAM_ERROR);
  if (ULONG rc = EnsureClient(ld); rc != LDAP_SUCCESS) return Answer(rc);
  ldap::SearchRequest const request = Request(ld, base, scope, filter, attrs, attrsonly, ServerControls,
                                              static_cast<LONG>(TimeLimit), SizeLimit);
  unsigned long code = 0;
  // The client also notes a deadline for the id, which later bounds each wait in ldap_result.
  int const id = ld->client->StartSearch(request, code);
  // A negative id with a zero code must not be answered as success.
  if (id < 0) return Answer(code ? code : LDAP_LOCAL_ERROR);
  *MessageNumber = static_cast<ULONG>(id);
  return Answer(LDAP_SUCCESS);
}

// Returns the message type when the search has ended, 0 when it is still running and -1 for a bad
// call. A search that the server refused has ended too: its code is in LdapGetLastError and in the
// result, not in the return value.
ULONG ldap_result(PLDAP ld, ULONG MessageNumber, ULONG /*AllOfMessage*/, l_timeval* Timeout, PLDAPMessage* Res) {
  if (Res) *Res = nullptr;
  // An id is good for one result: once collected or abandoned it is no longer searching and fails
  // here. The range test comes before the casts to int.
  if (!ld || !Res || !ld->client || MessageNumber > 0x7FFFFFFFu ||
      !ld->client->IsSearching(static_cast<int>(MessageNumber))) {
    Answer(LDAP_PARAM_ERROR);
    return static_cast<ULONG>(-1);
  }
  // A negative wait means until the end, which the client limits to the search's deadline.
  int wait = -1;
  if (Timeout) {
    // Computed in 64 bits: 2 s and 500000 µs give 2500, while 3000000 s give 3000000000 ms, too
    // many for an int, and are clamped below.
    long long const ms = static_cast<long long>(Timeout->tv_sec) * 1000 + Timeout->tv_usec / 1000;
    wait = static_cast<int>(std::clamp<long long>(ms, 0, 0x7FFFFFFF));
  }
  auto message = std::make_unique<LDAPMessage>();
  bool done = false;
  ULONG rc = ld->client->CollectSearch(static_cast<int>(MessageNumber), wait, message->result, done);
  // Nothing is handed out and the id stays valid, so the caller can ask again.
  if (!done) {
    Answer(LDAP_TIMEOUT);
    return 0;
  }
  Answer(rc);
  *Res = ResultMessage(std::move(message));
  return LDAP_RES_SEARCH_RESULT;
}

// Returns 0 or -1, not an LDAP code; the code is left for LdapGetLastError. An id that was already
// collected or abandoned gives -1.
ULONG ldap_abandon(PLDAP ld, ULONG msgid) {
  if (!ld || !ld->client || msgid > 0x7FFFFFFFu || !ld->client->AbandonSearch(static_cast<int>(msgid))) {
    Answer(LDAP_PARAM_ERROR);
    return static_cast<ULONG>(-1);
  }
  Answer(LDAP_SUCCESS);
  return 0;
}

ULONG ldap_search_sW(PLDAP ld, PWCHAR base, ULONG scope, PWCHAR filter, PWCHAR attrs[], ULONG attrsonly,
                     PLDAPMessage* res) {
  // With no timeout and a size limit of 0, Request uses the session's limits.
  return ldap_search_ext_sW(ld, base, scope, filter, attrs, attrsonly, nullptr, nullptr, nullptr, 0, res);
}

ULONG ldap_create_page_controlW(PLDAP ExternalHandle, ULONG PageSize, berval* Cookie, UCHAR IsCritical,
                                PLDAPControlW* Control) {
  // The encoder casts the page size to a signed 32-bit integer, hence the upper bound.
  if (!ExternalHandle || !Control || PageSize > 0x7FFFFFFFu) return Answer(LDAP_PARAM_ERROR);
  *Control = nullptr;
  // A null cookie is encoded as an empty one, which asks for the first page.
  auto value = LdapClient::EncodePageRequest(PageSize, Cookie ? Bytes(*Cookie) : std::string());
  if (!value) return Answer(LDAP_ENCODING_ERROR);
  *Control = NewControl(kPagedResultsOid, *value, IsCritical != 0);
  // NewControl may have changed the last error while cleaning up, so the outcome is recorded after
  // it. The caller frees the control with ldap_control_freeW.
  return Answer(*Control ? LDAP_SUCCESS : LDAP_NO_MEMORY);
}

// Takes the first control with the paged-results OID and skips the others. The cookie goes back to
// the next ldap_create_page_controlW; one of length 0 says that there are no more pages.
ULONG ldap_parse_page_controlW(PLDAP ExternalHandle, PLDAPControlW* ServerControls, ULONG* TotalCount,
                               berval** Cookie) {
  if (!ExternalHandle || !Cookie) return Answer(LDAP_PARAM_ERROR);
  *Cookie = nullptr;
  for (PLDAPControlW* c = ServerControls; c && *c; ++c) {
    if (Narrow((*c)->ldctl_oid) != kPagedResultsOid) continue;
    auto decoded = LdapClient::DecodePageResponse(Bytes((*c)->ldctl_value));
    if (!decoded) return Answer(LDAP_DECODING_ERROR);
    auto* bv = static_cast<berval*>(std::calloc(1, sizeof(berval)));
    if (!bv) return Answer(LDAP_NO_MEMORY);
    // The extra byte gives even an empty cookie a block of its own. Structure and data are
    // separate blocks, the form that ber_bvfree releases.
    bv->bv_val = static_cast<PCHAR>(std::malloc(decoded->second.size() + 1));
    if (!bv->bv_val) {
      std::free(bv);
      return Answer(LDAP_NO_MEMORY);
    }
    std::memcpy(bv->bv_val, decoded->second.data(), decoded->second.size());
    bv->bv_len = static_cast<ULONG>(decoded->second.size());
    // Written only once nothing can fail any more; on every error the count keeps the caller's
    // value.
    if (TotalCount) *TotalCount = static_cast<ULONG>(decoded->first);
    *Cookie = bv;
    return Answer(LDAP_SUCCESS);
  }
  return Answer(LDAP_CONTROL_NOT_FOUND);
}

// The return value tells whether the parsing worked, and `ReturnCode` how the search ended: a
// search that found no such object still returns LDAP_SUCCESS here.
ULONG ldap_parse_resultW(PLDAP Connection, LDAPMessage* ResultMessage, ULONG* ReturnCode, PWCHAR* MatchedDNs,
                         PWCHAR* ErrorMessage, PWCHAR** Referrals, PLDAPControlW** ServerControls, BOOLEAN Freeit) {
  if (MatchedDNs) *MatchedDNs = nullptr;
  if (ErrorMessage) *ErrorMessage = nullptr;
  if (Referrals) *Referrals = nullptr;
  if (ServerControls) *ServerControls = nullptr;
  // Accepts a result only, not one of its entries. On this path nothing is freed, even with
  // `Freeit` set.
  if (!Connection || !ResultMessage || ResultMessage->head != ResultMessage) return Answer(LDAP_PARAM_ERROR);
  const auto& result = ResultMessage->result;
  if (ReturnCode) *ReturnCode = static_cast<ULONG>(result.code);
  if (MatchedDNs && !result.matched.empty()) *MatchedDNs = WideCopy(result.matched);
  if (ErrorMessage && !result.error.empty()) *ErrorMessage = WideCopy(result.error);
  if (ServerControls && !result.controls.empty()) {
    // The additional zeroed slot ends the list, and it stays terminated when the loop stops early,
    // so ldap_controls_freeW can walk it.
    auto* list = static_cast<PLDAPControlW*>(std::calloc(result.controls.size() + 1, sizeof(PLDAPControlW)));
    if (list) {
      for (std::size_t i = 0; i < result.controls.size(); ++i) {
        const ldap::Control& c = result.controls[i];
        list[i] = NewControl(c.oid, c.value, c.critical);
        if (!list[i]) break;
      }
      *ServerControls = list;
    }
  }
  // Must come last: `result` refers into the message. The texts and controls handed out are copies
  // and survive it.
  if (Freeit) ldap_msgfree(ResultMessage);
  return Answer(LDAP_SUCCESS);
}

// Accepts null and partly built controls, as free ignores null pointers.
ULONG ldap_control_freeW(LDAPControlW* Control) {
  if (Control) {
    std::free(Control->ldctl_oid);
    std::free(Control->ldctl_value.bv_val);
    std::free(Control);
  }
  return Answer(LDAP_SUCCESS);
}

// Relies on the terminating null to find the end, and frees the array along with its controls.
ULONG ldap_controls_freeW(LDAPControlW** Controls) {
  for (LDAPControlW** c = Controls; c && *c; ++c) ldap_control_freeW(*c);
  std::free(Controls);
  return Answer(LDAP_SUCCESS);
}

ULONG ldap_msgfree(LDAPMessage* res) {
  // Only a result frees; its entries go with it.
  if (res && res->head == res) delete res;
  // The last error is left alone, so a caller can free a result and still ask why the search
  // failed.
  return LDAP_SUCCESS;
}

ULONG ldap_count_entries(PLDAP ld, LDAPMessage* res) {
  if (!ld || !res || res->head != res) {
    Answer(LDAP_PARAM_ERROR);
    // -1 marks the error, because 0 is a valid count for a search that found nothing.
    return static_cast<ULONG>(-1);
  }
  return static_cast<ULONG>(res->entries.size());
}

// The entry is borrowed from the result and must not be freed. Null means either no entries or a
// bad argument, and the last error doesn't tell them apart.
PLDAPMessage ldap_first_entry(PLDAP ld, LDAPMessage* res) {
  if (!ld || !res || res->head != res || res->entries.empty()) return nullptr;
  return res->entries.front().get();
}

PLDAPMessage ldap_next_entry(PLDAP ld, LDAPMessage* entry) {
  // An entry's head is another message, so this test turns away a result passed in place of an
  // entry.
  if (!ld || !entry || !entry->head || entry->head == entry) return nullptr;
  std::size_t next = entry->index + 1;
  return next < entry->head->entries.size() ? entry->head->entries[next].get() : nullptr;
}

PWCHAR ldap_get_dnW(PLDAP ld, LDAPMessage* entry) {
  if (!ld || !entry || !entry->head || entry->head == entry) {
    Answer(LDAP_PARAM_ERROR);
    return nullptr;
  }
  // A copy that the caller frees with ldap_memfreeW, unlike the entry itself.
  return WideCopy(entry->head->result.entries[entry->index].dn);
}

// Creates the cursor and lets ldap_next_attributeW return the first name. The cursor is handed out
// even for an entry without attributes, so it needs ber_free even when the name is null.
PWCHAR ldap_first_attributeW(PLDAP ld, LDAPMessage* entry, BerElement** ptr) {
  if (ptr) *ptr = nullptr;
  if (!ld || !entry || !ptr || !entry->head || entry->head == entry) return nullptr;
  *ptr = new BerElement;
  return ldap_next_attributeW(ld, entry, *ptr);
}

PWCHAR ldap_next_attributeW(PLDAP ld, LDAPMessage* entry, BerElement* ptr) {
  if (!ld || !entry || !ptr || !entry->head || entry->head == entry) return nullptr;
  const auto& attributes = entry->head->result.entries[entry->index].attributes;
  if (ptr->next >= attributes.size()) return nullptr;
  // Moves the cursor on with each name. The name is a separate copy, freed with ldap_memfreeW.
  return WideCopy(attributes[ptr->next++].name);
}

PWCHAR* ldap_get_valuesW(PLDAP ld, LDAPMessage* entry, const PWCHAR attr) {
  const ldap::Attribute* a = ld ? FindAttribute(entry, attr) : nullptr;
  // An attribute that is there without values, as in a search for names only, is answered like a
  // missing one.
  if (!a || a->values.empty()) {
    Answer(LDAP_NO_SUCH_ATTRIBUTE);
    return nullptr;
  }
  // One block: the pointer array, then the texts.
  std::vector<std::u16string> wide;
  std::size_t chars = 0;
  for (const auto& v : a->values) {
    wide.push_back(Utf8ToUtf16(v));
    chars += wide.back().size() + 1;
  }
  // With 8-byte pointers, the values "ab" and "c" need 3 pointers, 24 bytes, and 3 + 2 characters,
  // 10 bytes: 34 in one block. The third pointer is the null at the end.
  std::size_t head = (wide.size() + 1) * sizeof(PWCHAR);
  auto* block = static_cast<char*>(std::malloc(head + chars * sizeof(WCHAR)));
  if (!block) return nullptr;
  auto* list = reinterpret_cast<PWCHAR*>(block);
  auto* text = reinterpret_cast<PWCHAR>(block + head);
  for (std::size_t i = 0; i < wide.size(); ++i) {
    list[i] = text;
    std::memcpy(text, wide[i].data(), wide[i].size() * sizeof(WCHAR));
    text[wide[i].size()] = 0;
    text += wide[i].size() + 1;
  }
  list[wide.size()] = nullptr;
  Answer(LDAP_SUCCESS);
  return list;
}

// Like ldap_get_valuesW, but the bytes stay as the server sent them, which binary values need.
berval** ldap_get_values_lenW(PLDAP ExternalHandle, LDAPMessage* Message, const PWCHAR attr) {
  const ldap::Attribute* a = ExternalHandle ? FindAttribute(Message, attr) : nullptr;
  if (!a || a->values.empty()) {
    Answer(LDAP_NO_SUCH_ATTRIBUTE);
    return nullptr;
  }
  std::size_t bytes = 0;
  for (const auto& v : a->values) bytes += v.size() + 1;
  // The order is pointers, structures, then bytes. The bytes come last because they need no
  // alignment, while the structures do.
  std::size_t head = (a->values.size() + 1) * sizeof(berval*);
  std::size_t structs = a->values.size() * sizeof(berval);
  auto* block = static_cast<char*>(std::malloc(head + structs + bytes));
  if (!block) return nullptr;
  auto* list = reinterpret_cast<berval**>(block);
  auto* values = reinterpret_cast<berval*>(block + head);
  char* data = block + head + structs;
  for (std::size_t i = 0; i < a->values.size(); ++i) {
    // The length leaves out the zero added after each value, so a value may hold zeros itself.
    values[i].bv_len = static_cast<ULONG>(a->values[i].size());
    values[i].bv_val = data;
    std::memcpy(data, a->values[i].data(), a->values[i].size());
    data[a->values[i].size()] = 0;
    data += a->values[i].size() + 1;
    list[i] = &values[i];
  }
  list[a->values.size()] = nullptr;
  Answer(LDAP_SUCCESS);
  return list;
}

// Counts up to the null that ldap_get_valuesW puts at the end; a null list counts as 0.
ULONG ldap_count_valuesW(PWCHAR* vals) {
  ULONG n = 0;
  for (PWCHAR* v = vals; v && *v; ++v) ++n;
  return n;
}

ULONG ldap_count_values_len(berval** vals) {
  ULONG n = 0;
  for (berval** v = vals; v && *v; ++v) ++n;
  return n;
}

ULONG ldap_value_freeW(PWCHAR* vals) {
  // One free is enough, since the pointers and texts share a block. Freeing a single text from the
  // list would be an error.
  std::free(vals);
  return LDAP_SUCCESS;
}

ULONG ldap_value_free_len(berval** vals) {
  // Also a single block, so its bervals must not be given to ber_bvfree, which expects structure
  // and data allocated apart.
  std::free(vals);
  return LDAP_SUCCESS;
}

// The counterpart of WideCopy: for names and messages handed out singly.
VOID ldap_memfreeW(PWCHAR Block) { std::free(Block); }

VOID ber_free(BerElement* pBerElement, INT /*fbuf*/) { delete pBerElement; }

// For a cookie from ldap_parse_page_controlW, whose data is freed before the structure that points
// to it.
VOID ber_bvfree(berval* bv) {
  if (!bv) return;
  std::free(bv->bv_val);
  std::free(bv);
}

ULONG LdapGetLastError() { return t_ldapError; }

// Several LDAP codes share one Win32 error, so the way back is not unique. Answer calls this
// function, so it must not call Answer itself.
ULONG LdapMapErrorToWin32(ULONG LdapError) {
  switch (LdapError) {
    case LDAP_SUCCESS: return ERROR_SUCCESS;
    case LDAP_INVALID_CREDENTIALS:
    case LDAP_INAPPROPRIATE_AUTH: return ERROR_LOGON_FAILURE;
    case LDAP_INSUFFICIENT_RIGHTS: return ERROR_ACCESS_DENIED;
    case LDAP_NO_SUCH_OBJECT: return ERROR_FILE_NOT_FOUND;
    case LDAP_TIMEOUT:
    case LDAP_TIMELIMIT_EXCEEDED: return ERROR_TIMEOUT;
    case LDAP_NO_MEMORY: return ERROR_NOT_ENOUGH_MEMORY;
    case LDAP_PARAM_ERROR:
    case LDAP_FILTER_ERROR: return ERROR_INVALID_PARAMETER;
    case LDAP_SERVER_DOWN:
    case LDAP_CONNECT_ERROR:
    case LDAP_UNAVAILABLE: return ERROR_BAD_NETPATH;
    case LDAP_MORE_RESULTS_TO_RETURN:
    case LDAP_SIZELIMIT_EXCEEDED: return ERROR_MORE_DATA;
    case LDAP_NOT_SUPPORTED:
    case LDAP_AUTH_METHOD_NOT_SUPPORTED: return ERROR_NOT_SUPPORTED;
    // Codes without a case of their own, LDAP_LOCAL_ERROR among them, become the general failure.
    default: return ERROR_GEN_FAILURE;
  }
}

// The texts are static: the caller must neither write to them nor pass them to ldap_memfreeW,
// though the return type would allow both. Codes without a text give "Other".
PWCHAR ldap_err2stringW(ULONG err) {
  static const WCHAR success[] = u"Success";
  static const WCHAR down[] = u"Server Down";
  static const WCHAR credentials[] = u"Invalid Credentials";
  static const WCHAR noObject[] = u"No Such Object";
  static const WCHAR filter[] = u"Bad Search Filter";
  static const WCHAR timeout[] = u"Timeout";
  static const WCHAR param[] = u"Bad Parameter to an ldap routine";
  static const WCHAR other[] = u"Other";
  const WCHAR* text = other;
  switch (err) {
    case LDAP_SUCCESS: text = success; break;
    case LDAP_SERVER_DOWN: text = down; break;
    case LDAP_INVALID_CREDENTIALS: text = credentials; break;
    case LDAP_NO_SUCH_OBJECT: text = noObject; break;
    case LDAP_FILTER_ERROR: text = filter; break;
    case LDAP_TIMEOUT: text = timeout; break;
    case LDAP_PARAM_ERROR: text = param; break;
    default: break;
  }
  return const_cast<PWCHAR>(text);
}

// Answers from the profile and probes no network.
BOOL IsNetworkAlive(LPDWORD lpdwFlags) {
  bool alive = ldap::DirectoryProfile::Read().networkAlive;
  if (lpdwFlags) *lpdwFlags = alive ? NETWORK_ALIVE_LAN : 0;
  // Cleared so that a FALSE reads as "no network" and not as a failed call.
  SetLastError(ERROR_SUCCESS);
  return alive ? TRUE : FALSE;
}

// Meant to be called twice: with a null destination it returns the room needed, then with a buffer
// it writes the text and returns LDAP_SUCCESS.
ULONG ldap_escape_filter_elementW(PCHAR pSourceFilterElement, ULONG lSourceLength, PWCHAR pDestFilterElement,
                                  ULONG lDestLength) {
  // A null source with length 0 is allowed and escapes to an empty text.
  if (!pSourceFilterElement && lSourceLength > 0) return Answer(LDAP_PARAM_ERROR);
  // Built from pointer and length, so zero bytes in a binary value are escaped and don't end it.
  std::string source(pSourceFilterElement ? pSourceFilterElement : "", lSourceLength);
  auto escaped = LdapClient::EscapeFilterValue(source);
  if (!escaped) return Answer(LDAP_NO_MEMORY);
  // The escaped text is ASCII: every byte above 0x7F became "\xx".
  ULONG needed = static_cast<ULONG>(escaped->size() + 1);
  // Counted in characters with the terminator: "a*" escapes to four characters, so 5 is returned.
  if (!pDestFilterElement) {
    Answer(LDAP_SUCCESS);
    return needed;
  }
  // A buffer that is too short is refused before anything is written, so no cut-off filter text
  // results.
  if (lDestLength < needed) return Answer(LDAP_PARAM_ERROR);
  for (std::size_t i = 0; i < escaped->size(); ++i) pDestFilterElement[i] = static_cast<unsigned char>((*escaped)[i]);
  pDestFilterElement[escaped->size()] = 0;
  return Answer(LDAP_SUCCESS);
}
