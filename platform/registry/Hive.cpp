// Hives and the default rights on them, checked against the calling thread's acting identity.
#include "registry/Hive.h"

#include "registry/RegistryError.h"
#include "security/ActingIdentity.h"
#include "tlmwin/registry.h"
#include "tlmwin/unicode.h"

namespace tlm::platform::registry {

Hive Hive::UserHive(std::u16string_view name) {
  if (EqualsNoCase(name, u".DEFAULT")) return {Kind::DefaultUser, {}};
  return {Kind::User, Upcase(name)};
}

Hive Hive::Below(std::span<const std::u16string_view> names) const {
  if (kind != Kind::Users || names.empty()) return *this;
  return UserHive(names.front());
}

REGSAM AllowedRights(const Hive& hive) {
  switch (hive.kind) {
    case Hive::Kind::Users:
      return KEY_READ;
    case Hive::Kind::Machine:
    case Hive::Kind::DefaultUser:
      return CurrentActingIdentity().administrator ? KEY_ALL_ACCESS : KEY_READ;
    case Hive::Kind::User:
      // The hive's own user is answered without asking whether it is also an administrator.
      if (EqualsNoCase(CurrentActingUserSid(), hive.owner)) return KEY_ALL_ACCESS;
      return CurrentActingIdentity().administrator ? KEY_ALL_ACCESS : 0;
  }
  return 0;
}

bool ReadByEveryone(const Hive& hive, REGSAM rights) {
  return hive.kind != Hive::Kind::User && (rights & ~KEY_READ) == 0;
}

REGSAM GrantAccess(const Hive& hive, REGSAM samDesired) {
  REGSAM requested = samDesired & ~(KEY_WOW64_RES | MAXIMUM_ALLOWED);
  if (requested & (GENERIC_READ | GENERIC_EXECUTE)) requested |= KEY_READ;
  if (requested & GENERIC_WRITE) requested |= KEY_WRITE;
  if (requested & GENERIC_ALL) requested |= KEY_ALL_ACCESS;
  requested &= KEY_ALL_ACCESS;
  // Everyone reads every hive but the users' own: no identity is needed to grant that.
  if (!(samDesired & MAXIMUM_ALLOWED) && ReadByEveryone(hive, requested)) return requested;
  REGSAM allowed = AllowedRights(hive);
  Require((requested & ~allowed) == 0, ERROR_ACCESS_DENIED);
  if (!(samDesired & MAXIMUM_ALLOWED)) return requested;
  Require(allowed != 0, ERROR_ACCESS_DENIED);
  return allowed;
}

void RequireRights(const Hive& hive, REGSAM rights) {
  if (ReadByEveryone(hive, rights)) return;
  Require((AllowedRights(hive) & rights) == rights, ERROR_ACCESS_DENIED);
}

}  // namespace tlm::platform::registry
