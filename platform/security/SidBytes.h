// SIDs as byte strings in the Windows layout: building, checking, and their "S-1-..." text form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tlmwin/types.h"

namespace tlm::platform {

/// The bytes of one SID.
using SidBytes = std::vector<BYTE>;

/// A SID of an identifier authority and its sub-authorities (at most 15).
SidBytes MakeSid(std::uint64_t authority, const std::vector<DWORD>& subAuthorities);
/// The length of the SID at `sid`, or 0 when it is null or not a valid SID.
DWORD ValidSidLength(const void* sid);
/// The bytes of a valid SID at `sid`; empty when it is not one.
SidBytes CopySidBytes(const void* sid);
/// The SID of a text "S-1-<authority>-<sub>..." (decimal, or 0x-hex authority) or of one of the
/// abbreviations of the well-known SIDs; nothing for other text.
std::optional<SidBytes> ParseSidText(std::u16string_view text);
/// The text form of a valid SID.
std::u16string SidText(const SidBytes& sid);
/// The sub-authorities of a valid SID.
std::vector<DWORD> SubAuthorities(const SidBytes& sid);
/// The identifier authority of a valid SID as a number.
std::uint64_t Authority(const SidBytes& sid);

/// The well-known SIDs the layer knows by name.
SidBytes EveryoneSid();
SidBytes AdministratorsSid();
SidBytes UsersSid();
SidBytes SystemSid();
SidBytes AuthenticatedUsersSid();
SidBytes InteractiveSid();
/// "S-1-22-1-<uid>" and "S-1-22-2-<gid>", the SIDs of Linux users and groups.
SidBytes UnixUserSid(std::uint32_t uid);
SidBytes UnixGroupSid(std::uint32_t gid);
/// The uid of a "S-1-22-1-<uid>" SID, or the gid of a "S-1-22-2-<gid>" SID.
std::optional<std::uint32_t> UnixUserOf(const SidBytes& sid);
std::optional<std::uint32_t> UnixGroupOf(const SidBytes& sid);
/// The mandatory-label SID of an integrity level (SECURITY_MANDATORY_*_RID).
SidBytes IntegritySid(DWORD level);

}  // namespace tlm::platform
