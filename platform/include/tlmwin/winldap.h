// The directory client of the Win32 interface (wldap32): sessions, binds, searches with paged
// results, entries, attributes and values, and the network-awareness query of the host.
#pragma once

#include "tlmwin/types.h"

// libldap exports several of the same names (ldap_msgfree, ber_free ...); the layer's calls carry
// their own symbol names so that neither library ever binds the other's.
#define TLM_WLDAP32(name) __asm__("tlm_wldap32_" #name)

/// A session with a directory server; opaque, made by ldap_initW and ended by ldap_unbind.
struct tlm_ldap_session;
using LDAP = tlm_ldap_session;
using PLDAP = LDAP*;

/// A search result or one entry of it; the result owns its entries and is freed by ldap_msgfree.
struct tlm_ldap_message;
using LDAPMessage = tlm_ldap_message;
using PLDAPMessage = LDAPMessage*;

/// The walk over an entry's attribute names; freed by ber_free.
struct tlm_ber_element;
using BerElement = tlm_ber_element;

/// A counted run of bytes (octet-string values, control values, paging cookies).
struct berval {
  ULONG bv_len;
  PCHAR bv_val;
};
using BERVAL = berval;
using PBERVAL = berval*;
using LDAP_BERVAL = berval;

/// A request or response control.
struct LDAPControlW {
  PWCHAR ldctl_oid;
  berval ldctl_value;
  BOOLEAN ldctl_iscritical;
};
using PLDAPControlW = LDAPControlW*;

struct l_timeval {
  LONG tv_sec;
  LONG tv_usec;
};
using LDAP_TIMEVAL = l_timeval;
using PLDAP_TIMEVAL = l_timeval*;

#define LDAP_PORT 389
#define LDAP_SSL_PORT 636
#define LDAP_VERSION2 2
#define LDAP_VERSION3 3

#define LDAP_SCOPE_BASE 0x00
#define LDAP_SCOPE_ONELEVEL 0x01
#define LDAP_SCOPE_SUBTREE 0x02

#define LDAP_AUTH_SIMPLE 0x80L
#define LDAP_AUTH_NEGOTIATE 0x0486L
#define LDAP_AUTH_DIGEST 0x4086L

#define LDAP_OPT_SIZELIMIT 0x03
#define LDAP_OPT_TIMELIMIT 0x04
#define LDAP_OPT_REFERRALS 0x08
#define LDAP_OPT_PROTOCOL_VERSION 0x11
#define LDAP_OPT_VERSION LDAP_OPT_PROTOCOL_VERSION
#define LDAP_OPT_TIMEOUT 0x5005
// This platform's own: LDAP_OPT_ON when the caller has checked the session's server against
// settings of its own (a server only an outside party named is never vouched for). The logged-on
// user's bind sends the profile's password over TLS only to such a server or the profile's own.
#define LDAP_OPT_TLM_VOUCHED_SERVER 0x7E01
#define LDAP_OPT_ON (reinterpret_cast<void*>(1))
#define LDAP_OPT_OFF (reinterpret_cast<void*>(0))

#define LDAP_PAGED_RESULT_OID_STRING_W u"1.2.840.113556.1.4.319"
#define LDAP_CONTROL_PAGEDRESULTS_W LDAP_PAGED_RESULT_OID_STRING_W

