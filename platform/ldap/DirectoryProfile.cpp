// The directory settings of the host profile, with the bind password kept sealed by data protection.
#include "ldap/DirectoryProfile.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "system/Profile.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/crypt.h"
#include "tlmwin/memory.h"
#include "tlmwin/unicode.h"

namespace tlm::platform::ldap {
namespace {

// Two characters make one byte, so "4a" gives 0x4A; an odd length fails the whole text. Empty text
// gives an empty vector, not nullopt, and BindPassword tests for both.
std::optional<std::vector<BYTE>> FromHex(const std::string& text) {
  if (text.size() % 2 != 0) return std::nullopt;
  std::vector<BYTE> out;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    char pair[3] = {text[i], text[i + 1], 0};
    char* end = nullptr;
    long v = std::strtol(pair, &end, 16);
    // strtol has to consume both characters: "4g" stops after the first, and one such pair
    // discards all bytes gathered so far.
    if (end != pair + 2) return std::nullopt;
    out.push_back(static_cast<BYTE>(v));
  }
  return out;
}

}  // namespace

DirectoryProfile DirectoryProfile::Read() {
  DirectoryProfile p;
  p.server = HostProfile::Get("directory", "server");
  // Any word other than "simple", a misspelt one included, means the anonymous bind.
  p.bind = ProfileWord("directory", "integrated_bind", "anonymous") == "simple" ? IntegratedBind::Simple
                                                                                : IntegratedBind::Anonymous;
  p.bindDn = HostProfile::Get("directory", "bind_dn");
  p.namingContext = HostProfile::Get("directory", "naming_context");
  DWORD timeout = ProfileNumber("directory", "timeout", 10);
  // Zero and values above 120 fall back to 10 and are not clamped: 120 stays 120, 121 becomes 10.
  p.timeoutSeconds = timeout == 0 || timeout > 120 ? 10 : static_cast<int>(timeout);
  // Without a setting, a configured server counts as a live network, so `server` must be read
  // first.
  p.networkAlive = ProfileSwitch("directory", "network_alive", !p.server.empty());
  return p;
}

std::optional<std::string> DirectoryProfile::BindPassword() {
  // The profile holds only the data-protected form (hex); the plain password lives in memory.
  auto sealed = FromHex(HostProfile::Get("directory", "bind_password_protected"));
  if (!sealed || sealed->empty()) return std::nullopt;
  // The blob only points into `sealed`, which must live until the call returns.
  DATA_BLOB in{static_cast<DWORD>(sealed->size()), sealed->data()};
  DATA_BLOB out{};
  if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) return std::nullopt;
  // The length comes from cbData, so zero bytes inside the password survive.
  std::string password(reinterpret_cast<const char*>(out.pbData), out.cbData);
  // The fill must precede LocalFree, after which the block may no longer be touched. The returned
  // copy is the caller's to clear.
  std::fill(out.pbData, out.pbData + out.cbData, BYTE{0});
  LocalFree(out.pbData);
  return password;
}

std::string ServerUri(const std::u16string* host, unsigned long port, bool secure) {
  if (!host || host->empty()) {
    std::string server = DirectoryProfile::Read().server;
    if (server.empty() || server.find("://") != std::string::npos) return server;
    return (secure ? "ldaps://" : "ldap://") + server;
  }
  std::string name = Utf16ToUtf8(*host);
  // Characters that could change the URI's meaning are not part of a host name.
  for (char c : name)
    if (c == '/' || c == '?' || c == '#' || c == '@' || c == ' ' || static_cast<unsigned char>(c) < 0x20) return {};
  std::string scheme = secure ? "ldaps://" : "ldap://";
  std::size_t colons = std::count(name.begin(), name.end(), ':');
  if (colons == 1 || (name.front() == '[' && name.find("]:") != std::string::npos)) return scheme + name;  // has a port
  if (colons > 1 && name.front() != '[') name = "[" + name + "]";
  if (port == 0) port = secure ? 636 : 389;
  return scheme + name + ":" + std::to_string(port);
}

}  // namespace tlm::platform::ldap
