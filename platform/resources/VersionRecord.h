// The version record the build writes beside a file ("<file>.version", a small INI) and its reader.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tlmwin/types.h"

namespace tlm::platform {

/// What a version record says about its file.
struct VersionRecord {
  ULONGLONG fileVersion = 0;     ///< four 16-bit parts, the most significant first
  ULONGLONG productVersion = 0;
  DWORD fileFlags = 0;
  DWORD fileOS = 0x00040004u;    ///< VOS_NT_WINDOWS32
  DWORD fileType = 0;            ///< VFT_APP 1, VFT_DLL 2
  DWORD fileSubtype = 0;
  WORD language = 0x0409;
  WORD codePage = 1200;
  std::vector<std::pair<std::u16string, std::u16string>> strings;  ///< in the record's order

  /// Reads a record: sections [fixed] (FileVersion, ProductVersion, FileFlags, FileOS, FileType,
  /// FileSubtype), [translation] (Language, CodePage) and [strings] (name = text), UTF-8, ";"
  /// comments. False for a malformed line, number or version, or a name given twice.
  static bool Parse(std::string_view text, VersionRecord& record);
};

}  // namespace tlm::platform
