// The user a thread acts for, and the SID and login name of the user it acts as.
#include "tlmwin/identity.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <vector>

#include "registry/HiveFiles.h"
#include "tlmwin/unicode.h"

namespace tlm::platform {
namespace {

thread_local std::optional<std::u16string> t_actingSid;

// The login name of a uid, "uid<n>" when the user database has none.
std::u16string NameOfUid(uid_t uid) {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  while (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == ERANGE && buffer.size() < (1u << 24))
    buffer.resize(buffer.size() * 2);
  if (found && found->pw_name && *found->pw_name) return Utf8ToUtf16(found->pw_name);
  return Utf8ToUtf16("uid" + std::to_string(uid));
}

}  // namespace

bool SetThreadActingUserSid(std::u16string sid) {
  if (!registry::IsHiveFileName(sid)) return false;
  t_actingSid = std::move(sid);
  return true;
}

void ClearThreadActingUser() { t_actingSid.reset(); }

std::u16string CurrentUserSid() {
  if (t_actingSid) return *t_actingSid;
  return Utf8ToUtf16("S-1-22-1-" + std::to_string(geteuid()));
}

std::optional<std::u16string> ThreadActingUserSid() { return t_actingSid; }

std::u16string CurrentUserName() {
  if (!t_actingSid) return NameOfUid(geteuid());
  const std::u16string& sid = *t_actingSid;
  if (sid == u"S-1-5-18") return u"SYSTEM";
  constexpr std::u16string_view kUser = u"S-1-22-1-";
  if (sid.compare(0, kUser.size(), kUser) == 0 && sid.size() > kUser.size() && sid.size() <= kUser.size() + 10) {
    std::uint64_t uid = 0;
    for (char16_t c : std::u16string_view(sid).substr(kUser.size())) {
      if (c == u'-') return sid;
      uid = uid * 10 + static_cast<std::uint64_t>(c - u'0');
    }
    if (uid <= 0xFFFFFFFFu) return NameOfUid(static_cast<uid_t>(uid));
  }
  return sid;
}

}  // namespace tlm::platform
