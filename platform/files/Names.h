// Argument handling shared by the file calls: mapping a path argument, drive roots, last names.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "tlmwin/types.h"

namespace tlm::platform {

/// Maps a path argument; false with the last error set (ERROR_INVALID_NAME ...) when it cannot.
bool MapArgument(LPCWSTR windowsPath, std::filesystem::path& out);
/// True for the folder of a drive or share itself (C:\, Z:\, \\server\share).
bool IsDriveRoot(const std::filesystem::path& path);
/// Copies a text answer with the Windows size protocol: the length written without the terminator,
/// or, when `buffer` is null or `size` too small, the size needed including it.
DWORD CopyAnswer(std::u16string_view text, LPWSTR buffer, DWORD size);
/// The last name of a Windows path as a Linux name, trailing dots and spaces dropped.
std::string LastName(std::u16string_view windowsPath);

}  // namespace tlm::platform
