// CCabFileMpt: unpacks the files of a cabinet on disk into a folder, deciding per file whether an
// existing copy is replaced.
#pragma once

#include "CXString.h"

/// Extraction of cabinet files to folders through the setup library.
class CCabFileMpt {
 public:
  /// 0: never replace an existing file; 1: replace unless up to date; 2: always replace.
  enum _CAB_OverwriteFlags { eNeverOverwrite = 0, eOverwriteIfNotUpToDate = 1, eAlwaysOverwrite = 2 };

  /// Result codes besides 0 (success) and the system's error codes.
  static constexpr int kFolderCreationFailed = 5501;
  static constexpr int kNothingExtracted = 5502;
  static constexpr int kUpToDate = 5503;
  static constexpr int kExtractionFailed = 5504;

  virtual ~CCabFileMpt() = default;

  /// Extracts every file of `cabinet` into `targetFolder`; 1 on success, else 0 with the reason in `result`.
  int ExtractCabFile(CXString& cabinet, CXString& targetFolder, int& result, _CAB_OverwriteFlags flags);
  /// Extracts the file whose target path contains `wantedName` (compared without case) into
  /// `targetFolder`; `result` stays 5502 when no file matched.
  int ExtractCabFile(CXString& cabinet, CXString& targetFolder, CXString& wantedName, int& result,
                     _CAB_OverwriteFlags flags);
  /// Creates the folder part of a full file path (before its last backslash); 0 when that part is empty.
  static int CreateDirectoryW(CXString& fullPath);
};
