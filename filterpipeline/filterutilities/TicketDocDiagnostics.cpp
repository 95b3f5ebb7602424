// Debugger messages of the print-ticket document library and its error conversions.
#include "TicketDocDiagnostics.h"

#include <cstdio>
#include <memory>
#include <new>

#include "DebuggerOutput.h"
#include "tlmwin/errors.h"
#include "tlmwin/kernel.h"
#include "tlmwin/unicode.h"

namespace {

// DbgPrint passes its arguments to RealDebugMessage, which formats them into a heap buffer and
// writes the result as UTF-16 through DebuggerOutput. The two conversions stand apart from that
// path: GetGDIStatusErrorAsHResult maps a status by table and falls back on GetLastErrorAsHResult
// for the one status that points to a Win32 error. Nothing here keeps state between calls.
constexpr std::uint32_t kDbgPrintMaximum = 32768;
constexpr std::uint32_t kLargestBufferCount = 0x7FFFFFFF;

// The debugger's channel takes narrow text as UTF-8.
void OutputDebugText(const char* text) {
  std::u16string wide = tlm::platform::Utf8ToUtf16(text);
  DebuggerOutput::Write(wide.c_str());
}

}  // namespace

int RealDebugMessage(std::uint32_t maximumLength, const char* format, va_list arguments) {
  if (!format || maximumLength == 0) return 0;
  const std::uint32_t count = maximumLength + 1;  // wraps to 0 at the largest length, refused below
  if (count == 0 || count > kLargestBufferCount) return 0;
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[count]);
  if (!buffer) return 0;
  va_list copy;
  va_copy(copy, arguments);
  // The return value is the length the whole text needs, without its terminator. With a maximum of
  // 4, "hello" gives 5, so "hell" is written and the answer is 0.
  const int needed = std::vsnprintf(buffer.get(), count, format, copy);
  va_end(copy);
  if (needed < 0) buffer[0] = '\0';
  const bool fitted = needed >= 0 && static_cast<std::uint32_t>(needed) <= maximumLength;
  OutputDebugText(buffer.get());
  return fitted ? 1 : 0;
}

int DbgPrint(const char* format, ...) {
  if (!format) return 0;
  va_list arguments;
  va_start(arguments, format);
  const int result = RealDebugMessage(kDbgPrintMaximum, format, arguments);
  va_end(arguments);
  return result;
}

HRESULT GetLastErrorAsHResult() {
  const auto code = static_cast<LONG>(GetLastError());
  // Read as signed, a code with its top bit set is negative and already has the form of a failed
  // HRESULT. A plain code is wrapped: 5 becomes 0x80070005.
  if (code <= 0) return static_cast<HRESULT>(code);
  return static_cast<HRESULT>(0x80070000u | (static_cast<DWORD>(code) & 0xFFFFu));
}

HRESULT GetGDIStatusErrorAsHResult(Gdiplus::Status status) {
  switch (status) {
    case Gdiplus::Ok: return S_OK;
    case Gdiplus::InvalidParameter: return E_INVALIDARG;
    case Gdiplus::OutOfMemory:
    case Gdiplus::InsufficientBuffer: return E_OUTOFMEMORY;
    case Gdiplus::ObjectBusy: return E_PENDING;
    case Gdiplus::NotImplemented: return E_NOTIMPL;
    case Gdiplus::Win32Error: return GetLastErrorAsHResult();
    case Gdiplus::FileNotFound: return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    case Gdiplus::AccessDenied: return E_ACCESSDENIED;
    default: return E_FAIL;
  }
}
