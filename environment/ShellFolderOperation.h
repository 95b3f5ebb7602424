// ShellFolderOperation: deleting and copying whole folder trees, as the shell's file operation
// does for the driver, done directly on the file system.
#pragma once

#include "CXString.h"

/// Folder-tree operations on Windows paths. Links met inside a tree are removed or copied as
/// links and never followed, so nothing outside the tree is touched; roots of the file system,
/// of the system root and of its drives are refused.
class ShellFolderOperation {
 public:
  /// Deletes the folder and everything in it (a link given as the folder: only the link);
  /// false when it does not exist, is refused, or something could not be deleted.
  static bool DeleteTree(CXString const& folder);
  /// Copies everything in `source` into `destination`, creating it and replacing files of the
  /// same name; false when the source is not a folder or a copy fails.
  static bool CopyTreeContents(CXString const& source, CXString const& destination);
};
