// The privileges of Windows by name and LUID, and the fixed lists that tokens start with.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "tlmwin/security.h"

namespace tlm::platform {

/// The kind of account a token stands for, which decides its privileges.
enum class TokenRank { Standard, Administrator, System };

/// The LUID (low part) of a privilege name, compared without case; nothing for an unknown name.
std::optional<DWORD> PrivilegeLuid(std::u16string_view name);
/// The privileges a new token of the rank holds, with their starting attributes.
std::vector<LUID_AND_ATTRIBUTES> StartingPrivileges(TokenRank rank);

}  // namespace tlm::platform
