// Finding a folder entry spelled like a name without case, the way Windows looks names up.
#pragma once

#include <dirent.h>

#include <optional>
#include <string>

namespace tlm::platform {

/// The entry of the open folder stream `dir` equal to `name` without case; of several, the first
/// in byte order, so that the answer does not depend on the order the folder lists them. Reads
/// the stream to its end and leaves it open.
std::optional<std::string> MatchNameNoCase(DIR* dir, const std::string& name);

}  // namespace tlm::platform
