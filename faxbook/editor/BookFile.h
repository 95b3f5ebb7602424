// BookFile: what lies at a Windows path of a book (or another file the editor opens: a text
// library, a help page) before it is opened.
#pragma once

#include "CXString.h"

namespace faxbook {

enum class BookFileKind { Missing, Regular, Other };

/// Missing, a regular file, or anything else (a folder, FIFO, device, socket; a name that
/// cannot be mapped). A link counts as what it leads to.
BookFileKind KindOfBookFile(CXString const& path);

/// Whether the engine may be given the path: a regular file, or nothing there yet (it then
/// reports it); a FIFO would block the open, a device or folder is no book.
inline bool IsBookFileOrMissing(CXString const& path) { return KindOfBookFile(path) != BookFileKind::Other; }
inline bool BookFileExists(CXString const& path) { return KindOfBookFile(path) != BookFileKind::Missing; }

}  // namespace faxbook
