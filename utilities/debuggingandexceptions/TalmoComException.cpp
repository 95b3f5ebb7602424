// TalmoComException: a failed COM call with its result code, and the text of that code.
#include "TalmoComException.h"

#include "TalmoUtilities.h"
#include "tlmwin/errors.h"
#include "tlmwin/text.h"

namespace {

// The text of a result code as the platform's COM error object gives it: the system's message
// without its closing line break, "IDispatch error #n" for the interface codes that have none,
// else "Unknown error 0x...".
CXString ComErrorText(HRESULT result) {
  WCHAR text[512] = {};
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                static_cast<DWORD>(result), 0, text, sizeof text / sizeof text[0], nullptr);
  if (length > 0 && length < sizeof text / sizeof text[0]) {
    if (length > 0 && text[length - 1] == u'\n') text[--length] = 0;
    if (length > 0 && text[length - 1] == u'\r') text[--length] = 0;
    return CXString(text);
  }
  DWORD code = static_cast<DWORD>(result);
  if (HRESULT_FACILITY(result) == FACILITY_ITF && HRESULT_CODE(result) >= 0x0200)
    return TalmoUtilities::SafeFormatString(u"IDispatch error #%d", static_cast<int>(HRESULT_CODE(result) - 0x0200));
  return TalmoUtilities::SafeFormatString(u"Unknown error 0x%0lX", static_cast<unsigned long>(code));
}

}  // namespace

TalmoComException::TalmoComException(CXString const& message, CXString const& file, int line,
                                     CXString const& function, ExecutionContextStack const* stack, long result)
    : TalmoException(message, file, line, function, stack), m_result(static_cast<HRESULT>(result)) {}

TalmoComException::TalmoComException(TalmoComException const& other)
    : TalmoException(other), m_result(other.m_result) {}

TalmoComException::~TalmoComException() = default;

long TalmoComException::GetHresult() const { return m_result; }

CXString TalmoComException::GetExceptionTypeByNumericCode() const { return CXString(u"071:000"); }

CXString TalmoComException::GetAdditionalExceptionDescription(TalmoComException const* exception) {
  if (!exception) return CXString();
  return TalmoUtilities::SafeFormatString(u"COM Error HRESULT = 0x%x (%s).",
                                          static_cast<unsigned int>(exception->m_result),
                                          static_cast<LPCWSTR>(ComErrorText(exception->m_result)));
}

TalmoComException GetTalmoComException(CXString const& message, CXString const& file, int line,
                                       CXString const& function, ExecutionContextStack const* stack, long result) {
  return TalmoComException(message, file, line, function, stack, result);
}
