// The directory settings of the host profile: the machine's domain controller, how a bind as the
// logged-on user is made here, and whether the machine is on its domain network.
#pragma once

#include <optional>
#include <string>

namespace tlm::platform::ldap {

/// How a Windows-integrated bind (the logged-on user's credentials) is made on this host.
enum class IntegratedBind { Anonymous, Simple };

/// The [directory] section of the host profile.
struct DirectoryProfile {
  std::string server;          // URI of the domain controller ("ldap://host:port"); empty: none
  IntegratedBind bind = IntegratedBind::Anonymous;
  std::string bindDn;          // name of the simple bind
  std::string namingContext;   // overrides the rootDSE's default naming context when set
  int timeoutSeconds = 10;     // connect and search bound
  bool networkAlive = false;   // the network-awareness answer

  /// Reads the section of the current system root.
  static DirectoryProfile Read();
  /// The password of the simple bind, unsealed from the profile's data-protected value; none
  /// when it is not set or cannot be opened.
  static std::optional<std::string> BindPassword();
};

/// An LDAP URI for a host name and port as wldap32 callers give them (null host: the profile's
/// server); empty when there is no server.
std::string ServerUri(const std::u16string* host, unsigned long port, bool secure);

}  // namespace tlm::platform::ldap
