// The libldap side of LdapClient, in libtlmplatform_ldap.so: sessions, simple binds, searches and
// the paged-results control over OpenLDAP's libldap, translated to plain C++ values.
#include "ldap/LdapEntries.h"

#include <lber.h>
#include <ldap.h>

#include <cstring>

namespace tlm::platform::ldap {
namespace {

LDAP* Session(void* p) { return static_cast<LDAP*>(p); }

// Frees a libldap control array on every path.
struct ControlArray {
  LDAPControl** controls = nullptr;
  ~ControlArray() { ldap_controls_free(controls); }
};

struct Message {
  LDAPMessage* message = nullptr;
  ~Message() { ldap_msgfree(message); }
};

std::string BervalText(const struct berval* bv) {
  if (!bv || !bv->bv_val) return {};
  return std::string(bv->bv_val, bv->bv_len);
}

void ReadEntry(LDAP* ld, LDAPMessage* msg, Entry& entry) {
  if (char* dn = ldap_get_dn(ld, msg)) {
    entry.dn = dn;
    ldap_memfree(dn);
  }
  BerElement* ber = nullptr;
  for (char* name = ldap_first_attribute(ld, msg, &ber); name; name = ldap_next_attribute(ld, msg, ber)) {
    Attribute attribute;
    attribute.name = name;
    if (struct berval** values = ldap_get_values_len(ld, msg, name)) {
      for (struct berval** v = values; *v; ++v) attribute.values.push_back(BervalText(*v));
      ldap_value_free_len(values);
    }
    entry.attributes.push_back(std::move(attribute));
    ldap_memfree(name);
  }
  if (ber) ber_free(ber, 0);
}

unsigned long MapCode(int code) { return LdapClient::MapCode(code); }

void SetProtocolVersion(void* session, int version) {
  ldap_set_option(Session(session), LDAP_OPT_PROTOCOL_VERSION, &version);
}

void SetNetworkTimeout(void* session, int seconds) {
  struct timeval tv {};
  tv.tv_sec = seconds > 0 ? seconds : 10;
  ldap_set_option(Session(session), LDAP_OPT_NETWORK_TIMEOUT, &tv);
  ldap_set_option(Session(session), LDAP_OPT_TIMEOUT, &tv);
}

// A new handle keeps none of the library's certificate-authority paths (it shares the library's
// TLS context instead), so a context of its own needs them copied over first.
bool CopyAuthorityPath(LDAP* ld, int option) {
  char* path = nullptr;
  if (ldap_get_option(nullptr, option, &path) != LDAP_OPT_SUCCESS || !path) return true;
  bool copied = ldap_set_option(ld, option, path) == LDAP_OPT_SUCCESS;
  ldap_memfree(path);
  return copied;
}

// Demands a valid certificate for the server's name on this handle, in a TLS context of its own.
bool DemandCertificate(LDAP* ld) {
  int demand = LDAP_OPT_X_TLS_DEMAND;
  int client = 0;
  return CopyAuthorityPath(ld, LDAP_OPT_X_TLS_CACERTFILE) && CopyAuthorityPath(ld, LDAP_OPT_X_TLS_CACERTDIR) &&
         ldap_set_option(ld, LDAP_OPT_X_TLS_REQUIRE_CERT, &demand) == LDAP_OPT_SUCCESS &&
         ldap_set_option(ld, LDAP_OPT_X_TLS_NEWCTX, &client) == LDAP_OPT_SUCCESS;
}

void* Open(const std::string& uri, int networkTimeoutSeconds, unsigned long& code) {
  LDAP* ld = nullptr;
  int rc = ldap_initialize(&ld, uri.c_str());
  if (rc != LDAP_SUCCESS || !ld) {
    code = rc != LDAP_SUCCESS ? MapCode(rc) : 0x59ul;
    return nullptr;
  }
  // Over TLS the server must show a valid certificate for the name it was reached by, whatever
  // LDAPTLS_REQCERT or an ldaprc says; the handle's own TLS context makes the demand take effect.
  if (uri.rfind("ldaps://", 0) == 0 && !DemandCertificate(ld)) {
    ldap_unbind_ext_s(ld, nullptr, nullptr);
    code = MapCode(LDAP_LOCAL_ERROR);
    return nullptr;
  }
  SetProtocolVersion(ld, LDAP_VERSION3);
  SetNetworkTimeout(ld, networkTimeoutSeconds);
  // Referrals are never chased: libldap turns chasing off only for a null value, any pointer
  // turns it on.
  ldap_set_option(ld, LDAP_OPT_REFERRALS, LDAP_OPT_OFF);
  code = 0;
  return ld;
}

void Close(void* session) {
  if (session) ldap_unbind_ext_s(Session(session), nullptr, nullptr);
}

unsigned long Connect(void* session) { return MapCode(ldap_connect(Session(session))); }

unsigned long SimpleBind(void* session, const std::string& dn, const std::string& password) {
  struct berval cred {};
  cred.bv_val = const_cast<char*>(password.c_str());
  cred.bv_len = password.size();
  int rc = ldap_sasl_bind_s(Session(session), dn.empty() ? nullptr : dn.c_str(), LDAP_SASL_SIMPLE, &cred, nullptr,
                            nullptr, nullptr);
  return MapCode(rc);
}

// Sends a search; its message id, or -1 with the code.
int StartSearch(void* session, const SearchRequest& request, unsigned long& code) {
  LDAP* ld = Session(session);
  std::vector<char*> attrs;
  if (request.attributes) {
    for (const auto& a : *request.attributes) attrs.push_back(const_cast<char*>(a.c_str()));
    if (attrs.empty()) attrs.push_back(const_cast<char*>(LDAP_NO_ATTRS));
    attrs.push_back(nullptr);
  }
  std::vector<LDAPControl> controls(request.controls.size());
  std::vector<LDAPControl*> controlPtrs;
  for (std::size_t i = 0; i < request.controls.size(); ++i) {
    controls[i].ldctl_oid = const_cast<char*>(request.controls[i].oid.c_str());
    controls[i].ldctl_value.bv_val = const_cast<char*>(request.controls[i].value.data());
    controls[i].ldctl_value.bv_len = request.controls[i].value.size();
    controls[i].ldctl_iscritical = request.controls[i].critical ? 1 : 0;
    controlPtrs.push_back(&controls[i]);
  }
  controlPtrs.push_back(nullptr);

  struct timeval limit {};
  limit.tv_sec = request.timeLimitSeconds > 0 ? request.timeLimitSeconds : 30;
  int id = -1;
  int rc = ldap_search_ext(ld, request.base.c_str(), request.scope,
                           request.filter.empty() ? "(objectClass=*)" : request.filter.c_str(),
                           request.attributes ? attrs.data() : nullptr, request.attributesOnly ? 1 : 0,
                           controlPtrs.data(), nullptr, &limit, request.sizeLimit, &id);
  code = MapCode(rc);
  return rc == LDAP_SUCCESS ? id : -1;
}

// Takes what arrived of search `id` within `waitMilliseconds` (negative: until it ends) into
// `result`; `done` once its end came, with the result code (also in `result.code`).
unsigned long CollectSearch(void* session, int id, int waitMilliseconds, SearchResult& result, bool& done) {
  LDAP* ld = Session(session);
  done = false;
  struct timeval wait {};
  wait.tv_sec = waitMilliseconds / 1000;
  wait.tv_usec = (waitMilliseconds % 1000) * 1000;
  Message answer;
  int type = ldap_result(ld, id, LDAP_MSG_ALL, waitMilliseconds < 0 ? nullptr : &wait, &answer.message);
  if (type == 0) return MapCode(LDAP_TIMEOUT);  // nothing whole yet: the search goes on
  done = true;
  int rc = LDAP_SUCCESS;
  if (type < 0) ldap_get_option(ld, LDAP_OPT_RESULT_CODE, &rc);
  // A search that timed out or lost its server has no answer at all.
  for (LDAPMessage* m = answer.message ? ldap_first_message(ld, answer.message) : nullptr; m;
       m = ldap_next_message(ld, m)) {
    int kind = ldap_msgtype(m);
    if (kind == LDAP_RES_SEARCH_ENTRY) {
      Entry entry;
      ReadEntry(ld, m, entry);
      result.entries.push_back(std::move(entry));
    } else if (kind == LDAP_RES_SEARCH_RESULT) {
      int code = LDAP_SUCCESS;
      char* matched = nullptr;
      char* error = nullptr;
      ControlArray serverControls;
      if (ldap_parse_result(ld, m, &code, &matched, &error, nullptr, &serverControls.controls, 0) == LDAP_SUCCESS) {
        rc = code;
        if (matched) result.matched = matched;
        if (error) result.error = error;
        for (LDAPControl** c = serverControls.controls; c && *c; ++c)
          result.controls.push_back(Control{(*c)->ldctl_oid ? (*c)->ldctl_oid : "", BervalText(&(*c)->ldctl_value),
                                            (*c)->ldctl_iscritical != 0});
      }
      ldap_memfree(matched);
      ldap_memfree(error);
    }
  }
  result.code = MapCode(rc);
  return result.code;
}

// Tells the server to drop search `id` and drops what came of it.
void AbandonSearch(void* session, int id) { ldap_abandon_ext(Session(session), id, nullptr, nullptr); }

unsigned long Search(void* session, const SearchRequest& request, SearchResult& result) {
  result = SearchResult{};
  unsigned long code = 0;
  int id = StartSearch(session, request, code);
  if (id < 0) {
    result.code = code;
    return code;
  }
  // The request's time limit bounds the wait, as the synchronous call's own timeout did.
  int const seconds = request.timeLimitSeconds > 0 ? request.timeLimitSeconds : 30;
  bool done = false;
  code = CollectSearch(session, id, seconds * 1000, result, done);
  if (!done) {
    AbandonSearch(session, id);
    result.code = code;
  }
  return code;
}

std::optional<std::string> EncodePageRequest(unsigned long pageSize, const std::string& cookie) {
  BerElement* ber = ber_alloc_t(LBER_USE_DER);
  if (!ber) return std::nullopt;
  struct berval c {};
  c.bv_val = const_cast<char*>(cookie.data());
  c.bv_len = cookie.size();
  std::optional<std::string> out;
  struct berval* encoded = nullptr;
  if (ber_printf(ber, "{iO}", static_cast<ber_int_t>(pageSize), &c) != -1 && ber_flatten(ber, &encoded) == 0 &&
      encoded) {
    out = BervalText(encoded);
    ber_bvfree(encoded);
  }
  ber_free(ber, 1);
  return out;
}

std::optional<std::pair<unsigned long, std::string>> DecodePageResponse(const std::string& value) {
  struct berval in {};
  in.bv_val = const_cast<char*>(value.data());
  in.bv_len = value.size();
  BerElement* ber = ber_init(&in);
  if (!ber) return std::nullopt;
  ber_int_t total = 0;
  struct berval cookie {};
  std::optional<std::pair<unsigned long, std::string>> out;
  if (ber_scanf(ber, "{im}", &total, &cookie) != LBER_ERROR)
    out = std::make_pair(static_cast<unsigned long>(total < 0 ? 0 : total), BervalText(&cookie));
  ber_free(ber, 1);
  return out;
}

std::optional<std::string> EscapeFilterValue(const std::string& value) {
  struct berval in {};
  in.bv_val = const_cast<char*>(value.data());
  in.bv_len = value.size();
  struct berval out {};
  if (ldap_bv2escaped_filter_value(&in, &out) != 0) return std::nullopt;
  std::string escaped = BervalText(&out);
  ber_memfree(out.bv_val);
  return escaped;
}

constexpr LdapEntries kEntries{&Open,          &Close,         &SetProtocolVersion, &SetNetworkTimeout,
                               &Connect,       &SimpleBind,    &Search,             &EncodePageRequest,
                               &DecodePageResponse, &EscapeFilterValue, &StartSearch, &CollectSearch,
                               &AbandonSearch};

}  // namespace
}  // namespace tlm::platform::ldap

TLM_AREA_ENTRY const void* TlmPlatformLdapEntries() { return &tlm::platform::ldap::kEntries; }
