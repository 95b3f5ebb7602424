// The system's message text for an error code.
#include "SystemMessage.h"

#include "tlmwin/text.h"
#include "tlmwin/unicode.h"

namespace tlm::host {

// Asks Windows for an error code's text, strips the trailing line end and spaces, and converts it
// to UTF-8; the overload with a hint calls this one and appends the hint after a space.
std::string SystemMessage(DWORD code) {
  WCHAR text[1024];
  // No insert arguments are passed, so placeholders such as %1 must stay in the text as they are.
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                                sizeof text / sizeof text[0], nullptr);
  if (length == 0) return "Error " + std::to_string(code) + ".";
  std::u16string message(text, length);
  while (!message.empty() && (message.back() == u'\n' || message.back() == u'\r' || message.back() == u' '))
    message.pop_back();
  return tlm::platform::Utf16ToUtf8(message);
}

std::string SystemMessage(DWORD code, const std::string& hint) {
  std::string message = SystemMessage(code);
  return hint.empty() ? message : message + " " + hint;
}

}  // namespace tlm::host
