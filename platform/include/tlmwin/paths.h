// Path mapping between Windows paths ("C:\Windows", "\\server\share\x") and Linux paths under the system root.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "tlmwin/types.h"

namespace tlm::platform {

/// The Linux path of a Windows path: drive X: is <root>/<x>, Z: is the Linux root "/",
/// "\\server\share\rest" is <root>/unc/server/share/rest. Relative paths are resolved against the
/// current directory, "." and ".." lexically; existing names are found without case; trailing dots
/// and spaces of names are dropped. Answers an empty path for an invalid name.
std::filesystem::path MapPath(std::u16string_view windowsPath);

/// MapPath with the reason of a failure: true and `out` set, or false and `error` set to
/// ERROR_INVALID_NAME (bad characters), ERROR_PATH_NOT_FOUND (empty path) or ERROR_BAD_NETPATH
/// (a UNC path without a server and share name).
bool MapPathChecked(std::u16string_view windowsPath, std::filesystem::path& out, DWORD& error);

/// The Windows form of a Linux path: <root>/<x>/rest is "X:\rest", <root>/unc/s/h/rest is
/// "\\s\h\rest", any other path "Z:\" followed by the path with backslashes. Relative paths are
/// taken against the current directory.
std::u16string UnmapPath(const std::filesystem::path& linuxPath);

/// The Linux folder of C:\Windows.
std::filesystem::path WindowsDirectory();
/// The Linux folder of C:\Windows\System32.
std::filesystem::path SystemDirectory();

}  // namespace tlm::platform
