// NamedPaperStockFiles: where the stock files of the named papers live: the user's "Talmo"
// folder, the user's file, the printer file named after the device's address (mapped to a safe
// file name), and the check that a path the device interface is handed lies in that folder.
#pragma once

#include <cstdint>

#include "CXString.h"

namespace named_paper {

/// The largest stock file that is read; a larger one is refused as damaged.
constexpr std::uint64_t kMaxStockFileBytes = 16u * 1024u * 1024u;

/// The "Talmo" folder of the user's application data; raises ExceptionUserFailure when the
/// user's profile cannot be determined.
CXString StockFolder();
/// The user's stock file in `folder`.
CXString UserStockFilePath(CXString const& folder);
/// The printer's stock file in `folder` for the device at `address`: every character other than
/// 0-9, A-Z, a-z, '_' and '-' becomes '_'; empty when the address is empty.
CXString PrinterStockFilePath(CXString const& folder, CXString const& address);
/// Whether `path` names a file directly inside the user's "Talmo" folder (after resolving "."
/// and "..", and not a link), so that it may be read, deleted or written.
bool IsInsideStockFolder(CXString const& path);
/// Whether `path` is a regular file of at most kMaxStockFileBytes.
bool IsReadableStockFile(CXString const& path);

}  // namespace named_paper
