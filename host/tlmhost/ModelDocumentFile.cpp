// ModelDocumentFile: a bounded read of a document a model command imports.
#include "ModelDocumentFile.h"

#include <vector>

#include "Command.h"
#include "SpoolerClient.h"
#include "UserFile.h"

namespace tlm::host {

ByteBuffer ReadModelDocument(std::string const& path, std::size_t maxSize, std::string const& what) {
  std::vector<BYTE> file;
  try {
    file = ReadRegularFile(CommandLinePath(path), maxSize);
  } catch (FileError const& error) {
    throw SpoolerFailure{"cannot read the " + what + " " + error.what(), 0};
  }
  ByteBuffer bytes;
  bytes.assign(file.begin(), file.end());
  return bytes;
}

}  // namespace tlm::host
