// Finding programs and libraries by their Windows names in Linux folders.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tlm::platform {

/// The folder of the running program.
std::filesystem::path ProgramFolder();
/// The folder of libtlmplatform.so, where the build puts every deliverable.
std::filesystem::path LayerFolder();

/// True for a name with a folder part ("\", "/" or a drive).
bool HasFolderPart(std::u16string_view name);
/// True for a name Windows reads from a root: "X:\...", "\\server\..." or "\...".
bool IsRootedWindowsPath(std::u16string_view name);

/// The entry of `folder` equal without case to the first candidate that has one, when `accept`
/// takes it; empty when none does.
std::filesystem::path FindInFolder(const std::filesystem::path& folder, const std::vector<std::u16string>& candidates,
                                   bool (*accept)(const std::filesystem::path&));

/// The file names a library name may have here: "X.dll" (or "X" or "X.so") is "libX.so",
/// "X.so" or the name as written.
std::vector<std::u16string> LibraryFileNames(std::u16string_view baseName);

/// The part of a Windows or Linux path after its last separator.
std::u16string_view BaseName(std::u16string_view name);

}  // namespace tlm::platform
