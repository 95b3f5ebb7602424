// Who the calling thread is: the user SID that HKEY_CURRENT_USER and per-user state follow.
#pragma once

#include <optional>
#include <string>

namespace tlm::platform {

/// Makes the calling thread act for the user of `sid` ("S-1-..."), until cleared; answers false
/// (and changes nothing) for text that is not a SID.
bool SetThreadActingUserSid(std::u16string sid);
/// Ends acting for another user on the calling thread.
void ClearThreadActingUser();
/// The SID of the user the calling thread acts for, else "S-1-22-1-<effective uid>".
std::u16string CurrentUserSid();
/// The SID the calling thread acts for, or nothing when it acts as the process's own user.
std::optional<std::u16string> ThreadActingUserSid();
/// The login name of the user the calling thread acts for: the user database's name of a
/// "S-1-22-1-<uid>" SID ("uid<n>" when it has none), "SYSTEM" for S-1-5-18, else the SID text.
std::u16string CurrentUserName();

}  // namespace tlm::platform
