// LocalFiles: the checks a name from the desktop passes before the editor opens it: a dropped
// URI must be a local file: URI of a regular file, a help page a file: page in the folder of
// the help index.
#pragma once

#include <optional>
#include <string>

namespace faxbook::gtk {

/// The local path of a dropped URI: a "file:" URI without a host (or "localhost") whose
/// decoded path is absolute, holds no NUL and names a regular file (a link counts as what it
/// leads to). Nothing for any other URI (another scheme or host, a folder, FIFO or device).
std::optional<std::string> LocalFileOfUri(std::string const& uri);

/// The "file:" URI of a help page, when the page is a regular file in the folder of the index
/// page (the index itself included); nothing otherwise. Both are Linux paths.
std::optional<std::string> HelpPageUri(std::string const& page, std::string const& indexPage);

}  // namespace faxbook::gtk
