// OwnTempCacheFile: deletion of a cache file of the acting user's own temporary folder, where the
// folder comes from a value the user may have written.
#pragma once

#include "CXString.h"

/// Deletes cache files only where the acting user's own cache lives.
class OwnTempCacheFile {
 public:
  /// Deletes "<own temporary folder>Talmo\<leafName>" when `recordedFolder` names the acting
  /// user's own temporary folder (compared in canonical form), the "Talmo" folder is a real folder
  /// there, and the file is a plain file, not a link. In the spooler nothing is deleted: its
  /// temporary folder holds no user's cache, and a cache file left is overwritten by the next write.
  /// True when a file was deleted.
  static bool Delete(CXString const& recordedFolder, CXString const& leafName);
};