// Result codes, Windows numbering (the server's codes and the client's 0x51 to 0x61).
#define LDAP_SUCCESS 0x00
#define LDAP_OPERATIONS_ERROR 0x01
#define LDAP_PROTOCOL_ERROR 0x02
#define LDAP_TIMELIMIT_EXCEEDED 0x03
#define LDAP_SIZELIMIT_EXCEEDED 0x04
#define LDAP_AUTH_METHOD_NOT_SUPPORTED 0x07
#define LDAP_STRONG_AUTH_REQUIRED 0x08
#define LDAP_ADMIN_LIMIT_EXCEEDED 0x0b
#define LDAP_UNAVAILABLE_CRIT_EXTENSION 0x0c
#define LDAP_NO_SUCH_ATTRIBUTE 0x10
#define LDAP_UNDEFINED_TYPE 0x11
#define LDAP_INAPPROPRIATE_MATCHING 0x12
#define LDAP_NO_SUCH_OBJECT 0x20
#define LDAP_INVALID_DN_SYNTAX 0x22
#define LDAP_INAPPROPRIATE_AUTH 0x30
#define LDAP_INVALID_CREDENTIALS 0x31
#define LDAP_INSUFFICIENT_RIGHTS 0x32
#define LDAP_BUSY 0x33
#define LDAP_UNAVAILABLE 0x34
#define LDAP_UNWILLING_TO_PERFORM 0x35
#define LDAP_OTHER 0x50
#define LDAP_SERVER_DOWN 0x51
#define LDAP_LOCAL_ERROR 0x52
#define LDAP_ENCODING_ERROR 0x53
#define LDAP_DECODING_ERROR 0x54
#define LDAP_TIMEOUT 0x55
#define LDAP_AUTH_UNKNOWN 0x56
#define LDAP_FILTER_ERROR 0x57
#define LDAP_USER_CANCELLED 0x58
#define LDAP_PARAM_ERROR 0x59
#define LDAP_NO_MEMORY 0x5a
#define LDAP_CONNECT_ERROR 0x5b
#define LDAP_NOT_SUPPORTED 0x5c
#define LDAP_CONTROL_NOT_FOUND 0x5d
#define LDAP_NO_RESULTS_RETURNED 0x5e
#define LDAP_MORE_RESULTS_TO_RETURN 0x5f

// The kind of a whole search result (ldap_result).
#define LDAP_RES_SEARCH_RESULT 0x65
#define LDAP_MSG_ALL 1

// Sessions.
/// A session object for a server; nothing is sent until the first bind or search. A null host
/// means the machine's domain controller from the host profile; port 0 means its port.
TLM_API PLDAP ldap_initW(const PWCHAR HostName, ULONG PortNumber) TLM_WLDAP32(ldap_initW);
/// As ldap_initW; with `secure` the session speaks LDAP over TLS (ldaps).
TLM_API PLDAP ldap_sslinitW(PWCHAR HostName, ULONG PortNumber, int secure) TLM_WLDAP32(ldap_sslinitW);
/// Connects now (timeout null: the profile's connect timeout).
TLM_API ULONG ldap_connect(PLDAP ld, l_timeval* timeout) TLM_WLDAP32(ldap_connect);
/// Sets a session option (protocol version, size and time limits, referrals, timeout).
TLM_API ULONG ldap_set_optionW(PLDAP ld, int option, const void* invalue) TLM_WLDAP32(ldap_set_optionW);
/// Reads a session option.
TLM_API ULONG ldap_get_optionW(PLDAP ld, int option, void* outvalue) TLM_WLDAP32(ldap_get_optionW);
/// Binds; LDAP_AUTH_NEGOTIATE (the logged-on user) becomes the host profile's bind (see README).
TLM_API ULONG ldap_bind_sW(PLDAP ld, PWCHAR dn, PWCHAR cred, ULONG method) TLM_WLDAP32(ldap_bind_sW);
/// A simple bind with a name and password (both null: anonymous).
TLM_API ULONG ldap_simple_bind_sW(PLDAP ld, PWCHAR dn, PWCHAR passwd) TLM_WLDAP32(ldap_simple_bind_sW);
/// Ends the session and frees it.
TLM_API ULONG ldap_unbind(PLDAP ld) TLM_WLDAP32(ldap_unbind);
TLM_API ULONG ldap_unbind_s(PLDAP ld) TLM_WLDAP32(ldap_unbind_s);

