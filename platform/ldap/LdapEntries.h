// The entry table of libtlmplatform_ldap.so: one libldap session behind an opaque pointer, reached
// through LdapClient.
#pragma once

#include "kernel/AreaModule.h"
#include "ldap/LdapClient.h"

namespace tlm::platform::ldap {

struct LdapEntries {
  /// A new session for the URI (protocol version 3, the timeouts set); null with the code.
  void* (*open)(const std::string& uri, int networkTimeoutSeconds, unsigned long& code);
  void (*close)(void* session);
  void (*setProtocolVersion)(void* session, int version);
  void (*setNetworkTimeout)(void* session, int seconds);
  unsigned long (*connect)(void* session);
  unsigned long (*simpleBind)(void* session, const std::string& dn, const std::string& password);
  unsigned long (*search)(void* session, const SearchRequest& request, SearchResult& result);
  decltype(&LdapClient::EncodePageRequest) encodePageRequest;
  decltype(&LdapClient::DecodePageResponse) decodePageResponse;
  decltype(&LdapClient::EscapeFilterValue) escapeFilterValue;
  /// A search sent without waiting: its message id, or -1 with the code.
  int (*startSearch)(void* session, const SearchRequest& request, unsigned long& code);
  /// What arrived of search `id` within the wait (negative: until its end); `done` at its end.
  unsigned long (*collectSearch)(void* session, int id, int waitMilliseconds, SearchResult& result, bool& done);
  void (*abandonSearch)(void* session, int id);
};

}  // namespace tlm::platform::ldap
