// Accounts behind SIDs: the users and groups of the system's user database (NSS) and the
// well-known accounts of Windows.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "security/SidBytes.h"
#include "tlmwin/security.h"

namespace tlm::platform {

/// One account: its SID, name, domain and kind.
struct Account {
  SidBytes sid;
  std::u16string name;
  std::u16string domain;
  SID_NAME_USE use = SidTypeUnknown;
};

/// A user of the user database.
struct UnixUser {
  uid_t uid = 0;
  gid_t gid = 0;
  std::string name;
};

/// The account of a SID, or nothing when no account has it.
std::optional<Account> FindAccountBySid(const SidBytes& sid);
/// The account of a name ("name" or "DOMAIN\name", without case for the well-known names and the
/// domains; users are found before groups), or nothing.
std::optional<Account> FindAccountByName(std::u16string_view name);
/// The domain of the machine's own accounts: the host profile's computer name.
std::u16string LocalDomainName();
/// True for a system name that means this machine: none, "", ".", the computer name, "\\name".
bool IsLocalSystemName(const char16_t* name);

/// The user database's entry of a uid.
std::optional<UnixUser> UnixUserById(uid_t uid);
/// The groups of a user (its primary group first).
std::vector<gid_t> UnixGroupsOf(const UnixUser& user);
/// True for root and for members of a group named in the host profile's
/// [security] administrators_group (a list; "sudo,wheel" by default).
bool IsAdministrator(uid_t uid, const std::vector<gid_t>& groups);

}  // namespace tlm::platform
