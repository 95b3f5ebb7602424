// The version-information block of a file in the system's layout (VS_VERSIONINFO with its
// StringFileInfo and VarFileInfo children): built from a version record, read by VerQueryValueW.
#pragma once

#include <string_view>
#include <vector>

#include "resources/VersionRecord.h"
#include "tlmwin/types.h"

namespace tlm::platform {

/// Builds and reads version-information blocks.
class VersionBlock {
 public:
  /// The block of a record; empty when it would exceed the 65535 bytes a block can have.
  static std::vector<BYTE> Build(const VersionRecord& record);

  /// The value at `path` ("\", "\VarFileInfo\Translation", "\StringFileInfo\040904B0\FileVersion"
  /// ...; names without case) of the block at `block`: its address and its length (characters
  /// with the terminator for texts, bytes otherwise). False when the path names nothing or the
  /// block is malformed; nothing is read beyond the block's own length.
  static bool Query(const BYTE* block, std::u16string_view path, const void*& value, UINT& length);
};

}  // namespace tlm::platform