// Searches.
/// A synchronous search with controls, a time limit (null: the session's) and a size limit
/// (0: the session's). The result is stored in *res even when the search fails part-way.
TLM_API ULONG ldap_search_ext_sW(PLDAP ld, PWCHAR base, ULONG scope, PWCHAR filter, PWCHAR attrs[], ULONG attrsonly,
                                 PLDAPControlW* ServerControls, PLDAPControlW* ClientControls, l_timeval* timeout,
                                 ULONG SizeLimit, PLDAPMessage* res) TLM_WLDAP32(ldap_search_ext_sW);
/// Sends a search without waiting for it (time limit 0: the session's); *MessageNumber is the
/// id that ldap_result and ldap_abandon take.
TLM_API ULONG ldap_search_extW(PLDAP ld, PWCHAR base, ULONG scope, PWCHAR filter, PWCHAR attrs[], ULONG attrsonly,
                               PLDAPControlW* ServerControls, PLDAPControlW* ClientControls, ULONG TimeLimit,
                               ULONG SizeLimit, ULONG* MessageNumber) TLM_WLDAP32(ldap_search_extW);
/// Waits up to `Timeout` (null: until the search's time limit) for search `MessageNumber` to end:
/// LDAP_RES_SEARCH_RESULT with the whole result in *Res (its code read with ldap_parse_resultW),
/// 0 while it goes on, (ULONG)-1 for an unknown id. The whole result comes at once, whatever
/// AllOfMessage says.
TLM_API ULONG ldap_result(PLDAP ld, ULONG MessageNumber, ULONG AllOfMessage, l_timeval* Timeout, PLDAPMessage* Res)
    TLM_WLDAP32(ldap_result);
/// Drops a search sent with ldap_search_extW: the server is told to stop; 0, or (ULONG)-1.
TLM_API ULONG ldap_abandon(PLDAP ld, ULONG msgid) TLM_WLDAP32(ldap_abandon);
/// A synchronous search without controls.
TLM_API ULONG ldap_search_sW(PLDAP ld, PWCHAR base, ULONG scope, PWCHAR filter, PWCHAR attrs[], ULONG attrsonly,
                             PLDAPMessage* res) TLM_WLDAP32(ldap_search_sW);
/// The paged-results request control for a page size and the cookie of the previous page (null
/// or empty: the first page); freed with ldap_control_freeW.
TLM_API ULONG ldap_create_page_controlW(PLDAP ExternalHandle, ULONG PageSize, berval* Cookie, UCHAR IsCritical,
                                        PLDAPControlW* Control) TLM_WLDAP32(ldap_create_page_controlW);
/// Finds the paged-results response among the server's controls: the estimated total and the
/// cookie of the next page (empty at the end), freed with ber_bvfree.
TLM_API ULONG ldap_parse_page_controlW(PLDAP ExternalHandle, PLDAPControlW* ServerControls, ULONG* TotalCount,
                                       berval** Cookie) TLM_WLDAP32(ldap_parse_page_controlW);
/// The result code, matched name, error text, referrals and response controls of a result.
TLM_API ULONG ldap_parse_resultW(PLDAP Connection, LDAPMessage* ResultMessage, ULONG* ReturnCode, PWCHAR* MatchedDNs,
                                 PWCHAR* ErrorMessage, PWCHAR** Referrals, PLDAPControlW** ServerControls,
                                 BOOLEAN Freeit) TLM_WLDAP32(ldap_parse_resultW);
TLM_API ULONG ldap_control_freeW(LDAPControlW* Control) TLM_WLDAP32(ldap_control_freeW);
TLM_API ULONG ldap_controls_freeW(LDAPControlW** Controls) TLM_WLDAP32(ldap_controls_freeW);
TLM_API ULONG ldap_msgfree(LDAPMessage* res) TLM_WLDAP32(ldap_msgfree);

