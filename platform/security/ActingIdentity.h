// Who the calling thread acts as, reduced to what access checks of other areas need.
#pragma once

#include <string>

namespace tlm::platform {

/// The identity of the token the calling thread acts with (its impersonation token, else the
/// process's): its user SID and whether it holds the administrators' rights (BUILTIN\Administrators
/// or SYSTEM).
struct ActingIdentity {
  std::u16string userSid;
  bool administrator = false;
};

/// The calling thread's acting identity now.
ActingIdentity CurrentActingIdentity();
/// The user SID of the calling thread's acting identity now, without asking whether it is an
/// administrator (which reads the accounts database and the host profile).
std::u16string CurrentActingUserSid();

}  // namespace tlm::platform
