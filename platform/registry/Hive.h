// The hive a key lies in and the rights that Windows' default security gives on it to the
// identity the calling thread acts as.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "tlmwin/types.h"

namespace tlm::platform::registry {

/// Which hive a key belongs to: that decides who may read and change it.
struct Hive {
  enum class Kind {
    Machine,      ///< HKEY_LOCAL_MACHINE with its classes and hardware profiles
    Users,        ///< the key HKEY_USERS itself
    DefaultUser,  ///< HKEY_USERS\.DEFAULT
    User,         ///< HKEY_USERS\<SID>: one user's hive
  };
  Kind kind = Kind::Machine;
  std::u16string owner;  ///< the hive's name below HKEY_USERS, upper-cased, for Kind::User

  static Hive Machine() { return {}; }
  static Hive Users() { return {Kind::Users, {}}; }
  /// The hive named `name` below HKEY_USERS.
  static Hive UserHive(std::u16string_view name);
  /// The hive of the key reached from a key of this hive through `names`.
  Hive Below(std::span<const std::u16string_view> names) const;
};

/// The key rights the calling thread's acting identity has on keys of `hive`: everyone reads the
/// machine's keys and the default user's, only administrators and SYSTEM change them; a user's
/// hive belongs to that user, administrators and SYSTEM; HKEY_USERS itself is only read.
REGSAM AllowedRights(const Hive& hive);

/// True when `rights` only read and `hive` is one that every identity reads (all but the users'
/// own hives): no identity need be asked.
bool ReadByEveryone(const Hive& hive, REGSAM rights);

/// The rights a handle of a key of `hive` gets for `samDesired` (generic rights mapped, views
/// dropped, MAXIMUM_ALLOWED answered with what is allowed); throws ERROR_ACCESS_DENIED when the
/// acting identity may not have them.
REGSAM GrantAccess(const Hive& hive, REGSAM samDesired);

/// Throws ERROR_ACCESS_DENIED unless the acting identity has every right of `rights` on `hive`.
void RequireRights(const Hive& hive, REGSAM rights);

}  // namespace tlm::platform::registry
