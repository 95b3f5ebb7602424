// Access tokens: the identity a process or an impersonating thread acts with (user, groups,
// privileges, type and level), and the handles through which the Win32 calls reach them.
#pragma once

#include <sys/types.h>

#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "security/Privileges.h"
#include "security/SidBytes.h"
#include "tlmwin/handles.h"
#include "tlmwin/security.h"

namespace tlm::platform {

/// One token. Its identity is fixed at creation; only its privileges change.
class Token {
 public:
  struct Group {
    SidBytes sid;
    DWORD attributes;
  };

  /// A token for the user of a SID: a Linux user ("S-1-22-1-<uid>") with its groups from the user
  /// database, SYSTEM, or any other SID with the groups every user has.
  static std::shared_ptr<Token> ForSid(const SidBytes& user, TOKEN_TYPE type, SECURITY_IMPERSONATION_LEVEL level);
  /// A token for a Linux user with the given groups (primary first).
  static std::shared_ptr<Token> ForUnixUser(uid_t uid, const std::vector<gid_t>& groups, TOKEN_TYPE type,
                                            SECURITY_IMPERSONATION_LEVEL level);
  /// A new token with the same identity and privileges, of another type and level.
  std::shared_ptr<Token> Copy(TOKEN_TYPE type, SECURITY_IMPERSONATION_LEVEL level) const;

  const SidBytes& User() const { return user_; }
  const SidBytes& PrimaryGroup() const { return primaryGroup_; }
  /// The groups, the integrity label last.
  const std::vector<Group>& Groups() const { return groups_; }
  TOKEN_TYPE Type() const { return type_; }
  SECURITY_IMPERSONATION_LEVEL Level() const { return level_; }
  bool Elevated() const { return rank_ != TokenRank::Standard; }
  TokenRank Rank() const { return rank_; }
  /// SECURITY_MANDATORY_*_RID of the token.
  DWORD IntegrityLevel() const;
  /// True when the SID is the user or an enabled group of the token.
  bool Holds(const SidBytes& sid) const;

  /// The privileges and their attributes now.
  std::vector<LUID_AND_ATTRIBUTES> Privileges() const;
  /// Lets `edit` change a copy of the privileges under the token's lock; the copy replaces them
  /// when `edit` answers true. Answers what `edit` answered.
  template <class Edit>
  bool EditPrivileges(Edit edit) {
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<LUID_AND_ATTRIBUTES> copy = privileges_;
    if (!edit(copy)) return false;
    privileges_ = std::move(copy);
    return true;
  }

 private:
  Token(SidBytes user, TOKEN_TYPE type, SECURITY_IMPERSONATION_LEVEL level)
      : user_(std::move(user)), type_(type), level_(level) {}
  /// Ends a new token's groups with those every logon has and gives it its rank's privileges.
  void FinishLogon();

  SidBytes user_;
  SidBytes primaryGroup_;
  std::vector<Group> groups_;
  TOKEN_TYPE type_ = TokenPrimary;
  SECURITY_IMPERSONATION_LEVEL level_ = SecurityAnonymous;
  TokenRank rank_ = TokenRank::Standard;
  mutable std::mutex lock_;
  std::vector<LUID_AND_ATTRIBUTES> privileges_;
};

/// A handle's view of a token: the token and the access the handle was opened with.
class TokenHandle : public KernelObject {
 public:
  TokenHandle(std::shared_ptr<Token> token, ACCESS_MASK access) : token_(std::move(token)), access_(access) {}
  const std::shared_ptr<Token>& Get() const { return token_; }
  ACCESS_MASK Access() const { return access_; }

 private:
  std::shared_ptr<Token> token_;
  ACCESS_MASK access_;
};

/// A new handle of a token with the access asked (generic rights mapped onto token rights).
HANDLE InsertTokenHandle(std::shared_ptr<Token> token, ACCESS_MASK access);
/// The token of a handle when the handle has all of `rights`; null with the last error
/// (ERROR_INVALID_HANDLE, ERROR_ACCESS_DENIED) otherwise.
std::shared_ptr<Token> TokenOfHandle(HANDLE handle, ACCESS_MASK rights);

/// The primary token of the current process (one object, so privilege changes last).
std::shared_ptr<Token> ProcessToken();
/// A primary token for another process of the machine, from its /proc status; null when the
/// process cannot be read.
std::shared_ptr<Token> TokenOfProcessId(pid_t pid);

/// The calling thread's impersonation token; null when the thread does not impersonate. A thread
/// made to act for a user by other means gets a token for that user.
std::shared_ptr<Token> ThreadToken();
/// The token the calling thread acts with: its impersonation token, else the process's.
std::shared_ptr<Token> EffectiveToken();
/// The user of EffectiveToken(), found without making a token (which asks the accounts database).
SidBytes EffectiveTokenUser();
/// Puts an impersonation token on the calling thread and makes the thread act for its user;
/// null ends the impersonation.
void SetThreadTokenObject(std::shared_ptr<Token> token);

}  // namespace tlm::platform
