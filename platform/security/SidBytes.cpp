// SIDs as byte strings in the Windows layout: building, checking, and their "S-1-..." text form.
#include "security/SidBytes.h"

#include <cstdio>
#include <cstring>

#include "tlmwin/security.h"
#include "tlmwin/unicode.h"

namespace tlm::platform {
namespace {

constexpr std::size_t kHeader = 8;  // revision, count, six bytes of authority

struct Abbreviation {
  char16_t text[3];
  std::uint64_t authority;
  std::vector<DWORD> subs;
};

const std::vector<Abbreviation>& Abbreviations() {
  static const auto* table = new std::vector<Abbreviation>{
      {u"WD", 1, {0}},        {u"BA", 5, {32, 544}}, {u"BU", 5, {32, 545}}, {u"SY", 5, {18}},
      {u"LS", 5, {19}},       {u"NS", 5, {20}},      {u"AU", 5, {11}},      {u"IU", 5, {4}},
  };
  return *table;
}

// A decimal or 0x-hex number of at most `max`, covering the whole text.
std::optional<std::uint64_t> ParseNumber(std::u16string_view text, std::uint64_t max) {
  int base = 10;
  if (text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty() || text.size() > 20) return std::nullopt;
  std::uint64_t value = 0;
  for (char16_t c : text) {
    int digit = c >= u'0' && c <= u'9'   ? c - u'0'
                : base == 16 && c >= u'a' && c <= u'f' ? c - u'a' + 10
                : base == 16 && c >= u'A' && c <= u'F' ? c - u'A' + 10
                                                       : -1;
    if (digit < 0) return std::nullopt;
    if (value > (max - static_cast<std::uint64_t>(digit)) / static_cast<std::uint64_t>(base)) return std::nullopt;
    value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
  }
  return value;
}

std::optional<std::uint32_t> UnixIdOf(const SidBytes& sid, DWORD kind) {
  if (Authority(sid) != 22) return std::nullopt;
  std::vector<DWORD> subs = SubAuthorities(sid);
  if (subs.size() != 2 || subs[0] != kind) return std::nullopt;
  return subs[1];
}

}  // namespace

SidBytes MakeSid(std::uint64_t authority, const std::vector<DWORD>& subAuthorities) {
  SidBytes sid(kHeader + 4 * subAuthorities.size());
  sid[0] = SID_REVISION;
  sid[1] = static_cast<BYTE>(subAuthorities.size());
  for (int i = 0; i < 6; ++i) sid[2 + i] = static_cast<BYTE>(authority >> (8 * (5 - i)));
  for (std::size_t i = 0; i < subAuthorities.size(); ++i)
    std::memcpy(sid.data() + kHeader + 4 * i, &subAuthorities[i], 4);
  return sid;
}

DWORD ValidSidLength(const void* sid) {
  if (!sid) return 0;
  const auto* bytes = static_cast<const BYTE*>(sid);
  if (bytes[0] != SID_REVISION || bytes[1] > SID_MAX_SUB_AUTHORITIES) return 0;
  return static_cast<DWORD>(kHeader + 4u * bytes[1]);
}

SidBytes CopySidBytes(const void* sid) {
  DWORD length = ValidSidLength(sid);
  const auto* bytes = static_cast<const BYTE*>(sid);
  return length ? SidBytes(bytes, bytes + length) : SidBytes();
}

std::optional<SidBytes> ParseSidText(std::u16string_view text) {
  for (const auto& a : Abbreviations())
    if (text == a.text) return MakeSid(a.authority, a.subs);
  if (text.size() < 4 || (text[0] != u'S' && text[0] != u's') || text.substr(1, 3) != u"-1-") return std::nullopt;
  text.remove_prefix(4);
  std::vector<std::u16string_view> parts;
  for (std::size_t dash; (dash = text.find(u'-')) != std::u16string_view::npos; text.remove_prefix(dash + 1))
    parts.push_back(text.substr(0, dash));
  parts.push_back(text);
  if (parts.size() > 1 + SID_MAX_SUB_AUTHORITIES) return std::nullopt;
  auto authority = ParseNumber(parts[0], 0xFFFFFFFFFFFFull);
  if (!authority) return std::nullopt;
  std::vector<DWORD> subs;
  for (std::size_t i = 1; i < parts.size(); ++i) {
    auto sub = ParseNumber(parts[i], 0xFFFFFFFFull);
    if (!sub) return std::nullopt;
    subs.push_back(static_cast<DWORD>(*sub));
  }
  return MakeSid(*authority, subs);
}

std::u16string SidText(const SidBytes& sid) {
  std::uint64_t authority = Authority(sid);
  std::string text = "S-1-";
  if (authority >> 32) {
    char hex[24];
    std::snprintf(hex, sizeof hex, "0x%012llX", static_cast<unsigned long long>(authority));
    text += hex;
  } else {
    text += std::to_string(authority);
  }
  for (DWORD sub : SubAuthorities(sid)) text += "-" + std::to_string(sub);
  return Utf8ToUtf16(text);
}

std::vector<DWORD> SubAuthorities(const SidBytes& sid) {
  std::vector<DWORD> subs(sid.size() > kHeader ? (sid.size() - kHeader) / 4 : 0);
  for (std::size_t i = 0; i < subs.size(); ++i) std::memcpy(&subs[i], sid.data() + kHeader + 4 * i, 4);
  return subs;
}

std::uint64_t Authority(const SidBytes& sid) {
  std::uint64_t value = 0;
  for (std::size_t i = 2; i < kHeader && i < sid.size(); ++i) value = (value << 8) | sid[i];
  return value;
}

SidBytes EveryoneSid() { return MakeSid(1, {SECURITY_WORLD_RID}); }
SidBytes AdministratorsSid() { return MakeSid(5, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS}); }
SidBytes UsersSid() { return MakeSid(5, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_USERS}); }
SidBytes SystemSid() { return MakeSid(5, {SECURITY_LOCAL_SYSTEM_RID}); }
SidBytes AuthenticatedUsersSid() { return MakeSid(5, {SECURITY_AUTHENTICATED_USER_RID}); }
SidBytes InteractiveSid() { return MakeSid(5, {SECURITY_INTERACTIVE_RID}); }
SidBytes UnixUserSid(std::uint32_t uid) { return MakeSid(22, {1, uid}); }
SidBytes UnixGroupSid(std::uint32_t gid) { return MakeSid(22, {2, gid}); }
std::optional<std::uint32_t> UnixUserOf(const SidBytes& sid) { return UnixIdOf(sid, 1); }
std::optional<std::uint32_t> UnixGroupOf(const SidBytes& sid) { return UnixIdOf(sid, 2); }
SidBytes IntegritySid(DWORD level) { return MakeSid(16, {level}); }

}  // namespace tlm::platform
