// FormatMessageW: the message source (a string, the system table, a module), its arguments,
// and delivery into the caller's buffer or one allocated with LocalAlloc.
#include <cstring>
#include <optional>

#include "text/MessageFormatter.h"
#include "text/SystemMessages.h"
#include "tlmwin/errors.h"
#include "tlmwin/memory.h"
#include "tlmwin/text.h"

namespace {

using tlm::platform::text::InsertArguments;
using tlm::platform::text::MessageTemplate;

// Messages longer than 128K bytes fail, as Windows lets them.
constexpr std::size_t kMaxMessageUnits = 128 * 1024 / sizeof(WCHAR) - 1;

constexpr DWORD kKnownFlags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS |
                              FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_FROM_SYSTEM |
                              FORMAT_MESSAGE_ARGUMENT_ARRAY | FORMAT_MESSAGE_MAX_WIDTH_MASK;

DWORD Fail(DWORD error) {
  SetLastError(error);
  return 0;
}

// The system table holds English texts only.
bool IsEnglishOrNeutral(DWORD languageId) {
  WORD primary = PRIMARYLANGID(languageId);
  return primary == LANG_NEUTRAL || primary == LANG_ENGLISH;
}

// Finds the message definition; answers ERROR_SUCCESS or the error of the failed lookup.
DWORD FindDefinition(DWORD flags, LPCVOID source, DWORD id, DWORD languageId, const char16_t** definition) {
  if (flags & FORMAT_MESSAGE_FROM_STRING) {
    *definition = static_cast<const char16_t*>(source);
    return ERROR_SUCCESS;
  }
  bool fromSystem = flags & FORMAT_MESSAGE_FROM_SYSTEM;
  // Modules carry no message tables yet; with FROM_SYSTEM the system table is searched next.
  if ((flags & FORMAT_MESSAGE_FROM_HMODULE) && !fromSystem) return ERROR_RESOURCE_TYPE_NOT_FOUND;
  if (!IsEnglishOrNeutral(languageId)) return ERROR_RESOURCE_LANG_NOT_FOUND;
  *definition = tlm::platform::text::FindSystemMessage(id);
  return *definition ? ERROR_SUCCESS : ERROR_MR_MID_NOT_FOUND;
}

DWORD Deliver(const std::u16string& text, DWORD flags, LPWSTR lpBuffer, DWORD nSize) {
  auto length = static_cast<DWORD>(text.size());
  if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
    // An empty message answers 0 and allocates nothing, so that no caller leaks a block on
    // an answer that reads as a failure.
    if (text.empty()) {
      SetLastError(ERROR_SUCCESS);
      return 0;
    }
    std::size_t units = text.size() + 1 > nSize ? text.size() + 1 : nSize;
    auto* block = static_cast<WCHAR*>(LocalAlloc(LMEM_FIXED, units * sizeof(WCHAR)));
    if (!block) return Fail(ERROR_NOT_ENOUGH_MEMORY);
    std::memcpy(block, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
    *reinterpret_cast<LPWSTR*>(lpBuffer) = block;
    return length;
  }
  if (text.size() + 1 > nSize) return Fail(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(lpBuffer, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
  if (text.empty()) SetLastError(ERROR_SUCCESS);
  return length;
}

}  // namespace

DWORD FormatMessageW(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD dwLanguageId, LPWSTR lpBuffer,
                     DWORD nSize, va_list* Arguments) {
  if (!lpBuffer) return Fail(ERROR_INVALID_PARAMETER);
  if (dwFlags & FORMAT_MESSAGE_ALLOCATE_BUFFER) *reinterpret_cast<LPWSTR*>(lpBuffer) = nullptr;
  if (dwFlags & ~kKnownFlags) return Fail(ERROR_INVALID_FLAGS);
  DWORD sources = dwFlags & (FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_FROM_SYSTEM);
  bool fromString = dwFlags & FORMAT_MESSAGE_FROM_STRING;
  if (!sources || (fromString && sources != FORMAT_MESSAGE_FROM_STRING) || (fromString && !lpSource))
    return Fail(ERROR_INVALID_PARAMETER);

  const char16_t* definition = nullptr;
  if (DWORD e = FindDefinition(dwFlags, lpSource, dwMessageId, dwLanguageId, &definition)) return Fail(e);

  bool ignoreInserts = dwFlags & FORMAT_MESSAGE_IGNORE_INSERTS;
  MessageTemplate message;
  if (!message.Parse(definition, ignoreInserts)) return Fail(ERROR_INVALID_PARAMETER);

  std::optional<InsertArguments> arguments;
  if (!ignoreInserts && message.HasInserts()) {
    if (!Arguments) return Fail(ERROR_INVALID_PARAMETER);
    if (dwFlags & FORMAT_MESSAGE_ARGUMENT_ARRAY) arguments.emplace(reinterpret_cast<const DWORD_PTR*>(Arguments));
    else arguments.emplace(Arguments, message.SlotKinds());
  }

  std::u16string text;
  DWORD e = tlm::platform::text::RenderMessage(message, arguments ? &*arguments : nullptr,
                                               dwFlags & FORMAT_MESSAGE_MAX_WIDTH_MASK, kMaxMessageUnits, text);
  if (e) return Fail(e);
  return Deliver(text, dwFlags, lpBuffer, nSize);
}
