// The user a thread acts for, and the SID of the process's own user.
#include "tlmwin/identity.h"

#include <unistd.h>

#include <optional>

#include "tlmwin/unicode.h"

namespace tlm::platform {
namespace {

thread_local std::optional<std::u16string> t_actingSid;

// "S-1-" then numbers separated by single dashes, at most as long as a key name.
bool IsSidText(std::u16string_view sid) {
  if (sid.size() > 255 || sid.substr(0, 4) != u"S-1-" || sid.size() == 4) return false;
  bool lastWasDash = true;
  for (char16_t c : sid.substr(4)) {
    if (c == u'-') {
      if (lastWasDash) return false;
      lastWasDash = true;
    } else if (c >= u'0' && c <= u'9') {
      lastWasDash = false;
    } else {
      return false;
    }
  }
  return !lastWasDash;
}

}  // namespace

bool SetThreadActingUserSid(std::u16string sid) {
  if (!IsSidText(sid)) return false;
  t_actingSid = std::move(sid);
  return true;
}

void ClearThreadActingUser() { t_actingSid.reset(); }

std::u16string CurrentUserSid() {
  if (t_actingSid) return *t_actingSid;
  return Utf8ToUtf16("S-1-22-1-" + std::to_string(geteuid()));
}

}  // namespace tlm::platform
