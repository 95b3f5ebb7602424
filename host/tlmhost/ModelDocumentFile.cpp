// ModelDocumentFile: a bounded read of a document a model command imports, and the text of a
// failed import.
#include "ModelDocumentFile.h"

#include <vector>

#include "Command.h"
#include "JotfParseException.h"
#include "SpoolerClient.h"
#include "UserFile.h"
#include "tlmwin/unicode.h"

namespace tlm::host {

ByteBuffer ReadModelDocument(std::string const& path, std::size_t maxSize, std::string const& what) {
  std::vector<BYTE> file;
  try {
    file = ReadRegularFile(CommandLinePath(path), maxSize);
  } catch (FileError const& error) {
    // Only a FileError is turned into the command's failure; other exceptions pass through
    // unchanged. The error's text directly follows `what`, as in "cannot read the job ticket "
    // plus that text, so it has to read on as the same sentence.
    throw SpoolerFailure{"cannot read the " + what + " " + error.what(), 0};
  }
  ByteBuffer bytes;
  bytes.assign(file.begin(), file.end());
  return bytes;
}

std::string ImportFailureText(JotfParseException const& failure) {
  CXString const code = failure.GetCodeString();
  CXString const message = failure.GetExceptionMesage();
  std::string text = tlm::platform::Utf16ToUtf8(std::u16string_view(code, code.GetLength()));
  // A failure without a message yields the bare code, with no trailing colon.
  if (message.GetLength() > 0) text += ": " + tlm::platform::Utf16ToUtf8(std::u16string_view(message, message.GetLength()));
  return text;
}

}  // namespace tlm::host
