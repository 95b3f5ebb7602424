// The files of users' hives: one database per user, in a folder that only that user (and root)
// can enter, so that no other account of the machine reads another's hive from the disk.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace tlm::platform::registry {

/// True for the name of a user's hive that has a file of its own: a SID text ("S-1-" followed by
/// numbers and single dashes), which is safe as a folder name.
bool IsHiveFileName(std::u16string_view sid);

/// The database file of the hive of `sid` below `root`: <root>/hives/<SID>/ntuser.db. With
/// `create`, makes what is missing: the shared folder "hives" (sticky and open to every account,
/// like /tmp, so each user can make a hive), the user's folder (0700) and an empty file (0600),
/// both given to the hive's user when this process may give files away. Answers nothing when the
/// hive was never made and `create` is false. Throws ERROR_ACCESS_DENIED when the folder or file
/// is a link, belongs to another account or is open to others, ERROR_REGISTRY_IO_FAILED when the
/// root cannot be read.
std::optional<std::filesystem::path> HiveFile(const std::filesystem::path& root, std::u16string_view sid, bool create);

}  // namespace tlm::platform::registry