/// Escapes a value for a search filter as RFC 4515 says ("*", "(", ")", "\\", NUL and every
/// byte above 0x7F as "\\xx"). The source is lSourceLength bytes of text (UTF-8). With a null
/// destination answers the characters the result needs (terminator included); else writes it
/// and answers LDAP_SUCCESS, or LDAP_PARAM_ERROR when lDestLength is too small.
TLM_API ULONG ldap_escape_filter_elementW(PCHAR pSourceFilterElement, ULONG lSourceLength, PWCHAR pDestFilterElement,
                                          ULONG lDestLength) TLM_WLDAP32(ldap_escape_filter_elementW);

// Entries, attributes and values.
TLM_API ULONG ldap_count_entries(PLDAP ld, LDAPMessage* res) TLM_WLDAP32(ldap_count_entries);
TLM_API PLDAPMessage ldap_first_entry(PLDAP ld, LDAPMessage* res) TLM_WLDAP32(ldap_first_entry);
TLM_API PLDAPMessage ldap_next_entry(PLDAP ld, LDAPMessage* entry) TLM_WLDAP32(ldap_next_entry);
/// The entry's distinguished name, freed with ldap_memfreeW.
TLM_API PWCHAR ldap_get_dnW(PLDAP ld, LDAPMessage* entry) TLM_WLDAP32(ldap_get_dnW);
/// The entry's first attribute name (freed with ldap_memfreeW) and the walk for the next ones.
TLM_API PWCHAR ldap_first_attributeW(PLDAP ld, LDAPMessage* entry, BerElement** ptr) TLM_WLDAP32(ldap_first_attributeW);
TLM_API PWCHAR ldap_next_attributeW(PLDAP ld, LDAPMessage* entry, BerElement* ptr) TLM_WLDAP32(ldap_next_attributeW);
/// The text values of an attribute (name without case), null-terminated; null when it has none.
TLM_API PWCHAR* ldap_get_valuesW(PLDAP ld, LDAPMessage* entry, const PWCHAR attr) TLM_WLDAP32(ldap_get_valuesW);
/// The byte values of an attribute, null-terminated; null when it has none.
TLM_API berval** ldap_get_values_lenW(PLDAP ExternalHandle, LDAPMessage* Message, const PWCHAR attr) TLM_WLDAP32(ldap_get_values_lenW);
TLM_API ULONG ldap_count_valuesW(PWCHAR* vals) TLM_WLDAP32(ldap_count_valuesW);
TLM_API ULONG ldap_count_values_len(berval** vals) TLM_WLDAP32(ldap_count_values_len);
TLM_API ULONG ldap_value_freeW(PWCHAR* vals) TLM_WLDAP32(ldap_value_freeW);
TLM_API ULONG ldap_value_free_len(berval** vals) TLM_WLDAP32(ldap_value_free_len);
TLM_API VOID ldap_memfreeW(PWCHAR Block) TLM_WLDAP32(ldap_memfreeW);
TLM_API VOID ber_free(BerElement* pBerElement, INT fbuf) TLM_WLDAP32(ber_free);
TLM_API VOID ber_bvfree(berval* bv) TLM_WLDAP32(ber_bvfree);

// Errors.
/// The result code of the calling thread's last directory call.
TLM_API ULONG LdapGetLastError() TLM_WLDAP32(LdapGetLastError);
/// The Win32 error that a result code stands for.
TLM_API ULONG LdapMapErrorToWin32(ULONG LdapError) TLM_WLDAP32(LdapMapErrorToWin32);
/// A constant text for a result code.
TLM_API PWCHAR ldap_err2stringW(ULONG err) TLM_WLDAP32(ldap_err2stringW);

// Network awareness (sensapi).
#define NETWORK_ALIVE_LAN 0x00000001u
#define NETWORK_ALIVE_WAN 0x00000002u
/// Whether the machine is on its network (the host profile's [directory] network_alive).
TLM_API BOOL IsNetworkAlive(LPDWORD lpdwFlags) TLM_WLDAP32(IsNetworkAlive);
